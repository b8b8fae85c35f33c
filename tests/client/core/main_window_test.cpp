/*
 * Drives the main window end to end with Qt Test and GoogleTest. WindowTest builds a fresh
 * ClientState and MainWindow over a temporary settings folder on each Open call, so a test writes
 * Lumetra.ini first and opens afterwards. The first group checks the Config page's loading,
 * validation and saving, the controls each port choice enables, the Help menu, opening shape files
 * and the update-check schedule. Pixel tests then compare the drawn view with worked coordinates.
 * ScriptedControl replays fixed trace events and outputs, while SimulatorTest runs a simulated
 * tracer in a background task that must be interrupted and joined before its line is replaced.
 */
#include "support/test_paths.h"
#include "ui/main_window.h"
#include "breloondex.h"
#include "core/shape_layout.h"
#include "core/shape_test_shapes.h"
#include "ui/problem_report_dialog.h"
#include "ui/shape_view.h"
#include "core/trace_control.h"
#include "qt_test_support.h"
#include "shape/hex_text.h"
#include "core/kept_sessions.h"
#include "support/temp_dir.h"
#include "tracer_sim.h"
#include "transport.h"

#include <cstdlib>

#include <QApplication>
#include <QComboBox>
#include <QAction>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QSlider>
#include <QSpinBox>
#include <QStatusBar>
#include <QTabWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <future>
#include <memory>

namespace lumetra {
namespace {

using test::DialogAnswerer;

// Fixture shared by every test here; Open may be called again within one test to reread the
// settings written since the last call.
class WindowTest : public ::testing::Test {
protected:
    // The widgets below need a QApplication before any of them is built, so each test makes sure
    // one exists first.
    void SetUp() override { test::EnsureApplication(); }

    // The window over the settings file written so far; shown and activated.
    MainWindow& Open(TraceControl* control = nullptr) {
        // The old window goes before its state: a new window's start runs
        // events (the secret store probe), which must not paint the old one.
        window_.reset();
        // A new ClientState per Open means each window sees the folder's files as they are now,
        // not as an earlier window left them in memory.
        state_ = std::make_unique<ClientState>(dir_.path());
        // The control pointer is handed on as given; nullptr leaves the window to pick its own
        // control.
        window_ = std::make_unique<MainWindow>(*state_, control);
        window_->show();
        return *window_;
    }
    // Reads the settings file straight from disk, so a test can compare what a save wrote byte for
    // byte, CRLF line ends included.
    std::string Ini() const { return dir_.Read("Lumetra.ini"); }
    // Empty lines are dropped, so a trailing newline in the memo adds no entry and the expected
    // lists hold only real event lines.
    QStringList MemoLines() const { return window_->memo()->toPlainText().split('\n', Qt::SkipEmptyParts); }

