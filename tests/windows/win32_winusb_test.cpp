// The GT5000's WinUSB steps against a device the test plays through the
// WinUSB calls: each opening step's failure text and what it leaves open,
// the bulk pipes taken, the in pipe's time-out, and transfers.
#include <windows.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "links/win32/winusb_device.h"
#include "support/temp_dir.h"

namespace ondex::usb {
namespace {

// What the played device does and what was asked of it.
struct Played {
    bool initializes = true;
    bool describes = true;
    std::vector<WINUSB_PIPE_INFORMATION> pipes;
    std::string toHost;
    DWORD readError = 0;  // after handing over toHost
    std::vector<std::pair<UCHAR, std::string>> written;
    UCHAR readFrom = 0;
    int frees = 0;
    UCHAR policyPipe = 0;
    ULONG policyType = 0, policyValue = 0;
};
Played g_played;

WINBOOL WINAPI Initialize(HANDLE, PWINUSB_INTERFACE_HANDLE usb) {
    *usb = &g_played;
    return g_played.initializes;
}
WINBOOL WINAPI Free(WINUSB_INTERFACE_HANDLE) {
    ++g_played.frees;
    return TRUE;
}
WINBOOL WINAPI QueryInterfaceSettings(WINUSB_INTERFACE_HANDLE, UCHAR alternate, PUSB_INTERFACE_DESCRIPTOR d) {
    if (!g_played.describes || alternate != 0) return FALSE;
    d->bNumEndpoints = static_cast<UCHAR>(g_played.pipes.size());
    return TRUE;
}
WINBOOL WINAPI QueryPipe(WINUSB_INTERFACE_HANDLE, UCHAR, UCHAR index, PWINUSB_PIPE_INFORMATION pipe) {
    if (index >= g_played.pipes.size()) return FALSE;
    *pipe = g_played.pipes[index];
    return TRUE;
}
WINBOOL WINAPI ReadPipe(WINUSB_INTERFACE_HANDLE, UCHAR id, PUCHAR buffer, ULONG n, PULONG moved, LPOVERLAPPED) {
    g_played.readFrom = id;
    *moved = static_cast<ULONG>(std::min<std::size_t>(n, g_played.toHost.size()));
    g_played.toHost.copy(reinterpret_cast<char*>(buffer), *moved);
    g_played.toHost.erase(0, *moved);
    SetLastError(g_played.readError);
    return g_played.readError == 0;
}
WINBOOL WINAPI WritePipe(WINUSB_INTERFACE_HANDLE, UCHAR id, PUCHAR data, ULONG n, PULONG moved, LPOVERLAPPED) {
    g_played.written.emplace_back(id, std::string(reinterpret_cast<char*>(data), n));
    *moved = n;
    return TRUE;
}
WINBOOL WINAPI SetPipePolicy(WINUSB_INTERFACE_HANDLE, UCHAR id, ULONG type, ULONG length, PVOID value) {
    g_played.policyPipe = id;
    g_played.policyType = type;
    if (length == sizeof(ULONG)) g_played.policyValue = *static_cast<ULONG*>(value);
    return TRUE;
}

constexpr WINUSB_PIPE_INFORMATION kBulkIn{UsbdPipeTypeBulk, 0x81, 64, 0};
constexpr WINUSB_PIPE_INFORMATION kBulkOut{UsbdPipeTypeBulk, 0x02, 64, 0};
constexpr WINUSB_PIPE_INFORMATION kInterruptIn{UsbdPipeTypeInterrupt, 0x83, 8, 10};
constexpr WINUSB_PIPE_INFORMATION kInterruptOut{UsbdPipeTypeInterrupt, 0x04, 8, 10};

class WinUsbTest : public ::testing::Test {
protected:
    WinUsbTest() {
        g_played = Played{};
        dir.Write("device", "");
        path = dir.path() + "\\device";
    }
    // Whether nothing holds the device any more: only then can it be opened unshared.
    bool Released() const {
        HANDLE h = CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
        if (h == INVALID_HANDLE_VALUE) return false;
        CloseHandle(h);
        return true;
    }
    test::ScopedTempDir dir;
    std::string path;
    WinUsbCalls calls{Initialize, Free, QueryInterfaceSettings, QueryPipe, ReadPipe, WritePipe, SetPipePolicy};
};

TEST_F(WinUsbTest, EachOpeningStepFailsWithItsTextAndLeavesNothingOpen) {
    struct Case {
        const char* what;
        bool exists, initializes, describes;
        std::vector<WINUSB_PIPE_INFORMATION> pipes;
        const char* text;
        int frees;
    } cases[] = {
        {"no such path", false, true, true, {kBulkIn, kBulkOut}, "USB Port open failed", 0},
        {"WinUSB refuses", true, false, true, {kBulkIn, kBulkOut}, "USB Port init failed", 0},
        {"no interface 0", true, true, false, {kBulkIn, kBulkOut}, "USB Query Interface failed", 1},
        {"no bulk out pipe", true, true, true, {kBulkIn, kInterruptOut}, "USB QueryPipe failed", 1},
        {"no bulk in pipe", true, true, true, {kInterruptIn, kBulkOut}, "USB QueryPipe failed", 1},
        {"no pipes", true, true, true, {}, "USB QueryPipe failed", 1},
    };
    for (const Case& k : cases) {
        g_played = Played{};
        g_played.initializes = k.initializes;
        g_played.describes = k.describes;
        g_played.pipes = k.pipes;
        std::string error;
        auto device = OpenWinUsbDevice(k.exists ? path : path + ".missing", calls, nullptr, error);
        EXPECT_EQ(device, nullptr) << k.what;
        EXPECT_EQ(error, k.text) << k.what;
        EXPECT_EQ(g_played.frees, k.frees) << k.what;
        EXPECT_TRUE(Released()) << k.what;
    }
}

TEST_F(WinUsbTest, TakesTheBulkPipesAndMovesDataThroughThem) {
    g_played.pipes = {kInterruptIn, kBulkOut, kBulkIn};
    std::string error;
    auto device = OpenWinUsbDevice(path, calls, nullptr, error);
    ASSERT_NE(device, nullptr) << error;
    EXPECT_EQ(g_played.policyPipe, 0x81);
    EXPECT_EQ(g_played.policyType, static_cast<ULONG>(PIPE_TRANSFER_TIMEOUT));
    EXPECT_EQ(g_played.policyValue, 1000u);

    const std::uint8_t message[] = {0x1C, 'A', 0x1D};
    EXPECT_EQ(device->WriteOut(message, 3, error), 3);
    ASSERT_EQ(g_played.written.size(), 1u);
    EXPECT_EQ(g_played.written[0], (std::pair<UCHAR, std::string>{0x02,
                                                                  "\x1C"
                                                                  "A\x1D"}));

    // The in pipe's time-out is no failure: the bytes before it count.
    std::uint8_t buffer[8] = {};
    g_played.toHost =
        "\x06"
        "ab";
    g_played.readError = ERROR_SEM_TIMEOUT;
    EXPECT_EQ(device->ReadIn(buffer, 8, 1000, error), 3);
    EXPECT_EQ(g_played.readFrom, 0x81);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer), 3),
              "\x06"
              "ab");
    EXPECT_TRUE(error.empty()) << error;

    // A failure reads as the system words it, on one line.
    g_played.readError = ERROR_GEN_FAILURE;
    EXPECT_EQ(device->ReadIn(buffer, 8, 1000, error), -1);
    EXPECT_EQ(error, SystemMessage(ERROR_GEN_FAILURE));
    EXPECT_EQ(error.find_first_of("\r\n"), std::string::npos) << error;
    EXPECT_EQ(error.find("system error"), std::string::npos) << "no text for error 31: " << error;

    EXPECT_FALSE(Released());
    device.reset();
    EXPECT_EQ(g_played.frees, 1);
    EXPECT_TRUE(Released());
}

}  // namespace
}  // namespace ondex::usb
