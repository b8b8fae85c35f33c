#include "core/failure_text.h"

#include <cerrno>
#include <cctype>
#include <cstring>

#include "ondex_events.h"

namespace lumetra {

FailureDescription DescribeFailure(const FailureFacts& f) {
    if (f.noAnswerSeconds > 0) return {FailureKind::NoAnswer, false};
    if (f.network) {
        if (f.passive && f.eventCode == ONDEX_EVENT_NO_TRACER_CONNECTED) return {FailureKind::NoTracerConnected, false};
        // A network link reports the negated socket error.
        switch (-f.eventCode) {
            case ECONNREFUSED:
                return {FailureKind::ConnectionRefused, true};
            case ETIMEDOUT:
            case EHOSTUNREACH:
            case ENETUNREACH:
                return {FailureKind::Unreachable, true};
            default:
                return {FailureKind::Other, false};
        }
    }
    if (f.eventCode != ONDEX_EVENT_PORT_OPEN_FAILED) return {FailureKind::Other, false};
    switch (f.osError) {
        case EACCES:
        case EPERM:
            return {FailureKind::PermissionDenied, true};
        case ENOENT:
        case ENODEV:
        case ENXIO:
            return {FailureKind::PortMissing, true};
        case EBUSY:
            return {FailureKind::PortBusy, true};
        default:
            return {FailureKind::OpenFailed, true};
    }
}

std::string OsErrorWords(int osError) {
    switch (osError) {
        case 0:
            return {};
        case EACCES:
        case EPERM:
            return "permission denied";
        case ENOENT:
            return "no such file or device";
        case ENODEV:
        case ENXIO:
            return "no such device";
        case EBUSY:
            return "in use";
        default:
            break;
    }
    std::string text = std::strerror(osError);
    if (!text.empty()) text[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(text[0])));
    return text;
}

}  // namespace lumetra
