#include "core/settings_file.h"

#include "shape/text_tools.h"

#include <SimpleIni.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <optional>

namespace lumetra {
namespace {

struct FileStamp {
    bool exists = false;
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    timespec modified{};
    bool operator==(const FileStamp& o) const {
        return exists == o.exists && device == o.device && inode == o.inode && size == o.size &&
               modified.tv_sec == o.modified.tv_sec && modified.tv_nsec == o.modified.tv_nsec;
    }
};

FileStamp StampOf(const std::string& path) {
    struct stat st {};
    FileStamp stamp;
    if (::stat(path.c_str(), &st) != 0) return stamp;
    stamp.exists = true;
    stamp.device = st.st_dev;
    stamp.inode = st.st_ino;
    stamp.size = st.st_size;
    stamp.modified = st.st_mtim;
    return stamp;
}

// SimpleIni writes bare LF on this platform; the files keep CR LF.
std::string WithCrLf(const std::string& text) {
    std::string out;
    out.reserve(text.size() + text.size() / 16);
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) out.push_back('\r');
        out.push_back(text[i]);
    }
    return out;
}

bool WriteAll(int fd, const std::string& data) {
    std::size_t done = 0;
    while (done < data.size()) {
        const ssize_t n = ::write(fd, data.data() + done, data.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

// Writes data to a temporary file beside path and renames it over path.
bool ReplaceFile(const std::string& path, const std::string& data) {
    std::string temp = path + ".XXXXXX";
    const int fd = ::mkstemp(temp.data());
    if (fd < 0) return false;
    struct stat st {};
    ::fchmod(fd, ::stat(path.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0644);
    const bool written = WriteAll(fd, data) && ::fsync(fd) == 0;
    const bool closed = ::close(fd) == 0;
    if (!written || !closed || std::rename(temp.c_str(), path.c_str()) != 0) {
        ::unlink(temp.c_str());
        return false;
    }
    return true;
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

// The whole file, or nullopt when it cannot be read (no permission, a
// directory in its place, an I/O error).
std::optional<std::string> ReadWhole(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    std::string data;
    char buffer[8192];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            ::close(fd);
            return std::nullopt;
        }
        if (n == 0) break;
        data.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(fd);
    return data;
}

}  // namespace

struct SettingsFile::Impl {
    CSimpleIniA ini{false, false, false};
    FileStamp stamp;
    bool readable = true;
};

SettingsFile::SettingsFile(std::string path) : path_(std::move(path)), impl_(std::make_unique<Impl>()) {
    impl_->ini.SetSpaces(false);
    impl_->ini.SetQuotes(false);
    refresh();
}

SettingsFile::~SettingsFile() = default;

void SettingsFile::refresh() {
    const FileStamp now = StampOf(path_);
    // An unreadable file is tried again at every read: a change of its
    // permissions leaves the stamp as it was.
    if (impl_->readable && now == impl_->stamp) return;
    impl_->ini.Reset();
    impl_->stamp = now;
    impl_->readable = true;
    if (!now.exists) return;
    const std::optional<std::string> data = ReadWhole(path_);
    if (!data || impl_->ini.LoadData(data->data(), data->size()) < 0) {
        impl_->ini.Reset();
        impl_->readable = false;
        lastError_ = path_ + ": cannot be read; settings are not written";
    } else {
        lastError_.clear();
    }
}

bool SettingsFile::save() {
    if (!impl_->readable) return false;
    std::string text;
    const bool ok = impl_->ini.Save(text) >= 0 && ReplaceFile(path_, WithCrLf(text));
    // Take the new file as the loaded state only when it is ours.
    if (ok) {
        impl_->stamp = StampOf(path_);
        lastError_.clear();
    } else {
        lastError_ = path_ + ": cannot be written";
    }
    return ok;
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
    refresh();
    if (impl_->ini.SetValue(section.c_str(), key.c_str(), value.c_str()) < 0) return false;
    return save();
}

bool SettingsFile::writeInteger(const std::string& section, const std::string& key, int value) {
    return writeString(section, key, std::to_string(value));
}

bool SettingsFile::deleteKey(const std::string& section, const std::string& key) {
    refresh();
    if (!impl_->ini.Delete(section.c_str(), key.c_str())) return true;
    return save();
}

bool SettingsFile::eraseSection(const std::string& section) {
    refresh();
    if (!impl_->ini.Delete(section.c_str(), nullptr)) return true;
    return save();
}

}  // namespace lumetra
