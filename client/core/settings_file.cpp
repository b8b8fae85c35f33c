#include "core/settings_file.h"

#include "core/ini_text.h"
#include "core/settings_storage.h"

#include "shape/text_tools.h"
#include "shape/utf8_path.h"

#include <SimpleIni.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <optional>
#include <thread>

namespace lumetra {
namespace {

// Removes "<file>.XXXXXX" copies that a killed writer left behind. Called
// with the write lock held: no live writer has a copy then.
void RemoveStaleCopies(const std::string& settingsPath) {
    namespace fs = std::filesystem;
    const fs::path file = PathFromUtf8(settingsPath);
    const std::string prefix = Utf8FromPath(file.filename()) + ".";
    std::error_code ec;
    for (fs::directory_iterator it(file.has_parent_path() ? file.parent_path() : fs::path("."), ec), end; !ec && it != end;
         it.increment(ec)) {
        const std::string name = Utf8FromPath(it->path().filename());
        if (name.size() != prefix.size() + 6 || name.compare(0, prefix.size(), prefix) != 0) continue;
        const std::string_view tail = std::string_view(name).substr(prefix.size());
        if (std::all_of(tail.begin(), tail.end(), [](unsigned char c) { return std::isalnum(c); }) && it->is_regular_file(ec)) {
            std::error_code ignored;
            fs::remove(it->path(), ignored);
        }
    }
}

bool ParseWholeInteger(std::string_view text, int& value) {
    text = TrimText(text);
    const bool negative = text.starts_with("-");
    if (negative || text.starts_with("+")) text.remove_prefix(1);
    int base = 10;
    if (text.starts_with("$")) {
        text.remove_prefix(1);
        base = 16;
    } else if (text.starts_with("0x") || text.starts_with("0X")) {
        text.remove_prefix(2);
        base = 16;
    }
    std::uint32_t magnitude = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), magnitude, base);
    if (text.empty() || error != std::errc{} || end != text.data() + text.size()) return false;
    // Hexadecimal numbers fill the 32 bits ("$FFFFFFFF" is -1); decimal ones must fit.
    const std::int64_t wide = base == 16 ? static_cast<std::int32_t>(magnitude) : static_cast<std::int64_t>(magnitude);
    const std::int64_t signedValue = negative ? -wide : wide;
    if (signedValue < INT32_MIN || signedValue > INT32_MAX) return false;
    value = static_cast<int>(signedValue);
    return true;
}

}  // namespace

// SimpleIni reads; writes edit the text as it was read (ini_text.h), so a
// save changes only the lines it must.
struct SettingsFile::Impl {
    CSimpleIniA ini{false, false, false};
    std::string text;
    FileStamp stamp;
    bool readable = true;
};

SettingsFile::SettingsFile(std::string path) : path_(std::move(path)), impl_(std::make_unique<Impl>()) {
    impl_->ini.SetSpaces(false);
    impl_->ini.SetQuotes(false);
    {
        const SettingsWriteLock lock(path_);
        if (lock.held()) RemoveStaleCopies(path_);
    }
    refresh();
}

SettingsFile::~SettingsFile() = default;

void SettingsFile::refresh(bool always) {
    const FileStamp now = StampOf(path_);
    // An unreadable file is tried again at every read: a change of its
    // permissions leaves the stamp as it was.
    if (!always && impl_->readable && now == impl_->stamp) return;
    impl_->ini.Reset();
    impl_->text.clear();
    impl_->stamp = now;
    impl_->readable = true;
    if (!now.exists) return;
    const std::optional<std::string> data = ReadSettingsFile(path_);
    if (!data || impl_->ini.LoadData(data->data(), data->size()) < 0) {
        impl_->ini.Reset();
        impl_->readable = false;
        lastError_ = path_ + ": cannot be read; settings are not written";
    } else {
        impl_->text = *data;
        lastError_.clear();
    }
}

bool SettingsFile::save(std::string text) {
    if (!impl_->readable) return false;
    FileStamp written;
    const bool ok = ReplaceSettingsFile(path_, text, written);
    if (ok) {
        impl_->ini.Reset();
        impl_->ini.LoadData(text.data(), text.size());
        impl_->text = std::move(text);
        impl_->stamp = written;
        lastError_.clear();
    } else {
        lastError_ = path_ + ": cannot be written";
    }
    return ok;
}

template <typename Change>
bool SettingsFile::change(Change&& apply) {
    const SettingsWriteLock lock(path_);
    if (!lock.held()) {
        lastError_ = path_ + (lock.busy() ? ": another program kept the settings locked; not written" : ": cannot be written");
        return false;
    }
    // File times are coarse and inode numbers come again: a writer reloads
    // whatever the stamp says.
    refresh(true);
    if (!impl_->readable) return false;
    std::string text = apply(std::string_view(impl_->text));
    return text == impl_->text || save(std::move(text));
}

std::string SettingsFile::readString(const std::string& section, const std::string& key, const std::string& fallback) {
    refresh();
    const char* value = impl_->ini.GetValue(section.c_str(), key.c_str(), nullptr);
    return value ? std::string(value) : fallback;
}

int SettingsFile::readInteger(const std::string& section, const std::string& key, int fallback) {
    refresh();
    const char* text = impl_->ini.GetValue(section.c_str(), key.c_str(), nullptr);
    int value = 0;
    return text && ParseWholeInteger(text, value) ? value : fallback;
}

bool SettingsFile::hasSection(const std::string& section) {
    refresh();
    return impl_->ini.GetSection(section.c_str()) != nullptr;
}

bool SettingsFile::hasKey(const std::string& section, const std::string& key) {
    refresh();
    return impl_->ini.GetValue(section.c_str(), key.c_str(), nullptr) != nullptr;
}

bool SettingsFile::writeString(const std::string& section, const std::string& key, const std::string& value) {
    // A line break would start a line of its own.
    if (value.find_first_of("\r\n") != std::string::npos) {
        lastError_ = path_ + ": a value of one line only";
        return false;
    }
    return change([&](std::string_view text) { return IniSetValue(text, section, key, value); });
}

bool SettingsFile::writeInteger(const std::string& section, const std::string& key, int value) {
    return writeString(section, key, std::to_string(value));
}

bool SettingsFile::deleteKey(const std::string& section, const std::string& key) {
    return change([&](std::string_view text) { return IniDeleteKey(text, section, key); });
}

bool SettingsFile::eraseSection(const std::string& section) {
    return change([&](std::string_view text) { return IniEraseSection(text, section); });
}

}  // namespace lumetra
