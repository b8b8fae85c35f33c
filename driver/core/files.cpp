#include "core/files.h"

#include <cstdio>

namespace ondex {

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
