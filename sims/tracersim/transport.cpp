/*
 * Moves bytes between the simulated tracer and a host over a pseudo-terminal or a TCP socket. The
 * base Transport reads through a small buffer from whatever descriptor the subclass returns from
 * Fd, and both its reads and its writes also poll an eventfd, so Interrupt cuts short any wait.
 * PtyTransport watches its master side for hang-up to tell whether a host has the slave open,
 * releasing its own slave handle while it watches. TcpListener accepts on loopback only, while
 * ConnectTcp and SendDatagram reach a given IPv4 address.
 */
#include "transport.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <pty.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <stdexcept>
#include <thread>

namespace tracersim {
namespace {

using SteadyClock = std::chrono::steady_clock;

// Time a host takes from opening a pseudo-terminal to having set it up.
constexpr int kHostSetupMs = 200;

// Milliseconds until end, clamped at 0 so that poll never receives a negative, unbounded timeout.
int MsLeft(SteadyClock::time_point end) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - SteadyClock::now()).count();
    return left > 0 ? static_cast<int>(left) : 0;
}

sockaddr_in Address(const std::string& host, int port) {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<std::uint16_t>(port));
    if (inet_pton(AF_INET, host.c_str(), &a.sin_addr) != 1) throw std::invalid_argument("bad IPv4 address " + host);
    return a;
}

}  // namespace

Transport::Transport() : interruptFd_(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}

Transport::~Transport() {
    if (interruptFd_ >= 0) close(interruptFd_);
}

void Transport::Interrupt() {
    // The eventfd counter is never read back, so once interrupted, every later wait on this
    // transport ends at once.
    const std::uint64_t one = 1;
    [[maybe_unused]] ssize_t k = write(interruptFd_, &one, sizeof one);
}

bool Transport::Interrupted() const {
    pollfd f{interruptFd_, POLLIN, 0};
    return poll(&f, 1, 0) > 0;
}

// The timeout is unused: the base has a peer exactly when it has a descriptor.
bool Transport::WaitForPeer(int) { return Fd() >= 0; }

void Transport::WaitForHangUp(int timeoutMs) {
    const auto end = SteadyClock::now() + std::chrono::milliseconds(timeoutMs);
    // Reads and discards bytes until the deadline passes or the link closes or is interrupted.
    while (ReadByte(MsLeft(end)) >= 0) {
    }
}

int Transport::ReadByte(int timeoutMs) {
    // Bytes left from the last read are served before any poll, so the timeout only applies once
    // the buffer is empty.
    if (pos_ < len_) return buffer_[pos_++];
    const auto end = SteadyClock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        if (Fd() < 0) return kClosed;
        pollfd fds[2] = {{Fd(), POLLIN, 0}, {interruptFd_, POLLIN, 0}};
        const int r = poll(fds, 2, MsLeft(end));
        if (r < 0 && errno == EINTR) continue;
        // An interrupt or a poll error reports kClosed; EINTR just retries.
        if (r < 0 || fds[1].revents) return kClosed;
        if (r == 0) return kTimeout;
        const ssize_t k = read(Fd(), buffer_, sizeof buffer_);
        if (k > 0) {
            pos_ = 1;
            len_ = static_cast<int>(k);
            return buffer_[0];
        }
        if (k < 0 && (errno == EAGAIN || errno == EINTR)) continue;
        // End of file or a read error: WaitWhenHungUp decides whether to keep waiting, and the
        // timeout still counts from the call.
        if (!WaitWhenHungUp()) return kClosed;
        // No slave is open (the driver is between jobs): look again shortly.
        if (MsLeft(end) == 0) return kTimeout;
        std::this_thread::sleep_for(std::chrono::milliseconds(std::min(20, MsLeft(end))));
    }
}

bool Transport::Write(const std::string& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        if (Fd() < 0) return false;
        const ssize_t k = send(Fd(), bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
        // send with MSG_NOSIGNAL keeps a closed peer from raising SIGPIPE; a pseudo-terminal is no
        // socket, so ENOTSOCK falls back to write.
        const ssize_t w = (k < 0 && errno == ENOTSOCK) ? write(Fd(), bytes.data() + done, bytes.size() - done) : k;
        if (w > 0) {
            done += static_cast<std::size_t>(w);
            continue;
        }
        if (w < 0 && errno == EINTR) continue;
        if (w < 0 && errno == EAGAIN) {
            // A full buffer waits up to 1 s for room and then tries again; an interrupt aborts the
            // write.
            pollfd fds[2] = {{Fd(), POLLOUT, 0}, {interruptFd_, POLLIN, 0}};
            if (poll(fds, 2, 1000) < 0 || fds[1].revents) return false;
            continue;
        }
        return false;
    }
    return true;
}

