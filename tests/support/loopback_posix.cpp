#include "support/loopback.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <string>

namespace ondex::test {
namespace {

[[noreturn]] void Fail(const char* step, int fd) {
    const std::string reason = std::strerror(errno);
    if (fd >= 0) close(fd);
    throw std::runtime_error(std::string("loopback socket: ") + step + " failed: " + reason);
}

}  // namespace

int BindLoopback(int type, std::uint16_t& port, int backlog) {
    const int fd = socket(AF_INET, type, 0);
    if (fd < 0) Fail("socket", fd);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) Fail("bind", fd);
    const int base = type & ~(SOCK_CLOEXEC | SOCK_NONBLOCK);
    if (base == SOCK_STREAM && listen(fd, backlog) != 0) Fail("listen", fd);
    socklen_t size = sizeof a;
    if (getsockname(fd, reinterpret_cast<sockaddr*>(&a), &size) != 0) Fail("getsockname", fd);
    port = ntohs(a.sin_port);
    return fd;
}

std::uint16_t FreeLoopbackPort(int type) {
    std::uint16_t port = 0;
    close(BindLoopback(type, port));
    return port;
}

}  // namespace ondex::test
