#include "core/event_texts.h"

#include "ondex_events.h"

#include <algorithm>
#include <iterator>

namespace ondex {

namespace {

struct CodeText {
    int code;
    const char* text;
};

// Codes with one text wherever they are raised (ondex_events.h names the
// control's), and the usual text of the drivers' shared codes. Sorted by code.
constexpr CodeText kTexts[] = {
    {ONDEX_EVENT_JOB_FAILED, "Tracefunction stopped with error!"},
    {ONDEX_EVENT_OUTPUT_FAILED, "Tracefunction stopped with error -99!"},
    {ONDEX_EVENT_THREAD_ACTIVE, "Tracer thread already active."},
    {ONDEX_EVENT_FAILED, "Tracefunction stopped with error!"},
    {ONDEX_EVENT_FAILED_WITH_TEXT, "Tracefunction stopped with an error text."},
    {ONDEX_EVENT_INPUT_TOO_LONG, "Input string ecxeeds expected size."},
    {ONDEX_EVENT_OMA_NOT_AN_ANSWER, "RESPOND_PACKET expected ..."},
    {ONDEX_EVENT_OMA_NO_JOB, "ANS_JOB expected ..."},
    {ONDEX_EVENT_STOPPED, "Tracer stopped ."},
    {ONDEX_EVENT_LINK_ERROR, "Link error."},
    {ONDEX_EVENT_CANCELLED_AT_TRACER, "Tracing canceld."},
    {ONDEX_EVENT_IMPORT_FAILED, "ERROR -87."},
    {ONDEX_EVENT_CANCELLED, "Tracefunction cancled!"},
    {ONDEX_EVENT_TEST_MODE, "Test mode not supported."},
    {ONDEX_EVENT_UNSUPPORTED, "Unsupported tracertype."},
    {ONDEX_EVENT_THREAD_FAILED, "Creating of tracer-thread failed."},
    {ONDEX_EVENT_STARTED, "Tracer started"},
    {ONDEX_EVENT_THREAD_CREATED, "Tracer-thread created."},
    {ONDEX_EVENT_DRIVER_STARTED, "Driver created..."},
    {ONDEX_EVENT_OPENING_PORT, "Opening serial port."},
    {ONDEX_EVENT_PROMPT, "Please press <START> on tracer."},
    {ONDEX_EVENT_SUCCESS, "Data successfully received."},
    {ONDEX_EVENT_EARLIER_SUCCESS, "Data successfully received."},
    {ONDEX_EVENT_SESSION_END, "Port closed."},
    {ONDEX_EVENT_TEST_FILE_READ, "Read Test.oma ..."},
    {ONDEX_EVENT_STOP_STEP, "Stop() called."},
    {ONDEX_EVENT_INFO, "Information."},
    {ONDEX_EVENT_PROTOCOL_TRACE, "Protocol trace."},
    {ONDEX_EVENT_OMA_READER, "Generate OMA Reader."},
    {ONDEX_EVENT_OMA_READER_READY, "OMA Reader."},
    {ONDEX_EVENT_OMA_SCANNING, "Scanning OMA data ..."},
};

static_assert(std::is_sorted(std::begin(kTexts), std::end(kTexts),
                             [](const CodeText& a, const CodeText& b) { return a.code < b.code; }));

struct RangeText {
    int first, last;
    const char* text;
};

constexpr RangeText kRanges[] = {
    {10, 13, "Session step."},   {20, 29, "OMA message link."}, {30, 42, "Waiting for or reading the tracer's answer."},
    {50, 51, "Output builder."}, {200, 211, "LAN discovery."},  {ONDEX_EVENT_OMA_READER, 305, "OMA reader."},
};

}  // namespace

const char* EventText(int code) {
    const auto* it =
        std::lower_bound(std::begin(kTexts), std::end(kTexts), code, [](const CodeText& entry, int c) { return entry.code < c; });
    if (it != std::end(kTexts) && it->code == code) return it->text;
    for (const RangeText& r : kRanges) {
        if (code >= r.first && code <= r.last) return r.text;
    }
    // An integer a job threw comes to the host negated with this text.
    return code < 0 ? "Tracefunction stopped with error!" : "Unknown event code.";
}

}  // namespace ondex
