/*
 * Tests TcpLink over loopback sockets. In the active role the link connects to a Listener; in the
 * passive role it listens, and ConnectTo plays the tracer from a second thread. The tests cover
 * byte transfer and its trace, connect, bind and accept-timeout failures, and stopping a wait
 * through the job's cancel flag. They also cover descriptor release, peer close, read timeouts,
 * keep-alive timers read from /proc/net/tcp, host connection strings and Cancel of a blocked
 * receive. Each test clears the stop flag and restores the TCP timing.
 */
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <fstream>
#include <thread>

#include "breloondex.h"
#include "core/control.h"
#include "link_test_support.h"
#include "links/device_link.h"
#include "links/link_tuning.h"
#include "links/tcp_link.h"
#include "support/loopback.h"
#include "support/temp_dir.h"

namespace ondex {
namespace {

using test::SecondsSince;

constexpr std::uint32_t kLoopback = 0x7F000001;

// A listening loopback socket on a free port.
class Listener {
public:
    // BindLoopback fills port_ with the port it was given, so each Listener uses a port of its
    // own.
    Listener() { fd_ = test::BindLoopback(SOCK_STREAM | SOCK_CLOEXEC, port_); }
    ~Listener() {
        if (fd_ >= 0) close(fd_);
    }
    // The socket is blocking, so this waits until a caller arrives.
    int Accept() const { return accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC); }
    std::uint16_t port() const { return port_; }
    void Close() {
        close(fd_);
        // Marking the descriptor as gone keeps the destructor from closing it a second time.
        fd_ = -1;
    }

private:
    int fd_ = -1;
    std::uint16_t port_ = 0;
};

// A port nobody listens on right now.
std::uint16_t FreePort() {
    Listener l;
    // The port is released when `l` is destroyed, so it stays free only until something else binds
    // it.
    return l.port();
}

int ConnectTo(std::uint16_t port) {
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(kLoopback);
    a.sin_port = htons(port);
    // Retries for up to 200 × 10 ms = 2 s, because the link under test may not be listening yet
    // when this thread starts.
    for (int attempt = 0; attempt < 200; ++attempt) {
        if (connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0) return fd;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    close(fd);
    return -1;
}

// The stop request of the job the test links belong to.
std::atomic<bool> g_jobStop{false};

LinkParams Tcp(int port, std::uint32_t address, std::uint32_t ipPort) {
    LinkParams p;
    // Every link shares g_jobStop, so setting the flag stops whatever a link is waiting for; all
    // links trace at level 1.
    p.cancel = CancelToken(g_jobStop);
    p.port = port;
    p.ipAddress = address;
    p.ipPort = ipPort;
    p.debugLevel = 1;
    return p;
}

// recv may return fewer bytes than asked, so it loops; on close or error it stops and returns only
// what came.
std::string Recv(int fd, std::size_t n) {
    std::string out(n, '\0');
    std::size_t got = 0;
    while (got < n) {
        const ssize_t k = recv(fd, out.data() + got, n - got, 0);
        if (k <= 0) break;
        got += static_cast<std::size_t>(k);
    }
    out.resize(got);
    return out;
}

class TcpLinkTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The flag is global, so it is cleared around every test. The timing is saved because some
        // tests shorten it with SetTcpTiming.
        g_jobStop = false;
        timing_ = CurrentTcpTiming();
    }
    void TearDown() override {
        g_jobStop = false;
        SetTcpTiming(timing_);
    }
    test::ScopedTempDir dir;
    test::ScopedFixedClock clock;
    TcpTiming timing_;
};

TEST_F(TcpLinkTest, ActiveRoleConnectsAndCarriesBytesBothWays) {
    Listener server;
    {
        TcpLink link(Tcp(ONDEX_PORT_TCP_ACTIVE, kLoopback, server.port()));
        const int peer = server.Accept();
        ASSERT_GE(peer, 0);
        link.WriteString("REQ=INI");
        EXPECT_EQ(Recv(peer, 7), "REQ=INI");
        send(peer, "ACK!", 4, 0);
        std::uint8_t block[8];
        int got = 0;
        while (got < 4) got += link.Read(block + got, 4 - got);
        EXPECT_EQ(std::string(reinterpret_cast<char*>(block), 4), "ACK!");
        close(peer);
    }
    // The written REQ=INI and the read ACK! share one trace line; a CRLF comes only before the
    // close line.
    EXPECT_EQ(dir.Read(test::kTraceName), "Kelvosio open\r\nopen TCPIP ACT\r\nIP : 2130706433\r\nREQ=INIACK!\r\nClose KelvoSio");
}

