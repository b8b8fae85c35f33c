// The webshop commands of the lumetra program, run as a user would.
#include "reference_webshop.h"
#include "support/test_paths.h"
#include "webshop/settings_file_store.h"
#include "webshop/release_date.h"

#include "webshop_fixtures.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <thread>

using webshop_test::ReadFile;
using webshop_test::RunProgram;
using webshop_test::WriteFile;

namespace {

// No session bus: these runs must never reach a real keyring.
const std::map<std::string, std::optional<std::string>> kNoKeyring{{"DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/bus"},
                                                                   {"DISPLAY", std::nullopt}};

const std::string kShapeFile = std::string(test_paths::kData) + "/oma-public/lens_protocol/R360_3.oma";

class CommandLineTest : public ::testing::Test {
protected:
    void SetUp() override {
        char t[] = "/tmp/webshop-cli-XXXXXX";
        dir = mkdtemp(t);
        ini = dir + "/Lumetra.ini";
    }
    void TearDown() override { std::filesystem::remove_all(dir); }
    webshop_test::ProcessResult Lumetra(std::vector<std::string> args) {
        args.insert(args.begin(), test_paths::kLumetraProgram);
        args.push_back("--settings");
        args.push_back(ini);
        return RunProgram(args, kNoKeyring);
    }
    std::string dir;
    std::string ini;
};

class UpdateCommandTest : public CommandLineTest {
protected:
    void SetUp() override {
        CommandLineTest::SetUp();
        std::filesystem::create_directories(dir + "/ftp/LUMETRAIP");
        server = std::make_unique<webshop_test::FtpServer>(dir + "/ftp", "lumetra", "ftp-pass-77");
        ASSERT_NE(server->port(), 0);
        WriteFile(ini, "[MAIN]\r\nFORCEFTP=" + server->host() +
                           ";lumetra;ftp-pass-77\r\nNOUPDATECHECK=1\r\n"
                           "[WEBSHOP]\r\nUpdateKey=" +
                           key.publicHex + "\r\n");
    }
    void TearDown() override {
        server.reset();
        CommandLineTest::TearDown();
    }
    void Publish(const std::string& date, const std::string& program, const std::optional<std::string>& sig) {
        WriteFile(dir + "/ftp/LUMETRAIP/UPDATE.TXT", date + "\r\n");
        WriteFile(dir + "/ftp/LUMETRAIP/Updrift.exe", program);
        if (sig) WriteFile(dir + "/ftp/LUMETRAIP/Updrift.exe.sig", *sig);
    }
    std::string LastCheck() { return lumetra::SettingsFile(ini).readString("MAIN", "LastUpdateCheck", "unset"); }

    std::unique_ptr<webshop_test::FtpServer> server;
    webshop_test::KeyPair key = webshop_test::MakeSigningKey();
};

}  // namespace

