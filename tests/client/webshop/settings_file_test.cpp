#include "webshop/cp1252.h"
#include "webshop/ini_file_store.h"

#include "webshop_fixtures.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <unistd.h>

using namespace lumetra::webshop;

namespace {
struct TempDir {
    std::string path;
    TempDir() {
        char t[] = "/tmp/webshop-ini-XXXXXX";
        path = mkdtemp(t);
    }
    ~TempDir() { std::filesystem::remove_all(path); }
};
}  // namespace

TEST(SettingsFile, WindowsFileIsReadAndWrittenInItsOwnForm) {
    TempDir dir;
    const std::string path = dir.path + "/Lumetra.ini";
    webshop_test::WriteFile(path, "[MAIN]\r\nTracerCharlength=8\r\n[USER0001]\r\neMail=m\xFCller@example.com\r\n");
    {
        IniFileStore store(path);
        EXPECT_EQ(store.Get("main", "TRACERCHARLENGTH"), "8");
        EXPECT_EQ(store.Get("USER0001", "eMail"), "m\u00fcller@example.com");
        store.Set("USER0001", "CompanyId", "\u20ac-shop");
    }
    const std::string raw = webshop_test::ReadFile(path);
    EXPECT_NE(raw.find("CompanyId=\x80-shop\r\n"), std::string::npos);
    EXPECT_NE(raw.find("eMail=m\xFCller@example.com\r\n"), std::string::npos);
    EXPECT_EQ(raw.find("\n\n"), std::string::npos) << "every line ends with CR LF";
    EXPECT_FALSE(std::filesystem::exists(path + ".tmp"));
    IniFileStore again(path);
    EXPECT_EQ(again.Get("USER0001", "companyid"), "\u20ac-shop");
    again.DeleteKey("USER0001", "EMAIL");
    again.EraseSection("main");
    IniFileStore third(path);
    EXPECT_FALSE(third.Has("USER0001", "eMail"));
    EXPECT_FALSE(third.Has("MAIN", "TracerCharlength"));
    EXPECT_TRUE(third.Has("USER0001", "CompanyId"));
}

TEST(SettingsFile, UnwritableDirectoryIsReportedAndNothingIsLost) {
    TempDir dir;
    const std::string path = dir.path + "/ro/Lumetra.ini";
    std::filesystem::create_directory(dir.path + "/ro");
    webshop_test::WriteFile(path, "[MAIN]\r\nA=1\r\n");
    std::filesystem::permissions(dir.path + "/ro", std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
    IniFileStore store(path);
    store.Set("MAIN", "B", "2");
    if (::geteuid() != 0) {
        EXPECT_NE(store.lastError().find("cannot be written"), std::string::npos);
    }
    std::filesystem::permissions(dir.path + "/ro", std::filesystem::perms::owner_all);
    EXPECT_NE(webshop_test::ReadFile(path).find("A=1"), std::string::npos);
}

TEST(SettingsFile, UnreadableFileIsNeverReplaced) {
    TempDir dir;
    // A directory in place of the file cannot be read as one.
    const std::string path = dir.path + "/Lumetra.ini";
    std::filesystem::create_directory(path);
    webshop_test::WriteFile(path + "/keep", "x");
    IniFileStore store(path);
    EXPECT_NE(store.lastError().find("cannot be read"), std::string::npos);
    store.Set("MAIN", "LastUpdateCheck", "1");
    EXPECT_TRUE(std::filesystem::is_directory(path));
    EXPECT_EQ(webshop_test::ReadFile(path + "/keep"), "x");
}

TEST(SettingsFile, CodePageRoundTrip) {
    std::string all;
    for (int c = 1; c < 256; ++c) all.push_back(static_cast<char>(c));
    EXPECT_EQ(Utf8ToCp1252(Cp1252ToUtf8(all)), all);
    EXPECT_EQ(Cp1252ToUtf8("\x80\x9F"), "\u20ac\u0178");
    // Beyond the code page, and broken UTF-8, become "?".
    EXPECT_EQ(Utf8ToCp1252("\u4e2d\xC3"), "??");
    EXPECT_EQ(Utf8ToCp1252("a\xE2\x82"), "a??");
}
