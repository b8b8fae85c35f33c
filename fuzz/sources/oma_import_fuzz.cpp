// Arbitrary bytes as an OMA file chosen in the import window: the file
// import, the parsing into points and the web OMA text.
#include <cstddef>
#include <cstdint>
#include <string>

#include "sources/oma_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    lumetra::ImportedShape shape;
    std::string error;
    const bool taken = lumetra::ImportOmaBytes(bytes, shape, error);
    // A shape is taken with its outline, or refused with a reason and nothing taken.
    if (taken && !lumetra::SidePresent(shape.shapeR)) __builtin_trap();
    if (!taken && (error.empty() || !shape.webOmaHex.empty())) __builtin_trap();
    return 0;
}
