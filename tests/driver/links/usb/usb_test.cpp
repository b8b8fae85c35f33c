// The USB ports of the GT tracers, on both platforms: the send collection
// rule, the logs, the framing bytes of type 46, every error text; the GT5000
// over an in-memory device and without one, the GT3000 over a stand-in
// library of our own.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include <cstring>
#include <filesystem>
#include <memory>

#include "breloondex.h"
#include "core/clock.h"
#include "links/device_link.h"
#include "links/usb/gt3_port.h"
#include "links/usb/gt5_port.h"
#include "links/usb/usb_link.h"
#include "support/platform.h"
#include "support/temp_dir.h"
#include "support/test_paths.h"

namespace ondex::usb {
namespace {

std::string S(const char* text) { return text; }

TEST(SendCollector, CollectsAnOmaMessageIntoOneTransfer) {
    SendCollector c(0x1C, 0x1D);
    EXPECT_EQ(c.Push("").step, SendCollector::Step::Nothing);
    auto o = c.Push(
        "\x1C"
        "ANS=TRC\r\n");
    EXPECT_EQ(o.step, SendCollector::Step::Started);
    EXPECT_TRUE(o.send.empty());
    o = c.Push("JOB=1\r\n");
    EXPECT_EQ(o.step, SendCollector::Step::Appended);
    o = c.Push("\x1E\x1D");
    EXPECT_EQ(o.step, SendCollector::Step::AppendedAndSent);
    EXPECT_EQ(o.send,
              "\x1C"
              "ANS=TRC\r\nJOB=1\r\n\x1E\x1D");
    // A whole message and anything not starting with FS go at once.
    EXPECT_EQ(c.Push("\x1C"
                     "X\x1D")
                  .step,
              SendCollector::Step::SentAtOnce);
    EXPECT_EQ(c.Push("\x06").send, "\x06");
    EXPECT_EQ(CollectedCount(c.Push("\x1C"
                                    "Y"),
                             2, 99),
              2);
    EXPECT_EQ(CollectedCount(c.Push("\x1D"), 1, 3), 3);
}

// An in-memory GT5000.
struct FakeBulk final : BulkDevice {
    static inline std::vector<std::string> transfers;
    static inline std::string toHost;
    static inline std::string failure;
    int ReadIn(std::uint8_t* buffer, int n, int timeoutMs, std::string& error) override {
        EXPECT_EQ(timeoutMs, 1000);
        if (!failure.empty()) {
            error = failure;
            return -1;
        }
        const int k = std::min<int>(n, static_cast<int>(toHost.size()));
        std::memcpy(buffer, toHost.data(), static_cast<std::size_t>(k));
        toHost.erase(0, static_cast<std::size_t>(k));
        return k;
    }
    int WriteOut(const std::uint8_t* data, int n, std::string&) override {
        transfers.emplace_back(reinterpret_cast<const char*>(data), static_cast<std::size_t>(n));
        return n;
    }
};

// The ids the last open asked the platform for.
std::optional<UsbIds> g_askedIds;

std::unique_ptr<BulkDevice> OpenFake(const std::optional<UsbIds>& ids, std::string&, bool&) {
    g_askedIds = ids;
    return std::make_unique<FakeBulk>();
}
std::unique_ptr<BulkDevice> OpenUnclaimable(const std::optional<UsbIds>&, std::string& error, bool&) {
    error = "USB Port init failed";
    return nullptr;
}

class Gt5Test : public ::testing::Test {
protected:
    Gt5Test() {
        previous_ = SetBulkOpener(OpenFake);
        FakeBulk::transfers.clear();
        FakeBulk::toHost.clear();
        FakeBulk::failure.clear();
    }
    ~Gt5Test() override { SetBulkOpener(previous_); }
    test::ScopedTempDir dir;
    BulkOpener previous_;
};

TEST_F(Gt5Test, SendLogAndOneTransferPerMessage) {
    Gt5Port port(false, true);
    ASSERT_TRUE(port.ok());
    const std::string head =
                          "\x1C"
                          "REQ=INI\r\n",
                      tail = "\x1E\x1D";
    EXPECT_EQ(port.Write(reinterpret_cast<const std::uint8_t*>(head.data()), static_cast<int>(head.size())), 10);
    EXPECT_TRUE(FakeBulk::transfers.empty());
    EXPECT_EQ(port.Write(reinterpret_cast<const std::uint8_t*>(tail.data()), 2), 12);
    const std::string whole =
        "\x1C"
        "A\x1D";
    port.Write(reinterpret_cast<const std::uint8_t*>(whole.data()), 3);
    ASSERT_EQ(FakeBulk::transfers.size(), 2u);
    EXPECT_EQ(FakeBulk::transfers[0], head + tail);
    EXPECT_EQ(dir.Read(kGt5SendLog),
              "Send called\r\nOMA\r\nStart new send buffer.\r\n"
              "Send called\r\nOMA\r\nAppend data to send buffer and write.\r\n"
              "Send called\r\nOMA\r\nNo OMA_FS at pos 0.\r\nWrite data.\r\n");
}

TEST_F(Gt5Test, Type46FramesOnTheCombinedBytesAndTracesPlainData) {
    LinkParams p;
    p.port = ONDEX_PORT_USB_GT5;
    p.tracerType = 46;
    p.debugLevel = 1;
    {
        UsbLink link(p);
        const std::uint8_t head[] = {0x54, 'A' ^ 0x48}, tail[] = {0x55};
        EXPECT_EQ(link.Write(head, 2), 2);
        EXPECT_TRUE(FakeBulk::transfers.empty()) << "0x54 opens a message of type 46";
        EXPECT_EQ(link.Write(tail, 1), 3);
        ASSERT_EQ(FakeBulk::transfers.size(), 1u);
        FakeBulk::toHost = "\x4E";  // ACK ^ 0x48
        std::uint8_t b = 0;
        EXPECT_EQ(link.ReadByte(b), 1);
        EXPECT_EQ(b, 0x4E);
        EXPECT_EQ(link.ReadByte(b), -1) << "nothing more within the in-pipe time-out";
    }
    EXPECT_EQ(dir.Read(kGt5SendLog).find("HOYA2\r\n"), 13u);
    std::string trace;
    for (const auto& e : std::filesystem::directory_iterator(dir.path()))
        if (e.path().filename().string().rfind("Ondex.", 0) == 0) trace = dir.Read(e.path().filename().string());
    EXPECT_NE(trace.find("Kelvosio open\r\n\x1C"
                         "A\x1D\x06"),
              std::string::npos)
        << trace;
}

// Whichever port number the host uses, its "usb:VID:PID" connection makes a
// GT5000 link asking for those ids; the GT5000 port alone leaves them to the platform.
TEST_F(Gt5Test, AUsbConnectionSelectsTheDeviceWithItsIds) {
    LinkParams p;
    p.port = 3;
    p.connection = "usb:abcd:0123";
    g_askedIds.reset();
    auto link = OpenDeviceLink(p);
    ASSERT_NE(dynamic_cast<UsbLink*>(link.get()), nullptr);
    ASSERT_TRUE(g_askedIds);
    EXPECT_EQ(g_askedIds->vendor, 0xABCD);
    EXPECT_EQ(g_askedIds->product, 0x0123);

    p.port = ONDEX_PORT_USB_GT5;
    p.connection.clear();
    g_askedIds = UsbIds{};
    link = OpenDeviceLink(p);
    EXPECT_FALSE(g_askedIds);
}

TEST_F(Gt5Test, TransferErrorsGoToTheErrorLogAndReadAsTimeOuts) {
    Gt5Port port(false, false);
    FakeBulk::failure = "Input/Output Error";
    std::uint8_t b[4];
    EXPECT_EQ(port.Read(b, 4), 0);
    EXPECT_EQ(dir.Read(kLastErrorFile), "Input/Output Error\r\n");
    EXPECT_FALSE(port.ok());
    EXPECT_FALSE(dir.Exists(kGt5SendLog)) << "no send log without debugging";
}

TEST_F(Gt5Test, OpenFailuresThrowTheirText) {
    SetBulkOpener(OpenUnclaimable);
    LinkParams p;
    p.port = ONDEX_PORT_USB_GT5;
    p.debugLevel = 1;
    try {
        UsbLink link(p);
        ADD_FAILURE() << "opened";
    } catch (const LinkOpenFailure& e) {
        EXPECT_EQ(e.text, "USB Port init failed");
    }
    EXPECT_EQ(dir.Read(kLastErrorFile), "USB Port init failed\r\n");
}

// The platform's own device search, for real: Linux asks libusb for ids no
// tracer has; Windows asks the setup API for the tracer's interface class,
// which nothing under Wine (or without the tracer) has.
TEST(Gt5Device, WithoutTheDeviceTheLinkCannotBeMade) {
    test::ScopedTempDir dir;
#ifndef _WIN32
    test::SetEnv(kGt5IdVariable, "ffff:fffe");
#endif
    LinkParams p;
    p.port = ONDEX_PORT_USB_GT5;
    p.debugLevel = 1;
    try {
        UsbLink link(p);
        ADD_FAILURE() << "a GT5000 is plugged in?";
    } catch (const LinkOpenFailure& e) {
        EXPECT_EQ(e.text, "Can't create usb driver5");
    }
    test::UnsetEnv(kGt5IdVariable);
}

// No real pauses in the GT3000's read loop.
class Quick final : public Clock {
public:
    LocalTime Now() const override { return {2026, 1, 1, 0, 0, 0}; }
    void SleepMs(int) const override {}
};

class Gt3Test : public ::testing::Test {
protected:
    Gt3Test() : previous_(SetClock(std::make_shared<Quick>())) { test::SetEnv(kGt3LibraryVariable, test_paths::kGt3Fake); }
    ~Gt3Test() override {
        SetClock(previous_);
        test::UnsetEnv(kGt3LibraryVariable);
    }
    // A test control of the stand-in, which a port has loaded.
    template <typename Fn>
    Fn Hook(const char* name) {
        Fn fn = reinterpret_cast<Fn>(test::LoadedSymbol(test_paths::kGt3Fake, name));
        EXPECT_NE(fn, nullptr) << name;
        return fn;
    }
    std::string OpenError(const LinkParams& p) {
        try {
            UsbLink link(p);
        } catch (const LinkOpenFailure& e) {
            return e.text;
        }
        return "";
    }
    test::ScopedTempDir dir;
    std::shared_ptr<const Clock> previous_;
};

TEST_F(Gt3Test, LibraryAbsentIncompleteOrRefusing) {
    LinkParams p;
    p.port = ONDEX_PORT_USB_GT3;
    test::SetEnv(kGt3LibraryVariable, "nonexistent_gt3_library");
    EXPECT_EQ(OpenError(p), "GT3_USB.DLL not found");
    EXPECT_EQ(dir.Read(kLastErrorFile), "GT3_USB.DLL not found\r\n");
    test::SetEnv(kGt3LibraryVariable, test_paths::kGt3Incomplete);
    EXPECT_EQ(OpenError(p), "GT3_USB.DLL init failed");

    // A library cut short (its mapped parts past the end of the file) or a
    // folder is refused before the system loader maps it.
    // The stand-in's file: a path, or (Windows) a name beside the test program.
    const std::string fakeName = test_paths::kGt3Fake;
    std::ifstream fake(fakeName.find_first_of("/\\") == std::string::npos ? test::ProgramFolder() + "/" + fakeName : fakeName,
                       std::ios::binary);
    const std::string whole((std::istreambuf_iterator<char>(fake)), std::istreambuf_iterator<char>());
    ASSERT_GT(whole.size(), 4096u);
    for (const std::size_t keep : {whole.size() / 2, std::size_t{64}}) {
        dir.Write("cut_library", whole.substr(0, keep));
        test::SetEnv(kGt3LibraryVariable, dir.path() + "/cut_library");
        EXPECT_EQ(OpenError(p).rfind("GT3_USB.DLL not loaded: ", 0), 0u) << keep << " bytes: " << OpenError(p);
    }
    test::SetEnv(kGt3LibraryVariable, dir.path());
    EXPECT_EQ(OpenError(p).rfind("GT3_USB.DLL not loaded: ", 0), 0u) << OpenError(p);

    // A "gt3:LIBRARY" connection names the library over the setting.
    LinkParams named;
    named.port = 4;
    named.connection = std::string("gt3:") + test_paths::kGt3Incomplete;
    test::SetEnv(kGt3LibraryVariable, test_paths::kGt3Fake);
    try {
        OpenDeviceLink(named);
        ADD_FAILURE() << "opened";
    } catch (const LinkOpenFailure& e) {
        EXPECT_EQ(e.text, "GT3_USB.DLL init failed");
    }

    Gt3Port keep;  // keeps the library loaded so the test can reach its controls
    auto setOpen = Hook<void (*)(int)>("Gt3Fake_SetOpenResult");
    ASSERT_NE(setOpen, nullptr);
    for (auto [code, text] : {std::pair{-1, "Can not open Windriver"}, std::pair{-2, "Windriver version is incorrect"},
                              std::pair{-3, "Can not find specified USB device"},
                              std::pair{-4, "Can not open specified USB device"}, std::pair{-9, "general USB open error"}}) {
        setOpen(code);
        EXPECT_EQ(OpenError(p), text);
        EXPECT_EQ(dir.Read(kLastErrorFile), S(text) + "\r\n");
    }
    setOpen(0);
}

TEST_F(Gt3Test, CollectsMessagesReadsWholeCountsAndClosesWithC) {
    Gt3Port port;
    ASSERT_TRUE(port.ok()) << port.errorText();
    auto push = Hook<void (*)(const char*, int)>("Gt3Fake_Push");
    auto take = Hook<int (*)(char*, int, int*)>("Gt3Fake_Take");
    char sent[256];
    int transfers = 0;
    take(sent, sizeof sent, &transfers);  // the library may stay loaded from an earlier test
    const std::string head =
                          "\x1C"
                          "ANS=INI\r\n",
                      tail = "STATUS=0\r\n\x1E\x1D";
    port.Write(reinterpret_cast<const std::uint8_t*>(head.data()), static_cast<int>(head.size()));
    port.Write(reinterpret_cast<const std::uint8_t*>(tail.data()), static_cast<int>(tail.size()));
    const int n = take(sent, sizeof sent, &transfers);
    EXPECT_EQ(std::string(sent, static_cast<std::size_t>(n)), head + tail);
    EXPECT_EQ(transfers, 1);

    push(
        "\x06"
        "ab",
        3);
    std::uint8_t b[4] = {};
    EXPECT_EQ(port.Read(b, 3), 3);
    EXPECT_EQ(port.Read(b, 1), 0) << "nothing after twelve calls";
    push("x", 1);
    EXPECT_EQ(port.Read(b, 2), 0) << "a part is no read";

    port.Close();
    take(sent, sizeof sent, &transfers);
    EXPECT_EQ(transfers, 1) << "the closing C";
}

}  // namespace
}  // namespace ondex::usb
