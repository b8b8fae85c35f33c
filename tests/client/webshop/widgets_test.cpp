/*
 * Qt widget tests for the accounts list, add-user dialog, upload dialog, update-check controller
 * and remote help. Each widget is driven through its hooks, such as execDialog, showMessage,
 * askPassword, askUpdate, showError and startProgram, instead of real modal boxes, so the tests
 * run without a user. WidgetTest gives each test an in-memory key/value store, a LastingStore for
 * secrets, an AccountBook over the two and a temporary directory. ReferenceWebshop and FtpServer
 * play the remote ends, and QSignalSpy waits for the asynchronous results.
 */
#include "reference_webshop.h"
#include "ui/accounts_widget.h"
#include "ui/add_user_dialog.h"
#include "webshop/key_value_store.h"
#include "webshop/remote_help.h"
#include "webshop/secret_store.h"
#include "ui/update_check_controller.h"
#include "ui/upload_dialog.h"

#include "lasting_store.h"
#include "webshop_fixtures.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <filesystem>
#include <gtest/gtest.h>

using namespace lumetra::webshop;

namespace {

// Made once and never destroyed: tearing Qt down during static destruction
// races its own globals.
QApplication& App() {
    // QApplication keeps a reference to argc and uses argv, so both must outlive it; static
    // storage ensures that.
    static int argc = 1;
    static char name[] = "widgets_test";
    static char* argv[] = {name, nullptr};
    static QApplication* app = new QApplication(argc, argv);
    return *app;
}

class WidgetTest : public ::testing::Test {
protected:
    // Makes sure the single QApplication exists before any test creates a widget.
    void SetUp() override { App(); }
    MemoryKeyValueStore settings;
    webshop_test::LastingStore secrets;
    // Declared after settings and secrets because it is built from them, and members are
    // initialised in declaration order.
    AccountBook book{settings, secrets};
    webshop_test::TempDir dir{"webshop-widgets"};
};

// The visible texts of the list rows in order, for comparison with expected lists.
QStringList Entries(const QListWidget* list) {
    QStringList out;
    for (int i = 0; i < list->count(); ++i) out << list->item(i)->text();
    return out;
}

}  // namespace

