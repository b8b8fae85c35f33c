#include "shape/binary_value.h"
#include "shape/numbers.h"
#include "shape/oma_lines.h"
#include "shape/oma_shape.h"
#include "shape/text_tools.h"

#include <algorithm>
#include <vector>

namespace lumetra {
namespace {

constexpr int kLineCapacity = 256;
// A side is never filled up beyond this many values, whatever its TRCFMT says.
constexpr int kMaxValues = 4096;

void AppendValue(BlockAppender& line, long long value, int index) {
    if (index % 10 == 0) {
        line.Put("\r\nR=");
    } else {
        line.Put(';');
    }
    line.Decimal(value);
}

// "R=" records of ten values a line from a binary value.
void AppendRadii(std::string& out, std::string_view d, int n) {
    BlockAppender line(out);
    const DecodedValue first = DecodeBinaryValue(d, 2, false);
    long long r = first.value;
    line.Put("R=");
    line.Decimal(r);
    int count = 1;
    std::size_t pos = 2 + static_cast<std::size_t>(first.escapes);
    int step = 0;
    while (count < n && oma::ReadBinary(d, pos, 1, true, step)) {
        r += step;
        AppendValue(line, r, count++);
    }
    // A short record repeats its last value up to the announced count.
    for (const int target = std::min(n, kMaxValues); count < target;) AppendValue(line, r, count++);
}

}  // namespace

std::string BinaryToAsciiOma(std::string_view text, double dbl) {
    std::vector<std::string_view> lines;
    SplitFields(text, "\r", lines, kLineCapacity);
    // DO= comes before the TRCFMT lines, so the sides are looked up first.
    bool right = false;
    bool left = false;
    for (std::string_view line : lines) {
        if (!oma::StartsWith(line, "TRCFMT=")) continue;
        const std::string side = oma::ReadTrcFormat(line).side;
        right = right || side == "R";
        left = left || side == "L";
    }

    const std::string dblLine = "DBL=" + FormatFixed(dbl, 6, 2);
    std::string out = "REQ=FIL\r\nDEV=TRC\r\nJOB=?\r\n";
    out.reserve(text.size() * 3);
    bool dblWritten = false;
    int n = 0;
    for (std::size_t li = 0; li < lines.size(); ++li) {
        const std::string_view line = lines[li];
        if (oma::StartsWith(line, "TRCFMT=")) {
            const oma::TrcFormat f = oma::ReadTrcFormat(line);
            n = f.points;
            out += "TRCFMT=1;" + f.count + ";E;" + f.side + ";F";
        } else if (oma::StartsWith(line, "R=")) {
            std::string_view d = line.substr(2);
            std::string joined;
            if (d.empty() && li + 1 < lines.size()) {
                joined.assign(1, '\r');
                joined.append(lines[li + 1]);
                d = joined;
            }
            AppendRadii(out, d, n);
        } else if (oma::StartsWith(line, "ANS=")) {
            out += "OMAV=3.07";
        } else if (oma::StartsWith(line, "DBL=")) {
            out += dblLine;
            dblWritten = true;
        } else if (oma::StartsWith(line, "JOB=")) {
            out += right && left ? "DO=B" : right ? "DO=R" : "DO=L";
        } else if (oma::StartsWith(line, "ZFMT=") || oma::StartsWith(line, "CRC=") || oma::StartsWith(line, "STATUS=") ||
                   oma::StartsWith(line, "Z=") || line.empty()) {
            continue;
        } else {
            out += line;
        }
        out += "\r\n";
    }
    if (!dblWritten) out += dblLine + "\r\n";
    return out;
}

}  // namespace lumetra
