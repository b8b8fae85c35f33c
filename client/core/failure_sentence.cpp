#include "core/failure_sentence.h"

#include "core/event_sentence.h"

#include <QCoreApplication>

namespace lumetra {
namespace {

// The translation context of the sentences.
struct Sentence {
    Q_DECLARE_TR_FUNCTIONS(lumetra::FailureSentence)
};

QString Q(const std::string& text) { return QString::fromStdString(text); }

// The system's words for the errors a port's open meets most, for the
// translation tools; others stay as the system says them.
[[maybe_unused]] constexpr const char* kOsErrorWords[] = {
    QT_TRANSLATE_NOOP("lumetra::FailureSentence", "permission denied"),
    QT_TRANSLATE_NOOP("lumetra::FailureSentence", "no such file or device"),
    QT_TRANSLATE_NOOP("lumetra::FailureSentence", "no such device"),
    QT_TRANSLATE_NOOP("lumetra::FailureSentence", "in use"),
    QT_TRANSLATE_NOOP("lumetra::FailureSentence", "is a directory"),
    QT_TRANSLATE_NOOP("lumetra::FailureSentence", "input/output error"),
};

// "COM1 (/dev/ttyUSB0)", or the port alone.
QString Where(const FailureFacts& f) {
    return f.device.empty() ? Q(f.port) : QStringLiteral("%1 (%2)").arg(Q(f.port), Q(f.device));
}

}  // namespace

QString FailureSentence(const FailureFacts& f, const FailureDescription& d) {
    switch (d.kind) {
        case FailureKind::NoAnswer:
            return Sentence::tr("No answer from the tracer on %1 within %2 s. Is it switched on and connected?")
                .arg(f.network ? Q(f.address) : Q(f.port))
                .arg(f.noAnswerSeconds);
        case FailureKind::PermissionDenied:
            return Sentence::tr(
                       "Cannot open %1: permission denied. Add your user to the 'dialout' group and log "
                       "in again.")
                .arg(Where(f));
        case FailureKind::PortMissing:
            return Sentence::tr("The port %1 does not exist. Choose another port on the Config page.").arg(Where(f));
        case FailureKind::PortBusy:
            return Sentence::tr(
                       "The port %1 is in use by another program. Close that program and start tracing "
                       "again.")
                .arg(Where(f));
        case FailureKind::OpenFailed:
            if (f.osError == 0) return Sentence::tr("Cannot open %1. Check the port on the Config page.").arg(Where(f));
            return Sentence::tr("Cannot open %1: %2. Check the port on the Config page.")
                .arg(Where(f), Sentence::tr(OsErrorWords(f.osError).c_str()));
        case FailureKind::ConnectionRefused:
            return Sentence::tr(
                       "The tracer at %1 refused the connection. Check the IP address and port on the "
                       "Config page.")
                .arg(Q(f.address));
        case FailureKind::Unreachable:
            return Sentence::tr("No connection to the tracer at %1. Is it switched on and on the network?").arg(Q(f.address));
        case FailureKind::NoTracerConnected:
            return Sentence::tr(
                       "No tracer connected to port %1 of this computer. Is the tracer set to send to this "
                       "computer?")
                .arg(Q(f.address));
        case FailureKind::NotSerialPort:
            return Sentence::tr("%1 is not a serial port. Choose the port of the tracer on the Config page.").arg(Where(f));
        case FailureKind::TracerRefused:
            return Sentence::tr(
                       "The tracer on %1 refused every request. Check the model and the line settings on the "
                       "Config page.")
                .arg(f.network ? Q(f.address) : Q(f.port));
        case FailureKind::MalformedShape:
            return Sentence::tr("The tracer sent a shape that does not fit its own format (driver: %1). Trace again.")
                .arg(Q(f.eventText));
        case FailureKind::NoModelChosen:
            return Sentence::tr("No tracer is chosen yet. Choose the model of your tracer on the Config page.");
        case FailureKind::Stopped:
            return Sentence::tr("Tracing stopped; the previous shape is kept.");
        case FailureKind::Other:
            break;
    }
    if (f.eventCode == 0) return Sentence::tr("The trace ended without a shape. The log above shows what happened.");
    // The driver's own words stay as they are, after the client's sentence.
    return Sentence::tr("The trace failed: %1 The log above shows what happened (driver: %2, %3).")
        .arg(EventSentence(f.eventCode, f.eventText), Q(f.eventText))
        .arg(f.eventCode);
}

}  // namespace lumetra
