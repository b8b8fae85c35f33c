// A stand-in for the GT3000 maker's USB library, with its entry points. It
// relays the data to a simulated tracer on the serial device named by
// GT3_FAKE_PORT (a pseudo-terminal on Linux, a COM port such as \\.\COM7 on
// Windows), or, without it, to in-memory queues that a test fills and reads
// through the Gt3Fake_ calls. After GT3_ResetDevice it answers the closing
// "C" itself, as the device does.
#ifdef _WIN32
#include <windows.h>
#define EXPORT extern "C" __declspec(dllexport)
// As the maker's library: the callee removes the arguments.
#define GT3_CALL __stdcall
#else
#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>
#define EXPORT extern "C" __attribute__((visibility("default")))
#define GT3_CALL
#endif

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <mutex>
#include <string>

namespace {

// The serial device of the simulated tracer, raw, each read waiting up to 20 ms.
// Opening drops what the tracer sent before, as a freshly opened device has
// nothing waiting (a simulated tracer repeats its first request until heard).
class Relay {
public:
#ifdef _WIN32
    bool Open(const char* path) {
        handle_ = CreateFileA(path, GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
        if (handle_ == INVALID_HANDLE_VALUE) return false;
        DCB dcb{};
        dcb.DCBlength = sizeof dcb;
        GetCommState(handle_, &dcb);
        dcb.ByteSize = 8;
        dcb.Parity = NOPARITY;
        dcb.StopBits = ONESTOPBIT;
        dcb.fBinary = TRUE;
        SetCommState(handle_, &dcb);
        COMMTIMEOUTS t{MAXDWORD, MAXDWORD, 20, 0, 0};
        SetCommTimeouts(handle_, &t);
        PurgeComm(handle_, PURGE_RXCLEAR);
        return true;
    }
    bool IsOpen() const { return handle_ != INVALID_HANDLE_VALUE; }
    void Close() {
        if (IsOpen()) CloseHandle(handle_);
        handle_ = INVALID_HANDLE_VALUE;
    }
    int Read(unsigned char* out, int n) {
        DWORD got = 0;
        return ReadFile(handle_, out, static_cast<DWORD>(n), &got, nullptr) ? static_cast<int>(got) : 0;
    }
    int Write(const unsigned char* in, int n) {
        DWORD put = 0;
        return WriteFile(handle_, in, static_cast<DWORD>(n), &put, nullptr) ? static_cast<int>(put) : -1;
    }

private:
    HANDLE handle_ = INVALID_HANDLE_VALUE;
#else
    bool Open(const char* path) {
        fd_ = ::open(path, O_RDWR | O_NOCTTY | O_CLOEXEC);
        if (fd_ < 0) return false;
        termios raw{};
        tcgetattr(fd_, &raw);
        cfmakeraw(&raw);
        tcsetattr(fd_, TCSANOW, &raw);
        tcflush(fd_, TCIFLUSH);
        return true;
    }
    bool IsOpen() const { return fd_ >= 0; }
    void Close() {
        if (IsOpen()) ::close(fd_);
        fd_ = -1;
    }
    int Read(unsigned char* out, int n) {
        pollfd p{fd_, POLLIN, 0};
        if (poll(&p, 1, 20) <= 0) return 0;
        const ssize_t k = ::read(fd_, out, static_cast<std::size_t>(n));
        return k > 0 ? static_cast<int>(k) : 0;
    }
    int Write(const unsigned char* in, int n) { return static_cast<int>(::write(fd_, in, static_cast<std::size_t>(n))); }

private:
    int fd_ = -1;
#endif
};

std::mutex g_mutex;
std::deque<unsigned char> g_toHost;
std::string g_fromHost;
int g_openResult = 0;
Relay g_relay;
bool g_reset = false;
int g_writes = 0;

}  // namespace

EXPORT int GT3_CALL GT3_Open(int vendor, int product, void* block) {
    std::lock_guard lock(g_mutex);
    if (vendor != 0x1047 || product != 0x0101 || !block) return -3;
    if (g_openResult < 0) return g_openResult;
    if (const char* path = std::getenv("GT3_FAKE_PORT"); path && *path && !g_relay.Open(path)) return -4;
    std::memset(block, 0x5A, 16);
    g_reset = false;
    return 0;
}

EXPORT int GT3_CALL GT3_Close(void*) {
    std::lock_guard lock(g_mutex);
    g_relay.Close();
    return 0;
}

EXPORT int GT3_CALL GT3_ResetDevice(void*) {
    std::lock_guard lock(g_mutex);
    g_reset = true;
    return 0;
}

EXPORT int GT3_CALL GT3_ReadData(void*, void* buffer, int n) {
    std::lock_guard lock(g_mutex);
    auto* out = static_cast<unsigned char*>(buffer);
    int got = 0;
    while (got < n && !g_toHost.empty()) {
        out[got++] = g_toHost.front();
        g_toHost.pop_front();
    }
    if (got < n && g_relay.IsOpen() && !g_reset) got += g_relay.Read(out + got, n - got);
    return got;
}

EXPORT int GT3_CALL GT3_WriteData(void*, const void* data, int n) {
    std::lock_guard lock(g_mutex);
    ++g_writes;
    const auto* in = static_cast<const unsigned char*>(data);
    if (g_reset) {
        if (n == 1 && in[0] == 'C') g_toHost.push_back(0x06);
        return n;
    }
    if (g_relay.IsOpen()) return g_relay.Write(in, n);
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
