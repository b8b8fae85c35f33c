// A Nidek tracer. On the serial line it answers an enquiry, takes the read
// command, then sends its record in nine blocks of 128 bytes, each waiting
// for the host's ACK. On the network it opens a session with a 12-byte OPEN
// packet and sends an information message and a data message.
#include <cmath>

#include "sim_session.h"

namespace vendorsim {
namespace {

constexpr std::uint8_t ENQ = 0x05, ACK = 0x06, EOT = 0x04, NAK = 0x15, ETB = 0x17, ETX = 0x03;
const std::string kReadCommand("\x52\x00\x00\x09\x5B", 5);
constexpr int kRecordBytes = 1152, kLanRecordBytes = 2072;
constexpr int kBlockBytes = 128;

void PutWord(std::string& out, std::size_t at, int value, bool bigEndian) {
    const auto hi = static_cast<char>((value >> 8) & 0xFF), lo = static_cast<char>(value & 0xFF);
    out[at] = bigEndian ? hi : lo;
    out[at + 1] = bigEndian ? lo : hi;
}

int Hundredths(double mm) { return static_cast<int>(std::lround(mm * 100)); }

}  // namespace

// The tracer's record: kind, tilt and curve in tenths, box width plus
// bridge, first radius and the steps to the next radius, circumferences of
// the traced eyes. The network record keeps the bridge on its own too.
std::string NidekRecord(const Config& c, bool lan) {
    std::string r(lan ? kLanRecordBytes : kRecordBytes, '\0');
    const bool be = !lan;
    const std::vector<int> radii = tracersim::Resample(c.outline.radii, 1000);
    r[0] = c.pattern ? 'P' : 'F';
    r[1] = 1;
    r[2] = static_cast<char>(std::lround(c.tilt * 10));
    r[3] = static_cast<char>(std::lround(c.curve * 10));
    const double width = tracersim::BoxWidth(radii);
    PutWord(r, 4, c.pattern ? 0 : Hundredths(width + c.dbl), be);
    PutWord(r, 6, radii[0], be);
    // The network tracer sends a step for every point, the first one 0.
    const std::size_t steps = lan ? 1 : 0;
    for (std::size_t i = 1; i < radii.size(); ++i) {
        const int step = radii[i] - radii[i - 1];
        r[7 + steps + i] = static_cast<char>(static_cast<std::uint8_t>(step & 0xFF));
    }
    const int circ = Hundredths(tracersim::Circumference(radii));
    PutWord(r, 1012, c.eyes != Eyes::Left ? circ : 0, be);
    PutWord(r, 1014, c.eyes != Eyes::Right ? circ : 0, be);
    if (lan) PutWord(r, 1030, c.pattern ? 0 : Hundredths(c.dbl), be);
    return r;
}

void RunNidek(Session& s, Result& result) {
    const std::string record = NidekRecord(s.config(), false);
    result.record = record;

    Fault f = s.Step(0);
    s.Expect(ENQ, "ENQ");
    s.PutByte(f == Fault::Garbage ? NAK : ACK);
    s.Done(0);

    f = s.Step(1);
    if (s.Get(5) != kReadCommand) throw SessionEnd{"not the read command"};
    s.PutByte(f == Fault::Garbage ? NAK : ACK);
    s.Done(1);

    f = s.Step(2);
    s.Expect(EOT, "EOT");
    s.PutByte(f == Fault::Garbage ? ACK : ENQ);  // ENQ: the tracer wants to send
    s.Done(2);

    f = s.Step(3);
    s.Expect(ACK, "ACK");
    // STX, a zero, the block count and size, ETX.
    std::string header("\x02\x00\x09\x80\x03", 5);
    if (f == Fault::Garbage) header[1] = 0x01;
    if (f == Fault::Short) header.resize(3);
    s.Put(header);
    if (f == Fault::Short) {
        s.Linger(s.config().replyTimeoutMs);
        throw SessionEnd{"short header as asked"};
    }
    s.Done(3);

    for (int i = 0; i < 9; ++i) {
        const int step = 4 + i;
        f = s.Step(step);
        s.Expect(ACK, "ACK");
        std::string block = record.substr(kBlockBytes * static_cast<std::size_t>(i), kBlockBytes);
        if (f == Fault::Short) {
            s.Put(block.substr(0, 100));
            s.Linger(s.config().replyTimeoutMs);
            throw SessionEnd{"short block as asked"};
        }
        block.push_back(static_cast<char>(i == 8 ? ETX : ETB));
        s.Put(block);
        s.Done(step);
    }
    f = s.Step(13);
    s.Expect(ACK, "ACK");
    s.PutByte(EOT);
    s.Done(13);
    s.Expect(ACK, "final ACK");
    s.Done(14);
}

void RunNidekLan(Session& s, Result& result) {
    const std::string record = NidekRecord(s.config(), true);
    result.record = record;
    const std::string session("\x21\x43\x65\x07", 4);

    Fault f = s.Step(0);
    std::string open = std::string("\x16\x01\x00", 3) + session + std::string(4, '\0') + "\x19";
    if (f == Fault::Garbage) open[1] = 0x02;
    s.Put(open);
    const std::string ack =
        std::string("\x17\x02\x00", 3) + session.substr(2, 2) + session.substr(0, 2) + std::string(4, '\0') + "\x19";
    if (s.Get(12) != ack) throw SessionEnd{"wrong acknowledge packet"};
    s.Done(0);

    const auto message = [](int type, const std::string& body) {
        const int n = static_cast<int>(body.size());
        std::string h("\x10", 1);
        h += static_cast<char>(type);
        h += std::string(5, '\0');
        h += static_cast<char>(n & 0xFF);
        h += static_cast<char>((n >> 8) & 0xFF);
        return h + body + std::string("\x00\x00\x19", 3);
    };

    f = s.Step(1);
    // The tracer's information message, or its refusal.
    s.Put(message(f == Fault::Garbage ? 3 : 8, "NIDEK LE TRACER"));
    if (s.Get(12) != ack) throw SessionEnd{"wrong acknowledge packet"};
    s.Done(1);

    f = s.Step(2);
    std::string data = message(4, record);
    if (f == Fault::Short) {
        s.Put(data.substr(0, 9 + 1000));
        throw SessionEnd{"short data message as asked"};
    }
    s.Put(data);
    if (s.Get(12) != ack) throw SessionEnd{"wrong acknowledge packet"};
    s.Done(2);

    f = s.Step(3);
    s.Put(std::string("\x16\x03\x00", 3) + session + std::string(4, '\0') + "\x19");
    const std::string closeAll = std::string("\x16\x05\x00", 3) + session.substr(2, 2) + std::string(6, '\0') + "\x19";
    if (s.Get(12) != closeAll) throw SessionEnd{"wrong close packet"};
    s.Done(3);
}

}  // namespace vendorsim
