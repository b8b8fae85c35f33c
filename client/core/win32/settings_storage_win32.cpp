#include "core/settings_storage.h"

#include "shape/win32/wide_text.h"

#include <windows.h>

#include <random>
#include <thread>

namespace lumetra {
namespace {

FileStamp StampFrom(const BY_HANDLE_FILE_INFORMATION& info) {
    FileStamp stamp;
    stamp.exists = true;
    stamp.device = info.dwVolumeSerialNumber;
    stamp.file = (std::uint64_t{info.nFileIndexHigh} << 32) | info.nFileIndexLow;
    stamp.size = (std::uint64_t{info.nFileSizeHigh} << 32) | info.nFileSizeLow;
    // 100-nanosecond steps.
    const std::uint64_t time = (std::uint64_t{info.ftLastWriteTime.dwHighDateTime} << 32) | info.ftLastWriteTime.dwLowDateTime;
    stamp.modifiedSeconds = static_cast<std::int64_t>(time / 10'000'000);
    stamp.modifiedNanoseconds = static_cast<std::int64_t>(time % 10'000'000 * 100);
    return stamp;
}

// Opened for reading, shared with writers and with the rename that replaces it.
HANDLE OpenForReading(const std::string& path) {
    return CreateFileW(WideFromUtf8(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                       OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
}

bool WriteAll(HANDLE file, const std::string& data) {
    std::size_t done = 0;
    while (done < data.size()) {
        DWORD n = 0;
        const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(data.size() - done, 1u << 30));
        if (!WriteFile(file, data.data() + done, chunk, &n, nullptr) || n == 0) return false;
        done += n;
    }
    return true;
}

}  // namespace

FileStamp StampOf(const std::string& path) {
    const HANDLE file = OpenForReading(path);
    if (file == INVALID_HANDLE_VALUE) return {};
    BY_HANDLE_FILE_INFORMATION info{};
    const bool ok = GetFileInformationByHandle(file, &info);
    CloseHandle(file);
    return ok ? StampFrom(info) : FileStamp{};
}

SettingsWriteLock::SettingsWriteLock(const std::string& settingsPath) {
    const HANDLE file =
        CreateFileW(WideFromUtf8(settingsPath + ".lock").c_str(), GENERIC_READ | GENERIC_WRITE,
                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return;
    const auto until = std::chrono::steady_clock::now() + kWait;
    OVERLAPPED whole{};
    while (!LockFileEx(file, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &whole)) {
        const DWORD code = GetLastError();
        if (code != ERROR_LOCK_VIOLATION || std::chrono::steady_clock::now() > until) {
            busy_ = code == ERROR_LOCK_VIOLATION;
            CloseHandle(file);
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    handle_ = reinterpret_cast<std::intptr_t>(file);
    held_ = true;
}

// Closing the handle releases the lock.
SettingsWriteLock::~SettingsWriteLock() {
    if (held_) CloseHandle(reinterpret_cast<HANDLE>(handle_));
}

// The folder (%APPDATA%\Lumetra, or the portable folder) gives the file its
// permissions; a new file in the user's profile is the user's own.
bool ReplaceSettingsFile(const std::string& path, const std::string& data, FileStamp& stamp) {
    static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    std::random_device random;
    std::wstring temp;
    HANDLE file = INVALID_HANDLE_VALUE;
    for (int attempt = 0; attempt < 100 && file == INVALID_HANDLE_VALUE; ++attempt) {
        std::string suffix(6, 'X');
        for (char& c : suffix) c = kLetters[random() % (sizeof kLetters - 1)];
        temp = WideFromUtf8(path + "." + suffix);
        file = CreateFileW(temp.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file == INVALID_HANDLE_VALUE && GetLastError() != ERROR_FILE_EXISTS) return false;
    }
    if (file == INVALID_HANDLE_VALUE) return false;
    BY_HANDLE_FILE_INFORMATION info{};
    const bool written = WriteAll(file, data) && FlushFileBuffers(file) && GetFileInformationByHandle(file, &info);
    const bool closed = CloseHandle(file);
    if (!written || !closed ||
        !MoveFileExW(temp.c_str(), WideFromUtf8(path).c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        DeleteFileW(temp.c_str());
        return false;
    }
    stamp = StampFrom(info);
    return true;
}

std::optional<std::string> ReadSettingsFile(const std::string& path) {
    const HANDLE file = OpenForReading(path);
    if (file == INVALID_HANDLE_VALUE) return std::nullopt;
    BY_HANDLE_FILE_INFORMATION info{};
    // A disk file, not a directory, pipe or device in its place.
    if (GetFileType(file) != FILE_TYPE_DISK || !GetFileInformationByHandle(file, &info) ||
        (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        CloseHandle(file);
        return std::nullopt;
    }
    std::string data;
    char buffer[8192];
    for (;;) {
        DWORD n = 0;
        if (!ReadFile(file, buffer, sizeof buffer, &n, nullptr)) {
            CloseHandle(file);
            return std::nullopt;
        }
        if (n == 0) break;
        data.append(buffer, n);
    }
    CloseHandle(file);
    return data;
}

}  // namespace lumetra
