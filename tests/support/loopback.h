#pragma once
#include <cstdint>

// Loopback sockets for tests. Every step is checked: a failure throws with
// the system's reason, so no test runs against a half-made socket and fails
// somewhere else for it.
namespace ondex::test {

// A socket of `type` (SOCK_STREAM or SOCK_DGRAM, with flags such as
// SOCK_CLOEXEC) bound to a free port of 127.0.0.1, listening with `backlog`
// when it is a stream socket. Returns the descriptor and sets `port`.
int BindLoopback(int type, std::uint16_t& port, int backlog = 4);

// A loopback port that was free a moment ago (the socket that found it is
// closed again).
std::uint16_t FreeLoopbackPort(int type);

}  // namespace ondex::test
