// Arbitrary bytes as an Excelon message through the dialect's parser, then
// the driver's GetShape on whatever it parsed.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "core/driver_error.h"
#include "devices/excelon/huvitz_excelon.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto driver = std::make_unique<ondex::devices::Huvitz_Excelon>();
    try {
        driver->parser.ParseMessage(data, static_cast<int>(size));
    } catch (const ondex::DriverError&) {
        return 0;  // an unterminated quoted string
    }
    driver->dataValid = true;
    auto shape = std::make_unique<ondex::ShapeRecord>();
    driver->GetShape(*shape);
    return 0;
}
