#pragma once
// Tokenizer shared by the OMA parsers. Works on a byte range owned by the
// caller; tokens are views into it, so reading a token never allocates.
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
        Token t = Next(true);
        if (t.kind == Kind::Sep && t.sep == sep) return true;
        GiveBack(t);
        return false;
    }

    // Moves just past the next CR or LF (or to the end).
    void SkipLine() {
        while (pos_ < size_) {
            char c = data_[pos_++];
            if (c == '\r' || c == '\n') return;
        }
    }

    // The common case of ReadInt in one pass: blanks, an optional sign, one
    // to nine digits (no overflow possible) and then a byte that ends the
    // word. Anything else consumes nothing and returns false.
    bool ReadPlainInt(int& out) {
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