    // Declared before state_ and window_, so it is destroyed after them: the window and state are
    // gone before the temporary folder is removed.
    ondex::test::ScopedTempDir dir_;
    std::unique_ptr<ClientState> state_;
    std::unique_ptr<MainWindow> window_;
};

// With no Lumetra.ini at all, every field shows its built-in default and the lists hold their full
// fixed contents.
TEST_F(WindowTest, FreshInstallationShowsTheDefaultsAndEveryModel) {
    MainWindow& w = Open();
    EXPECT_EQ(w.windowTitle(), "Lumetra");
    // No icon theme here: the program's own icon.
    EXPECT_FALSE(w.windowIcon().pixmap(32).isNull());
    EXPECT_EQ(w.pages()->tabText(0), "Trace");
    EXPECT_EQ(w.pages()->tabText(1), "Config");
    EXPECT_EQ(w.pages()->currentIndex(), 0);
    EXPECT_EQ(w.releaseLabel()->text(), "26.08.2025");
    EXPECT_EQ(w.modelBox()->currentText(), "");
    EXPECT_EQ(w.portBox()->currentText(), "COM1");
    EXPECT_EQ(w.dataRateBox()->currentText(), "9600");
    EXPECT_EQ(w.charLengthBox()->currentText(), "8");
    EXPECT_EQ(w.parityBox()->currentText(), "None");  // stored as "Keine"
    EXPECT_EQ(w.stopBitsBox()->currentText(), "1");
    EXPECT_EQ(w.flowControlBox()->currentText(), "None");
    EXPECT_EQ(w.ipAddressEdit()->text(), "");
    EXPECT_EQ(w.ipAddressEdit()->placeholderText(), "192.160.0.0");
    EXPECT_EQ(w.ipPortEdit()->text(), "50000");
    // The zoom factor is the slider position divided by 12, so the default position 46 gives about
    // 3.83.
    EXPECT_DOUBLE_EQ(w.currentShape().zoomFactor, 46 / 12.0);
    // What the buttons do: window_features_test.cpp.
    QStringList buttons;
    // Every button except Stop is usable before any trace; the texts are gathered in order so one
    // comparison checks both labels and order.
    for (QPushButton* b : {w.traceButton(), w.importButton(), w.digitizeButton(), w.uploadButton(), w.remoteHelpButton(),
                           w.addAccountButton(), w.editAccountButton(), w.deleteAccountButton()}) {
        EXPECT_TRUE(b->isEnabled()) << b->text().toStdString();
        buttons << b->text();
    }
    EXPECT_EQ(buttons, QStringList({"Start Tracing", "Import shapes", "Digitize Shape from tablet", "Upload data to webshop",
                                    "Remote Help", "Add", "Edit", "Delete"}));
    // Stop is enabled only while a trace runs, so a fresh window has it disabled.
    EXPECT_FALSE(w.stopButton()->isEnabled());

    const TracerModels models;
    // The box lists the model table's slots 1 to 35 in order, so row i shows slot i + 1.
    ASSERT_EQ(w.modelBox()->count(), 35);
    for (int i = 0; i < 35; ++i) {
        EXPECT_EQ(w.modelBox()->itemText(i).toStdString(), models.slot(i + 1).tracerNameOndex);
    }
    EXPECT_EQ(w.modelBox()->itemText(34), "ESSIBOX");

    // Collects a combo box's rows in order, so each list below is compared in one step.
    auto items = [](QComboBox* box) {
        QStringList out;
        for (int i = 0; i < box->count(); ++i) out << box->itemText(i);
        return out;
    };
    // Lower-case and other spellings are absent: the port names are exact strings, which
    // PortChoiceEnablesTheMatchingControls relies on.
    EXPECT_EQ(items(w.portBox()), QStringList({"COM1", "COM2", "COM3", "COM4", "COM5", "COM6", "COM7", "COM8", "COM9", "TCPIP",
                                               "TCPIP Passive", "USB GT3000", "USB GT5000"}));
    EXPECT_EQ(items(w.dataRateBox()), QStringList({"9600", "19200", "38400", "57600", "115200"}));
    EXPECT_EQ(items(w.parityBox()), QStringList({"None", "Odd", "Even"}));
    EXPECT_EQ(items(w.stopBitsBox()), QStringList({"1", "1,5", "2"}));
    EXPECT_EQ(items(w.flowControlBox()), QStringList({"None", "DTRDSR", "RTSCTS", "XONXOFF"}));
    // Reading changes nothing on disk.
    EXPECT_FALSE(dir_.Exists("Lumetra.ini"));
}

// Loads a written file, checks that edits survive activation, saves, rejects bad input field by
// field and finally reloads a change made on disk.
TEST_F(WindowTest, ConfigPageLoadsRevertsOnActivationAndSaves) {
    dir_.Write("Lumetra.ini",
               "[MAIN]\r\nTracerModell=46\r\nTracerPort=COM3\r\nTracerDataRate=38400\r\nTracerCharlength=7\r\n"
               "TracerStopBits=1,5\r\nTracerParity=Gerade\r\nTracerFlowControl=RTSCTS\r\nNOUPDATECHECK=1\r\n"
               "[PORTS]\r\nCOM3=/dev/ttyUSB7\r\n[USER0001]\r\nCompanyId=BOW\r\neMail=shop1\r\nPassword=x\r\n");
    MainWindow& w = Open();
    // TracerModell stores a model number; the box shows the model's name for that number.
    EXPECT_EQ(w.modelBox()->currentText(), "Hoya GT5000 (HOYA3 Mode)");
    EXPECT_EQ(w.portBox()->currentText(), "COM3");
    // The device box shows the PORTS entry for the chosen port, here COM3's device path.
    EXPECT_EQ(w.deviceBox()->currentText(), "/dev/ttyUSB7");
    EXPECT_EQ(w.dataRateBox()->currentText(), "38400");
    EXPECT_EQ(w.charLengthBox()->currentText(), "7");
    EXPECT_EQ(w.stopBitsBox()->currentText(), "1,5");
    EXPECT_EQ(w.flowControlBox()->currentText(), "RTSCTS");
    ASSERT_EQ(w.accountList()->count(), 1);
    EXPECT_EQ(w.accountList()->item(0)->text(), "shop1 (BOW)");
    // NOUPDATECHECK=1 in the file keeps the update timer from being started when the window opens.
    EXPECT_FALSE(w.updateCheckTimer().isActive());

    // Edited without Save: activation keeps the edits and the page, also
    // when another program changed the file meanwhile (the status line says so).
    w.pages()->setCurrentIndex(1);
    w.portBox()->setCurrentText("COM5");
    w.dataRateBox()->setCurrentText("115200");
    // onActivated is what the window runs when it becomes active again; called directly, it needs
    // no real focus change.
    w.onActivated();
    EXPECT_EQ(w.pages()->currentIndex(), 1);
    EXPECT_EQ(w.portBox()->currentText(), "COM5");
    EXPECT_EQ(w.dataRateBox()->currentText(), "115200");
    // Appending a section makes the file on disk differ from what the window loaded, the case of
    // another program writing it.
    dir_.Write("Lumetra.ini", Ini() + "[OTHER]\r\nX=1\r\n");
    w.onActivated();
    EXPECT_EQ(w.portBox()->currentText(), "COM5");
    EXPECT_TRUE(w.statusBar()->currentMessage().contains("changed by another program"))
        << w.statusBar()->currentMessage().toStdString();

    w.modelBox()->setCurrentText("ESSIBOX");
    w.portBox()->setCurrentText("COM4");
    w.deviceBox()->setCurrentText("/dev/ttyACM0");
    w.dataRateBox()->setCurrentText("115200");
    w.stopBitsBox()->setCurrentText("2");
    // The time-out has no field in the first file, so the save must add TraceTimeout=30 as a new
    // line.
    w.traceTimeoutBox()->setValue(30);
    // A real mouse click goes through the button's signal, the same path as a user's Save.
    QTest::mouseClick(w.saveButton(), Qt::LeftButton);
    EXPECT_EQ(w.statusBar()->currentMessage(), "Settings saved.");
    const std::string ini = Ini();
    // Each expected line is either edited (port, rate, stop bits, model stored as its number 999
    // for ESSIBOX), kept unedited (char length 7, parity Gerade) or a default the page writes (IP
    // address, IP port).
    for (const char* line :
         {"TracerModell=999\r\n", "TracerPort=COM4\r\n", "TracerDataRate=115200\r\n", "TracerCharlength=7\r\n",
          "TracerStopBits=2\r\n", "TracerParity=Gerade\r\n", "TracerIPAddress=192.160.0.0\r\n", "TracerIPPort=50000\r\n",
          "TraceTimeout=30\r\n", "NOUPDATECHECK=1\r\n", "COM3=/dev/ttyUSB7\r\n", "COM4=/dev/ttyACM0\r\n", "eMail=shop1\r\n"}) {
        // Lines are searched for, not compared in place, so the order of keys within the file is
        // not part of the check.
        EXPECT_NE(ini.find(line), std::string::npos) << line << " missing in\n" << ini;
    }
    // A save writes the file as it was plus the changes: saving again adds nothing.
    EXPECT_EQ(ini.find("\r\n\r\n"), std::string::npos) << ini;
    QTest::mouseClick(w.saveButton(), Qt::LeftButton);
    // The second save with nothing changed leaves the file byte for byte as the first save wrote
    // it.
    EXPECT_EQ(Ini(), ini);

    // Nonsense is marked and refused, the file stays as it was.
    struct Wrong {
        const char* why;
        std::function<QWidget*(MainWindow&)> enter;  // types the wrong text, gives its field
    };
    // Each case puts one field into a state the page must reject; the lambda returns that field so
    // its mark can be checked.
    const Wrong wrongs[] = {
        {"model of no row",
         [](MainWindow& m) {
             m.modelBox()->setCurrentText("xyz");
             return m.modelBox();
         }},
        {"data rate not a number",
         [](MainWindow& m) {
             m.dataRateBox()->setCurrentText("abc");
             return m.dataRateBox();
         }},
        {"IP address part above 255",
         [](MainWindow& m) {
             // The IP fields are checked only with a network port, so the port is switched to
             // TCPIP first; the IP port case does the same.
             m.portBox()->setCurrentText("TCPIP");
             m.ipAddressEdit()->setText("192.168.1.300");
             return m.ipAddressEdit();
         }},
        {"IP port out of range",
         [](MainWindow& m) {
             m.portBox()->setCurrentText("TCPIP");
             m.ipPortEdit()->setText("70000");
             return m.ipPortEdit();
         }},
    };
    // Each case starts from an activation, so the page reflects the restored file before the wrong
    // text is typed.
    for (const Wrong& c : wrongs) {
        w.onActivated();
        QWidget* field = c.enter(w);
        QTest::mouseClick(w.saveButton(), Qt::LeftButton);
        // A refused save writes nothing: the file on disk equals the one saved above.
        EXPECT_EQ(Ini(), ini) << c.why;
        EXPECT_TRUE(w.statusBar()->currentMessage().startsWith("Not saved: ")) << c.why;
        // The bad field carries a dynamic property "invalid" and a tooltip saying what is wrong,
        // both cleared once a save succeeds.
        EXPECT_TRUE(field->property("invalid").toBool()) << c.why;
        EXPECT_FALSE(field->toolTip().isEmpty()) << c.why;
        // Put right, the mark goes and the page saves.
        w.modelBox()->setCurrentText("ESSIBOX");
        w.dataRateBox()->setCurrentText("4800");  // not in the list, but a rate
        w.ipAddressEdit()->setText("");  // the placeholder's default
        w.ipPortEdit()->setText("50001");
        QTest::mouseClick(w.saveButton(), Qt::LeftButton);
        EXPECT_EQ(w.statusBar()->currentMessage(), "Settings saved.") << c.why;
        EXPECT_FALSE(field->property("invalid").toBool()) << c.why;
        // After a good save the port goes back to COM4 and is saved, leaving no unsaved edits; the
        // rewrite of the file then becomes what the next activation loads.
        w.portBox()->setCurrentText("COM4");
        QTest::mouseClick(w.saveButton(), Qt::LeftButton);
        // Restores the file saved above, so every case starts from the same contents on disk.
        dir_.Write("Lumetra.ini", ini);
    }
    w.onActivated();

    // Without edits, a change on disk is loaded at the next activation; the
    // stored German value shows as its English name.
    std::string changed = Ini();
    // 21 is the length of "TracerDataRate=115200" (15 characters for the key and the equals sign,
    // 6 for the value), so only that whole line is replaced.
    changed.replace(changed.find("TracerDataRate=115200"), 21, "TracerDataRate=57600");
    // Likewise 19 is the length of "TracerParity=Gerade" (13 plus 6).
    changed.replace(changed.find("TracerParity=Gerade"), 19, "TracerParity=Ungerade");
    dir_.Write("Lumetra.ini", changed);
    w.onActivated();
    EXPECT_EQ(w.dataRateBox()->currentText(), "57600");
    EXPECT_EQ(w.parityBox()->currentText(), "Odd");
    // The reload does not move the page back to the Trace tab: the Config page stays current.
    EXPECT_EQ(w.pages()->currentIndex(), 1);
}

// Network ports enable the IP fields and disable the serial line settings; only COM ports enable
// the device box.
TEST_F(WindowTest, PortChoiceEnablesTheMatchingControls) {
    MainWindow& w = Open();
    struct Case {
        const char* port;
        bool network;
    };
    // TCPIP appears twice so switching back after COM3 is checked, and "tcpip" in lower case
    // matches no network port and no COM port, so both IP fields and the device box stay off.
    for (const Case c : {Case{"TCPIP", true}, Case{"COM3", false}, Case{"TCPIP", true}, Case{"TCPIP Passive", false},
                         Case{"USB GT3000", false}, Case{"tcpip", false}}) {
        w.portBox()->setCurrentText(c.port);
        for (QWidget* serial : std::initializer_list<QWidget*>{w.dataRateBox(), w.charLengthBox(), w.parityBox(), w.stopBitsBox(),
                                                               w.flowControlBox()}) {
            EXPECT_EQ(serial->isEnabled(), !c.network) << c.port;
        }
        EXPECT_EQ(w.ipAddressEdit()->isEnabled(), c.network) << c.port;
        EXPECT_EQ(w.ipPortEdit()->isEnabled(), c.network) << c.port;
        // The device box depends on the "COM" prefix alone, so TCPIP, TCPIP Passive and the USB
        // ports all disable it.
        EXPECT_EQ(w.deviceBox()->isEnabled(), QString(c.port).startsWith("COM")) << c.port;
    }
}

// The Help menu: the update check, the problem report and About (with the one version of the
// project).
TEST_F(WindowTest, HelpMenuHoldsTheUpdateCheckAndAbout) {
    // The menu's actions are compared by text, ampersands included, so an accelerator change shows
    // up here.
    MainWindow& w = Open();
    QStringList entries;
    for (QAction* a : w.helpMenu()->actions()) entries << a->text();
    EXPECT_EQ(entries, QStringList({"Check for &updates", "Save &problem report...", "&About Lumetra"}));
    const QString about = w.aboutText();
    // The version macro is pasted in as a string literal, so the About text begins with the name,
    // the build version and the release in parentheses.
    EXPECT_TRUE(about.startsWith(QStringLiteral("Lumetra " BRELOONDEX_VERSION_STRING " (release 26.08.2025)\n")))
        << about.toStdString();
    // The driver's own version is asked for at run time through ondex_version() and must appear in
    // the text as well.
    EXPECT_TRUE(about.contains(QStringLiteral("BreloOndex tracer driver ") + ondex_version())) << about.toStdString();
    EXPECT_TRUE(about.contains("Licence: MIT")) << about.toStdString();
}

// `lumetra FILE.oma`: the window opens showing that shape.
TEST_F(WindowTest, OpeningAnOmaFileShowsItsShape) {
    // Opens a sample shape from the shared test data and checks its box sizes, its web form, the
    // log entry and the window title.
    MainWindow& w = Open();
    const QString sample = QString::fromUtf8(test_paths::kData) + "/oma-public/lens_protocol/R360_3.oma";
    QString error;
    ASSERT_TRUE(w.openShapeFile(sample, &error)) << error.toStdString();
    // The expected box width and height come from the sample file; the tolerances allow rounding
    // from the stored values.
    EXPECT_NEAR(w.currentShape().boxWidth, 51.0, 0.01);
    EXPECT_NEAR(w.currentShape().boxHeight, 44.01, 0.02);
    EXPECT_FALSE(w.currentShape().webOmaHex.empty());
    // Opening a file is logged with its full path in Lumetra.LOG inside the settings folder.
    EXPECT_NE(dir_.Read("Lumetra.LOG").find("Opening shape file " + sample.toStdString()), std::string::npos);
    // The title is the program name, an em dash and the file's name without its folder.
    EXPECT_EQ(w.windowTitle(), "Lumetra \u2014 R360_3.oma");

    // A file without a shape leaves the current one and says why.
    const CurrentShape before = w.currentShape();
    // A zero-byte file: readable, but it holds no shape.
    dir_.Write("empty.oma", "");
    EXPECT_FALSE(w.openShapeFile(QString::fromStdString(dir_.path() + "/empty.oma"), &error));
    // The error text starts with the file's path and a colon, then the reason.
    EXPECT_TRUE(error.startsWith(QString::fromStdString(dir_.path() + "/empty.oma: "))) << error.toStdString();
    EXPECT_EQ(w.currentShape().webOmaHex, before.webOmaHex);
    // A path that does not exist fails the same way and also leaves the current shape.
    EXPECT_FALSE(w.openShapeFile(QString::fromStdString(dir_.path() + "/missing.oma"), &error));
}

// A fresh start schedules the check one second after opening; a check already recorded for today,
// or NOUPDATECHECK=1, keeps the timer off at the next activation.
TEST_F(WindowTest, UpdateCheckIsScheduledUnlessCheckedTodayOrSwitchedOff) {
    // The check itself, against an FTP server: window_features_test.cpp.
    MainWindow& w = Open();
    EXPECT_TRUE(w.updateCheckTimer().isActive());
    EXPECT_EQ(w.updateCheckTimer().interval(), 1000);
    // Stopped by hand so the timer never fires during the test and only the scheduling is
    // observed.
    w.updateCheckTimer().stop();

    // The day number counted from the fixed base day in the code, the form in which
    // LastUpdateCheck is compared with today.
    const int today = static_cast<int>(QDate(1899, 12, 30).daysTo(QDate::currentDate()));
    // The settings are written through the window's own state, so the next activation sees the
    // value without rereading the folder.
    state_->settings.writeInteger("MAIN", "LastUpdateCheck", today);
    w.onActivated();
    EXPECT_FALSE(w.updateCheckTimer().isActive());
    // A check recorded yesterday counts as due, so the timer starts again.
    state_->settings.writeInteger("MAIN", "LastUpdateCheck", today - 1);
    w.onActivated();
    EXPECT_TRUE(w.updateCheckTimer().isActive());
    w.updateCheckTimer().stop();
    // The switch wins over a due check: LastUpdateCheck is still yesterday, yet the timer stays
    // off.
    state_->settings.writeInteger("MAIN", "NOUPDATECHECK", 1);
    w.onActivated();
    EXPECT_FALSE(w.updateCheckTimer().isActive());
}

// ----- Pixels of the view -----

using test::IsLime;
// A pixel counts as red when red is strong and both other channels are weak; anti-aliased edges
// may miss, which the counts below allow for.
bool IsRed(QRgb c) { return qRed(c) > 150 && qGreen(c) < 130 && qBlue(c) < 130; }
// Dark means all three channels low: the dotted cross lines, the centre circle and label text.
bool IsDark(QRgb c) { return qRed(c) < 110 && qGreen(c) < 110 && qBlue(c) < 110; }

// Counts the pixels of an area that pass a test. QRect::bottom() and right() are inclusive, so the
// loops cover exactly width times height pixels.
int CountIn(const QImage& image, QRect area, bool (*test)(QRgb)) {
    int n = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) n += test(image.pixel(x, y));
    }
    return n;
}

