// Arbitrary wire bytes through the OMA framer's Feed, with or without the
// wire mask and the Excelon framing (chosen by the first byte). Whatever
// arrives, a completed message is framed FS ... GS and stays below the limit,
// and encoding a message's text gives back a frame the framer recognises.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "oma/oma_framer.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    ondex::OmaFramer::Options options;
    options.wireMask = (data[0] & 1) ? 0x48 : 0;
    options.recordSeparator = options.crcRecord = !(data[0] & 2);
    options.escapeNul = !(data[0] & 4);
    options.limit = (data[0] & 8) ? 64 : 50000;
    ondex::OmaFramer framer(options);
    for (std::size_t i = 1; i < size; ++i) {
        const auto status = framer.Feed(data[i]);
        const std::string& m = framer.message();
        if (m.size() > options.limit + 1) std::abort();  // a NUL at the limit adds two bytes
        if (status == ondex::OmaFramer::Status::Waiting && !m.empty()) std::abort();
        if (status == ondex::OmaFramer::Status::Complete) {
            if (m.size() < 2 || m.front() != '\x1c' || m.back() != '\x1d') std::abort();
            (void)framer.crc();
            // The text between the frame bytes, sent again, is one whole message.
            const std::string wire = framer.Encode(std::string_view(m).substr(1, m.size() - 2));
            ondex::OmaFramer again(options);
            ondex::OmaFramer::Status last = again.status();
            for (char c : wire) last = again.Feed(static_cast<std::uint8_t>(c));
            if (wire.size() < options.limit && last != ondex::OmaFramer::Status::Complete) std::abort();
        }
    }
    return 0;
}
