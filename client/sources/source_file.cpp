/*
 * Checks and reads whole source files within a size bound, and finds a file in a directory by name
 * without regard to case. ReadWholeFile first calls CheckSourceFile to get the size and reserves
 * memory once. It then reads in 64 KB chunks and enforces the bound again, in case the file grew
 * after the check.
 */
#include "sources/source_file.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>

#include "shape/utf8_path.h"

namespace lumetra {
namespace fs = std::filesystem;

Reason CheckSourceFile(const std::string& path, std::uintmax_t maxBytes, std::uintmax_t* size) {
    const fs::path file = PathFromUtf8(path);
    std::error_code ec;
    // With the error_code overload, a missing path gives a not-found status instead of throwing,
    // so exists turns false.
    const fs::file_status status = fs::status(file, ec);
    if (!fs::exists(status)) return LUMETRA_REASON("lumetra::SourceReason", "no such file");
    if (!fs::is_regular_file(status)) return LUMETRA_REASON("lumetra::SourceReason", "not a regular file");
    const std::uintmax_t bytes = fs::file_size(file, ec);
    // The file can vanish between status and file_size; that case is reported as a missing file.
    if (ec) return LUMETRA_REASON("lumetra::SourceReason", "no such file");
    if (bytes > maxBytes) {
        return {LUMETRA_REASON("lumetra::SourceReason", "the file has %1 bytes; at most %2 bytes (%3 MB) are read"),
                {std::to_string(bytes), std::to_string(maxBytes), std::to_string(maxBytes / (1024 * 1024))}};
    }
    if (size != nullptr) *size = bytes;
    return {};
}

bool ReadWholeFile(const std::string& path, std::uintmax_t maxBytes, std::string& bytes, Reason& error, std::uintmax_t spare) {
    std::uintmax_t size = 0;
    error = CheckSourceFile(path, maxBytes, &size);
    if (!error.empty()) return false;
    // The extra room is the smaller of spare and an eighth of the size plus two; for example, an
    // 800-byte file with a spare of 1000 reserves 800 + 102 = 902 bytes.
    bytes.reserve(static_cast<std::size_t>(size + std::min(size / 8 + 2, spare)));
    std::ifstream in(PathFromUtf8(path), std::ios::binary);
    if (!in) {
        error = LUMETRA_REASON("lumetra::SourceReason", "cannot open the file");
        return false;
    }
    bytes.clear();
    char buffer[65536];
    while (in) {
        in.read(buffer, sizeof buffer);
        // gcount also covers the last, partial chunk, whose short read sets failbit and ends the
        // loop.
        bytes.append(buffer, static_cast<std::size_t>(in.gcount()));
        if (bytes.size() > maxBytes) {
            error = {LUMETRA_REASON("lumetra::SourceReason", "the file grew beyond %1 bytes while it was read"),
                     {std::to_string(maxBytes)}};
            bytes.clear();
            return false;
        }
    }
    if (in.bad()) {
        error = LUMETRA_REASON("lumetra::SourceReason", "read error");
        bytes.clear();
        return false;
    }
    return true;
}

std::string FindInDirectory(const std::string& dir, const std::string& name) {
    // An empty dir lists the current directory; the exact test joins an empty path with name,
    // which is likewise relative to it.
    const fs::path folder = dir.empty() ? fs::path(".") : PathFromUtf8(dir);
    const fs::path exact = PathFromUtf8(dir) / PathFromUtf8(name);
    std::error_code ec;
    if (fs::exists(exact, ec)) return Utf8FromPath(exact);
    auto lower = [](std::string s) {
        std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
        return s;
    };
    const std::string wanted = lower(name);
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        // Case is folded byte by byte with tolower, so multibyte UTF-8 letters are compared as
        // they are.
        if (lower(Utf8FromPath(it->path().filename())) == wanted) return Utf8FromPath(it->path());
    }
    return {};
}

}  // namespace lumetra