// Circles of 20 mm, DBL 18: at each zoom the outline's top and bottom, the
// box edges and the centre cross lie where the coordinates put them.
TEST_F(WindowTest, ViewPixelsAtTwoZoomPositions) {
    // First the view with no shape: only the dotted cross and the labels may be drawn.
    MainWindow& w = Open();
    // The same size as the fixed view in TraceFillsMemoShapeAndView, so the offsets below hold for
    // both.
    w.shapeView()->resize(615, 353);
    QImage empty = w.shapeView()->grab().toImage();
    EXPECT_EQ(CountIn(empty, empty.rect(), IsLime), 0);
    EXPECT_EQ(CountIn(empty, empty.rect(), IsRed), 0);
    // dotted: one pixel in three
    EXPECT_GT(CountIn(empty, QRect(empty.width() / 2, 0, 1, empty.height()), IsDark), empty.height() / 4);
    EXPECT_GT(CountIn(empty, QRect(0, empty.height() / 2, empty.width(), 1), IsDark), empty.width() / 4);
    // The top-left corner holds neither line nor label, so no dark pixel belongs there.
    EXPECT_EQ(CountIn(empty, QRect(0, 0, 40, 150), IsDark), 0);

    // Two circles of radius 20 mm with a bridge (DBL) of 18 mm, so each box is 40 mm wide and its
    // centre lies 9 + 20 = 29 mm from the view centre.
    w.setCurrentShape(test::CircleShape(20.0, 18.0));
    struct Case {
        int position;
        int offset;  // box centre from the view centre
        int r;  // 20 mm in pixels
    };
    // At position 46 the factor is 46 / 12, about 3.83: the offset is 29 times 3.83, about 111,
    // and the radius 20 times 3.83, about 77. At 108 the factor is 9 (offset 261, radius 180); at
    // 12 it is 1 (offset 29, radius 20).
    for (const Case c : {Case{46, 111, 77}, Case{108, 261, 180}, Case{12, 29, 20}}) {
        w.zoomSlider()->setValue(c.position);
        EXPECT_DOUBLE_EQ(w.currentShape().zoomFactor, c.position / 12.0);
        const QImage image = w.shapeView()->grab().toImage();
        // At high zoom the view grows to hold the whole picture (the frame pans it).
        const int W = image.width(), H = image.height(), cx = W / 2, cy = H / 2;
        // 2 * (DBL / 2 + A) * 9 plus a margin of 40 on each side; B * 9 likewise.
        const QSize least = c.position == 108 ? QSize(2 * (9 + 40) * 9 + 80, 40 * 9 + 80) : QSize(615, 353);
        EXPECT_GE(W, least.width()) << c.position;
        EXPECT_GE(H, least.height()) << c.position;
        // The offset of a 45 degree point along each axis: for radius 77 that is 77 * 0.707,
        // rounded to 54.
        const int d = static_cast<int>(std::lround(c.r * std::sqrt(0.5)));  // 45 degrees
        int checked = 0;
        // Both lenses: the left box centre lies the offset left of the view centre, the right one
        // the same distance right.
        for (const int bx : {cx - c.offset, cx + c.offset}) {
            // Outline: lime at 45, 135, 225 and 315 degrees (the points at 90 degrees lie under the
            // box edges), white halfway to the centre.
            for (const QPoint p :
                 {QPoint(bx + d, cy - d), QPoint(bx - d, cy - d), QPoint(bx - d, cy + d), QPoint(bx + d, cy + d)}) {
                // At high zoom some points lie outside the grabbed image; those are skipped, and
                // the count below makes sure enough remain.
                if (!image.rect().contains(p)) continue;
                ++checked;
                EXPECT_TRUE(IsLime(image.pixel(p))) << c.position << " at " << p.x() << "," << p.y();
                // Halfway from the outline point to the box centre lies inside the circle, where
                // nothing is drawn.
                const QPoint half((p.x() + bx) / 2, (p.y() + cy) / 2);
                EXPECT_EQ(image.pixel(half), qRgb(255, 255, 255)) << c.position << " at " << half.x() << "," << half.y();
            }
            // Box: red at its first corner; the right edge red over its height, nothing red beside it.
            if (bx + c.r + 2 < W && cy + c.r + 4 < H) {
                ++checked;
                // The box of a circle spans the radius on each side of its centre, so its lower
                // right corner is at (bx + r, cy + r); a 3 by 3 area allows for one pixel of
                // rounding.
                EXPECT_GT(CountIn(image, QRect(bx + c.r - 1, cy + c.r - 1, 3, 3), IsRed), 0) << c.position << " corner";
                // An 8 by 3 strip starting two pixels below the corner must be free of red: the
                // edge ends at the corner.
                EXPECT_EQ(CountIn(image, QRect(bx + c.r - 4, cy + c.r + 2, 8, 3), IsRed), 0) << c.position << " below";
                // The right edge column, leaving out two pixels at each end for the corners, must
                // be red for more than half the radius in pixels.
                EXPECT_GT(CountIn(image, QRect(bx + c.r, cy - c.r + 2, 1, 2 * c.r - 4), IsRed), c.r / 2) << c.position;
                // The column two pixels to the right of the edge must hold no red at all, so the
                // edge is a thin line in the right place.
                EXPECT_EQ(CountIn(image, QRect(bx + c.r + 2, cy - c.r, 1, 2 * c.r), IsRed), 0) << c.position;
            }
            // Box centre circle, off the cross lines.
            if (bx < W) {
                // The diagonal neighbours of the box centre belong to the small centre circle.
                EXPECT_TRUE(IsDark(image.pixel(bx - 1, cy - 1)) && IsDark(image.pixel(bx + 1, cy + 1))) << c.position;
                // A strip 4 to 6 pixels above the centre lies outside that circle and away from
                // the view's cross lines, so it must be free of dark pixels.
                EXPECT_EQ(CountIn(image, QRect(bx - 4, cy - 6, 9, 3), IsDark), 0) << c.position;
            }
        }
        // At least three of the checks above must have run at every zoom, so skipping cannot hide
        // a wrong picture.
        EXPECT_GE(checked, 3) << c.position;
        // 60 pixels of the dotted centre column hold about 20 dots; 18 allows for the dotting to
        // start off phase.
        EXPECT_GE(CountIn(image, QRect(cx, 0, 1, 60), IsDark), 18) << c.position;  // dotted: one in three
        // The labels in the lower corners.
        EXPECT_GT(CountIn(image, QRect(20, H - 30, 20, 30), IsDark), 10);
        EXPECT_GT(CountIn(image, QRect(W - 20, H - 30, 20, 30), IsDark), 10);
    }
}

