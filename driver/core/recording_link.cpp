#include "core/recording_link.h"

#include <cstdlib>

namespace ondex {

namespace {
std::string Hex(const std::uint8_t* bytes, std::size_t n) {
    static const char digits[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(2 * n);
    for (std::size_t i = 0; i < n; ++i) {
        out += digits[bytes[i] >> 4];
        out += digits[bytes[i] & 15];
    }
    return out;
}
}  // namespace

RecordingLink::RecordingLink(std::unique_ptr<Link> link, const std::string& path, int tracerType)
    : link_(std::move(link)), file_(std::fopen(path.c_str(), "w")) {
    if (file_) std::fprintf(file_, "# ondex session 1\ntype %d\n", tracerType);
}

RecordingLink::~RecordingLink() {
    FlushReceived();
    if (file_) std::fclose(file_);
}

long long RecordingLink::Ms() const {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - opened_).count();
}

void RecordingLink::Line(long long ms, char direction, const std::string& rest) {
    if (!file_) return;
    std::fprintf(file_, "%lld %c%s%s\n", ms, direction, rest.empty() ? "" : " ", rest.c_str());
    std::fflush(file_);
}

void RecordingLink::Received(const std::uint8_t* bytes, int n) {
    if (n <= 0) {
        FlushReceived();
        Line(Ms(), '~', "");
        return;
    }
    if (pending_.empty()) pendingMs_ = Ms();
    pending_.append(reinterpret_cast<const char*>(bytes), static_cast<std::size_t>(n));
}

void RecordingLink::FlushReceived() {
    if (pending_.empty()) return;
    Line(pendingMs_, '<', Hex(reinterpret_cast<const std::uint8_t*>(pending_.data()), pending_.size()));
    pending_.clear();
}

template <typename Fn>
auto RecordingLink::Recorded(Fn&& fn) -> decltype(fn()) {
    try {
        return fn();
    } catch (const KelvosioError& e) {
        FlushReceived();
        Line(Ms(), '!', std::to_string(e.code) + " " + std::to_string(e.port) + " " + std::to_string(e.kind));
        throw;
    }
}

int RecordingLink::ReadByte(std::uint8_t& byte) {
    return Recorded([&] {
        const int r = link_->ReadByte(byte);
        Received(&byte, r == 1 ? 1 : 0);
        return r;
    });
}

int RecordingLink::Read(std::uint8_t* buffer, int n) {
    return Recorded([&] {
        const int got = link_->Read(buffer, n);
        Received(buffer, got);
        return got;
    });
}

int RecordingLink::Write(const std::uint8_t* buffer, int n) {
    FlushReceived();
    Line(Ms(), '>', Hex(buffer, static_cast<std::size_t>(n > 0 ? n : 0)));
    return Recorded([&] { return link_->Write(buffer, n); });
}

std::unique_ptr<Link> RecordedWhenAsked(std::unique_ptr<Link> link, int tracerType) {
    const char* path = std::getenv("BRELOONDEX_RECORD");
    if (!link || !path || !*path) return link;
    return std::make_unique<RecordingLink>(std::move(link), path, tracerType);
}

}  // namespace ondex
