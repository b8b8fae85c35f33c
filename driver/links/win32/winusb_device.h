#pragma once
// The GT5000 through WinUSB, once the device search has found its path. The
// WinUSB calls are handed in as bound from winusb.dll, so that tests can play
// the device's side.
#include <windows.h>
#include <winusb.h>

#include <memory>
#include <string>

#include "links/usb/dynamic_library.h"
#include "links/usb/gt5_port.h"

namespace ondex::usb {

// The entry points the port binds from winusb.dll, by name.
struct WinUsbCalls {
    decltype(&WinUsb_Initialize) initialize = nullptr;
    decltype(&WinUsb_Free) free = nullptr;
    decltype(&WinUsb_QueryInterfaceSettings) queryInterfaceSettings = nullptr;
    decltype(&WinUsb_QueryPipe) queryPipe = nullptr;
    decltype(&WinUsb_ReadPipe) readPipe = nullptr;
    decltype(&WinUsb_WritePipe) writePipe = nullptr;
    decltype(&WinUsb_SetPipePolicy) setPipePolicy = nullptr;
};

// Binds every one of them; false when one is missing.
bool BindWinUsb(const DynamicLibrary& library, WinUsbCalls& calls);

// Opens the device at `path` for shared overlapped use, initialises WinUSB
// on it, takes the bulk pipes of interface 0 (the in pipe has bit 7 set) and
// gives the in pipe its time-out. Null with the failing step's text in
// `error`; nothing stays open then. `library` (may be null) is released with
// the device.
std::unique_ptr<BulkDevice> OpenWinUsbDevice(const std::string& path, const WinUsbCalls& calls,
                                             std::unique_ptr<DynamicLibrary> library, std::string& error);

// The system's message text for an error number, without the line end.
std::string SystemMessage(DWORD code);

}  // namespace ondex::usb