TEST_F(UpdateCommandTest, NoNewerReleaseWritesTheDayOfTheCheck) {
    Publish("01.02.2025", "old", std::nullopt);
    auto r = Lumetra({"update-check"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "no update (offered 01.02.2025, running 26.08.2025)\n");
    EXPECT_EQ(LastCheck(), std::to_string(lumetra::webshop::TodayDayNumber()));
    EXPECT_EQ(ReadFile(dir + "/Lumetra.LOG").find("ftp-pass-77"), std::string::npos);
}

TEST_F(UpdateCommandTest, VerifiedUpdaterStartsOnlyWithYes) {
    const std::string marker = dir + "/updater-ran";
    const std::string program =
        "#!/bin/sh\nprintf '%s|' \"$@\" > '" + marker + ".tmp'\nmv '" + marker + ".tmp' '" + marker + "'\nrm -rf \"$PWD\"\n";
    Publish("31.12.2025", program, webshop_test::Sign(key, program));

    auto r = Lumetra({"update-check"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "update 31.12.2025 available, signature verified\n");
    EXPECT_EQ(LastCheck(), "unset");
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_FALSE(std::filesystem::exists(marker));

    r = Lumetra({"update-check", "--yes"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "update 31.12.2025 available, signature verified\n");
    for (int i = 0; i < 100 && !std::filesystem::exists(marker); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    const std::string programDir = std::filesystem::path(test_paths::kLumetraProgram).parent_path().string();
    EXPECT_EQ(ReadFile(marker), programDir + "|/WCLIP|");
    EXPECT_EQ(LastCheck(), "unset");
}

TEST_F(UpdateCommandTest, BadOrMissingSignatureRefusesTheUpdate) {
    const std::string program = "#!/bin/sh\ntouch '" + dir + "/must-not-run'\n";
    for (const std::optional<std::string>& sig :
         {std::optional<std::string>(webshop_test::Sign(key, program + "tampered")), std::optional<std::string>()}) {
        std::filesystem::remove(dir + "/ftp/LUMETRAIP/Updrift.exe.sig");
        Publish("31.12.2025", program, sig);
        auto r = Lumetra({"update-check", "--yes"});
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.out, "update 31.12.2025 refused: signature check failed\n");
        EXPECT_FALSE(r.err.empty());
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_FALSE(std::filesystem::exists(dir + "/must-not-run"));
    EXPECT_EQ(LastCheck(), "unset");
}

TEST_F(UpdateCommandTest, NoFileOrNoServerFailsWithoutWritingTheDay) {
    auto r = Lumetra({"update-check"});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("no file LUMETRAIP/UPDATE.TXT"), std::string::npos) << r.err;
    server.reset();
    r = Lumetra({"update-check"});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("no connection to the FTP server"), std::string::npos) << r.err;
    EXPECT_EQ(LastCheck(), "unset");
}

TEST_F(CommandLineTest, UploadAndAccountsAgainstTheReferenceService) {
    webshopsim::ReferenceWebshop shop;
    ASSERT_NE(shop.Start(), 0);
    WriteFile(ini, "[WEBSHOP]\r\nB2BHost=" + shop.BaseUrl() + "\r\nCalcHost=" + shop.BaseUrl() +
                       "\r\n[USER0001]\r\nCompanyId=BOW\r\neMail=shop1@example.com\r\nPassword=clear-pw-1\r\n"
                       "[USER0002]\r\nCompanyId=SLVN\r\neMail=shop2@example.com\r\n");
    auto r = Lumetra({"accounts"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "1  shop1@example.com (BOW)\n2  shop2@example.com (SLVN)\n");
    EXPECT_NE(r.err.find("No desktop secret store"), std::string::npos);

    r = Lumetra({"upload", "--account", "1", "--name", "Frame <1> & M\u00fcller", kShapeFile});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("successfully uploaded: OK order 1"), std::string::npos) << r.out;
    ASSERT_EQ(shop.Uploads().size(), 1u);
    const auto upload = shop.Uploads()[0];
    EXPECT_EQ(upload.service, "calc");
    EXPECT_EQ(upload.name, "Frame <1> & M\u00fcller");
    EXPECT_NEAR(upload.boxingA, 51.0, 0.005);
    EXPECT_DOUBLE_EQ(upload.dbl, 20.0);
    EXPECT_NE(shop.Requests().back().body.find("clear-pw-1"), std::string::npos);

    // The shape may come on standard input too; without --settings the
    // command takes the window's file (here: LUMETRA_HOME) and logs beside it.
    {
        auto env = kNoKeyring;
        env["LUMETRA_HOME"] = dir;
        std::filesystem::remove(dir + "/Lumetra.LOG");
        auto s =
            RunProgram({test_paths::kLumetraProgram, "upload", "--account", "2", "--name", "piped"}, env, ReadFile(kShapeFile));
        EXPECT_EQ(s.status, 0) << s.err;
        EXPECT_EQ(shop.Uploads().back().service, "b2b");
        EXPECT_EQ(shop.Uploads().back().userName, "shop2@example.com");
        EXPECT_NE(ReadFile(dir + "/Lumetra.LOG").find("Upload successfull OK"), std::string::npos);
    }

    shop.SetRefuseUploads(true);
    r = Lumetra({"upload", "--account", "2", "--name", "n", kShapeFile});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("ERROR: access denied for shop2@example.com"), std::string::npos) << r.err;
    r = Lumetra({"upload", "--account", "9", "--name", "n", kShapeFile});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("no account 9"), std::string::npos);
    shop.Stop();
    shop.SetRefuseUploads(false);
    r = Lumetra({"upload", "--account", "2", "--name", "n", kShapeFile});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("onnect"), std::string::npos) << r.err;
    EXPECT_EQ(ReadFile(dir + "/Lumetra.LOG").find("clear-pw-1"), std::string::npos);
}