// ----- Traces -----

// A control that plays a finished job: its events, then fixed outputs.
class ScriptedControl : public TraceControl {
public:
    // The events start() will emit, as code and text pairs; the default plays a finished job whose
    // code 9 event says data arrived.
    std::vector<std::pair<int, QString>> events{{8, "Please press <START> on tracer."}, {9, "Data successfully received."}};
    // The text getData returns per output type; a type with no entry gets an empty string, because
    // operator[] inserts one.
    std::map<int, std::string> outputs;
    // Each type getData was asked for, in order, so tests can check which outputs the window
    // fetched.
    std::vector<int> fetched;
    // Every put call in order, so a test can compare the whole list of properties the job set.
    std::vector<std::pair<int, long long>> properties;
    std::vector<std::pair<int, std::string>> portPaths;
    // When true, setPortPath records the call but reports failure, so the window must refuse to
    // start the job.
    bool refusesPortPaths = false;
    bool runsUntilStopped = false;  // the tracer sends nothing after the events

    // Records instead of sending anything: the properties a job sets before it starts.
    void put(int dispid, long long value) override { properties.emplace_back(dispid, value); }
    bool setPortPath(int port, const std::string& connection) override {
        portPaths.emplace_back(port, connection);
        return !refusesPortPaths;
    }
    // running() turns true at once; 10 ms later the script's events are emitted in order and
    // running() turns false, or stays true when runsUntilStopped is set.
    void start() override {
        running_ = true;
        // The timer has this as its context object, so the events are not emitted after the
        // control has been destroyed.
        QTimer::singleShot(10, this, [this] {
            for (const auto& [code, text] : events) emit traceEvent(code, text);
            running_ = runsUntilStopped;
        });
    }
    void stop() override { running_ = false; }
    std::string getData(int type) override {
        fetched.push_back(type);
        return outputs[type];
    }
    // The window can poll this to learn whether the job still runs; the scripted job ends when its
    // events are out.
    bool running() const override { return running_; }
    void dispatchPending() override {}
    int openError = 0;  // what the system said to the open of openDevice
    std::string openDevice;
    // Only the device named in openDevice reports an open error; every other device answers 0.
    int lastOpenError(const std::string& device) const override { return device == openDevice ? openError : 0; }

private:
    bool running_ = false;
};

// An empty output and the driver's stop message each end the trace with one box and leave the
// earlier shape untouched.
TEST_F(WindowTest, UnusableOutputIsReportedAndKeepsThePreviousShape) {
    struct Case {
        std::string output;
        QString caption;
        QString message;
    };
    for (const Case& c : {Case{"", "empty OMA data", "Error : empty OMA Data"},
                          Case{"Tracefunction stopped with error -9!", "OMA Stopped", "Error : OMA <stopped>"}}) {
        // Writing the file before Open makes the fresh state read it, with no update check.
        dir_.Write("Lumetra.ini", "[MAIN]\r\nNOUPDATECHECK=1\r\n");
        auto* control = new ScriptedControl;
        // Type 0 gets 12 zeros and type 100 the case's output; the window fetches both after the
        // code 9 event.
        control->outputs = {{0, "000000000000"}, {100, c.output}};
        MainWindow& w = Open(control);
        CurrentShape previous = test::CircleShape(20.0, 18.0);
        w.setCurrentShape(previous);
        // One Confirm answer for the expected error box; seen() records each dialog's caption and
        // text.
        DialogAnswerer answers({DialogAnswerer::Confirm()});
        QSignalSpy finished(&w.traceWorkflow(), &TraceWorkflow::finished);
        QTest::mouseClick(w.traceButton(), Qt::LeftButton);
        // The scripted job ends after 10 ms, but the window's work after it runs through the event
        // loop, so the spy has to wait.
        ASSERT_TRUE(finished.wait(5000));
        // The signal's first argument tells whether a shape was delivered.
        EXPECT_FALSE(finished.at(0).at(0).toBool());
        ASSERT_EQ(answers.seen().size(), 1u) << "no distance prompt after the error";
        EXPECT_EQ(answers.seen()[0].caption, c.caption);
        EXPECT_EQ(answers.seen()[0].text, c.message);
        // Both outputs are fetched, 0 then 100, before the window judges the one for type 100.
        EXPECT_EQ(control->fetched, (std::vector<int>{0, 100}));
        EXPECT_EQ(w.currentShape().webOmaHex, previous.webOmaHex);
        EXPECT_EQ(w.currentShape().shapeOmaHex, previous.shapeOmaHex);
        EXPECT_EQ(w.currentShape().traceText0, previous.traceText0);
        EXPECT_DOUBLE_EQ(w.currentShape().boxWidth, previous.boxWidth);
    }
}

