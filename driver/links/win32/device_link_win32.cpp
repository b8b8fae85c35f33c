#include <cstdio>
#include <string>

#include "core/files.h"
#include "links/device_link.h"
#include "links/link_trace.h"
#include "links/serial_link.h"
#include "links/tcp_link.h"

namespace ondex {
namespace {

// The USB tracers need the maker's library or a WinUSB device, neither of
// which this build carries: opening fails as it does when they are missing.
[[noreturn]] void FailUsb(const LinkParams& params, Connection::Kind kind) {
    LinkTrace trace;
    if (params.debugLevel > 0) {
        trace.Open();
        trace.Text("Kelvosio open\r\n");
    }
    const bool gt3 = kind == Connection::Kind::Gt3;
    const char* text = gt3 ? "GT3_USB.DLL not found" : "Can't create usb driver5";
    if (gt3) {
        if (std::FILE* f = std::fopen(StatePath("USB_LastError.log").c_str(), "w+")) {
            std::fprintf(f, "%s\r\n", text);
            std::fclose(f);
        }
    }
    trace.Text(std::string("ERROR:") + text + "\r\n");
    trace.Close();
    throw LinkOpenFailure(text);
}

}  // namespace

std::unique_ptr<Link> OpenDeviceLink(const LinkParams& params) {
    const Connection::Kind kind = LinkKindOf(params);
    switch (kind) {
        case Connection::Kind::Serial: return std::make_unique<SerialLink>(params);
        case Connection::Kind::Tcp: return std::make_unique<TcpLink>(params);
        case Connection::Kind::Usb:
        case Connection::Kind::Gt3: break;
    }
    FailUsb(params, kind);
}

}  // namespace ondex
