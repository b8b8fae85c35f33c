#include "shape/hex_text.h"
#include "shape/numbers.h"
#include "shape/oma_lines.h"
#include "shape/oma_shape.h"
#include "shape/text_tools.h"

#include <algorithm>
#include <cmath>

namespace lumetra {
namespace {

std::size_t Written(std::span<const PolarPoint> side, int count) {
    // A side is written when its first point has a positive radius; -1 marks an empty slot.
    if (side.empty() || !(side[0].radius > 0)) return 0;
    return std::min(side.size(), static_cast<std::size_t>(std::max(count, 0)));
}

std::string Trimmed(double value, int width) { return std::string(TrimText(FormatFixed(value, width, 2))); }

// The side's TRCFMT and R= records; returns the perimeter of its outline in mm.
double AppendWebSide(std::string& out, std::span<const PolarPoint> side, std::size_t n, char sideLetter) {
    out += "TRCFMT=1;" + std::to_string(n) + ";E;" + sideLetter + ";F\r\n";
    // Ten radii a record.
    AppendPieces(out, n, 24, [side](char* at, std::size_t k) {
        if (k % 10 != 0) {
            *at++ = ';';
        } else {
            if (k != 0) {
                *at++ = '\r';
                *at++ = '\n';
            }
            *at++ = 'R';
            *at++ = '=';
        }
        return PutDecimal(at, oma::RoundHundredths(side[k].radius));
    });
    out += "\r\n";
    double perimeter = 0;
    double firstX = 0, firstY = 0, lastX = 0, lastY = 0;
    for (std::size_t k = 0; k < n; ++k) {
        const auto [x, y] = ToXy(side[k], k);
        if (k == 0) {
            firstX = x;
            firstY = y;
        } else {
            perimeter += std::sqrt((x - lastX) * (x - lastX) + (y - lastY) * (y - lastY));
        }
        lastX = x;
        lastY = y;
    }
    // The outline is closed: the last point connects back to the first.
    if (n > 1) perimeter += std::sqrt((firstX - lastX) * (firstX - lastX) + (firstY - lastY) * (firstY - lastY));
    return perimeter;
}

}  // namespace

BinaryOma BuildBinaryOma(std::span<const PolarPoint> right, int countR, std::span<const PolarPoint> left, int countL,
                         std::optional<double> dbl) {
    const std::size_t nR = Written(right, countR);
    const std::size_t nL = Written(left, countL);
    BinaryOma result;
    result.box = WrittenSidesBox(right, static_cast<int>(nR), left, static_cast<int>(nL));
    std::string& out = result.text;
    out.reserve(2600 + nR + nL);
    out +=
        "\x1C"
        "ANS=001\rJOB=\"?\"\rSTATUS=0\r";
    const auto side = [&](std::span<const PolarPoint> points, std::size_t n, char letter) {
        if (n == 0) return;
        out += "TRCFMT=3;" + std::to_string(n) + ";E;" + letter + ";F\rR=";
        oma::AppendBinaryRadii(out, points, n);
        out += '\r';
    };
    side(right, nR, 'R');
    side(left, nL, 'L');
    const std::string zeros(250, '\0');
    out += "ZFMT=3;250;E;R;F\rZ=" + zeros + "\rZFMT=3;250;E;L;F\rZ=" + zeros + "\r";
    out += dbl ? "DBL=" + FormatFixed(*dbl, 6, 2) + "\r" : std::string("DBL=0.00\r");
    out += "ZTILT=0.00;0.00\rFCRV=0.00;0.00\rCIRC=0.00;0.00\r";
    const std::string a = FormatFixed(result.box.a, 4, 2);
    const std::string b = FormatFixed(result.box.b, 4, 2);
    out += "HBOX=" + a + ";" + a + "\rVBOX=" + b + ";" + b + "\r\x1E";
    out += "CRC=00000\r\x1D";
    return result;
}

std::string BuildWebOmaText(std::span<const PolarPoint> right, int nR, std::span<const PolarPoint> left, int nL,
                            const WebOmaMeasures& m) {
    std::string out = "REQ=FIL\r\nDEV=TRC\r\nJOB=?\r\nOMAV=3.07\r\nDO=B\r\n";
    out.reserve(12000);
    const std::size_t countR = Written(right, nR);
    const std::size_t countL = Written(left, nL);
    const double circR = countR ? AppendWebSide(out, right, countR, 'R') : 0.0;
    const double circL = countL ? AppendWebSide(out, left, countL, 'L') : 0.0;
    out += "DBL=" + Trimmed(m.dbl, 6) + "\r\n";
    out += "ZTILT=" + Trimmed(m.ztiltR, 4) + ";" + Trimmed(m.ztiltL, 4) + "\r\n";
    out += "FCRV=" + Trimmed(m.fcrvR, 5) + ";" + Trimmed(m.fcrvL, 5) + "\r\n";
    out += "CIRC=" + Trimmed(circR, 5) + ";" + Trimmed(circL, 5) + "\r\n";
    out += "HBOX=" + Trimmed(m.boxA, 4) + ";" + Trimmed(m.boxA, 4) + "\r\n";
    out += "VBOX=" + Trimmed(m.boxB, 4) + ";" + Trimmed(m.boxB, 4) + "\r\n";
    return out;
}

std::string BuildWebOma(std::span<const PolarPoint> right, int nR, std::span<const PolarPoint> left, int nL,
                        const WebOmaMeasures& measures) {
    return HexEncode(BuildWebOmaText(right, nR, left, nL, measures));
}

}  // namespace lumetra
