// The windows behind the main window's buttons, driven through the window:
// import, tablet, upload to the reference webshop, accounts, remote help and
// the update check against an FTP server on loopback.
#include "core/shape_test_shapes.h"
#include "support/test_paths.h"
#include "ui/shape_view.h"
#include "qt_test_support.h"
#include "reference_webshop.h"
#include "ui/digitize_canvas.h"
#include "ui/digitize_dialog.h"
#include "ui/import_shape_dialog.h"
#include "sources/oma_file.h"
#include "support/temp_dir.h"
#include "ui/main_window.h"
#include "ui/accounts_widget.h"
#include "ui/add_user_dialog.h"
#include "webshop/release_date.h"
#include "ui/update_check_controller.h"
#include "ui/upload_dialog.h"
#include "webshop_fixtures.h"
#include "outline_box_check.h"

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QFileDialog>
#include <QFileInfo>
#include <QStatusBar>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <numbers>

namespace lumetra {
namespace {

using test::DialogAnswerer;

using test::IsLime;

int LimePixels(ShapeView* view) {
    const QImage image = view->grab().toImage();
    int n = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) n += IsLime(image.pixel(x, y));
    }
    return n;
}

// Clicks the button of a message box (the update check's questions).
[[maybe_unused]] DialogAnswerer::Answer Press(QMessageBox::StandardButton which) {
    return [which](QWidget* dialog) {
        auto* box = qobject_cast<QMessageBox*>(dialog);
        if (box && box->button(which)) return box->button(which)->click();
        dialog->close();
    };
}

class WindowFeatures : public ::testing::Test {
protected:
    void SetUp() override { test::EnsureApplication(); }
    void TearDown() override { window_.reset(); }

    // The window over the settings written so far (the update check off
    // unless the test sets it up).
    MainWindow& Open(const std::string& ini = "[MAIN]\r\nNOUPDATECHECK=1\r\n") {
        dir_.Write("Lumetra.ini", ini);
        window_.reset();  // before the state it shows
        state_ = std::make_unique<ClientState>(dir_.path());
        window_ = std::make_unique<MainWindow>(*state_);
        window_->shapeView()->setFixedSize(615, 353);
        window_->show();
        return *window_;
    }
    std::string Ini() const { return dir_.Read("Lumetra.ini"); }
    std::string Log() const { return dir_.Exists("Lumetra.LOG") ? dir_.Read("Lumetra.LOG") : std::string(); }

    ondex::test::ScopedTempDir dir_;
    std::unique_ptr<ClientState> state_;
    std::unique_ptr<MainWindow> window_;
};

TEST_F(WindowFeatures, ImportedOmaFileBecomesTheCurrentShapeAndIsDrawn) {
    const std::string file = std::string(test_paths::kData) + "/oma-public/lens_protocol/R360_3.oma";
    ImportedShape expected;
    Reason error;
    ASSERT_TRUE(ImportOmaFileAt(file, expected, error)) << error;
    MainWindow& w = Open();
    CurrentShape previous;
    previous.traceText0 = "kept by an import";
    w.setCurrentShape(previous);
    EXPECT_EQ(LimePixels(w.shapeView()), 0);

    // Closing the window without a choice keeps the current shape.
    {
        DialogAnswerer answers({DialogAnswerer::Cancel()});
        QTest::mouseClick(w.importButton(), Qt::LeftButton);
        ASSERT_EQ(answers.seen().size(), 1u);
        EXPECT_EQ(answers.seen()[0].caption, "Import shape file");
        EXPECT_TRUE(w.currentShape().webOmaHex.empty());
    }
    DialogAnswerer answers({[file](QWidget* dialog) {
        auto* import = qobject_cast<ImportShapeDialog*>(dialog);
        if (!import) {
            dialog->close();
            return;
        }
        import->importFile(QString::fromStdString(file));  // an OMA file closes the window with its shape
    }});
    w.statusBar()->showMessage("The port COM1 does not exist. Choose another port on the Config page.");
    QTest::mouseClick(w.importButton(), Qt::LeftButton);
    EXPECT_EQ(w.statusBar()->currentMessage(), "Shape imported.") << "an earlier failure stays in the status line";
    ASSERT_EQ(answers.seen().size(), 1u);
    const CurrentShape& shape = w.currentShape();
    ASSERT_FALSE(shape.webOmaHex.empty());
    EXPECT_EQ(shape.shapeOmaHex, expected.shapeOmaHex);
    EXPECT_EQ(shape.webOmaHex, expected.webOmaHex);
    EXPECT_DOUBLE_EQ(shape.boxWidth, expected.boxWidth);
    EXPECT_DOUBLE_EQ(shape.boxHeight, expected.boxHeight);
    EXPECT_DOUBLE_EQ(shape.lensDistance, expected.lensDistance);
    EXPECT_DOUBLE_EQ(shape.shapeR[10].radius, expected.shapeR[10].radius);
    EXPECT_EQ(shape.traceText0, "kept by an import");
    EXPECT_DOUBLE_EQ(shape.zoomFactor, 46 / 12.0);
    EXPECT_GT(LimePixels(w.shapeView()), 500) << "the imported outline is drawn";
    const QString measures = w.measuresLabel()->text();
    for (const QString& part : {QString("A: 51.00 mm"), QString("B: 44.0"), QString("DBL: 20.00 mm"),
                                QString("Circumference R: 1"), QString("Circumference L: 1")}) {
        EXPECT_TRUE(measures.contains(part)) << part.toStdString() << " in " << measures.toStdString();
    }
    const std::string log = Log();
    EXPECT_NE(log.find("Importing a shape file\r\n"), std::string::npos) << log;
    EXPECT_NE(log.find("Imported OMA data: job "), std::string::npos) << log;
    EXPECT_EQ(log.find(expected.webOmaHex.substr(0, 64)), std::string::npos) << "no shape in hex";
    EXPECT_EQ(log.find(expected.shapeOmaHex.substr(0, 64)), std::string::npos) << "no shape in hex";
}

