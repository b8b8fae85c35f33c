#include "oma/buffer_oma.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "oma/oma_bytes.h"

namespace ondex {

namespace {
int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}
}  // namespace

BufferOMA::BufferOMA(EventSink& control) : control_(control) { Notify(ONDEX_EVENT_OMA_READER_READY, "OMA Reader."); }

int BufferOMA::Trace() { throw DriverError::Text("Method not implemented"); }

void BufferOMA::Notify(int code, const std::string& text) { control_.FireTraceEvent(code, text); }

int BufferOMA::ScanBuffer(std::string_view hex) {
    Notify(ONDEX_EVENT_OMA_SCANNING, "Scanning OMA data ...");
    // Whatever an earlier scan kept no longer counts.
    dataValid = false;
    // A placeholder byte in front makes room for an FS the text may lack.
    const std::size_t bytes = 1 + (hex.size() + 1) / 2;
    if (bytes > static_cast<std::size_t>(kBufferSize)) {
        Notify(ONDEX_EVENT_INPUT_TOO_LONG, "Input string ecxeeds expected size.");
        return ONDEX_EVENT_INPUT_TOO_LONG;
    }
    try {
        std::uint8_t* out = buf.get();
        out[0] = ' ';
        std::uint8_t previous = ' ';
        for (std::size_t i = 0, k = 1; i < hex.size(); i += 2, ++k) {
            int high = HexDigit(hex[i]);
            // A pair that does not start with a digit repeats the byte before.
            if (high >= 0) {
                int low = i + 1 < hex.size() ? HexDigit(hex[i + 1]) : -1;
                previous = static_cast<std::uint8_t>(low >= 0 ? high * 16 + low : high);
            }
            out[k] = previous;
        }
        len = static_cast<int>(bytes);
        if (len < 2 || out[1] != static_cast<std::uint8_t>(kFS)) out[0] = static_cast<std::uint8_t>(kFS);

        parser.Reset();
        int kind = parser.ParseMessage(out, len);
        if (kind != 3) {
            Notify(ONDEX_EVENT_OMA_NOT_AN_ANSWER, "RESPOND_PACKET expected ...");
            return 0;
        }
        if (parser.ansKind == 1) {
            Notify(ONDEX_EVENT_OMA_NO_JOB, "ANS_JOB expected ...");
            return 0;
        }
        if (std::string why = MalformedShape(); !why.empty()) {
            Notify(kOmaMalformedShape, why);
            return kOmaMalformedShape;
        }
        len = static_cast<int>(std::min<std::size_t>(hex.size(), kBufferSize));
        std::memcpy(out, hex.data(), static_cast<std::size_t>(len));
        dataValid = true;
        Notify(ONDEX_EVENT_SUCCESS, "Data successfully scanned.");
        return 0;
    } catch (const DriverError& e) {
        if (e.source == DriverError::Source::Text) {
            Notify(ONDEX_EVENT_LINK_ERROR, e.text);
            return ONDEX_EVENT_LINK_ERROR;
        }
        if (e.source == DriverError::Source::Link) throw;
        if (!e.text.empty()) {
            Notify(e.code, e.text);
        } else if (e.code != kCancelCode) {
            char text[64];
            std::snprintf(text, sizeof text, "Syntax error %d in OMA protokoll ...", e.code);
            Notify(e.code, text);
        }
        return e.code;
    }
}

}  // namespace ondex
