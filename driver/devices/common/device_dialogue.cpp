#include "devices/common/device_dialogue.h"

#include <cstdio>

#include "core/clock.h"

namespace ondex::devices {

int Dialogue::ReadByte() {
    std::uint8_t b = 0;
    return link_.ReadByte(b) == 1 ? b : -1;
}

int Dialogue::ReadFull(std::uint8_t* out, int n) {
    int got = 0;
    while (got < n) {
        const int k = link_.Read(out + got, n - got);
        if (k <= 0) break;
        got += k;
    }
    return got;
}

void Dialogue::ReadExact(std::uint8_t* out, int n, int code) {
    if (ReadFull(out, n) < n) throw MissingData(code);
}

void Dialogue::Expect(std::uint8_t expected, int code) {
    if (ReadByte() != expected) throw MissingData(code);
}

void Dialogue::Sleep(int ms) const { CurrentClock().SleepMs(ms); }

namespace {
std::string Format(const char* text, int value) {
    char out[128];
    std::snprintf(out, sizeof out, text, value);
    return out;
}
}  // namespace

int ReportMissing(TRACER& driver, const FailureRules& rules, int code) {
    driver.Notify(rules.missingEvent != 0 ? rules.missingEvent : code, Format(rules.missingText, code));
    return code;
}

int ReportLinkError(TRACER& driver, const FailureRules& rules, int error) {
    driver.Notify(rules.linkEvent != 0 ? rules.linkEvent : error, Format(rules.linkText, error));
    return rules.linkResultIsCode ? error : rules.linkResult;
}

int ReportText(TRACER& driver, const FailureRules& rules, const std::string& text) {
    driver.Notify(rules.textEvent, text);
    return rules.textResult;
}

int RefuseTestMode(TRACER& driver, const char* text, int result) {
    driver.Notify(ONDEX_EVENT_TEST_MODE, text);
    driver.dataValid = false;
    return result;
}

}  // namespace ondex::devices
