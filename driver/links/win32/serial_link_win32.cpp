#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "links/connection.h"
#include "links/serial_link.h"
#include "breloondex.h"

namespace ondex {
namespace {

constexpr DWORD kBufferBytes = 8192;
constexpr WORD kFlowLimit = 4000;

// Line settings of the link: everything the device control block holds.
bool MakeDcb(const LinkParams& params, DCB& dcb) {
    if (params.parity > 4 || params.stopLength > 2) return false;
    dcb.DCBlength = sizeof dcb;
    dcb.BaudRate = static_cast<DWORD>(params.rate);
    dcb.ByteSize = static_cast<BYTE>(params.charLength);
    dcb.Parity = params.parity;  // NOPARITY, ODDPARITY, EVENPARITY, MARKPARITY, SPACEPARITY
    dcb.StopBits = params.stopLength;  // ONESTOPBIT, ONE5STOPBITS, TWOSTOPBITS
    dcb.fBinary = TRUE;
    dcb.fParity = params.parity != 0;
    dcb.fTXContinueOnXoff = TRUE;
    dcb.fErrorChar = FALSE;
    dcb.fNull = FALSE;
    dcb.fAbortOnError = FALSE;
    dcb.fDsrSensitivity = FALSE;
    const bool dsr = params.flowCtrl & 0x01;
    const bool cts = params.flowCtrl & 0x02;
    const bool xon = params.flowCtrl & 0x04;
    dcb.fOutxDsrFlow = dsr;
    dcb.fDtrControl = dsr ? DTR_CONTROL_HANDSHAKE : DTR_CONTROL_ENABLE;
    dcb.fOutxCtsFlow = cts;
    dcb.fRtsControl = cts ? RTS_CONTROL_HANDSHAKE : RTS_CONTROL_ENABLE;
    dcb.fOutX = xon;
    dcb.fInX = xon;
    if (params.flowCtrl != 0) {
        dcb.XonChar = 0x11;
        dcb.XoffChar = 0x13;
        dcb.XonLim = kFlowLimit;
        dcb.XoffLim = kFlowLimit;
    }
    dcb.ErrorChar = static_cast<char>(0xFF);
    dcb.EofChar = static_cast<char>(0xFF);
    dcb.EvtChar = static_cast<char>(0xFF);
    return true;
}

// The device name CreateFile takes: "COM12" and the like get the device
// namespace prefix that numbers above 9 need; a full name stays as it is.
std::wstring DevicePath(const std::string& device) {
    const std::string full = device.rfind("\\\\", 0) == 0 ? device : "\\\\.\\" + device;
    const int n = MultiByteToWideChar(CP_UTF8, 0, full.data(), static_cast<int>(full.size()), nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(n > 0 ? n : 0), L'\0');
    if (n > 0) MultiByteToWideChar(CP_UTF8, 0, full.data(), static_cast<int>(full.size()), wide.data(), n);
    return wide;
}

}  // namespace

void SerialLink::CloseAll() {
    if (handle_) CloseHandle(handle_);
    handle_ = nullptr;
    for (void** event : {&readEvent_, &writeEvent_, &cancelEvent_}) {
        if (*event) CloseHandle(*event);
        *event = nullptr;
    }
}

void SerialLink::FailOpen(const std::string& traceLine, int code, int kind, int osError) {
    trace_.Text(traceLine);
    trace_.Close();
    CloseAll();
    throw KelvosioError{code, portNumber_, kind, osError};
}

SerialLink::SerialLink(const LinkParams& params) : Kelvosio(params) {
    const int port = params.port;
    if (port < 1 || port > ONDEX_PORT_LAST) FailOpen("ERROR:illegal port\r\n", -100 - port, 1, 0);

    const auto named = NamedConnection(params);
    const std::wstring name = DevicePath(named ? named->path : SerialDevicePath(port));
    HANDLE h = CreateFileW(name.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, FILE_FLAG_OVERLAPPED, nullptr);
    const int openError = h == INVALID_HANDLE_VALUE ? static_cast<int>(GetLastError()) : 0;
    handle_ = h == INVALID_HANDLE_VALUE ? nullptr : h;
    readEvent_ = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    writeEvent_ = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    cancelEvent_ = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    if (!readEvent_ || !writeEvent_ || !cancelEvent_) {
        const int error = static_cast<int>(GetLastError());
        trace_.Text("ERROR: cant create ovEvent\r\n");
        FailOpen("ERROR:Invalid handle\r\n", ONDEX_EVENT_PORT_OPEN_FAILED, 1, error);
    }
    if (!handle_) FailOpen("ERROR:Invalid handle\r\n", ONDEX_EVENT_PORT_OPEN_FAILED, 1, openError);

    char line[32];
    DCB dcb{};
    dcb.DCBlength = sizeof dcb;
    if (!GetCommState(handle_, &dcb)) {
        const int error = static_cast<int>(GetLastError());
        std::snprintf(line, sizeof line, "ERROR:%d\r\n", error);
        FailOpen(line, -error, 2, error);
    }
    if (!MakeDcb(params, dcb)) {
        constexpr int kInvalid = ERROR_INVALID_PARAMETER;
        std::snprintf(line, sizeof line, "ERROR:%d\r\n", kInvalid);
        FailOpen(line, -kInvalid, 3, kInvalid);
    }
    if (!SetCommState(handle_, &dcb)) {
        const int error = static_cast<int>(GetLastError());
        std::snprintf(line, sizeof line, "ERROR:%d\r\n", error);
        FailOpen(line, -error, 3, error);
    }
    if (!SetCommMask(handle_, 0)) FailOpen("ERROR:mask\r\n", -112, 3, static_cast<int>(GetLastError()));
    if (!SetupComm(handle_, kBufferBytes, kBufferBytes)) FailOpen("ERROR:buffers\r\n", -113, 3, static_cast<int>(GetLastError()));
    if (!PurgeComm(handle_, PURGE_TXABORT | PURGE_RXABORT | PURGE_TXCLEAR | PURGE_RXCLEAR)) {
        FailOpen("ERROR:purge\r\n", -114, 3, static_cast<int>(GetLastError()));
    }
    if (!SetTimeouts(0, 100)) FailOpen("ERROR:timeouts\r\n", -111, 3, static_cast<int>(GetLastError()));
    // A pseudo-terminal behind a COM port of Wine has no modem lines; the
    // data path works without them.
    const bool dtr = EscapeCommFunction(handle_, SETDTR);
    const bool rts = EscapeCommFunction(handle_, SETRTS);
    if (!dtr || !rts) trace_.Text("DTR/RTS not available on this device\r\n");
}

bool SerialLink::Connected() {
    std::lock_guard lock(ioMutex_);
    return handle_ && !cancelled_;
}

LinkWait SerialLink::WaitFor(void* event, int timeoutMs) {
    HANDLE handles[2] = {event, cancelEvent_};
    const DWORD r = WaitForMultipleObjects(2, handles, FALSE, timeoutMs < 0 ? INFINITE : static_cast<DWORD>(timeoutMs));
    if (r == WAIT_OBJECT_0 + 1 || cancelled_) return LinkWait::Cancelled;
    if (r == WAIT_OBJECT_0) return LinkWait::Ready;
    if (r == WAIT_TIMEOUT) return LinkWait::TimedOut;
    return LinkWait::Failed;
}

// The port's read time-outs (SetTimeouts) bound the overlapped read; the
// wait itself ends early only for Cancel.
int SerialLink::ReadLocked(std::uint8_t* buffer, int n) {
    if (cancelled_ || !handle_) FailRead(ERROR_OPERATION_ABORTED, portNumber_);
    OVERLAPPED ov{};
    ov.hEvent = readEvent_;
    ResetEvent(readEvent_);
    DWORD got = 0;
    if (!ReadFile(handle_, buffer, static_cast<DWORD>(n), &got, &ov)) {
        const DWORD error = GetLastError();
        if (error != ERROR_IO_PENDING) FailRead(static_cast<int>(error), portNumber_);
        const LinkWait r = WaitFor(readEvent_, -1);
        if (r != LinkWait::Ready) {
            CancelIoEx(handle_, &ov);
            GetOverlappedResult(handle_, &ov, &got, TRUE);
            FailRead(r == LinkWait::Cancelled ? ERROR_OPERATION_ABORTED : static_cast<int>(GetLastError()), portNumber_);
        }
        if (!GetOverlappedResult(handle_, &ov, &got, FALSE)) {
            const DWORD failed = GetLastError();
            // A read ended by its time-out is no error: fewer bytes came.
            if (failed != ERROR_TIMEOUT && failed != WAIT_TIMEOUT) FailRead(static_cast<int>(failed), portNumber_);
        }
    }
    trace_.Bytes(buffer, got);
    return static_cast<int>(got);
}

int SerialLink::Write(const std::uint8_t* buffer, int n) {
    std::lock_guard lock(ioMutex_);
    if (cancelled_ || !handle_) throw KelvosioError{ERROR_OPERATION_ABORTED, portNumber_, 6};
    trace_.Bytes(buffer, static_cast<std::size_t>(std::max(n, 0)));
    if (n <= 0) return 1;
    OVERLAPPED ov{};
    ov.hEvent = writeEvent_;
    ResetEvent(writeEvent_);
    DWORD done = 0;
    if (!WriteFile(handle_, buffer, static_cast<DWORD>(n), &done, &ov)) {
        const DWORD error = GetLastError();
        if (error != ERROR_IO_PENDING) throw KelvosioError{static_cast<int>(error), portNumber_, 6};
        const LinkWait r = WaitFor(writeEvent_, -1);
        if (r != LinkWait::Ready) {
            CancelIoEx(handle_, &ov);
            GetOverlappedResult(handle_, &ov, &done, TRUE);
            throw KelvosioError{ERROR_OPERATION_ABORTED, portNumber_, 6};
        }
        // The write time-out (1 s per byte) may leave the rest unsent, as on
        // any serial port; that is not reported.
        if (!GetOverlappedResult(handle_, &ov, &done, FALSE)) {
            const DWORD failed = GetLastError();
            if (failed != ERROR_TIMEOUT && failed != WAIT_TIMEOUT) throw KelvosioError{static_cast<int>(failed), portNumber_, 6};
        }
    }
    return 1;
}

bool SerialLink::ApplyTimeouts() {
    if (!handle_) return true;
    COMMTIMEOUTS t{};
    t.ReadIntervalTimeout = static_cast<DWORD>(intervalMs_);
    t.ReadTotalTimeoutMultiplier = 0;
    t.ReadTotalTimeoutConstant = static_cast<DWORD>(totalMs_);
    t.WriteTotalTimeoutMultiplier = 1000;
    t.WriteTotalTimeoutConstant = 0;
    return SetCommTimeouts(handle_, &t) != 0;
}

void SerialLink::Purge() {
    std::lock_guard lock(ioMutex_);
    if (handle_) PurgeComm(handle_, PURGE_TXCLEAR | PURGE_RXCLEAR);
}

void SerialLink::Cancel() {
    if (cancelled_.exchange(true)) return;
    trace_.Text("\r\nCancel IO");
    trace_.Close();
    if (cancelEvent_) SetEvent(cancelEvent_);
    std::lock_guard lock(ioMutex_);
    if (handle_) CloseHandle(handle_);
    handle_ = nullptr;
}

SerialLink::~SerialLink() {
    if (trace_.IsOpen()) {
        trace_.Text("\r\nClose KelvoSio");
        trace_.Close();
    }
    if (handle_) {
        EscapeCommFunction(handle_, CLRDTR);
        PurgeComm(handle_, PURGE_TXABORT | PURGE_RXABORT | PURGE_TXCLEAR | PURGE_RXCLEAR);
    }
    CloseAll();
}

std::string SerialDevicePath(int port) { return "COM" + std::to_string(port); }

}  // namespace ondex
