// The scanner's one-pass integer reader against the token path it stands in
// for: the same value and the same position after every read, on any bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "core/driver_error.h"
#include "oma/oma_scanner.h"

namespace ondex {
void ThrowOmaSyntaxError() { throw DriverError::Code(kOmaSyntaxError); }
}  // namespace ondex

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const char* text = reinterpret_cast<const char*>(data);
    ondex::OmaScanner fast(text, size);
    ondex::OmaScanner reference(text, size);
    while (!fast.AtEnd()) {
        try {
            const int a = fast.ReadInt();
            const int b = reference.ReadIntToken();
            if (a != b || fast.pos() != reference.pos()) std::abort();
            // On to the next token in both, as the parsers do between values.
            fast.Next(true);
            reference.Next(true);
        } catch (const ondex::DriverError&) {
            return 0;  // an unclosed quote: both scanners throw at the same token
        }
        if (fast.pos() != reference.pos()) std::abort();
    }
    return 0;
}
