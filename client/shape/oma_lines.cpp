#include "shape/oma_lines.h"

#include "shape/binary_value.h"
#include "shape/numbers.h"
#include "shape/oma_shape.h"
#include "shape/text_tools.h"
#include "shape_bounds.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstring>

namespace lumetra::oma {
namespace {

// Values taken from one R= or A= line. A line may carry a whole side (other
// writers put 400 or 1000 values on one line); no side has more points than
// an OMA record can hold, so more values than that are never needed.
constexpr int kValuesPerLine = 4096;

// Keeps the first radius (1/100 mm) outside a plausible lens as the problem.
void CheckRadius(long long radius, Reason& problem) {
    if (problem.empty() && (radius < 0 || radius > ondex::kShapeMaxRadius)) {
        problem = {LUMETRA_REASON("lumetra::ShapeReason", "radius %1 (1/100 mm) outside 0 to %2"),
                   {std::to_string(radius), std::to_string(ondex::kShapeMaxRadius)}};
    }
}

// A field's text right-aligned in Width characters: blanks in front of a
// shorter one, the Width characters before the last one of a longer one.
template <std::size_t Width>
std::string_view Aligned(std::string_view field, char (&slot)[Width]) {
    if (field.size() <= Width) {
        const std::size_t blanks = Width - field.size();
        std::fill_n(slot, blanks, ' ');
        std::copy(field.begin(), field.end(), slot + blanks);
    } else {
        std::copy_n(field.end() - 1 - Width, Width, slot);
    }
    return {slot, Width};
}

// ParseInt of a right-aligned field; plain blanks-then-digits fields are read directly.
int ReadAligned(std::string_view slot) {
    std::size_t i = 0;
    while (i < slot.size() && slot[i] == ' ') ++i;
    int value = 0;
    for (std::size_t j = i; j < slot.size(); ++j) {
        if (slot[j] < '0' || slot[j] > '9') return ParseInt(slot);
        value = value * 10 + (slot[j] - '0');
    }
    return value;
}

// A radius field's value (four characters).
int RadiusValue(std::string_view field) {
    char slot[4];
    return ReadAligned(Aligned(field, slot));
}

// A radius computed here, as its decimal text reads in four characters.
int RadiusValue(long long value) {
    if (value >= 0 && value <= 9999) return static_cast<int>(value);
    char text[24];
    const auto end = std::to_chars(text, text + sizeof text, value).ptr;
    return RadiusValue(std::string_view(text, static_cast<std::size_t>(end - text)));
}

// The value of four decimal digits at p; false when they are not all digits.
bool FourDigits(const char* p, std::uint32_t& value) {
    std::uint32_t w = 0;
    if constexpr (std::endian::native == std::endian::little) {
        std::memcpy(&w, p, 4);  // the first digit in the lowest byte
    } else {
        for (int i = 3; i >= 0; --i) w = w << 8 | static_cast<unsigned char>(p[i]);
    }
    // Every byte 0x30...0x39: its high half 3, and still 3 with 6 added.
    if ((w & 0xF0F0F0F0U) != 0x30303030U || ((w + 0x06060606U) & 0xF0F0F0F0U) != 0x30303030U) return false;
    w &= 0x0F0F0F0FU;
    w = (w * 10 + (w >> 8)) & 0x00FF00FFU;  // two-digit pairs in bytes 0 and 2
    value = (w & 0xFFU) * 100 + (w >> 16);
    return true;
}

// The values of a radius line that holds only fields of one to four digits,
// each behind a single semicolon but the first, the usual line, read in one
// pass as the field reading would read them (a semicolon at the end ends the
// last field, as there). False, with radii as they were, for any other line,
// which the field reading takes.
bool AppendPlainRadii(std::string_view value, std::vector<int>& radii) {
    const std::size_t start = radii.size();
    const char* p = value.data();
    const char* const end = p + value.size();
    for (;;) {
        // Four digits and a semicolon, the radii from 10 mm on, at once.
        if (std::uint32_t four = 0; end - p >= 5 && p[4] == ';' && FourDigits(p, four)) {
            if (radii.size() - start == static_cast<std::size_t>(kValuesPerLine)) break;
            radii.push_back(static_cast<int>(four));
            p += 5;
            if (p == end) return true;
            continue;
        }
        const char* const first = p;
        unsigned v = 0;
        while (p != end && static_cast<unsigned char>(*p - '0') <= 9) v = v * 10 + static_cast<unsigned>(*p++ - '0');
        const bool plain = p != first && p - first <= 4 && (p == end || *p == ';');
        if (!plain || radii.size() - start == static_cast<std::size_t>(kValuesPerLine)) break;
        radii.push_back(static_cast<int>(v));
        if (p == end || ++p == end) return true;
    }
    radii.resize(start);
    return false;
}

// An angle field's value (five characters).
double AngleValue(std::string_view field) {
    char slot[5];
    return ParseDecimal(Aligned(field, slot));
}

}  // namespace

TrcFormat ReadTrcFormat(std::string_view line) {
    std::vector<std::string_view> fields;
    TrcFormat f;
    f.fieldCount = SplitFields(SubText(line, 7, std::string_view::npos), ";", fields, 1000);
    f.format = FieldAt(fields, 0);
    f.count = FieldAt(fields, 1);
    f.kind = FieldAt(fields, 2);
    f.side = FieldAt(fields, 3);
    f.points = ParseInt(f.count);
    return f;
}

long long FirstBinaryRadius(double mm) {
    const long long value = std::clamp(RoundHundredths(mm), 0LL, 65535LL);
    return (value & 0xFF) == 0x0D ? value + 1 : value;  // the encoder writes it so, to avoid a CR byte
}

void AppendBinaryRadii(std::string& out, std::span<const PolarPoint> points, std::size_t count) {
    count = std::min(count, points.size());
    if (count == 0) return;
    long long running = FirstBinaryRadius(points[0].radius);
    AppendBinaryValue(out, static_cast<int>(running), false, 2);
    // The steps written straight into room for the longest form (ESC and a
    // byte each), as AppendBinaryValue writes one signed byte.
    const std::size_t start = out.size();
    out.resize(start + 2 * (count - 1));
    char* p = out.data() + start;
    for (std::size_t i = 1; i < count; ++i) {
        const long long next = NextBinaryRadius(points[i].radius, running);
        const auto byte = static_cast<std::uint8_t>(next - running);
        if (byte >= 128) {
            *p++ = static_cast<char>(byte);
        } else {
            *p++ = kEsc;
            *p++ = static_cast<char>(byte + 128);
        }
        running = next;
    }
    out.resize(static_cast<std::size_t>(p - out.data()));
}

bool ReadBinaryValue(std::string_view text, std::size_t& pos, int byteCount, bool isSigned, int& value) {
    if (pos >= text.size()) return false;
    const DecodedValue d = DecodeBinaryValue(text.substr(pos, 4), byteCount, isSigned);
    if (!d.complete) return false;
    pos += static_cast<std::size_t>(byteCount + d.escapes);
    value = d.value;
    return true;
}

SideValues ReadSideValues(const std::vector<std::string_view>& lines, SideReader reader) {
    SideValues s;
    for (auto it = lines.rbegin(); it != lines.rend(); ++it) {
        if (StartsWith(*it, "TRCFMT")) {
            TrcFormat f = ReadTrcFormat(*it);
            s.format = f.format;
            s.side = f.side;
            s.count = f.points;
            break;
        }
    }
    const bool normalize = reader == SideReader::Normalize;
    bool inBlock = false;
    bool differenceMode = false;
    long long current = 0;
    long long previous = 0;
    std::vector<std::string_view> fields;
    for (std::size_t li = 0; li < lines.size(); ++li) {
        const std::string_view line = lines[li];
        const bool radiusLine = StartsWith(line, "R=");
        const bool angleLine = StartsWith(line, "A=");
        if (!radiusLine && !angleLine) inBlock = false;
        if (StartsWith(line, "TRCFMT")) {
            TrcFormat f = ReadTrcFormat(line);
            s.format = f.format;
            s.side = f.side;
            s.count = f.points;
            if (!normalize && s.problem.empty() && (f.format == "1" || f.format == "2") &&
                (ParseInt64(f.count) < ondex::kShapeMinRadii || ParseInt64(f.count) > ondex::kShapeMaxRadii)) {
                s.problem = {LUMETRA_REASON("lumetra::ShapeReason", "TRCFMT announces %1 radii, outside %2 to %3"),
                             {f.count, std::to_string(ondex::kShapeMinRadii), std::to_string(ondex::kShapeMaxRadii)}};
            }
            if (f.fieldCount > 2) {
                if (f.kind == "U") {
                    s.unequal = true;
                    inBlock = true;
                }
                if (f.side == "R") {
                    inBlock = true;
                    s.radiiR.clear();
                } else if (f.side == "L") {
                    inBlock = true;
                    s.radiiL.clear();
                }
            }
            continue;
        }
        if (!normalize && StartsWith(line, "DBL=")) s.dbl = ParseDecimal(line.substr(4));
        if (!inBlock || (!radiusLine && !angleLine)) continue;

        const bool left = s.side == "L";
        const std::string_view value = line.substr(2);
        if (angleLine) {
            std::vector<double>& angles = left ? s.anglesL : s.anglesR;
            if (s.format == "1") {
                SplitFields(value, ";", fields, kValuesPerLine);
                for (std::string_view field : fields) angles.push_back(AngleValue(field));
            } else if (s.format == "5" && normalize) {
                SplitFields(value, ";", fields, kValuesPerLine);
                for (std::string_view field : fields) angles.push_back(AngleValue(std::to_string(ParseInt(field))));
            }
            continue;
        }
        std::vector<int>& radii = left ? s.radiiL : s.radiiR;
        if (s.format == "1") {
            if ((left || !normalize) && AppendPlainRadii(value, radii)) continue;
            SplitFields(value, ";", fields, kValuesPerLine);
            for (std::string_view field : fields) {
                if (left || !normalize) {
                    if (!normalize) CheckRadius(ParseInt64(field), s.problem);
                    radii.push_back(RadiusValue(field));
                    continue;
                }
                const long long v = ParseInt(field);
                if (differenceMode) {
                    // Later values count as differences to the previous one.
                    current += v - previous;
                    previous = v;
                    radii.push_back(RadiusValue(current));
                } else if (v < 10001) {
                    radii.push_back(RadiusValue(field));
                } else {
                    differenceMode = true;
                    std::string encoded(1, '\r');
                    AppendBinaryValue(encoded, static_cast<int>(std::min(v, 65535LL)), false, 2);
                    current = DecodeBinaryValue(encoded, 2, false).value;
                    previous = v;
                    radii.push_back(RadiusValue(current));
                }
            }
        } else if (s.format == "2" || (s.format == "3" && normalize)) {
            const std::string_view next = li + 1 < lines.size() ? lines[li + 1] : std::string_view{};
            const std::string v = RepairFirstRadius(normalize ? RepairVariant::B : RepairVariant::A, value, next);
            const DecodedValue first = DecodeBinaryValue(v, 2, false);
            if (v.empty() || first.value == 0) continue;
            if (!normalize) CheckRadius(first.value, s.problem);
            radii.push_back(RadiusValue(first.value));
            long long running = first.value;
            std::size_t pos = 2 + static_cast<std::size_t>(first.escapes);
            const bool steps = s.format == "3";
            int read = 1;
            int item = 0;
            while (read < s.count && ReadBinary(v, pos, steps ? 1 : 2, steps, item)) {
                running = steps ? running + item : item;
                if (!normalize) CheckRadius(running, s.problem);
                radii.push_back(RadiusValue(running));
                ++read;
            }
        } else if (s.format == "5" && normalize) {
            SplitFields(value, ";", fields, kValuesPerLine);
            for (std::string_view field : fields) {
                radii.push_back(RadiusValue(static_cast<long long>(std::nearbyint(ParseInt(field) / 10.0))));
            }
        }
    }
    return s;
}

std::size_t SidePoints(std::span<const int> radii, std::span<const double> angles, bool unequal, int n, bool format5,
                       std::span<PolarPoint> out) {
    const std::size_t count = std::min({out.size(), radii.size(), static_cast<std::size_t>(std::max(n, 0))});
    for (std::size_t i = 0; i < count; ++i) {
        const double radius = radii[i] / 100.0;
        double angle = 0;
        if (unequal && i < angles.size()) {
            angle = angles[i] / 100.0;
        } else if (format5) {
            angle = 270.0 - 360.0 / n * static_cast<double>(i);
            if (angle > 360) angle -= 360;
            if (angle < 0) angle += 360;
        } else {
            angle = 360.0 / n * static_cast<double>(i);
        }
        out[i] = {radius, angle};
    }
    return count;
}

}  // namespace lumetra::oma