// A shape whose polar origin is not its box centre: at every zoom each
// outline pixel lies inside its box; the zoom bar names its unit; at high
// zoom the view is larger than its frame and a drag pans it.
TEST_F(WindowFeatures, ShapeViewBoxHoldsItsOutlineAtEveryZoom) {
    MainWindow& w = Open();
    w.shapeView()->setMinimumSize(615, 353);
    w.shapeView()->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    w.resize(1000, 700);
    w.setCurrentShape(test::OffCentreShape(22.0, -3.0, 2.0, 18.0));
    for (const int position : {12, 46, 108}) {
        w.zoomSlider()->setValue(position);
        QApplication::processEvents();
        const QImage image = w.shapeView()->grab().toImage();
        EXPECT_EQ(test::OutlineOutsideBox(image), QString()) << "zoom " << position;
    }
    EXPECT_EQ(w.zoomLabel()->text(), "9.00 pixels per mm");
    QScrollBar* bar = w.viewFrame()->horizontalScrollBar();
    ASSERT_GT(bar->maximum(), 0) << "the view outgrows its frame at 9 pixels per mm";
    bar->setValue(0);
    QWidget* view = w.shapeView();
    QTest::mousePress(view, Qt::LeftButton, {}, QPoint(300, 200));
    QMouseEvent move(QEvent::MouseMove, QPointF(200, 200), view->mapToGlobal(QPointF(200, 200)), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QApplication::sendEvent(view, &move);
    QTest::mouseRelease(view, Qt::LeftButton, {}, QPoint(200, 200));
    EXPECT_EQ(bar->value(), 100) << "dragged 100 pixels to the left";
    w.zoomSlider()->setValue(46);
    EXPECT_EQ(w.zoomLabel()->text(), "3.83 pixels per mm");
}

// The window comes back with the size it was closed at.
TEST_F(WindowFeatures, WindowGeometryIsRemembered) {
    MainWindow& w = Open();
    w.resize(1111, 777);
    QApplication::processEvents();
    w.close();
    window_.reset();
    state_ = std::make_unique<ClientState>(dir_.path());
    window_ = std::make_unique<MainWindow>(*state_);
    EXPECT_EQ(window_->size(), QSize(1111, 777));
}

// Closing the window while an upload waits for a slow shop returns at once.
TEST_F(WindowFeatures, ClosingDuringAnUploadReturnsAtOnce) {
    webshopsim::ReferenceWebshop shop;
    ASSERT_NE(shop.Start(), 0);
    shop.SetDelay(std::chrono::milliseconds(5000));
    MainWindow& w =
        Open("[MAIN]\r\nNOUPDATECHECK=1\r\n[WEBSHOP]\r\nB2BHost=" + shop.BaseUrl() + "\r\nCalcHost=" + shop.BaseUrl() +
             "\r\n[USER0001]\r\nCompanyId=BOW\r\neMail=a@example.com\r\nPassword=pw\r\n");
    w.setCurrentShape(test::CircleShape(21.5, 17.25));
    QElapsedTimer closing;
    DialogAnswerer answers({[&](QWidget* dialog) {
        auto* upload = qobject_cast<webshop::UploadDialog*>(dialog);
        if (!upload) {
            dialog->close();
            return;
        }
        upload->nameEdit()->setText("x");
        upload->accountBox()->setCurrentIndex(0);
        QTest::mouseClick(upload->uploadButton(), Qt::LeftButton);
        QTimer::singleShot(300, [&] {
            closing.start();
            window_->close();
        });
    }});
    QTest::mouseClick(w.uploadButton(), Qt::LeftButton);
    window_.reset();
    ASSERT_TRUE(closing.isValid());
    EXPECT_LT(closing.elapsed(), 1500);
}

void Mouse(QWidget* canvas, QEvent::Type type, QPoint at) {
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, QPointF(at), canvas->mapToGlobal(QPointF(at)), button, held, Qt::NoModifier);
    QApplication::sendEvent(canvas, &event);
}

