#include "shape/binary_value.h"
#include "shape/numbers.h"
#include "shape/oma_lines.h"
#include "shape/oma_shape.h"
#include "shape/text_tools.h"

#include <algorithm>
#include <charconv>
#include <vector>

namespace lumetra {
namespace {

constexpr int kLineCapacity = 256;
// A side is never filled up beyond this many values, whatever its TRCFMT says.
constexpr int kMaxValues = 4096;

void AppendValue(std::string& line, long long value, int index) {
    line += index % 10 == 0 ? "\r\nR=" : ";";
    char digits[24];
    line.append(digits, std::to_chars(digits, digits + sizeof digits, value).ptr);
}

// "R=" records of ten values a line from a binary value.
std::string AsciiRadii(std::string_view d, int n) {
    const DecodedValue first = DecodeBinaryValue(d, 2, false);
    long long r = first.value;
    std::string line = "R=" + std::to_string(r);
    line.reserve(static_cast<std::size_t>(std::clamp(n, 0, kMaxValues)) * 6 + 16);
    int count = 1;
    std::size_t pos = static_cast<std::size_t>(2 + first.escapes);
    int step = 0;
    while (count < n && oma::ReadBinary(d, pos, 1, true, step)) {
        r += step;
        AppendValue(line, r, count++);
    }
    // A short record repeats its last value up to the announced count.
    for (const int target = std::min(n, kMaxValues); count < target;) AppendValue(line, r, count++);
    return line;
}

}  // namespace

std::string BinaryToAsciiOma(std::string_view text, double dbl) {
    std::vector<std::string_view> fields;
    SplitFields(text, "\r", fields, kLineCapacity);
    std::vector<std::string> lines(fields.begin(), fields.end());
    bool right = false;
    bool left = false;
    int n = 0;
    for (std::size_t li = 0; li < lines.size(); ++li) {
        std::string& line = lines[li];
        if (oma::StartsWith(line, "TRCFMT=")) {
            const oma::TrcFormat f = oma::ReadTrcFormat(line);
            right = right || f.side == "R";
            left = left || f.side == "L";
            n = f.points;
            line = "TRCFMT=1;" + f.count + ";E;" + f.side + ";F";
        } else if (oma::StartsWith(line, "R=")) {
            std::string d = line.substr(2);
            if (d.empty() && li + 1 < lines.size()) d = "\r" + lines[li + 1];
            line = AsciiRadii(d, n);
        }
    }

    const std::string dblLine = "DBL=" + FormatFixed(dbl, 6, 2);
    std::string out = "REQ=FIL\r\nDEV=TRC\r\nJOB=?\r\n";
    bool dblWritten = false;
    for (const std::string& line : lines) {
        std::string_view kept = line;
        if (oma::StartsWith(line, "ANS=")) {
            kept = "OMAV=3.07";
        } else if (oma::StartsWith(line, "DBL=")) {
            kept = dblLine;
            dblWritten = true;
        } else if (oma::StartsWith(line, "JOB=")) {
            kept = right && left ? "DO=B" : right ? "DO=R" : "DO=L";
        } else if (oma::StartsWith(line, "ZFMT=") || oma::StartsWith(line, "CRC=") ||
                   oma::StartsWith(line, "STATUS=") || oma::StartsWith(line, "Z=") || line.empty()) {
            continue;
        }
        out += kept;
        out += "\r\n";
    }
    if (!dblWritten) out += dblLine + "\r\n";
    return out;
}

}  // namespace lumetra
