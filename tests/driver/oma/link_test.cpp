// The OMA message link: framing, CRC record, acknowledgement, resend.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "oma/tracer_oma.h"
#include "scripted_peer.h"
#include "support/temp_dir.h"

namespace ondex::test {
namespace {

// A TracerOMA with no session of its own, to drive the link directly.
class LinkOnly final : public TracerOMA {
public:
    int Trace() override { return 0; }
};

class MessageLinkTest : public ::testing::Test {
protected:
    void SetUp() override {
        driver.window = &log;
        driver.SetParams(1, 9600, 8, 0, 0, 0, 0, 0);
    }
    void Open() {
        driver.OpenLink();
        log.events.clear();
    }

    ScopedTempDir dir;
    std::shared_ptr<ScriptedPeer> peer = std::make_shared<ScriptedPeer>();
    PeerScope scope{peer};
    EventLog log;
    LinkOnly driver;
};

const std::string kRecords = "ANS=INI\r\nSTATUS=0\r\n";

TEST_F(MessageLinkTest, FramesWithCrcOfRecordsAndRecordSeparator) {
    Open();
    peer->Send("\x06");
    driver.SendMessage(kRecords);
    EXPECT_EQ(peer->written, "\x1c" + kRecords + "\x1e" + "CRC=57654\r\n\x1d");
    EXPECT_EQ(driver.pendingReply, 0);
    EXPECT_EQ(log.events,
              (std::vector<EventLog::Event>{{20, "Send message to tracer"}, {20, "Send CRC to tracer"}, {28, "ACK got!"}}));
    EXPECT_EQ(scope.SleptMs(), 210);
}

TEST_F(MessageLinkTest, FramesWithoutCrcWhenSwitchedOff) {
    Open();
    driver.useCRC = false;
    peer->Send("\x06");
    driver.SendMessage(kRecords);
    EXPECT_EQ(peer->written, "\x1c" + kRecords + "\x1e\x1d");
}

TEST_F(MessageLinkTest, ResendsOnNakAndGivesUpAfterFiveAttempts) {
    Open();
    peer->Send("\x15\x06");
    driver.SendMessage(kRecords);
    EXPECT_EQ(peer->written, DriverFrame(kRecords) + DriverFrame(kRecords));
    EXPECT_TRUE(log.Has(29, "NAK got!"));

    peer->written.clear();
    log.events.clear();
    peer->Send(std::string(6, '\x15'));
    driver.SendMessage(kRecords);
    std::string five;
    for (int i = 0; i < 5; ++i) five += DriverFrame(kRecords);
    EXPECT_EQ(peer->written, five);
    EXPECT_EQ(log.Codes(), (std::vector<int>{20, 20, 29, 20, 20, 29, 20, 20, 29, 20, 20, 29, 20, 20, 29}));
    std::uint8_t left = 0;
    EXPECT_EQ(peer->ReadByte(left), 1) << "the sixth NAK is not read";
}

TEST_F(MessageLinkTest, OtherReplyBecomesFirstByteOfNextMessage) {
    Open();
    peer->Send("\x1c").Send("ANS=TRC\r\n\x1d");
    driver.SendMessage(kRecords);
    EXPECT_TRUE(log.Has(28, "got: 0x1C"));
    EXPECT_EQ(driver.pendingReply, 0x1C);
    peer->written.clear();
    EXPECT_EQ(driver.ReceiveMessage(),
              "\x1c"
              "ANS=TRC\r\n\x1d");
    EXPECT_EQ(peer->written, "\x06");
    EXPECT_EQ(driver.pendingReply, 0);
}

TEST_F(MessageLinkTest, SilentTracerCountsAsReplyB) {
    Open();
    peer->Silence().Send(
        "junk\x1c"
        "A=1\x1d");
    driver.SendMessage(kRecords);
    EXPECT_TRUE(log.Has(28, "got: 0x42"));
    EXPECT_EQ(driver.ReceiveMessage(),
              "\x1c"
              "A=1\x1d")
        << "the substitute is dropped before FS";
}

TEST_F(MessageLinkTest, GsReplyIsReportedButNotKept) {
    Open();
    peer->Send("\x1d");
    driver.SendMessage(kRecords);
    EXPECT_TRUE(log.Has(28, "got: 0x1D"));
    EXPECT_EQ(driver.pendingReply, 0);
}

TEST_F(MessageLinkTest, ScrambledWireOfType46) {
    driver.tracerType = 46;
    Open();
    auto scramble = [](std::string s) {
        for (char& c : s) c = static_cast<char>(c ^ 0x48);
        return s;
    };
    peer->Send("\x5d\x4e");  // NAK, then ACK, as they arrive on this wire
    driver.SendMessage(kRecords);
    EXPECT_EQ(peer->written, scramble(DriverFrame(kRecords) + DriverFrame(kRecords)));
    EXPECT_EQ(peer->written.front(), '\x54');
    EXPECT_EQ(peer->written.back(), '\x55');

    peer->written.clear();
    peer->Send(
        scramble("\x1c"
                 "A=1\x1d"));
    EXPECT_EQ(driver.ReceiveMessage(),
              "\x1c"
              "A=1\x1d");
    EXPECT_EQ(peer->written, "\x4e");

    peer->Silence();
    driver.SendMessage(kRecords);
    EXPECT_TRUE(log.Has(28, "got: 0x0A"));
}

TEST_F(MessageLinkTest, ReceiveDropsBytesBeforeFrameAndEscapesNul) {
    Open();
    peer->Send(std::string("xx\x06", 3) + "\x1c" + std::string("R=\0;", 4) + "\x1d");
    EXPECT_EQ(driver.ReceiveMessage(),
              "\x1c"
              "R=\x1b\x80;\x1d");
    EXPECT_TRUE(log.Has(31, "Get answer from tracer."));
}

TEST_F(MessageLinkTest, ReceiveFailsAtTheLengthLimit) {
    Open();
    peer->Send("\x1c" + std::string(49998, 'a') + "\x1d");
    try {
        driver.ReceiveMessage();
        FAIL() << "a 50000-byte message must fail";
    } catch (const DriverError& e) {
        EXPECT_EQ(e.source, DriverError::Source::Text);
        EXPECT_EQ(e.text, "OMA Message length error");
    }
    peer->Send("\x1c" + std::string(49997, 'a') + "\x1d");
    EXPECT_EQ(driver.ReceiveMessage().size(), 49999u);
}

TEST_F(MessageLinkTest, ReceiveEndsOnStopWithCancelCode) {
    Open();
    peer->Send(
        "\x1c"
        "ANS=");
    peer->onDry = [this] { driver.stopRequest = true; };
    try {
        driver.ReceiveMessage();
        FAIL() << "a stop must end the receive";
    } catch (const DriverError& e) {
        EXPECT_EQ(e.source, DriverError::Source::Code);
        EXPECT_EQ(e.code, -9);
    }
}

TEST_F(MessageLinkTest, DebugCopyOfReceivedMessages) {
    Open();
    driver.debugLevel = 1;
    peer->Send(
            "\x1c"
            "A=1\x1d")
        .Send(
            "\x1c"
            "B=2\x1d");
    driver.ReceiveMessage();
    driver.ReceiveMessage();
    EXPECT_EQ(dir.Read("drive_c/OndexPlus.log"),
              "----------RECEIVED----------\r\n\x1c"
              "A=1\x1d"
              "----------RECEIVED----------\r\n\x1c"
              "B=2\x1d");
    driver.debugLevel = 0;
    peer->Send(
        "\x1c"
        "C=3\x1d");
    driver.ReceiveMessage();
    EXPECT_EQ(dir.Read("drive_c/OndexPlus.log").find("C=3"), std::string::npos);
}

TEST_F(MessageLinkTest, TestModeSendsNothing) {
    driver.testMode = true;
    driver.SendMessage(kRecords);
    EXPECT_EQ(peer->written, "");
    EXPECT_EQ(log.events, (std::vector<EventLog::Event>{{20, "Send message to tracer"}}));
}

TEST(MessageRecord, LabelEqualsValueCrLf) {
    LinkOnly d;
    EXPECT_EQ(d.MakeRecord("TRCFMT", "1;512;E;B"), "TRCFMT=1;512;E;B\r\n");
}

}  // namespace
}  // namespace ondex::test
