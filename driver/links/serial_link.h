#pragma once
#include <string>

#include "links/kelvosio.h"
#ifndef _WIN32
#include "links/posix/unique_fd.h"
#endif

namespace ondex {

// The link over a serial line: the device of the host's serial connection
// for the port, else the port number's own device (SerialDevicePath), opened
// for exclusive use with the line settings of the parameters.
// - POSIX (posix/serial_link_posix.cpp): the terminal polled together with
//   an eventfd; codes are errno values.
// - Win32 (win32/serial_link_win32.cpp): the COM port opened for overlapped
//   use, waited on together with a cancel event; codes are Win32 errors.
class SerialLink final : public Kelvosio {
public:
    explicit SerialLink(const LinkParams& params);
    ~SerialLink() override;

    int Write(const std::uint8_t* buffer, int n) override;
    void Purge() override;
    void Cancel() override;
    bool Connected() override;

private:
    int ReadLocked(std::uint8_t* buffer, int n) override;
    bool ApplyTimeouts() override;
    [[noreturn]] void FailOpen(const std::string& traceLine, int code, int kind, int osError);

#ifdef _WIN32
    void CloseAll();
    LinkWait WaitFor(void* event, int timeoutMs);

    void* handle_ = nullptr;  // the COM port (HANDLE), null when closed
    void* readEvent_ = nullptr;  // overlapped read
    void* writeEvent_ = nullptr;  // overlapped write
    void* cancelEvent_ = nullptr;  // set by Cancel
#else
    void RaiseModemLines();

    UniqueFd fd_;
    UniqueFd cancelFd_;
#endif
};

// The device of COM port n when the host named none: on POSIX the value of
// BRELOONDEX_COM<n> when set, else /dev/ttyS<n-1>; on Windows \\.\COM<n>.
std::string SerialDevicePath(int port);

}  // namespace ondex