PtyTransport::PtyTransport() {
    termios raw{};
    // Raw mode keeps the line discipline from altering the bytes; only the master is made
    // non-blocking.
    cfmakeraw(&raw);
    if (openpty(&master_, &slave_, nullptr, &raw, nullptr) != 0) throw std::runtime_error("openpty failed");
    fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
    fcntl(master_, F_SETFD, FD_CLOEXEC);
    fcntl(slave_, F_SETFD, FD_CLOEXEC);
    slavePath_ = ttyname(slave_);
}

PtyTransport::~PtyTransport() {
    Drop();
    if (slave_ >= 0) close(slave_);
}

bool PtyTransport::HungUp() const {
    pollfd f{master_, 0, 0};
    // POLLHUP on the master means no process holds the slave open, which is why this object
    // releases its own slave while watching.
    return poll(&f, 1, 0) > 0 && (f.revents & POLLHUP) != 0;
}

void PtyTransport::ReleaseSlave() {
    if (slave_ >= 0) close(slave_);
    slave_ = -1;
}

void PtyTransport::HoldSlave() {
    if (slave_ < 0 && master_ >= 0) slave_ = open(slavePath_.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
}

void PtyTransport::AwaitHangUp(int timeoutMs) const {
    const auto end = SteadyClock::now() + std::chrono::milliseconds(timeoutMs);
    while (master_ >= 0 && !HungUp() && !Interrupted() && MsLeft(end) > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
}

bool PtyTransport::WaitForPeer(int timeoutMs) {
    ReleaseSlave();
    // After a first host, this waits up to 2 s for that host to close, so its still-open slave is
    // not taken for the next host.
    if (hostSeen_) AwaitHangUp(std::min(timeoutMs, 2000));
    const auto end = SteadyClock::now() + std::chrono::milliseconds(timeoutMs);
    bool opened = false;
    while (master_ >= 0 && !Interrupted()) {
        if (!HungUp()) {
            opened = hostSeen_ = true;
            break;
        }
        if (MsLeft(end) == 0) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // Holding the slave again keeps reads on the master from seeing a hang-up between jobs.
    HoldSlave();
    // The host sets the line up and flushes it right after opening it.
    if (opened) std::this_thread::sleep_for(std::chrono::milliseconds(kHostSetupMs));
    return opened;
}

void PtyTransport::WaitForHangUp(int timeoutMs) {
    ReleaseSlave();
    // The own slave handle is released so that only the host's close can raise the hang-up.
    AwaitHangUp(timeoutMs);
    HoldSlave();
}

void PtyTransport::Drop() {
    if (master_ >= 0) close(master_);
    master_ = -1;
}

TcpTransport::TcpTransport(int connectedFd) : fd_(connectedFd) {
    fcntl(fd_, F_SETFL, fcntl(fd_, F_GETFL) | O_NONBLOCK);
    const int on = 1;
    // TCP_NODELAY sends single ACK or NAK bytes, and slow-mode bytes, without delay.
    setsockopt(fd_, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
}

TcpTransport::~TcpTransport() { Drop(); }

void TcpTransport::Drop() {
    if (fd_ >= 0) close(fd_);
    fd_ = -1;
}

TcpListener::TcpListener(int port) {
    fd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const int on = 1;
    setsockopt(fd_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    // Binds to loopback only; getsockname reads back the port actually bound, as when port 0 lets
    // the system pick one.
    sockaddr_in a = Address("127.0.0.1", port);
    if (bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || listen(fd_, 4) != 0) {
        close(fd_);
        throw std::runtime_error("cannot listen on port " + std::to_string(port));
    }
    socklen_t size = sizeof a;
    getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &size);
    port_ = ntohs(a.sin_port);
}

TcpListener::~TcpListener() { close(fd_); }

std::unique_ptr<TcpTransport> TcpListener::Accept(int timeoutMs) {
    pollfd pfd{fd_, POLLIN, 0};
    // Returns nullptr on timeout, on a poll error or on a failed accept.
    if (poll(&pfd, 1, timeoutMs) <= 0) return nullptr;
    const int fd = accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) return nullptr;
    return std::make_unique<TcpTransport>(fd);
}

std::unique_ptr<TcpTransport> ConnectTcp(const std::string& host, int port, int timeoutMs) {
    const sockaddr_in a = Address(host, port);
    const auto end = SteadyClock::now() + std::chrono::milliseconds(timeoutMs);
    // Makes at least one attempt even with a timeout of 0; each refusal retries after 20 ms on a
    // new socket.
    do {
        const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (connect(fd, reinterpret_cast<const sockaddr*>(&a), sizeof a) == 0) return std::make_unique<TcpTransport>(fd);
        close(fd);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    } while (MsLeft(end) > 0);
    return nullptr;
}

bool SendDatagram(const std::string& host, int port, const std::string& payload) {
    const int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    const sockaddr_in a = Address(host, port);
    // True only when the whole payload went out in one datagram.
    const bool sent = sendto(fd, payload.data(), payload.size(), 0, reinterpret_cast<const sockaddr*>(&a), sizeof a) ==
                      static_cast<ssize_t>(payload.size());
    close(fd);
    return sent;
}

}  // namespace tracersim
