#include "shape/numbers.h"

#include "shape/text_tools.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <optional>
#include <vector>

namespace lumetra {
namespace {

int DigitValue(char c, int base) {
    int v = -1;
    if (c >= '0' && c <= '9')
        v = c - '0';
    else if (c >= 'A' && c <= 'F')
        v = c - 'A' + 10;
    else if (c >= 'a' && c <= 'f')
        v = c - 'a' + 10;
    return v < base ? v : -1;
}

// Digits of the given base, all of the text; nullopt when a character is not
// a digit, the text is empty or the value exceeds limit.
std::optional<std::uint64_t> ReadDigits(std::string_view digits, int base, std::uint64_t limit) {
    if (digits.empty()) return std::nullopt;
    std::uint64_t value = 0;
    for (char c : digits) {
        const int d = DigitValue(c, base);
        if (d < 0) return std::nullopt;
        if (__builtin_mul_overflow(value, static_cast<std::uint64_t>(base), &value) ||
            __builtin_add_overflow(value, static_cast<std::uint64_t>(d), &value) || value > limit) {
            return std::nullopt;
        }
    }
    return value;
}

template <typename T>
T ParseInteger(std::string_view text) {
    using U = std::make_unsigned_t<T>;
    constexpr std::uint64_t kMax = static_cast<std::uint64_t>(std::numeric_limits<T>::max());
    text = TrimText(text);
    if (text.empty()) return 0;
    // Most texts are short plain decimal numbers.
    if (text.size() <= 9) {
        std::size_t i = text[0] == '-' || text[0] == '+' ? 1 : 0;
        T value = 0;
        for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) value = static_cast<T>(value * 10 + (text[i] - '0'));
        if (i == text.size() && text.size() > (text[0] == '-' || text[0] == '+' ? 1u : 0u)) {
            return text[0] == '-' ? static_cast<T>(-value) : value;
        }
    }
    bool negative = false;
    std::string_view body = text;
    if (body[0] == '+' || body[0] == '-') {
        negative = body[0] == '-';
        body.remove_prefix(1);
    }
    // Hexadecimal numbers fill the whole width: "$FFFFFFFF" is -1.
    std::optional<std::uint64_t> whole;
    if (!body.empty() && body[0] == '$') {
        whole = ReadDigits(body.substr(1), 16, std::numeric_limits<U>::max());
    } else if (body.size() > 1 && body[0] == '0' && (body[1] == 'x' || body[1] == 'X')) {
        whole = ReadDigits(body.substr(2), 16, std::numeric_limits<U>::max());
    } else {
        whole = ReadDigits(body, 10, negative ? kMax + 1 : kMax);
    }
    if (whole) {
        U bits = static_cast<U>(*whole);
        if (negative) bits = static_cast<U>(U{0} - bits);
        return static_cast<T>(bits);
    }
    std::size_t end = 0;
    while (end < body.size() && body[end] >= '0' && body[end] <= '9') ++end;
    if (end == 0) return 0;
    auto leading = ReadDigits(body.substr(0, end), 10, kMax);
    return leading ? static_cast<T>(*leading) : 0;
}

}  // namespace

std::int32_t ParseInt(std::string_view text) { return ParseInteger<std::int32_t>(text); }
std::int64_t ParseInt64(std::string_view text) { return ParseInteger<std::int64_t>(text); }

double ParseDecimal(std::string_view text) {
    const std::string dotted = CommaToDot(text);
    std::string_view t = TrimText(dotted);
    bool negative = false;
    if (!t.empty() && t[0] == '-') {
        negative = true;
        t.remove_prefix(1);
    }
    const std::size_t dot = t.find('.');
    double value = ParseInt(t.substr(0, dot));
    if (dot != std::string_view::npos) {
        std::string_view decimals = t.substr(dot + 1, 6);
        value += ParseInt(decimals) / std::pow(10.0, static_cast<double>(decimals.size()));
    }
    return negative ? -value : value;
}

int HexByte(std::string_view text) {
    auto v = ReadDigits(text, 16, std::numeric_limits<std::uint32_t>::max());
    return v ? static_cast<std::int32_t>(static_cast<std::uint32_t>(*v)) : 0;
}

std::string FormatFixed(double value, int width, int decimals) {
    if (!std::isfinite(value)) value = 0.0;
    width = std::clamp(width, 0, 64);
    decimals = std::clamp(decimals, 0, 20);
    char buf[512];
    std::snprintf(buf, sizeof buf, "%.*f", decimals, value);
    std::string digits = buf;
    // A value that rounds to zero is written without a minus sign.
    if (digits[0] == '-' && digits.find_first_of("123456789") == std::string::npos) digits.erase(0, 1);
    if (digits.size() < static_cast<std::size_t>(width)) digits.insert(0, static_cast<std::size_t>(width) - digits.size(), ' ');
    return digits;
}

std::string ZeroPadInt(long long value, int width) {
    char buf[96];
    std::snprintf(buf, sizeof buf, "%*lld", std::clamp(width, 0, 64), value);
    std::string out = buf;
    std::replace(out.begin(), out.end(), ' ', '0');
    return out;
}

std::int32_t IPv4ToInt(std::string_view text) {
    std::vector<std::string_view> fields;
    SplitFields(text, ".", fields, 4);
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < 4; ++i) {
        value = value * 256u + static_cast<std::uint32_t>(static_cast<std::uint64_t>(ParseInt64(FieldAt(fields, i))));
    }
    return static_cast<std::int32_t>(value);
}

}  // namespace lumetra
