// Arbitrary records of any length through both Nidek decodings.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "devices/nidek/nidek_record.h"

// The same record goes through the serial rules with 10 and then the LAN rules with 14. Both write
// into one shape record, which is not cleared between the two decodings.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace ondex::devices;
    auto shape = std::make_unique<ondex::ShapeRecord>();
    const RecordView record(data, static_cast<int>(size));
    DecodeNidekRecord(record, kNidekSerialRules, 10, *shape);
    DecodeNidekRecord(record, kNidekLanRules, 14, *shape);
    return 0;
}
