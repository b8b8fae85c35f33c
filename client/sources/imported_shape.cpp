#include "sources/imported_shape.h"

#include "shape/hex_text.h"
#include "shape/oma_shape.h"

namespace lumetra {

ImportedShape CompleteImportedShape(const std::string& shapeOmaHex, double lensDistance, std::string_view binary) {
    ImportedShape done;
    done.shapeOmaHex = shapeOmaHex;
    done.lensDistance = lensDistance;
    const ParsedOmaShape parsed = binary.empty() ? ParseOmaShape(done.shapeOmaHex, done.shapeR, done.shapeL)
                                                 : ParseBinaryOma(binary, done.shapeR, done.shapeL);
    done.boxWidth = parsed.box.a;
    done.boxHeight = parsed.box.b;
    const WebOmaMeasures measures{parsed.ztiltR, parsed.ztiltL,  parsed.fcrvR,     parsed.fcrvL,
                                  done.boxWidth, done.boxHeight, done.lensDistance};
    done.webOmaText = BuildWebOmaText(done.shapeR, 1000, done.shapeL, 1000, measures);
    done.webOmaHex = HexEncode(done.webOmaText);
    return done;
}

}  // namespace lumetra
