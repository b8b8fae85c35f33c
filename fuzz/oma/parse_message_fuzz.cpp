// Arbitrary bytes through both OMA parsers and the packed decoder.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/driver_error.h"
#include "oma/excelon_parser.h"
#include "oma/oma_parser.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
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
