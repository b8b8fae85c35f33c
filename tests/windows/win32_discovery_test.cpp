#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "links/discovery_listen.h"
#include "win32_test_support.h"

namespace ondex {
namespace {

using test::RecordingSink;

// Listens on a free port while the datagrams are sent, each round after 150 ms.
std::string Discover(RecordingSink& sink, const std::vector<std::string>& datagrams, int rounds) {
    const int port = test::FreeUdpPort();
    std::thread announcer([&] {
        for (int round = 0; round < rounds; ++round) {
            std::this_thread::sleep_for(std::chrono::milliseconds(150));
            for (const std::string& d : datagrams) test::SendDatagram(port, d);
        }
    });
    std::string result = ListenForTracers(sink, port, 900);
    announcer.join();
    return result;
}

class Win32DiscoveryTest : public ::testing::Test {
protected:
    test::WinsockSession sockets;
};

TEST_F(Win32DiscoveryTest, AnnouncementsAreListedOnceInTheOrderTheyCame) {
    RecordingSink sink;
    const std::string result = Discover(sink,
                                        {"DEV=TRC\rTESS\rIP=192.168.0.20\rPORT=5000\r",
                                         "MODEL=BLUE\x1E"
                                         "DEV=TRC\x1EIP=10.0.0.6\x1DPORT=7001"},
                                        3);
    EXPECT_EQ(result, "37:192.168.0.20:5000;38:10.0.0.6:7001");
    ASSERT_GE(sink.events.size(), 2u);
    EXPECT_EQ(sink.events.front().code, 200);
    EXPECT_EQ(sink.events.back().code, 202);
    EXPECT_EQ(sink.events.back().text, "Finished receiving");
}

TEST_F(Win32DiscoveryTest, NoTracerGivesAnEmptyTextAfterTheListeningTime) {
    RecordingSink sink;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(ListenForTracers(sink, test::FreeUdpPort(), 300), "");
    EXPECT_GE(test::SecondsSince(start), 0.28);
    ASSERT_EQ(sink.events.size(), 2u);
    EXPECT_EQ(sink.events[1].code, 202);
}

TEST_F(Win32DiscoveryTest, TakenPortGivesErr204) {
    const SOCKET holder = ::socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_ANY);
    ASSERT_EQ(::bind(holder, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    int size = sizeof a;
    ::getsockname(holder, reinterpret_cast<sockaddr*>(&a), &size);
    RecordingSink sink;
    EXPECT_EQ(ListenForTracers(sink, ntohs(a.sin_port), 5000), "err 204");
    closesocket(holder);
    ASSERT_EQ(sink.events.size(), 2u);
    EXPECT_EQ(sink.events[1].code, -204);
    EXPECT_EQ(sink.events[1].text, "bind failed");
}

}  // namespace
}  // namespace ondex
