#include "shape/file_tools.h"

#include "shape/local_time.h"
#include "shape/own_file.h"
#include "shape/utf8_path.h"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace lumetra {

namespace {

// The log is bounded: at 1 MB it becomes LOG.1, the older ones move up to
// LOG.3, and the oldest is dropped.
void RotateLogIfFull(const std::string& path) {
    constexpr std::uintmax_t kRotateBytes = 1024 * 1024;
    constexpr int kKept = 3;
    std::error_code ec;
    const auto numbered = [&](int n) { return PathFromUtf8(path + "." + std::to_string(n)); };
    if (std::filesystem::file_size(PathFromUtf8(path), ec) < kRotateBytes || ec) return;
    std::filesystem::remove(numbered(kKept), ec);
    for (int n = kKept - 1; n >= 1; --n) std::filesystem::rename(numbered(n), numbered(n + 1), ec);
    std::filesystem::rename(PathFromUtf8(path), numbered(1), ec);
}

// The last LF among the first n bytes.
const char* LastLineFeed(const char* begin, std::size_t n) {
    for (const char* p = begin + n; p != begin;) {
        if (*--p == '\n') return p;
    }
    return nullptr;
}

}  // namespace

void AppendLogLine(const std::string& path, std::string_view text) {
    if (path.empty()) return;
    RotateLogIfFull(path);
    const auto now = std::chrono::system_clock::now();
    const std::tm local = LocalCalendar(now);
    char stamp[64];
    std::snprintf(stamp, sizeof stamp, "%02d.%02d.%04d %02d:%02d:%02d.%03d ", local.tm_mday, local.tm_mon + 1,
                  local.tm_year + 1900, local.tm_hour, local.tm_min, local.tm_sec, MillisecondOf(now));
    std::string line = stamp;
    // Texts from services and files end up here: a line end or other control
    // character in them must not start a line of its own.
    for (const char c : text) line.push_back(static_cast<unsigned char>(c) < 0x20 || c == 0x7F ? ' ' : c);
    line.append("\r\n");
    AppendToOwnFile(path, line);
}

std::string ReadTextFile(const std::string& path) {
    std::ifstream in(PathFromUtf8(path), std::ios::binary);
    if (!in) return {};
    const std::string raw{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    return LinesWithCrLf(raw);
}

std::string LinesWithCrLf(std::string_view raw) {
    std::string out;
    out.reserve(raw.size() + raw.size() / 16);
    std::size_t start = 0;
    while (start < raw.size()) {
        std::size_t end = raw.find_first_of("\r\n", start);
        if (end == std::string_view::npos) end = raw.size();
        out.append(raw, start, end - start);
        out.append("\r\n");
        start = end;
        if (start < raw.size()) {
            const char lineEnd = raw[start++];
            if (lineEnd == '\r' && start < raw.size() && raw[start] == '\n') ++start;
        }
    }
    return out;
}

void MakeLinesCrLf(std::string& text) {
    // Every lone CR or LF becomes CR LF, and a last line without an end gets one.
    const std::size_t size = text.size();
    const char* const begin = text.data();
    const char* const end = begin + size;
    std::size_t extra = 0;
    bool anyCr = false;
    for (const char* p = begin; (p = static_cast<const char*>(std::memchr(p, '\n', end - p))) != nullptr; ++p) {
        if (p == begin || p[-1] != '\r') ++extra;
    }
    for (const char* p = begin; (p = static_cast<const char*>(std::memchr(p, '\r', end - p))) != nullptr; ++p) {
        anyCr = true;
        if (p + 1 == end || p[1] != '\n') ++extra;
    }
    const bool openEnd = size > 0 && text[size - 1] != '\r' && text[size - 1] != '\n';
    if (openEnd) extra += 2;
    if (extra == 0) return;
    text.resize(size + extra);
    char* const d = text.data();
    // From the back, so that nothing is overwritten before it was moved.
    std::size_t to = size + extra;
    if (openEnd) {
        d[--to] = '\n';
        d[--to] = '\r';
    }
    if (!anyCr) {
        // LF only (files from Unix tools): the lines move as blocks.
        for (std::size_t i = size;;) {
            const char* lf = LastLineFeed(d, i);
            const std::size_t start = lf ? static_cast<std::size_t>(lf - d) + 1 : 0;
            to -= i - start;
            std::memmove(d + to, d + start, i - start);
            if (!lf) return;
            d[--to] = '\n';
            d[--to] = '\r';
            i = start - 1;
        }
    }
    for (std::size_t i = size; i-- > 0;) {
        const char c = d[i];
        if (c == '\n' || c == '\r') {
            if (c == '\n' && i > 0 && d[i - 1] == '\r') --i;  // a CR LF pair stays one line end
            d[--to] = '\n';
            d[--to] = '\r';
        } else {
            d[--to] = c;
        }
    }
}

bool DeleteFileIfPresent(const std::string& path) {
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::path file = PathFromUtf8(path);
    if (!fs::is_regular_file(file, ec)) return false;
    fs::permissions(file, fs::perms::owner_write, fs::perm_options::add, ec);
    if (!std::ifstream(file, std::ios::binary)) return false;
    return fs::remove(file, ec);
}

}  // namespace lumetra
