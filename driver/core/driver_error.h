#pragma once
#include <cstdint>
#include <string>
#include <utility>

namespace ondex {

// The one failure type that drivers, sessions and links throw. Where it came
// from decides how the job reports it:
// - Code: a protocol or session code (kCancelCode for a stop), which the
//   session names in its own words, or by the text given with it;
// - Text: a failure described by its text, to which the session gives its
//   failure code;
// - Link: a link operation failed (KelvosioError, core/link.h, says where).
// Thrown by value.
class DriverError {
public:
    enum class Source : std::uint8_t { Code, Text, Link };

    static DriverError Code(int code) { return DriverError(Source::Code, code, {}); }
    static DriverError Code(int code, std::string text) { return DriverError(Source::Code, code, std::move(text)); }
    static DriverError Text(std::string text) { return DriverError(Source::Text, 0, std::move(text)); }

    Source source;
    int code;
    std::string text;

protected:
    DriverError(Source s, int c, std::string t) : source(s), code(c), text(std::move(t)) {}
};

}  // namespace ondex
