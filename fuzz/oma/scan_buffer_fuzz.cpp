// Arbitrary text through the buffer reader, and on success through GetShape.
// An even first byte hex-encodes the rest first, so that arbitrary message
// bytes reach the parser as well as arbitrary hex text.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "core/event_sink.h"
#include "oma/buffer_oma.h"

namespace {
class Quiet final : public ondex::EventSink {
public:
    void PostTraceEvent(int, const std::string&) override {}
    void FireTraceEvent(int, const std::string&) override {}
};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
    if (data[0] % 2 == 0) {
        static const char digits[] = "0123456789ABCDEF";
        std::string hex;
        hex.reserve(text.size() * 2);
        for (unsigned char c : text) {
            hex.push_back(digits[c >> 4]);
            hex.push_back(digits[c & 15]);
        }
        text.swap(hex);
    }
    Quiet sink;
    ondex::BufferOMA reader(sink);
    if (reader.ScanBuffer(text) == 0 && reader.dataValid) {
        auto shape = std::make_unique<ondex::ShapeRecord>();
        reader.GetShape(*shape);
        reader.GetShape(*shape);
    }
    return 0;
}
