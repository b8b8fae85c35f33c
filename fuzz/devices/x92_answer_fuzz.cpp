// Arbitrary bytes through the X92 frame lexer, byte by byte, and the
// unescaped bytes through the answer decoder, whose only failures are its
// error numbers and texts.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "core/driver_error.h"
#include "devices/x92/x92_answer.h"
#include "devices/x92/x92_frame.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace ondex::devices::x92;
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    Lexer lexer;
    for (unsigned char c : bytes) {
        if (lexer.Feed(c) == Lexer::Step::Complete) {
            // A complete frame framed again reads back the same.
            const std::string again = Frame(lexer.start(), lexer.message());
            Lexer check;
            for (unsigned char a : again) check.Feed(a);
            if (check.message() != lexer.message() || !check.crcOk()) __builtin_trap();
        }
    }
    auto shape = std::make_unique<ondex::ShapeRecord>();
    try {
        DecodeAnswer(Unescape(bytes), 32, *shape);
    } catch (const ondex::DriverError&) {
    }
    return 0;
}
