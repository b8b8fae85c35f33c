// The accounts of the Config page against a real Secret Service: run by
// ctest inside run_with_keyring.sh (a private D-Bus session with
// gnome-keyring), never against the user's own keyring.
#include "qt_test_support.h"
#include "support/temp_dir.h"
#include "ui/main_window.h"
#include "ui/accounts_widget.h"
#include "ui/add_user_dialog.h"
#include "webshop/keychain_secret_store.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <cstdlib>

namespace lumetra {
namespace {

using test::DialogAnswerer;

TEST(WindowKeyring, PasswordsOfTheConfigPageLiveInTheSecretStore) {
    ASSERT_TRUE(std::getenv("LUMETRA_TEST_KEYRING")) << "run through run_with_keyring.sh (ctest client_window_keyring)";
    test::EnsureApplication();
    ondex::test::ScopedTempDir dir;
    dir.Write("Lumetra.ini",
              "[MAIN]\r\nNOUPDATECHECK=1\r\n[USER0001]\r\nCompanyId=BOW\r\neMail=old@example.com\r\n"
              "Password=clear-pw-1\r\n");
    ClientState state(dir.path());
    MainWindow w(state);
    w.show();
    // Opening the window moved the clear password into the store.
    EXPECT_FALSE(w.accountsWidget()->noticeLabel()->isVisibleTo(&w)) << w.accountsWidget()->noticeLabel()->text().toStdString();
    EXPECT_EQ(dir.Read("Lumetra.ini").find("clear-pw-1"), std::string::npos);

    DialogAnswerer answers({[](QWidget* dialog) {
        auto* user = qobject_cast<webshop::AddUserDialog*>(dialog);
        if (!user) {
            dialog->close();
            return;
        }
        user->emailEdit()->setText("new@example.com");
        user->passwordEdit()->setText("kr-window-pw");
        QTest::mouseClick(user->addButton(), Qt::LeftButton);
    }});
    QTest::mouseClick(w.addAccountButton(), Qt::LeftButton);
    ASSERT_EQ(answers.seen().size(), 1u);
    ASSERT_EQ(w.accountList()->count(), 2);

    webshop::KeychainSecretStore keyring(QStringLiteral("Lumetra"));
    EXPECT_EQ(keyring.Read("USER0001").value, "clear-pw-1");
    EXPECT_EQ(keyring.Read("USER0002").value, "kr-window-pw");
    // Deleting the first moves the second's password with it.
    w.accountList()->setCurrentRow(0);
    QTest::mouseClick(w.deleteAccountButton(), Qt::LeftButton);
    ASSERT_EQ(w.accountList()->count(), 1);
    EXPECT_EQ(w.accountList()->item(0)->text(), "new@example.com (BOW)");
    EXPECT_EQ(keyring.Read("USER0001").value, "kr-window-pw");
    EXPECT_EQ(keyring.Read("USER0002").status, webshop::SecretStore::Status::NotFound);
    const std::string ini = dir.Read("Lumetra.ini");
    for (const char* secret : {"kr-window-pw", "clear-pw-1", "Password"}) {
        EXPECT_EQ(ini.find(secret), std::string::npos) << ini;
    }
}

}  // namespace
}  // namespace lumetra
