#pragma once
#include <atomic>
#include <functional>
#include <string>
#include <string_view>

#include "core/link.h"
#include "oma/excelon_parser.h"

namespace ondex {

// The host session of the Excelon dialect over a plain link: messages framed
// by FS and GS only (no RS, no CRC, no acknowledgement awaited), records
// ended by CR. Failures are thrown as DriverError codes (-9 stop, -99 test mode,
// -100 a message without FS) or as the link's KelvosioError.
class ExcelonSession {
public:
    using Notifier = std::function<void(int code, const std::string& text)>;

    ExcelonSession(ExcelonParser& parser, Link* link, const std::atomic<bool>& stopRequest, bool testMode, Notifier notify);

    // Runs the session; returns the tracer's data answer with FS and GS.
    std::string Run();

    void Send(const std::string& text);
    // Bytes from the first FS up to GS, or until the message limit; then ACK.
    std::string Receive();
    // label + "=" + value + CR
    static std::string MakeRecord(std::string_view label, std::string_view value);

private:
    ExcelonParser& parser_;
    Link* link_;
    const std::atomic<bool>& stop_;
    bool testMode_;
    Notifier notify_;
};

}  // namespace ondex
