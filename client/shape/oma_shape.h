#pragma once
#include "shape/polar_point.h"
#include "shape/reason.h"
#include "shape/shape_calc.h"

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace lumetra {

// Conversions between the driver's OMA output, OMA files, the client's binary
// OMA text (TRCFMT 3, 1000 radii a side, kept in scrambled hex) and the web
// OMA text (TRCFMT 1, kept in plain hex). Texts are 8-bit byte strings.

// A binary R= value may start with a CR byte, which line splitting cuts off.
// Both variants rebuild the value from the text after "R=" and the next line.
// A (shape parsing, file import) rejects a first radius outside 10-100 mm
// with an empty result; B (normalising, the view) only repairs.
enum class RepairVariant { A, B };
std::string RepairFirstRadius(RepairVariant variant, std::string_view value, std::string_view nextLine);

// The driver's plain OMA text to binary OMA with 1000 radii a side, as
// scrambled hex. A missing side is added as the mirror image of the other.
// Format 3 texts with 1000 or more points and unknown formats pass through
// unchanged (LF removed); a text without a point count gives "".
std::string NormalizeOma(std::string_view text);

struct ParsedOmaShape {
    double ztiltR = 0;
    double ztiltL = 0;
    double fcrvR = 0;
    double fcrvL = 0;
    BoxSize box;  // extents of the 1000 right points
};
// Scrambled binary OMA into 1000 points a side (the spans need 1001 slots
// for that). A missing side becomes the mirror image of the other.
ParsedOmaShape ParseOmaShape(std::string_view hex, std::span<PolarPoint> right, std::span<PolarPoint> left);
// The same for the plain binary OMA text.
ParsedOmaShape ParseBinaryOma(std::string_view text, std::span<PolarPoint> right, std::span<PolarPoint> left);
// What ParseBinaryOma gives for the text of BuildBinaryOma(fineR, 1000,
// fineL, 1000, ...), found from the points without writing and reading the
// text. False (right and left then unspecified) for the few sides whose
// values the text would change on the way; those take the text.
bool ReadBackBinaryOma(std::span<const PolarPoint> fineR, std::span<const PolarPoint> fineL, std::span<PolarPoint> right,
                       std::span<PolarPoint> left, ParsedOmaShape& parsed);

// Plain binary OMA to the ASCII OMA text of the log, with request header and
// the distance between lenses.
std::string BinaryToAsciiOma(std::string_view text, double dbl);

struct ImportedOma {
    // Formats 1 and 2: both sides at 1000 equal steps, as the binary OMA is
    // written from them; empty for other formats and when there is no shape.
    std::vector<PolarPoint> fineR, fineL;
    // Binary OMA (formats 1 and 2 written from the sides above, others the
    // text without LF); empty when the file held no shape. Its scrambled hex
    // form is the one the window keeps, made only by the imports that need it.
    std::string binary;
    BoxSize box;
    double dbl = 0;
    // The length of the text's start that decided the result: formats 1 and
    // 2 read a bounded number of lines, other formats the whole text.
    std::size_t textUsed = 0;
    // The radius format of the last TRCFMT record ("" without one), and the
    // first count or radius outside what an outline may hold (formats 1 and
    // 2; "" when there is none), named with its value.
    std::string format;
    Reason problem;
};
// An OMA file's text, lines ended by CR LF (formats 1 and 2 are converted;
// other formats pass through with box 0 x 0). A longer text with the same
// first textUsed bytes and a non-blank byte after them gives the same
// result, so a reader may stop there.
ImportedOma ImportOmaFile(std::string_view text);
// The same without writing the binary OMA of formats 1 and 2 (binary and
// box stay empty; fineR and fineL hold the sides).
ImportedOma ReadOmaFileSides(std::string_view text);

struct BinaryOma {
    std::string text;
    BoxSize box;
};
// Binary OMA text (plain) of the sides whose point 0 has a positive radius.
// Without dbl the text carries "DBL=0.00" (tablet shapes).
BinaryOma BuildBinaryOma(std::span<const PolarPoint> right, int countR, std::span<const PolarPoint> left, int countL,
                         std::optional<double> dbl);

struct WebOmaMeasures {
    double ztiltR = 0;
    double ztiltL = 0;
    double fcrvR = 0;
    double fcrvL = 0;
    double boxA = 0;
    double boxB = 0;
    double dbl = 0;
};
// The web OMA text, lines ended by CR LF, and the same as plain hex (the form
// that is kept and uploaded).
std::string BuildWebOmaText(std::span<const PolarPoint> right, int nR, std::span<const PolarPoint> left, int nL,
                            const WebOmaMeasures& measures);
std::string BuildWebOma(std::span<const PolarPoint> right, int nR, std::span<const PolarPoint> left, int nL,
                        const WebOmaMeasures& measures);

// Hex radius string of the lab sources (four digits first radius, then two
// digits a signed step, 1/100 mm) to points; returns the number of points
// the string holds (those beyond the span are dropped).
int ParseNidekHex(std::string_view text, std::span<PolarPoint> points);

}  // namespace lumetra
