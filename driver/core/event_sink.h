#pragma once
#include <string>

namespace ondex {

class TRACER;

// What drivers and builders see of the control: the two ways an event reaches
// the host, and what the host said about the job's links. Texts are 8-bit
// (Windows-1252), as everywhere inside the driver.
class EventSink {
public:
    virtual ~EventSink() = default;
    // Any thread: queued and raised later on the host's thread, in posting order.
    virtual void PostTraceEvent(int code, const std::string& text) = 0;
    // Host thread only: logged and raised at once.
    virtual void FireTraceEvent(int code, const std::string& text) = 0;
    // Any thread: where port `port` is, as the host's connection text ("" when
    // it said nothing).
    virtual std::string PortConnection(int port) const {
        (void)port;
        return {};
    }
    // Any thread: the file the host asked the job's link to be recorded into ("" for none).
    virtual std::string RecordPath() const { return {}; }
    // Any thread: a link failed to open; `osError` is the operating system's
    // error behind it (0: none).
    virtual void LinkOpenFailed(int osError) { (void)osError; }
    // The job of `driver` has its data complete and writes them no more:
    // called on the job's thread right before it posts its success.
    virtual void CommitData(const TRACER& /*driver*/) {}
};

}  // namespace ondex
