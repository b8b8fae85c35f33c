// The USB ports of the GT tracers: the send collection rule, the logs, the
// framing bytes of type 46, every error text; the GT5000 over an in-memory
// device, the GT3000 over a stand-in library of our own, and a whole OMA job
// over that library relayed to the simulated tracer.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <future>
#include <memory>

#include "core/clock.h"
#include "core/registry.h"
#include "links/posix/usb/gt3_port.h"
#include "links/posix/usb/gt5_port.h"
#include "links/posix/usb/usb_link.h"
#include "scripted_peer.h"
#include "support/temp_dir.h"
#include "tracer_sim.h"
#include "transport.h"

namespace ondex::usb {
namespace {

std::string S(const char* text) { return text; }

TEST(SendCollector, CollectsAnOmaMessageIntoOneTransfer) {
    SendCollector c(0x1C, 0x1D);
    EXPECT_EQ(c.Push("").step, SendCollector::Step::Nothing);
    auto o = c.Push("\x1C" "ANS=TRC\r\n");
    EXPECT_EQ(o.step, SendCollector::Step::Started);
    EXPECT_TRUE(o.send.empty());
    o = c.Push("JOB=1\r\n");
    EXPECT_EQ(o.step, SendCollector::Step::Appended);
    o = c.Push("\x1E\x1D");
    EXPECT_EQ(o.step, SendCollector::Step::AppendedAndSent);
    EXPECT_EQ(o.send, "\x1C" "ANS=TRC\r\nJOB=1\r\n\x1E\x1D");
    // A whole message and anything not starting with FS go at once.
    EXPECT_EQ(c.Push("\x1C" "X\x1D").step, SendCollector::Step::SentAtOnce);
    EXPECT_EQ(c.Push("\x06").send, "\x06");
    EXPECT_EQ(CollectedCount(c.Push("\x1C" "Y"), 2, 99), 2);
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

std::unique_ptr<BulkDevice> OpenFake(const UsbIds&, std::string&, bool&) { return std::make_unique<FakeBulk>(); }
std::unique_ptr<BulkDevice> OpenUnclaimable(const UsbIds&, std::string& error, bool&) {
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
    const std::string head = "\x1C" "REQ=INI\r\n", tail = "\x1E\x1D";
    EXPECT_EQ(port.Write(reinterpret_cast<const std::uint8_t*>(head.data()), static_cast<int>(head.size())), 10);
    EXPECT_TRUE(FakeBulk::transfers.empty());
    EXPECT_EQ(port.Write(reinterpret_cast<const std::uint8_t*>(tail.data()), 2), 12);
    const std::string whole = "\x1C" "A\x1D";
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
    p.port = 95;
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
    EXPECT_NE(trace.find("Kelvosio open\r\n\x1C" "A\x1D\x06"), std::string::npos) << trace;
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
    p.port = 95;
    p.debugLevel = 1;
    try {
        UsbLink link(p);
        ADD_FAILURE() << "opened";
    } catch (const LinkOpenFailure& e) {
        EXPECT_EQ(e.text, "USB Port init failed");
    }
    EXPECT_EQ(dir.Read(kLastErrorFile), "USB Port init failed\r\n");
}

TEST(Gt5Device, WithoutTheDeviceTheLinkCannotBeMade) {
    test::ScopedTempDir dir;
    setenv(kGt5IdVariable, "ffff:fffe", 1);
    LinkParams p;
    p.port = 95;
    try {
        UsbLink link(p);
        ADD_FAILURE() << "a device ffff:fffe is plugged in?";
    } catch (const LinkOpenFailure& e) {
        EXPECT_EQ(e.text, "Can't create usb driver5");
    }
    unsetenv(kGt5IdVariable);
}

// No real pauses in the GT3000's read loop.
class Quick final : public Clock {
public:
    LocalTime Now() const override { return {2026, 1, 1, 0, 0, 0}; }
    void SleepMs(int) const override {}
};

class Gt3Test : public ::testing::Test {
protected:
    Gt3Test() : previous_(SetClock(std::make_shared<Quick>())) { setenv(kGt3LibraryVariable, GT3_FAKE, 1); }
    ~Gt3Test() override {
        SetClock(previous_);
        unsetenv(kGt3LibraryVariable);
    }
    template <typename Fn>
    Fn Hook(const char* name) {
        void* lib = dlopen(GT3_FAKE, RTLD_NOW | RTLD_NOLOAD);
        EXPECT_NE(lib, nullptr);
        Fn fn = reinterpret_cast<Fn>(dlsym(lib, name));
        dlclose(lib);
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
    p.port = 93;
    setenv(kGt3LibraryVariable, "/nonexistent/libgt3.so", 1);
    EXPECT_EQ(OpenError(p), "GT3_USB.DLL not found");
    EXPECT_EQ(dir.Read(kLastErrorFile), "GT3_USB.DLL not found\r\n");
    setenv(kGt3LibraryVariable, GT3_INCOMPLETE, 1);
    EXPECT_EQ(OpenError(p), "GT3_USB.DLL init failed");

    setenv(kGt3LibraryVariable, GT3_FAKE, 1);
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
    const std::string head = "\x1C" "ANS=INI\r\n", tail = "STATUS=0\r\n\x1E\x1D";
    port.Write(reinterpret_cast<const std::uint8_t*>(head.data()), static_cast<int>(head.size()));
    port.Write(reinterpret_cast<const std::uint8_t*>(tail.data()), static_cast<int>(tail.size()));
    const int n = take(sent, sizeof sent, &transfers);
    EXPECT_EQ(std::string(sent, static_cast<std::size_t>(n)), head + tail);
    EXPECT_EQ(transfers, 1);

    push("\x06" "ab", 3);
    std::uint8_t b[4] = {};
    EXPECT_EQ(port.Read(b, 3), 3);
    EXPECT_EQ(port.Read(b, 1), 0) << "nothing after twelve calls";
    push("x", 1);
    EXPECT_EQ(port.Read(b, 2), 0) << "a part is no read";

    port.Close();
    take(sent, sizeof sent, &transfers);
    EXPECT_EQ(transfers, 1) << "the closing C";
}

TEST_F(Gt3Test, AnOmaJobRunsOverTheLibrary) {
    // The stand-in relays to a pseudo-terminal where the tracer is simulated.
    tracersim::PtyTransport pty;
    setenv("GT3_FAKE_PTY", pty.SlavePath().c_str(), 1);
    tracersim::SimConfig config;
    config.count = 400;
    config.zCount = 200;
    config.replyTimeoutMs = 20000;
    auto sim = std::async(std::launch::async, [&] { return tracersim::TracerSim(config).Run(pty); });

    SetClock(previous_);  // real pauses: the tracer needs its time
    test::EventLog log;
    const TracerCapability* type = FindTracerType(43);
    std::unique_ptr<TRACER> driver = type->family->make(*type);
    driver->window = &log;
    driver->tracerType = 43;
    driver->SetParams(93, 9600, 8, 0, 0, 0, 0, 0);
    const int result = driver->Trace();
    const tracersim::SessionResult r = sim.get();
    unsetenv("GT3_FAKE_PTY");
    ASSERT_EQ(result, 0) << r.error;
    ASSERT_TRUE(r.completed) << r.error;
    auto shape = std::make_unique<ShapeRecord>();
    ASSERT_EQ(driver->GetShape(*shape), 0);
    EXPECT_EQ(shape->radiusR[0], r.shape.right[0]);
    EXPECT_EQ(shape->radiusR[123], r.shape.right[123]);
}

}  // namespace
}  // namespace ondex::usb
