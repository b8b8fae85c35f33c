#include "core/files.h"

#include "core/environment.h"

namespace ondex {

namespace {
#ifdef _WIN32
constexpr char kSeparator = '\\';
#else
constexpr char kSeparator = '/';
#endif

// An empty folder is one that is not known: the path stays empty, and
// nothing falls back to the current directory.
std::string Join(const std::string& dir, std::string_view name) {
    if (dir.empty()) return {};
    std::string path = dir;
    if (path.back() != '/' && path.back() != kSeparator) path += kSeparator;
    return path + std::string(name);
}
}  // namespace

std::string ConfigPath(std::string_view name) { return Join(ConfigDirectory(), name); }

std::string StatePath(std::string_view name) {
    const std::string dir = StateDirectory();
    // A folder that cannot be made fails the write, which is skipped.
    if (!dir.empty()) MakePrivateFolder(dir);
    return Join(dir, name);
}

std::string DriveCPath(std::string_view name) {
    if (std::string dir = FolderFromEnvironment("BRELOONDEX_DRIVE_C"); !dir.empty()) return Join(dir, name);
    return ConfigPath(name);
}

std::string DriveCLogPath(std::string_view name) {
    if (std::string dir = FolderFromEnvironment("BRELOONDEX_DRIVE_C"); !dir.empty()) return Join(dir, name);
    // The configuration folder is no place for logs.
    const std::string dir = StatePath("drive_c");
    if (dir.empty() || !MakePrivateFolder(dir)) return {};
    return Join(dir, name);
}

bool AppendToFile(const std::string& path, std::string_view bytes) {
    std::FILE* f = OpenForAppend(path);
    if (!f) return false;
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    ok = std::fclose(f) == 0 && ok;
    return ok;
}

}  // namespace ondex
