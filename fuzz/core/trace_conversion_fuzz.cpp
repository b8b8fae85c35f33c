// Arbitrary bytes as what the driver hands the window after a trace: the
// first byte picks the distance between lenses and whether the rest arrives
// scrambled (as GetData 100 gives it, so the binary OMA parser sees every
// byte) or as raw text; the conversion into the current shape then runs as
// the trace workflow runs it.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/trace_rules.h"
#include "shape/hex_text.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::string_view rest(reinterpret_cast<const char*>(data) + 1, size - 1);
    const double distance = (data[0] & 0x7F) / 4.0;
    const std::string output = (data[0] & 0x80) ? std::string(rest) : lumetra::ScrambleHex(rest);
    if (lumetra::CheckShapeOutput(output)) return 0;
    lumetra::CurrentShape shape;
    const std::string traceText0 = "A=50.00 B=40.00 DBL=" + std::to_string(distance);
    lumetra::ConvertTraceOutput(traceText0, output, distance, shape);
    // The view draws both sides whatever came in.
    if (shape.shapeR.size() != 1201 || shape.shapeL.size() != 1201) __builtin_trap();
    lumetra::BoxLine(shape);
    return 0;
}
