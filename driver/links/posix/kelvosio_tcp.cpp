#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>

#include "links/kelvosio.h"
#include "links/link_tuning.h"

namespace ondex {
namespace {

void SetNoDelay(int fd) {
    // The protocol trades short messages and waits for each answer.
    const int on = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
}

}  // namespace

void Kelvosio::OpenActive(const LinkParams& params) {
    TraceOpenActive(params);
    const TcpTiming timing = CurrentTcpTiming();

    cancelFd_.Reset(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK));
    if (!cancelFd_.Valid()) FailOpen("Could not open a socket\r\n", -errno, 99, 1);
    fd_.Reset(::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, IPPROTO_TCP));
    if (!fd_.Valid()) FailOpen("Could not open a socket\r\n", -errno, 99, 1);

    sockaddr_in peer{};
    peer.sin_family = AF_INET;
    peer.sin_port = htons(static_cast<std::uint16_t>(params.ipPort));
    ::inet_pton(AF_INET, Dotted(params.ipAddress).c_str(), &peer.sin_addr);

    // The connect is bounded and gives way to the job's stop request, which
    // cannot cancel a link that is still being constructed.
    if (::connect(fd_.Get(), reinterpret_cast<const sockaddr*>(&peer), sizeof peer) != 0) {
        if (errno != EINPROGRESS) FailOpen("Could not connect\r\n", -errno, 99, 1);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timing.connectTimeoutMs);
        for (;;) {
            if (params.cancel.Requested()) FailOpen("Could not connect\r\n", -ECANCELED, 99, 1);
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
            if (left <= 0) FailOpen("Could not connect\r\n", -ETIMEDOUT, 99, 1);
            pollfd pfd{fd_.Get(), POLLOUT, 0};
            const int r = ::poll(&pfd, 1, static_cast<int>(std::min<long long>(left, 100)));
            if (r < 0 && errno != EINTR) FailOpen("Could not connect\r\n", -errno, 99, 1);
            if (r > 0) break;
        }
        int error = 0;
        socklen_t size = sizeof error;
        ::getsockopt(fd_.Get(), SOL_SOCKET, SO_ERROR, &error, &size);
        if (error != 0) FailOpen("Could not connect\r\n", -error, 99, 1);
    }
    SetNoDelay(fd_.Get());
}

void Kelvosio::OpenPassive(const LinkParams& params) {
    TraceOpenPassive(params);

    cancelFd_.Reset(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK));
    if (!cancelFd_.Valid()) FailOpen("Could not create event\r\n", -errno, 98, 1);

    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_protocol = IPPROTO_TCP;
    hints.ai_flags = AI_PASSIVE;
    addrinfo* local = nullptr;
    const std::string service = std::to_string(static_cast<long>(params.ipPort));
    if (const int rc = ::getaddrinfo(nullptr, service.c_str(), &hints, &local); rc != 0) {
        FailOpen("Could not get addrinfo\r\n", rc < 0 ? rc : -rc, 98, 1);
    }
    UniqueFd listener(::socket(local->ai_family, local->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, local->ai_protocol));
    if (!listener.Valid()) {
        const int error = errno;
        ::freeaddrinfo(local);
        FailOpen("Could not create a socket\r\n", -error, 98, 1);
    }
    // A port left in TIME_WAIT by the previous job may be taken again; a
    // port that another program listens on still fails.
    const int on = 1;
    ::setsockopt(listener.Get(), SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    const int bound = ::bind(listener.Get(), local->ai_addr, local->ai_addrlen);
    const int bindError = errno;
    ::freeaddrinfo(local);
    if (bound != 0) FailOpen("Could not bind\r\n", -bindError, 98, 1);
    if (::listen(listener.Get(), SOMAXCONN) != 0) FailOpen("Could not listen\r\n", -errno, 98, 1);

    const bool called = WaitForCaller(params, [&](int ms) {
        pollfd pfd{listener.Get(), POLLIN, 0};
        return ::poll(&pfd, 1, ms) > 0;
    });
    if (!called) return;  // the listener closes on return

    sockaddr_in caller{};
    socklen_t size = sizeof caller;
    fd_.Reset(::accept4(listener.Get(), reinterpret_cast<sockaddr*>(&caller), &size, SOCK_NONBLOCK | SOCK_CLOEXEC));
    if (!fd_.Valid()) FailOpen("Could not accept\r\n", -errno, 98, 1);
    listener.Reset();
    SetNoDelay(fd_.Get());
    trace_.Text("ClinetIP:" + Dotted(ntohl(caller.sin_addr.s_addr)) + "\r\n");
}

int Kelvosio::ReadTcp(std::uint8_t* buffer, int n) {
    if (!fd_.Valid() || cancelled_) throw KelvosioError{-ENOTSOCK, 99, 7};
    // A connection the tracer has closed cannot come back: once the closing
    // read has returned 0 bytes, further reads fail instead of spinning.
    if (peerClosed_) throw KelvosioError{-ENOTCONN, 97, 7};
    for (;;) {
        if (aheadPos_ < aheadLen_) {
            const int k = TakeAhead(buffer, n);
            trace_.Bytes(buffer, static_cast<std::size_t>(k));
            return k;
        }
        // The receive waits past the read time-out until data, the peer's
        // close or Cancel ends it.
        const WaitResult r = WaitFor(POLLIN, -1);
        if (r == WaitResult::Cancelled) throw KelvosioError{-ECANCELED, 97, 7};
        if (r == WaitResult::Failed) throw KelvosioError{-errno, 98, 7};
        const ssize_t k = ::recv(fd_.Get(), ahead_.data(), ahead_.size(), 0);
        if (k > 0) {
            aheadPos_ = 0;
            aheadLen_ = static_cast<int>(k);
        } else if (k == 0) {
            peerClosed_ = true;
            return 0;
        } else if (errno != EAGAIN && errno != EINTR) {
            throw KelvosioError{-errno, 97, 7};
        }
    }
}

}  // namespace ondex
