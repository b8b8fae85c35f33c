#pragma once
// The GT5000's USB port: interface 0 of the tracer, its bulk in and out
// endpoints, and a 1000 ms time-out on the in pipe. The platform finds the
// device: on Linux through libusb by the vendor and product ids of the host's
// connection ("usb:VID:PID"), else of the setting BRELOONDEX_GT5_USB_ID
// ("vvvv:pppp", hex), else 1047:0101; on Windows through the setup API by the
// tracer's device interface class (and the connection's ids when it gives
// them), opened with WinUSB.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "links/usb/usb_port.h"

namespace ondex::usb {

// The id setting and the default ids serve Linux only.
inline constexpr char kGt5IdVariable[] = "BRELOONDEX_GT5_USB_ID";
inline constexpr std::uint16_t kGt5DefaultVendor = 0x1047, kGt5DefaultProduct = 0x0101;
inline constexpr int kGt5ReadTimeoutMs = 1000;
inline constexpr char kGt5SendLog[] = "USB5_Send.log";

// The device under the port: bulk transfers on the endpoints found at open.
// Returns the bytes moved, or -1 with a message in `error`. A read ends after
// timeoutMs at most (WinUSB keeps it on the pipe, set when it was opened).
class BulkDevice {
public:
    virtual ~BulkDevice() = default;
    virtual int ReadIn(std::uint8_t* buffer, int n, int timeoutMs, std::string& error) = 0;
    virtual int WriteOut(const std::uint8_t* data, int n, std::string& error) = 0;
};

struct UsbIds {
    std::uint16_t vendor = kGt5DefaultVendor;
    std::uint16_t product = kGt5DefaultProduct;
};

// Opens the device with the ids (none: the platform's choice): nullptr with
// the failing step's text in `error`, or `notFound` set when no such device
// is plugged in.
using BulkOpener = std::unique_ptr<BulkDevice> (*)(const std::optional<UsbIds>& ids, std::string& error, bool& notFound);

// The platform's opener of the real device.
std::unique_ptr<BulkDevice> OpenPlatformDevice(const std::optional<UsbIds>& ids, std::string& error, bool& notFound);

// Replaces the opener (tests); returns the previous one.
BulkOpener SetBulkOpener(BulkOpener opener);

class Gt5Port final : public UsbPort {
public:
    // Without ids: the platform's choice (see above).
    Gt5Port(bool model46, bool logging, std::optional<UsbIds> ids = std::nullopt);
    ~Gt5Port() override;
    // No device with the ids: the link fails with "Can't create usb driver5".
    bool notFound() const { return notFound_; }
    void Close() override;
    int Read(std::uint8_t* buffer, int n) override;
    int Write(const std::uint8_t* data, int n) override;
    int WriteRaw(const std::uint8_t* data, int n);

private:
    void Log(const std::string& lines) const;

    std::unique_ptr<BulkDevice> device_;
    bool model46_, logging_, notFound_ = false;
    SendCollector collector_;
};

}  // namespace ondex::usb
