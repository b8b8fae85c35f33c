#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "core/registry.h"
#include "core/tracer.h"
#include "oma/oma_framer.h"
#include "oma/oma_parser.h"

namespace ondex {

// Event code and result of a data answer whose radii contradict its own
// format records (a side with fewer or more radii than its TRCFMT announced,
// sides of different lengths, or no radii at all); the text names what.
inline constexpr int kOmaMalformedShape = -320;

// Base of every OMA device driver: carries one OMA message at a time over the
// link (framing, CRC record, acknowledgement) and turns the parsed job into a
// shape record. Failures inside a job are thrown as DriverError: a code
// (kCancelCode for a stop), a text, or the link's KelvosioError.
class TracerOMA : public TRACER {
public:
    TracerOMA();

    int GetShape(ShapeRecord& shape) override;

    // Frames the records (FS, text, RS, CRC record, GS), waits for the
    // acknowledgement and resends on NAK, at most 5 times. A reply other than
    // ACK/NAK is kept in pendingReply as the first byte of the next message.
    // True when the tracer acknowledged the message.
    virtual bool SendMessage(const std::string& text);
    // One message from FS to GS inclusive, acknowledged with ACK.
    virtual std::string ReceiveMessage();
    // label + "=" + value + CR LF
    virtual std::string MakeRecord(std::string_view label, std::string_view value);

    OMAParser parser;
    bool useCRC = true;
    std::uint8_t pendingReply = 0;

    static constexpr int kMaxSendAttempts = 5;
    static constexpr int kMessageLimit = 50000;
    // Byte taken when the tracer does not answer a send in time.
    static constexpr std::uint8_t kNoReply = 0x42;
    // Types whose record has kScrambledWire XOR every wire byte with this.
    static constexpr std::uint8_t kWireMask = 0x48;

    // Why the shape of the last parsed message is not whole; empty when it is.
    std::string MalformedShape() const;

protected:
    // Rules of GetShape: both derive missing boxes from the outline; the
    // full one also derives curve and tilt and fills one side's missing
    // values from the other.
    enum class ShapeRules { Full, Simple };
    int FillShape(ShapeRecord& shape, ShapeRules rules);

    bool ScrambledLink() const { return TracerTypeHas(tracerType, kScrambledWire); }
    // The framing of this driver's messages, with the wire mask of its type.
    OmaFramer Framer() const;

private:
    Link& RequireLink();
    void WireWrite(std::string_view wireBytes);
};

}  // namespace ondex
