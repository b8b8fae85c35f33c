// An Essilor X92 tracer. It waits for the host's framed job request (FS ...
// EM), answers with its last job as coded lines and binary outline blocks,
// waits for ACK, then for the host's closing message (ETB ... EM).
// Frames: CRC-16 of the content, low byte first, control bytes escaped as
// ESC and the byte with its top bit set.
#include <cmath>
#include <cstdio>
#include <numbers>

#include "sim_session.h"
#include "wire.h"

namespace vendorsim {
namespace {

// Framing bytes of the link. ACK is also in the escape set, so a 0x06 inside a frame never reads
// as an acknowledgement.
constexpr std::uint8_t STX = 0x02, EM = 0x19, ESC = 0x1B, FS = 0x1C, ETB = 0x17, ACK = 0x06;
constexpr int kPoints = 801, kZPoints = 201;

// These bytes must not appear raw inside a frame. EM, ESC and FS are among them, so a frame's
// start, end and escapes stay unambiguous.
bool Escaped(std::uint8_t b) {
    static const std::uint8_t set[] = {0x06, 0x11, 0x13, 0x15, 0x16, 0x17, 0x18, 0x19, 0x1B, 0x1C};
    for (std::uint8_t e : set) {
        if (b == e) return true;
    }
    return false;
}

// Builds the start byte, then the content followed by its CRC-16 low byte and high byte, all
// escaped, then EM. For example, content bytes 0x41 0x19 go out as start, 0x41, ESC 0x99, the CRC
// bytes, EM. Only the body passes through the escaping loop.
std::string Wire(std::uint8_t start, const std::string& content, bool badCrc) {
    std::uint16_t crc = tracersim::Crc16(content);
    // Flipping fixed bits in both CRC bytes keeps the frame well formed but makes its checksum
    // fail on the host.
    if (badCrc) crc ^= 0x5A5A;
    const std::string body = content + static_cast<char>(crc & 0xFF) + static_cast<char>(crc >> 8);
    std::string out(1, static_cast<char>(start));
    for (unsigned char c : body) {
        if (Escaped(c)) {
            out += static_cast<char>(ESC);
            out += static_cast<char>(c + 0x80);
        } else {
            out += static_cast<char>(c);
        }
    }
    return out + static_cast<char>(EM);
}

// A frame of the host: start byte, content without escapes, CRC checked.
std::string ReadFrame(Session& s, std::uint8_t start) {
    // The start byte is read on its own; GetUntil then collects everything up to and including the
    // EM terminator.
    s.Expect(start, start == FS ? "FS" : "ETB");
    const std::string raw = s.GetUntil(EM);
    std::string body;
    // Stops one byte short so the trailing EM is dropped. An ESC is undone by subtracting 0x80
    // from the next byte, but only when that byte is not the final EM.
    for (std::size_t i = 0; i + 1 < raw.size(); ++i) {
        const auto c = static_cast<std::uint8_t>(raw[i]);
        if (c == ESC && i + 2 < raw.size())
            body += static_cast<char>(static_cast<std::uint8_t>(raw[++i]) - 0x80);
        else
            body += static_cast<char>(c);
    }
    if (body.size() < 2) throw SessionEnd{"frame too short"};
    std::string content = body.substr(0, body.size() - 2);
    const std::uint16_t crc = tracersim::Crc16(content);
    if (static_cast<std::uint8_t>(body[body.size() - 2]) != (crc & 0xFF) ||
        static_cast<std::uint8_t>(body[body.size() - 1]) != (crc >> 8))
        throw SessionEnd{"host frame with a wrong CRC"};
    return content;
}

// Interpolates linearly between neighbouring radii. With 1000 radii, an angle of pi gives pos
// 500.0 and radius radii[500]. Negative angles wrap, and index k+1 wraps to 0 at the end.
double RadiusAt(const std::vector<int>& radii, double angle) {
    const double n = static_cast<double>(radii.size());
    double pos = angle / (2 * std::numbers::pi) * n;
    pos = std::fmod(pos, n);
    if (pos < 0) pos += n;
    const auto k = static_cast<std::size_t>(pos);
    const double f = pos - static_cast<double>(k);
    return radii[k % radii.size()] * (1 - f) + radii[(k + 1) % radii.size()] * f;
}

void Put16(std::string& out, int v) {
    out += static_cast<char>(v & 0xFF);
    out += static_cast<char>((v >> 8) & 0xFF);
}

// The block of one eye: 801 points clockwise from angle 0,
// right eye as (-r cos, r sin), left eye as (r sin, -r cos).
std::string Block(const Config& c, bool left) {
    const std::vector<int>& radii = c.outline.radii;
    std::vector<int> xs, ys, zs;
    for (int k = 0; k < kPoints; ++k) {
        // The angle steps backwards from a full turn: k=0 and k=800 both give 0, and k=1 gives
        // 799/800 of a turn. The walk is therefore clockwise, and the 801st point repeats the
        // first.
        const double a = 2 * std::numbers::pi * ((800 - k) % 800) / 800.0;
        // The left eye reads the outline at pi - a, which mirrors it across the vertical axis.
        const double r = left ? RadiusAt(radii, std::numbers::pi - a) : RadiusAt(radii, a);
        xs.push_back(static_cast<int>(std::lround(left ? r * std::sin(a) : -r * std::cos(a))));
        ys.push_back(static_cast<int>(std::lround(left ? -r * std::cos(a) : r * std::sin(a))));
    }
    for (int j = 0; j < kZPoints; ++j) {
        const double a = 2 * std::numbers::pi * ((800 - 4 * j) % 800) / 800.0;
        const double pos = (left ? std::numbers::pi - a : a) / (2 * std::numbers::pi) * static_cast<double>(c.outline.z.size());
        const auto k = static_cast<std::size_t>(
            std::fmod(pos + static_cast<double>(c.outline.z.size()), static_cast<double>(c.outline.z.size())));
        zs.push_back(c.outline.z[k]);
    }
    std::string b;
    Put16(b, xs[0]);
    for (int k = 1; k < kPoints; ++k)
        b += static_cast<char>(xs[static_cast<std::size_t>(k)] - xs[static_cast<std::size_t>(k - 1)]);
    Put16(b, ys[0]);
    for (int k = 1; k < kPoints; ++k)
        b += static_cast<char>(ys[static_cast<std::size_t>(k)] - ys[static_cast<std::size_t>(k - 1)]);
    Put16(b, 0);
    for (int j = 1; j < kZPoints; ++j)
        b += static_cast<char>(zs[static_cast<std::size_t>(j)] - zs[static_cast<std::size_t>(j - 1)]);
    return b;
}

std::string Fixed(const char* format, double v) {
    char text[16];
    std::snprintf(text, sizeof text, format, v);
    return text;
}

}  // namespace

std::string X92Answer(const Config& c) {
    const std::string end("\n\r", 2);
    // A pattern is sent as a single block tagged 92; otherwise eyes chooses block 90, block 91 or
    // both.
    const bool right = c.pattern || c.eyes != Eyes::Left, left = !c.pattern && c.eyes != Eyes::Right;
    const char kind = c.pattern ? '0' : c.eyes == Eyes::Right ? '1' : c.eyes == Eyes::Left ? '2' : '3';
    const double width = tracersim::BoxWidth(c.outline.radii), height = tracersim::BoxHeight(c.outline.radii);
    const double circ = tracersim::Circumference(c.outline.radii);
    std::string text = std::string("00|02") + kind + "|01BINAIRE|03LAST" + end;
    // An absent eye gets 00000 for its circumference and * for width and height. Widths use
    // %05.2f, so 5.2 mm prints as 05.20.
    text += "02|04" + (right ? Fixed("%05.1f", circ) : std::string("00000"));
    text += "|05" + (right ? Fixed("%05.2f", width) : std::string("*"));
    text += "|06" + (right ? Fixed("%05.2f", height) : std::string("*"));
    text += "|08" + (left ? Fixed("%05.1f", circ) : std::string("00000"));
    text += "|09" + (left ? Fixed("%05.2f", width) : std::string("*"));
    text += "|10" + (left ? Fixed("%05.2f", height) : std::string("*"));
    text += "|12" + (c.pattern ? std::string("*****") : Fixed("%05.2f", c.dbl)) + end;
    if (c.pattern)
        text += "92|03" + Block(c, false) + end;
    else {
        if (right) text += "90|03" + Block(c, false) + end;
        if (left) text += "91|03" + Block(c, true) + end;
    }
    return text + "FIN";
}

// Step 0 covers the exchange from the request through the host's ACK; step 1 is the closing
// message.
void RunX92(Session& s, Result& result) {
    Fault f = s.Step(0);
    const std::string request = ReadFrame(s, FS);
    // The request only has to contain this text; its full content is kept in received for tests.
    if (request.find("USER_DEMANDE_LAST_JOB") == std::string::npos) throw SessionEnd{"not the job request"};
    result.received.push_back(request);
    std::string answer = X92Answer(s.config());
    // Garbage replaces the whole job answer, but the replacement is still framed with a correct
    // CRC.
    if (f == Fault::Garbage) answer = "01|02BINAIRE|99 NO JOB";
    result.record = answer;
    if (s.config().noticeFirst) {
        s.Put(Wire(STX, "00|02 |01ATTENTE", false));
        s.Expect(ACK, "ACK");
    }
    std::string wire = Wire(STX, answer, f == Fault::BadSum);
    // Sends half of the framed bytes, which cuts off the EM, then stays silent for a full reply
    // time-out.
    if (f == Fault::Short) {
        s.Put(wire.substr(0, wire.size() / 2));
        s.Linger(s.config().replyTimeoutMs);
        throw SessionEnd{"short answer as asked"};
    }
    s.Put(wire);
    s.Expect(ACK, "ACK");
    s.Done(0);

    // Only Silence or Drop affect this step; its returned fault is ignored.
    s.Step(1);
    const std::string closing = ReadFrame(s, ETB);
    // The closing content must be exactly sixteen '0' characters followed by two zero bytes.
    if (closing != std::string(16, '0') + std::string(2, '\0')) throw SessionEnd{"not the closing message"};
    result.received.push_back(closing);
    s.Done(1);
}

}  // namespace vendorsim
