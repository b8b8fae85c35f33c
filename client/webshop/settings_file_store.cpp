#include "webshop/settings_file_store.h"

#include "webshop/cp1252.h"

namespace lumetra::webshop {

std::string SettingsFileStore::Get(std::string_view section, std::string_view key, std::string_view fallback) const {
    const std::string s = Utf8ToCp1252(section), k = Utf8ToCp1252(key);
    if (!file_.hasKey(s, k)) return std::string(fallback);
    return Cp1252ToUtf8(file_.readString(s, k, ""));
}

bool SettingsFileStore::Has(std::string_view section, std::string_view key) const {
    return file_.hasKey(Utf8ToCp1252(section), Utf8ToCp1252(key));
}

int SettingsFileStore::GetInt(std::string_view section, std::string_view key, int fallback) const {
    return file_.readInteger(Utf8ToCp1252(section), Utf8ToCp1252(key), fallback);
}

void SettingsFileStore::Set(std::string_view section, std::string_view key, std::string_view value) {
    file_.writeString(Utf8ToCp1252(section), Utf8ToCp1252(key), Utf8ToCp1252(value));
}

void SettingsFileStore::DeleteKey(std::string_view section, std::string_view key) {
    file_.deleteKey(Utf8ToCp1252(section), Utf8ToCp1252(key));
}

void SettingsFileStore::EraseSection(std::string_view section) { file_.eraseSection(Utf8ToCp1252(section)); }

}  // namespace lumetra::webshop
