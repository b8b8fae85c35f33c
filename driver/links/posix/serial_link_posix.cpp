#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>

#include "links/connection.h"
#include "links/posix/posix_wait.h"
#include "links/posix/serial_line.h"
#include "links/serial_link.h"
#include "breloondex.h"

namespace ondex {

void SerialLink::FailOpen(const std::string& traceLine, int code, int kind, int osError) {
    trace_.Text(traceLine);
    trace_.Close();
    fd_.Reset();
    cancelFd_.Reset();
    throw KelvosioError{code, portNumber_, kind, osError};
}

SerialLink::SerialLink(const LinkParams& params) : Kelvosio(params) {
    const int port = params.port;
    if (port < 1 || port > ONDEX_PORT_LAST) FailOpen("ERROR:illegal port\r\n", -100 - port, 1, 0);

    cancelFd_.Reset(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK));
    if (!cancelFd_.Valid()) {
        const int error = errno;
        trace_.Text("ERROR: cant create ovEvent\r\n");
        FailOpen("ERROR:Invalid handle\r\n", ONDEX_EVENT_PORT_OPEN_FAILED, 1, error);
    }
    const auto named = NamedConnection(params);
    const std::string path = named ? named->path : SerialDevicePath(port);
    // A folder or a plain file opens (or fails) as no serial line would:
    // say what it is rather than leave the host a time-out or a bare code.
    if (struct stat st{}; ::stat(path.c_str(), &st) == 0 && (S_ISDIR(st.st_mode) || S_ISREG(st.st_mode))) {
        trace_.Text("ERROR:no device\r\n");
        trace_.Close();
        throw LinkOpenFailure(path + (S_ISDIR(st.st_mode) ? " is a folder" : " is a plain file") + ", not a serial line",
                              S_ISDIR(st.st_mode) ? EISDIR : ENOTTY);
    }
    fd_.Reset(::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC));
    if (!fd_.Valid()) FailOpen("ERROR:Invalid handle\r\n", ONDEX_EVENT_PORT_OPEN_FAILED, 1, errno);
    // Not shared: a second open of the line fails while this link holds it.
    ::ioctl(fd_.Get(), TIOCEXCL);

    char line[32];
    termios current{};
    if (tcgetattr(fd_.Get(), &current) != 0) {
        const int error = errno;
        std::snprintf(line, sizeof line, "ERROR:%d\r\n", error);
        FailOpen(line, -error, 2, error);
    }
    if (const int error = ConfigureSerialLine(fd_.Get(), params); error != 0) {
        std::snprintf(line, sizeof line, "ERROR:%d\r\n", error);
        FailOpen(line, -error, 3, error);
    }
    if (tcflush(fd_.Get(), TCIOFLUSH) != 0) FailOpen("ERROR:purge\r\n", -114, 3, errno);
    SetTimeouts(0, 100);
    RaiseModemLines();
}

void SerialLink::RaiseModemLines() {
    bool refused = false;
    for (int bit : {TIOCM_DTR, TIOCM_RTS}) {
        if (::ioctl(fd_.Get(), TIOCMBIS, &bit) != 0) refused = true;
    }
    // A pseudo-terminal has no modem lines; the data path works without them.
    if (refused) trace_.Text("DTR/RTS not available on this device\r\n");
}

bool SerialLink::Connected() {
    std::lock_guard lock(ioMutex_);
    return fd_.Valid() && !cancelled_;
}

int SerialLink::ReadLocked(std::uint8_t* buffer, int n) {
    // A cancelled link fails every operation as the cancelled read did. (EBADF
    // would surface as event code 9, the code of a successful job.)
    if (cancelled_ || !fd_.Valid()) FailRead(ECANCELED, portNumber_);
    return ReadTimed(buffer, n, [&](int waitMs, std::uint8_t* space, int size) {
        for (;;) {
            const LinkWait r = WaitWithCancel(fd_.Get(), cancelFd_.Get(), POLLIN, waitMs, cancelled_);
            if (r == LinkWait::Cancelled) FailRead(ECANCELED, portNumber_);
            if (r == LinkWait::Failed) FailRead(errno, portNumber_);
            if (r == LinkWait::TimedOut) return kFillTimedOut;
            const ssize_t k = ::read(fd_.Get(), space, static_cast<std::size_t>(size));
            if (k > 0) return static_cast<int>(k);
            // A read of 0 bytes: the line hung up (the device went away).
            if (k == 0) FailRead(EIO, portNumber_);
            if (errno != EAGAIN && errno != EINTR) FailRead(errno, portNumber_);
        }
    });
}

int SerialLink::Write(const std::uint8_t* buffer, int n) {
    std::lock_guard lock(ioMutex_);
    if (cancelled_ || !fd_.Valid()) throw KelvosioError{ECANCELED, portNumber_, 6};
    trace_.Bytes(buffer, static_cast<std::size_t>(std::max(n, 0)));
    // A write may take 1 s per byte, as the line settings promise.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(WriteTimeoutMs(n));
    int done = 0;
    while (done < n) {
        const ssize_t k = ::write(fd_.Get(), buffer + done, static_cast<std::size_t>(n - done));
        if (k > 0) {
            done += static_cast<int>(k);
            continue;
        }
        if (k < 0 && errno == EINTR) continue;
        if (k < 0 && errno != EAGAIN) throw KelvosioError{errno, portNumber_, 6};
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        const LinkWait r = WaitWithCancel(fd_.Get(), cancelFd_.Get(), POLLOUT,
                                          static_cast<int>(std::clamp<long long>(left.count(), 0, INT_MAX)), cancelled_);
        if (r == LinkWait::Cancelled) throw KelvosioError{ECANCELED, portNumber_, 6};
        if (r == LinkWait::Failed) throw KelvosioError{errno, portNumber_, 6};
        if (r == LinkWait::TimedOut) break;  // the write time-out passed: the rest is not sent
    }
    return 1;
}

// The waits of ReadLocked and Write read the time-outs themselves.
bool SerialLink::ApplyTimeouts() { return true; }

void SerialLink::Purge() {
    std::lock_guard lock(ioMutex_);
    DropAhead();
    if (fd_.Valid()) tcflush(fd_.Get(), TCIOFLUSH);
}

void SerialLink::Cancel() {
    if (cancelled_.exchange(true)) return;
    trace_.Text("\r\nCancel IO");
    trace_.Close();
    if (cancelFd_.Valid()) {
        const std::uint64_t one = 1;
        [[maybe_unused]] ssize_t k = ::write(cancelFd_.Get(), &one, sizeof one);
    }
    std::lock_guard lock(ioMutex_);
    fd_.Reset();
}

SerialLink::~SerialLink() {
    if (trace_.IsOpen()) {
        trace_.Text("\r\nClose KelvoSio");
        trace_.Close();
    }
    if (fd_.Valid()) {
        int dtr = TIOCM_DTR;
        ::ioctl(fd_.Get(), TIOCMBIC, &dtr);
        tcflush(fd_.Get(), TCIOFLUSH);
    }
}

std::string SerialDevicePath(int port) {
    const std::string variable = "BRELOONDEX_COM" + std::to_string(port);
    if (const char* mapped = std::getenv(variable.c_str()); mapped && *mapped) return mapped;
    return "/dev/ttyS" + std::to_string(port - 1);
}

}  // namespace ondex
