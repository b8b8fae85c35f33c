#include "links/kelvosio.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>

#include "links/posix/serial_line.h"

namespace ondex {
namespace {

using SteadyClock = std::chrono::steady_clock;

// Milliseconds left until `deadline`, at least 0.
int MsLeft(SteadyClock::time_point deadline) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - SteadyClock::now()).count();
    return left > 0 ? static_cast<int>(left) : 0;
}

}  // namespace

void UniqueFd::Reset(int fd) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = fd;
}

void Kelvosio::FailOpen(const std::string& traceLine, int code, int port, int kind) {
    trace_.Text(traceLine);
    trace_.Close();
    fd_.Reset();
    cancelFd_.Reset();
    throw KelvosioError{code, port, kind};
}

void Kelvosio::OpenSerial(const LinkParams& params) {
    const int port = params.port;
    if (port < 1 || port > 99) FailOpen("ERROR:illegal port\r\n", -100 - port, port, 1);

    cancelFd_.Reset(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK));
    if (!cancelFd_.Valid()) {
        trace_.Text("ERROR: cant create ovEvent\r\n");
        FailOpen("ERROR:Invalid handle\r\n", -110, port, 1);
    }
    const std::string path = SerialDevicePath(port);
    fd_.Reset(::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC));
    if (!fd_.Valid()) FailOpen("ERROR:Invalid handle\r\n", -110, port, 1);
    // Not shared: a second open of the line fails while this link holds it.
    ::ioctl(fd_.Get(), TIOCEXCL);

    char line[32];
    termios current{};
    if (tcgetattr(fd_.Get(), &current) != 0) {
        const int error = errno;
        std::snprintf(line, sizeof line, "ERROR:%d\r\n", error);
        FailOpen(line, -error, port, 2);
    }
    if (const int error = ConfigureSerialLine(fd_.Get(), params); error != 0) {
        std::snprintf(line, sizeof line, "ERROR:%d\r\n", error);
        FailOpen(line, -error, port, 3);
    }
    if (tcflush(fd_.Get(), TCIOFLUSH) != 0) FailOpen("ERROR:purge\r\n", -114, port, 3);
    SetTimeouts(0, 100);
    RaiseModemLines();
}

void Kelvosio::RaiseModemLines() {
    bool refused = false;
    for (int bit : {TIOCM_DTR, TIOCM_RTS}) {
        if (::ioctl(fd_.Get(), TIOCMBIS, &bit) != 0) refused = true;
    }
    // A pseudo-terminal has no modem lines; the data path works without them.
    if (refused) trace_.Text("DTR/RTS not available on this device\r\n");
}

bool Kelvosio::Connected() {
    std::lock_guard lock(ioMutex_);
    return fd_.Valid() && !cancelled_;
}

Kelvosio::WaitResult Kelvosio::WaitFor(short events, int timeoutMs) {
    const auto deadline = SteadyClock::now() + std::chrono::milliseconds(std::max(timeoutMs, 0));
    for (;;) {
        pollfd fds[2] = {{fd_.Get(), events, 0}, {cancelFd_.Get(), POLLIN, 0}};
        const int wait = timeoutMs < 0 ? -1 : MsLeft(deadline);
        const int r = ::poll(fds, 2, wait);
        if (r < 0) {
            if (errno == EINTR) continue;
            return WaitResult::Failed;
        }
        if (fds[1].revents != 0 || cancelled_) return WaitResult::Cancelled;
        if (r == 0) return WaitResult::TimedOut;
        if (fds[0].revents != 0) return WaitResult::Ready;
    }
}

