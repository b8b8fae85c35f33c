#include "links/posix/usb/gt5_port.h"

#include <libusb-1.0/libusb.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>

#include "core/files.h"

namespace ondex::usb {

namespace {

constexpr std::uint8_t kScramble = 0x48;
std::atomic<BulkOpener> g_opener{OpenLibusbDevice};

bool ParseIds(const char* text, std::uint16_t& vendor, std::uint16_t& product) {
    unsigned v = 0, p = 0;
    if (!text || std::sscanf(text, "%x:%x", &v, &p) != 2 || v > 0xFFFF || p > 0xFFFF) return false;
    vendor = static_cast<std::uint16_t>(v);
    product = static_cast<std::uint16_t>(p);
    return true;
}

class LibusbDevice final : public BulkDevice {
public:
    LibusbDevice(libusb_context* ctx, libusb_device_handle* handle, std::uint8_t in, std::uint8_t out)
        : ctx_(ctx), handle_(handle), in_(in), out_(out) {}
    ~LibusbDevice() override {
        libusb_release_interface(handle_, 0);
        libusb_close(handle_);
        libusb_exit(ctx_);
    }
    int ReadIn(std::uint8_t* buffer, int n, int timeoutMs, std::string& error) override {
        int moved = 0;
        const int rc = libusb_bulk_transfer(handle_, in_, buffer, n, &moved, static_cast<unsigned>(timeoutMs));
        // A time-out is no failure: what came before it counts.
        if (rc != 0 && rc != LIBUSB_ERROR_TIMEOUT) {
            error = libusb_strerror(rc);
            return -1;
        }
        return moved;
    }
    int WriteOut(const std::uint8_t* data, int n, std::string& error) override {
        int moved = 0;
        const int rc = libusb_bulk_transfer(handle_, out_, const_cast<std::uint8_t*>(data), n, &moved, 0);
        if (rc != 0) {
            error = libusb_strerror(rc);
            return -1;
        }
        return moved;
    }

private:
    libusb_context* ctx_;
    libusb_device_handle* handle_;
    std::uint8_t in_, out_;
};

}  // namespace

BulkOpener SetBulkOpener(BulkOpener opener) { return g_opener.exchange(opener ? opener : OpenLibusbDevice); }

std::unique_ptr<BulkDevice> OpenLibusbDevice(const UsbIds& ids, std::string& error, bool& notFound) {
    const std::uint16_t vendor = ids.vendor, product = ids.product;
    libusb_context* ctx = nullptr;
    // Without a working USB library no device can be found.
    if (libusb_init(&ctx) != 0) {
        notFound = true;
        return nullptr;
    }
    libusb_device** list = nullptr;
    const ssize_t count = libusb_get_device_list(ctx, &list);
    libusb_device* found = nullptr;
    for (ssize_t i = 0; i < count; ++i) {
        libusb_device_descriptor d{};
        if (libusb_get_device_descriptor(list[i], &d) == 0 && d.idVendor == vendor && d.idProduct == product) {
            found = libusb_ref_device(list[i]);
            break;
        }
    }
    if (list) libusb_free_device_list(list, 1);
    if (!found) {
        libusb_exit(ctx);
        notFound = true;
        return nullptr;
    }
    libusb_device_handle* handle = nullptr;
    const int opened = libusb_open(found, &handle);
    libusb_config_descriptor* config = nullptr;
    const int described = opened == 0 ? libusb_get_active_config_descriptor(found, &config) : -1;
    libusb_unref_device(found);
    const auto fail = [&](const char* text) -> std::unique_ptr<BulkDevice> {
        if (config) libusb_free_config_descriptor(config);
        if (handle) libusb_close(handle);
        libusb_exit(ctx);
        error = text;
        return nullptr;
    };
    if (opened != 0) return fail("USB Port open failed");
    libusb_set_auto_detach_kernel_driver(handle, 1);
    if (libusb_claim_interface(handle, 0) != 0) return fail("USB Port init failed");
    if (described != 0 || config->bNumInterfaces < 1 || config->interface[0].num_altsetting < 1)
        return fail("USB Query Interface failed");
    std::uint8_t in = 0xFF, out = 0xFF;
    const libusb_interface_descriptor& alt = config->interface[0].altsetting[0];
    for (int e = 0; e < alt.bNumEndpoints; ++e) {
        const libusb_endpoint_descriptor& ep = alt.endpoint[e];
        if ((ep.bmAttributes & LIBUSB_TRANSFER_TYPE_MASK) != LIBUSB_TRANSFER_TYPE_BULK) continue;
        ((ep.bEndpointAddress & 0x80) != 0 ? in : out) = ep.bEndpointAddress;
    }
    if (in == 0xFF || out == 0xFF) {
        libusb_release_interface(handle, 0);
        return fail("USB QueryPipe failed");
    }
    libusb_free_config_descriptor(config);
    return std::make_unique<LibusbDevice>(ctx, handle, in, out);
}

Gt5Port::Gt5Port(bool model46, bool logging, std::optional<UsbIds> ids)
    : model46_(model46),
      logging_(logging),
      collector_(model46 ? 0x1C ^ kScramble : 0x1C, model46 ? 0x1D ^ kScramble : 0x1D) {
    if (!ids) {
        ids = UsbIds{};
        // Ids that cannot be read name no device.
        if (const char* setting = std::getenv(kGt5IdVariable); setting && *setting && !ParseIds(setting, ids->vendor, ids->product)) {
            notFound_ = true;
            return;
        }
    }
    std::string error;
    device_ = g_opener.load()(*ids, error, notFound_);
    if (!device_) {
        if (!notFound_) SetError(error);
        return;
    }
    ok_ = true;
}

Gt5Port::~Gt5Port() { Close(); }

void Gt5Port::Close() { device_.reset(); }

int Gt5Port::Read(std::uint8_t* buffer, int n) {
    if (!device_ || n <= 0) return 0;
    std::string error;
    const int k = device_->ReadIn(buffer, n, kGt5ReadTimeoutMs, error);
    if (k < 0) {
        SetError(error);
        return 0;
    }
    return k;
}

int Gt5Port::WriteRaw(const std::uint8_t* data, int n) {
    if (!device_) return 0;
    std::string error;
    const int k = device_->WriteOut(data, n, error);
    if (k < 0) {
        SetError(error);
        return 0;
    }
    return k;
}

void Gt5Port::Log(const std::string& lines) const {
    if (!logging_) return;
    if (std::FILE* f = std::fopen(StatePath(kGt5SendLog).c_str(), "ab+")) {
        std::fputs(lines.c_str(), f);
        std::fclose(f);
    }
}

int Gt5Port::Write(const std::uint8_t* data, int n) {
    const auto o = collector_.Push(std::string_view(reinterpret_cast<const char*>(data), static_cast<std::size_t>(n > 0 ? n : 0)));
    if (o.step == SendCollector::Step::Nothing) return 0;
    std::string lines = std::string("Send called\r\n") + (model46_ ? "HOYA2\r\n" : "OMA\r\n");
    switch (o.step) {
        case SendCollector::Step::Started: lines += "Start new send buffer.\r\n"; break;
        case SendCollector::Step::SentAtOnce: lines += "No OMA_FS at pos 0.\r\nWrite data.\r\n"; break;
        case SendCollector::Step::Appended: lines += "Append data to send buffer and wait.\r\n"; break;
        default: lines += "Append data to send buffer and write.\r\n"; break;
    }
    Log(lines);
    int sent = 0;
    if (!o.send.empty()) sent = WriteRaw(reinterpret_cast<const std::uint8_t*>(o.send.data()), static_cast<int>(o.send.size()));
    return CollectedCount(o, n, sent);
}

}  // namespace ondex::usb
