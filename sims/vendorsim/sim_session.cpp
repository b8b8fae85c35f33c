/*
 * Turns command-line names into the simulator's enums and provides the Session plumbing that every
 * family dialogue runs on. Session reads and writes through the transport with the configured
 * reply time-out. It turns each time-out, closed line, failed write or unexpected byte into a
 * thrown SessionEnd, so a family's Run function can be a straight sequence of steps. RunSession
 * picks that function by family and marks the result completed only if it returns normally;
 * otherwise it records the SessionEnd text as the error and logs it.
 */
#include "sim_session.h"

#include <chrono>
#include <cstdio>
#include <thread>

namespace vendorsim {

// Matching is exact and case-sensitive, so "Nidek" is rejected; on no match the function returns
// false and leaves family as it was.
bool ParseFamily(const std::string& name, Family& family) {
    static const std::pair<const char*, Family> names[] = {
        {"nidek", Family::Nidek},   {"nidek-lan", Family::NidekLan}, {"x92", Family::X92},        {"weco", Family::Weco},
        {"gt1000", Family::Gt1000}, {"fd80", Family::Fd80},          {"excelon", Family::Excelon}};
    for (const auto& [n, f] : names) {
        if (name == n) {
            family = f;
            return true;
        }
    }
    return false;
}

bool ParseFault(const std::string& name, Fault& fault) {
    static const std::pair<const char*, Fault> names[] = {
        {"none", Fault::None}, {"silence", Fault::Silence}, {"garbage", Fault::Garbage}, {"short", Fault::Short},
        {"drop", Fault::Drop}, {"error", Fault::Error},     {"cancel", Fault::Cancel},   {"bad-sum", Fault::BadSum}};
    for (const auto& [n, f] : names) {
        if (name == n) {
            fault = f;
            return true;
        }
    }
    return false;
}

bool ParseEyes(const std::string& name, Eyes& eyes) {
    if (name == "right")
        eyes = Eyes::Right;
    else if (name == "left")
        eyes = Eyes::Left;
    else if (name == "both")
        eyes = Eyes::Both;
    else
        return false;
    return true;
}

// Silence and Drop are acted on here and end the session by throwing. Every other fault, None
// included, is returned for the family code to apply itself. A fault fires only on the one step
// equal to faultStep.
Fault Session::Step(int step) {
    const Fault f = FaultAt(step);
    if (f == Fault::Silence) {
        Note("silent from step " + std::to_string(step));
        // Keeps the line open and unanswered for a full reply time-out, so the host meets its own
        // time-out rather than a hang-up.
        Linger(config_.replyTimeoutMs);
        throw SessionEnd{"silent as asked"};
    }
    if (f == Fault::Drop) {
        Note("hanging up at step " + std::to_string(step));
        link_.Drop();
        throw SessionEnd{"dropped as asked"};
    }
    return f;
}

std::uint8_t Session::Get() {
    const int b = link_.ReadByte(config_.replyTimeoutMs);
    // Anything other than the two sentinels is taken as a byte value and narrowed to 8 bits.
    if (b == tracersim::Transport::kTimeout) throw SessionEnd{"no answer from the host"};
    if (b == tracersim::Transport::kClosed) throw SessionEnd{"the host closed the line"};
    return static_cast<std::uint8_t>(b);
}

std::string Session::Get(int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out.push_back(static_cast<char>(Get()));
    return out;
}

void Session::Expect(std::uint8_t expected, const char* what) {
    const std::uint8_t b = Get();
    if (b != expected) {
        char text[96];
        std::snprintf(text, sizeof text, "expected %s (0x%02X), got 0x%02X", what, expected, b);
        throw SessionEnd{text};
    }
}

// Reads at most limit bytes. With limit 3 and end 'X', input "abX" returns "abX", while "abcX"
// throws after the third byte.
std::string Session::GetUntil(std::uint8_t end, std::size_t limit) {
    std::string out;
    while (out.size() < limit) {
        const std::uint8_t b = Get();
        out.push_back(static_cast<char>(b));
        if (b == end) return out;
    }
    throw SessionEnd{"message too long"};
}

void Session::Put(const std::string& bytes) {
    if (!link_.Write(bytes)) throw SessionEnd{"the host went away"};
}

// Reads and discards whatever the host sends until ms have passed, and returns early once the host
// closes the line.
void Session::Linger(int ms) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < end) {
        const int left = static_cast<int>(
            std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now()).count());
        // Waits at least 1 ms per read, so a last fraction of a millisecond still blocks instead
        // of spinning.
        if (link_.ReadByte(left > 0 ? left : 1) == tracersim::Transport::kClosed) return;
    }
}

void Session::Pause(int ms) const {
    if (ms > 0) std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

Result RunSession(const Config& config, tracersim::Transport& link, const Log& log) {
    Result result;
    Session s(config, link, result, log);
    try {
        switch (config.family) {
            case Family::Nidek:
                RunNidek(s, result);
                break;
            case Family::NidekLan:
                RunNidekLan(s, result);
                break;
            case Family::X92:
                RunX92(s, result);
                break;
            case Family::Weco:
                RunWeco(s, result);
                break;
            case Family::Gt1000:
                RunGt1000(s, result);
                break;
            case Family::Fd80:
                RunFd80(s, result);
                break;
            case Family::Excelon:
                RunExcelon(s, result);
                break;
        }
        result.completed = true;
    } catch (const SessionEnd& end) {
        result.error = end.text;
        s.Note(end.text);
    }
    return result;
}

}  // namespace vendorsim
