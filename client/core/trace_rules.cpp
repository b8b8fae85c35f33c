#include "core/trace_rules.h"

#include "shape/hex_text.h"
#include "shape/numbers.h"
#include "shape/oma_shape.h"
#include "shape/text_tools.h"

#include "ondex_events.h"

#include <cstdio>

namespace lumetra {

bool MemoShowsEvent(int code) {
    switch (code) {
        case ONDEX_EVENT_PROTOCOL_TRACE:
        case ONDEX_EVENT_OPENING_PORT:
        case ONDEX_EVENT_DATA_REQUEST:
        case ONDEX_EVENT_FIRST_REQUEST:
        case ONDEX_EVENT_WAITING_FOR_ANSWER:
        case ONDEX_EVENT_MESSAGE_SENT:
            return false;
        default:
            return true;
    }
}

std::string MemoLine(int code, std::string_view text) {
    std::string line(text);
    line += " ( " + std::to_string(code) + " ) ";
    std::size_t characters = 0;
    for (std::size_t i = 0; i < line.size(); ++i) {
        const bool startsCharacter = (static_cast<unsigned char>(line[i]) & 0xC0) != 0x80;
        if (startsCharacter && ++characters > 255) return line.substr(0, i);
    }
    return line;
}

bool EventDeliversShape(int code, std::string_view text) {
    return code == ONDEX_EVENT_SUCCESS ||
           (code == ONDEX_EVENT_EARLIER_SUCCESS && text.find("successfully") != std::string_view::npos);
}

double DistanceFromCompact(std::string_view traceText0) { return ParseInt(SubText(traceText0, 8, 4)) / 100.0; }

std::optional<FetchProblem> CheckShapeOutput(std::string_view shapeOmaHex) {
    if (shapeOmaHex.find("stopped") != std::string_view::npos) {
        return FetchProblem{"OMA Stopped", "Error : OMA <stopped>"};
    }
    if (shapeOmaHex.empty()) return FetchProblem{"empty OMA data", "Error : empty OMA Data"};
    return std::nullopt;
}

std::string ConvertTraceOutput(const std::string& traceText0, std::string_view shapeOmaHex, double lensDistance,
                               CurrentShape& shape) {
    shape.traceText0 = traceText0;
    shape.lensDistance = lensDistance;
    shape.shapeOmaHex = NormalizeOma(UnscrambleHex(shapeOmaHex));
    const ParsedOmaShape parsed = ParseOmaShape(shape.shapeOmaHex, shape.shapeR, shape.shapeL);
    shape.boxWidth = parsed.box.a;
    shape.boxHeight = parsed.box.b;
    std::string firstWebText = HexEncode(BinaryToAsciiOma(UnscrambleHex(shape.shapeOmaHex), lensDistance));
    const WebOmaMeasures measures{parsed.ztiltR,  parsed.ztiltL,   parsed.fcrvR, parsed.fcrvL,
                                  shape.boxWidth, shape.boxHeight, lensDistance};
    shape.webOmaHex = BuildWebOma(shape.shapeR, 1000, shape.shapeL, 1000, measures);
    return firstWebText;
}

std::string BoxLine(const CurrentShape& shape) {
    char line[128];
    std::snprintf(line, sizeof line, "A=%.2f B=%.2f DBL=%.2f", shape.boxWidth, shape.boxHeight, shape.lensDistance);
    return line;
}

}  // namespace lumetra
