#include <winsock2.h>
#include <ws2tcpip.h>
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdio>

#include "links/link_tuning.h"
#include "links/kelvosio.h"

namespace ondex {
namespace {

void SetNoDelay(SOCKET s) {
    // The protocol trades short messages and waits for each answer.
    const BOOL on = TRUE;
    ::setsockopt(s, IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<const char*>(&on), sizeof on);
}

long long MsUntil(std::chrono::steady_clock::time_point t) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(t - std::chrono::steady_clock::now()).count();
}

}  // namespace

bool Kelvosio::StartSockets() {
    WSADATA data;
    const int rc = WSAStartup(MAKEWORD(2, 2), &data);
    socketsStarted_ = rc == 0;
    if (rc != 0) WSASetLastError(rc);
    return socketsStarted_;
}

void Kelvosio::OpenActive(const LinkParams& params) {
    TraceOpenActive(params);
    const TcpTiming timing = CurrentTcpTiming();
    if (!StartSockets()) FailOpen("", -WSAGetLastError(), 99, 1);

    readEvent_ = WSACreateEvent();
    cancelEvent_ = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    if (readEvent_ == WSA_INVALID_EVENT || !cancelEvent_) {
        if (readEvent_ == WSA_INVALID_EVENT) readEvent_ = nullptr;
        FailOpen("Could not open a socket\r\n", -static_cast<int>(GetLastError()), 99, 1);
    }
    socket_ = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    if (socket_ == INVALID_SOCKET) FailOpen("Could not open a socket\r\n", -WSAGetLastError(), 99, 1);
    // Network events on one event object; this also makes the socket non-blocking.
    if (WSAEventSelect(socket_, readEvent_, FD_READ | FD_WRITE | FD_CONNECT | FD_CLOSE) != 0) {
        FailOpen("Could not open a socket\r\n", -WSAGetLastError(), 99, 1);
    }

    sockaddr_in peer{};
    peer.sin_family = AF_INET;
    peer.sin_port = htons(static_cast<u_short>(params.ipPort));
    ::inet_pton(AF_INET, Dotted(params.ipAddress).c_str(), &peer.sin_addr);

    // The connect is bounded and gives way to the job's stop request, which
    // cannot cancel a link that is still being constructed.
    if (::connect(socket_, reinterpret_cast<const sockaddr*>(&peer), sizeof peer) != 0) {
        const int error = WSAGetLastError();
        if (error != WSAEWOULDBLOCK) FailOpen("Could not connect\r\n", -error, 99, 1);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timing.connectTimeoutMs);
        for (;;) {
            if (params.cancel.Requested()) FailOpen("Could not connect\r\n", -WSAECONNABORTED, 99, 1);
            const long long left = MsUntil(deadline);
            if (left <= 0) FailOpen("Could not connect\r\n", -WSAETIMEDOUT, 99, 1);
            if (WaitForSingleObject(readEvent_, static_cast<DWORD>(std::min<long long>(left, 100))) != WAIT_OBJECT_0) continue;
            WSANETWORKEVENTS events{};
            if (WSAEnumNetworkEvents(socket_, readEvent_, &events) != 0) {
                FailOpen("Could not connect\r\n", -WSAGetLastError(), 99, 1);
            }
            if (events.lNetworkEvents & FD_CONNECT) {
                if (const int failed = events.iErrorCode[FD_CONNECT_BIT]; failed != 0) {
                    FailOpen("Could not connect\r\n", -failed, 99, 1);
                }
                break;
            }
        }
    }
    SetNoDelay(socket_);
}