// The window fetches no output for these events and its memo keeps only some codes: 8, 28, 15 and
// -999 show, while 199, 5, 10, 12, 20 and 31 are left out.
TEST_F(WindowTest, OnlyShapeEventsFetchAndTheMemoFiltersEvents) {
    auto* control = new ScriptedControl;
    control->events = {{199, "<FS>REQ=INI"},
                       {5, "Opening serial port."},
                       {8, "Please press <START> on tracer."},
                       {10, "step"},
                       {12, "step"},
                       {20, "link"},
                       {31, "waiting"},
                       {28, "ACK got!"},
                       {15, "Data received."},
                       {-999, "Tracefunction stopped with error!"}};
    dir_.Write("Lumetra.ini", "[MAIN]\r\nNOUPDATECHECK=1\r\n");
    MainWindow& w = Open(control);
    QSignalSpy finished(&w.traceWorkflow(), &TraceWorkflow::finished);
    QTest::mouseClick(w.traceButton(), Qt::LeftButton);
    ASSERT_TRUE(finished.wait(5000));
    // Unlike code 9 in the default script, neither code 15 nor the others make the window call
    // getData.
    EXPECT_TRUE(control->fetched.empty());
    // Each memo line is the event text, its code in parentheses with spaces around it, and a
    // trailing space.
    EXPECT_EQ(MemoLines(), QStringList({"Please press <START> on tracer. ( 8 ) ", "ACK got! ( 28 ) ", "Data received. ( 15 ) ",
                                        "Tracefunction stopped with error! ( -999 ) "}));
    // The text of the last, negative event is kept as the job's failure.
    EXPECT_EQ(w.traceWorkflow().failure(), "Tracefunction stopped with error!");
    // The properties come from the file (empty here): type 0, COM1 and the serial defaults.
    EXPECT_EQ(control->properties, (std::vector<std::pair<int, long long>>{{ONDEX_DISPID_TRACER_TYP, 0},
                                                                           {ONDEX_DISPID_PORT, 1},
                                                                           {ONDEX_DISPID_RATE, 9600},
                                                                           {ONDEX_DISPID_CHAR_LENGTH, 8},
                                                                           {ONDEX_DISPID_PARITY, 0},
                                                                           {ONDEX_DISPID_STOP_LENGTH, 0},
                                                                           {ONDEX_DISPID_FLOW_CTRL, 0}}));
}

// A port that cannot be opened: the memo keeps the driver's line, the status
// line and a box say what failed, where, and what to do.
TEST_F(WindowTest, FailedOpenIsSaidInPlainWords) {
    auto* control = new ScriptedControl;
    // As the driver ends such a job: the open's event, then its closing one.
    control->events = {{5, "Opening serial port."}, {-110, "Sio Error -110"}, {-999, "Tracefunction stopped with error!"}};
    const std::string device = dir_.path() + "/ttyUSB9";
    control->openDevice = device;
    // ENOENT for this device lets the window say the port does not exist, naming both the COM name
    // and its device path.
    control->openError = ENOENT;
    dir_.Write("Lumetra.ini", "[MAIN]\r\nNOUPDATECHECK=1\r\nTracerPort=COM3\r\n[PORTS]\r\nCOM3=" + device + "\r\n");
    MainWindow& w = Open(control);
    DialogAnswerer answers({DialogAnswerer::Confirm()});
    QSignalSpy finished(&w.traceWorkflow(), &TraceWorkflow::finished);
    QTest::mouseClick(w.traceButton(), Qt::LeftButton);
    ASSERT_TRUE(finished.wait(5000));
    const QString sentence =
        QString::fromStdString("The port COM3 (" + device + ") does not exist. Choose another port on the Config page.");
    // The same sentence goes to the status line and to the one dialog, so both are compared with
    // it.
    EXPECT_EQ(w.statusBar()->currentMessage(), sentence);
    ASSERT_EQ(answers.seen().size(), 1u);
    EXPECT_EQ(answers.seen()[0].text, sentence);
    EXPECT_EQ(MemoLines(), QStringList({"Sio Error -110 ( -110 ) ", "Tracefunction stopped with error! ( -999 ) "}));
}

// A first start without settings: the driver knows no tracer type 0. The
// window says that no tracer is chosen and opens the Config page at the model.
TEST_F(WindowTest, FirstStartWithoutModelOpensTheConfigPage) {
    // No TracerModell, so the model number is the default 0.
    dir_.Write("Lumetra.ini", "[MAIN]\r\nNOUPDATECHECK=1\r\n");
    MainWindow& w = Open();
    DialogAnswerer answers({DialogAnswerer::Confirm()});
    QSignalSpy finished(&w.traceWorkflow(), &TraceWorkflow::finished);
    QTest::mouseClick(w.traceButton(), Qt::LeftButton);
    // The job may end within the click, before wait() is reached; wait() only catches later
    // emissions, so an earlier one is counted first.
    ASSERT_TRUE(finished.count() == 1 || finished.wait(10000));
    const QString sentence = "No tracer is chosen yet. Choose the model of your tracer on the Config page.";
    EXPECT_EQ(w.statusBar()->currentMessage(), sentence);
    ASSERT_EQ(answers.seen().size(), 1u);
    EXPECT_EQ(answers.seen()[0].text, sentence);
    // The window switches to the Config page by itself.
    EXPECT_EQ(w.pages()->currentIndex(), 1);
    QWidget* focus = w.focusWidget();
    // Focus may rest on the box's inner line edit, so a child of the box counts as the box.
    EXPECT_TRUE(focus && (focus == w.modelBox() || w.modelBox()->isAncestorOf(focus)));
}

// The section PORTS reaches the control through its interface before the
// job starts; the process environment stays as it was.
TEST_F(WindowTest, PortsSectionIsHandedToTheControl) {
    // Each case writes TracerPort and PORTS lines and lists the exact setPortPath calls the job
    // must make.
    struct Case {
        std::string ports;  // the PORTS lines
        std::string port;  // TracerPort
        std::vector<std::pair<int, std::string>> handed;
    };
    // A device path is handed with a "serial:" prefix, a tcp: entry as written, a port without an
    // entry as an empty string, and a USB choice under its port constant; a TCPIP port gets no
    // call even when PORTS names it.
    const Case cases[] = {
        {"COM3=/dev/ttyUSB0\r\n", "COM3", {{3, "serial:/dev/ttyUSB0"}}},
        {"COM2=tcp:192.168.1.20:5000\r\n", "COM2", {{2, "tcp:192.168.1.20:5000"}}},
        {"COM3=/dev/ttyUSB0\r\n", "COM1", {{1, ""}}},
        {"", "USB GT5000", {{ONDEX_PORT_USB_GT5, ""}}},
        {"TCPIP=/dev/ttyUSB0\r\n", "TCPIP", {}},
    };
    for (const Case& c : cases) {
        dir_.Write("Lumetra.ini", "[MAIN]\r\nNOUPDATECHECK=1\r\nTracerPort=" + c.port + "\r\n[PORTS]\r\n" + c.ports);
        auto* control = new ScriptedControl;
        // A single closing event is enough: the port paths are handed over before the job starts,
        // whatever the job does after.
        control->events = {{-999, "Tracefunction stopped with error!"}};
        MainWindow& w = Open(control);
        QSignalSpy finished(&w.traceWorkflow(), &TraceWorkflow::finished);
        QTest::mouseClick(w.traceButton(), Qt::LeftButton);
        ASSERT_TRUE(finished.wait(5000)) << c.port;
        EXPECT_EQ(control->portPaths, c.handed) << c.port;
        // The mapping must not have gone through variables of the process environment.
        EXPECT_EQ(std::getenv("BRELOONDEX_COM3"), nullptr) << c.port;
        EXPECT_EQ(std::getenv("BRELOONDEX_COM2"), nullptr) << c.port;
    }
}

TEST_F(WindowTest, RefusedPortsEntryStartsNoJob) {
    // A PORTS entry the control refuses to take.
    dir_.Write("Lumetra.ini", "[MAIN]\r\nNOUPDATECHECK=1\r\nTracerPort=COM3\r\n[PORTS]\r\nCOM3=tcp:nowhere\r\n");
    auto* control = new ScriptedControl;
    control->refusesPortPaths = true;
    MainWindow& w = Open(control);
    QSignalSpy finished(&w.traceWorkflow(), &TraceWorkflow::finished);
    QTest::mouseClick(w.traceButton(), Qt::LeftButton);
    // The refusal ends the job before anything runs, so the signal may already have fired within
    // the click.
    ASSERT_TRUE(finished.count() == 1 || finished.wait(5000));
    EXPECT_FALSE(finished.at(0).at(0).toBool());
    // No property was put: the job was given up before its setup.
    EXPECT_TRUE(control->properties.empty()) << "the job was set up";
    EXPECT_TRUE(w.traceWorkflow().failure().contains("tcp:nowhere")) << w.traceWorkflow().failure().toStdString();
    // The failure names the refused entry and also appears as a memo line of its own.
    EXPECT_TRUE(MemoLines().contains(w.traceWorkflow().failure()));
}