TEST_F(WindowFeatures, DrawnShapeBecomesTheCurrentShapeAndIsDrawn) {
    MainWindow& w = Open();
    std::optional<ImportedShape> taken;
    DialogAnswerer answers({[&taken](QWidget* dialog) {
        auto* digitize = qobject_cast<DigitizeDialog*>(dialog);
        if (!digitize) {
            dialog->close();
            return;
        }
        // An ellipse of 200 points, then the box and the distance typed.
        QWidget* canvas = digitize->canvas();
        Mouse(canvas, QEvent::MouseButtonPress, {300, 200});
        for (int i = 0; i < 200; ++i) {
            const double t = 2 * std::numbers::pi * i / 200;
            Mouse(
                canvas, QEvent::MouseMove,
                {static_cast<int>(std::lround(300 + 150 * std::cos(t))), static_cast<int>(std::lround(200 - 100 * std::sin(t)))});
        }
        Mouse(canvas, QEvent::MouseButtonRelease, {300, 200});
        digitize->boxWidthEdit()->setText("52");
        digitize->boxHeightEdit()->setText("38,5");
        digitize->distanceEdit()->setText("17");
        QTest::mouseClick(digitize->confirmButton(), Qt::LeftButton);
        taken = digitize->takenShape();
    }});
    QTest::mouseClick(w.digitizeButton(), Qt::LeftButton);
    ASSERT_EQ(answers.seen().size(), 1u);
    EXPECT_EQ(answers.seen()[0].caption, "Shape from Tablet");
    ASSERT_TRUE(taken) << w.digitizeDialog()->message().toStdString();
    const CurrentShape& shape = w.currentShape();
    EXPECT_DOUBLE_EQ(shape.boxWidth, 52);
    EXPECT_DOUBLE_EQ(shape.boxHeight, 38.5);
    EXPECT_DOUBLE_EQ(shape.lensDistance, 17);
    EXPECT_EQ(shape.webOmaHex, taken->webOmaHex);
    EXPECT_EQ(shape.shapeOmaHex, taken->shapeOmaHex);
    const std::string web = QByteArray::fromHex(QByteArray::fromStdString(shape.webOmaHex)).toStdString();
    EXPECT_NE(web.find("DBL=17.00\r\n"), std::string::npos) << web.substr(0, 200);
    EXPECT_GT(LimePixels(w.shapeView()), 500) << "the drawn outline is shown";
    EXPECT_EQ(w.windowTitle(), "Lumetra \u2014 digitized shape");
    EXPECT_NE(Log().find("OMA Digitizerdata: job ?, " + std::to_string(web.size()) + " bytes, A=52.00 B=38.50 DBL=17.00\r\n"),
              std::string::npos)
        << Log();
}

