/*
 * Builds an ImportedShape from binary OMA or from two fine sides. The sides are parsed into
 * points, and Completed then adds the measures and only the text and hex forms that the
 * ImportForms value asks for.
 */
#include "sources/imported_shape.h"

#include "shape/hex_text.h"
#include "shape/oma_shape.h"

namespace lumetra {
namespace {

// The forms asked for, from the parsed sides of binary (which only the hex
// forms need).
ImportedShape Completed(ImportedShape done, const ParsedOmaShape& parsed, double lensDistance, ImportForms forms,
                        std::string_view binary) {
    done.lensDistance = lensDistance;
    done.boxWidth = parsed.box.a;
    done.boxHeight = parsed.box.b;
    done.ztiltR = parsed.ztiltR;
    done.ztiltL = parsed.ztiltL;
    done.fcrvR = parsed.fcrvR;
    done.fcrvL = parsed.fcrvL;
    // Each level stops early. PointsOnly keeps points and measures, WebOmaText adds the text, and
    // All adds both hex forms, the only ones that use binary.
    if (forms == ImportForms::PointsOnly) return done;
    const WebOmaMeasures measures{done.ztiltR,   done.ztiltL,    done.fcrvR,       done.fcrvL,
                                  done.boxWidth, done.boxHeight, done.lensDistance};
    done.webOmaText = BuildWebOmaText(done.shapeR, 1000, done.shapeL, 1000, measures);
    if (forms == ImportForms::WebOmaText) return done;
    done.shapeOmaHex = ScrambleHex(binary);
    done.webOmaHex = HexEncode(done.webOmaText);
    return done;
}

}  // namespace

ImportedShape ShapeFromBinaryOma(std::string_view binary, double lensDistance, ImportForms forms) {
    ImportedShape done;
    const ParsedOmaShape parsed = ParseBinaryOma(binary, done.shapeR, done.shapeL);
    return Completed(std::move(done), parsed, lensDistance, forms, binary);
}

ImportedShape ShapeFromFineSides(std::span<const PolarPoint> fineR, std::span<const PolarPoint> fineL, double lensDistance,
                                 ImportForms forms) {
    if (forms != ImportForms::All) {
        ImportedShape done;
        // Without hex forms no binary text is needed, so the points are read back directly and an
        // empty binary is passed. If the read-back fails, the binary is built and parsed as for
        // All.
        if (ParsedOmaShape parsed; ReadBackBinaryOma(fineR, fineL, done.shapeR, done.shapeL, parsed)) {
            return Completed(std::move(done), parsed, lensDistance, forms, {});
        }
    }
    return ShapeFromBinaryOma(BuildBinaryOma(fineR, 1000, fineL, 1000, lensDistance).text, lensDistance, forms);
}

ImportedShape CompleteImportedShape(const std::string& shapeOmaHex, double lensDistance) {
    ImportedShape done = ShapeFromBinaryOma(UnscrambleHex(shapeOmaHex), lensDistance);
    // Replaces the freshly scrambled hex with the given string, so the shape keeps it exactly as
    // given.
    done.shapeOmaHex = shapeOmaHex;
    return done;
}

}  // namespace lumetra
