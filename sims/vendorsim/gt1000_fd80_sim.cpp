// A Hoya GT1000 and a Takubomatic FD80 tracer.
// GT1000: answers "C" with ACK and "I" with 512 bytes of information, then
// the operator starts the trace ("B", or "R" when cancelled) and the tracer
// says "T"; the host's "TS" gets a 19-byte answer, then each eye block
// follows its block count, then a 7-byte footer, and the host ends with "F".
// FD80: answers its INI command with 17 bytes and the read command with a
// record of 1,697 bytes.
#include <cmath>
#include <numbers>

#include "sim_session.h"

namespace vendorsim {
namespace {

constexpr std::uint8_t ACK = 0x06, NAK = 0x15;
constexpr int kGtPoints = 1500, kFdPoints = 400;

double At(const std::vector<int>& radii, double angle) {
    const double n = static_cast<double>(radii.size());
    double pos = std::fmod(angle / (2 * std::numbers::pi) * n, n);
    if (pos < 0) pos += n;
    const auto k = static_cast<std::size_t>(pos);
    const double f = pos - static_cast<double>(k);
    return radii[k % radii.size()] * (1 - f) + radii[(k + 1) % radii.size()] * f;
}

void PutLE(std::string& out, std::size_t at, int v) {
    out[at] = static_cast<char>(v & 0xFF);
    out[at + 1] = static_cast<char>((v >> 8) & 0xFF);
}

void PutBE32(std::string& out, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out[at + static_cast<std::size_t>(i)] = static_cast<char>((v >> (24 - 8 * i)) & 0xFF);
}

int Hundredths(double v) { return static_cast<int>(std::lround(v * 100)); }

// The GT1000's eye block: side letter, the radius before the first point,
// 1500 steps (point i at angle i * 2 pi / 1500, counter-clockwise), its part
// of the frame distance, frame curve and tilt.
std::string GtBlock(const Config& c, bool left, int distancePart) {
    std::string b(1514, '\0');
    b[0] = left ? 'L' : 'R';
    std::vector<int> points;
    for (int i = 0; i < kGtPoints; ++i) {
        const double a = 2 * std::numbers::pi * i / kGtPoints;
        points.push_back(static_cast<int>(std::lround(At(c.outline.radii, left ? std::numbers::pi - a : a))));
    }
    PutLE(b, 1, points.back());
    int previous = points.back();
    for (std::size_t i = 0; i < kGtPoints; ++i) {
        b[3 + i] = static_cast<char>(points[i] - previous);
        previous = points[i];
    }
    PutLE(b, 1504, distancePart);
    PutLE(b, 1507, Hundredths(c.curve));
    PutLE(b, 1510, Hundredths(c.tilt));
    return b;
}

}  // namespace

std::string Gt1000Info() {
    std::string info(512, ' ');
    info.replace(0, 16, "GT-1000 V2.03   ");
    // Two calibration numbers whose sum / 10 the frame distance includes.
    PutBE32(info, 80, 1000);
    PutBE32(info, 84, 2000);
    return info;
}

std::string Gt1000Record(const Config& c) {
    std::string answer = "TS 000000 01 0012 ";
    answer += c.pattern ? 'P' : 'B';
    const int total = Hundredths(tracersim::BoxWidth(c.outline.radii) + c.dbl) + 300;
    return Gt1000Info() + answer + '\x02' + GtBlock(c, false, total / 2) + '\x02' + GtBlock(c, true, total - total / 2) +
           "END\r\n\x04\x03";
}

void RunGt1000(Session& s, Result& result) {
    const Config& c = s.config();
    Fault f = s.Step(0);
    for (int attempt = 0;; ++attempt) {
        s.Expect('C', "C");
        if (f != Fault::Garbage) {
            s.PutByte(ACK);
            break;
        }
        s.PutByte(NAK);
        if (attempt == 2) throw SessionEnd{"refused three times as asked"};
    }
    s.Done(0);

    f = s.Step(1);
    s.Expect('I', "I");
    const std::string info = Gt1000Info();
    if (f == Fault::Short) {
        s.Put(info.substr(0, 200));
        s.Linger(c.replyTimeoutMs);
        throw SessionEnd{"short info as asked"};
    }
    s.Put(info);
    s.Done(1);

    // The operator presses START (or cancels) on the tracer.
    f = s.Step(2);
    if (f == Fault::Cancel) {
        s.PutByte('R');
        throw SessionEnd{"cancelled as asked"};
    }
    s.PutByte(f == Fault::Garbage ? 'X' : 'B');
    s.Done(2);

    f = s.Step(3);
    s.PutByte(f == Fault::Garbage ? 'X' : 'T');
    s.Expect('T', "T");
    s.Expect('S', "S");
    std::string answer = "TS 000000 01 0012 ";
    answer += c.pattern ? 'P' : 'B';
    s.Put(answer);
    s.Done(3);

    // Frame distance parts: half the box width plus bridge each, plus the
    // calibration share.
    const int total = Hundredths(tracersim::BoxWidth(c.outline.radii) + c.dbl) + 300;
    const bool one = c.eyes != Eyes::Both;
    std::string record = info + answer;
    for (int block = 0; block < (one ? 1 : 2); ++block) {
        f = s.Step(4 + block);
        const char count = one ? 1 : 2;
        const bool left = c.eyes == Eyes::Left || block == 1;
        std::string data = GtBlock(c, left, block == 0 ? total / 2 : total - total / 2);
        if (f == Fault::Short) {
            s.PutByte(static_cast<std::uint8_t>(count));
            s.Put(data.substr(0, 1000));
            s.Linger(c.replyTimeoutMs);
            throw SessionEnd{"short block as asked"};
        }
        s.Put(std::string(1, count) + data);
        record += std::string(1, count) + data;
        s.Done(4 + block);
    }
    f = s.Step(6);
    s.Put("END\r\n\x04\x03");
    s.Expect('F', "F");
    s.Done(6);
    result.record = record;
}

std::string Fd80Record(const Config& c) {
    std::string r(1697, '\0');
    r.replace(0, 15, "FD-80 DATA 0100");
    const auto outline = [&](std::size_t at, bool left, bool heights) {
        // Point j lies a quarter turn on and runs clockwise: angle pi/2 - j * 2 pi / 400.
        std::vector<int> p;
        for (int j = 0; j < kFdPoints; ++j) {
            const double a = std::numbers::pi / 2 - 2 * std::numbers::pi * j / kFdPoints;
            const double mirrored = left ? std::numbers::pi - a : a;
            p.push_back(heights ? static_cast<int>(std::lround(At(c.outline.z, mirrored)))
                                : static_cast<int>(std::lround(At(c.outline.radii, mirrored))));
        }
        PutLE(r, at, p[0]);
        for (std::size_t j = 1; j < p.size(); ++j) r[at + 1 + j] = static_cast<char>(p[j] - p[j - 1]);
    };
    outline(15, false, false);
    outline(416, false, true);
    outline(817, true, false);
    outline(1218, true, true);
    r[1628] = c.pattern ? 1 : 0;
    const int circOverPi = static_cast<int>(std::lround(tracersim::Circumference(c.outline.radii) * 100 / std::numbers::pi));
    PutLE(r, 1637, c.eyes != Eyes::Left ? circOverPi : 0);
    PutLE(r, 1639, c.eyes != Eyes::Right ? circOverPi : 0);
    for (std::size_t at : {1675u, 1681u}) {
        PutLE(r, at, Hundredths(tracersim::BoxWidth(c.outline.radii)));
        PutLE(r, at + 2, Hundredths(tracersim::BoxHeight(c.outline.radii)));
    }
    PutLE(r, 1687, c.pattern ? 0 : Hundredths(c.dbl));
    return r;
}

void RunFd80(Session& s, Result& result) {
    const std::string ini = "\x02\r0706000106\r10\r\x03", read = "\x02\r0708000306\r14\r\x03";
    Fault f = s.Step(0);
    if (s.Get(17) != ini) throw SessionEnd{"not the INI command"};
    if (f == Fault::Short) {
        s.Put("\x02\r07060");
        s.Linger(s.config().replyTimeoutMs);
        throw SessionEnd{"short answer as asked"};
    }
    s.Put("\x02\r0706000106\r00\r\x03");
    s.Done(0);
    f = s.Step(1);
    if (s.Get(17) != read) throw SessionEnd{"not the read command"};
    std::string record = Fd80Record(s.config());
    result.record = record;
    if (f == Fault::Short) record.pop_back();
    s.Put(record);
    s.Done(1);
    if (f == Fault::Short) s.Linger(s.config().replyTimeoutMs);
}

}  // namespace vendorsim
