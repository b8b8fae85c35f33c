#define SI_NO_CONVERSION
#include "webshop/ini_file_store.h"

#include "webshop/cp1252.h"

#include <SimpleIni.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace lumetra::webshop {

struct IniFileStore::Impl {
    CSimpleIniA ini{false, false, false};  // the "A" variant matches without regard to case
};

IniFileStore::IniFileStore(std::string path) : path_(std::move(path)), impl_(std::make_unique<Impl>()) {
    impl_->ini.SetSpaces(false);
    std::error_code ec;
    if (!std::filesystem::exists(path_, ec) && !ec) return;
    std::string data;
    std::FILE* in = std::fopen(path_.c_str(), "rb");
    if (in) {
        char buffer[8192];
        std::size_t n = 0;
        while ((n = std::fread(buffer, 1, sizeof buffer, in)) > 0) data.append(buffer, n);
        // A file that is there but cannot be read is never replaced by what
        // little this object knows.
        readable_ = !std::ferror(in);
        std::fclose(in);
    } else {
        readable_ = false;
    }
    if (readable_ && impl_->ini.LoadData(data) < 0) readable_ = false;
    if (!readable_) lastError_ = path_ + ": cannot be read; settings are not written";
}

IniFileStore::~IniFileStore() = default;

std::string IniFileStore::Get(std::string_view section, std::string_view key, std::string_view fallback) const {
    const char* value =
        impl_->ini.GetValue(Utf8ToCp1252(section).c_str(), Utf8ToCp1252(key).c_str(), nullptr);
    return value ? Cp1252ToUtf8(value) : std::string(fallback);
}

bool IniFileStore::Has(std::string_view section, std::string_view key) const {
    return impl_->ini.GetValue(Utf8ToCp1252(section).c_str(), Utf8ToCp1252(key).c_str(), nullptr) != nullptr;
}

void IniFileStore::Set(std::string_view section, std::string_view key, std::string_view value) {
    impl_->ini.SetValue(Utf8ToCp1252(section).c_str(), Utf8ToCp1252(key).c_str(), Utf8ToCp1252(value).c_str());
    Save();
}

void IniFileStore::DeleteKey(std::string_view section, std::string_view key) {
    if (impl_->ini.Delete(Utf8ToCp1252(section).c_str(), Utf8ToCp1252(key).c_str())) Save();
}

void IniFileStore::EraseSection(std::string_view section) {
    if (impl_->ini.Delete(Utf8ToCp1252(section).c_str(), nullptr)) Save();
}

void IniFileStore::Save() {
    if (!readable_) return;
    std::string data;
    if (impl_->ini.Save(data) < 0) {
        lastError_ = path_ + ": cannot be written";
        return;
    }
    std::string crlf;
    crlf.reserve(data.size() + data.size() / 16);
    for (char c : data) {
        if (c == '\n') crlf.push_back('\r');
        crlf.push_back(c);
    }
    const std::string temp = path_ + ".tmp";
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out << crlf;
        out.flush();
        if (!out) {
            lastError_ = temp + ": cannot be written";
            std::remove(temp.c_str());
            return;
        }
    }
    if (std::rename(temp.c_str(), path_.c_str()) != 0) {
        lastError_ = path_ + ": cannot be replaced";
        std::remove(temp.c_str());
        return;
    }
    lastError_.clear();
}

}  // namespace lumetra::webshop
