#include "links/usb/usb_link.h"

#include <string>
#include <vector>

#include "breloondex.h"
#include "core/registry.h"
#include "links/connection.h"
#include "links/usb/gt3_port.h"
#include "links/usb/gt5_port.h"

namespace ondex::usb {

namespace {
constexpr std::uint8_t kModel46Xor = 0x48;
constexpr char kNoGt3[] = "Can't create usb driver3";
constexpr char kNoGt5[] = "Can't create usb driver5";
}  // namespace

UsbLink::UsbLink(const LinkParams& params) {
    if (params.debugLevel > 0) {
        trace_.Open();
        trace_.Text("Kelvosio open\r\n");
    }
    const std::optional<Connection> named = NamedConnection(params);
    if (named ? named->kind == Connection::Kind::Gt3 : params.port == ONDEX_PORT_USB_GT3) {
        auto port = std::make_unique<Gt3Port>(named ? named->path : std::string());
        if (trace_.IsOpen() && !port->LibraryPath().empty()) trace_.Text("GT3 library " + port->LibraryPath() + "\r\n");
        if (!port->ok()) Fail(port->errorText());
        port_ = std::move(port);
        return;
    }
    const bool scrambled = TracerTypeHas(params.tracerType, kScrambledWire);
    std::optional<UsbIds> ids;
    if (named) ids = UsbIds{named->vendor, named->product};
    auto port = std::make_unique<Gt5Port>(scrambled, params.debugLevel > 0, ids);
    if (port->notFound()) {
        trace_.Close();
        throw LinkOpenFailure(kNoGt5);
    }
    if (!port->ok()) Fail(port->errorText());
    if (scrambled) xorByte_ = kModel46Xor;
    port_ = std::move(port);
}

UsbLink::UsbLink(std::unique_ptr<UsbPort> port, std::uint8_t xorByte, int debugLevel)
    : port_(std::move(port)), xorByte_(xorByte) {
    if (debugLevel > 0) {
        trace_.Open();
        trace_.Text("Kelvosio open\r\n");
    }
    if (!port_) {
        trace_.Close();
        throw LinkOpenFailure(kNoGt3);
    }
}

void UsbLink::Fail(const std::string& text) {
    trace_.Text("ERROR:" + text + "\r\n");
    trace_.Close();
    throw LinkOpenFailure(text);
}

UsbLink::~UsbLink() {
    if (trace_.IsOpen()) {
        trace_.Text("\r\nClose KelvoSio");
        trace_.Close();
    }
    if (port_) port_->Close();
}

void UsbLink::TraceBytes(const std::uint8_t* data, int n) {
    if (!trace_.MaybeOpen() || n <= 0) return;
    std::vector<std::uint8_t> plain(data, data + n);
    for (std::uint8_t& b : plain) b ^= xorByte_;
    trace_.Bytes(plain.data(), plain.size());
}

int UsbLink::ReadByte(std::uint8_t& byte) { return Read(&byte, 1) == 1 ? 1 : -1; }

int UsbLink::Read(std::uint8_t* buffer, int n) {
    if (!port_ || n <= 0 || cancelled_) return 0;
    const int k = port_->Read(buffer, n);
    TraceBytes(buffer, k);
    return k;
}

int UsbLink::Write(const std::uint8_t* buffer, int n) {
    if (!port_ || cancelled_) return 0;
    TraceBytes(buffer, n);
    return port_->Write(buffer, n);
}

bool UsbLink::SetTimeouts(int intervalMs, int tenths) {
    intervalMs_ = intervalMs;
    tenths_ = tenths;
    return true;
}

void UsbLink::Cancel() {
    if (cancelled_.exchange(true)) return;
    trace_.Text("\r\nCancel IO");
    trace_.Close();
}

}  // namespace ondex::usb
