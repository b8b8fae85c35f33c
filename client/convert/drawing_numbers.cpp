/*
 * Writes fixed-decimal numbers with three levels of cost. ToFixed uses the digit tables when
 * RoundedUnits rounds exactly and the value fits PutGroups. Otherwise it splits the units into
 * whole and fractional digits. It uses std::to_chars when RoundedUnits refuses. PutMmGeneral
 * removes a sign before a zero result, and AppendMm and FormatMm wrap these writers for
 * std::string.
 */
#include "convert/drawing_numbers.h"

#include <algorithm>
#include <charconv>

namespace lumetra {

using drawing_numbers::PutGroups;
using drawing_numbers::RoundedUnits;

char* ToFixed(char* first, double value, int decimals) {
    static constexpr std::uint64_t kUnits[] = {1, 10, 100, 1000, 10000, 100000, 1000000};
    if (std::uint64_t units = 0; RoundedUnits(value, decimals, units)) {
        char* out = first;
        // The sign comes from the value, not from the rounded units, so -0.0004 with three
        // decimals gives "-0.000" here.
        if (std::signbit(value)) *out++ = '-';
        // The drawings' outlines: three (SVG) or six (DXF) decimals, under 1000 mm.
        if (decimals == 3 && units < 1000000) return PutGroups<1>(out, static_cast<std::uint32_t>(units));
        if (decimals == 6 && units < 1000000000) return PutGroups<2>(out, static_cast<std::uint32_t>(units));
        // For example, 1234.567 with two decimals gives units 123457 and scale 100. That writes
        // "1234", then the digits from the back: out[2]='7', out[1]='5', giving "1234.57".
        const std::uint64_t scale = kUnits[decimals];
        out = std::to_chars(out, out + 24, units / scale).ptr;
        if (decimals > 0) {
            *out = '.';
            std::uint64_t rest = units % scale;
            for (int i = decimals; i > 0; --i, rest /= 10) out[i] = static_cast<char>('0' + rest % 10);
            out += decimals + 1;
        }
        return out;
    }
    auto result = std::to_chars(first, first + kFixedChars, value, std::chars_format::fixed, decimals);
    // Magnitudes no drawing holds would not fit in fixed notation.
    if (result.ec != std::errc()) result = std::to_chars(first, first + kFixedChars, value);
    return result.ptr;
}

char* drawing_numbers::PutMmGeneral(char* begin, double value, int decimals) {
    char* end = ToFixed(begin, value, decimals);
    // No "-0.000" for a value that rounds to zero.
    if (*begin == '-' && std::all_of(begin + 1, end, [](char c) { return c == '0' || c == '.'; })) {
        // Shifts the text one byte left over the '-', so "-0.000" becomes "0.000".
        std::memmove(begin, begin + 1, static_cast<std::size_t>(end - begin - 1));
        --end;
    }
    return end;
}

void AppendMm(std::string& out, double value, int decimals) {
    char text[kFixedChars];
    // Three decimals go through PutMm, which tries its inline quick path first.
    out.append(text, decimals == 3 ? PutMm(text, value) : drawing_numbers::PutMmGeneral(text, value, decimals));
}

std::string FormatMm(double value, int decimals) {
    std::string text;
    AppendMm(text, value, decimals);
    return text;
}

}  // namespace lumetra
