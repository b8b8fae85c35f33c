// The desktop secret store: Keyring.* run in a private D-Bus session with
// gnome-keyring (run_with_keyring.sh), NoSecretStore.* without any bus.
#include "reference_webshop.h"
#include "support/test_paths.h"
#include "webshop/accounts.h"
#include "webshop/settings_file_store.h"
#include "webshop/keychain_secret_store.h"
#include "webshop/upload.h"

#include "webshop_fixtures.h"

#include <QCoreApplication>

#include <filesystem>
#include <gtest/gtest.h>

using namespace lumetra::webshop;

namespace {

QCoreApplication& App() {
    static int argc = 1;
    static char name[] = "keyring_test";
    static char* argv[] = {name, nullptr};
    static QCoreApplication* app = new QCoreApplication(argc, argv);  // never torn down at exit
    return *app;
}

class KeyringFixture : public ::testing::Test {
protected:
    void SetUp() override {
        App();
        char t[] = "/tmp/webshop-keyring-XXXXXX";
        dir = mkdtemp(t);
        ini = dir + "/Lumetra.ini";
    }
    void TearDown() override { std::filesystem::remove_all(dir); }
    std::string dir;
    std::string ini;
};

using Keyring = KeyringFixture;
using NoSecretStore = KeyringFixture;

}  // namespace

TEST_F(Keyring, AddEditDeleteKeepPasswordsOutOfTheFile) {
    KeychainSecretStore keychain(QStringLiteral("LumetraTest"));
    FallbackSecretStore secrets(keychain);
    lumetra::SettingsFile ini_file(ini);
    SettingsFileStore settings(ini_file);
    AccountBook book(settings, secrets);
    ASSERT_EQ(book.Add({0, "BOW", "a@example.com", "kr-pass-one"}), 1);
    ASSERT_TRUE(secrets.notice().empty()) << secrets.notice();
    ASSERT_EQ(book.Add({0, "BOW", "b@example.com", "kr-pass-two"}), 2);
    ASSERT_EQ(book.Add({0, "BOW", "c@example.com", "kr-pass-three"}), 3);
    ASSERT_TRUE(book.Edit(1, {1, "BOW", "a2@example.com", "kr-pass-edited"}));
    ASSERT_TRUE(book.Remove(2));

    // A fresh store object reads what the daemon keeps.
    KeychainSecretStore again(QStringLiteral("LumetraTest"));
    EXPECT_EQ(again.Read("USER0001").value, "kr-pass-edited");
    EXPECT_EQ(again.Read("USER0002").value, "kr-pass-three");
    EXPECT_EQ(again.Read("USER0003").status, SecretStore::Status::NotFound);
    EXPECT_EQ(book.Load(2).eMail, "c@example.com");

    const std::string file = webshop_test::ReadFile(ini);
    for (const char* secret : {"kr-pass", "Password"}) EXPECT_EQ(file.find(secret), std::string::npos) << file;
}

TEST_F(Keyring, ClearPasswordIsMigratedAndUploadUsesTheStore) {
    webshopsim::ReferenceWebshop shop;
    ASSERT_NE(shop.Start(), 0);
    webshop_test::WriteFile(ini, "[WEBSHOP]\r\nB2BHost=" + shop.BaseUrl() + "\r\nCalcHost=" + shop.BaseUrl() +
                                     "\r\n[USER0001]\r\nCompanyId=BOW\r\neMail=m@example.com\r\nPassword=migrate-me-42\r\n");
    // The program moves the password on its first look at the accounts.
    auto r = webshop_test::RunProgram({test_paths::kLumetraProgram, "accounts", "--settings", ini});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "1  m@example.com (BOW)\n");
    EXPECT_TRUE(r.err.empty()) << r.err;
    EXPECT_EQ(webshop_test::ReadFile(ini).find("migrate-me-42"), std::string::npos);
    EXPECT_EQ(webshop_test::ReadFile(ini).find("Password"), std::string::npos);
    KeychainSecretStore keychain;
    EXPECT_EQ(keychain.Read("USER0001").value, "migrate-me-42");

    r = webshop_test::RunProgram({test_paths::kLumetraProgram, "upload", "--account", "1", "--name", "n", "--settings", ini,
                                  std::string(test_paths::kData) + "/oma-public/lens_protocol/R360_3.oma"});
    ASSERT_EQ(r.status, 0) << r.err;
    ASSERT_FALSE(shop.Requests().empty());
    EXPECT_NE(shop.Requests().back().body.find(">migrate-me-42<"), std::string::npos);
    for (const std::string& f : {ini, dir + "/Lumetra.LOG"})
        EXPECT_EQ(webshop_test::ReadFile(f).find("migrate-me-42"), std::string::npos) << f;
    keychain.Remove("USER0001");
}

TEST_F(NoSecretStore, PasswordsStayForTheSessionAndNothingIsWritten) {
    KeychainSecretStore keychain(QStringLiteral("LumetraTest"));
    EXPECT_EQ(keychain.Read("USER0001").status, SecretStore::Status::Unavailable);
    FallbackSecretStore secrets(keychain);
    lumetra::SettingsFile ini_file(ini);
    SettingsFileStore settings(ini_file);
    AccountBook book(settings, secrets);
    ASSERT_EQ(book.Add({0, "BOW", "a@example.com", "session-only-pw"}), 1);
    EXPECT_NE(secrets.notice().find("No desktop secret store"), std::string::npos);
    EXPECT_NE(secrets.notice().find("this session only"), std::string::npos);
    EXPECT_EQ(book.Load(1).password, "session-only-pw");
    EXPECT_EQ(webshop_test::ReadFile(ini).find("session-only-pw"), std::string::npos);
    EXPECT_EQ(webshop_test::ReadFile(ini).find("Password"), std::string::npos);
}
