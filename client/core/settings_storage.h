#pragma once
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

namespace lumetra {

// The settings file as the platform stores it (settings_file.cpp keeps the
// rules). A file can hold passwords: what is written here is the owner's
// alone.

// What tells a changed file from the one read last: which file it is, its
// size and its modification time.
struct FileStamp {
    bool exists = false;
    std::uint64_t device = 0;
    std::uint64_t file = 0;
    std::uint64_t size = 0;
    std::int64_t modifiedSeconds = 0;
    std::int64_t modifiedNanoseconds = 0;
    bool operator==(const FileStamp&) const = default;
};
FileStamp StampOf(const std::string& path);

// A lock on "<file>.lock" held from reload to rename, so that two processes
// writing the settings never build on each other's old state. Waiting is
// bounded: a writer that hangs cannot stall the others for ever.
class SettingsWriteLock {
public:
    static constexpr auto kWait = std::chrono::seconds(5);

    explicit SettingsWriteLock(const std::string& settingsPath);
    ~SettingsWriteLock();
    SettingsWriteLock(const SettingsWriteLock&) = delete;
    SettingsWriteLock& operator=(const SettingsWriteLock&) = delete;
    bool held() const { return held_; }
    // Not held because another writer kept it for the whole wait.
    bool busy() const { return busy_; }

private:
    std::intptr_t handle_ = -1;
    bool held_ = false;
    bool busy_ = false;
};

// Writes data to a temporary file "<path>.XXXXXX" (six letters or digits)
// beside path and renames it over path. stamp receives the new file's stamp,
// taken before the rename so that it is this write's and never a later
// writer's.
bool ReplaceSettingsFile(const std::string& path, const std::string& data, FileStamp& stamp);

// The whole file, or nullopt when it cannot be read (no permission, a
// directory or FIFO in its place, an I/O error).
std::optional<std::string> ReadSettingsFile(const std::string& path);

}  // namespace lumetra
