// A Weco tracer. Once traced it sends, unasked, one record of 925 bytes: CR,
// a 24-byte header, then three blocks of 300 bytes of mostly hex text, and
// waits for ACK. The radii are sampled by a measuring wheel of 55 mm radius
// that runs round the outside of the frame: each of the 128 samples is the
// distance of the wheel's centre from the frame centre.
#include <cmath>
#include <cstdio>
#include <numbers>

#include "sim_session.h"

namespace vendorsim {
namespace {

constexpr std::uint8_t CR = 0x0D, ACK = 0x06;
constexpr double kWheel = 55.0;
constexpr int kSamples = 128;
constexpr int kRightWord = 157, kRightBlock = 163, kLeftWord = 536, kLeftBlock = 542;

const char kHex[] = "0123456789ABCDEF";

void PutText(std::string& r, int at, const std::string& text) { r.replace(static_cast<std::size_t>(at), text.size(), text); }

std::string Decimal4(int v) {
    char t[8];
    std::snprintf(t, sizeof t, "%04d", v);
    return t;
}

// Distance of the wheel's centre from the frame centre when it touches the
// outline in direction a (radii in 1/100 mm, counter-clockwise).
double WheelCentre(const std::vector<int>& radii, double a) {
    double best = 0;
    const double n = static_cast<double>(radii.size());
    for (std::size_t j = 0; j < radii.size(); ++j) {
        const double p = radii[j] / 100.0, phi = 2 * std::numbers::pi * static_cast<double>(j) / n;
        const double across = p * std::sin(phi - a);
        if (std::abs(across) > kWheel) continue;
        best = std::max(best, p * std::cos(phi - a) + std::sqrt(kWheel * kWheel - across * across));
    }
    return best;
}

// The three hex digits the tracer's firmware uses for a number: the first
// extended triple (one digit above 9) that stands for it.
std::string CodedDigits(int value) {
    for (int b = 0; b < 16; ++b)
        for (int c = 0; c < 16; ++c)
            for (int a = 0; a < 16; ++a) {
                if (b <= 9 && c <= 9 && a <= 9) continue;
                int v;
                if (b > 9)
                    v = b * 256 + c * 16 + a - 1000;
                else if (c > 9)
                    v = 156 * b + 16 * c + a - 100;
                else
                    v = 156 * b + 6 * c + a - 10;
                if (v == value) return {kHex[b], kHex[c], kHex[a]};
            }
    return "000";
}

struct EyeData {
    int word = 0;  // control word: flag byte and offset
    std::string steps;
};

EyeData Sample(const std::vector<int>& radii) {
    // Sample i lies at direction (i - 32) * 2 pi / 128.
    std::vector<double> t;
    t.reserve(kSamples);
    for (int i = 0; i < kSamples; ++i) t.push_back(WheelCentre(radii, 2 * std::numbers::pi * (i - 32) / kSamples));
    double largestStep = 0;
    for (std::size_t i = 0; i + 1 < t.size(); ++i) largestStep = std::max(largestStep, std::abs(t[i] - t[i + 1]));
    // The finest scale whose steps still fit a byte.
    int flags = 0;
    double scale = 25.0 / 2048;
    if (largestStep / scale > 127) flags = 0x80, scale = 25.0 / 1024;
    if (largestStep / scale > 127) flags = 0xC0, scale = 25.0 / 512;
    EyeData e;
    const int w = static_cast<int>(std::lround(4096 - (t[0] - kWheel) * 4096 / 50));
    e.word = flags << 8 | (w & 0xFFF);
    const double base = (4096 - w) * 50.0 / 4096 + kWheel;
    long previous = 0;
    for (int i = 0; i < kSamples; ++i) {
        // Steps from the rounded running total, so that rounding never adds up.
        const long total = i + 1 < kSamples ? std::lround((base - t[static_cast<std::size_t>(i) + 1]) / scale) : previous;
        const long step = total - previous;
        previous = total;
        const int byte = static_cast<int>(step & 0xFF);
        e.steps += kHex[byte >> 4];
        e.steps += kHex[byte & 15];
        if (i % 32 == 31) e.steps += "  ";
    }
    return e;
}

std::string Hex4(int v) { return {kHex[(v >> 12) & 15], kHex[(v >> 8) & 15], kHex[(v >> 4) & 15], kHex[v & 15]}; }

}  // namespace

std::string WecoRecord(const Config& c) {
    std::string r(925, '0');
    r[0] = static_cast<char>(CR);
    PutText(r, 1, "WE2 3000 TRACER     0102");
    r[44] = '7';  // tilt and curve fields valid
    PutText(r, 129, Decimal4(static_cast<int>(std::lround(c.dbl * 10))));
    const EyeData eye = Sample(c.outline.radii);
    const bool right = c.eyes != Eyes::Left, left = c.eyes != Eyes::Right;
    const double width = tracersim::BoxWidth(c.outline.radii), height = tracersim::BoxHeight(c.outline.radii);
    const double circ = tracersim::Circumference(c.outline.radii);
    // Curve value c * 25/512 mm and tilt in the low five bits.
    const int curveSteps = 40, tilt = static_cast<int>(std::lround(c.tilt));
    const std::string curve = CodedDigits(curveSteps * 32 + tilt);
    for (int block : {kRightBlock, kLeftBlock}) {
        PutText(r, block, eye.steps);
        const auto at = static_cast<std::size_t>(block);
        r[at + 281] = curve[0];
        r[at + 279] = curve[1];
        r[at + 277] = curve[2];
        PutText(r, block + 335, Decimal4(static_cast<int>(std::lround((circ - curveSteps * 25.0 / 512) * 10))));
        PutText(r, block + 345, Decimal4(static_cast<int>(std::lround(width * 10))));
        PutText(r, block + 355, Decimal4(static_cast<int>(std::lround(height * 10))));
    }
    // Pattern marks: 500 and 1500 for a frame, plain digits for a pattern.
    const std::string p1 = c.pattern ? "000" : CodedDigits(500), p2 = c.pattern ? "000" : CodedDigits(1500);
    r[kRightBlock + 271] = p1[0];
    r[kRightBlock + 273] = p1[1];
    r[kRightBlock + 275] = p1[2];
    r[kRightBlock + 272] = p2[0];
    r[kRightBlock + 274] = p2[1];
    r[kRightBlock + 269] = p2[2];
    PutText(r, kRightWord, Hex4(right ? eye.word : 0));
    PutText(r, kLeftWord, Hex4(left ? eye.word : 0));
    PutText(r, 907, c.fault == Fault::Error ? Decimal4(c.errorNumber) : "  26");
    return r;
}

void RunWeco(Session& s, Result& result) {
    s.Pause(s.config().startDelayMs);
    std::string record = WecoRecord(s.config());
    result.record = record;
    Fault f = s.Step(0);
    if (f == Fault::Garbage) record[0] = 'X';
    f = s.FaultAt(1);
    if (f == Fault::Garbage) record[3] = '1';
    // The record goes out in pieces, as the tracer's buffer empties.
    const int pieces[] = {25, 300, 300, 300};
    std::size_t at = 0;
    for (int step = 0; step < 4; ++step) {
        f = s.Step(step + 1);
        std::string piece = record.substr(at, static_cast<std::size_t>(pieces[step]));
        if (f == Fault::Short) {
            s.Put(piece.substr(0, piece.size() / 2));
            s.Linger(s.config().replyTimeoutMs);
            throw SessionEnd{"short block as asked"};
        }
        s.Put(piece);
        at += piece.size();
        s.Done(step);
    }
    s.Expect(ACK, "ACK");
    s.Done(4);
}

}  // namespace vendorsim
