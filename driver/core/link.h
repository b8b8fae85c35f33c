#pragma once
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "core/driver_error.h"

namespace ondex {

// The driver error of a failed link operation. code: negative own codes, a
// negated socket error, or the system error number; port: the COM number or
// the TCP step; kind: 1 open, 2 reading line settings, 3 configuring, 6 write,
// 7 read; osError: the operating system's error behind the failure (errno,
// or the Win32 or Winsock error), 0 when there is none.
struct KelvosioError : DriverError {
    KelvosioError(int code_, int port_, int kind_, int osError_ = 0)
        : DriverError(Source::Link, code_, {}), port(port_), kind(kind_), osError(osError_) {}
    int port;
    int kind;
    int osError;
};

// A link that could not be opened, described by a text (the USB ports: a
// missing library or device; a serial path that is no device). Vendor
// dialogues report it as any failure with a text; the OMA drivers leave it to
// the trace thread, which reports the text itself. osError is the system's
// error for the port where there is one (hosts read it as the open's error).
struct LinkOpenFailure : DriverError {
    explicit LinkOpenFailure(std::string text_, int osError_ = 0)
        : DriverError(Source::Text, 0, std::move(text_)), osError(osError_) {}
    int osError;
};

// The stop request of the job a link belongs to, as the link sees it: links
// that wait while they open (a connect, the passive wait for the tracer) poll
// it and give up once it is set. It refers to the driver's own flag, which
// outlives the link the driver owns; an empty token is never set.
class CancelToken {
public:
    CancelToken() = default;
    explicit CancelToken(const std::atomic<bool>& flag) : flag_(&flag) {}
    bool Requested() const { return flag_ && flag_->load(); }

private:
    const std::atomic<bool>* flag_ = nullptr;
};

// Everything a link needs to open itself, as the driver hands it over.
struct LinkParams {
    int port = 1;
    int rate = 9600;
    int charLength = 8;
    std::uint8_t parity = 0;
    std::uint8_t stopLength = 0;
    std::uint8_t flowCtrl = 0;
    std::uint32_t ipAddress = 0;
    std::uint32_t ipPort = 0;
    int tracerType = -1;
    int debugLevel = 0;
    CancelToken cancel;
    // Where the port is when the host said so, as its connection text ("" for
    // none: the port number and the IP settings decide). The links read it.
    std::string connection;
    // The file the host asked the job's link to be recorded into ("" for none).
    std::string recordPath;
};

// The blocking byte link every protocol talks through; protocol code never
// knows whether a serial port, a TCP connection or a USB device is behind it.
// All operations run on the trace thread except Cancel, which may be called
// from any thread to end a blocked read or write at once.
class Link {
public:
    virtual ~Link() = default;
    // 1 when a byte came within the read time-out, -1 otherwise.
    virtual int ReadByte(std::uint8_t& byte) = 0;
    // Bytes read, fewer than n (down to 0) when the read time-out passed first.
    virtual int Read(std::uint8_t* buffer, int n) = 0;
    // Returns 1; throws KelvosioError on failure.
    virtual int Write(const std::uint8_t* buffer, int n) = 0;
    int WriteString(const std::string& text) {
        return Write(reinterpret_cast<const std::uint8_t*>(text.data()), static_cast<int>(text.size()));
    }
    // Read time-out: intervalMs between bytes, tenths * 100 ms in all.
    virtual bool SetTimeouts(int intervalMs, int tenths) = 0;
    virtual void Purge() = 0;
    virtual void Cancel() = 0;
    // Marks the end of a message. A USB link sends one transfer per message
    // here; serial and TCP links have sent every byte already.
    virtual void Flush() {}
};

// Creates the link for a driver. The default opens a real device link (the
// catalog's); tests replace it with an in-memory peer.
using LinkFactory = std::function<std::unique_ptr<Link>(const LinkParams&)>;

// Replaces the process-wide factory; returns the previous one. An empty
// factory restores the default.
LinkFactory SetLinkFactory(LinkFactory factory);
std::unique_ptr<Link> CreateLink(const LinkParams& params);

}  // namespace ondex
