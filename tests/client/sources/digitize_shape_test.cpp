/*
 * Tests the turning of a drawn pixel stroke into a lens shape. ConfirmStroke checks the typed box
 * values and distance first, then the point count and the stroke's extent. It then resamples the
 * stroke to one radius per whole degree, scaled to the typed box, and fills the drawn side as
 * drawn and the other side mirrored. TakeDigitizedShape turns the result into an ImportedShape
 * with 1000-point outlines and OMA texts. Outline provides synthetic strokes of known size and
 * asymmetry.
 */
#include "sources/digitize_shape.h"
#include "shape/hex_text.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace lumetra {
namespace {

using ::testing::HasSubstr;

// n points around an outline r(t) = rx(1 + k cos t) horizontally, ry
// vertically, centred on (400, 300), drawn counter-clockwise from the right.
std::vector<Pixel> Outline(int n, double rx, double ry, double k = 0) {
    std::vector<Pixel> stroke;
    for (int i = 0; i < n; ++i) {
        const double t = 2 * std::numbers::pi * i / n;
        // Screen rows grow downwards, so subtracting the sine term keeps the stroke
        // counter-clockwise.
        stroke.push_back({static_cast<int>(std::lround(400 + rx * std::cos(t) * (1 + k * std::cos(t)))),
                          static_cast<int>(std::lround(300 - ry * std::sin(t)))});
    }
    return stroke;
}

// A message from ConfirmStroke fails the current test without stopping it, and the shape is
// returned either way.
DigitizedShape Confirmed(const std::vector<Pixel>& stroke, DrawnSide side) {
    DigitizedShape shape;
    EXPECT_EQ(ConfirmStroke(stroke, side, "50", "40,0", "18", shape), "");
    return shape;
}

TEST(DigitizeShape, EditsAreCheckedBeforeThePointCount) {
    struct Case {
        const char* a;
        const char* b;
        const char* d;
        std::size_t points;
        std::string_view message;
    };
    // A zero or empty box or distance field, "0.0" and "0,0" included, gives the boxing message
    // even with only 10 points, so the fields are checked before the point count. 35 points are
    // one too few and 36 enough, and a negative A is accepted.
    for (const Case& c :
         {Case{"0", "40", "18", 10, kBoxingRequiredMessage}, Case{"", "40", "18", 100, kBoxingRequiredMessage},
          Case{"50", "0.0", "18", 100, kBoxingRequiredMessage}, Case{"50", "40", "0,0", 100, kBoxingRequiredMessage},
          Case{"50", "40", "18", 35, kTooFewPointsMessage}, Case{"50", "40", "18", 36, ""}, Case{"-50", "40", "18", 36, ""}}) {
        SCOPED_TRACE(std::string(c.a) + "/" + c.b + "/" + c.d + " " + std::to_string(c.points));
        DigitizedShape shape;
        EXPECT_EQ(ConfirmStroke(Outline(static_cast<int>(c.points), 200, 100), DrawnSide::Right, c.a, c.b, c.d, shape),
                  c.message);
    }
    DigitizedShape shape;
    std::vector<Pixel> flat;
    // A horizontal line has 50 points but no height, which gets its own reason.
    for (int i = 0; i < 50; ++i) flat.push_back({100 + i, 80});
    EXPECT_THAT(ConfirmStroke(flat, DrawnSide::Right, "50", "40", "18", shape), HasSubstr("no width or no height"));
}

TEST(DigitizeShape, WholeDegreesScaledToTheTypedBox) {
    const DigitizedShape shape = Confirmed(Outline(720, 200, 100), DrawnSide::Right);
    EXPECT_DOUBLE_EQ(shape.boxA, 50);
    EXPECT_DOUBLE_EQ(shape.boxB, 40);
    EXPECT_DOUBLE_EQ(shape.distance, 18);
    EXPECT_EQ(CountPoints(shape.right), 360);
    for (int e = 0; e < 360; ++e) EXPECT_DOUBLE_EQ(shape.right[static_cast<std::size_t>(e)].angle, e);
    // 400 x 200 pixels drawn, 50 x 40 mm typed.
    EXPECT_NEAR(shape.right[0].radius, 25, 0.2);
    EXPECT_NEAR(shape.right[90].radius, 20, 0.2);
    EXPECT_NEAR(shape.right[180].radius, 25, 0.2);
    EXPECT_NEAR(shape.right[270].radius, 20, 0.2);
}

TEST(DigitizeShape, DrawnSideAsDrawnAndTheOtherMirrored) {
    // Wider on the right than on the left: not its own mirror image.
    const std::vector<Pixel> egg = Outline(720, 200, 120, 0.3);
    const DigitizedShape right = Confirmed(egg, DrawnSide::Right);
    const DigitizedShape left = Confirmed(egg, DrawnSide::Left);
    // The radii at 60 and 120 degrees differ by more than 2 mm, so a symmetric result could not
    // pass the mirror checks below.
    EXPECT_GT(std::abs(right.right[60].radius - right.right[120].radius), 2);
    for (int e = 0; e < 360; ++e) {
        SCOPED_TRACE(e);
        const auto i = static_cast<std::size_t>(e);
        // Mirroring about the vertical axis maps e to 180 - e, and (540 - e) % 360 keeps that in
        // range: e = 0 gives 180, and e = 270 gives 270.
        const auto mirrored = static_cast<std::size_t>((540 - e) % 360);
        EXPECT_NEAR(right.left[i].radius, right.right[mirrored].radius, 0.011);
        // Drawing the same stroke as the left side just swaps the two sides exactly.
        EXPECT_DOUBLE_EQ(left.left[i].radius, right.right[i].radius);
        EXPECT_DOUBLE_EQ(left.right[i].radius, right.left[i].radius);
    }
}

TEST(DigitizeShape, APointAtTheBoxCentreIsSkipped) {
    std::vector<Pixel> stroke = Outline(720, 200, 100);
    const DigitizedShape plain = Confirmed(stroke, DrawnSide::Right);
    // A point on the stroke's centre (400, 300) gives no direction, and skipping it keeps every
    // radius within 0.011 mm.
    stroke.insert(stroke.begin() + 5, Pixel{400, 300});
    const DigitizedShape withCentre = Confirmed(stroke, DrawnSide::Right);
    for (std::size_t e = 0; e < 360; ++e) {
        EXPECT_NEAR(withCentre.right[e].radius, plain.right[e].radius, 0.011) << e;
        EXPECT_NEAR(withCentre.left[e].radius, plain.left[e].radius, 0.011) << e;
    }
}

TEST(DigitizeShape, TakenShapeCarriesTheTypedBoxAndBothSides) {
    // The OMA binary carries 360-point outlines with DBL=0.00. The web OMA text carries 1000-point
    // outlines, the typed box and the distance 18.
    const ImportedShape shape = TakeDigitizedShape(Confirmed(Outline(720, 200, 100), DrawnSide::Right));
    const std::string binary = UnscrambleHex(shape.shapeOmaHex);
    EXPECT_THAT(binary, HasSubstr("TRCFMT=3;360;E;R;F\r"));
    EXPECT_THAT(binary, HasSubstr("TRCFMT=3;360;E;L;F\r"));
    EXPECT_THAT(binary, HasSubstr("\rDBL=0.00\r"));
    EXPECT_EQ(CountPoints(shape.shapeR), 1000);
    EXPECT_EQ(CountPoints(shape.shapeL), 1000);
    EXPECT_NEAR(shape.shapeR[250].radius, 20, 0.2);  // 90 degrees
    EXPECT_DOUBLE_EQ(shape.boxWidth, 50);
    EXPECT_DOUBLE_EQ(shape.boxHeight, 40);
    EXPECT_DOUBLE_EQ(shape.lensDistance, 18);
    EXPECT_THAT(shape.webOmaText, HasSubstr("TRCFMT=1;1000;E;R;F\r\n"));
    EXPECT_THAT(shape.webOmaText, HasSubstr("DBL=18.00\r\nZTILT=0.00;0.00\r\nFCRV=0.00;0.00\r\n"));
    EXPECT_THAT(shape.webOmaText, HasSubstr("HBOX=50.00;50.00\r\nVBOX=40.00;40.00\r\n"));
    // webOmaHex must be exactly the hex form of webOmaText.
    EXPECT_EQ(shape.webOmaHex, HexEncode(shape.webOmaText));
}

}  // namespace
}  // namespace lumetra
