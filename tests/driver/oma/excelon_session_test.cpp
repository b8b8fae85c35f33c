// The Excelon dialect's session over a scripted tracer.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>

#include "oma/excelon_session.h"
#include "scripted_peer.h"

namespace ondex::test {
namespace {

class ExcelonSessionTest : public ::testing::Test {
protected:
    std::string Run(bool testMode = false) {
        link = CreateLink(LinkParams{});
        ExcelonSession session(parser, link.get(), stop, testMode,
                               [this](int code, const std::string& text) { log.PostTraceEvent(code, text); });
        return session.Run();
    }
    std::shared_ptr<ScriptedPeer> peer = std::make_shared<ScriptedPeer>();
    PeerScope scope{peer};
    std::unique_ptr<Link> link;
    ExcelonParser parser;
    std::atomic<bool> stop{false};
    EventLog log;
};

TEST_F(ExcelonSessionTest, AnswersRequestsAndEndsWithTheDataAnswer) {
    const std::string data =
        "\x1c"
        "ANS=TRC\rJOB=J1\rTRCFMT=1;2;E;R\rR=5;6\r\x1d";
    peer->Send(
            "noise\x1d\x1c"
            "REQ=TRC\rJOB=\r\x1d")
        .Send(data);

    EXPECT_EQ(Run(), data);

    EXPECT_EQ(peer->written,
              "\x06\x1c"
              "ANS=TRC\rJOB=\rSTATUS=0\r\x1d"
              "\x06\x1c"
              "ANS=TRC\rJOB=J1\rSTATUS=0\rCRC=CRC\r\x1d");
    EXPECT_EQ(log.events, (std::vector<EventLog::Event>{{1, "Please press <START> on tracer."},
                                                        {3, "JOB requested"},
                                                        {1, "Send message to tracer"},
                                                        {2, "Working on JOB"},
                                                        {1, "Send message to tracer"}}));
    EXPECT_EQ(parser.radiiCount, 2);
    EXPECT_TRUE(parser.rightSeen);
}

TEST_F(ExcelonSessionTest, MessageLimitEndsTheReceiveWithoutFailure) {
    peer->Send("\x1c" + std::string(60000, 'x'));
    peer->onDry = [this] { stop = true; };
    link = CreateLink(LinkParams{});
    ExcelonSession session(parser, link.get(), stop, false, [](int, const std::string&) {});
    EXPECT_EQ(session.Receive().size(), 50000u);
    EXPECT_EQ(peer->written, "\x06");
}

TEST_F(ExcelonSessionTest, StopAndTestModeFail) {
    peer->onDry = [this] { stop = true; };
    EXPECT_THROW(
        {
            try {
                Run();
            } catch (const DriverError& e) {
                EXPECT_EQ(e.code, -9);
                throw;
            }
        },
        DriverError);

    log.events.clear();
    try {
        Run(true);
        FAIL();
    } catch (const DriverError& e) {
        EXPECT_EQ(e.code, -99);
    }
    EXPECT_EQ(log.events, (std::vector<EventLog::Event>{{1, "Test modus not supported."}}));
}

}  // namespace
}  // namespace ondex::test