TEST_F(TcpLinkTest, ActiveRoleWithoutListenerFailsToConnect) {
    const std::uint16_t port = FreePort();
    const KelvosioError e = test::LinkErrorOf([&] { TcpLink link(Tcp(ONDEX_PORT_TCP_ACTIVE, kLoopback, port)); });
    // The code is the errno negated, while osError keeps it positive.
    EXPECT_EQ(e.code, -ECONNREFUSED);
    EXPECT_EQ(e.osError, ECONNREFUSED);
    EXPECT_EQ(e.port, ONDEX_PORT_TCP_ACTIVE);
    EXPECT_EQ(e.kind, 1);
    const std::string trace = dir.Read(test::kTraceName);
    EXPECT_NE(trace.find("Could not connect\r\n"), std::string::npos) << trace;
}

TEST_F(TcpLinkTest, PassiveRoleAcceptsOneTracerOnBothPortSelectors) {
    // With address 0, even the active selector listens, as the trace line "open TCPIP PAS" below
    // shows.
    for (int selector : {ONDEX_PORT_TCP_PASSIVE, ONDEX_PORT_TCP_ACTIVE}) {
        SCOPED_TRACE(selector);
        // Deletes the previous round's trace from the working directory, so the comparison sees
        // only this round's lines.
        std::remove(test::kTraceName);
        const std::uint16_t port = FreePort();
        int peer = -1;
        // The tracer connects from another thread because the TcpLink constructor waits for a
        // caller before returning.
        std::thread tracer([&] { peer = ConnectTo(port); });
        {
            TcpLink link(Tcp(selector, 0, port));
            tracer.join();
            ASSERT_GE(peer, 0);
            EXPECT_TRUE(link.Connected());
            send(peer, "\x1C", 1, 0);
            std::uint8_t byte = 0;
            EXPECT_EQ(link.ReadByte(byte), 1);
            EXPECT_EQ(byte, 0x1C);
        }
        close(peer);
        EXPECT_EQ(dir.Read(test::kTraceName), "Kelvosio open\r\nopen TCPIP PAS\r\nPort : " + std::to_string(port) +
                                                  "\r\nConnection requested...\r\nClinetIP:127.0.0.1\r\n\x1C\r\nClose KelvoSio");
    }
}

TEST_F(TcpLinkTest, PassiveWaitEndsSoonAfterStopAndTheLinkThenFails) {
    const std::uint16_t port = FreePort();
    // The flag is raised 300 ms in, while the constructor still waits for a caller.
    std::thread stopper([] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        g_jobStop = true;
    });
    const auto start = std::chrono::steady_clock::now();
    {
        TcpLink link(Tcp(ONDEX_PORT_TCP_PASSIVE, 0, port));
        const double elapsed = SecondsSince(start);
        stopper.join();
        // The constructor returns without throwing, soon after the flag is set.
        EXPECT_LT(elapsed, 2.5);
        EXPECT_FALSE(link.Connected());

        std::uint8_t byte = 0;
        const KelvosioError read = test::LinkErrorOf([&] { link.ReadByte(byte); });
        // No connection was made, so the read fails with -ENOTSOCK; its error carries
        // ONDEX_PORT_TCP_ACTIVE as the port, not the passive selector used to open.
        EXPECT_EQ(read.code, -ENOTSOCK);
        EXPECT_EQ(read.port, ONDEX_PORT_TCP_ACTIVE);
        EXPECT_EQ(read.kind, 7);
        EXPECT_EQ(test::LinkErrorOf([&] { link.WriteString("x"); }).kind, 6);
    }
    // Without a connection the closing link has nothing to report.
    EXPECT_EQ(dir.Read(test::kTraceName),
              "Kelvosio open\r\nopen TCPIP PAS\r\nPort : " + std::to_string(port) + "\r\nCANCELED\r\n");
}

TEST_F(TcpLinkTest, PassiveWaitWithoutTracerTimesOut) {
    // A shortened timing lets the accept wait give up within the test, with the link's own code
    // -4243 instead of a negated errno.
    SetTcpTiming({3, 50, 10, 1000});
    const KelvosioError e = test::LinkErrorOf([&] { TcpLink link(Tcp(ONDEX_PORT_TCP_PASSIVE, 0, FreePort())); });
    EXPECT_EQ(e.code, -4243);
    EXPECT_EQ(e.port, ONDEX_PORT_TCP_PASSIVE);
    EXPECT_EQ(e.kind, 1);
    const std::string trace = dir.Read(test::kTraceName);
    EXPECT_NE(trace.find("Timeout\r\n"), std::string::npos) << trace;
}

