// Arbitrary bytes as a lab export file; the first entry is then chosen.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "sources/lab_export.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const lumetra::ShapeList list = lumetra::ParseLabExport(std::string_view(reinterpret_cast<const char*>(data), size));
    // A parse never yields more than kShapeListCapacity entries, and a parse that reports an error
    // yields none. Breaking either rule traps.
    if (list.entries.size() > lumetra::kShapeListCapacity || (!list.error.empty() && !list.entries.empty())) {
        __builtin_trap();
    }
    if (list.entries.empty()) return 0;
    lumetra::ImportedShape shape;
    lumetra::Reason error;
    // The first entry is chosen by the key computed from its list line. ChooseShape's result and
    // error are not checked; only the run itself matters.
    lumetra::ChooseShape(list, lumetra::KeyOfListLine(list.entries[0].listLine), shape, error);
    return 0;
}
