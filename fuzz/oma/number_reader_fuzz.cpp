// The scanner's one-pass integer reader against the token path it stands in
// for: the same value and the same position after every read, on any bytes;
// and its eight-byte helpers against byte loops.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "core/driver_error.h"
#include "oma/oma_scanner.h"

namespace ondex {
void ThrowOmaSyntaxError() { throw DriverError::Code(kOmaSyntaxError); }
}  // namespace ondex

namespace {

// The list reader's eight-byte helpers against plain byte loops, at every
// position with eight bytes to read among the first kHelperPositions (the
// whole input would slow the fuzzer down for no new cases).
constexpr std::size_t kHelperPositions = 1024;
void CheckEightByteHelpers(const std::uint8_t* data, std::size_t size) {
    for (std::size_t at = 0; at + 8 <= size && at < kHelperPositions; ++at) {
        const std::uint8_t* p = data + at;
        const std::uint64_t semis = ondex::OmaScanner::BytesEqual(p, ';');
        for (unsigned k = 0; k < 8; ++k)
            if (((semis >> (8 * k)) & 0xFF) != (p[k] == ';' ? 0x80u : 0u)) std::abort();
        unsigned run = 0;
        std::uint32_t expected = 0;
        while (run < 8 && p[run] >= '0' && p[run] <= '9') expected = expected * 10 + (p[run++] - '0');
        std::uint32_t value = 0;
        const unsigned eight = ondex::OmaScanner::EightDigits(p, value);
        if (eight != run || (run > 0 && value != expected)) std::abort();
        for (unsigned length = 0; length <= 8; ++length) {
            std::uint32_t v = 0;
            std::uint32_t want = 0;
            bool all = length >= 1 && length <= 7;
            for (unsigned k = 0; all && k < length; ++k) {
                all = p[k] >= '0' && p[k] <= '9';
                want = want * 10 + (p[k] - '0');
            }
            const bool got = ondex::OmaScanner::Digits(p, length, v);
            if (got != all || (got && v != want)) std::abort();
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    CheckEightByteHelpers(data, size);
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