void Kelvosio::OpenPassive(const LinkParams& params) {
    TraceOpenPassive(params);
    if (!StartSockets()) FailOpen("Could not init\r\n", -WSAGetLastError(), 98, 1);

    readEvent_ = WSACreateEvent();
    cancelEvent_ = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    if (readEvent_ == WSA_INVALID_EVENT || !cancelEvent_) {
        if (readEvent_ == WSA_INVALID_EVENT) readEvent_ = nullptr;
        FailOpen("Could not create event\r\n", -static_cast<int>(GetLastError()), 98, 1);
    }

    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_protocol = IPPROTO_TCP;
    hints.ai_flags = AI_PASSIVE;
    addrinfo* local = nullptr;
    const std::string service = std::to_string(static_cast<long>(params.ipPort));
    if (const int rc = ::getaddrinfo(nullptr, service.c_str(), &hints, &local); rc != 0) {
        FailOpen("Could not get addrinfo\r\n", -rc, 98, 1);
    }
    SOCKET listener = ::socket(local->ai_family, local->ai_socktype, local->ai_protocol);
    if (listener == INVALID_SOCKET) {
        const int error = WSAGetLastError();
        ::freeaddrinfo(local);
        FailOpen("Could not create a socket\r\n", -error, 98, 1);
    }
    // Owned by the link from here, so that every failure below closes it.
    socket_ = listener;
    // Nobody else may bind the port while the driver listens on it.
    const BOOL exclusive = TRUE;
    ::setsockopt(listener, SOL_SOCKET, SO_EXCLUSIVEADDRUSE, reinterpret_cast<const char*>(&exclusive), sizeof exclusive);
    const int bound = ::bind(listener, local->ai_addr, static_cast<int>(local->ai_addrlen));
    const int bindError = WSAGetLastError();
    ::freeaddrinfo(local);
    if (bound != 0) FailOpen("Could not bind\r\n", -bindError, 98, 1);
    if (::listen(listener, SOMAXCONN) != 0) FailOpen("Could not listen\r\n", -WSAGetLastError(), 98, 1);
    if (WSAEventSelect(listener, readEvent_, FD_ACCEPT) != 0) FailOpen("Could not listen\r\n", -WSAGetLastError(), 98, 1);

    const bool called = WaitForCaller(params, [&](int ms) {
        return WaitForSingleObject(readEvent_, static_cast<DWORD>(ms)) == WAIT_OBJECT_0;
    });
    if (!called) {
        closesocket(listener);
        socket_ = INVALID_SOCKET;
        return;
    }

    sockaddr_in caller{};
    int size = sizeof caller;
    const SOCKET accepted = ::accept(listener, reinterpret_cast<sockaddr*>(&caller), &size);
    if (accepted == INVALID_SOCKET) FailOpen("Could not accept\r\n", -WSAGetLastError(), 98, 1);
    closesocket(listener);
    socket_ = accepted;
    WSAResetEvent(readEvent_);
    if (WSAEventSelect(socket_, readEvent_, FD_READ | FD_WRITE | FD_CLOSE) != 0) {
        FailOpen("Could not accept\r\n", -WSAGetLastError(), 98, 1);
    }
    SetNoDelay(socket_);
    trace_.Text("ClinetIP:" + Dotted(ntohl(caller.sin_addr.s_addr)) + "\r\n");
}

int Kelvosio::ReadTcp(std::uint8_t* buffer, int n) {
    if (socket_ == INVALID_SOCKET || cancelled_) throw KelvosioError{-WSAENOTSOCK, 99, 7};
    // A connection the tracer has closed cannot come back: once the closing
    // read has returned 0 bytes, further reads fail instead of spinning.
    if (peerClosed_) throw KelvosioError{-WSAENOTCONN, 97, 7};
    for (;;) {
        if (aheadPos_ < aheadLen_) {
            const int k = TakeAhead(buffer, n);
            trace_.Bytes(buffer, static_cast<std::size_t>(k));
            return k;
        }
        const int k = ::recv(socket_, reinterpret_cast<char*>(ahead_.data()), static_cast<int>(ahead_.size()), 0);
        if (k > 0) {
            aheadPos_ = 0;
            aheadLen_ = k;
            continue;
        }
        if (k == 0) {
            peerClosed_ = true;
            return 0;
        }
        if (const int error = WSAGetLastError(); error != WSAEWOULDBLOCK) throw KelvosioError{-error, 97, 7};
        // The receive waits past the read time-out until data, the peer's
        // close or Cancel ends it.
        const WaitResult r = WaitFor(readEvent_, -1);
        if (r == WaitResult::Cancelled) throw KelvosioError{-WSA_OPERATION_ABORTED, 97, 7};
        if (r == WaitResult::Failed) throw KelvosioError{-static_cast<int>(GetLastError()), 98, 7};
        WSANETWORKEVENTS events{};
        if (WSAEnumNetworkEvents(socket_, readEvent_, &events) != 0) throw KelvosioError{-WSAGetLastError(), 96, 7};
    }
}

void Kelvosio::WriteTcp(const std::uint8_t* buffer, int n) {
    if (cancelled_ || socket_ == INVALID_SOCKET) throw KelvosioError{-WSAENOTSOCK, 99, 6};
    trace_.Bytes(buffer, static_cast<std::size_t>(std::max(n, 0)));
    int done = 0;
    while (done < n) {
        const int k = ::send(socket_, reinterpret_cast<const char*>(buffer + done), n - done, 0);
        if (k > 0) {
            done += k;
            continue;
        }
        if (const int error = WSAGetLastError(); error != WSAEWOULDBLOCK) throw KelvosioError{-error, 99, 6};
        // A send waits until the peer takes the data or the link is cancelled.
        const WaitResult r = WaitFor(readEvent_, -1);
        if (r == WaitResult::Cancelled) throw KelvosioError{-WSA_OPERATION_ABORTED, 99, 6};
        if (r == WaitResult::Failed) throw KelvosioError{-static_cast<int>(GetLastError()), 99, 6};
        WSANETWORKEVENTS events{};
        WSAEnumNetworkEvents(socket_, readEvent_, &events);
    }
}

}  // namespace ondex