// execDialog receives the dialog the widget opens and returns its result, so each lambda plays a
// user. Supplier index 0 is shown as BOW in the list.
TEST_F(WidgetTest, AddEditDeleteThroughTheList) {
    AccountsWidget widget(book);
    int shown = 0;
    QString typedMail = "shop1@example.com";
    bool confirm = true;
    widget.execDialog = [&](AddUserDialog& d) {
        ++shown;
        EXPECT_EQ(d.passwordEdit()->echoMode(), QLineEdit::Password);
        d.supplierBox()->setCurrentIndex(0);  // "Selvano"
        d.emailEdit()->setText(typedMail);
        d.passwordEdit()->setText("pw-" + typedMail);
        if (!confirm) return int(QDialog::Rejected);
        QTest::mouseClick(d.addButton(), Qt::LeftButton);
        return d.result();
    };
    QTest::mouseClick(widget.addButton(), Qt::LeftButton);
    typedMail = "shop2@example.com";
    QTest::mouseClick(widget.addButton(), Qt::LeftButton);
    EXPECT_EQ(Entries(widget.list()), (QStringList{"shop1@example.com (BOW)", "shop2@example.com (BOW)"}));
    // The password stays out of the key/value settings; it is read back from the secret store
    // under the account's key.
    EXPECT_FALSE(settings.Has("USER0001", "Password"));
    EXPECT_EQ(secrets.Read("USER0002").value, "pw-shop2@example.com");

    // Empty fields: the dialog says what is missing, keeps what was typed and stays open.
    widget.execDialog = [&](AddUserDialog& d) {
        d.emailEdit()->setText("half@example.com");
        QTest::mouseClick(d.addButton(), Qt::LeftButton);
        EXPECT_EQ(d.problem(), "Enter its password.");
        EXPECT_EQ(d.emailEdit()->text(), "half@example.com");
        d.emailEdit()->clear();
        QTest::mouseClick(d.addButton(), Qt::LeftButton);
        EXPECT_EQ(d.problem(), "Enter the e-mail address of the account. Enter its password.");
        // Rejected is 0, the result of a dialog that has not been accepted.
        EXPECT_EQ(d.result(), 0) << "not accepted";
        QTest::mouseClick(d.cancelButton(), Qt::LeftButton);
        return d.result();
    };
    QTest::mouseClick(widget.addButton(), Qt::LeftButton);
    EXPECT_EQ(widget.list()->count(), 2);
    // Restores the user-playing lambda that the later steps rely on.
    widget.execDialog = [&](AddUserDialog& d) {
        ++shown;
        d.supplierBox()->setCurrentIndex(0);
        d.emailEdit()->setText(typedMail);
        d.passwordEdit()->setText("pw-" + typedMail);
        if (!confirm) return int(QDialog::Rejected);
        QTest::mouseClick(d.addButton(), Qt::LeftButton);
        return d.result();
    };

    // Cancel changes nothing.
    confirm = false;
    typedMail = "cancelled";
    QTest::mouseClick(widget.addButton(), Qt::LeftButton);
    EXPECT_EQ(widget.list()->count(), 2);
    // A cancelled add creates no third account entry.
    EXPECT_FALSE(settings.Has("USER0003", "CompanyId"));

    // Without a selection Edit and Delete do nothing.
    const int before = shown;
    widget.list()->clearSelection();
    widget.list()->setCurrentRow(-1);
    QTest::mouseClick(widget.editButton(), Qt::LeftButton);
    QTest::mouseClick(widget.deleteButton(), Qt::LeftButton);
    EXPECT_EQ(shown, before);
    EXPECT_EQ(widget.list()->count(), 2);

    // A double click edits the entry under it.
    confirm = true;
    typedMail = "renamed@example.com";
    QListWidgetItem* second = widget.list()->item(1);
    const QPoint where = widget.list()->visualItemRect(second).center();
    // Showing the widget gives the rows real geometry, so the clicks land on the second row. The
    // first click selects it and the double click opens it for editing.
    widget.show();
    QTest::mouseClick(widget.list()->viewport(), Qt::LeftButton, {}, where);
    QTest::mouseDClick(widget.list()->viewport(), Qt::LeftButton, {}, where);
    EXPECT_EQ(shown, before + 1);
    EXPECT_EQ(Entries(widget.list()), (QStringList{"shop1@example.com (BOW)", "renamed@example.com (BOW)"}));
    EXPECT_EQ(secrets.Read("USER0002").value, "pw-renamed@example.com");

    widget.list()->setCurrentRow(0);
    QTest::mouseClick(widget.deleteButton(), Qt::LeftButton);
    EXPECT_EQ(Entries(widget.list()), (QStringList{"renamed@example.com (BOW)"}));
    // After row 0 is deleted, slot 1 holds the renamed account, so the remaining accounts move up
    // one slot.
    EXPECT_EQ(book.Load(1).password, "pw-renamed@example.com");
}

// A stored company of SLVN is expected to select supplier index 0, and saving writes BOW. XYZ
// matches no supplier (index -1), and a rejected dialog leaves it as stored.
TEST_F(WidgetTest, EditShowsTheStoredAccountAndStoresBow) {
    book.Edit(1, {1, "SLVN", "s@example.com", "slvn-pw"});
    book.Edit(2, {2, "XYZ", "x@example.com", "x-pw"});
    AccountsWidget widget(book);
    int supplier = -2;
    widget.execDialog = [&](AddUserDialog& d) {
        supplier = d.supplierBox()->currentIndex();
        EXPECT_EQ(d.emailEdit()->text(), "s@example.com");
        EXPECT_EQ(d.passwordEdit()->text(), "slvn-pw");
        QTest::mouseClick(d.addButton(), Qt::LeftButton);
        return d.result();
    };
    widget.list()->setCurrentRow(0);
    QTest::mouseClick(widget.editButton(), Qt::LeftButton);
    EXPECT_EQ(supplier, 0);
    EXPECT_EQ(settings.Get("USER0001", "CompanyId"), "BOW");

    widget.execDialog = [&](AddUserDialog& d) {
        supplier = d.supplierBox()->currentIndex();
        return int(QDialog::Rejected);
    };
    widget.list()->setCurrentRow(1);
    QTest::mouseClick(widget.editButton(), Qt::LeftButton);
    EXPECT_EQ(supplier, -1);
    EXPECT_EQ(settings.Get("USER0002", "CompanyId"), "XYZ");
}

