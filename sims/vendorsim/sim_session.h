#pragma once
// Shared plumbing of the family sessions: waiting for the host's bytes,
// sending, and the fault switch.
#include <string>

#include "vendor_sim.h"

namespace vendorsim {

struct SessionEnd {
    std::string text;
};

class Session {
public:
    Session(const Config& config, tracersim::Transport& link, Result& result, const Log& log)
        : config_(config), link_(link), result_(result), log_(log) {}

    const Config& config() const { return config_; }
    // The fault planned for this step, or None.
    Fault FaultAt(int step) const { return config_.faultStep == step ? config_.fault : Fault::None; }
    // Applies Silence and Drop at this step (they end the session); returns
    // the fault for the step's own handling otherwise.
    Fault Step(int step);
    void Done(int step) { result_.stepsDone = step + 1; }

    // One byte of the host, or SessionEnd after the reply time-out.
    std::uint8_t Get();
    // n bytes of the host.
    std::string Get(int n);
    // A byte that must be `expected`.
    void Expect(std::uint8_t expected, const char* what);
    // Bytes up to and including `end`.
    std::string GetUntil(std::uint8_t end, std::size_t limit = 100000);
    void Put(const std::string& bytes);
    void PutByte(std::uint8_t b) { Put(std::string(1, static_cast<char>(b))); }
    void Note(const std::string& text) const {
        if (log_) log_(text);
    }
    // Waits until the host goes away (after a silence or at the end).
    void Linger(int ms);
    // Waits without reading.
    void Pause(int ms) const;

private:
    const Config& config_;
    tracersim::Transport& link_;
    Result& result_;
    const Log& log_;
};

void RunNidek(Session& s, Result& result);
void RunNidekLan(Session& s, Result& result);
void RunX92(Session& s, Result& result);
void RunWeco(Session& s, Result& result);
void RunGt1000(Session& s, Result& result);
void RunFd80(Session& s, Result& result);
void RunExcelon(Session& s, Result& result);

}  // namespace vendorsim
