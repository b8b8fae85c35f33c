#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace lumetra {

// Texts are 8-bit (Windows-1252) byte strings; every byte value 0-255 is kept.

// Blanks are every byte up to and including the space character: control
// characters such as CR, LF, ESC and the OMA framing bytes count as blanks.
inline bool IsBlankByte(char c) { return static_cast<unsigned char>(c) <= 0x20; }
inline std::string_view TrimLeftText(std::string_view text) {
    std::size_t start = 0;
    while (start < text.size() && IsBlankByte(text[start])) ++start;
    return text.substr(start);
}
inline std::string_view TrimText(std::string_view text) {
    text = TrimLeftText(text);
    std::size_t end = text.size();
    while (end > 0 && IsBlankByte(text[end - 1])) --end;
    return text.substr(0, end);
}

// How SplitFields trims: Trimmed trims the whole text, every piece and the
// rest after each cut; LeftTrimmed trims the whole text and the rest after
// each cut on the left only; Raw trims nothing.
enum class SplitMode { Trimmed, LeftTrimmed, Raw };

// Cuts the text at each occurrence of separator. The rest after the last cut
// becomes a further field when it is not blank. At most capacity fields are
// kept (the rest is dropped); returns their number. The fields point into
// text, which must outlive them.
int SplitFields(std::string_view text, std::string_view separator, std::vector<std::string_view>& fields, int capacity,
                SplitMode mode = SplitMode::Trimmed);

// The first "," becomes ".".
std::string CommaToDot(std::string_view text);
// Every occurrence of find, scanning forwards behind each replacement; an
// empty find leaves the text as it is.
std::string ReplaceAll(std::string_view text, std::string_view find, std::string_view replacement);

// std::to_chars of value into room for 20 characters; returns its end.
char* PutLongDecimal(char* out, long long value);
// The decimal text of value written from out, which has room for 20
// characters; returns its end.
inline char* PutDecimal(char* out, long long value) {
    if (value >= 0 && value < 10000) {
        // Radii in 1/100 mm, most numbers written, from a table of digit pairs.
        static constexpr char kPairs[] =
            "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
            "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
            "8081828384858687888990919293949596979899";
        const auto v = static_cast<unsigned>(value);
        const unsigned high = v / 100;
        const unsigned low = v % 100;
        if (high == 0) {
            if (low >= 10) *out++ = kPairs[2 * low];
            *out++ = kPairs[2 * low + 1];
        } else {
            if (high >= 10) *out++ = kPairs[2 * high];
            *out++ = kPairs[2 * high + 1];
            *out++ = kPairs[2 * low];
            *out++ = kPairs[2 * low + 1];
        }
        return out;
    }
    return PutLongDecimal(out, value);
}

// Appends count pieces to out, piece i written by put(at, i) from at with
// room for room characters (at most 4096), returning its end. The pieces
// gather in a block on the stack whose write position, a local, stays in a
// register across the character stores.
template <typename Put>
void AppendPieces(std::string& out, std::size_t count, std::size_t room, Put put) {
    char block[4096];
    char* at = block;
    for (std::size_t i = 0; i < count; ++i) {
        if (static_cast<std::size_t>(block + sizeof block - at) < room) {
            out.append(block, at);
            at = block;
        }
        at = put(at, i);
    }
    out.append(block, at);
}

// Collects short pieces (separators, numbers) in a local buffer and appends
// them to a text in blocks; the rest is appended when it goes out of scope.
class BlockAppender {
public:
    explicit BlockAppender(std::string& out) : out_(out) {}
    BlockAppender(const BlockAppender&) = delete;
    BlockAppender& operator=(const BlockAppender&) = delete;
    ~BlockAppender() { Flush(); }

    void Put(char c) {
        if (used_ == sizeof buffer_) Flush();
        buffer_[used_++] = c;
    }
    void Put(std::string_view text) {
        for (char c : text) Put(c);
    }
    void Decimal(long long value) {
        if (used_ + 20 > sizeof buffer_) Flush();
        used_ = static_cast<std::size_t>(PutDecimal(buffer_ + used_, value) - buffer_);
    }
    void Flush() {
        out_.append(buffer_, used_);
        used_ = 0;
    }

private:
    std::string& out_;
    char buffer_[512];
    std::size_t used_ = 0;
};

// Field i (0-based) or an empty view when there are fewer fields.
inline std::string_view FieldAt(const std::vector<std::string_view>& fields, std::size_t i) {
    return i < fields.size() ? fields[i] : std::string_view{};
}

// Up to count characters from offset; empty when offset is past the end.
inline std::string_view SubText(std::string_view text, std::size_t offset, std::size_t count) {
    return offset < text.size() ? text.substr(offset, count) : std::string_view{};
}

}  // namespace lumetra
