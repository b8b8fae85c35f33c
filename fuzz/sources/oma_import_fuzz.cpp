// Arbitrary bytes as an OMA file chosen in the import window: the file
// import, the parsing into points and the web OMA text; and the same bytes
// in a batch conversion, which reads the points back without the binary text.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "sources/oma_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    lumetra::ImportedShape shape;
    lumetra::Reason error;
    const bool taken = lumetra::ImportOmaBytes(bytes, shape, error);
    // A shape is taken with its outline, or refused with a reason and nothing taken.
    if (taken && !lumetra::SidePresent(shape.shapeR)) __builtin_trap();
    if (!taken && (error.empty() || !shape.webOmaHex.empty())) __builtin_trap();
    lumetra::ImportedShape batch;
    lumetra::Reason why;
    if (lumetra::ImportOmaBytes(bytes, batch, why, lumetra::ImportForms::WebOmaText) != taken || why.English() != error.English())
        __builtin_trap();
    const auto same = [](const std::vector<lumetra::PolarPoint>& a, const std::vector<lumetra::PolarPoint>& b) {
        return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof a[0]) == 0;
    };
    if (taken &&
        (!same(batch.shapeR, shape.shapeR) || !same(batch.shapeL, shape.shapeL) || batch.webOmaText != shape.webOmaText)) {
        __builtin_trap();
    }
    return 0;
}
