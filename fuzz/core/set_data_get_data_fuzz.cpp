// Arbitrary text handed to SetData in one of its formats, then every output
// type asked of the control, as a host would after an import. The first byte
// picks the format and whether the rest goes in as hex (as hosts send it, so
// the decoders see every byte) or as it is.
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <string>
#include <string_view>

#include "core/control.h"
#include "hex_codec.h"

namespace {

constexpr short kFormats[] = {10, 20, 52, 50, 21, 53, 100, 101, 102};
constexpr short kOutputs[] = {0, 1, 10, 12, 20, 35, 50, 52, 100, 101, 102, 106, 1024};

ondex::COndexPlusCtrl& Control() {
    static ondex::COndexPlusCtrl control;
    return control;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const short format = kFormats[(data[0] & 0x7F) % std::size(kFormats)];
    const std::string_view rest(reinterpret_cast<const char*>(data) + 1, size - 1);
    const std::string text = (data[0] & 0x80) ? std::string(rest) : ondex::PlainHex(rest);
    ondex::COndexPlusCtrl& control = Control();
    control.SetData(format, text);
    for (const short type : kOutputs) control.GetData(type);
    return 0;
}
