// Arbitrary records of any length through the GT1000 and FD80 decodings.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "devices/fd80/fd80_record.h"
#include "devices/gt1000/gt1000_record.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace ondex::devices;
    auto shape = std::make_unique<ondex::ShapeRecord>();
    const RecordView record(data, static_cast<int>(size));
    gt1000::DecodeGt1000Record(record, 41, *shape);
    fd80::DecodeFd80Record(record, 90, *shape);
    return 0;
}
