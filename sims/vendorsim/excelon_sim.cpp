// A Huvitz Excelon tracer in its own OMA dialect: messages are FS, records
// ended by CR, GS (no RS, no CRC); the host acknowledges each with ACK and
// answers with a message of its own. The tracer asks for a job, then sends
// the traced outlines as radius (1/1000 mm) and angle (1/10000 radian)
// lists, both differential, with its own measure labels.
#include <cmath>
#include <numbers>

#include "sim_session.h"

namespace vendorsim {
namespace {

constexpr char FS = 0x1C, GS = 0x1D;
constexpr std::uint8_t ACK = 0x06;
constexpr int kPoints = 720;
constexpr int kPerRecord = 12;

double At(const std::vector<int>& radii, double angle) {
    const double n = static_cast<double>(radii.size());
    double pos = std::fmod(angle / (2 * std::numbers::pi) * n, n);
    if (pos < 0) pos += n;
    const auto k = static_cast<std::size_t>(pos);
    const double f = pos - static_cast<double>(k);
    return radii[k % radii.size()] * (1 - f) + radii[(k + 1) % radii.size()] * f;
}

std::string Rec(const std::string& label, const std::string& value) { return label + "=" + value + "\r"; }

// One side: point j at the tracer's angle j * 2 pi / 720, which is the
// direction 3 pi / 2 - angle of the shape; the left eye is the mirror image.
std::string SideRecords(const Config& c, bool left) {
    std::vector<int> radii, angles;
    for (int j = 0; j < kPoints; ++j) {
        const double alpha = 2 * std::numbers::pi * j / kPoints;
        const double t = 3 * std::numbers::pi / 2 - alpha;
        radii.push_back(static_cast<int>(std::lround(At(c.outline.radii, left ? std::numbers::pi - t : t) * 10)));
        angles.push_back(static_cast<int>(std::lround(alpha * 10000)));
    }
    std::string out = Rec("TRCFMT", std::string("5;") + std::to_string(kPoints) + ";E;" + (left ? "L" : "R") + ";F");
    for (const auto* list : {&radii, &angles}) {
        for (int start = 0; start < kPoints; start += kPerRecord) {
            std::string values;
            for (int j = start; j < std::min(kPoints, start + kPerRecord); ++j) {
                const int v = (*list)[static_cast<std::size_t>(j)];
                // Every record starts with the value itself, then steps down.
                const int coded = j == start ? v : (*list)[static_cast<std::size_t>(j - 1)] - v;
                values += (j == start ? "" : ";") + std::to_string(coded);
            }
            out += Rec(list == &radii ? "R" : "A", values);
        }
    }
    return out;
}

}  // namespace

std::string ExcelonData(const Config& c) {
    const double width = tracersim::BoxWidth(c.outline.radii);
    const double circ = tracersim::Circumference(c.outline.radii);
    std::string m = Rec("ANS", "TRC") + Rec("JOB", "7731") + Rec("FTYPE", c.pattern ? "5" : "1");
    m += Rec("P_FPD", c.pattern ? "0" : std::to_string(std::lround((width + c.dbl) * 100)));
    const bool right = c.eyes != Eyes::Left, left = c.eyes != Eyes::Right;
    if (right) {
        m += Rec("P_R_CIR", std::to_string(std::lround(circ * 1000))) +
             Rec("P_R_FC", std::to_string(std::lround(c.curve * 1000))) +
             Rec("P_R_3D_ANGLE", std::to_string(std::lround(c.tilt * 20))) + SideRecords(c, false);
    }
    if (left) {
        m += Rec("P_L_CIR", std::to_string(std::lround(circ * 1000))) +
             Rec("P_L_FC", std::to_string(std::lround(c.curve * 1000))) +
             Rec("P_L_3D_ANGLE", std::to_string(std::lround(c.tilt * 20))) + SideRecords(c, true);
    }
    return m;
}

void RunExcelon(Session& s, Result& result) {
    const auto hostMessage = [&] {
        s.Expect(ACK, "ACK");
        s.Expect(static_cast<std::uint8_t>(FS), "FS");
        std::string text = s.GetUntil(static_cast<std::uint8_t>(GS));
        text.pop_back();
        result.received.push_back(text);
        return text;
    };
    s.Pause(s.config().startDelayMs);
    Fault f = s.Step(0);
    std::string request = std::string(1, FS) + Rec("REQ", "TRC") + Rec("JOB", "") + GS;
    if (f == Fault::Garbage) request = "\x15\x15noise" + request;
    s.Put(request);
    if (hostMessage().find("ANS=TRC\r") == std::string::npos) throw SessionEnd{"no answer to the request"};
    s.Done(0);

    f = s.Step(1);
    const std::string data = ExcelonData(s.config());
    result.record = data;
    if (f == Fault::Short) {
        s.Put(std::string(1, FS) + data.substr(0, data.size() / 2));
        s.Linger(s.config().replyTimeoutMs);
        throw SessionEnd{"short message as asked"};
    }
    s.Put(std::string(1, FS) + data + GS);
    if (hostMessage().find("CRC=CRC\r") == std::string::npos) throw SessionEnd{"no closing answer"};
    s.Done(1);
}

}  // namespace vendorsim
