#include "core/files.h"

#include <cstdio>
#include <filesystem>
#include <system_error>

namespace ondex {

namespace {
// An empty folder is the current directory.
std::string Join(const std::string& dir, std::string_view name) {
    return dir.empty() ? std::string(name) : dir + "/" + std::string(name);
}
}  // namespace

std::string ConfigPath(std::string_view name) { return Join(ConfigDirectory(), name); }

std::string StatePath(std::string_view name) {
    const std::string dir = StateDirectory();
    std::error_code ec;  // a folder that cannot be made fails the write, which is skipped
    if (!dir.empty()) std::filesystem::create_directories(dir, ec);
    return Join(dir, name);
}

bool MarkerPresent(const std::string& path) {
    std::FILE* f = std::fopen(path.c_str(), "r+");
    if (!f) return false;
    std::fclose(f);
    return true;
}

namespace {
bool WriteMode(const std::string& path, std::string_view bytes, const char* mode) {
    std::FILE* f = std::fopen(path.c_str(), mode);
    if (!f) return false;
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    ok = std::fclose(f) == 0 && ok;
    return ok;
}
}  // namespace

bool WriteWholeFile(const std::string& path, std::string_view bytes) { return WriteMode(path, bytes, "w+b"); }
bool AppendToFile(const std::string& path, std::string_view bytes) { return WriteMode(path, bytes, "ab+"); }

}  // namespace ondex
