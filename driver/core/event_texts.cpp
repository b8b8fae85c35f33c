#include "core/event_texts.h"

#include <algorithm>
#include <iterator>

namespace ondex {

namespace {

struct CodeText {
    int code;
    const char* text;
};

// Codes with one text wherever they are raised, and the usual text of the
// drivers' shared codes. Sorted by code.
constexpr CodeText kTexts[] = {
    {-999, "Tracefunction stopped with error!"},
    {-998, "Tracefunction stopped with error -99!"},
    {-993, "Tracer thread already active."},
    {-444, "Tracefunction stopped with error!"},
    {-443, "Tracefunction stopped with an error text."},
    {-310, "Input string ecxeeds expected size."},
    {-305, "RESPOND_PACKET expected ..."},
    {-304, "ANS_JOB expected ..."},
    {-123, "Tracer stopped ."},
    {-99, "Link error."},
    {-98, "Tracing canceld."},
    {-87, "ERROR -87."},
    {-9, "Tracefunction cancled!"},
    {-3, "Test mode not supported."},
    {-2, "Unsupported tracertype."},
    {-1, "Creating of tracer-thread failed."},
    {0, "Tracer started"},
    {1, "Tracer-thread created."},
    {2, "Driver created..."},
    {5, "Opening serial port."},
    {8, "Please press <START> on tracer."},
    {9, "Data successfully received."},
    {19, "Port closed."},
    {42, "Read Test.oma ..."},
    {98, "Stop() called."},
    {99, "Information."},
    {199, "Protocol trace."},
    {301, "Generate OMA Reader."},
    {302, "OMA Reader."},
    {303, "Scanning OMA data ..."},
};

static_assert(std::is_sorted(std::begin(kTexts), std::end(kTexts),
                             [](const CodeText& a, const CodeText& b) { return a.code < b.code; }));

struct RangeText {
    int first, last;
    const char* text;
};

constexpr RangeText kRanges[] = {
    {10, 13, "Session step."},
    {20, 29, "OMA message link."},
    {30, 42, "Waiting for or reading the tracer's answer."},
    {50, 51, "Output builder."},
    {200, 211, "LAN discovery."},
    {301, 305, "OMA reader."},
};

}  // namespace

const char* EventText(int code) {
    const auto* it = std::lower_bound(std::begin(kTexts), std::end(kTexts), code,
                                      [](const CodeText& entry, int c) { return entry.code < c; });
    if (it != std::end(kTexts) && it->code == code) return it->text;
    for (const RangeText& r : kRanges) {
        if (code >= r.first && code <= r.last) return r.text;
    }
    // An integer a job threw comes to the host negated with this text.
    return code < 0 ? "Tracefunction stopped with error!" : "Unknown event code.";
}

}  // namespace ondex
