// The GT5000 on Linux: the first device with the vendor and product ids of
// the host's connection, else of the setting BRELOONDEX_GT5_USB_ID, else the
// default ones, through libusb.
#include <libusb-1.0/libusb.h>

#include <cstdio>
#include <cstdlib>

#include "links/usb/gt5_port.h"

namespace ondex::usb {

namespace {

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

std::unique_ptr<BulkDevice> OpenPlatformDevice(const std::optional<UsbIds>& ids, std::string& error, bool& notFound) {
    UsbIds wanted;
    if (ids) {
        wanted = *ids;
    } else if (const char* setting = std::getenv(kGt5IdVariable);
               setting && *setting && !ParseIds(setting, wanted.vendor, wanted.product)) {
        // Ids that cannot be read name no device.
        notFound = true;
        return nullptr;
    }
    const std::uint16_t vendor = wanted.vendor, product = wanted.product;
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

}  // namespace ondex::usb