// F5 presses Start Tracing: on the Trace page, and only while the button may
// be pressed (not on the Config page, not during a trace).
TEST_F(WindowTest, F5StartsATraceLikeTheButton) {
    // runsUntilStopped below keeps the job alive until Stop, so a second F5 arrives while the
    // first trace is still running.
    dir_.Write("Lumetra.ini", "[MAIN]\r\nNOUPDATECHECK=1\r\nTracerPort=COM1\r\n");
    auto* control = new ScriptedControl;
    control->events = {{8, "Please press <START> on tracer."}};
    control->runsUntilStopped = true;
    MainWindow& w = Open(control);
    // Shortcuts reach only the active window, so it is made active before any key is sent.
    QApplication::setActiveWindow(&w);
    EXPECT_TRUE(w.traceButton()->toolTip().contains("F5")) << w.traceButton()->toolTip().toStdString();
    QSignalSpy finished(&w.traceWorkflow(), &TraceWorkflow::finished);
    // Counts "Start Tracing" in the log; the log may not exist before the first trace, which
    // counts as none.
    const auto starts = [&] {
        const std::string log = dir_.Exists("Lumetra.LOG") ? dir_.Read("Lumetra.LOG") : std::string();
        int n = 0;
        // Each search resumes one character past the last match, so every occurrence is counted
        // once.
        for (auto at = log.find("Start Tracing"); at != std::string::npos; at = log.find("Start Tracing", at + 1)) ++n;
        return n;
    };
    // A button's key presses it after a short animation.
    const auto pressF5 = [&] {
        QTest::keyClick(&w, Qt::Key_F5);
        QTest::qWait(300);
    };

    // On the Config page F5 must do nothing.
    w.pages()->setCurrentIndex(1);
    pressF5();
    EXPECT_EQ(starts(), 0) << "a trace started from the Config page";

    w.pages()->setCurrentIndex(0);
    pressF5();
    EXPECT_EQ(starts(), 1);
    ASSERT_TRUE(w.stopButton()->isEnabled()) << "F5 started no trace";
    // During the trace Start is disabled, so the key starts nothing new.
    pressF5();
    EXPECT_EQ(starts(), 1) << "a second trace started during the first";
    QTest::mouseClick(w.stopButton(), Qt::LeftButton);
    // Stop ends the job; the spy may already hold the signal when this line runs.
    ASSERT_TRUE(finished.count() == 1 || finished.wait(5000));
    EXPECT_EQ(finished.count(), 1);
}

// The real driver against the simulated tracer on a pseudo-terminal that the
// section PORTS maps to COM4.
class SimulatorTest : public WindowTest {
protected:
    // Model 100 on COM4 at 115200; the device is the pseudo-terminal's slave unless a case gives
    // another path, and `more` adds lines to the MAIN section before PORTS.
    void WriteSettings(const std::string& device = {}, const std::string& more = {}) {
        dir_.Write("Lumetra.ini",
                   "[MAIN]\r\nTracerModell=100\r\nTracerPort=COM4\r\nTracerDataRate=115200\r\n"
                   "NOUPDATECHECK=1\r\n" +
                       more + "[PORTS]\r\nCOM4=" + (device.empty() ? link_->SlavePath() : device) + "\r\n");
    }
    // Every run gets a 20000 ms reply time-out whatever the caller set; the simulator runs on its
    // own thread and answers over the line.
    void StartSimulator(tracersim::SimConfig config) {
        config.replyTimeoutMs = 20000;
        sim_ = std::async(std::launch::async, [this, config] { return tracersim::TracerSim(config).Run(*link_); });
    }
    // Interrupting the line lets Run return; get() then joins the thread and gives the session's
    // result.
    tracersim::SessionResult EndSimulator() {
        link_->Interrupt();
        return sim_.get();
    }
    // The window goes first so no trace uses the line as it ends; get() leaves the future invalid,
    // so a test that already ended the simulator skips this.
    void TearDown() override {
        window_.reset();
        if (sim_.valid()) EndSimulator();
    }

    // Each fixture starts with its own pseudo-terminal; tests that trace again replace it, since
    // an interrupted line is not reused.
    std::unique_ptr<tracersim::PtyTransport> link_ = std::make_unique<tracersim::PtyTransport>();
    std::future<tracersim::SessionResult> sim_;
};

// A full trace through the simulator: memo lines, the resulting shape, the log entries and the
// drawn outline.
TEST_F(SimulatorTest, TraceFillsMemoShapeAndView) {
    WriteSettings();
    MainWindow& w = Open();
    // A fixed size keeps the view at the size LayoutShape is given below, so the layout's points
    // match the grabbed pixels.
    w.shapeView()->setFixedSize(615, 353);
    tracersim::SimConfig config;
    StartSimulator(config);
    QSignalSpy finished(&w.traceWorkflow(), &TraceWorkflow::finished);
    QTest::mouseClick(w.traceButton(), Qt::LeftButton);
    // Right after the click the job runs: Stop is usable and the busy indicator shows.
    EXPECT_TRUE(w.stopButton()->isEnabled());
    EXPECT_TRUE(w.busyIndicator()->isVisible());
    ASSERT_TRUE(finished.wait(30000)) << w.memo()->toPlainText().toStdString();
    EXPECT_TRUE(finished.at(0).at(0).toBool()) << w.traceWorkflow().failure().toStdString();
    EXPECT_EQ(std::getenv("BRELOONDEX_COM4"), nullptr) << "the device went through the control, not the environment";
    EXPECT_FALSE(w.stopButton()->isEnabled());
    EXPECT_FALSE(w.busyIndicator()->isVisible());
    EXPECT_EQ(w.statusBar()->currentMessage(), "Shape received from the tracer.");
    // The simulator's result holds what it sent, so the shape's box sizes can be checked against
    // it.
    const tracersim::SessionResult sent = EndSimulator();
    EXPECT_TRUE(sent.completed) << sent.error;

    const QStringList memo = MemoLines();
    EXPECT_TRUE(memo.contains("Please press <START> on tracer. ( 8 ) "));
    EXPECT_TRUE(memo.contains("Data successfully received. ( 9 ) "));
    // Captures the code of a memo line, negative codes included, so every line can be checked for
    // a filtered code.
    static const QRegularExpression kLine(R"(^.* \( (-?\d+) \) $)");
    for (const QString& line : memo) {
        const auto m = kLine.match(line);
        ASSERT_TRUE(m.hasMatch()) << line.toStdString();
        EXPECT_FALSE(QList<int>({199, 5, 12, 10, 31, 20}).contains(m.captured(1).toInt())) << line.toStdString();
    }

    const CurrentShape& shape = w.currentShape();
    EXPECT_DOUBLE_EQ(shape.lensDistance, 18.5);
    EXPECT_NEAR(shape.boxWidth, std::stod(sent.shape.hbox), 0.1);
    EXPECT_NEAR(shape.boxHeight, std::stod(sent.shape.vbox), 0.1);
    // The type 0 data is 12 characters plus 4 per point for 128 points, 524 in all, the count the
    // log entry below names.
    EXPECT_EQ(shape.traceText0.size(), 12u + 128 * 4);
    // webOmaHex holds the web form as hex, so it is turned back into text before its lines are
    // searched.
    const std::string web = QByteArray::fromHex(QByteArray::fromStdString(shape.webOmaHex)).toStdString();
    EXPECT_TRUE(web.starts_with("REQ=FIL\r\n")) << web.substr(0, 100);
    EXPECT_NE(web.find("DBL=18.50\r\n"), std::string::npos);
    // shapeOmaHex is read through UnscrambleHex before it is searched.
    EXPECT_NE(UnscrambleHex(shape.shapeOmaHex).find("TRCFMT=3;1000;E;L;"), std::string::npos);
    const std::string log = dir_.Read("Lumetra.LOG");
    // The log's summary line names the web form's size in bytes and the box sizes and DBL with two
    // decimals; it is formatted here from the same values.
    char summary[160];
    std::snprintf(summary, sizeof summary, ", %zu bytes, A=%.2f B=%.2f DBL=18.50\r\n", web.size(), shape.boxWidth,
                  shape.boxHeight);
    const std::vector<std::string> entries{"Start Tracing ....",
                                           "Trying to read data mode 0",
                                           "Trying to read data mode 100",
                                           "OMA Tracerdata 0   : 524 characters\r\n",
                                           "OMA Tracerdata 100 : ",
                                           "OMA Tracerdata WEB: job ",
                                           summary};
    for (const std::string& entry : entries) {
        EXPECT_NE(log.find(entry), std::string::npos) << entry << "\n" << log;
    }
    // No whole shape in the log: neither hex form appears.
    EXPECT_EQ(log.find(shape.webOmaHex.substr(0, 64)), std::string::npos);
    EXPECT_EQ(log.find(shape.shapeOmaHex.substr(0, 64)), std::string::npos);

    const QImage view = w.shapeView()->grab().toImage();
    // The layout gives the point positions the view draws at this size; two outlines, one per
    // lens.
    const ShapeLayout layout = LayoutShape(shape, 615, 353);
    ASSERT_EQ(layout.outlines.size(), 2u);
    int lime = 0;
    for (const auto& outline : layout.outlines) {
        for (const ViewPoint& p : outline.points) lime += IsLime(view.pixel(p.x, p.y));
    }
    // More than 1500 outline points must land on lime pixels; anti-aliasing lets some miss.
    EXPECT_GT(lime, 1500) << "the outline points are drawn lime";
    // Pictures for the documentation: LUMETRA_SCREENSHOT=trace.png also writes trace-config.png.
    if (const char* shot = std::getenv("LUMETRA_SCREENSHOT")) {
        w.shapeView()->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
        w.resize(960, 720);
        QTest::qWait(50);
        w.grab().save(shot);
        w.pages()->setCurrentIndex(1);
        w.grab().save(QString(shot).replace(".png", "-config.png"));
    }
}

