#include "core/shape_layout.h"
#include "core/shape_test_shapes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>

namespace lumetra {
namespace {

TEST(ShapeLayout, NoShapeGivesOnlyTheCross) {
    const ShapeLayout layout = LayoutShape(CurrentShape{}, 615, 353);
    EXPECT_FALSE(layout.hasShape);
    EXPECT_EQ(layout.centre, (ViewPoint{307, 176}));
    EXPECT_TRUE(layout.outlines.empty());
    EXPECT_TRUE(layout.boxes.empty());
}

TEST(ShapeLayout, BoxCentresOfTheWorkedExample) {
    // DBL 18, A 50, zoom position 46: (9 + 25) * 3.833 = 130.33 pixels.
    CurrentShape shape = test::CircleShape(25.0, 18.0);
    const ShapeLayout layout = LayoutShape(shape, 615, 353);
    ASSERT_EQ(layout.boxCentres.size(), 2u);
    EXPECT_EQ(layout.boxCentres[0], (ViewPoint{307 - 130, 176}));
    EXPECT_EQ(layout.boxCentres[1], (ViewPoint{307 + 130, 176}));
}

// Binary OMA outlines: lime, starting at angle 0 right of the box centre,
// y upwards; the box rectangle starts at its lower right corner.
TEST(ShapeLayout, OutlinesAndBoxesAtTwoZoomPositions) {
    struct Case {
        int position;
        int offset;  // box centre from the view centre
        int radius;  // 20 mm in pixels
        int halfBox;  // A / 2 = B / 2 = 20 mm in pixels
    };
    for (const Case c : {Case{46, 111, 77, 77}, Case{12, 29, 20, 20}, Case{108, 261, 180, 180}}) {
        CurrentShape shape = test::CircleShape(20.0, 18.0);
        shape.zoomFactor = c.position / 12.0;
        const ShapeLayout layout = LayoutShape(shape, 615, 353);
        ASSERT_TRUE(layout.hasShape);
        ASSERT_EQ(layout.outlines.size(), 2u) << c.position;
        const ViewPoint right{307 - c.offset, 176};
        const ViewPoint left{307 + c.offset, 176};
        EXPECT_EQ(layout.boxCentres, (std::vector<ViewPoint>{right, left}));
        for (std::size_t side = 0; side < 2; ++side) {
            const auto& outline = layout.outlines[side];
            const ViewPoint centre = side == 0 ? right : left;
            EXPECT_EQ(outline.source, ShapeLayout::Source::ShapeOma);
            ASSERT_GE(outline.points.size(), 999u);
            EXPECT_EQ(outline.points[0], (ViewPoint{centre.x + c.radius, centre.y}));
            EXPECT_EQ(outline.points[250], (ViewPoint{centre.x, centre.y - c.radius}));  // 90 degrees: up
            EXPECT_EQ(outline.points[500], (ViewPoint{centre.x - c.radius, centre.y}));
            EXPECT_EQ(outline.points[750], (ViewPoint{centre.x, centre.y + c.radius}));
            const auto& box = layout.boxes[side];
            EXPECT_EQ(box[0], (ViewPoint{centre.x + c.halfBox, centre.y + c.halfBox}));
            EXPECT_EQ(box[2], (ViewPoint{centre.x - c.halfBox, centre.y - c.halfBox}));
            EXPECT_EQ(box[4], box[0]);
        }
    }
}

// Without binary OMA the compact text's 128 radii are drawn in black, the
// left side mirrored. Radii of 20 mm on the upper half and 10 mm on the lower
// give extents of about 40 mm wide and 30 mm high whose centre lies 5 mm
// above the polar origin: each box is drawn around those extents.
TEST(ShapeLayout, CompactTextFallback) {
    CurrentShape shape;
    shape.traceText0 = "400040001800";
    for (int k = 0; k < 128; ++k) shape.traceText0 += k < 64 ? "2000" : "1000";
    shape.boxWidth = 40;
    shape.boxHeight = 40;
    shape.lensDistance = 18;
    const ShapeLayout layout = LayoutShape(shape, 615, 353);
    ASSERT_EQ(layout.outlines.size(), 2u);
    // Halves rounded one by one: 18 * 3.833 / 2 = 34.5 -> 34 (to even), 39.99 * 3.833 / 2 = 76.6 -> 77.
    const ViewPoint right{307 - 34 - 77, 176};
    const ViewPoint left{307 + 34 + 77, 176};
    EXPECT_EQ(layout.boxCentres, (std::vector<ViewPoint>{right, left}));
    for (const auto& outline : layout.outlines) {
        EXPECT_EQ(outline.source, ShapeLayout::Source::Compact);
        EXPECT_EQ(outline.points.size(), 128u);
    }
    // 0 degrees, 20 mm: the right edge, 5 mm below the box centre (19 pixels).
    EXPECT_EQ(layout.outlines[0].points[0], (ViewPoint{right.x + 77, 176 + 19}));
    // 90 degrees: the top edge, 15 mm up (57.4999 pixels: the angle constant is not quite pi).
    EXPECT_EQ(layout.outlines[0].points[32], (ViewPoint{right.x, 176 - 57}));
    EXPECT_EQ(layout.outlines[0].points[96], (ViewPoint{right.x, 176 + 57}));  // 270 degrees: the bottom edge
    EXPECT_EQ(layout.outlines[1].points[0], (ViewPoint{left.x - 77, 176 + 19}));  // mirrored
    EXPECT_EQ(layout.boxes[0][0], (ViewPoint{right.x + 77, 176 + 57}));
    EXPECT_EQ(layout.boxes[0][2], (ViewPoint{right.x - 77, 176 - 57}));
}

// However far the polar origin lies from the box centre, every outline point
// is inside its box and the box touches the outline on all four sides; where
// the origin is the box centre, the box is the stored one.
TEST(ShapeLayout, BoxHoldsAnOutlineWhoseOriginIsNotItsCentre) {
    struct Case {
        double dx, dy;
    };
    for (const Case c : {Case{0, 0}, Case{3, -2}, Case{-4, 1.3}, Case{1.2, 0}}) {
        for (const int position : {12, 46, 108}) {
            CurrentShape shape = test::OffCentreShape(22.0, c.dx, c.dy, 18.0);
            shape.zoomFactor = position / 12.0;
            const ShapeLayout layout = LayoutShape(shape, 1400, 700);
            ASSERT_EQ(layout.outlines.size(), 2u);
            for (std::size_t side = 0; side < 2; ++side) {
                const auto& box = layout.boxes[side];
                int left = box[1].x, right = box[0].x, top = box[2].y, bottom = box[0].y;
                int minX = 1 << 20, maxX = -minX, minY = minX, maxY = -minX;
                for (const ViewPoint& p : layout.outlines[side].points) {
                    minX = std::min(minX, p.x);
                    maxX = std::max(maxX, p.x);
                    minY = std::min(minY, p.y);
                    maxY = std::max(maxY, p.y);
                }
                const std::string what = "origin " + std::to_string(c.dx) + "," + std::to_string(c.dy) + " zoom " +
                                         std::to_string(position) + " side " + std::to_string(side);
                EXPECT_EQ(minX, left) << what;
                EXPECT_EQ(maxX, right) << what;
                EXPECT_EQ(minY, top) << what;
                EXPECT_EQ(maxY, bottom) << what;
                // The small circle marks the box centre.
                EXPECT_LE(std::abs(layout.boxCentres[side].x - (left + right) / 2), 1) << what;
                EXPECT_LE(std::abs(layout.boxCentres[side].y - (top + bottom) / 2), 1) << what;
            }
            // The boxes stand DBL apart around the view's centre.
            EXPECT_NEAR(layout.boxes[1][1].x - layout.boxes[0][0].x, 18 * shape.zoomFactor, 2.0);
        }
    }
}

// An imported shape has no compact text: both outlines come from the binary
// OMA, and a side the binary text lacks gets no black fallback.
TEST(ShapeLayout, ImportedShapeUsesNoFallback) {
    CurrentShape shape = test::CircleShape(20.0, 18.0);
    shape.traceText0.clear();
    EXPECT_EQ(LayoutShape(shape, 615, 353).outlines.size(), 2u);
    shape.shapeOmaHex = test::RightOnlyBinaryHex(20.0);
    const ShapeLayout layout = LayoutShape(shape, 615, 353);
    ASSERT_EQ(layout.outlines.size(), 1u);
    EXPECT_EQ(layout.outlines[0].source, ShapeLayout::Source::ShapeOma);
    EXPECT_EQ(layout.boxCentres.size(), 2u);
}

}  // namespace
}  // namespace lumetra
