#include "core/event_sentence.h"

#include "core/trace_rules.h"

#include "ondex_events.h"

#include <QCoreApplication>

namespace lumetra {
namespace {

struct Sentence {
    Q_DECLARE_TR_FUNCTIONS(lumetra::EventSentence)
};

// The English source of the sentence; the codes are ondex_events.h's, where
// a protocol numbers its own steps inside a range.
const char* SourceOf(int code, std::string_view text) {
    switch (code) {
        case ONDEX_EVENT_STARTED:
            return QT_TRANSLATE_NOOP("lumetra::EventSentence", "The trace started.");
        case ONDEX_EVENT_THREAD_CREATED:
        case ONDEX_EVENT_DRIVER_STARTED:
            return QT_TRANSLATE_NOOP("lumetra::EventSentence", "The driver for the tracer started.");
        case ONDEX_EVENT_OPENING_PORT:
            return QT_TRANSLATE_NOOP("lumetra::EventSentence", "Opening the port.");
        case ONDEX_EVENT_PROMPT:
            return QT_TRANSLATE_NOOP("lumetra::EventSentence", "Start the trace on the tracer now.");
        case ONDEX_EVENT_SUCCESS:
            return QT_TRANSLATE_NOOP("lumetra::EventSentence", "The shape was received.");
        case ONDEX_EVENT_EARLIER_SUCCESS:
            if (EventDeliversShape(code, text)) return QT_TRANSLATE_NOOP("lumetra::EventSentence", "The shape was received.");
            break;
        case ONDEX_EVENT_SESSION_END:
            return QT_TRANSLATE_NOOP("lumetra::EventSentence", "The connection to the tracer was closed.");
        case ONDEX_EVENT_LAST_ANSWER_UNACKNOWLEDGED:
            return QT_TRANSLATE_NOOP("lumetra::EventSentence", "The tracer did not confirm the last answer; the shape is kept.");
        case ONDEX_EVENT_ACK_RECEIVED:
            return QT_TRANSLATE_NOOP("lumetra::EventSentence", "The tracer answered.");
        case ONDEX_EVENT_NAK_RECEIVED:
            return QT_TRANSLATE_NOOP("lumetra::EventSentence", "The tracer refused a message; it is sent again.");
        case ONDEX_EVENT_TEST_FILE_READ:
            return QT_TRANSLATE_NOOP("lumetra::EventSentence", "The shape was read from the test file.");
        case ONDEX_EVENT_BUILDER_CREATED:
        case ONDEX_EVENT_BUILDER_DONE:
            return QT_TRANSLATE_NOOP("lumetra::EventSentence", "The shape data are being prepared.");
        case ONDEX_EVENT_STOP_STEP:
            return QT_TRANSLATE_NOOP("lumetra::EventSentence", "Stopping the trace.");
        case ONDEX_EVENT_INFO:
            return QT_TRANSLATE_NOOP("lumetra::EventSentence", "Information from the driver.");
        case ONDEX_EVENT_THREAD_FAILED:
            return QT_TRANSLATE_NOOP("lumetra::EventSentence", "The trace could not be started.");
        case ONDEX_EVENT_UNSUPPORTED:
            return QT_TRANSLATE_NOOP("lumetra::EventSentence", "The driver does not know this tracer type or format.");
        case ONDEX_EVENT_TEST_MODE:
            return QT_TRANSLATE_NOOP("lumetra::EventSentence", "No port is set for this tracer.");
        case ONDEX_EVENT_CANCELLED:
        case ONDEX_EVENT_STOPPED:
            return QT_TRANSLATE_NOOP("lumetra::EventSentence", "The trace was stopped.");
        case ONDEX_EVENT_IMPORT_FAILED:
            return QT_TRANSLATE_NOOP("lumetra::EventSentence", "The shape data could not be read.");
        case ONDEX_EVENT_CANCELLED_AT_TRACER:
            return QT_TRANSLATE_NOOP("lumetra::EventSentence", "The trace was cancelled at the tracer.");
        case ONDEX_EVENT_LINK_ERROR:
            return QT_TRANSLATE_NOOP("lumetra::EventSentence", "The exchange with the tracer failed.");
        case ONDEX_EVENT_PORT_OPEN_FAILED:
            return QT_TRANSLATE_NOOP("lumetra::EventSentence", "The port could not be opened.");
        case ONDEX_EVENT_OMA_NO_JOB:
        case ONDEX_EVENT_OMA_NOT_AN_ANSWER:
            return QT_TRANSLATE_NOOP("lumetra::EventSentence", "The OMA data hold no shape.");
        case ONDEX_EVENT_INPUT_TOO_LONG:
            return QT_TRANSLATE_NOOP("lumetra::EventSentence", "The shape data are too long.");
        case ONDEX_EVENT_THREAD_ACTIVE:
            return QT_TRANSLATE_NOOP("lumetra::EventSentence", "A trace is already running.");
        case ONDEX_EVENT_OUTPUT_FAILED:
            return QT_TRANSLATE_NOOP("lumetra::EventSentence", "The shape could not be converted.");
        case ONDEX_EVENT_NO_TRACER_CONNECTED:
            return QT_TRANSLATE_NOOP("lumetra::EventSentence", "No tracer connected in time.");
        default:
            break;
    }
    if (code >= 10 && code <= 19) return QT_TRANSLATE_NOOP("lumetra::EventSentence", "A step of the exchange with the tracer.");
    if (code >= 20 && code <= 29) return QT_TRANSLATE_NOOP("lumetra::EventSentence", "A message to or from the tracer.");
    if (code >= 30 && code <= 42) return QT_TRANSLATE_NOOP("lumetra::EventSentence", "Waiting for the tracer.");
    if (code >= 200 && code <= 211) return QT_TRANSLATE_NOOP("lumetra::EventSentence", "Looking for tracers on the network.");
    if (code <= -200 && code >= -211)
        return QT_TRANSLATE_NOOP("lumetra::EventSentence", "The search for tracers on the network failed.");
    if (code >= 301 && code <= 305) return QT_TRANSLATE_NOOP("lumetra::EventSentence", "Reading OMA data.");
    if (code <= -301 && code >= -305) return QT_TRANSLATE_NOOP("lumetra::EventSentence", "The OMA data could not be read.");
    if (code < 0) return QT_TRANSLATE_NOOP("lumetra::EventSentence", "The trace ended with an error.");
    return QT_TRANSLATE_NOOP("lumetra::EventSentence", "Message from the driver.");
}

}  // namespace

QString EventSentence(int code, std::string_view text) { return Sentence::tr(SourceOf(code, text)); }

QString EventMemoLine(int code, std::string_view text) {
    QString driver = QString::fromStdString(MemoLine(code, text));
    const char* source = SourceOf(code, text);
    const QString sentence = Sentence::tr(source);
    // In English the driver's own words say it already.
    if (sentence == QLatin1String(source)) return driver;
    return sentence + QStringLiteral(" \u2014 ") + driver;
}

}  // namespace lumetra
