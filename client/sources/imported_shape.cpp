#include "sources/imported_shape.h"

#include "shape/hex_text.h"
#include "shape/oma_shape.h"

namespace lumetra {

ImportedShape ShapeFromBinaryOma(std::string_view binary, double lensDistance, ImportForms forms) {
    ImportedShape done;
    done.lensDistance = lensDistance;
    const ParsedOmaShape parsed = ParseBinaryOma(binary, done.shapeR, done.shapeL);
    done.boxWidth = parsed.box.a;
    done.boxHeight = parsed.box.b;
    done.ztiltR = parsed.ztiltR;
    done.ztiltL = parsed.ztiltL;
    done.fcrvR = parsed.fcrvR;
    done.fcrvL = parsed.fcrvL;
    if (forms == ImportForms::PointsOnly) return done;
    const WebOmaMeasures measures{done.ztiltR,   done.ztiltL,    done.fcrvR,       done.fcrvL,
                                  done.boxWidth, done.boxHeight, done.lensDistance};
    done.webOmaText = BuildWebOmaText(done.shapeR, 1000, done.shapeL, 1000, measures);
    if (forms == ImportForms::WebOmaText) return done;
    done.shapeOmaHex = ScrambleHex(binary);
    done.webOmaHex = HexEncode(done.webOmaText);
    return done;
}

ImportedShape CompleteImportedShape(const std::string& shapeOmaHex, double lensDistance) {
    ImportedShape done = ShapeFromBinaryOma(UnscrambleHex(shapeOmaHex), lensDistance);
    done.shapeOmaHex = shapeOmaHex;
    return done;
}

}  // namespace lumetra
