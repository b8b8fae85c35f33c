/*
 * Builds and reads OMA texts for the shape tests. The generators sample a millimetre function at
 * equal angle steps. DriverOmaText lays the radii out as format 1 records between a fixed header
 * and a fixed trailer. CrLines, LinesStarting, DecodeBinaryRadii and ReadAsciiSides take such
 * texts apart again, so a test can compare what a converter wrote with what went in.
 */
#include "oma_test_texts.h"

#include <cmath>
#include <sstream>

namespace lumetra::test {

std::vector<int> RadiiOf(int n, const std::function<double(double)>& radiusMm) {
    std::vector<int> radii;
    // Each angle is i*360/n degrees and each radius is rounded to the nearest 1/100 mm: n=4 with
    // 20+a/90 gives 2000, 2100, 2200, 2300.
    for (int i = 0; i < n; ++i) radii.push_back(static_cast<int>(std::lround(radiusMm(360.0 / n * i) * 100)));
    return radii;
}

std::vector<PolarPoint> ShapeOf(int n, const std::function<double(double)>& radiusMm, std::size_t slots) {
    // There are at least n slots; any slot past n keeps a default-constructed point.
    std::vector<PolarPoint> shape(std::max<std::size_t>(slots, static_cast<std::size_t>(n)));
    for (int i = 0; i < n; ++i) shape[static_cast<std::size_t>(i)] = {radiusMm(360.0 / n * i), 360.0 / n * i};
    return shape;
}

namespace {

void AppendSide(std::string& out, const std::vector<int>& radii, char side, int perLine) {
    if (radii.empty()) return;
    out += "TRCFMT=1;" + std::to_string(radii.size()) + ";E;" + side + ";F\r\n";
    for (std::size_t i = 0; i < radii.size(); ++i) {
        // A new R= record starts every perLine values: 10 radii with perLine 8 give one record of
        // eight values and one of two, each ended by CR LF.
        out += i % static_cast<std::size_t>(perLine) == 0 ? "R=" : ";";
        out += std::to_string(radii[i]);
        if (i % static_cast<std::size_t>(perLine) == static_cast<std::size_t>(perLine) - 1 || i + 1 == radii.size()) {
            out += "\r\n";
        }
    }
}

}  // namespace

std::string DriverOmaText(const std::vector<int>& right, const std::vector<int>& left, int perLine) {
    std::string out = "REQ=FIL\r\nDO=B\r\nDEV=TRC\r\nJOB=?\r\nMNAME=OMA\r\nMODEL=OMA\r\nVEN=?\r\nOMAV=3.07\r\n";
    AppendSide(out, right, 'R', perLine);
    AppendSide(out, left, 'L', perLine);
    out += "ZFMT=1;1000;E;R;F\r\n";
    // 100 lines of ten zeros give the 1000 values the ZFMT line announces.
    for (int line = 0; line < 100; ++line) out += "Z=0;0;0;0;0;0;0;0;0;0\r\n";
    out += "HBOX=50.00;50.00\r\nVBOX=40.00;40.00\r\nCIRC=150.00;150.00\r\nZTILT=4.50;3.25\r\nFCRV=2.00;1.50\r\n";
    out += "FED=52.00;52.00\r\nDBL=18.00\r\n_CHK_D=?\r\n_BOOTNUM=?\r\n_TRCSRC=TRC\r\n_TRCSIDE=B\r\n";
    out += "_ONDEXVER=4.42.Brelo\r\n_ONDEXID=100\r\n";
    return out;
}

std::vector<std::string> CrLines(std::string_view text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\r', start);
        if (end == std::string_view::npos) end = text.size();
        lines.emplace_back(text.substr(start, end - start));
        // A CR at the end of the text yields no empty last line, but two CR LF pairs in a row give
        // an empty line.
        start = end + 1;
        if (start < text.size() && text[start] == '\n') ++start;
    }
    return lines;
}

std::vector<std::string> LinesStarting(const std::vector<std::string>& lines, std::string_view prefix) {
    std::vector<std::string> out;
    for (const std::string& line : lines) {
        if (line.compare(0, prefix.size(), prefix) == 0) out.push_back(line);
    }
    return out;
}

std::vector<int> DecodeBinaryRadii(std::string_view value, bool* ok) {
    bool valid = true;
    std::vector<int> bytes;
    for (std::size_t i = 0; i < value.size(); ++i) {
        auto b = static_cast<unsigned char>(value[i]);
        if (b == 0x1B) {
            if (i + 1 >= value.size()) {
                valid = false;
                break;
            }
            const auto next = static_cast<unsigned char>(value[++i]);
            if (next < 0x80) valid = false;
            bytes.push_back(next - 0x80);
        } else {
            if (b < 0x80 && i != 0) valid = false;
            bytes.push_back(b);
        }
    }
    std::vector<int> radii;
    if (bytes.size() >= 2) {
        // Example: ESC 0x90, 0x89, 0xFE gives 16 + 256*137 = 35088, then a step of -2 gives 35086.
        // Fewer than two bytes gives no radii and marks the value invalid.
        int r = bytes[0] + 256 * bytes[1];
        radii.push_back(r);
        for (std::size_t i = 2; i < bytes.size(); ++i) {
            r += static_cast<signed char>(static_cast<unsigned char>(bytes[i]));
            radii.push_back(r);
        }
    } else {
        valid = false;
    }
    if (ok) *ok = valid;
    return radii;
}

AsciiSides ReadAsciiSides(std::string_view text) {
    AsciiSides sides;
    bool left = false;
    for (const std::string& line : CrLines(text)) {
        // The side follows the latest TRCFMT line, so R= lines that come before any TRCFMT count
        // as right.
        if (line.rfind("TRCFMT=", 0) == 0) left = line.find(";L;") != std::string::npos;
        if (line.rfind("R=", 0) != 0) continue;
        (left ? sides.recordsL : sides.recordsR)++;
        // A trailing semicolon adds no value, and an empty R= adds no value but still counts as a
        // record; a non-numeric field makes std::stoi throw.
        std::stringstream values(line.substr(2));
        std::string v;
        while (std::getline(values, v, ';')) (left ? sides.left : sides.right).push_back(std::stoi(v));
    }
    return sides;
}

}  // namespace lumetra::test