int Kelvosio::ReadSerial(std::uint8_t* buffer, int n) {
    // A cancelled link fails every operation as the cancelled read did. (EBADF
    // would surface as event code 9, the code of a successful job.)
    if (cancelled_ || !fd_.Valid()) FailRead(ECANCELED, portNumber_);
    const auto deadline = SteadyClock::now() + std::chrono::milliseconds(totalMs_);
    int got = 0;
    while (got < n) {
        if (aheadPos_ < aheadLen_) {
            got += TakeAhead(buffer + got, n - got);
            continue;
        }
        // A total of 0 waits for the whole count; the interval limit applies
        // once the first byte is in.
        int wait = totalMs_ > 0 ? MsLeft(deadline) : -1;
        if (got > 0 && intervalMs_ > 0) wait = wait < 0 ? intervalMs_ : std::min(wait, intervalMs_);
        if (wait == 0) break;
        const WaitResult r = WaitFor(POLLIN, wait);
        if (r == WaitResult::Cancelled) FailRead(ECANCELED, portNumber_);
        if (r == WaitResult::Failed) FailRead(errno, portNumber_);
        if (r == WaitResult::TimedOut) break;
        const ssize_t k = ::read(fd_.Get(), ahead_.data(), ahead_.size());
        if (k > 0) {
            aheadPos_ = 0;
            aheadLen_ = static_cast<int>(k);
        } else if (k == 0) {
            // The line hung up (the device went away).
            FailRead(EIO, portNumber_);
        } else if (errno != EAGAIN && errno != EINTR) {
            FailRead(errno, portNumber_);
        }
    }
    trace_.Bytes(buffer, static_cast<std::size_t>(got));
    return got;
}

int Kelvosio::Write(const std::uint8_t* buffer, int n) {
    std::lock_guard lock(ioMutex_);
    const int port = isTcp_ ? 99 : portNumber_;
    const auto fail = [&](int error) -> KelvosioError { return {isTcp_ ? -error : error, port, 6}; };
    if (cancelled_ || !fd_.Valid()) throw fail(isTcp_ ? ENOTSOCK : ECANCELED);
    trace_.Bytes(buffer, static_cast<std::size_t>(std::max(n, 0)));
    // Serial writes may take 1 s per byte, as the line settings promise;
    // a TCP send waits until the peer takes the data or the link is cancelled.
    const auto deadline = SteadyClock::now() + std::chrono::milliseconds(1000LL * std::max(n, 0));
    int done = 0;
    while (done < n) {
        const ssize_t k = isTcp_ ? ::send(fd_.Get(), buffer + done, static_cast<std::size_t>(n - done), MSG_NOSIGNAL)
                                 : ::write(fd_.Get(), buffer + done, static_cast<std::size_t>(n - done));
        if (k > 0) {
            done += static_cast<int>(k);
            continue;
        }
        if (k < 0 && errno == EINTR) continue;
        if (k < 0 && errno != EAGAIN) throw fail(errno);
        const WaitResult r = WaitFor(POLLOUT, isTcp_ ? -1 : MsLeft(deadline));
        if (r == WaitResult::Cancelled) throw fail(ECANCELED);
        if (r == WaitResult::Failed) throw fail(errno);
        if (r == WaitResult::TimedOut) break;  // the write time-out passed: the rest is not sent
    }
    return 1;
}

// The waits of ReadSerial and Write read the time-outs themselves.
bool Kelvosio::ApplyTimeouts() { return true; }

void Kelvosio::Purge() {
    if (isTcp_) return;
    std::lock_guard lock(ioMutex_);
    aheadPos_ = aheadLen_ = 0;
    if (fd_.Valid()) tcflush(fd_.Get(), TCIOFLUSH);
}

void Kelvosio::Cancel() {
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

Kelvosio::~Kelvosio() {
    if (trace_.IsOpen()) {
        // A TCP link whose wait for the tracer was cancelled has no connection to close.
        if (!isTcp_ || fd_.Valid()) trace_.Text("\r\nClose KelvoSio");
        trace_.Close();
    }
    if (fd_.Valid() && !isTcp_) {
        int dtr = TIOCM_DTR;
        ::ioctl(fd_.Get(), TIOCMBIC, &dtr);
        tcflush(fd_.Get(), TCIOFLUSH);
    }
}

}  // namespace ondex