TEST_F(TcpLinkTest, PassiveRoleOnATakenPortFailsToBind) {
    Listener other;
    const KelvosioError e = test::LinkErrorOf([&] { TcpLink link(Tcp(ONDEX_PORT_TCP_PASSIVE, 0, other.port())); });
    // Binding a port that `other` already listens on fails, and the code is EADDRINUSE negated.
    EXPECT_EQ(e.code, -EADDRINUSE);
    EXPECT_EQ(e.port, ONDEX_PORT_TCP_PASSIVE);
    EXPECT_NE(dir.Read(test::kTraceName).find("Could not bind\r\n"), std::string::npos);
}

TEST_F(TcpLinkTest, EveryWayOutReleasesTheDescriptors) {
    SetTcpTiming({2, 20, 5, 1000});
    Listener server;
    Listener taken;
    const std::uint16_t refused = FreePort();
    // Counted after both listeners exist, so only sockets left by the links can change the number.
    const int before = test::OpenDescriptorCount();
    // Each failing construction must close what it opened: a refused connect, an accept timeout
    // and a bind clash.
    EXPECT_THROW(TcpLink(Tcp(ONDEX_PORT_TCP_ACTIVE, kLoopback, refused)), KelvosioError);
    EXPECT_THROW(TcpLink(Tcp(ONDEX_PORT_TCP_PASSIVE, 0, FreePort())), KelvosioError);
    EXPECT_THROW(TcpLink(Tcp(ONDEX_PORT_TCP_PASSIVE, 0, taken.port())), KelvosioError);
    g_jobStop = true;
    { TcpLink cancelledWait(Tcp(ONDEX_PORT_TCP_PASSIVE, 0, FreePort())); }
    g_jobStop = false;
    {
        TcpLink link(Tcp(ONDEX_PORT_TCP_ACTIVE, kLoopback, server.port()));
        // The server's end is accepted and closed at once, so it does not count against the total.
        close(server.Accept());
        link.Cancel();
    }
    { TcpLink link(Tcp(ONDEX_PORT_TCP_ACTIVE, kLoopback, server.port())); }
    // The plainly closed link's peer is accepted only after the link is gone, and closed again
    // before the count.
    close(server.Accept());
    EXPECT_EQ(test::OpenDescriptorCount(), before);
}

TEST_F(TcpLinkTest, ClosedPeerGivesZeroBytesThenAReadError) {
    Listener server;
    TcpLink link(Tcp(ONDEX_PORT_TCP_ACTIVE, kLoopback, server.port()));
    const int peer = server.Accept();
    send(peer, "A", 1, 0);
    close(peer);
    std::uint8_t block[4];
    // The byte sent before close still arrives, and the next read sees end of stream as 0 bytes.
    // Only a third read throws -ENOTCONN.
    EXPECT_EQ(link.Read(block, 4), 1);
    EXPECT_EQ(link.Read(block, 4), 0);
    const KelvosioError e = test::LinkErrorOf([&] { link.Read(block, 4); });
    EXPECT_EQ(e.code, -ENOTCONN);
    EXPECT_EQ(e.kind, 7);
}

// Reads keep the read time-outs as on a serial line: a silent tracer cannot
// hold a read for ever.
TEST_F(TcpLinkTest, ReadsKeepTheTotalAndIntervalTimeouts) {
    Listener server;
    TcpLink link(Tcp(ONDEX_PORT_TCP_ACTIVE, kLoopback, server.port()));
    const int peer = server.Accept();
    // A total of 3 tenths is 300 ms, hence the 0.28 s floor for both the short read and the empty
    // one.
    link.SetTimeouts(0, 3);
    send(peer, "ab", 2, 0);
    std::uint8_t block[10];
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(link.Read(block, 10), 2);
    EXPECT_GE(SecondsSince(start), 0.28);
    EXPECT_LT(SecondsSince(start), 2.0);
    std::uint8_t byte = 0;
    start = std::chrono::steady_clock::now();
    EXPECT_EQ(link.ReadByte(byte), -1);
    EXPECT_GE(SecondsSince(start), 0.28);
    EXPECT_LT(SecondsSince(start), 2.0);

    // No total limit: the first byte is awaited, then a gap ends the read.
    link.SetTimeouts(50, 0);
    // The tracer sends x at once and y 400 ms later. With an interval of 50 the first read ends on
    // the gap holding one byte, well before y.
    std::thread tracer([&] {
        send(peer, "x", 1, 0);
        std::this_thread::sleep_for(std::chrono::milliseconds(400));
        send(peer, "y", 1, 0);
    });
    start = std::chrono::steady_clock::now();
    EXPECT_EQ(link.Read(block, 10), 1);
    EXPECT_LT(SecondsSince(start), 0.35);
    // Without a total limit, the second read waits for the first byte, y.
    EXPECT_EQ(link.Read(block, 10), 1);
    EXPECT_EQ(block[0], 'y');
    tracer.join();
    close(peer);
}