// The driver's shape carries no order number (JOB=?, whatever the tracer
// sent): the title still says what is shown, and a failed trace after it
// leaves the title with the shape it kept.
TEST_F(SimulatorTest, TitleNamesATracedShapeWithoutOrder) {
    // A 3 s time-out keeps the second, unanswered trace short.
    WriteSettings({}, "TraceTimeout=3\r\n");
    MainWindow& w = Open();
    // A null error pointer is accepted when the reason is not wanted.
    EXPECT_TRUE(w.openShapeFile(QString::fromUtf8(test_paths::kData) + "/oma-public/lens_protocol/R360_3.oma", nullptr));
    EXPECT_EQ(w.windowTitle(), "Lumetra \u2014 R360_3.oma");
    StartSimulator(tracersim::SimConfig());
    QSignalSpy finished(&w.traceWorkflow(), &TraceWorkflow::finished);
    QTest::mouseClick(w.traceButton(), Qt::LeftButton);
    ASSERT_TRUE(finished.wait(30000)) << w.memo()->toPlainText().toStdString();
    ASSERT_TRUE(finished.at(0).at(0).toBool()) << w.traceWorkflow().failure().toStdString();
    EXPECT_EQ(UnscrambleHex(w.currentShape().shapeOmaHex).find("JOB=4711"), std::string::npos);
    EXPECT_EQ(w.windowTitle(), "Lumetra \u2014 traced shape");
    // The simulator ends here, so the second trace finds no answer and fails.
    EndSimulator();
    QTest::mouseClick(w.traceButton(), Qt::LeftButton);
    ASSERT_TRUE(finished.wait(30000));
    // The second emission is at index 1 of the same spy.
    EXPECT_FALSE(finished.at(1).at(0).toBool());
    EXPECT_EQ(w.windowTitle(), "Lumetra \u2014 traced shape");
}

TEST_F(SimulatorTest, MissingDistanceIsAskedUntilAnAcceptedValue) {
    WriteSettings();
    MainWindow& w = Open();
    tracersim::SimConfig config;
    // The simulator sends a zero distance, so the window must ask for one.
    config.dbl = 0;
    StartSimulator(config);
    QString kept;
    // The first answer types 30, which is refused; the second records what the field still holds,
    // then types 0,5 with a decimal comma and accepts.
    DialogAnswerer answers({DialogAnswerer::Type("30"), [&kept](QWidget* dialog) {
                                auto* input = qobject_cast<QInputDialog*>(dialog);
                                ASSERT_NE(input, nullptr);
                                kept = input->textValue();
                                input->setTextValue("0,5");
                                input->accept();
                            }});
    QSignalSpy finished(&w.traceWorkflow(), &TraceWorkflow::finished);
    QTest::mouseClick(w.traceButton(), Qt::LeftButton);
    ASSERT_TRUE(finished.wait(30000)) << w.memo()->toPlainText().toStdString();
    EXPECT_TRUE(finished.at(0).at(0).toBool()) << w.traceWorkflow().failure().toStdString();
    // Exactly two prompts: the refused value and the accepted one.
    ASSERT_EQ(answers.seen().size(), 2u);
    for (const auto& seen : answers.seen()) EXPECT_EQ(seen.caption, "Distance between lenses");
    EXPECT_EQ(answers.seen()[0].text, "Distance between lenses (DBL), more than 0 and less than 30 mm:");
    // The refused answer is named, not silently reset.
    EXPECT_EQ(answers.seen()[1].text,
              "30 mm is not more than 0 and less than 30 mm.\nDistance between lenses (DBL), more than 0 and less than 30 mm:");
    EXPECT_EQ(kept, "30") << "what the user typed stays in the field";
    // The decimal comma is read as a point: 0,5 becomes 0.5.
    EXPECT_DOUBLE_EQ(w.currentShape().lensDistance, 0.5);
    const std::string web = QByteArray::fromHex(QByteArray::fromStdString(w.currentShape().webOmaHex)).toStdString();
    EXPECT_NE(web.find("DBL=0.50\r\n"), std::string::npos);
    // The measures label shows the accepted distance with two decimals.
    EXPECT_NE(w.measuresLabel()->text().indexOf("DBL: 0.50 mm"), -1) << w.measuresLabel()->text().toStdString();
}

// Cancel at the distance prompt ends the question: the previous shape stays,
// and the status line says why.
TEST_F(SimulatorTest, CancelledDistanceKeepsThePreviousShape) {
    WriteSettings();
    MainWindow& w = Open();
    const CurrentShape previous = test::CircleShape(20.0, 18.0);
    w.setCurrentShape(previous);
    tracersim::SimConfig config;
    // A zero distance again, so the prompt comes up and is cancelled.
    config.dbl = 0;
    StartSimulator(config);
    DialogAnswerer answers({DialogAnswerer::Cancel()});
    QSignalSpy finished(&w.traceWorkflow(), &TraceWorkflow::finished);
    QTest::mouseClick(w.traceButton(), Qt::LeftButton);
    ASSERT_TRUE(finished.wait(30000)) << w.memo()->toPlainText().toStdString();
    // A cancelled prompt makes the job undelivered, even though the tracer sent a shape.
    EXPECT_FALSE(finished.at(0).at(0).toBool());
    EXPECT_EQ(answers.seen().size(), 1u);
    EXPECT_EQ(w.currentShape().webOmaHex, previous.webOmaHex);
    EXPECT_EQ(w.currentShape().shapeOmaHex, previous.shapeOmaHex);
    // The old shape's distance of 18 mm is kept, not the simulator's zero.
    EXPECT_DOUBLE_EQ(w.currentShape().lensDistance, 18.0);
    EXPECT_TRUE(w.statusBar()->currentMessage().contains("no distance between lenses"))
        << w.statusBar()->currentMessage().toStdString();
}

// The real driver's failures, each in its own words in the status line
// (the driver ends each job with the same closing event); a silent tracer
// runs into the time-out of the settings.
TEST_F(SimulatorTest, EachFailureIsSaidInItsOwnWords) {
    // A folder and an empty regular file give two paths that exist but are not serial ports.
    const std::string folder = dir_.path() + "/folder";
    const std::string plain = dir_.path() + "/plain";
    std::filesystem::create_directory(folder);
    dir_.Write("plain", "");
    struct Case {
        const char* why;
        std::string device;  // empty: the simulator
        tracersim::Fault fault;
        int naks;
        std::string sentence;  // the status line begins with it
    };
    // The first three cases name a device and start no simulator; the last three use the simulator
    // with a fault and expect the start of a sentence for it.
    const Case cases[] = {
        {"missing device", dir_.path() + "/nothere", tracersim::Fault::None, 0,
         "The port COM4 (" + dir_.path() + "/nothere) does not exist. Choose another port on the Config page."},
        {"regular file", plain, tracersim::Fault::None, 0,
         "COM4 (" + plain + ") is not a serial port. Choose the port of the tracer on the Config page."},
        {"folder", folder, tracersim::Fault::None, 0,
         "Cannot open COM4 (" + folder + "): is a directory. Check the port on the Config page."},
        {"NAK only", "", tracersim::Fault::Nak, 100,
         "The tracer on COM4 refused every request. Check the model and the line settings on the Config page."},
        {"malformed shape", "", tracersim::Fault::ShortRadii, 0,
         "The tracer sent a shape that does not fit its own format (driver: Malformed shape: "},
        {"silence", "", tracersim::Fault::Silence, 0,
         "No answer from the tracer on COM4 within 2 s. Is it switched on and connected?"},
    };
    for (const Case& c : cases) {
        // Each case writes its own file and opens a new window, so the 2 s time-out applies to it.
        WriteSettings(c.device, "TraceTimeout=2\r\n");
        MainWindow& w = Open();
        if (c.device.empty()) {
            tracersim::SimConfig config;
            config.fault = c.fault;
            config.nakCount = c.naks;
            StartSimulator(config);
        }
        DialogAnswerer answers({DialogAnswerer::Confirm()});
        QSignalSpy finished(&w.traceWorkflow(), &TraceWorkflow::finished);
        QTest::mouseClick(w.traceButton(), Qt::LeftButton);
        // A failed open can end the job within the click, so an emission already counted passes
        // without waiting.
        ASSERT_TRUE(finished.count() == 1 || finished.wait(20000)) << c.why;
        EXPECT_FALSE(finished.at(0).at(0).toBool()) << c.why;
        EXPECT_TRUE(w.statusBar()->currentMessage().startsWith(QString::fromStdString(c.sentence)))
            << c.why << ": " << w.statusBar()->currentMessage().toStdString();
        // Only cases that used the simulator end it, and they replace the interrupted line so the
        // next case's settings get a fresh slave path.
        if (c.device.empty()) {
            EndSimulator();
            link_ = std::make_unique<tracersim::PtyTransport>();
        }
    }
}

