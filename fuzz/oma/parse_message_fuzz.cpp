// Arbitrary bytes through both OMA parsers and the packed decoder; a framed
// text read in place against the same text with the end marks appended.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/driver_error.h"
#include "oma/excelon_parser.h"
#include "oma/oma_parser.h"

namespace {

// What a parse leaves that the drivers read.
std::string State(const ondex::OMAParser& p, int result) {
    std::string s = std::to_string(result) + '|' + std::to_string(p.side) + p.reqValue + '|' + std::to_string(p.ansKind) +
                    p.defValue + std::to_string(p.defNumber) + '|' + p.jobValue + '|' + p.venValue + '|' + p.modelValue + '|' +
                    p.drillText + '|' + std::to_string(p.dbl) + std::to_string(p.hbox.right) + std::to_string(p.circ.left) + '|' +
                    std::to_string(p.radiusIndex) + ',' + std::to_string(p.zIndex) + ',' + std::to_string(p.radiiCount) + ',' +
                    std::to_string(p.zValuesCount) + ',' + std::to_string(p.maxTrcCount) + std::to_string(p.rightSeen) +
                    std::to_string(p.leftSeen) + '|';
    for (const auto* v : {&p.radiiR, &p.radiiL})
        for (int i = 0; i < p.radiiCount; ++i) s += std::to_string((*v)[static_cast<std::size_t>(i)]) + ',';
    for (const auto* v : {&p.zValuesR, &p.zValuesL})
        for (int i = 0; i < p.zValuesCount; ++i) s += std::to_string((*v)[static_cast<std::size_t>(i)]) + ',';
    for (const auto& t : p.tally) s += std::to_string(t.announced) + std::to_string(t.received) + std::to_string(t.inMessage);
    return s;
}

std::string ParseState(const std::string& text) {
    ondex::OMAParser p;
    try {
        const int result = p.ParseMessage(text);
        return State(p, result);
    } catch (const ondex::DriverError& e) {
        return "error " + std::to_string(e.code) + State(p, 0);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // A text ending in GS is read where it lies; it must read as it does
    // with the record end and end marks after it.
    const std::string framed = "\x1c" + std::string(reinterpret_cast<const char*>(data), size) + "\x1d";
    if (ParseState(framed) != ParseState(framed + "\r\n\x1e\x1d")) std::abort();

    const int n = static_cast<int>(size);
    ondex::OMAParser oma;
    ondex::ExcelonParser excelon;
    // Twice through the same parser: the second message builds on the state
    // the first one left.
    for (int round = 0; round < 2; ++round) {
        try {
            oma.ParseMessage(data, n);
        } catch (const ondex::DriverError&) {
        }
        try {
            excelon.ParseMessage(data, n);
        } catch (const ondex::DriverError&) {
        }
    }
    if (size >= 2) {
        int count = (data[0] | (data[1] << 8)) % (ondex::kOmaMaxPoints + 1);
        std::vector<int> out(static_cast<std::size_t>(count) + 1);
        ondex::OMAParser::DecodePacked(out.data(), data + 2, n - 2, count);
    }
    return 0;
}