// The timer column of /proc/net/tcp for the connection from local port
// `from` to `to`: 2 while a keep-alive timer runs; -1 when not listed.
int TimerOf(std::uint16_t from, std::uint16_t to) {
    std::ifstream table("/proc/net/tcp");
    std::string line;
    // Skips the header row of the table.
    std::getline(table, line);
    while (std::getline(table, line)) {
        unsigned local = 0, remote = 0, timer = 0;
        // The format skips the slot number and both addresses and reads the two ports. It then
        // skips state and both queues and reads the timer field, which is in hex.
        if (std::sscanf(line.c_str(), " %*d: %*x:%x %*x:%x %*x %*x:%*x %x:", &local, &remote, &timer) == 3 && local == from &&
            remote == to)
            return static_cast<int>(timer);
    }
    return -1;
}

TEST_F(TcpLinkTest, ConnectionsSendKeepAliveProbes) {
    Listener server;
    TcpLink link(Tcp(ONDEX_PORT_TCP_ACTIVE, kLoopback, server.port()));
    const int peer = server.Accept();
    sockaddr_in caller{};
    socklen_t size = sizeof caller;
    ASSERT_EQ(getpeername(peer, reinterpret_cast<sockaddr*>(&caller), &size), 0);
    // The accepted socket's peer is the link's end, so this is the link's local port.
    const std::uint16_t linkPort = ntohs(caller.sin_port);
    // The same connection appears twice in the table: once from the link's end, with a keep-alive
    // timer, and once from the server's end, without one.
    EXPECT_EQ(TimerOf(linkPort, server.port()), 2) << "the link's end keeps a keep-alive timer";
    EXPECT_EQ(TimerOf(server.port(), linkPort), 0) << "the test's end has none";
    close(peer);
}

// The host's TCP connection for a port number decides the role and the
// address, whatever IPAddress and IPPort say.
TEST_F(TcpLinkTest, HostConnectionChoosesTheRoleAndTheAddress) {
    Listener server;
    // Port 3 with neither address nor IP port, so only the connection string can make these opens
    // succeed.
    LinkParams p = Tcp(3, 0, 0);
    // A host and port in the string give the active role, connecting to that address.
    p.connection = "tcp:127.0.0.1:" + std::to_string(server.port());
    {
        const auto link = OpenDeviceLink(p);
        const int peer = server.Accept();
        ASSERT_GE(peer, 0);
        link->WriteString("A");
        EXPECT_EQ(Recv(peer, 1), "A");
        close(peer);
    }
    const std::uint16_t port = FreePort();
    // An empty host gives the passive role, listening on the given port.
    p.connection = "tcp::" + std::to_string(port);
    int peer = -1;
    std::thread tracer([&] { peer = ConnectTo(port); });
    {
        const auto link = OpenDeviceLink(p);
        tracer.join();
        ASSERT_GE(peer, 0);
        send(peer, "B", 1, 0);
        std::uint8_t byte = 0;
        EXPECT_EQ(link->ReadByte(byte), 1);
        EXPECT_EQ(byte, 'B');
    }
    close(peer);
    const std::string trace = dir.Read(test::kTraceName);
    EXPECT_NE(trace.find("open TCPIP ACT\r\nIP : 2130706433\r\n"), std::string::npos) << trace;
    // Both roles appear in the one trace, since each link of this test writes to the same file.
    EXPECT_NE(trace.find("open TCPIP PAS\r\nPort : " + std::to_string(port) + "\r\n"), std::string::npos) << trace;
}

TEST_F(TcpLinkTest, CancelEndsABlockedReceiveAtOnce) {
    Listener server;
    TcpLink link(Tcp(ONDEX_PORT_TCP_ACTIVE, kLoopback, server.port()));
    const int peer = server.Accept();
    const auto [e, seconds] = test::ReadCancelledAfter(link, 150);
    EXPECT_LT(seconds, 3.0);
    // Over TCP the cancelled read reports -ECANCELED, where the serial link reports positive
    // ECANCELED.
    EXPECT_EQ(e.code, -ECANCELED);
    EXPECT_EQ(e.kind, 7);
    close(peer);
}

}  // namespace
}  // namespace ondex