TEST_F(WindowFeatures, UploadFromTheWindowReachesTheWebshopWithTheShapesFields) {
    webshopsim::ReferenceWebshop shop;
    ASSERT_NE(shop.Start(), 0);
    // Without a secret store the clear password of the file is used as it is.
    MainWindow& w =
        Open("[MAIN]\r\nNOUPDATECHECK=1\r\n[WEBSHOP]\r\nB2BHost=" + shop.BaseUrl() + "\r\nCalcHost=" + shop.BaseUrl() +
             "\r\n[USER0001]\r\nCompanyId=BOW\r\n"
             "eMail=optik@example.com\r\nPassword=shop-pw-3\r\n");

    // Nothing to upload: nothing opens and nothing is sent.
    {
        DialogAnswerer answers({});
        QTest::mouseClick(w.uploadButton(), Qt::LeftButton);
        QTest::qWait(100);
        EXPECT_TRUE(answers.seen().empty());
        EXPECT_TRUE(shop.Requests().empty());
    }

    w.setCurrentShape(test::CircleShape(21.5, 17.25));
    const CurrentShape shape = w.currentShape();
    ASSERT_FALSE(shape.webOmaHex.empty());
    const QString name = QString::fromUtf8("M\u00fcller <&> 1");
    DialogAnswerer answers({[name](QWidget* dialog) {
                                auto* upload = qobject_cast<webshop::UploadDialog*>(dialog);
                                if (!upload) {
                                    dialog->close();
                                    return;
                                }
                                upload->nameEdit()->setText(name);
                                upload->accountBox()->setCurrentIndex(0);
                                QTest::mouseClick(upload->uploadButton(), Qt::LeftButton);
                            },
                            DialogAnswerer::Confirm()});
    QTest::mouseClick(w.uploadButton(), Qt::LeftButton);
    ASSERT_EQ(answers.seen().size(), 2u);
    EXPECT_EQ(answers.seen()[0].caption, "Upload shape to Webshop");
    EXPECT_EQ(answers.seen()[1].caption, "Upload");
    EXPECT_TRUE(answers.seen()[1].text.startsWith("Shape has been successfully uploaded.\nThe webshop answered: OK"))
        << answers.seen()[1].text.toStdString();
    EXPECT_FALSE(w.uploadDialog()->isVisible());

    const auto uploads = shop.Uploads();
    ASSERT_EQ(uploads.size(), 1u);
    EXPECT_EQ(uploads[0].service, "calc");
    EXPECT_EQ(uploads[0].manufacturer, "BOW");
    EXPECT_EQ(uploads[0].customerId, "");
    EXPECT_EQ(uploads[0].userName, "optik@example.com");
    EXPECT_EQ(uploads[0].omaData, shape.webOmaHex);
    EXPECT_DOUBLE_EQ(uploads[0].boxingA, shape.boxWidth);
    EXPECT_DOUBLE_EQ(uploads[0].boxingB, shape.boxHeight);
    EXPECT_DOUBLE_EQ(uploads[0].dbl, 17.25);
    EXPECT_EQ(uploads[0].name, name.toStdString());
    EXPECT_NE(Ini().find("LastUsedAccount=optik@example.com (BOW) |0001\r\n"), std::string::npos) << Ini();
    const std::string log = Log();
    EXPECT_NE(log.find("Uploading Shape data to Webshop : Upload successfull OK"), std::string::npos) << log;
    EXPECT_EQ(log.find("shop-pw-3"), std::string::npos);
    // The window keeps the shape.
    EXPECT_EQ(w.currentShape().webOmaHex, shape.webOmaHex);
}

// Fills the account dialog and presses its button; records what it showed.
DialogAnswerer::Answer FillAccount(QString email, QString password, QString* shown = nullptr) {
    return [=](QWidget* dialog) {
        auto* user = qobject_cast<webshop::AddUserDialog*>(dialog);
        if (!user) {
            dialog->close();
            return;
        }
        if (shown) *shown = user->emailEdit()->text() + "|" + user->supplierBox()->currentText();
        EXPECT_EQ(user->passwordEdit()->echoMode(), QLineEdit::Password);
        user->supplierBox()->setCurrentIndex(0);
        user->emailEdit()->setText(email);
        user->passwordEdit()->setText(password);
        QTest::mouseClick(user->addButton(), Qt::LeftButton);
    };
}

QStringList Entries(QListWidget* list) {
    QStringList out;
    for (int i = 0; i < list->count(); ++i) out << list->item(i)->text();
    return out;
}

