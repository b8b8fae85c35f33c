#pragma once
// Tokenizer shared by the OMA parsers. Works on a byte range owned by the
// caller; tokens are views into it, so reading a token never allocates.
#include <bit>
#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "core/driver_error.h"
#include "oma/oma_bytes.h"

namespace ondex {

// Raised (as an int) when a quoted word runs to the end of the text.
inline constexpr int kOmaSyntaxError = 9876;
// Throws DriverError::Code(kOmaSyntaxError); out of line, so that the
// scanner's hot loop stays small.
[[noreturn]] void ThrowOmaSyntaxError();

class OmaScanner {
public:
    enum class Kind : std::uint8_t { End, Sep, Word };
    struct Token {
        Kind kind;
        char sep;  // the separator byte for Kind::Sep
        std::string_view word;  // the word for Kind::Word (quotes included)
        std::size_t start;  // where the token began
    };

    OmaScanner(const char* data, std::size_t size) : data_(data), size_(size) {}

    std::size_t pos() const { return pos_; }
    void set_pos(std::size_t p) { pos_ = p < size_ ? p : size_; }
    bool AtEnd() const { return pos_ >= size_; }
    const char* data() const { return data_; }
    std::size_t size() const { return size_; }

    // In value mode CR and LF end the value instead of being skipped, so that
    // "LABEL=" at the end of a line reads as an empty value.
    Token Next(bool valueMode) {
        const auto* d = reinterpret_cast<const unsigned char*>(data_);
        for (;;) {
            if (pos_ >= size_) return {Kind::End, 0, {}, pos_};
            unsigned char c = d[pos_];
            std::uint8_t cls = kOmaClass[c];
            if (cls == kClsBlank) {
                ++pos_;
                continue;
            }
            if (cls == kClsLineEnd) {
                if (valueMode) return {Kind::Sep, static_cast<char>(c), {}, pos_++};
                ++pos_;
                continue;
            }
            std::size_t start = pos_;
            if (cls == kClsSep) {
                ++pos_;
                return {Kind::Sep, static_cast<char>(c), {}, start};
            }
            if (c == '"') {
                const void* close = std::memchr(data_ + start + 1, '"', size_ - start - 1);
                if (!close) ThrowOmaSyntaxError();
                pos_ = static_cast<std::size_t>(static_cast<const char*>(close) - data_) + 1;
                return {Kind::Word, 0, std::string_view(data_ + start, pos_ - start), start};
            }
            ++pos_;
            while (pos_ < size_ && kOmaClass[d[pos_]] == kClsText) ++pos_;
            return {Kind::Word, 0, std::string_view(data_ + start, pos_ - start), start};
        }
    }

    void GiveBack(const Token& t) { pos_ = t.start; }

    // The word after '=': a word, "?" for the separator '?', else empty (the
    // separator is given back).
    std::string_view ReadWord() {
        Token t = Next(true);
        if (t.kind == Kind::Word) return t.word;
        if (t.kind == Kind::Sep && t.sep == '?') return "?";
        GiveBack(t);
        return {};
    }

    // A decimal integer; 0 when the next token is not one (it is given back).
    int ReadInt() {
        int v = 0;
        if (ReadPlainInt(v)) return v;
        return ReadIntToken();
    }

    // ReadInt by way of the token and from_chars: what the plain path must
    // match, and the way for every case it leaves alone.
    int ReadIntToken() {
        Token t = Next(true);
        int v = 0;
        if (t.kind == Kind::Word && ParseInt(t.word, v)) return v;
        GiveBack(t);
        return 0;
    }

    float ReadFloat() {
        Token t = Next(true);
        float v = 0;
        if (t.kind == Kind::Word && ParseFloat(t.word, v)) return v;
        GiveBack(t);
        return 0;
    }

    bool Accept(char sep) {
        // A separator right at the cursor is the token Next would return.
        if (SkipByte(sep)) return true;
        Token t = Next(true);
        if (t.kind == Kind::Sep && t.sep == sep) return true;
        GiveBack(t);
        return false;
    }

    // Moves past `c` when it stands at the cursor.
    bool SkipByte(char c) {
        if (pos_ >= size_ || data_[pos_] != c) return false;
        ++pos_;
        return true;
    }

    // Moves just past the next CR or LF (or to the end).
    void SkipLine() {
        pos_ = LineEnd(pos_);
        if (pos_ < size_) ++pos_;
    }

    // Position of the first CR or LF at or after `from`; size() when none.
    std::size_t LineEnd(std::size_t from) const {
        if (from >= size_) return size_;
        const char* begin = data_ + from;
        const std::size_t n = size_ - from;
        // LF first: a CR can only stand before it, so its search is bounded.
        const auto* lf = static_cast<const char*>(std::memchr(begin, '\n', n));
        const std::size_t lfAt = lf ? static_cast<std::size_t>(lf - begin) : n;
        const auto* cr = static_cast<const char*>(std::memchr(begin, '\r', lfAt));
        return from + (cr ? static_cast<std::size_t>(cr - begin) : lfAt);
    }

    // The common case of ReadInt in one pass: blanks, an optional sign, one
    // to nine digits (no overflow possible) and then a byte that ends the
    // word. Anything else consumes nothing and returns false.
    bool ReadPlainInt(int& out) {
        // Most values are one to seven digits right at the cursor, read from
        // eight bytes at once with integer arithmetic.
        if (size_ - pos_ >= 8) {
            std::uint32_t v = 0;
            const unsigned run = EightDigits(reinterpret_cast<const unsigned char*>(data_) + pos_, v);
            if (run - 1 < 7) {
                const std::size_t p = pos_ + run;
                if (p < size_ && kOmaClass[static_cast<unsigned char>(data_[p])] == kClsText) return false;
                out = static_cast<int>(v);
                pos_ = p;
                return true;
            }
        }
        return ReadPlainIntBytes(out);
    }

