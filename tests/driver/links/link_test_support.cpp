/*
 * POSIX test side of a serial port. PtyPort opens a raw pseudo-terminal pair and publishes the
 * slave path in BRELOONDEX_COM<port>, where the link under test finds it. The test then writes to
 * the master and polls it for what the link sent. The destructor removes the variable and closes
 * both ends. OpenDescriptorCount counts the entries of /proc/self/fd so that tests can detect
 * descriptors left open.
 */
#include "link_test_support.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>

namespace ondex::test {

PtyPort::PtyPort(int port) : port_(port) {
    termios raw{};
    // Raw settings let bytes pass through the pair without line editing, echo or translation.
    cfmakeraw(&raw);
    if (openpty(&master_, &slave_, nullptr, &raw, nullptr) != 0) throw std::runtime_error("openpty failed");
    path_ = ttyname(slave_);
    setenv(("BRELOONDEX_COM" + std::to_string(port_)).c_str(), path_.c_str(), 1);
}

PtyPort::~PtyPort() {
    unsetenv(("BRELOONDEX_COM" + std::to_string(port_)).c_str());
    CloseMaster();
    if (slave_ >= 0) close(slave_);
}

void PtyPort::Send(const std::string& bytes) const {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t k = write(master_, bytes.data() + done, bytes.size() - done);
        // A zero or negative write ends the loop with an exception instead of spinning forever on
        // a stalled master.
        if (k <= 0) throw std::runtime_error("write to pty master failed");
        done += static_cast<std::size_t>(k);
    }
}

std::string PtyPort::Receive(std::size_t count, int timeoutMs) const {
    std::string out;
    // One deadline for the whole call: each poll below waits only for what remains, so a trickle
    // of small chunks cannot stretch the wait past timeoutMs.
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (out.size() < count) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
        if (left.count() <= 0) break;
        pollfd pfd{master_, POLLIN, 0};
        // A poll timeout or error, or a read of zero or less, returns what came so far. Each read
        // takes up to 4096 bytes, so the result can hold more than `count`.
        if (poll(&pfd, 1, static_cast<int>(left.count())) <= 0) break;
        char chunk[4096];
        const ssize_t k = read(master_, chunk, sizeof chunk);
        if (k <= 0) break;
        out.append(chunk, static_cast<std::size_t>(k));
    }
    return out;
}

void PtyPort::CloseMaster() {
    if (master_ >= 0) close(master_);
    master_ = -1;
}

int OpenDescriptorCount() {
    int n = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) ++n;
    return n;
}

}  // namespace ondex::test