TEST_F(WindowFeatures, AccountsAreAddedEditedAndDeletedFromTheConfigPage) {
    MainWindow& w = Open();
    w.pages()->setCurrentIndex(1);
    // Tests run without a session bus: passwords stay in this session.
    ASSERT_TRUE(w.accountsWidget()->noticeLabel()->isVisibleTo(&w));
    EXPECT_TRUE(w.accountsWidget()->noticeLabel()->text().startsWith("No desktop secret store"))
        << w.accountsWidget()->noticeLabel()->text().toStdString();

    for (const char* email : {"one@example.com", "two@example.com", "three@example.com"}) {
        DialogAnswerer answers({FillAccount(email, QString("pw-") + email)});
        QTest::mouseClick(w.addAccountButton(), Qt::LeftButton);
        ASSERT_EQ(answers.seen().size(), 1u);
        EXPECT_EQ(answers.seen()[0].caption, "Add User");
    }
    EXPECT_EQ(Entries(w.accountList()),
              QStringList({"one@example.com (BOW)", "two@example.com (BOW)", "three@example.com (BOW)"}));

    // Double click edits the entry under the mouse.
    QString shown;
    {
        DialogAnswerer answers({FillAccount("zwei@example.com", "pw-zwei", &shown)});
        QListWidget* list = w.accountList();
        const QPoint at = list->visualItemRect(list->item(1)).center();
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
        ASSERT_EQ(answers.seen().size(), 1u);
    }
    EXPECT_EQ(shown, "two@example.com|Brelo Optische Werke");
    // Edit without a selection does nothing.
    w.accountList()->clearSelection();
    {
        DialogAnswerer answers({});
        QTest::mouseClick(w.editAccountButton(), Qt::LeftButton);
        QTest::mouseClick(w.deleteAccountButton(), Qt::LeftButton);
        QTest::qWait(60);
        EXPECT_TRUE(answers.seen().empty());
    }
    EXPECT_EQ(w.accountList()->count(), 3);

    // Delete the first: the later accounts move up one section.
    w.accountList()->setCurrentRow(0);
    QTest::mouseClick(w.deleteAccountButton(), Qt::LeftButton);
    EXPECT_EQ(Entries(w.accountList()), QStringList({"zwei@example.com (BOW)", "three@example.com (BOW)"}));
    const std::string ini = Ini();
    for (const char* line : {"[USER0001]\r\n", "eMail=zwei@example.com\r\n", "[USER0002]\r\n", "eMail=three@example.com\r\n",
                             "CompanyId=BOW\r\n", "NOUPDATECHECK=1\r\n"}) {
        EXPECT_NE(ini.find(line), std::string::npos) << line << " missing in\n" << ini;
    }
    EXPECT_EQ(ini.find("[USER0003]"), std::string::npos) << ini;
    EXPECT_EQ(ini.find("pw-"), std::string::npos) << "no password in the file:\n" << ini;
    EXPECT_EQ(ini.find("Password"), std::string::npos) << ini;
    // The upload dialog offers what the Config page shows.
    w.uploadDialog()->Refill();
    ASSERT_EQ(w.uploadDialog()->accountBox()->count(), 2);
    EXPECT_EQ(w.uploadDialog()->accountBox()->itemText(0), "zwei@example.com (BOW)");
}

// The file dialog of the import starts in the folder last chosen from, also
// after a restart.
TEST_F(WindowFeatures, ImportRemembersItsFolder) {
    const std::string sample = std::string(test_paths::kData) + "/oma-public/lens_protocol/R360_3.oma";
    const QString sampleFolder = QFileInfo(QString::fromStdString(sample)).absolutePath();
    for (const QString& expected : {QString(), sampleFolder}) {
        MainWindow& w = Open(expected.isEmpty() ? "[MAIN]\r\nNOUPDATECHECK=1\r\n" : Ini());
        QString started;
        DialogAnswerer answers({[](QWidget* dialog) {
                                    if (auto* import = qobject_cast<ImportShapeDialog*>(dialog)) {
                                        QTest::mouseClick(import->chooseButton(), Qt::LeftButton);
                                    }
                                },
                                [&](QWidget* dialog) {
                                    auto* files = qobject_cast<QFileDialog*>(dialog);
                                    ASSERT_NE(files, nullptr);
                                    started = files->directory().absolutePath();
                                    files->findChild<QLineEdit*>("fileNameEdit")->setText(QString::fromStdString(sample));
                                    static_cast<QDialog*>(files)->accept();
                                }});
        QTest::mouseClick(w.importButton(), Qt::LeftButton);
        ASSERT_EQ(answers.seen().size(), 2u);
        if (!expected.isEmpty()) {
            EXPECT_EQ(started, expected);
        }
        EXPECT_NE(Ini().find("LastImportFolder=" + sampleFolder.toStdString() + "\r\n"), std::string::npos) << Ini();
        EXPECT_EQ(w.windowTitle(), "Lumetra \u2014 R360_3.oma");
    }
}

