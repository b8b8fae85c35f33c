#include "core/kept_sessions.h"

#include "shape/local_time.h"
#include "shape/utf8_path.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <system_error>

namespace lumetra {

namespace fs = std::filesystem;

namespace {
constexpr char kSuffix[] = ".session";
constexpr char kRecordingName[] = "recording.part";
}  // namespace

std::string KeptSessions::FileName(const std::string& model, bool delivered, std::chrono::system_clock::time_point endedAt) {
    // To the millisecond, so that the names of two jobs of one second sort as the jobs ran.
    char millis[16];
    std::snprintf(millis, sizeof millis, "-%03d", MillisecondOf(endedAt));
    const std::string stamp = FormatLocalTime(endedAt, "%Y%m%d-%H%M%S") + millis;
    std::string name;
    for (const char c : model) {
        if (std::isalnum(static_cast<unsigned char>(c))) {
            name += c;
        } else if (!name.empty() && name.back() != '-') {
            name += '-';
        }
    }
    while (!name.empty() && name.back() == '-') name.pop_back();
    if (name.empty()) name = "unknown";
    return stamp + "-" + name + (delivered ? "-ok" : "-failed") + kSuffix;
}

std::string KeptSessions::recordingPath() const {
    std::error_code ec;
    fs::create_directories(PathFromUtf8(folder_), ec);
    if (!fs::is_directory(PathFromUtf8(folder_), ec)) return {};
    fs::permissions(PathFromUtf8(folder_), fs::perms::owner_all, fs::perm_options::replace, ec);
    const fs::path path = PathFromUtf8(folder_) / kRecordingName;
    fs::remove(path, ec);
    return Utf8FromPath(path);
}

std::string KeptSessions::keep(const std::string& model, bool delivered, std::chrono::system_clock::time_point endedAt) const {
    const fs::path recording = PathFromUtf8(folder_) / kRecordingName;
    std::error_code ec;
    if (!fs::is_regular_file(fs::symlink_status(recording, ec))) return {};
    const std::string base = FileName(model, delivered, endedAt);
    fs::path target = PathFromUtf8(folder_) / base;
    // Two jobs within one millisecond keep both.
    for (int n = 2; fs::exists(target, ec); ++n)
        target = PathFromUtf8(folder_) / (base.substr(0, base.size() - (sizeof kSuffix - 1)) + "-" + std::to_string(n) + kSuffix);
    fs::rename(recording, target, ec);
    if (ec) return {};
    prune();
    return Utf8FromPath(target);
}

std::vector<std::string> KeptSessions::files() const {
    std::vector<std::string> out;
    std::error_code ec;
    for (fs::directory_iterator it(PathFromUtf8(folder_), ec), end; !ec && it != end; it.increment(ec)) {
        if (it->path().extension() == kSuffix && it->is_regular_file(ec)) out.push_back(Utf8FromPath(it->path()));
    }
    // The names begin with the time: their order is the jobs' order.
    std::sort(out.begin(), out.end(),
              [](const std::string& a, const std::string& b) { return PathFromUtf8(a).filename() < PathFromUtf8(b).filename(); });
    return out;
}

void KeptSessions::prune() const {
    std::vector<std::string> kept = files();
    std::uintmax_t total = 0;
    std::error_code ec;
    for (const std::string& f : kept) total += fs::file_size(PathFromUtf8(f), ec);
    std::size_t drop = 0;
    // The newest job always stays, even alone above the byte bound.
    while (kept.size() - drop > 1 && (kept.size() - drop > kMaxJobs || total > kMaxBytes)) {
        const std::uintmax_t size = fs::file_size(PathFromUtf8(kept[drop]), ec);
        total -= ec ? 0 : size;
        fs::remove(PathFromUtf8(kept[drop]), ec);
        ++drop;
    }
}

}  // namespace lumetra