// The commands speak the language of the settings (Language=de) or of the
// locale: the notice, what went wrong and what to do; the webshop's and the
// network's own words stay behind it.
TEST_F(CommandLineTest, UploadAndAccountsSpeakTheUsersLanguage) {
    webshopsim::ReferenceWebshop shop;
    ASSERT_NE(shop.Start(), 0);
    const std::string accounts = "[USER0001]\r\nCompanyId=BOW\r\neMail=shop1@example.com\r\nPassword=clear-pw-1\r\n";
    WriteFile(ini, "[MAIN]\r\nLanguage=de\r\n[WEBSHOP]\r\nB2BHost=" + shop.BaseUrl() + "\r\nCalcHost=" + shop.BaseUrl() + "\r\n" +
                       accounts);
    auto r = Lumetra({"accounts"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find("Kein Passwortspeicher der Arbeitsumgebung (Secret Service) verf\u00fcgbar: "), std::string::npos)
        << r.err;
    r = Lumetra({"upload", "--account", "9", "--name", "n", kShapeFile});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("lumetra upload: es gibt kein Konto 9 (siehe lumetra accounts)\n"), std::string::npos) << r.err;
    shop.SetRefuseUploads(true);
    r = Lumetra({"upload", "--account", "1", "--name", "n", kShapeFile});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("lumetra upload: der Webshop hat das Konto shop1@example.com (BOW) abgelehnt; pr\u00fcfen Sie sein "
                         "Passwort (lumetra accounts, Seite Einstellungen): ERROR: access denied for shop1@example.com\n"),
              std::string::npos)
        << r.err;
    shop.SetRefuseUploads(false);
    r = Lumetra({"upload", "--account", "1", "--name", "n", kShapeFile});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "Die Form wurde erfolgreich \u00fcbertragen: OK order 1\n");
    shop.Stop();
    r = Lumetra({"upload", "--account", "1", "--name", "n", kShapeFile});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("lumetra upload: der Webshop war nicht erreichbar; pr\u00fcfen Sie das Netzwerk"), std::string::npos)
        << r.err;

    // Without the setting, the locale decides.
    WriteFile(ini, accounts);
    auto env = kNoKeyring;
    env["LANG"] = "de_DE.UTF-8";
    env["LC_ALL"] = std::nullopt;
    env["LC_MESSAGES"] = std::nullopt;
    env["LANGUAGE"] = std::nullopt;
    r = RunProgram({test_paths::kLumetraProgram, "upload", "--account", "9", "--name", "n", "--settings", ini, kShapeFile}, env);
    EXPECT_NE(r.err.find("es gibt kein Konto 9"), std::string::npos) << r.err;
    r = RunProgram({test_paths::kLumetraProgram, "upload", "--account", "9", "--name", "n", "--settings", ini, kShapeFile},
                   kNoKeyring);
    EXPECT_NE(r.err.find("there is no account 9"), std::string::npos) << r.err;
}