TEST_F(WidgetTest, UploadDialogReportsEveryOutcome) {
    webshopsim::ReferenceWebshop shop;
    ASSERT_NE(shop.Start(), 0);
    settings.Set("WEBSHOP", "B2BHost", shop.BaseUrl());
    settings.Set("WEBSHOP", "CalcHost", shop.BaseUrl());
    book.Edit(1, {1, "BOW", "shop1@example.com", "dlg-pw"});
    book.Edit(2, {2, "SLVN", "shop2@example.com", "dlg-pw2"});
    // The " |0002" ending selects account 2, which is why the webshop's refusal below names shop2.
    settings.Set("MAIN", "LastUsedAccount", "typed (BOW) |0002");
    const QString log = QString::fromStdString(dir.path + "/Lumetra.LOG");
    UploadDialog dialog(settings, book, log);
    QStringList messages;
    dialog.showMessage = [&](const QString& caption, const QString& text, const QString& details, bool) {
        messages << caption + ": " + text + (details.isEmpty() ? QString() : " [" + details + "]");
    };
    int opened = 0;
    dialog.execDialog = [&](UploadDialog&) { return ++opened; };

    // An empty shape opens no dialog.
    dialog.OpenFor({});
    EXPECT_EQ(opened, 0) << "nothing to upload";
    dialog.OpenFor({"52455132", 50, 40, 18});
    EXPECT_EQ(opened, 1);

    dialog.show();
    EXPECT_EQ(dialog.accountBox()->count(), 2);
    EXPECT_EQ(dialog.accountBox()->itemText(0), "shop1@example.com (BOW)");
    // The remembered text is shown although it matches neither list item.
    EXPECT_EQ(dialog.accountBox()->currentText(), "typed (BOW) |0002");
    EXPECT_TRUE(dialog.nameEdit()->text().isEmpty());

    // Without a name nothing is sent, and the dialog says what is missing.
    QTest::mouseClick(dialog.uploadButton(), Qt::LeftButton);
    EXPECT_TRUE(shop.Requests().empty());
    EXPECT_TRUE(messages.isEmpty());
    EXPECT_EQ(dialog.hint(), "Enter a name for the shape.");
    // With the account cleared as well, both missing fields are named, and still nothing is sent.
    dialog.accountBox()->setEditText({});
    QTest::mouseClick(dialog.uploadButton(), Qt::LeftButton);
    EXPECT_EQ(dialog.hint(), "Enter a name for the shape. Choose an account.");
    EXPECT_TRUE(shop.Requests().empty());
    dialog.accountBox()->setEditText("typed (BOW) |0002");

    // The spy is created before the click so the finish signal cannot be missed.
    QSignalSpy finished(&dialog, &UploadDialog::uploadFinished);
    dialog.nameEdit()->setText("Frame 1");
    shop.SetRefuseUploads(true);
    QTest::mouseClick(dialog.uploadButton(), Qt::LeftButton);
    // While a request is out, Upload is disabled and Cancel stays enabled.
    EXPECT_FALSE(dialog.uploadButton()->isEnabled());
    EXPECT_TRUE(dialog.cancelButton()->isEnabled());
    EXPECT_FALSE(dialog.progress()->isHidden()) << "progress while sending";
    ASSERT_TRUE(finished.wait(10000));
    EXPECT_TRUE(dialog.progress()->isHidden());
    // What happened and what to do; the webshop's own words behind "Details".
    EXPECT_EQ(messages.value(0),
              "Upload failed: The webshop refused the account typed (BOW) |0002. Check its password on the Config page. "
              "[ERROR: access denied for shop2@example.com]");
    EXPECT_TRUE(dialog.isVisible()) << "a refusal keeps the dialog open";

    shop.SetRefuseUploads(false);
    QTest::mouseClick(dialog.uploadButton(), Qt::LeftButton);
    ASSERT_TRUE(finished.wait(10000));
    // Success shows the shop's answer, closes the dialog and accepts it.
    EXPECT_EQ(messages.value(1), "Upload: Shape has been successfully uploaded.\nThe webshop answered: OK order 1");
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    ASSERT_EQ(shop.Uploads().size(), 1u);
    EXPECT_EQ(shop.Uploads()[0].service, "b2b");
    EXPECT_EQ(shop.Uploads()[0].name, "Frame 1");

    shop.Stop();
    dialog.show();
    dialog.nameEdit()->setText("Frame 2");
    // Choosing item 0 before sending makes it the remembered account, even though this upload
    // fails.
    dialog.accountBox()->setCurrentIndex(0);
    QTest::mouseClick(dialog.uploadButton(), Qt::LeftButton);
    ASSERT_TRUE(finished.wait(10000));
    EXPECT_TRUE(
        messages.value(2).startsWith("Upload failed: The webshop could not be reached. Check the network "
                                     "connection, and the webshop address in the settings. ["))
        << messages.value(2).toStdString();
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(settings.Get("MAIN", "LastUsedAccount"), "shop1@example.com (BOW) |0001");

    // The log records both outcomes but no password. Searching for "dlg-pw" also covers "dlg-pw2".
    const std::string text = webshop_test::ReadFile(log.toStdString());
    EXPECT_NE(text.find("Upload failed with ERROR: access denied"), std::string::npos);
    EXPECT_NE(text.find("Upload successfull OK order 1"), std::string::npos);
    EXPECT_EQ(text.find("dlg-pw"), std::string::npos);
}