// A name typed without extension gets the format's.
TEST_F(WindowFeatures, ExportAddsTheFormatsExtension) {
    MainWindow& w = Open("[MAIN]\r\nNOUPDATECHECK=1\r\n");
    QString error;
    ASSERT_TRUE(w.openShapeFile(QString::fromUtf8(test_paths::kData) + "/oma-public/lens_protocol/R360_3.oma", &error))
        << error.toStdString();
    for (const char* kind : {"svg", "png", "dxf", "oma"}) {
        const QString name = QString::fromStdString(dir_.path() + "/frame-") + kind;
        DialogAnswerer answers({[name](QWidget* dialog) {
            auto* files = qobject_cast<QFileDialog*>(dialog);
            ASSERT_NE(files, nullptr);
            // Typed into the name field, as a user does.
            auto* field = files->findChild<QLineEdit*>("fileNameEdit");
            ASSERT_NE(field, nullptr);
            field->setText(name);
            static_cast<QDialog*>(files)->accept();
        }});
        w.onExportClicked(kind);
        EXPECT_TRUE(std::filesystem::exists(name.toStdString() + "." + kind)) << kind;
        if (std::string(kind) == "png") {
            // The measures along the foot of the picture: dark text pixels in its last rows.
            const QImage picture(name + ".png");
            ASSERT_FALSE(picture.isNull());
            int dark = 0;
            for (int y = picture.height() - 16; y < picture.height(); ++y) {
                for (int x = 0; x < picture.width(); ++x) dark += qGray(picture.pixel(x, y)) < 96;
            }
            EXPECT_GT(dark, 100) << "no measures under the shapes";
        }
        EXPECT_FALSE(std::filesystem::exists(name.toStdString())) << kind;
    }
}

TEST_F(WindowFeatures, RemoteHelpStartsTheConfiguredProgram) {
    const std::string program = dir_.path() + "/help/quicksupport.sh";
    const std::string marker = dir_.path() + "/helped";
    std::filesystem::create_directories(dir_.path() + "/help");
    webshop_test::WriteFile(program, "#!/bin/sh\npwd > '" + marker + "'\n");
    std::filesystem::permissions(program, std::filesystem::perms::owner_all);
    // None set: a box says how to set one.
    MainWindow& w = Open("[MAIN]\r\nNOUPDATECHECK=1\r\n");
    {
        DialogAnswerer unset({DialogAnswerer::Confirm()});
        QTest::mouseClick(w.remoteHelpButton(), Qt::LeftButton);
        for (int i = 0; i < 100 && unset.seen().empty(); ++i) QTest::qWait(20);
        ASSERT_EQ(unset.seen().size(), 1u);
        EXPECT_TRUE(unset.seen()[0].text.startsWith("No remote-help program is set.")) << unset.seen()[0].text.toStdString();
        EXPECT_FALSE(unset.seen()[0].text.contains(".exe"));
    }
    state_->settings.writeString("WEBSHOP", "RemoteHelp", dir_.path() + "/help/missing");
    // Missing: a box says where the program was looked for and how to name it.
    DialogAnswerer answers({DialogAnswerer::Confirm()});
    QTest::mouseClick(w.remoteHelpButton(), Qt::LeftButton);
    for (int i = 0; i < 100 && answers.seen().empty(); ++i) QTest::qWait(20);
    EXPECT_FALSE(std::filesystem::exists(marker));
    ASSERT_EQ(answers.seen().size(), 1u);
    EXPECT_TRUE(answers.seen()[0].text.contains(QString::fromStdString(dir_.path() + "/help/missing")));
    EXPECT_TRUE(answers.seen()[0].text.contains("RemoteHelp"));
    state_->settings.writeString("WEBSHOP", "RemoteHelp", program);
    QTest::mouseClick(w.remoteHelpButton(), Qt::LeftButton);
    for (int i = 0; i < 150 && !std::filesystem::exists(marker); ++i) QTest::qWait(20);
    EXPECT_EQ(webshop_test::ReadFile(marker), dir_.path() + "/help\n");
    EXPECT_EQ(answers.seen().size(), 1u) << "no box when the program starts";
}

