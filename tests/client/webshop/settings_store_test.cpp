// The webshop's settings interface over the client's settings file.
#include "webshop/cp1252.h"
#include "webshop/settings_file_store.h"

#include "webshop_fixtures.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <unistd.h>

using namespace lumetra::webshop;
using lumetra::SettingsFile;

namespace {
struct TempDir {
    std::string path;
    TempDir() {
        char t[] = "/tmp/webshop-ini-XXXXXX";
        path = mkdtemp(t);
    }
    ~TempDir() { std::filesystem::remove_all(path); }
    // Files besides the writers' lock file, which stays.
    int Files() const {
        int n = 0;
        for (const auto& entry : std::filesystem::directory_iterator(path)) n += entry.path().extension() != ".lock";
        return n;
    }
};
}  // namespace

TEST(SettingsStore, WindowsFileIsReadAndWrittenInItsOwnForm) {
    TempDir dir;
    const std::string path = dir.path + "/Lumetra.ini";
    webshop_test::WriteFile(path,
                            "[MAIN]\r\nTracerCharlength=8\r\nNOUPDATECHECK=x\r\n[USER0001]\r\neMail=m\xFCller@example.com\r\n");
    {
        SettingsFile file(path);
        SettingsFileStore store(file);
        EXPECT_EQ(store.Get("main", "TRACERCHARLENGTH"), "8");
        EXPECT_EQ(store.Get("USER0001", "eMail"), "m\u00fcller@example.com");
        EXPECT_EQ(store.Get("USER0001", "Password", "none"), "none");
        // Whole numbers as the client reads them: not a number gives the fallback.
        EXPECT_EQ(store.GetInt("MAIN", "TracerCharLength", -1), 8);
        EXPECT_EQ(store.GetInt("MAIN", "NOUPDATECHECK", -1), -1);
        store.Set("USER0001", "CompanyId", "\u20ac-shop");
        EXPECT_TRUE(store.lastError().empty()) << store.lastError();
    }
    const std::string raw = webshop_test::ReadFile(path);
    EXPECT_NE(raw.find("CompanyId=\x80-shop\r\n"), std::string::npos);
    EXPECT_NE(raw.find("eMail=m\xFCller@example.com\r\n"), std::string::npos);
    EXPECT_EQ(raw.find("\n\n"), std::string::npos) << "every line ends with CR LF";
    EXPECT_EQ(dir.Files(), 1) << "no temporary file is left behind";

    // Two objects on one file, as the window and its dialogs have: each
    // sees the other's writes at once.
    SettingsFile file(path), other(path);
    SettingsFileStore store(file);
    EXPECT_EQ(store.Get("USER0001", "companyid"), "\u20ac-shop");
    other.writeString("MAIN", "LastUsedAccount", "shop |0001");
    EXPECT_EQ(store.Get("MAIN", "LastUsedAccount"), "shop |0001");
    store.DeleteKey("USER0001", "EMAIL");
    store.EraseSection("main");
    SettingsFileStore third(other);
    EXPECT_FALSE(third.Has("USER0001", "eMail"));
    EXPECT_FALSE(third.Has("MAIN", "TracerCharlength"));
    EXPECT_TRUE(third.Has("USER0001", "CompanyId"));
}

TEST(SettingsStore, UnwritableDirectoryIsReportedAndNothingIsLost) {
    TempDir dir;
    const std::string path = dir.path + "/ro/Lumetra.ini";
    std::filesystem::create_directory(dir.path + "/ro");
    webshop_test::WriteFile(path, "[MAIN]\r\nA=1\r\n");
    std::filesystem::permissions(dir.path + "/ro", std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
    SettingsFile file(path);
    SettingsFileStore store(file);
    store.Set("MAIN", "B", "2");
    if (::geteuid() != 0) {  // root writes everywhere
        EXPECT_NE(store.lastError().find("cannot be written"), std::string::npos) << store.lastError();
    }
    std::filesystem::permissions(dir.path + "/ro", std::filesystem::perms::owner_all);
    EXPECT_NE(webshop_test::ReadFile(path).find("[MAIN]\r\nA=1\r\n"), std::string::npos);
}

TEST(SettingsStore, UnreadableFileIsNeverReplaced) {
    TempDir dir;
    // A directory in place of the file cannot be read as one.
    const std::string path = dir.path + "/Lumetra.ini";
    std::filesystem::create_directory(path);
    webshop_test::WriteFile(path + "/keep", "x");
    {
        SettingsFile file(path);
        SettingsFileStore store(file);
        store.Set("MAIN", "LastUpdateCheck", "1");
        EXPECT_NE(store.lastError().find("cannot be read"), std::string::npos) << store.lastError();
        EXPECT_TRUE(std::filesystem::is_directory(path));
        EXPECT_EQ(webshop_test::ReadFile(path + "/keep"), "x");
    }
    if (::geteuid() == 0) return;  // root reads every file
    // A file without read permission: a write would otherwise replace the
    // shop's settings with this one key.
    const std::string locked = dir.path + "/locked.ini";
    webshop_test::WriteFile(locked, "[MAIN]\r\nTracerPort=COM3\r\n");
    std::filesystem::permissions(locked, std::filesystem::perms::owner_write);
    SettingsFile file(locked);
    SettingsFileStore store(file);
    store.Set("MAIN", "LastUpdateCheck", "1");
    EXPECT_NE(store.lastError().find("cannot be read"), std::string::npos) << store.lastError();
    std::filesystem::permissions(locked, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    EXPECT_EQ(webshop_test::ReadFile(locked), "[MAIN]\r\nTracerPort=COM3\r\n");
    // Readable again: the next read takes the file in and writes work.
    EXPECT_EQ(store.Get("MAIN", "TracerPort"), "COM3");
    store.Set("MAIN", "LastUpdateCheck", "2");
    EXPECT_TRUE(store.lastError().empty()) << store.lastError();
    EXPECT_NE(webshop_test::ReadFile(locked).find("TracerPort=COM3\r\nLastUpdateCheck=2\r\n"), std::string::npos);
}

TEST(SettingsStore, CodePageRoundTrip) {
    std::string all;
    for (int c = 1; c < 256; ++c) all.push_back(static_cast<char>(c));
    EXPECT_EQ(Utf8ToCp1252(Cp1252ToUtf8(all)), all);
    EXPECT_EQ(Cp1252ToUtf8("\x80\x9F"), "\u20ac\u0178");
    // Beyond the code page, and broken UTF-8, become "?".
    EXPECT_EQ(Utf8ToCp1252("\u4e2d\xC3"), "??");
    EXPECT_EQ(Utf8ToCp1252("a\xE2\x82"), "a??");
}
