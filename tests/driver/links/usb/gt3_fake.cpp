// A stand-in for the GT3000 maker's USB library, with its entry points. It
// relays the data to a simulated tracer on the pseudo-terminal named by
// GT3_FAKE_PTY, or, without it, to in-memory queues that a test fills and
// reads through the Gt3Fake_ calls. After GT3_ResetDevice it answers the
// closing "C" itself, as the device does.
#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <algorithm>
#include <deque>
#include <mutex>
#include <string>

#define EXPORT extern "C" __attribute__((visibility("default")))

namespace {
std::mutex g_mutex;
std::deque<unsigned char> g_toHost;
std::string g_fromHost;
int g_openResult = 0;
int g_fd = -1;
bool g_reset = false;
int g_writes = 0;
}  // namespace

EXPORT int GT3_Open(int vendor, int product, void* block) {
    std::lock_guard lock(g_mutex);
    if (vendor != 0x1047 || product != 0x0101 || !block) return -3;
    if (g_openResult < 0) return g_openResult;
    if (const char* path = std::getenv("GT3_FAKE_PTY")) {
        g_fd = ::open(path, O_RDWR | O_NOCTTY | O_CLOEXEC);
        if (g_fd < 0) return -4;
        termios raw{};
        tcgetattr(g_fd, &raw);
        cfmakeraw(&raw);
        tcsetattr(g_fd, TCSANOW, &raw);
    }
    std::memset(block, 0x5A, 16);
    g_reset = false;
    return 0;
}

EXPORT int GT3_Close(void*) {
    std::lock_guard lock(g_mutex);
    if (g_fd >= 0) ::close(g_fd);
    g_fd = -1;
    return 0;
}

EXPORT int GT3_ResetDevice(void*) {
    std::lock_guard lock(g_mutex);
    g_reset = true;
    return 0;
}

EXPORT int GT3_ReadData(void*, void* buffer, int n) {
    std::lock_guard lock(g_mutex);
    auto* out = static_cast<unsigned char*>(buffer);
    int got = 0;
    while (got < n && !g_toHost.empty()) {
        out[got++] = g_toHost.front();
        g_toHost.pop_front();
    }
    if (got < n && g_fd >= 0 && !g_reset) {
        pollfd p{g_fd, POLLIN, 0};
        if (poll(&p, 1, 20) > 0) {
            const ssize_t k = ::read(g_fd, out + got, static_cast<std::size_t>(n - got));
            if (k > 0) got += static_cast<int>(k);
        }
    }
    return got;
}

EXPORT int GT3_WriteData(void*, const void* data, int n) {
    std::lock_guard lock(g_mutex);
    ++g_writes;
    const auto* in = static_cast<const unsigned char*>(data);
    if (g_reset) {
        if (n == 1 && in[0] == 'C') g_toHost.push_back(0x06);
        return n;
    }
    if (g_fd >= 0) return static_cast<int>(::write(g_fd, in, static_cast<std::size_t>(n)));
    g_fromHost.append(reinterpret_cast<const char*>(in), static_cast<std::size_t>(n));
    return n;
}


// Test controls.
EXPORT void Gt3Fake_SetOpenResult(int result) {
    std::lock_guard lock(g_mutex);
    g_openResult = result;
}
EXPORT void Gt3Fake_Push(const char* bytes, int n) {
    std::lock_guard lock(g_mutex);
    g_toHost.insert(g_toHost.end(), bytes, bytes + n);
}
// Everything the host wrote since the last call, and the transfers made.
EXPORT int Gt3Fake_Take(char* out, int capacity, int* transfers) {
    std::lock_guard lock(g_mutex);
    const int n = static_cast<int>(std::min<std::size_t>(g_fromHost.size(), static_cast<std::size_t>(capacity)));
    std::memcpy(out, g_fromHost.data(), static_cast<std::size_t>(n));
    g_fromHost.clear();
    *transfers = g_writes;
    g_writes = 0;
    return n;
}
