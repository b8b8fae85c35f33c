// Arbitrary records of any length through the Weco decoding.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <memory>

#include "devices/weco/weco_record.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace ondex::devices;
    auto shape = std::make_unique<ondex::ShapeRecord>();
    weco::DecodeWecoRecord(RecordView(data, static_cast<int>(size)), 50, *shape);
    return 0;
}
