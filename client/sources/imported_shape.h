#pragma once
#include "shape/polar_point.h"

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace lumetra {

// A shape as a source hands it to the main window: the forms of the current
// shape that an import or a drawing replaces.
struct ImportedShape {
    std::string shapeOmaHex;  // binary OMA, scrambled hex
    std::string webOmaHex;  // web OMA text, plain hex
    std::string webOmaText;  // the same as text
    std::vector<PolarPoint> shapeR = std::vector<PolarPoint>(1201);
    std::vector<PolarPoint> shapeL = std::vector<PolarPoint>(1201);
    double boxWidth = 0;
    double boxHeight = 0;
    double lensDistance = 0;
    // Tilt and curve of the frame, as the binary OMA gives them.
    double ztiltR = 0, ztiltL = 0;
    double fcrvR = 0, fcrvL = 0;
};

// The forms an import fills besides the points and the measures: the window
// and the upload take them all; a batch conversion only what it writes.
enum class ImportForms { All, WebOmaText, PointsOnly };

// The rest of an import from its plain binary OMA and distance between
// lenses: the points, the box from the right side's points and the forms
// asked for. A binary OMA whose radii the client cannot read gives absent
// sides (SidePresent(shapeR) is false): callers refuse such a shape.
ImportedShape ShapeFromBinaryOma(std::string_view binary, double lensDistance, ImportForms forms = ImportForms::All);
// The same for the binary OMA that BuildBinaryOma writes from two sides of
// 1000 points with the distance between lenses. An import that keeps no hex
// form reads the points back without the text.
ImportedShape ShapeFromFineSides(std::span<const PolarPoint> fineR, std::span<const PolarPoint> fineL, double lensDistance,
                                 ImportForms forms = ImportForms::All);
// The same from the scrambled hex form, which the shape keeps as given.
ImportedShape CompleteImportedShape(const std::string& shapeOmaHex, double lensDistance);

}  // namespace lumetra
