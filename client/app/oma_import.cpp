#include "app/oma_import.h"

#include "shape/hex_text.h"
#include "shape/oma_shape.h"

namespace lumetra {

bool ImportOmaShape(const std::string& fileText, ImportedShape& shape) {
    const ImportedOma imported = ImportOmaFile(fileText);
    if (imported.shapeHex.empty()) return false;
    shape.shapeOmaHex = imported.shapeHex;
    shape.lensDistance = imported.dbl;
    // The ASCII form is what the window logs before it builds the web text.
    shape.webOmaHex = HexEncode(BinaryToAsciiOma(UnscrambleHex(shape.shapeOmaHex), shape.lensDistance));
    const ParsedOmaShape parsed = ParseOmaShape(shape.shapeOmaHex, shape.shapeR, shape.shapeL);
    shape.boxWidth = parsed.box.a;
    shape.boxHeight = parsed.box.b;
    const WebOmaMeasures measures{parsed.ztiltR, parsed.ztiltL, parsed.fcrvR,   parsed.fcrvL,
                                  shape.boxWidth, shape.boxHeight, shape.lensDistance};
    shape.webOmaText = BuildWebOmaText(shape.shapeR, 1000, shape.shapeL, 1000, measures);
    shape.webOmaHex = HexEncode(shape.webOmaText);
    return true;
}

}  // namespace lumetra