// The list names each account by address and company; the only account is
// chosen already, a remembered one is chosen again.
TEST_F(WidgetTest, UploadDialogChoosesTheOnlyOrTheLastAccount) {
    book.Edit(1, {1, "BOW", "optik@example.com", "pw"});
    UploadDialog dialog(settings, book, QString::fromStdString(dir.path + "/Lumetra.LOG"));
    dialog.show();
    ASSERT_EQ(dialog.accountBox()->count(), 1);
    EXPECT_EQ(dialog.accountBox()->currentText(), "optik@example.com (BOW)");
    // accountEntry is the visible text plus " |" and the four-digit account slot.
    EXPECT_EQ(dialog.accountEntry(), "optik@example.com (BOW) |0001");
    dialog.hide();
    book.Edit(2, {2, "SLVN", "zwei@example.com", "pw"});
    // A shown dialog rebuilds its list and selects the remembered entry again.
    settings.Set("MAIN", "LastUsedAccount", "zwei@example.com (SLVN) |0002");
    dialog.show();
    EXPECT_EQ(dialog.accountBox()->currentText(), "zwei@example.com (SLVN)");
    EXPECT_EQ(dialog.accountEntry(), "zwei@example.com (SLVN) |0002");
}

// "Add an account first" is for a list without accounts: once one is added
// on the Config page, the dialog shown again no longer says it. A hint that
// wraps onto more lines makes the dialog tall enough to show it whole.
TEST_F(WidgetTest, UploadHintFollowsTheAccountsAndIsNotCutOff) {
    UploadDialog dialog(settings, book, QString::fromStdString(dir.path + "/Lumetra.LOG"));
    // A 260-pixel width forces the hint to wrap, and a height of 10 forces the dialog to grow to
    // fit it.
    dialog.resize(260, 10);
    dialog.show();
    QTest::mouseClick(dialog.uploadButton(), Qt::LeftButton);
    EXPECT_EQ(dialog.hint(), "Enter a name for the shape. Add a webshop account on the Config page first.");
    QLabel* hint = nullptr;
    // The hint label has no accessor, so it is found by its text.
    for (QLabel* label : dialog.findChildren<QLabel*>()) {
        if (label->text() == dialog.hint()) hint = label;
    }
    ASSERT_NE(hint, nullptr);
    // Lets the layout settle after show before sizes are compared.
    QApplication::processEvents();
    EXPECT_GT(hint->heightForWidth(hint->width()), hint->fontMetrics().height()) << "the hint wraps at this width";
    EXPECT_GE(hint->height(), hint->heightForWidth(hint->width())) << "the hint is cut off";
    dialog.hide();

    book.Edit(1, {1, "BOW", "optik@example.com", "pw"});
    // The account was added while the dialog was hidden; showing it again clears the hint.
    dialog.show();
    EXPECT_EQ(dialog.hint().toStdString(), "");
    dialog.nameEdit()->setText("Frame 1");
    dialog.accountBox()->setEditText({});
    QTest::mouseClick(dialog.uploadButton(), Qt::LeftButton);
    EXPECT_EQ(dialog.hint(), "Choose an account.");
}

