#pragma once
#include "core/settings_file.h"
#include "webshop/key_value_store.h"

#include <string>

namespace lumetra::webshop {

// The webshop's view of the client's settings file: UTF-8 here, the file's
// Windows-1252 bytes on disk. Every call goes straight to the file, so the
// window, its dialogs and the commands all see each other's writes.
class SettingsFileStore : public KeyValueStore {
public:
    explicit SettingsFileStore(SettingsFile& file) : file_(file) {}

    std::string Get(std::string_view section, std::string_view key, std::string_view fallback = {}) const override;
    bool Has(std::string_view section, std::string_view key) const override;
    int GetInt(std::string_view section, std::string_view key, int fallback) const override;
    void Set(std::string_view section, std::string_view key, std::string_view value) override;
    void DeleteKey(std::string_view section, std::string_view key) override;
    void EraseSection(std::string_view section) override;

    SettingsFile& file() const { return file_; }
    // Empty after a good read and write, else what went wrong.
    const std::string& lastError() const { return file_.lastError(); }

private:
    SettingsFile& file_;
};

}  // namespace lumetra::webshop
