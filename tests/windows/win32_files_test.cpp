#include <gtest/gtest.h>
#include <windows.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "core/control.h"
#include "core/files.h"
#include "support/platform.h"
#include "support/temp_dir.h"

namespace ondex {
namespace {

namespace fs = std::filesystem;

// A folder as Windows names it in its own variables, which the driver does
// not read: a second source for where the known folders are.
fs::path WindowsFolder(const wchar_t* variable) {
    wchar_t value[MAX_PATH] = {};
    const DWORD n = GetEnvironmentVariableW(variable, value, MAX_PATH);
    return n > 0 && n < MAX_PATH ? fs::path(std::wstring(value, n)) : fs::path();
}

// Paths cross the driver's interface in UTF-8.
fs::path FromUtf8(const std::string& s) { return fs::path(std::u8string(s.begin(), s.end())); }

std::string Utf8(const fs::path& p) {
    const std::u8string s = p.u8string();
    return std::string(s.begin(), s.end());
}

std::string Content(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void Put(const fs::path& p, const std::string& content) { std::ofstream(p, std::ios::binary) << content; }

// A configuration whose Port and Rate show that it was read, with debug
// level 1 (the event log). TracerTyp 1000 is no tracer: the job ends at once.
constexpr char kConfig[] = "1000,42,4800,8,0,0,0,1\r\n";

struct Started {
    short port;
    std::int32_t rate;
    std::vector<std::string> texts;
};

Started StartOnce() {
    Started out{};
    COndexPlusCtrl control;
    control.TracerTyp = 1000;
    control.OnTraceEvent([&](short, const std::string& text) { out.texts.push_back(text); });
    control.Start();
    out.port = control.Port;
    out.rate = control.Rate;
    control.Stop();
    while (control.Dispatch(0) > 0) {
    }
    control.OnTraceEvent(nullptr);
    return out;
}

bool Has(const std::vector<std::string>& texts, const std::string& text) {
    for (const std::string& t : texts)
        if (t == text) return true;
    return false;
}

// Each test runs in a folder of its own (the current directory) with none
// of the driver's variables set, as a shop's host does.
class DriverFolders : public ::testing::Test {
protected:
    void SetUp() override {
        test::UnsetEnv("BRELOONDEX_HOME");
        test::UnsetEnv("BRELOONDEX_DRIVE_C");
        programData_ = WindowsFolder(L"ProgramData");
        localAppData_ = WindowsFolder(L"LOCALAPPDATA");
        ASSERT_FALSE(programData_.empty());
        ASSERT_FALSE(localAppData_.empty());
    }
    test::ScopedTempDir dir_;
    fs::path programData_;
    fs::path localAppData_;
};

TEST_F(DriverFolders, ConfigurationBelowProgramDataLogsBelowLocalAppData) {
    EXPECT_EQ(FromUtf8(ConfigDirectory()), programData_ / "BreloOndex");
    EXPECT_EQ(FromUtf8(StateDirectory()), localAppData_ / "BreloOndex");
    EXPECT_EQ(FromUtf8(DriveCPath("BreloOndex.cfg")), programData_ / "BreloOndex" / "BreloOndex.cfg");
    EXPECT_EQ(FromUtf8(DriveCLogPath("OMA.001")), localAppData_ / "BreloOndex" / "drive_c" / "OMA.001");
    EXPECT_EQ(MissingFoldersText(), "");
}

// The old places, the current directory and the root of drive C, which any
// user may write, steer nothing; the file below ProgramData does, and the
// event log goes below LocalAppData. Run in a Wine prefix of its own: on a
// machine with a configuration in place the test leaves it alone.
TEST_F(DriverFolders, OnlyTheConfigurationBelowProgramDataIsRead) {
    const fs::path config = programData_ / "BreloOndex" / "BreloOndex.cfg";
    const fs::path rootConfig = "C:\\BreloOndex.cfg";
    if (fs::exists(config) || fs::exists(rootConfig)) GTEST_SKIP() << "a configuration of this machine is in place";
    const fs::path log = localAppData_ / "BreloOndex" / "OndexPlus.log";
    fs::remove(log);

    Put(fs::path(dir_.path()) / "BreloOndex.cfg", kConfig);
    Put(rootConfig, kConfig);
    const Started old = StartOnce();
    fs::remove(rootConfig);
    EXPECT_EQ(old.port, 1);
    EXPECT_EQ(old.rate, 19200);
    EXPECT_FALSE(Has(old.texts, "Parameter from cfg file imported!"));
    EXPECT_FALSE(fs::exists(log));

    fs::create_directories(config.parent_path());
    Put(config, kConfig);
    const Started now = StartOnce();
    fs::remove(config);
    EXPECT_EQ(now.port, 42);
    EXPECT_EQ(now.rate, 4800);
    EXPECT_TRUE(Has(now.texts, "Parameter from cfg file imported!"));
    EXPECT_NE(Content(log).find("Parameter from cfg file imported!"), std::string::npos);
    for (const char* name : {"OndexPlus.log", "OndexIN.bin"}) EXPECT_FALSE(fs::exists(fs::path(dir_.path()) / name)) << name;
    fs::remove(log);
}

// BRELOONDEX_HOME holds all the files, also in a folder whose name is not
// in the ANSI code page's reach.
TEST_F(DriverFolders, HomeWithUmlautsHoldsEverything) {
    const fs::path home = fs::path(dir_.path()) / u8"Brillen Müller Ø";
    fs::create_directories(home);
    test::SetEnv("BRELOONDEX_HOME", Utf8(home));
    EXPECT_EQ(FromUtf8(ConfigDirectory()), home);
    EXPECT_EQ(FromUtf8(StateDirectory()), home);
    Put(home / "BreloOndex.cfg", kConfig);
    Put(home / "debugON.txt", "");
    EXPECT_TRUE(MarkerPresent(ConfigPath("debugON.txt")));
    const Started started = StartOnce();
    EXPECT_EQ(started.port, 42);
    EXPECT_EQ(started.rate, 4800);
    EXPECT_NE(Content(home / "OndexPlus.log").find("Parameter from cfg file imported!"), std::string::npos);
    EXPECT_TRUE(WriteWholeFile(StatePath("OndexIN.bin"), "raw"));
    EXPECT_EQ(Content(home / "OndexIN.bin"), "raw");
    EXPECT_EQ(ReadFileStart(ConfigPath("BreloOndex.cfg"), 100, ReadMode::Binary), kConfig);
    test::UnsetEnv("BRELOONDEX_HOME");
}

// BRELOONDEX_DRIVE_C still names the folder of drive C's files; either
// separator, and the file name follows one backslash.
TEST(Win32Files, DriveCVariableNamesOneFolder) {
    struct Case {
        const char* variable;
        const char* expected;
    } cases[] = {
        {"D:\\shop", "D:\\shop\\BreloOndex.cfg"},
        {"D:\\shop\\\\", "D:\\shop\\BreloOndex.cfg"},
        {"Z:/tmp/drive/", "Z:/tmp/drive\\BreloOndex.cfg"},
        {"E:\\", "E:\\BreloOndex.cfg"},
    };
    for (const Case& k : cases) {
        test::SetEnv("BRELOONDEX_DRIVE_C", k.variable);
        EXPECT_EQ(DriveCPath("BreloOndex.cfg"), k.expected) << k.variable;
        EXPECT_EQ(DriveCLogPath("BreloOndex.cfg"), k.expected) << k.variable;
    }
    test::UnsetEnv("BRELOONDEX_DRIVE_C");
}

}  // namespace
}  // namespace ondex