// A webshop that answers after 4 s: Cancel ends the request within a
// second, and so does closing the dialog.
TEST_F(WidgetTest, UploadCancelEndsASlowRequestWithinASecond) {
    webshopsim::ReferenceWebshop shop;
    ASSERT_NE(shop.Start(), 0);
    shop.SetDelay(std::chrono::milliseconds(4000));
    settings.Set("WEBSHOP", "B2BHost", shop.BaseUrl());
    settings.Set("WEBSHOP", "CalcHost", shop.BaseUrl());
    book.Edit(1, {1, "SLVN", "shop1@example.com", "pw"});
    UploadDialog dialog(settings, book, QString::fromStdString(dir.path + "/Lumetra.LOG"));
    QStringList messages;
    dialog.showMessage = [&](const QString& caption, const QString& text, const QString& details, bool) {
        messages << caption + ": " + text + (details.isEmpty() ? QString() : " [" + details + "]");
    };
    dialog.SetShape({"52455132", 50, 40, 18});
    dialog.show();
    dialog.accountBox()->setCurrentIndex(0);
    dialog.nameEdit()->setText("Frame 1");
    QSignalSpy finished(&dialog, &UploadDialog::uploadFinished);
    // The first round cancels with the button, the second by rejecting the dialog. The spy counts
    // across both rounds, so one finish from round one is already expected in round two.
    for (const bool byClosing : {false, true}) {
        if (byClosing) dialog.show();
        QTest::mouseClick(dialog.uploadButton(), Qt::LeftButton);
        ASSERT_TRUE(dialog.sending());
        // 300 ms puts the request in flight, well before the shop's 4 s answer.
        QTest::qWait(300);
        EXPECT_FALSE(finished.count() > (byClosing ? 1 : 0)) << "the silent shop answered";
        QElapsedTimer timer;
        timer.start();
        if (byClosing) {
            dialog.reject();
        } else {
            QTest::mouseClick(dialog.cancelButton(), Qt::LeftButton);
        }
        ASSERT_TRUE(finished.wait(3000));
        EXPECT_LT(timer.elapsed(), 1500) << (byClosing ? "close" : "cancel");
        EXPECT_FALSE(dialog.sending());
        EXPECT_EQ(dialog.hint(), "The upload was cancelled.");
    }
    // A cancelled upload raises no message box.
    EXPECT_TRUE(messages.isEmpty()) << messages.join("; ").toStdString();
}

// No password stored (no secret store): the dialog asks for one and sends
// it, never an empty one; it is not stored.
TEST_F(WidgetTest, UploadWithoutStoredPasswordAsksForIt) {
    webshopsim::ReferenceWebshop shop;
    ASSERT_NE(shop.Start(), 0);
    settings.Set("WEBSHOP", "B2BHost", shop.BaseUrl());
    settings.Set("WEBSHOP", "CalcHost", shop.BaseUrl());
    // An empty stored password.
    book.Edit(1, {1, "SLVN", "shop1@example.com", ""});
    UploadDialog dialog(settings, book, QString::fromStdString(dir.path + "/Lumetra.LOG"));
    dialog.showMessage = [](const QString&, const QString&, const QString&, bool) {};
    // The first prompt returns nullopt, as a cancelled question would, so nothing is sent. The
    // second returns the password to send.
    std::vector<std::optional<QString>> typed{std::nullopt, QString("typed-pw")};
    QStringList asked;
    dialog.askPassword = [&](const QString& account) {
        asked << account;
        const std::optional<QString> answer = typed.front();
        typed.erase(typed.begin());
        return answer;
    };
    dialog.SetShape({"52455132", 50, 40, 18});
    dialog.show();
    dialog.accountBox()->setCurrentIndex(0);
    dialog.nameEdit()->setText("Frame 1");
    QTest::mouseClick(dialog.uploadButton(), Qt::LeftButton);
    EXPECT_EQ(dialog.hint(), "Not sent: the account has no password.");
    EXPECT_TRUE(shop.Uploads().empty());
    QSignalSpy finished(&dialog, &UploadDialog::uploadFinished);
    QTest::mouseClick(dialog.uploadButton(), Qt::LeftButton);
    ASSERT_TRUE(finished.wait(10000));
    // Both prompts name the account by its visible text.
    EXPECT_EQ(asked, QStringList({"shop1@example.com (SLVN)", "shop1@example.com (SLVN)"}));
    ASSERT_EQ(shop.Uploads().size(), 1u);
    bool sent = false;
    // The typed password appears as an element value in a request body.
    for (const auto& request : shop.Requests()) sent = sent || request.body.find(">typed-pw<") != std::string::npos;
    EXPECT_TRUE(sent) << "the typed password went to the shop";
    EXPECT_EQ(book.Load(1).password, "") << "the typed password is not stored";
}

