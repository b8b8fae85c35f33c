#pragma once
// The link over a GT tracer's USB port (Port 93: GT3000 through the maker's
// library; Port 95: GT5000 through libusb). It keeps the link's trace file;
// for tracer type 46 every traced byte is first combined with 0x48 so the
// trace shows the plain data.
#include <atomic>
#include <memory>

#include "core/link.h"
#include "links/link_trace.h"
#include "links/usb/usb_port.h"

namespace ondex::usb {

class UsbLink final : public Link {
public:
    // Opens the port; a port that cannot open throws its error text as a
    // character string, as the trace thread reports it.
    explicit UsbLink(const LinkParams& params);
    // Over a port that is already open (tests).
    UsbLink(std::unique_ptr<UsbPort> port, std::uint8_t xorByte, int debugLevel);
    ~UsbLink() override;

    int ReadByte(std::uint8_t& byte) override;
    int Read(std::uint8_t* buffer, int n) override;
    int Write(const std::uint8_t* buffer, int n) override;
    bool SetTimeouts(int intervalMs, int tenths) override;
    void Purge() override {}
    void Cancel() override;

private:
    [[noreturn]] void Fail(const std::string& text);
    void TraceBytes(const std::uint8_t* data, int n);

    LinkTrace trace_;
    std::unique_ptr<UsbPort> port_;
    std::uint8_t xorByte_ = 0;
    // Set by Cancel from any thread: operations return at once from then on.
    // The port itself is closed by the destructor, on the thread that uses it.
    std::atomic<bool> cancelled_{false};
    int intervalMs_ = 0, tenths_ = 0;
};

}  // namespace ondex::usb
