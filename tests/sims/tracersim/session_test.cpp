#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <unistd.h>

#include <future>
#include <thread>

#include "decode.h"
#include "tracer_sim.h"
#include "transport.h"
#include "wire.h"

namespace tracersim {
namespace {

// The host's end of the pseudo-terminal, speaking the framing by hand.
class ScriptedHost {
public:
    ScriptedHost(const std::string& path, bool scrambled) : scrambled_(scrambled) { fd_ = open(path.c_str(), O_RDWR | O_NOCTTY); }
    ~ScriptedHost() { close(fd_); }

    // One byte within 5 s: 0..255, -1 on time-out, -2 on hang-up.
    int Byte() {
        pollfd pfd{fd_, POLLIN, 0};
        if (poll(&pfd, 1, 5000) <= 0) return -1;
        unsigned char b = 0;
        if (read(fd_, &b, 1) != 1) return -2;
        return scrambled_ ? b ^ kScrambleByte : b;
    }
    void Put(const std::string& bytes) {
        std::string wire = bytes;
        if (scrambled_) {
            for (char& c : wire) c = static_cast<char>(c ^ kScrambleByte);
        }
        ASSERT_EQ(write(fd_, wire.data(), wire.size()), static_cast<ssize_t>(wire.size()));
    }
    // The records of the next message; acknowledged, its CRC checked.
    std::string Receive() {
        std::string message;
        for (;;) {
            const int b = Byte();
            if (b < 0) {
                ADD_FAILURE() << "no complete message, got " << message.size() << " bytes";
                return {};
            }
            if (message.empty() && b != kFS) continue;
            message += static_cast<char>(b);
            if (b == kGS) break;
        }
        const std::size_t rs = message.find(kRS);
        EXPECT_NE(rs, std::string::npos);
        const std::string body = message.substr(1, rs);
        EXPECT_EQ(message.substr(rs + 1), "CRC=" + std::to_string(Crc16(body)) + "\r\n" + kGS);
        Put(std::string(1, kACK));
        return body.substr(0, body.size() - 1);
    }
    // Sends records and returns the reply byte.
    int Send(const std::string& records, bool goodCrc = true) {
        const std::string body = records + kRS;
        const int crc = Crc16(body) + (goodCrc ? 0 : 1);
        Put(std::string(1, kFS) + body + "CRC=" + std::to_string(crc) + "\r\n" + kGS);
        return Byte();
    }

private:
    int fd_;
    bool scrambled_;
};

SimConfig Config() {
    SimConfig c;
    c.outline = MakeOutline(ShapeKind::Frame, 1000);
    c.replyTimeoutMs = 5000;
    return c;
}

TEST(TracerSessionTest, TracerDrivenExchangeSendsTheShapeInTheRequestedFormats) {
    PtyTransport link;
    ScriptedHost host(link.SlavePath(), false);
    SimConfig config = Config();
    config.sides = Sides::Both;
    auto run = std::async(std::launch::async, [&] { return TracerSim(config).Run(link); });

    const std::string request = host.Receive();
    EXPECT_EQ(request.rfind("REQ=INI\r\n", 0), 0u) << request;
    ASSERT_EQ(host.Send("ANS=INI\r\nSTATUS=0\r\n"), kACK);
    const std::string ini = host.Receive();
    EXPECT_NE(ini.find("ANS=INI\r\n"), std::string::npos);
    EXPECT_NE(ini.find("DEF=Request;7\r\n"), std::string::npos);
    EXPECT_NE(ini.find("TRCFMT=1;400;E;B\r\n"), std::string::npos);
    ASSERT_EQ(host.Send("ANS=INI\r\nSTATUS=0\r\nDEF=Request;1234\r\nTRCFMT=4;300;E;B\r\nZFMT=2;100;E;B\r\n"), kACK);
    const std::string shape = host.Receive();
    ASSERT_EQ(host.Send("ANS=TRC\r\nSTATUS=0\r\nJOB=4711\r\n"), kACK);

    const SessionResult result = run.get();
    ASSERT_TRUE(result.completed) << result.error;
    EXPECT_EQ(shape.rfind("ANS=TRC\r\nJOB=4711\r\n", 0), 0u);
    EXPECT_EQ(result.shape.right, Resample(config.outline.radii, 300));
    EXPECT_EQ(test::SideValues(shape, "TRCFMT", "R", "R"), result.shape.right);
    EXPECT_EQ(test::SideValues(shape, "TRCFMT", "L", "R"), Mirror(result.shape.right));
    EXPECT_EQ(test::SideValues(shape, "ZFMT", "R", "Z"), Resample(config.outline.z, 100));
    EXPECT_EQ(result.received.size(), 3u);
}

TEST(TracerSessionTest, NakFaultRefusesTheFirstMessagesAndBadCrcIsRefused) {
    PtyTransport link;
    ScriptedHost host(link.SlavePath(), false);
    SimConfig config = Config();
    config.fault = Fault::Nak;
    config.nakCount = 2;
    auto run = std::async(std::launch::async, [&] { return TracerSim(config).Run(link); });

    host.Receive();
    EXPECT_EQ(host.Send("ANS=INI\r\nSTATUS=0\r\n"), kNAK);
    EXPECT_EQ(host.Send("ANS=INI\r\nSTATUS=0\r\n"), kNAK);
    EXPECT_EQ(host.Send("ANS=INI\r\nSTATUS=0\r\n", false), kNAK);
    EXPECT_EQ(host.Send("ANS=INI\r\nSTATUS=0\r\n"), kACK);
    host.Receive();
    EXPECT_EQ(host.Send("ANS=INI\r\nSTATUS=0\r\n"), kACK);
    host.Receive();
    EXPECT_EQ(host.Send("ANS=TRC\r\nSTATUS=0\r\n"), kACK);
    const SessionResult result = run.get();
    EXPECT_TRUE(result.completed) << result.error;
    EXPECT_EQ(result.naksSent, 3);
    EXPECT_EQ(result.badCrcsSeen, 1);
}

TEST(TracerSessionTest, ServerModeAnswersTheHostsDataRequest) {
    PtyTransport link;
    ScriptedHost host(link.SlavePath(), true);
    SimConfig config = Config();
    config.role = Role::HostDriven;
    config.scrambled = true;
    config.sides = Sides::Single;
    auto run = std::async(std::launch::async, [&] { return TracerSim(config).Run(link); });

    ASSERT_EQ(host.Send("REQ=INI\r\n"), kACK);
    EXPECT_EQ(host.Receive().rfind("ANS=INI\r\n", 0), 0u);
    ASSERT_EQ(host.Send("ANS=INI\r\nDEV=EDG\r\nTRCFMT=1;512;E;B\r\nZFMT=1;512;E;B\r\nDEF=\"Request\"\r\n"
                        "D=CIRC;DBL;HBOX;VBOX;ZTILT;FCRV;FTYP;\r\nENDDEF=\"Request\"\r\n"),
              kACK);
    EXPECT_NE(host.Receive().find("DEF=Request;5\r\n"), std::string::npos);
    ASSERT_EQ(host.Send("REQ=5\r\nJOB=1\r\n"), kACK);
    const std::string shape = host.Receive();
    const SessionResult result = run.get();
    ASSERT_TRUE(result.completed) << result.error;
    EXPECT_NE(shape.find("JOB=1\r\n"), std::string::npos);
    EXPECT_NE(shape.find("TRCFMT=1;512;E;B;F\r\n"), std::string::npos);
    EXPECT_EQ(test::SideValues(shape, "TRCFMT", "B", "R").size(), 512u);
}

TEST(TracerSessionTest, ScrambledWireCombinesEveryByte) {
    PtyTransport link;
    ScriptedHost plain(link.SlavePath(), false);
    SimConfig config = Config();
    config.scrambled = true;
    auto run = std::async(std::launch::async, [&] { return TracerSim(config).Run(link); });
    EXPECT_EQ(plain.Byte(), 0x54);
    EXPECT_EQ(plain.Byte(), 'R' ^ 0x48);
    link.Interrupt();
    EXPECT_FALSE(run.get().completed);
}

TEST(TracerSessionTest, DropAndNoGsFaultsBreakTheShapeMessage) {
    for (Fault fault : {Fault::Drop, Fault::NoGs}) {
        PtyTransport link;
        ScriptedHost host(link.SlavePath(), false);
        SimConfig config = Config();
        config.fault = fault;
        auto run = std::async(std::launch::async, [&] { return TracerSim(config).Run(link); });
        host.Receive();
        host.Send("ANS=INI\r\nSTATUS=0\r\n");
        host.Receive();
        host.Send("ANS=INI\r\nSTATUS=0\r\n");
        std::string rest;
        for (int b = host.Byte(); b >= 0 && b != kGS && rest.size() < 60000; b = host.Byte()) rest += static_cast<char>(b);
        EXPECT_EQ(rest.find(kGS), std::string::npos);
        if (fault == Fault::NoGs) {
            EXPECT_GE(rest.size(), 60000u);
        } else {
            EXPECT_LT(rest.size(), 5000u);
        }
        EXPECT_FALSE(run.get().completed);
    }
}

}  // namespace
}  // namespace tracersim
