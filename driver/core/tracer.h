#pragma once
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "core/link.h"
#include "core/shape_record.h"
#include "ondex_events.h"

namespace ondex {

class EventSink;

// Size of every driver's and builder's data buffer.
inline constexpr int kBufferSize = 50000;
// Result and thrown code of a job ended by Stop.
inline constexpr int kCancelCode = -9;

// Abstract base of every device driver and every output builder.
// Virtual operations keep this order: destructor, GetShape, Trace, LoadShape,
// Build, Notify; OMA drivers add theirs after these.
class TRACER {
public:
    TRACER();
    virtual ~TRACER();
    TRACER(const TRACER&) = delete;
    TRACER& operator=(const TRACER&) = delete;

    // Drivers: fill the record, 0 = success. Builders: -1.
    virtual int GetShape(ShapeRecord& shape) = 0;
    // Drivers: the whole device job on the trace thread: 0 success, -9
    // cancelled, other negative values errors. Builders: -1.
    virtual int Trace() = 0;
    // Builders remember the record for Build.
    virtual void LoadShape(const ShapeRecord& shape);
    // Builders write their output into buf/len; 0 = success.
    virtual int Build();
    // Device drivers post the event to the control when they know it. After a
    // stop request only negative codes (failures, the end) are posted. A
    // success (9) commits the job's data first: drivers report it once their
    // data are complete and change them no more.
    virtual void Notify(int code, const std::string& text);

    void SetParams(int port, int rate, int charLength, int parity, int stopLength, int flowCtrl, std::uint32_t ipAddress,
                   std::uint32_t ipPort);
    // Reports 5 "Opening serial port.", creates the link (where the host's
    // connection for the port says, else as the port number says), holds its
    // reads to the job's wait limit (BoundedLink) and keeps it in `link`. Throws whatever the link throws, after telling the
    // control why it failed; nothing is stored then. When a stop
    // was requested before or while the link opened, the link is closed again
    // and the cancel code is thrown.
    Link* OpenLink();
    // Cancels and destroys the link; errors are swallowed.
    void CloseLink();
    // Ends a blocked link operation from another thread (the control's Stop).
    void CancelLink();
    // Sets stopRequest and cancels the link (the control's Stop).
    void RequestStop();

    int port = 1;
    int rate = 9600;
    int charLength = 8;
    int parity = 0;
    int stopLength = 0;
    int flowCtrl = 1;
    std::uint32_t ipAddress = 0;
    std::uint32_t ipPort = 0;
    std::unique_ptr<Link> link;
    bool testMode = false;
    std::unique_ptr<std::uint8_t[]> buf;
    int len = 0;
    int tracerType = -1;
    bool dataValid = false;
    int debugLevel = 0;
    std::atomic<bool> stopRequest{false};
    EventSink* window = nullptr;

private:
    // Guards `link` between the trace thread replacing it and Stop cancelling it.
    std::mutex linkMutex_;
};

}  // namespace ondex
