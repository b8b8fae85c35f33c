#pragma once
// What every vendor dialogue shares: the link under it, the stop flag, the
// events, and the ways a dialogue fails: an answer that is missing or wrong
// (a DriverError code, the step's number), a link error, a failure with a
// text, and the stop (the cancel code, or a link error after a stop).
// Protocol code uses only the Link interface and never knows which kind of
// link is behind it.
#include <atomic>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/driver_error.h"
#include "core/link.h"
#include "core/tracer.h"

namespace ondex::devices {

// An expected answer did not come or was wrong at the step numbered `code`.
inline DriverError MissingData(int code) { return DriverError::Code(code); }

// How a family reports the three kinds of failure. An event code of 0 means
// "the failure's own number".
// The defaults are the serial tracers' rules; a family states only what differs.
struct FailureRules {
    int missingEvent = 0;  // event code for "Missing expected data %d"
    const char* missingText = "Missing expected data %d";
    int linkEvent = 0;  // event code for a link error e
    const char* linkText = "Sio Error %d";  // printf text with e
    int textEvent = ONDEX_EVENT_LINK_ERROR;  // event code for a failure with a text
    int textResult = -99;  // Trace result then
    bool linkResultIsCode = true;  // Trace returns e (true) or linkResult
    int linkResult = 0;
};

// The dialogue's view of its driver and link.
class Dialogue {
public:
    Dialogue(TRACER& driver, Link& link) : driver_(driver), link_(link) {}

    Link& link() { return link_; }
    void Event(int code, const std::string& text) { driver_.Notify(code, text); }
    bool StopRequested() const { return driver_.stopRequest; }
    // Throws the text when a stop was requested.
    void CheckStop(const char* text) const {
        if (StopRequested()) throw DriverError::Text(text);
    }

    void Send(const void* data, int n) { link_.Write(static_cast<const std::uint8_t*>(data), n); }
    void Send(std::string_view bytes) { Send(bytes.data(), static_cast<int>(bytes.size())); }
    void SendByte(std::uint8_t b) { Send(&b, 1); }
    // One byte, or -1 after the read time-out.
    int ReadByte();
    // Up to n bytes: reads until n arrived or a read returns nothing (the
    // time-out passed or the peer closed). Returns the count.
    int ReadFull(std::uint8_t* out, int n);
    // Exactly n bytes, else MissingData(code).
    void ReadExact(std::uint8_t* out, int n, int code);
    // One byte that must equal `expected`, else MissingData(code).
    void Expect(std::uint8_t expected, int code);
    void Sleep(int ms) const;

private:
    TRACER& driver_;
    Link& link_;
};

// Opens the driver's link and runs `body` over it; reports every failure by
// the family's rules and closes the link in every case. A stop (the cancel
// code, or a link error once the stop was requested) ends it with the
// cancel code and no event of the family's own. Returns body's result (0)
// or the failure's.
template <typename Body>
int RunDialogue(TRACER& driver, const FailureRules& rules, Body&& body);

// Reports a failure by the rules; returns Trace's result.
int ReportMissing(TRACER& driver, const FailureRules& rules, int code);
int ReportLinkError(TRACER& driver, const FailureRules& rules, int error);
int ReportText(TRACER& driver, const FailureRules& rules, const std::string& text);

// The test mode answer of the vendor drivers: event -3 with `text`, no data.
int RefuseTestMode(TRACER& driver, const char* text, int result);

template <typename Body>
int RunDialogue(TRACER& driver, const FailureRules& rules, Body&& body) {
    int result = 0;
    try {
        Link* link = driver.OpenLink();
        Dialogue d(driver, *link);
        result = body(d);
    } catch (const DriverError& e) {
        const bool stopped = e.code == kCancelCode && e.source == DriverError::Source::Code;
        if (stopped || (e.source == DriverError::Source::Link && driver.stopRequest))
            result = kCancelCode;
        else if (e.source == DriverError::Source::Code)
            result = ReportMissing(driver, rules, e.code);
        else if (e.source == DriverError::Source::Link)
            result = ReportLinkError(driver, rules, e.code);
        else
            result = ReportText(driver, rules, e.text);
    }
    driver.CloseLink();
    return result;
}

}  // namespace ondex::devices
