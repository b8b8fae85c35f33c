#include <gtest/gtest.h>

#include <cstdlib>
#include <thread>

#include "links/serial_link.h"
#include "support/temp_dir.h"
#include "win32_test_support.h"

namespace ondex {
namespace {

using test::SecondsSince;

LinkParams Serial(int port) {
    LinkParams p;
    p.port = port;
    p.rate = 9600;
    p.debugLevel = 1;
    return p;
}

// The far end of a COM port pair (two pseudo-terminals joined by socat and
// mapped into the Wine prefix by the test script): ONDEX_TEST_COM_PAIR="5,6"
// means the link opens COM5 and the test talks through COM6.
class ComPair {
public:
    ComPair() {
        const char* pair = std::getenv("ONDEX_TEST_COM_PAIR");
        if (!pair || std::sscanf(pair, "%d,%d", &linkPort_, &peerPort_) != 2) return;
        const std::wstring name = L"\\\\.\\COM" + std::to_wstring(peerPort_);
        HANDLE h = CreateFileW(name.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
        if (h == INVALID_HANDLE_VALUE) {
            // A pair that was promised must be there: the tests would skip unseen.
            ADD_FAILURE() << "COM" << peerPort_ << " of ONDEX_TEST_COM_PAIR cannot be opened";
            return;
        }
        peer_ = h;
        DCB dcb{};
        dcb.DCBlength = sizeof dcb;
        GetCommState(peer_, &dcb);
        dcb.BaudRate = 9600;
        dcb.ByteSize = 8;
        dcb.Parity = NOPARITY;
        dcb.StopBits = ONESTOPBIT;
        dcb.fBinary = TRUE;
        SetCommState(peer_, &dcb);
        COMMTIMEOUTS t{};
        t.ReadTotalTimeoutConstant = 2000;
        SetCommTimeouts(peer_, &t);
    }
    ~ComPair() {
        if (peer_) CloseHandle(peer_);
    }
    bool Available() const { return peer_ != nullptr; }
    int linkPort() const { return linkPort_; }
    void Send(const std::string& bytes) const {
        DWORD done = 0;
        WriteFile(peer_, bytes.data(), static_cast<DWORD>(bytes.size()), &done, nullptr);
    }
    std::string Receive(std::size_t n) const {
        std::string out(n, '\0');
        DWORD got = 0;
        ReadFile(peer_, out.data(), static_cast<DWORD>(n), &got, nullptr);
        out.resize(got);
        return out;
    }

private:
    HANDLE peer_ = nullptr;
    int linkPort_ = 0;
    int peerPort_ = 0;
};

class Win32SerialLinkTest : public ::testing::Test {
protected:
    test::ScopedTempDir dir;
    test::ScopedFixedClock clock;
};

TEST_F(Win32SerialLinkTest, IllegalPortsAreRefusedWithTheirCodeAndTraceLine) {
    for (const auto& [port, code] : {std::pair{0, -100}, std::pair{100, -200}, std::pair{-3, -97}}) {
        SCOPED_TRACE(port);
        std::remove(test::kTraceName);
        const KelvosioError e = test::LinkErrorOf([&] { SerialLink link(Serial(port)); });
        EXPECT_EQ(e.code, code);
        EXPECT_EQ(e.port, port);
        EXPECT_EQ(e.kind, 1);
        EXPECT_EQ(dir.Read(test::kTraceName), "Kelvosio open\r\nERROR:illegal port\r\n");
    }
}

TEST_F(Win32SerialLinkTest, MissingComPortIsAnInvalidHandle) {
    const KelvosioError e = test::LinkErrorOf([&] { SerialLink link(Serial(47)); });
    EXPECT_EQ(e.code, -110);
    EXPECT_EQ(e.port, 47);
    EXPECT_EQ(e.kind, 1);
    EXPECT_EQ(dir.Read(test::kTraceName), "Kelvosio open\r\nERROR:Invalid handle\r\n");
}

TEST_F(Win32SerialLinkTest, RefusedLineSettingsThrowTheNegatedSystemError) {
    ComPair pair;
    if (!pair.Available()) GTEST_SKIP() << "no COM port pair (ONDEX_TEST_COM_PAIR)";
    LinkParams p = Serial(pair.linkPort());
    p.parity = 7;
    const KelvosioError e = test::LinkErrorOf([&] { SerialLink link(p); });
    EXPECT_EQ(e.code, -ERROR_INVALID_PARAMETER);
    EXPECT_EQ(e.kind, 3);
    // The port was closed again: the next job can open it.
    EXPECT_NO_THROW(SerialLink(Serial(pair.linkPort())));
}

TEST_F(Win32SerialLinkTest, BytesPassBothWaysAndTheTraceRecordsThemInOrder) {
    ComPair pair;
    if (!pair.Available()) GTEST_SKIP() << "no COM port pair (ONDEX_TEST_COM_PAIR)";
    {
        SerialLink link(Serial(pair.linkPort()));
        link.WriteString("REQ=INI\r");
        EXPECT_EQ(pair.Receive(8), "REQ=INI\r");
        std::string all;
        for (int c = 0; c < 256; ++c) all += static_cast<char>(c);
        pair.Send(all);
        std::string got(256, '\0');
        EXPECT_EQ(link.Read(reinterpret_cast<std::uint8_t*>(got.data()), 256), 256);
        EXPECT_EQ(got, all);
    }
    const std::string trace = dir.Read(test::kTraceName);
    EXPECT_EQ(trace.rfind("Kelvosio open\r\n", 0), 0u) << trace;
    EXPECT_NE(trace.find("REQ=INI\r"), std::string::npos);
    EXPECT_NE(trace.find(std::string("\xFD\xFE\xFF\r\nClose KelvoSio")), std::string::npos);
}

TEST_F(Win32SerialLinkTest, ReadEndsAtTheTotalTimeoutWithWhatCame) {
    ComPair pair;
    if (!pair.Available()) GTEST_SKIP() << "no COM port pair (ONDEX_TEST_COM_PAIR)";
    SerialLink link(Serial(pair.linkPort()));
    link.SetTimeouts(0, 4);
    pair.Send("AB");
    std::uint8_t block[8];
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(link.Read(block, 8), 2);
    const double elapsed = SecondsSince(start);
    EXPECT_GE(elapsed, 0.3);
    EXPECT_LT(elapsed, 3.0);
    std::uint8_t byte = 0;
    EXPECT_EQ(link.ReadByte(byte), -1);
}

TEST_F(Win32SerialLinkTest, CancelFromAnotherThreadEndsABlockedReadAtOnce) {
    ComPair pair;
    if (!pair.Available()) GTEST_SKIP() << "no COM port pair (ONDEX_TEST_COM_PAIR)";
    SerialLink link(Serial(pair.linkPort()));
    link.SetTimeouts(0, 300);
    const auto [e, seconds] = test::ReadCancelledAfter(link, 200);
    EXPECT_LT(seconds, 3.0);
    EXPECT_EQ(e.code, ERROR_OPERATION_ABORTED);
    EXPECT_EQ(e.port, pair.linkPort());
    EXPECT_EQ(e.kind, 7);
    EXPECT_EQ(test::LinkErrorOf([&] { link.WriteString("x"); }).kind, 6);
}

// (The port is opened without sharing; Wine does not enforce that for a
// pseudo-terminal, so a second open is not tested here.)
TEST_F(Win32SerialLinkTest, EveryWayOutGivesBackTheHandles) {
    ComPair pair;
    if (!pair.Available()) GTEST_SKIP() << "no COM port pair (ONDEX_TEST_COM_PAIR)";
    { SerialLink warm(Serial(pair.linkPort())); }
    const DWORD before = test::HandleCount();
    { SerialLink closed(Serial(pair.linkPort())); }
    {
        SerialLink cancelled(Serial(pair.linkPort()));
        cancelled.Cancel();
    }
    LinkParams refused = Serial(pair.linkPort());
    refused.stopLength = 5;
    EXPECT_THROW(SerialLink{refused}, KelvosioError);
    EXPECT_THROW(SerialLink(Serial(47)), KelvosioError);
    EXPECT_EQ(test::HandleCount(), before);
}

}  // namespace
}  // namespace ondex
