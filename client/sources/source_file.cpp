#include "sources/source_file.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>

#include <sys/stat.h>

namespace lumetra {
namespace fs = std::filesystem;

std::string CheckSourceFile(const std::string& path, std::uintmax_t maxBytes, std::uintmax_t* size) {
    struct stat status {};
    if (stat(path.c_str(), &status) != 0) return "no such file";
    if (!S_ISREG(status.st_mode)) return "not a regular file";
    const auto bytes = static_cast<std::uintmax_t>(status.st_size);
    if (bytes > maxBytes) {
        return "the file has " + std::to_string(bytes) + " bytes; at most " + std::to_string(maxBytes) + " bytes (" +
               std::to_string(maxBytes / (1024 * 1024)) + " MB) are read";
    }
    if (size != nullptr) *size = bytes;
    return {};
}

bool ReadWholeFile(const std::string& path, std::uintmax_t maxBytes, std::string& bytes, std::string& error,
                   std::uintmax_t spare) {
    std::uintmax_t size = 0;
    error = CheckSourceFile(path, maxBytes, &size);
    if (!error.empty()) return false;
    bytes.reserve(static_cast<std::size_t>(size + std::min(size / 8 + 2, spare)));
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "cannot open the file";
        return false;
    }
    bytes.clear();
    char buffer[65536];
    while (in) {
        in.read(buffer, sizeof buffer);
        bytes.append(buffer, static_cast<std::size_t>(in.gcount()));
        if (bytes.size() > maxBytes) {
            error = "the file grew beyond " + std::to_string(maxBytes) + " bytes while it was read";
            bytes.clear();
            return false;
        }
    }
    if (in.bad()) {
        error = "read error";
        bytes.clear();
        return false;
    }
    return true;
}

std::string FindInDirectory(const std::string& dir, const std::string& name) {
    const fs::path exact = fs::path(dir) / name;
    std::error_code ec;
    if (fs::exists(exact, ec)) return exact.string();
    auto lower = [](std::string s) {
        std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
        return s;
    };
    const std::string wanted = lower(name);
    for (fs::directory_iterator it(dir.empty() ? "." : dir, ec), end; !ec && it != end; it.increment(ec)) {
        if (lower(it->path().filename().string()) == wanted) return it->path().string();
    }
    return {};
}

}  // namespace lumetra
