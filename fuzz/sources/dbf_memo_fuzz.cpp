// Arbitrary bytes as a table header and as a memo file of both kinds.
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>
#include <string_view>

#include "sources/dbf_layout.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    lumetra::DbfLayout layout;
    lumetra::Reason error;
    if (lumetra::ParseDbfLayout(bytes, layout, error)) {
        for (const lumetra::DbfField& field : layout.fields) {
            if (field.offset + field.length > layout.recordLength) __builtin_trap();
        }
        layout.Find("FORM");
    }
    // The first ten bytes are the memo field, the rest the memo file (read
    // as a four-byte reference too, as Visual FoxPro tables store it).
    if (size < 10) return 0;
    for (lumetra::MemoKind kind : {lumetra::MemoKind::Dbase, lumetra::MemoKind::FoxPro}) {
        std::istringstream memo(std::string(bytes.substr(10)));
        lumetra::MemoFile file(memo, kind);
        if (!file.Open(error)) continue;
        std::string text;
        for (std::string_view field : {bytes.substr(0, 10), bytes.substr(0, 4)}) {
            if (file.Read(field, text, error) && text.size() > lumetra::kMaxMemoTextBytes) __builtin_trap();
        }
    }
    return 0;
}