// Activate arms the timer when no check has happened today. With today's day number stored it does
// not, and with yesterday's it still does not while NOUPDATECHECK is 1.
TEST_F(WidgetTest, UpdateTimerIsArmedOncePerDayUnlessSwitchedOff) {
    UpdateCheckController controller(settings, "/opt/lumetra", {});
    controller.Activate();
    EXPECT_TRUE(controller.timer().isActive());
    // Stopped so the next Activate's effect can be told apart.
    controller.timer().stop();
    settings.Set("MAIN", "LastUpdateCheck", std::to_string(TodayDayNumber()));
    controller.Activate();
    EXPECT_FALSE(controller.timer().isActive());
    settings.Set("MAIN", "LastUpdateCheck", std::to_string(TodayDayNumber() - 1));
    settings.Set("MAIN", "NOUPDATECHECK", "1");
    controller.Activate();
    EXPECT_FALSE(controller.timer().isActive());
}

TEST_F(WidgetTest, ClosingTheWindowEndsARunningCheckAtOnce) {
    // A server that drips the update file at 2 bytes a second.
    std::filesystem::create_directories(dir.path + "/ftp/LUMETRAIP");
    webshop_test::WriteFile(dir.path + "/ftp/LUMETRAIP/UPDATE.TXT", "24.12.2025\r\n" + std::string(4000, ' '));
    webshop_test::FtpServer ftp(dir.path + "/ftp", "lumetra", "ftp-pass-77", 2);
    ASSERT_NE(ftp.port(), 0);
    // The same host;user;password form as FORCEFTP in UpdateSettings.
    settings.Set("MAIN", "FORCEFTP", ftp.host() + ";lumetra;ftp-pass-77");
    auto controller = std::make_unique<UpdateCheckController>(settings, "/opt/lumetra", QString());
    controller->RunCheck();
    // After 700 ms only a few bytes of the dripped file have arrived.
    QTest::qWait(700);  // the transfer is under way
    const auto start = std::chrono::steady_clock::now();
    controller.reset();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10))
        << "without the cancel the transfer would run on for its 30 s allowance";
}