// The timer of the window runs the check against pyftpdlib on loopback.
TEST_F(WindowFeatures, UpdateCheckAsksAndShowsARefusal) {
    const std::string ftpDir = dir_.path() + "/ftp";
    std::filesystem::create_directories(ftpDir + "/LUMETRAIP");
    webshop_test::FtpServer ftp(ftpDir, "lumetra", "ftp-pw-9");
    ASSERT_NE(ftp.port(), 0);
    const webshop_test::KeyPair key = webshop_test::MakeSigningKey();
    webshop_test::WriteFile(ftpDir + "/LUMETRAIP/UPDATE.TXT", std::string(kReleaseDate) + "\r\n");
    MainWindow& w =
        Open("[MAIN]\r\nFORCEFTP=" + ftp.host() + ";lumetra;ftp-pw-9\r\n[WEBSHOP]\r\nUpdateKey=" + key.publicHex + "\r\n");
    QSignalSpy finished(w.updateChecker(), &webshop::UpdateCheckController::checkFinished);
    EXPECT_TRUE(w.updateCheckTimer().isActive());

    // The running release: no question, the day of the check is written.
    {
        DialogAnswerer quiet({});
        ASSERT_TRUE(finished.wait(20000));
        EXPECT_TRUE(quiet.seen().empty());
    }
    EXPECT_FALSE(w.updateCheckTimer().isActive());
    const int today = webshop::TodayDayNumber();
    EXPECT_EQ(state_->settings.readInteger("MAIN", "LastUpdateCheck", 0), today);
    EXPECT_NE(Log().find("Software update check : no update"), std::string::npos) << Log();
    w.onActivated();
    EXPECT_FALSE(w.updateCheckTimer().isActive()) << "checked today";

    // A newer release: the question; No writes nothing.
    state_->settings.writeInteger("MAIN", "LastUpdateCheck", today - 1);
    webshop_test::WriteFile(ftpDir + "/LUMETRAIP/UPDATE.TXT", "24.12.2099\r\n");
    webshop_test::WriteFile(ftpDir + "/LUMETRAIP/Updrift.exe", "#!/bin/sh\nexit 0\n");
    webshop_test::WriteFile(ftpDir + "/LUMETRAIP/Updrift.exe.sig", webshop_test::Sign(key, "something else"));
    {
        DialogAnswerer answers({Press(QMessageBox::No)});
        w.onActivated();
        ASSERT_TRUE(w.updateCheckTimer().isActive());
        ASSERT_TRUE(finished.wait(20000));
        ASSERT_EQ(answers.seen().size(), 1u);
        EXPECT_EQ(answers.seen()[0].caption, "Software update");
        EXPECT_EQ(answers.seen()[0].text, "There is a new software release available, do you want to update now ?");
        EXPECT_EQ(state_->settings.readInteger("MAIN", "LastUpdateCheck", 0), today - 1);
        // Closing the question activated the window again: no second question that day.
        QTest::qWait(50);
        w.onActivated();
        EXPECT_FALSE(w.updateCheckTimer().isActive());
    }
    // Yes with a signature that does not check out: refused in a message box.
    {
        DialogAnswerer answers({Press(QMessageBox::Yes), DialogAnswerer::Confirm()});
        w.updateChecker()->RunCheck();
        ASSERT_TRUE(finished.wait(20000));
        ASSERT_EQ(answers.seen().size(), 2u) << finished.last().at(0).toString().toStdString();
        EXPECT_EQ(answers.seen()[1].caption, "Software update");
        EXPECT_TRUE(answers.seen()[1].text.startsWith("update 24.12.2099 refused: signature check failed"))
            << answers.seen()[1].text.toStdString();
        EXPECT_TRUE(w.isVisible()) << "nothing started, the window stays";
    }
    EXPECT_EQ(Log().find("ftp-pw-9"), std::string::npos);
}

}  // namespace
}  // namespace lumetra
