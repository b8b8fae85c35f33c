#pragma once
#include "shape/polar_point.h"

#include <string>
#include <vector>

namespace lumetra {

// The shape the main window shows and uploads. A trace, an import or a
// drawing each overwrite the fields their source sets.
struct CurrentShape {
    // The driver's compact text (GetData 0): box, DBL and 128 radii. Imports
    // and drawings leave it as it is.
    std::string traceText0;
    // Binary OMA (TRCFMT 3, both sides) in scrambled hex; what the view draws.
    std::string shapeOmaHex;
    // Web OMA text in plain hex; what is uploaded. Empty: nothing to upload.
    std::string webOmaHex;
    double boxWidth = 0;  // A, mm
    double boxHeight = 0;  // B, mm
    double lensDistance = 0;  // DBL, mm
    double zoomFactor = 46.0 / 12.0;  // pixels per mm of the view
    std::vector<PolarPoint> shapeR = std::vector<PolarPoint>(1201);
    std::vector<PolarPoint> shapeL = std::vector<PolarPoint>(1201);
};

}  // namespace lumetra