// askUpdate plays the user's answer, and startProgram records the updater's file name, its
// arguments and whether its folder exists ("1"). The steps below show: a declined offer writes no
// date, an accepted one starts the updater and requests quit, a bad signature shows an error and
// starts nothing, the running release asks nothing, a broken date is reported and a missing file
// is not.
TEST_F(WidgetTest, UpdateCheckAsksAndStartsOnlyAVerifiedUpdater) {
    std::filesystem::create_directories(dir.path + "/ftp/LUMETRAIP");
    webshop_test::FtpServer ftp(dir.path + "/ftp", "lumetra", "ftp-pass-77");
    ASSERT_NE(ftp.port(), 0);
    const webshop_test::KeyPair key = webshop_test::MakeSigningKey();
    settings.Set("MAIN", "FORCEFTP", ftp.host() + ";lumetra;ftp-pass-77");
    settings.Set("WEBSHOP", "UpdateKey", key.publicHex);
    const std::string program = "#!/bin/sh\nexit 0\n";
    webshop_test::WriteFile(dir.path + "/ftp/LUMETRAIP/UPDATE.TXT", "24.12.2025\r\n");
    webshop_test::WriteFile(dir.path + "/ftp/LUMETRAIP/Updrift.exe", program);
    webshop_test::WriteFile(dir.path + "/ftp/LUMETRAIP/Updrift.exe.sig", webshop_test::Sign(key, program));

    const QString log = QString::fromStdString(dir.path + "/Lumetra.LOG");
    UpdateCheckController controller(settings, "/opt/lumetra", log);
    int asked = 0;
    bool answer = false;
    QStringList errors;
    QStringList started;
    // The comma operator counts the question, then gives the chosen answer.
    controller.askUpdate = [&] { return ++asked, answer; };
    controller.showError = [&](const QString& caption, const QString& text) { errors << caption + ": " + text; };
    controller.startProgram = [&](const QString& program, const QStringList& args, const QString& directory) {
        started << QFileInfo(program).fileName() << args << QString::number(QFileInfo(directory).isDir());
        // A real updater runs from its folder; this one is not run, so its folder goes here.
        QDir(directory).removeRecursively();
        return true;
    };
    QSignalSpy finished(&controller, &UpdateCheckController::checkFinished);
    QSignalSpy quit(&controller, &UpdateCheckController::quitRequested);

    // No: nothing written, the question comes again next time.
    controller.RunCheck();
    ASSERT_TRUE(finished.wait(20000));
    EXPECT_EQ(asked, 1);
    EXPECT_FALSE(settings.Has("MAIN", "LastUpdateCheck"));
    EXPECT_TRUE(started.isEmpty());

    answer = true;
    controller.RunCheck();
    ASSERT_TRUE(finished.wait(20000));
    // The updater is started from an existing folder with the program directory and /WCLIP as
    // arguments.
    EXPECT_EQ(started, (QStringList{"Updrift.exe", "/opt/lumetra", "/WCLIP", "1"}));
    EXPECT_EQ(quit.count(), 1);
    EXPECT_TRUE(errors.isEmpty());

    // A bad signature: refused in a message box, nothing started.
    started.clear();
    webshop_test::WriteFile(dir.path + "/ftp/LUMETRAIP/Updrift.exe.sig", webshop_test::Sign(key, "other"));
    controller.RunCheck();
    ASSERT_TRUE(finished.wait(20000));
    EXPECT_TRUE(started.isEmpty());
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors[0].startsWith("Software update: update 24.12.2025 refused: signature check failed"))
        << errors[0].toStdString();
    // A refused update requests no quit, so the count stays at 1.
    EXPECT_EQ(quit.count(), 1);

    // The running release on the server: no question, the day is written.
    webshop_test::WriteFile(dir.path + "/ftp/LUMETRAIP/UPDATE.TXT", "26.08.2025\r\n");
    controller.RunCheck();
    ASSERT_TRUE(finished.wait(20000));
    // The count stays at 3 (declined, accepted, then the question before the refused signature):
    // this check asks nothing.
    EXPECT_EQ(asked, 3);
    EXPECT_EQ(settings.Get("MAIN", "LastUpdateCheck"), std::to_string(TodayDayNumber()));
    // A broken first line is shown; a missing file is not.
    webshop_test::WriteFile(dir.path + "/ftp/LUMETRAIP/UPDATE.TXT", "soon\r\n");
    controller.RunCheck();
    ASSERT_TRUE(finished.wait(20000));
    ASSERT_EQ(errors.size(), 2);
    EXPECT_NE(errors[1].indexOf("not a date"), -1);
    std::filesystem::remove(dir.path + "/ftp/LUMETRAIP/UPDATE.TXT");
    controller.RunCheck();
    ASSERT_TRUE(finished.wait(20000));
    EXPECT_EQ(errors.size(), 2);
    // The log never contains the FTP password.
    EXPECT_EQ(webshop_test::ReadFile(log.toStdString()).find("ftp-pass-77"), std::string::npos);
}

// Nothing is configured by default, so nothing starts. A configured script must run with
// programDir as its working directory, as the pwd it writes shows, and a path to a missing file is
// refused.
TEST_F(WidgetTest, RemoteHelpStartsOnlyAnExistingProgram) {
    const QString programDir = QString::fromStdString(dir.path);
    // No Windows program is looked for here: nothing is set by default.
    EXPECT_EQ(RemoteHelpProgram(settings, programDir), "");
    EXPECT_FALSE(StartRemoteHelp(settings, programDir));
    const std::string marker = dir.path + "/helped";
    webshop_test::WriteFile(dir.path + "/help.sh", "#!/bin/sh\npwd > '" + marker + "'\n");
    // Gives the owner read, write and execute, replacing the file's earlier permission bits.
    std::filesystem::permissions(dir.path + "/help.sh", std::filesystem::perms::owner_all);
    settings.Set("WEBSHOP", "RemoteHelp", dir.path + "/help.sh");
    EXPECT_TRUE(StartRemoteHelp(settings, programDir));
    // Waits up to 100 × 20 ms = 2 s for the script to write its marker.
    for (int i = 0; i < 100 && !std::filesystem::exists(marker); ++i) QTest::qWait(20);
    EXPECT_EQ(webshop_test::ReadFile(marker), dir.path + "\n");
    settings.Set("WEBSHOP", "RemoteHelp", dir.path + "/missing");
    EXPECT_FALSE(StartRemoteHelp(settings, programDir));
}
