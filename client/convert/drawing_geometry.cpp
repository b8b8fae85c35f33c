#include "convert/drawing_geometry.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace lumetra {

FrontView LayOutFrontView(const ShapeSides& sides) {
    FrontView view;
    view.boxWidth = sides.boxWidth;
    view.boxHeight = sides.boxHeight;
    view.lensDistance = sides.lensDistance;
    view.minX = view.minY = 0;
    view.maxX = view.maxY = 0;
    const auto add = [&](std::span<const PolarPoint> points, bool right) {
        if (points.empty()) return;
        DrawnSide side;
        side.letter = right ? 'R' : 'L';
        side.centreX = BoxCentreX(sides, right);
        side.outline.reserve(points.size());
        for (const PolarPoint& p : points) {
            const PointXy xy = ToXy(p.radius, p.angle);
            side.outline.push_back({side.centreX + xy.x, xy.y});
        }
        const auto extend = [&](double x, double y) {
            view.minX = std::min(view.minX, x);
            view.maxX = std::max(view.maxX, x);
            view.minY = std::min(view.minY, y);
            view.maxY = std::max(view.maxY, y);
        };
        for (const PointXy& p : side.outline) extend(p.x, p.y);
        extend(side.centreX - sides.boxWidth / 2, -sides.boxHeight / 2);
        extend(side.centreX + sides.boxWidth / 2, sides.boxHeight / 2);
        view.sides.push_back(std::move(side));
    };
    add(sides.right, true);
    add(sides.left, false);
    return view;
}

namespace {

// "000" ... "999" with a spare byte, so that a group is one four-byte copy.
struct Triples {
    char text[1000][4];
    constexpr Triples() : text{} {
        for (int i = 0; i < 1000; ++i) {
            text[i][0] = static_cast<char>('0' + i / 100);
            text[i][1] = static_cast<char>('0' + i / 10 % 10);
            text[i][2] = static_cast<char>('0' + i % 10);
        }
    }
};
constexpr Triples kTriples;

// units as groups of three decimals (one or two) behind a whole part under 1000.
template <int Groups>
char* PutGroups(char* out, std::uint64_t units) {
    constexpr std::uint64_t kScale = Groups == 1 ? 1000 : 1000000;
    const std::uint64_t whole = units / kScale;
    const int lead = whole >= 100 ? 0 : whole >= 10 ? 1 : 2;
    std::memcpy(out, kTriples.text[whole] + lead, 4);
    out += 3 - lead;
    *out++ = '.';
    std::uint64_t rest = units % kScale;
    if constexpr (Groups == 2) {
        std::memcpy(out, kTriples.text[rest / 1000], 4);
        out += 3;
        rest %= 1000;
    }
    std::memcpy(out, kTriples.text[rest], 4);
    return out + 3;
}

}  // namespace

namespace {

// value in units of 10^-decimals, rounded to the nearest, when that is quick
// and sure: below 2^40 the scaled product is off the exact one by at most
// 2^-13, so a fraction farther than 1/1000 from one half rounds as the exact
// value does. False for nearer ones and everything else, which take the
// general conversion.
bool RoundedUnits(double value, int decimals, std::uint64_t& units) {
    static constexpr double kScale[] = {1, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6};
    if (decimals < 0 || decimals > 6 || !std::isfinite(value)) return false;
    const double scaled = std::fabs(value) * kScale[decimals];
    if (!(scaled < 1099511627776.0)) return false;
    units = static_cast<std::uint64_t>(scaled);
    const double fraction = scaled - static_cast<double>(units);
    if (!(std::fabs(fraction - 0.5) > 1e-3)) return false;
    if (fraction > 0.5) ++units;
    return true;
}

}  // namespace

char* ToFixed(char* first, double value, int decimals) {
    static constexpr std::uint64_t kUnits[] = {1, 10, 100, 1000, 10000, 100000, 1000000};
    if (std::uint64_t units = 0; RoundedUnits(value, decimals, units)) {
        char* out = first;
        if (std::signbit(value)) *out++ = '-';
        // The drawings' outlines: three (SVG) or six (DXF) decimals, under 1000 mm.
        if (decimals == 3 && units < 1000000) return PutGroups<1>(out, units);
        if (decimals == 6 && units < 1000000000) return PutGroups<2>(out, units);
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

void AppendMm(BlockAppender& out, double value, int decimals) {
    char* const begin = out.Room(kFixedChars);
    // The outlines' numbers directly, without a sign for a value that rounds to zero.
    if (std::uint64_t units = 0; decimals == 3 && RoundedUnits(value, 3, units) && units < 1000000) {
        char* p = begin;
        if (units != 0 && std::signbit(value)) *p++ = '-';
        out.Keep(PutGroups<1>(p, units));
        return;
    }
    char* end = ToFixed(begin, value, decimals);
    // No "-0.000" for a value that rounds to zero.
    if (*begin == '-' && std::all_of(begin + 1, end, [](char c) { return c == '0' || c == '.'; })) {
        std::memmove(begin, begin + 1, static_cast<std::size_t>(end - begin - 1));
        --end;
    }
    out.Keep(end);
}

void AppendMm(std::string& out, double value, int decimals) {
    BlockAppender block(out);
    AppendMm(block, value, decimals);
}

std::string FormatMm(double value, int decimals) {
    std::string text;
    AppendMm(text, value, decimals);
    return text;
}

}  // namespace lumetra
