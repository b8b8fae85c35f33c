#pragma once
#include "shape/polar_point.h"

#include <string>
#include <vector>

namespace lumetra {

// The current shape as the main window's import of an OMA file leaves it.
struct ImportedShape {
    std::string shapeOmaHex;  // binary OMA, scrambled hex
    std::string webOmaHex;    // web OMA text, plain hex
    std::string webOmaText;   // the same as text
    std::vector<PolarPoint> shapeR = std::vector<PolarPoint>(1201);
    std::vector<PolarPoint> shapeL = std::vector<PolarPoint>(1201);
    double boxWidth = 0;
    double boxHeight = 0;
    double lensDistance = 0;
};

// Runs the import chain on an OMA file's text: the file import, the log text
// of the binary OMA, the parsing into points and the web OMA text. False when
// the file holds no shape (the main window then keeps its current one).
bool ImportOmaShape(const std::string& fileText, ImportedShape& shape);

}  // namespace lumetra
