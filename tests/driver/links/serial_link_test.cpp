/*
 * Tests the POSIX serial link against a pseudo-terminal. They cover how port numbers and host
 * connections name the device, and the code, port and kind each open failure carries. They also
 * cover how MakeLineSettings turns parameters into termios flags, byte transfer and its trace,
 * total and interval read timeouts, Purge, Cancel of a blocked read or write, hang-up and
 * descriptor release. Each fixture test runs in a temporary directory with the fixed clock, so the
 * trace file is always kTraceName.
 */
#include <gtest/gtest.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <thread>

#include "core/link.h"
#include "link_test_support.h"
#include "links/device_link.h"
#include "links/posix/serial_line.h"
#include "links/serial_link.h"
#include "support/temp_dir.h"

namespace ondex {
namespace {

using test::PtyPort;
using test::SecondsSince;

// Port shared by the pseudo-terminal tests; PtyPort publishes the slave as BRELOONDEX_COM7.
constexpr int kPort = 7;

// Base parameters for a serial open at 9600 baud; the tests that read the trace back pass a
// debugLevel of 1.
LinkParams Serial(int port, int debugLevel = 0) {
    LinkParams p;
    p.port = port;
    p.rate = 9600;
    p.debugLevel = debugLevel;
    return p;
}

// Constructing the link is the whole open, and the link is destroyed at once. If the open
// succeeds, LinkErrorOf records a test failure.
KelvosioError OpenError(const LinkParams& params) {
    return test::LinkErrorOf([&] { SerialLink link(params); });
}

// Each test gets a fresh temporary directory, where dir.Read finds the trace, and the fixed clock
// that gives the trace its known name.
class SerialLinkTest : public ::testing::Test {
protected:
    test::ScopedTempDir dir;
    test::ScopedFixedClock clock;
};

TEST_F(SerialLinkTest, DevicePathComesFromTheEnvironmentOrDefaultsToTtyS) {
    // Without the variable, port n maps to /dev/ttyS(n-1): 12 gives ttyS11 and 1 gives ttyS0. Once
    // set, the variable overrides that mapping.
    unsetenv("BRELOONDEX_COM12");
    EXPECT_EQ(SerialDevicePath(12), "/dev/ttyS11");
    EXPECT_EQ(SerialDevicePath(1), "/dev/ttyS0");
    setenv("BRELOONDEX_COM12", "/dev/ttyUSB0", 1);
    EXPECT_EQ(SerialDevicePath(12), "/dev/ttyUSB0");
    unsetenv("BRELOONDEX_COM12");
}

TEST_F(SerialLinkTest, IllegalPortsAreRefusedWithTheirCodeAndTraceLine) {
    // The code carries the port: it is -100 minus the port, so 300 gives -400 and -3 gives -97.
    for (int port : {0, 100, -3, 300}) {
        const KelvosioError e = OpenError(Serial(port, 1));
        EXPECT_EQ(e.code, -100 - port) << port;
        EXPECT_EQ(e.port, port);
        EXPECT_EQ(e.kind, 1);
    }
    const std::string trace = dir.Read(test::kTraceName);
    // rfind from position 0 can only match at the very start, so this checks that the trace begins
    // with these two lines.
    EXPECT_EQ(trace.rfind("Kelvosio open\r\nERROR:illegal port\r\n", 0), 0u) << trace;
}

TEST_F(SerialLinkTest, MissingDeviceIsAnInvalidHandle) {
    // A path inside the temporary directory that does not exist, so the open of the device itself
    // fails.
    setenv("BRELOONDEX_COM9", (dir.path() + "/no-such-tty").c_str(), 1);
    const KelvosioError e = OpenError(Serial(9, 1));
    unsetenv("BRELOONDEX_COM9");
    EXPECT_EQ(e.code, -110);
    EXPECT_EQ(e.port, 9);
    EXPECT_EQ(e.kind, 1);
    const std::string trace = dir.Read(test::kTraceName);
    // The whole trace is compared: nothing follows the error line after a failed open.
    EXPECT_EQ(trace, "Kelvosio open\r\nERROR:Invalid handle\r\n");
}

// The host's serial connection names the device whatever BRELOONDEX_COM<n>
// says, and a failed open keeps the system's reason beside the link's code.
TEST_F(SerialLinkTest, HostConnectionNamesTheDeviceAndFailuresKeepTheSystemError) {
    PtyPort pty(kPort);
    // Port 5's variable points at /dev/null, which fails as no terminal, so the successful open
    // below shows that the connection string chose the device.
    setenv("BRELOONDEX_COM5", "/dev/null", 1);
    LinkParams p = Serial(5);
    p.connection = "serial:" + pty.path();
    {
        // The inner scope closes the link before the failure cases reuse `p`.
        const auto link = OpenDeviceLink(p);
        link->WriteString("DEV");
        EXPECT_EQ(pty.Receive(3, 2000), "DEV");
    }
    unsetenv("BRELOONDEX_COM5");

    struct Case {
        std::string device;
        int code, kind, osError;
    };
    // A missing device keeps the link's -110 with ENOENT beside it. /dev/null opens but is no
    // terminal, so it fails later with -ENOTTY and a different kind.
    const Case cases[] = {{dir.path() + "/no-such-tty", -110, 1, ENOENT}, {"/dev/null", -ENOTTY, 2, ENOTTY}};
    for (const Case& c : cases) {
        p.connection = "serial:" + c.device;
        const KelvosioError e = OpenError(p);
        EXPECT_EQ(e.code, c.code) << c.device;
        EXPECT_EQ(e.port, 5) << c.device;
        EXPECT_EQ(e.kind, c.kind) << c.device;
        EXPECT_EQ(e.osError, c.osError) << c.device;
    }
    // A folder or a plain file is named for what it is, not left to a bare code.
    dir.Write("plain", "x");
    // These opens throw LinkOpenFailure with a text instead of a KelvosioError, so they are caught
    // directly.
    for (const auto& [device, what] :
         {std::pair{dir.path(), " is a folder"}, std::pair{dir.path() + "/plain", " is a plain file"}}) {
        p.connection = "serial:" + device;
        try {
            OpenDeviceLink(p);
            ADD_FAILURE() << device << " opened";
        } catch (const LinkOpenFailure& e) {
            EXPECT_EQ(e.text, device + what + ", not a serial line");
        }
    }
}

TEST_F(SerialLinkTest, DeviceThatIsNoTerminalFailsReadingTheLineSettings) {
    setenv("BRELOONDEX_COM9", "/dev/null", 1);
    const KelvosioError e = OpenError(Serial(9));
    unsetenv("BRELOONDEX_COM9");
    // The device opens, but reading its termios settings fails, and the code is that errno
    // negated.
    EXPECT_EQ(e.code, -ENOTTY);
    EXPECT_EQ(e.kind, 2);
}

TEST_F(SerialLinkTest, RefusedLineSettingsThrowAndReleaseThePort) {
    PtyPort pty(kPort);
    struct Case {
        int rate, charLength, parity, stopLength;
    };
    // Each case spoils one field. The rate 12345 has no speed constant, and 9 data bits is too
    // many. Parity code 5 and stop code 3 lie outside the 0–4 parity and 0–2 stop codes that the
    // mapping test below accepts.
    const Case cases[] = {{12345, 8, 0, 0}, {9600, 9, 0, 0}, {9600, 8, 5, 0}, {9600, 8, 0, 3}};
    // Counted after the pty is open, so only descriptors left by the failed opens can change the
    // count.
    const int before = test::OpenDescriptorCount();
    for (const Case& c : cases) {
        LinkParams p = Serial(kPort, 1);
        p.rate = c.rate;
        p.charLength = c.charLength;
        p.parity = static_cast<std::uint8_t>(c.parity);
        p.stopLength = static_cast<std::uint8_t>(c.stopLength);
        const KelvosioError e = OpenError(p);
        EXPECT_EQ(e.code, -EINVAL) << c.rate << " " << c.charLength << " " << c.parity << " " << c.stopLength;
        EXPECT_EQ(e.port, kPort);
        EXPECT_EQ(e.kind, 3);
    }
    EXPECT_EQ(test::OpenDescriptorCount(), before) << "a port that could not be configured stayed open";
    const std::string trace = dir.Read(test::kTraceName);
    // EINVAL is 22 on Linux; the trace records the refused setting by that number.
    EXPECT_NE(trace.find("ERROR:22\r\n"), std::string::npos) << trace;
}

TEST(LineSettingsTest, CodesMapToTerminalFlags) {
    struct Case {
        int rate, charLength, parity, stopLength, flow;
        speed_t speed;
        tcflag_t size, parityBits, stop, rtscts, xonxoff;
    };
    // Parity 1 is odd, 2 even, 3 mark (PARODD with CMSPAR) and 4 space (CMSPAR without PARODD).
    // Stop codes 1 and 2 both set CSTOPB. In the flow code, bit 2 gives CRTSCTS and bit 4 gives
    // IXON|IXOFF (7 sets both), while flow 1 alone sets neither.
    const Case cases[] = {
        {9600, 8, 0, 0, 0, B9600, CS8, 0, 0, 0, 0},
        {115200, 7, 1, 1, 3, B115200, CS7, PARENB | PARODD, CSTOPB, CRTSCTS, 0},
        {19200, 8, 2, 2, 1, B19200, CS8, PARENB, CSTOPB, 0, 0},
        {4800, 7, 3, 0, 4, B4800, CS7, PARENB | PARODD | CMSPAR, 0, 0, IXON | IXOFF},
        {2400, 5, 4, 0, 7, B2400, CS5, PARENB | CMSPAR, 0, CRTSCTS, IXON | IXOFF},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rate);
        LinkParams p;
        p.rate = c.rate;
        p.charLength = c.charLength;
        p.parity = static_cast<std::uint8_t>(c.parity);
        p.stopLength = static_cast<std::uint8_t>(c.stopLength);
        p.flowCtrl = static_cast<std::uint8_t>(c.flow);
        termios tio{};
        // The flags start canonical and echoing, with IXANY and INPCK set, so the checks show that
        // MakeLineSettings clears them, not merely leaves them unset.
        tio.c_lflag = ICANON | ECHO;
        tio.c_iflag = IXANY | INPCK;
        ASSERT_EQ(MakeLineSettings(p, tio), 0);
        EXPECT_EQ(cfgetospeed(&tio), c.speed);
        EXPECT_EQ(cfgetispeed(&tio), c.speed);
        EXPECT_EQ(tio.c_cflag & CSIZE, c.size);
        EXPECT_EQ(tio.c_cflag & (PARENB | PARODD | CMSPAR), c.parityBits);
        EXPECT_EQ(tio.c_cflag & CSTOPB, c.stop);
        EXPECT_EQ(tio.c_cflag & CRTSCTS, c.rtscts);
        // IXANY is inside the mask, so every case also requires it cleared.
        EXPECT_EQ(tio.c_iflag & (IXON | IXOFF | IXANY), c.xonxoff);
        EXPECT_EQ(tio.c_iflag & INPCK, 0u);
        EXPECT_EQ(tio.c_lflag & (ICANON | ECHO), 0u);
        // Every case must enable the receiver and ignore modem control lines.
        EXPECT_EQ(tio.c_cflag & (CLOCAL | CREAD), CLOCAL | CREAD);
    }
}

TEST_F(SerialLinkTest, OpenedLineCarriesTheSettings) {
    // A pseudo-terminal keeps the rate, stop bits and flow control; it
    // always reports 8 data bits without parity.
    PtyPort pty(kPort);
    LinkParams p = Serial(kPort);
    p.rate = 115200;
    p.stopLength = 2;
    p.flowCtrl = 6;
    // The line settings are read back through the slave descriptor that PtyPort keeps open.
    SerialLink link(p);
    termios tio{};
    ASSERT_EQ(tcgetattr(pty.slave(), &tio), 0);
    EXPECT_EQ(cfgetospeed(&tio), static_cast<speed_t>(B115200));
    EXPECT_EQ(tio.c_cflag & CSTOPB, static_cast<tcflag_t>(CSTOPB));
    EXPECT_EQ(tio.c_cflag & CRTSCTS, static_cast<tcflag_t>(CRTSCTS));
    EXPECT_EQ(tio.c_iflag & (IXON | IXOFF), static_cast<tcflag_t>(IXON | IXOFF));
    EXPECT_EQ(tio.c_lflag & (ICANON | ECHO), 0u);
}

TEST_F(SerialLinkTest, BytesPassBothWaysAndTheTraceRecordsThemInOrder) {
    PtyPort pty(kPort);
    {
        SerialLink link(Serial(kPort, 1));
        link.WriteString("REQ=INI\r\n");
        EXPECT_EQ(pty.Receive(9, 2000), "REQ=INI\r\n");
        pty.Send("ANS\x1D");
        std::uint8_t block[3];
        // The three-byte Read and the following ReadByte consume "ANS" and then 0x1D from the same
        // send.
        ASSERT_EQ(link.Read(block, 3), 3);
        EXPECT_EQ(std::string(reinterpret_cast<char*>(block), 3), "ANS");
        std::uint8_t byte = 0;
        ASSERT_EQ(link.ReadByte(byte), 1);
        EXPECT_EQ(byte, 0x1D);
    }
    // Consecutive reads share one trace line. The CRLF after REQ=INI is the written data's own,
    // while the one after 0x1D comes before the unterminated close line.
    EXPECT_EQ(dir.Read(test::kTraceName),
              "Kelvosio open\r\nDTR/RTS not available on this device\r\nREQ=INI\r\nANS\x1D\r\nClose KelvoSio");
}

TEST_F(SerialLinkTest, ReadEndsAtTheTotalTimeoutWithWhatCame) {
    PtyPort pty(kPort);
    SerialLink link(Serial(kPort));
    // The second argument is the total limit in tenths of a second: 2 means 200 ms, hence the 0.18
    // s lower bound below.
    link.SetTimeouts(0, 2);
    pty.Send("ab");
    std::uint8_t block[10];
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(link.Read(block, 10), 2);
    const double elapsed = SecondsSince(start);
    EXPECT_GE(elapsed, 0.18);
    EXPECT_LT(elapsed, 2.0);
    std::uint8_t byte = 0;
    // Nothing is left in the line, so a single-byte read times out and returns -1 instead of
    // throwing.
    EXPECT_EQ(link.ReadByte(byte), -1);
}

TEST_F(SerialLinkTest, IntervalTimeoutEndsAReadAfterAGapBetweenBytes) {
    PtyPort pty(kPort);
    SerialLink link(Serial(kPort));
    link.SetTimeouts(50, 0);  // no total limit: only the gap after a byte ends the read
    pty.Send("xyz");
    std::uint8_t block[10];
    const auto start = std::chrono::steady_clock::now();
    // All three bytes are already waiting; the read returns them once the interval passes with no
    // fourth byte, instead of waiting to fill ten.
    EXPECT_EQ(link.Read(block, 10), 3);
    EXPECT_LT(SecondsSince(start), 2.0);
}

TEST_F(SerialLinkTest, HugeTotalTimeoutKeepsTheReadWaiting) {
    // 42949673 tenths are about 50 days; the product with 100 must not wrap
    // round to a few milliseconds.
    PtyPort pty(kPort);
    SerialLink link(Serial(kPort));
    link.SetTimeouts(0, 42949673);
    // Cancel comes after 300 ms. Had the limit wrapped, the read would end on a timeout first,
    // return without throwing, and LinkErrorOf would record a failure.
    EXPECT_EQ(test::ReadCancelledAfter(link, 300).error.code, ECANCELED);
}

TEST_F(SerialLinkTest, PurgeDropsBytesAlreadyReadAhead) {
    PtyPort pty(kPort);
    SerialLink link(Serial(kPort));
    link.SetTimeouts(0, 2);
    pty.Send("0123456789");
    std::uint8_t byte = 0;
    // After this first byte, Purge must also drop what the link itself already holds, otherwise
    // the next ReadByte would still return '1'.
    ASSERT_EQ(link.ReadByte(byte), 1);
    link.Purge();
    EXPECT_EQ(link.ReadByte(byte), -1);
    // A byte sent after the purge still arrives.
    pty.Send("Q");
    ASSERT_EQ(link.ReadByte(byte), 1);
    EXPECT_EQ(byte, 'Q');
}

TEST_F(SerialLinkTest, CancelFromAnotherThreadEndsABlockedReadAtOnce) {
    PtyPort pty(kPort);
    SerialLink link(Serial(kPort, 1));
    // A total of 300 tenths is 30 s, far beyond the 150 ms cancel, so only Cancel can end the read
    // this quickly.
    link.SetTimeouts(0, 300);
    const auto [read, seconds] = test::ReadCancelledAfter(link, 150);
    EXPECT_EQ(read.code, ECANCELED);
    EXPECT_EQ(read.port, kPort);
    EXPECT_EQ(read.kind, 7);
    EXPECT_LT(seconds, 3.0);

    // After Cancel every operation fails at once and the trace is closed.
    std::uint8_t byte = 0;
    // Cancel is lasting: a later read throws without waiting.
    EXPECT_THROW(link.ReadByte(byte), KelvosioError);
    EXPECT_EQ(test::LinkErrorOf([&] { link.WriteString("x"); }).kind, 6);
    const std::string trace = dir.Read(test::kTraceName);
    // The trace must end exactly on this line, even though the link object is still alive.
    const std::string tail = "\r\nCancel IO";
    ASSERT_GE(trace.size(), tail.size());
    EXPECT_EQ(trace.substr(trace.size() - tail.size()), tail);
}

TEST_F(SerialLinkTest, CancelEndsAWriteBlockedOnAFullLine) {
    PtyPort pty(kPort);
    SerialLink link(Serial(kPort));
    std::thread stopper([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
        link.Cancel();
    });
    // Nobody reads the master, so the write stalls once the buffers are full.
    const std::string block(1 << 20, 'x');
    const auto start = std::chrono::steady_clock::now();
    const KelvosioError write = test::LinkErrorOf([&] { link.WriteString(block); });
    EXPECT_EQ(write.code, ECANCELED);
    EXPECT_EQ(write.kind, 6);
    stopper.join();
    EXPECT_LT(SecondsSince(start), 3.0);
}

TEST_F(SerialLinkTest, HungUpLineIsAReadError) {
    PtyPort pty(kPort);
    SerialLink link(Serial(kPort));
    link.SetTimeouts(0, 300);
    // Closing the master hangs up the slave, so the read fails with EIO long before the 30 s total
    // limit.
    pty.CloseMaster();
    std::uint8_t byte = 0;
    const KelvosioError read = test::LinkErrorOf([&] { link.ReadByte(byte); });
    EXPECT_EQ(read.code, EIO);
    EXPECT_EQ(read.kind, 7);
}

TEST_F(SerialLinkTest, ClosedLinkReleasesItsDescriptors) {
    PtyPort pty(kPort);
    const int before = test::OpenDescriptorCount();
    {
        // One link is cancelled before destruction and one is just destroyed; neither may leave a
        // descriptor open.
        std::unique_ptr<Link> link = OpenDeviceLink(Serial(kPort, 1));
        link->Cancel();
    }
    { std::unique_ptr<Link> link = OpenDeviceLink(Serial(kPort)); }
    EXPECT_EQ(test::OpenDescriptorCount(), before);
}

TEST_F(SerialLinkTest, SecondOpenOfAHeldPortFails) {
    if (geteuid() == 0) GTEST_SKIP() << "exclusive terminal access does not bind the superuser";
    PtyPort pty(kPort);
    SerialLink first(Serial(kPort));
    // While `first` holds the port, a second open fails with the same -110 as a missing device.
    EXPECT_EQ(OpenError(Serial(kPort)).code, -110);
}

TEST_F(SerialLinkTest, UsbPortsFailAsWithoutTheirDevice) {
    // Without the maker's library (none is installed here) and without a
    // GT5000 on the bus.
    try {
        OpenDeviceLink(Serial(93));
        ADD_FAILURE() << "opened";
    } catch (const LinkOpenFailure& e) {
        EXPECT_EQ(e.text, "GT3_USB.DLL not found");
    }
    // The failure text is also written, with CRLF, to a log file in the working directory.
    EXPECT_EQ(dir.Read("USB_LastError.log"), "GT3_USB.DLL not found\r\n");
    try {
        // A second port number on the same route fails with its own text.
        OpenDeviceLink(Serial(95));
        ADD_FAILURE() << "opened";
    } catch (const LinkOpenFailure& e) {
        EXPECT_EQ(e.text, "Can't create usb driver5");
    }
}

}  // namespace
}  // namespace ondex
