// The GT5000 on Windows: the first present device interface of the tracer's
// class (with the connection's vendor and product ids when it names them),
// found through the setup API and opened with WinUSB. setupapi.dll
// and winusb.dll are loaded by name when a job needs them.
#include <windows.h>
#include <setupapi.h>

#include <cctype>
#include <cstdint>
#include <cstdio>

#include "links/usb/gt5_port.h"
#include "links/win32/winusb_device.h"

namespace ondex::usb {

namespace {

// The device interface class the tracer's driver package registers.
constexpr GUID kGt5InterfaceClass = {0xB0338170, 0xCECD, 0x4A46, {0xB5, 0xDE, 0x49, 0xB8, 0x5C, 0xBA, 0xC0, 0xC5}};
constexpr std::size_t kMaxPathChars = 1023;

// Whether a device path names these ids: a USB device's path holds
// "vid_vvvv&pid_pppp", in either case.
bool PathHasIds(std::string path, const UsbIds& ids) {
    char wanted[24];
    std::snprintf(wanted, sizeof wanted, "vid_%04x&pid_%04x", static_cast<unsigned>(ids.vendor),
                  static_cast<unsigned>(ids.product));
    for (char& c : path) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return path.find(wanted) != std::string::npos;
}

// The device path of the first present GT5000 (with the ids, when given), or
// empty.
std::string FindDevicePath(const std::optional<UsbIds>& ids) {
    auto setupapi = DynamicLibrary::Load("setupapi.dll");
    decltype(&SetupDiGetClassDevsA) getClassDevs = nullptr;
    decltype(&SetupDiEnumDeviceInterfaces) enumInterfaces = nullptr;
    decltype(&SetupDiGetDeviceInterfaceDetailA) getDetail = nullptr;
    decltype(&SetupDiDestroyDeviceInfoList) destroyList = nullptr;
    if (!setupapi || !setupapi->Bind("SetupDiGetClassDevsA", getClassDevs) ||
        !setupapi->Bind("SetupDiEnumDeviceInterfaces", enumInterfaces) ||
        !setupapi->Bind("SetupDiGetDeviceInterfaceDetailA", getDetail) ||
        !setupapi->Bind("SetupDiDestroyDeviceInfoList", destroyList)) {
        return {};
    }
    HDEVINFO set = getClassDevs(&kGt5InterfaceClass, nullptr, nullptr, DIGCF_PRESENT | DIGCF_DEVICEINTERFACE);
    if (set == INVALID_HANDLE_VALUE) return {};
    std::string path;
    SP_DEVICE_INTERFACE_DATA data{};
    data.cbSize = sizeof data;
    for (DWORD index = 0; path.empty() && enumInterfaces(set, nullptr, &kGt5InterfaceClass, index, &data); ++index) {
        // The detail record with room for the longest path taken.
        struct {
            SP_DEVICE_INTERFACE_DETAIL_DATA_A head;
            char rest[kMaxPathChars];
        } detail{};
        detail.head.cbSize = sizeof detail.head;
        if (getDetail(set, &data, &detail.head, sizeof detail, nullptr, nullptr) &&
            (!ids || PathHasIds(detail.head.DevicePath, *ids))) {
            path = detail.head.DevicePath;
        }
    }
    destroyList(set);
    return path;
}

class WinUsbDevice final : public BulkDevice {
public:
    WinUsbDevice(std::unique_ptr<DynamicLibrary> library, const WinUsbCalls& calls, HANDLE file, WINUSB_INTERFACE_HANDLE usb,
                 UCHAR in, UCHAR out)
        : library_(std::move(library)), calls_(calls), file_(file), usb_(usb), in_(in), out_(out) {}
    ~WinUsbDevice() override {
        calls_.free(usb_);
        CloseHandle(file_);
    }
    // The time-out is the in pipe's, set when the device was opened.
    int ReadIn(std::uint8_t* buffer, int n, int, std::string& error) override {
        ULONG moved = 0;
        if (!calls_.readPipe(usb_, in_, buffer, static_cast<ULONG>(n), &moved, nullptr)) {
            const DWORD code = GetLastError();
            // A time-out is no failure: what came before it counts.
            if (code != ERROR_SEM_TIMEOUT) {
                error = SystemMessage(code);
                return -1;
            }
        }
        return static_cast<int>(moved);
    }
    int WriteOut(const std::uint8_t* data, int n, std::string& error) override {
        ULONG moved = 0;
        if (!calls_.writePipe(usb_, out_, const_cast<UCHAR*>(data), static_cast<ULONG>(n), &moved, nullptr)) {
            error = SystemMessage(GetLastError());
            return -1;
        }
        return static_cast<int>(moved);
    }

private:
    std::unique_ptr<DynamicLibrary> library_;  // released last
    WinUsbCalls calls_;
    HANDLE file_;
    WINUSB_INTERFACE_HANDLE usb_;
    UCHAR in_, out_;
};

}  // namespace

std::string SystemMessage(DWORD code) {
    char* text = nullptr;
    const DWORD n = FormatMessageA(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                                   nullptr, code, 0, reinterpret_cast<char*>(&text), 0, nullptr);
    std::string message = n > 0 ? std::string(text, n) : "system error " + std::to_string(code);
    LocalFree(text);
    while (!message.empty() && (message.back() == '\n' || message.back() == '\r' || message.back() == ' ')) {
        message.pop_back();
    }
    return message;
}

bool BindWinUsb(const DynamicLibrary& library, WinUsbCalls& calls) {
    return library.Bind("WinUsb_Initialize", calls.initialize) && library.Bind("WinUsb_Free", calls.free) &&
           library.Bind("WinUsb_QueryInterfaceSettings", calls.queryInterfaceSettings) &&
           library.Bind("WinUsb_QueryPipe", calls.queryPipe) && library.Bind("WinUsb_ReadPipe", calls.readPipe) &&
           library.Bind("WinUsb_WritePipe", calls.writePipe) && library.Bind("WinUsb_SetPipePolicy", calls.setPipePolicy);
}

std::unique_ptr<BulkDevice> OpenWinUsbDevice(const std::string& path, const WinUsbCalls& calls,
                                             std::unique_ptr<DynamicLibrary> library, std::string& error) {
    HANDLE file = CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OVERLAPPED, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        error = "USB Port open failed";
        return nullptr;
    }
    WINUSB_INTERFACE_HANDLE usb = nullptr;
    if (!calls.initialize(file, &usb)) {
        CloseHandle(file);
        error = "USB Port init failed";
        return nullptr;
    }
    const auto fail = [&](const char* text) -> std::unique_ptr<BulkDevice> {
        calls.free(usb);
        CloseHandle(file);
        error = text;
        return nullptr;
    };
    USB_INTERFACE_DESCRIPTOR interface {};
    if (!calls.queryInterfaceSettings(usb, 0, &interface)) return fail("USB Query Interface failed");
    UCHAR in = 0xFF, out = 0xFF;
    for (UCHAR i = 0; i < interface.bNumEndpoints; ++i) {
        WINUSB_PIPE_INFORMATION pipe{};
        if (!calls.queryPipe(usb, 0, i, &pipe) || pipe.PipeType != UsbdPipeTypeBulk) continue;
        ((pipe.PipeId & 0x80) != 0 ? in : out) = pipe.PipeId;
    }
    if (in == 0xFF || out == 0xFF) return fail("USB QueryPipe failed");
    ULONG timeout = kGt5ReadTimeoutMs;
    calls.setPipePolicy(usb, in, PIPE_TRANSFER_TIMEOUT, sizeof timeout, &timeout);
    return std::make_unique<WinUsbDevice>(std::move(library), calls, file, usb, in, out);
}

std::unique_ptr<BulkDevice> OpenPlatformDevice(const std::optional<UsbIds>& ids, std::string& error, bool& notFound) {
    const std::string path = FindDevicePath(ids);
    if (path.empty()) {
        notFound = true;
        return nullptr;
    }
    auto winusb = DynamicLibrary::Load("winusb.dll");
    if (!winusb) {
        error = "winusb.dll not found";
        return nullptr;
    }
    WinUsbCalls calls;
    if (!BindWinUsb(*winusb, calls)) {
        error = "winusb.DLL init failed";
        return nullptr;
    }
    return OpenWinUsbDevice(path, calls, std::move(winusb), error);
}

}  // namespace ondex::usb