    // ReadPlainInt a byte at a time, for blanks, signs and long numbers.
    bool ReadPlainIntBytes(int& out) {
        const auto* d = reinterpret_cast<const unsigned char*>(data_);
        std::size_t p = pos_;
        while (p < size_ && kOmaClass[d[p]] == kClsBlank) ++p;
        bool negative = false;
        if (p < size_ && (d[p] == '-' || d[p] == '+')) negative = d[p++] == '-';
        const std::size_t first = p;
        std::uint32_t v = 0;
        while (p < size_ && p - first < 10 && static_cast<unsigned>(d[p] - '0') < 10) v = v * 10 + (d[p++] - '0');
        const std::size_t digits = p - first;
        if (digits == 0 || digits > 9) return false;
        if (p < size_ && kOmaClass[d[p]] == kClsText) return false;
        out = negative ? -static_cast<int>(v) : static_cast<int>(v);
        pos_ = p;
        return true;
    }

    // Eight bytes as one number, the first byte lowest on any host.
    static std::uint64_t Load8(const unsigned char* at) {
        std::uint64_t x = 0;
        std::memcpy(&x, at, sizeof x);
        if constexpr (std::endian::native == std::endian::big) x = __builtin_bswap64(x);
        return x;
    }

    // The number of leading ASCII digits among the eight bytes at `at`, and
    // their value in `value`.
    static unsigned EightDigits(const unsigned char* at, std::uint32_t& value) {
        const std::uint64_t x = Load8(at);
        // Digits become 0..9; a byte below '0' borrows only from the bytes
        // after it, which no longer count.
        const std::uint64_t t = x - 0x3030303030303030ULL;
        // High bit set in each byte that is not 0..9 (adding 0x76 carries
        // from 10 on; a carry likewise reaches only later bytes).
        const std::uint64_t notDigit = (t | (t + 0x7676767676767676ULL)) & 0x8080808080808080ULL;
        const unsigned run = notDigit ? static_cast<unsigned>(std::countr_zero(notDigit)) / 8 : 8;
        if (run == 0) {
            value = 0;
            return 0;
        }
        // The run's digits to the top bytes (zeros before them read as
        // leading zeros), then pairs, quads and the eight combined.
        std::uint64_t v = run == 8 ? t : t << (8 * (8 - run));
        v = ((v & 0x0F0F0F0F0F0F0F0FULL) * 2561) >> 8;
        v = ((v & 0x00FF00FF00FF00FFULL) * 6553601) >> 16;
        v = ((v & 0x0000FFFF0000FFFFULL) * 42949672960001ULL) >> 32;
        value = static_cast<std::uint32_t>(v);
        return run;
    }

    // Whether the `length` bytes at `at` (eight of them readable) are one to
    // seven ASCII digits; their value in `value` when they are.
    static bool Digits(const unsigned char* at, unsigned length, std::uint32_t& value) {
        if (length - 1 >= 7) return false;
        const std::uint64_t t = Load8(at) - 0x3030303030303030ULL;
        const std::uint64_t notDigit = (t | (t + 0x7676767676767676ULL)) & 0x8080808080808080ULL;
        const unsigned shift = 8 * (8 - length);
        if ((notDigit << shift) != 0) return false;
        // Four digits or fewer (most radii) take two of the three steps.
        if (length <= 4) {
            auto v = static_cast<std::uint32_t>(t << (shift - 32));
            v = ((v & 0x0F0F0F0FU) * 2561) >> 8;
            value = ((v & 0x00FF00FFU) * 6553601) >> 16;
            return true;
        }
        std::uint64_t v = t << shift;
        v = ((v & 0x0F0F0F0F0F0F0F0FULL) * 2561) >> 8;
        v = ((v & 0x00FF00FF00FF00FFULL) * 6553601) >> 16;
        value = static_cast<std::uint32_t>(((v & 0x0000FFFF0000FFFFULL) * 42949672960001ULL) >> 32);
        return true;
    }

    // 0x80 in each of the eight bytes at `at` that equals `c`, 0 elsewhere
    // (the first byte lowest).
    static std::uint64_t BytesEqual(const unsigned char* at, char c) {
        const std::uint64_t y = Load8(at) ^ (0x0101010101010101ULL * static_cast<unsigned char>(c));
        constexpr std::uint64_t kLow7 = 0x7F7F7F7F7F7F7F7FULL;
        return ~(((y & kLow7) + kLow7) | y | kLow7);
    }

    // Whole-token number parsing; a leading '+' is allowed.
    static bool ParseInt(std::string_view w, int& out) {
        if (!w.empty() && w.front() == '+') w.remove_prefix(1);
        if (w.empty()) return false;
        auto [p, ec] = std::from_chars(w.data(), w.data() + w.size(), out);
        return ec == std::errc() && p == w.data() + w.size();
    }
    static bool ParseFloat(std::string_view w, float& out) {
        if (!w.empty() && w.front() == '+') w.remove_prefix(1);
        if (w.empty()) return false;
        auto [p, ec] = std::from_chars(w.data(), w.data() + w.size(), out, std::chars_format::general);
        // "inf" and "nan" are words, not numbers.
        return ec == std::errc() && p == w.data() + w.size() && std::isfinite(out);
    }

private:
    const char* data_;
    std::size_t size_;
    std::size_t pos_ = 0;
};

}  // namespace ondex
