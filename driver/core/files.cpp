#include "core/files.h"

#include <cstdio>
#include <cstdlib>
#include <sys/stat.h>

namespace ondex {

std::string DriveCDirectory() {
    if (const char* dir = std::getenv("BRELOONDEX_DRIVE_C"); dir && *dir) {
        std::string d(dir);
        while (d.size() > 1 && d.back() == '/') d.pop_back();
        return d;
    }
    std::string base;
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && *xdg) {
        base = xdg;
    } else if (const char* home = std::getenv("HOME"); home && *home) {
        base = std::string(home) + "/.config";
    } else {
        base = ".";
    }
    return base + "/BreloOndex";
}

std::string DriveCPath(std::string_view name) { return DriveCDirectory() + "/" + std::string(name); }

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
