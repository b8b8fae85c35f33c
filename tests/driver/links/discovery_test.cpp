/*
 * Tests the UDP listener that collects tracer announcements. A helper thread sends datagrams to
 * loopback on a free port while ListenForTracers listens for the given number of milliseconds. The
 * result is a ';'-separated list of model code, address and port joined by ':', kept in order of
 * first announcement with duplicates removed. The sink records event 200 first and event 202 last.
 * Fields that a datagram lacks stay empty and add a −211 event, and a port that cannot be bound
 * gives "err 204".
 */
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <thread>
#include <vector>

#include "link_test_support.h"
#include "links/discovery.h"
#include "links/discovery_listen.h"
#include "support/loopback.h"

namespace ondex {
namespace {

using test::RecordingSink;

// A UDP port that was free a moment ago.
int FreeUdpPort() { return test::FreeLoopbackPort(SOCK_DGRAM | SOCK_CLOEXEC); }

void SendDatagram(int port, const std::string& text) {
    const int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(static_cast<std::uint16_t>(port));
    sendto(fd, text.data(), text.size(), 0, reinterpret_cast<sockaddr*>(&a), sizeof a);
    close(fd);
}

// Listens on a free port while the datagrams are sent, each round after 150 ms.
std::string Discover(RecordingSink& sink, const std::vector<std::string>& datagrams, int rounds = 2) {
    const int port = FreeUdpPort();
    // The 150 ms wait before each round lets the listener bind first. Even three rounds, 450 ms,
    // end well inside the 900 ms listening time.
    std::thread announcer([&] {
        for (int round = 0; round < rounds; ++round) {
            std::this_thread::sleep_for(std::chrono::milliseconds(150));
            for (const std::string& d : datagrams) SendDatagram(port, d);
        }
    });
    std::string result = ListenForTracers(sink, port, 900);
    // The thread captures port and datagrams by reference, so it must be joined before they go out
    // of scope.
    announcer.join();
    return result;
}

TEST(DiscoveryTest, OneTracerAnnouncingRepeatedlyIsListedOnce) {
    RecordingSink sink;
    // Three rounds of the same CR-separated announcement give one entry, with TESS giving code 37.
    const std::string result = Discover(sink, {"DEV=TRC\rTESS\rIP=192.168.0.20\rPORT=5000\r"}, 3);
    EXPECT_EQ(result, "37:192.168.0.20:5000");
    ASSERT_GE(sink.events.size(), 2u);
    EXPECT_EQ(sink.events.front().code, 200);
    EXPECT_EQ(sink.events.front().text, "GetIPAddress started.");
    EXPECT_EQ(sink.events.back().code, 202);
    EXPECT_EQ(sink.events.back().text, "Finished receiving");
    EXPECT_FALSE(sink.Has(-211));
}

TEST(DiscoveryTest, EntriesFollowTheOrderOfFirstAnnouncements) {
    RecordingSink sink;
    // Spaces, LF, CRLF, 0x1E and 0x1D all separate fields. E-TESS gives 36, MODEL=BLUE gives 38,
    // and a TRC with no model word gives "00"; DEV=EDG is not listed.
    const std::string result = Discover(sink, {"DEV=TRC E-TESS IP=10.0.0.5\nPORT=7000\n",
                                               "MODEL=BLUE\x1E"
                                               "DEV=TRC\x1EIP=10.0.0.6\x1DPORT=7001",
                                               "DEV=TRC IP=10.0.0.7\r\nPORT=1\r\n", "DEV=EDG TESS IP=10.0.0.8\rPORT=2\r"});
    EXPECT_EQ(result, "36:10.0.0.5:7000;38:10.0.0.6:7001;00:10.0.0.7:1");
}

TEST(DiscoveryTest, MissingFieldsLeaveTheirPartEmptyAndReport211) {
    RecordingSink sink;
    // A missing PORT leaves the part after the last ':' empty, and a missing IP leaves the middle
    // part empty.
    EXPECT_EQ(Discover(sink, {"DEV=TRC TESS IP=192.168.0.20\r"}, 1), "37:192.168.0.20:");
    EXPECT_TRUE(sink.Has(-211));
    RecordingSink noAddress;
    EXPECT_EQ(Discover(noAddress, {"DEV=TRC BLUE PORT=33\r"}, 1), "38::33");
    EXPECT_TRUE(noAddress.Has(-211));
}

// Port 50 is a prefix of 5000 in the text, yet both entries are kept.
TEST(DiscoveryTest, AnEntryThatBeginsAnotherIsStillListed) {
    RecordingSink sink;
    EXPECT_EQ(Discover(sink, {"DEV=TRC TESS IP=10.0.0.1\rPORT=5000\r", "DEV=TRC TESS IP=10.0.0.1\rPORT=50\r"}),
              "37:10.0.0.1:5000;37:10.0.0.1:50");
}

TEST(DiscoveryTest, NoTracerGivesAnEmptyTextAfterTheListeningTime) {
    RecordingSink sink;
    const auto start = std::chrono::steady_clock::now();
    // 300 ms of listening with nothing sent returns "" after at least 0.29 s, with only the start
    // and end events.
    EXPECT_EQ(ListenForTracers(sink, FreeUdpPort(), 300), "");
    EXPECT_GE(test::SecondsSince(start), 0.29);
    ASSERT_EQ(sink.events.size(), 2u);
    EXPECT_EQ(sink.events[1].code, 202);
}

TEST(DiscoveryTest, TakenPortGivesErr204) {
    // Binding port 0 lets the system choose a port. The holder keeps it bound while
    // ListenForTracers tries the same one.
    const int holder = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_ANY);
    ASSERT_EQ(bind(holder, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    socklen_t size = sizeof a;
    getsockname(holder, reinterpret_cast<sockaddr*>(&a), &size);
    RecordingSink sink;
    EXPECT_EQ(ListenForTracers(sink, ntohs(a.sin_port), 5000), "err 204");
    close(holder);
    ASSERT_EQ(sink.events.size(), 2u);
    EXPECT_EQ(sink.events[1].code, -204);
    EXPECT_EQ(sink.events[1].text, "bind failed");
}

TEST(DiscoveryTest, PublicCallListensSevenSecondsOnPort33511) {
    RecordingSink sink;
    std::atomic<bool> done{false};
    // Announces every 500 ms until the call returns, so several datagrams land inside the
    // listening window.
    std::thread announcer([&] {
        while (!done) {
            SendDatagram(kDiscoveryPort, "DEV=TRC\rE-TESS\rIP=127.0.0.1\rPORT=4000\r");
            std::this_thread::sleep_for(std::chrono::milliseconds(500));
        }
    });
    const auto start = std::chrono::steady_clock::now();
    const std::string result = DiscoverTracers(sink);
    const double elapsed = test::SecondsSince(start);
    done = true;
    announcer.join();
    // If another program holds the port, the test is skipped, not failed.
    if (result == "err 204") GTEST_SKIP() << "port 33511 is held by another program";
    EXPECT_EQ(result, "36:127.0.0.1:4000");
    // DiscoverTracers listens on kDiscoveryPort for at least 6.9 s and returns within 9 s.
    EXPECT_GE(elapsed, 6.9);
    EXPECT_LT(elapsed, 9.0);
}

}  // namespace
}  // namespace ondex