TEST_F(SimulatorTest, StopEndsASilentTracerAndKeepsThePreviousShape) {
    WriteSettings();
    MainWindow& w = Open();
    const CurrentShape previous = test::CircleShape(20.0, 18.0);
    w.setCurrentShape(previous);
    tracersim::SimConfig config;
    // The simulator sends nothing, so the trace runs until stopped.
    config.fault = tracersim::Fault::Silence;
    StartSimulator(config);
    QSignalSpy finished(&w.traceWorkflow(), &TraceWorkflow::finished);
    QTest::mouseClick(w.traceButton(), Qt::LeftButton);
    // Starting a trace clears the current shape at once.
    EXPECT_TRUE(w.currentShape().shapeOmaHex.empty()) << "the view shows only the cross while tracing";
    // No result within a second: the silent tracer keeps the job running.
    EXPECT_FALSE(finished.wait(1000));
    ASSERT_TRUE(w.stopButton()->isEnabled());
    EXPECT_FALSE(w.traceButton()->isEnabled()) << "a second Start would restart the job";
    QTest::mouseClick(w.stopButton(), Qt::LeftButton);
    ASSERT_TRUE(finished.count() == 1 || finished.wait(10000));
    EXPECT_FALSE(finished.at(0).at(0).toBool());
    EXPECT_FALSE(w.stopButton()->isEnabled());
    EXPECT_TRUE(w.traceButton()->isEnabled());
    EXPECT_EQ(w.statusBar()->currentMessage(), "Tracing stopped; the previous shape is kept.");
    // The stop leaves at least one memo line with a negative code.
    EXPECT_TRUE(MemoLines().filter(QRegularExpression(R"(\( -\d+ \) $)")).size() > 0) << w.memo()->toPlainText().toStdString();
    EXPECT_EQ(w.currentShape().shapeOmaHex, previous.shapeOmaHex);
    EXPECT_EQ(w.currentShape().webOmaHex, previous.webOmaHex);
}

// Every trace of the window leaves its recorded session, delivered or failed,
// named by model and result; the setting KeepTraceSessions=0 keeps none.
TEST_F(SimulatorTest, EveryTraceLeavesItsSessionUnlessSwitchedOff) {
    WriteSettings();
    MainWindow& w = Open();
    // The folder the window records its sessions in.
    const KeptSessions kept(state_->paths.sessionsDir());
    struct Job {
        tracersim::Fault fault;
        bool delivered;
    };
    // A delivered job and one whose line drops, so both name forms are checked.
    for (const Job& job : {Job{tracersim::Fault::None, true}, Job{tracersim::Fault::Drop, false}}) {
        tracersim::SimConfig config;
        config.fault = job.fault;
        // A fresh simulated line for each job.
        link_ = std::make_unique<tracersim::PtyTransport>();
        // The new line's slave path is written through the window's state, so the next trace uses
        // it without reopening.
        state_->settings.writeString("PORTS", "COM4", link_->SlavePath());
        StartSimulator(config);
        QSignalSpy finished(&w.traceWorkflow(), &TraceWorkflow::finished);
        QTest::mouseClick(w.traceButton(), Qt::LeftButton);
        ASSERT_TRUE(finished.wait(30000)) << w.memo()->toPlainText().toStdString();
        EXPECT_EQ(finished.at(0).at(0).toBool(), job.delivered) << w.memo()->toPlainText().toStdString();
        EndSimulator();
    }
    const std::vector<std::string> files = kept.files();
    ASSERT_EQ(files.size(), 2u);
    // The model name for number 100 is built into a file name the same way the window names a
    // delivered session, to pull out the model part.
    const std::string model = KeptSessions::FileName(*state_->models.nameForNumber(100), true, {});
    // After "YYYYMMDD-HHMMSS-mmm-".
    const std::string modelPart = model.substr(20, model.size() - 20 - std::string("-ok.session").size());
    // The files come back in the order the jobs ran, delivered first.
    EXPECT_TRUE(files[0].ends_with("-" + modelPart + "-ok.session")) << files[0];
    EXPECT_TRUE(files[1].ends_with("-" + modelPart + "-failed.session")) << files[1];
    for (const std::string& f : files) {
        std::ifstream in(f);
        std::string first, type;
        std::getline(in, first);
        std::getline(in, type);
        // Each session file begins with a header line and the tracer type it was recorded for.
        EXPECT_EQ(first, "# ondex session 1");
        EXPECT_EQ(type, "type 100");
    }

    // With KeepTraceSessions=0 a further delivered trace records nothing, so the count stays at
    // two.
    state_->settings.writeString("MAIN", "KeepTraceSessions", "0");
    link_ = std::make_unique<tracersim::PtyTransport>();
    state_->settings.writeString("PORTS", "COM4", link_->SlavePath());
    StartSimulator(tracersim::SimConfig{});
    QSignalSpy finished(&w.traceWorkflow(), &TraceWorkflow::finished);
    QTest::mouseClick(w.traceButton(), Qt::LeftButton);
    ASSERT_TRUE(finished.wait(30000));
    EXPECT_EQ(kept.files().size(), 2u);
}

// Help > Save problem report while a trace runs: the dialog lists the
// finished trace's session but not the running one's, and saves what it lists.
TEST_F(SimulatorTest, ProblemReportWhileATraceRunsHoldsTheFinishedJobsOnly) {
    WriteSettings();
    MainWindow& w = Open();
    StartSimulator(tracersim::SimConfig{});
    QSignalSpy finished(&w.traceWorkflow(), &TraceWorkflow::finished);
    QTest::mouseClick(w.traceButton(), Qt::LeftButton);
    // The first trace finishes and leaves one session file.
    ASSERT_TRUE(finished.wait(30000)) << w.memo()->toPlainText().toStdString();
    EndSimulator();
    const std::vector<std::string> done = KeptSessions(state_->paths.sessionsDir()).files();
    ASSERT_EQ(done.size(), 1u);

    link_ = std::make_unique<tracersim::PtyTransport>();
    state_->settings.writeString("PORTS", "COM4", link_->SlavePath());
    tracersim::SimConfig silent;
    silent.fault = tracersim::Fault::Silence;
    StartSimulator(silent);
    // The silent second trace stays running while the report dialog is opened.
    QTest::mouseClick(w.traceButton(), Qt::LeftButton);
    const std::string running = state_->paths.sessionsDir() + "/recording.part";
    // The running job's recording appears as recording.part in the sessions folder; waiting for it
    // makes sure the job has begun recording.
    ASSERT_TRUE(QTest::qWaitFor([&] { return std::filesystem::exists(running); }, 10000));

    QString preview;
    bool saved = false;
    const std::string zip = dir_.path() + "/report.zip";
    // Queued before trigger(), it runs inside the modal dialog's event loop, when the dialog is
    // the active modal widget; without a dialog it does nothing and the checks below fail.
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<ProblemReportDialog*>(QApplication::activeModalWidget());
        if (!dialog) return;
        preview = dialog->preview();
        saved = dialog->saveTo(QString::fromStdString(zip));
        // The picture of the documentation: LUMETRA_REPORT_SCREENSHOT=report.png.
        if (const char* shot = std::getenv("LUMETRA_REPORT_SCREENSHOT")) dialog->grab().save(shot);
        // Rejecting closes the dialog, so trigger() returns.
        dialog->reject();
    });
    QAction* save = nullptr;
    for (QAction* a : w.helpMenu()->actions())
        if (a->text() == "Save &problem report...") save = a;
    ASSERT_NE(save, nullptr);
    save->trigger();
    // The finished session is listed under sessions/ by its file name; the running recording is
    // not listed at all.
    EXPECT_TRUE(preview.contains(QString::fromStdString("sessions/" + std::filesystem::path(done[0]).filename().string())))
        << preview.toStdString();
    EXPECT_FALSE(preview.contains("recording")) << preview.toStdString();
    EXPECT_TRUE(preview.contains("settings/Lumetra.ini")) << preview.toStdString();
    EXPECT_TRUE(saved);
    // The report was written as a file with content.
    EXPECT_GT(std::filesystem::file_size(zip), 0u);
    QTest::mouseClick(w.stopButton(), Qt::LeftButton);
    // The stopped second trace is the spy's second emission, which may already have arrived.
    ASSERT_TRUE(finished.count() == 2 || finished.wait(10000));
}

}  // namespace
}  // namespace lumetra
