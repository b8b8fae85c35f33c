// The window in German: its own program, since a translator stays installed
// for the rest of the process.
#include "core/client_state.h"
#include "core/event_sentence.h"
#include "core/failure_sentence.h"
#include "core/shape_test_shapes.h"
#include "qt_test_support.h"
#include "support/temp_dir.h"
#include "support/test_paths.h"
#include "ui/about_box.h"
#include "ui/problem_report_dialog.h"
#include "core/problem_report.h"
#include "webshop/keychain_secret_store.h"
#include "webshop/secret_store.h"
#include "ui/add_user_dialog.h"
#include "ui/digitize_canvas.h"
#include "ui/digitize_dialog.h"
#include "ui/import_shape_dialog.h"
#include "ui/upload_dialog.h"
#include "ui/main_window.h"
#include "core/translation.h"
#include "core/trace_control.h"
#include "core/trace_workflow.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QFile>
#include <QGroupBox>
#include <QInputDialog>
#include <QMenu>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QTimer>
#include <QRegularExpression>
#include <QSet>
#include <QSignalSpy>
#include <QSpinBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QStatusBar>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <cerrno>
#include <functional>
#include <cstdlib>

namespace lumetra {
namespace {

// docs/ screenshots: LUMETRA_SCREENSHOT_DIR=docs writes lumetra-main-LANG.png.
void Screenshot(MainWindow& w, const char* language) {
    const char* dir = std::getenv("LUMETRA_SCREENSHOT_DIR");
    if (!dir) return;
    w.resize(1000, 720);
    w.setCurrentShape(test::OffCentreShape(24.0, -2.5, 1.5, 18.0));
    // The status line as a trace leaves it for a port the user may not open
    // (the rule and the sentence the trace uses; the tests run as root, who
    // may open every port).
    FailureFacts facts;
    facts.eventCode = -110;
    facts.port = "COM1";
    facts.device = "/dev/ttyUSB0";
    facts.osError = EACCES;
    w.statusBar()->showMessage(FailureSentence(facts, DescribeFailure(facts)));
    QTest::qWait(50);
    w.grab().save(QString("%1/lumetra-main-%2.png").arg(dir, language));
}

TEST(Language, EnglishByDefaultGermanByLocaleOrSetting) {
    test::EnsureApplication();
    ondex::test::ScopedTempDir dir;
    // A language without a translation stays English, the source language.
    EXPECT_EQ(InstallTranslation(*QApplication::instance(), "fr"), "en");
    {
        ClientState state(dir.path());
        MainWindow w(state);
        w.show();
        EXPECT_EQ(w.traceButton()->text(), "Start Tracing");
        EXPECT_EQ(w.parityBox()->currentText(), "None");
        Screenshot(w, "en");
    }
    EXPECT_EQ(InstallTranslation(*QApplication::instance(), "de"), "de");
    dir.Write("Lumetra.ini", "[MAIN]\r\nNOUPDATECHECK=1\r\nTracerModell=100\r\nTracerParity=Ungerade\r\n");
    ClientState state(dir.path());
    MainWindow w(state);
    w.show();
    EXPECT_EQ(w.windowTitle(), "Lumetra");
    EXPECT_EQ(w.traceButton()->text(), "Abtasten starten");
    EXPECT_EQ(w.pages()->tabText(1), "Einstellungen");
    EXPECT_EQ(w.parityBox()->currentText(), "Ungerade");
    w.setCurrentShape(test::CircleShape(20.0, 18.0));
    EXPECT_TRUE(w.measuresLabel()->text().contains("DBL: 18,00 mm")) << w.measuresLabel()->text().toStdString();
    EXPECT_EQ(w.zoomLabel()->text(), "3,83 Pixel pro mm");
    EXPECT_TRUE(AboutText("26.08.2025").contains("Verwendete Bibliotheken"));
    Screenshot(w, "de");
    // What is saved stays the file's own value, whatever the language shows.
    QTest::mouseClick(w.saveButton(), Qt::LeftButton);
    EXPECT_EQ(w.statusBar()->currentMessage(), "Einstellungen gespeichert.");
    EXPECT_NE(dir.Read("Lumetra.ini").find("TracerParity=Ungerade\r\n"), std::string::npos);
    // The tablet window: German decimals and its rule's message in German.
    DigitizeDialog digitize;
    digitize.show();
    EXPECT_EQ(digitize.boxWidthEdit()->text(), "0,0");
    QTest::mouseClick(digitize.confirmButton(), Qt::LeftButton);
    EXPECT_EQ(digitize.message(), "Formbreite, Formhöhe und Stegbreite werden benötigt.");
    // The drawing rule's reasons too: a flat stroke has no height.
    digitize.boxWidthEdit()->setText("50");
    digitize.boxHeightEdit()->setText("40");
    digitize.distanceEdit()->setText("18");
    for (int x = 200; x <= 600; x += 10) {
        const bool first = x == 200, last = x == 600;
        const QEvent::Type type = first ? QEvent::MouseButtonPress : last ? QEvent::MouseButtonRelease : QEvent::MouseMove;
        QMouseEvent event(type, QPointF(x, 300), digitize.canvas()->mapToGlobal(QPointF(x, 300)),
                          type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, last ? Qt::NoButton : Qt::LeftButton,
                          Qt::NoModifier);
        QApplication::sendEvent(digitize.canvas(), &event);
    }
    QTest::mouseClick(digitize.confirmButton(), Qt::LeftButton);
    EXPECT_EQ(digitize.message(), "Die Zeichnung hat keine Breite oder keine Höhe. Bitte zeichnen Sie die ganze Kontur.");
    // Qt's own texts (standard buttons, file dialogs) are German too.
    QMessageBox box(QMessageBox::Warning, "x", "y", QMessageBox::Ok | QMessageBox::Cancel);
    EXPECT_EQ(box.button(QMessageBox::Cancel)->text(), "Abbrechen");
}

// The texts of the German translation: the English sources and the German words.
struct TranslationTexts {
    QSet<QString> sources;  // English texts with a German translation of other words
    QSet<QString> englishWords;  // words of the English texts that no German text has
};

QStringList Words(const QString& text) {
    static const QRegularExpression kNotLetter(QStringLiteral("[^\\p{L}]+"));
    QStringList words;
    for (const QString& w : text.split(kNotLetter, Qt::SkipEmptyParts)) words << w.toLower();
    return words;
}

TranslationTexts ReadTranslation() {
    QFile file(QString::fromUtf8(test_paths::kGermanTranslation));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    const QString ts = QString::fromUtf8(file.readAll());
    static const QRegularExpression kMessage(R"(<source>([^<]*)</source>\s*<translation>([^<]*)</translation>)");
    auto plain = [](QString text) {
        return text.replace("&apos;", "'")
            .replace("&quot;", "\"")
            .replace("&lt;", "<")
            .replace("&gt;", ">")
            .replace("&amp;", "&");
    };
    TranslationTexts t;
    QSet<QString> german;
    for (const auto& m : kMessage.globalMatch(ts)) {
        const QString source = plain(m.captured(1));
        const QString translation = plain(m.captured(2));
        if (source != translation) t.sources.insert(source);
        for (const QString& w : Words(source)) t.englishWords.insert(w);
        for (const QString& w : Words(translation)) german.insert(w);
    }
    t.englishWords.subtract(german);
    return t;
}

// Words the same in both languages that the German texts happen not to use,
// names and units.
const QSet<QString> kSameInBothLanguages{"lumetra", "oma", "svg", "dxf", "png", "dbl", "com", "usb",
                                         "tcpip",   "mm",  "s",   "ok",  "in",  "an",  "so"};

// What a widget and its children show: texts, titles, tips and placeholders.
QStringList ShownTexts(QWidget* top) {
    QStringList texts{top->windowTitle()};
    QList<QWidget*> widgets = top->findChildren<QWidget*>();
    widgets.prepend(top);
    for (QWidget* w : widgets) {
        if (!w->isVisibleTo(top) && w != top) continue;
        texts << w->toolTip();
        if (auto* b = qobject_cast<QAbstractButton*>(w)) texts << b->text();
        if (auto* l = qobject_cast<QLabel*>(w)) texts << l->text();
        if (auto* g = qobject_cast<QGroupBox*>(w)) texts << g->title();
        if (auto* e = qobject_cast<QLineEdit*>(w)) texts << e->placeholderText();
        if (auto* s = qobject_cast<QSpinBox*>(w)) texts << s->suffix() << s->specialValueText();
        if (auto* t = qobject_cast<QTabWidget*>(w)) {
            for (int i = 0; i < t->count(); ++i) texts << t->tabText(i);
        }
        if (auto* c = qobject_cast<QComboBox*>(w)) {
            for (int i = 0; i < c->count(); ++i) texts << c->itemText(i);
        }
        if (auto* p = qobject_cast<QPlainTextEdit*>(w)) texts << p->toPlainText().split('\n');
        if (auto* m = qobject_cast<QMenu*>(w)) texts << m->title();
        if (auto* bar = qobject_cast<QStatusBar*>(w)) texts << bar->currentMessage();
        for (QAction* a : w->actions()) {
            texts << a->text();
            if (a->menu()) texts << ShownTexts(a->menu());
        }
    }
    texts.removeAll(QString());
    return texts;
}

// Wrapped labels shown lower than their text needs: German texts are longer,
// and a window does not grow by itself for a label that wraps further.
QStringList CutLabels(QWidget* top) {
    QApplication::processEvents();
    QStringList cut;
    for (QLabel* l : top->findChildren<QLabel*>()) {
        if (!l->isVisibleTo(top) || !l->wordWrap() || l->text().isEmpty()) continue;
        if (l->height() < l->heightForWidth(l->width())) cut << l->text();
    }
    return cut;
}

// English left on a German screen: a whole text that has a German one, or a
// word that only the English texts use.
QStringList EnglishIn(const QStringList& shown, const TranslationTexts& t, const QSet<QString>& names = {}) {
    QStringList found;
    for (const QString& text : shown) {
        if (t.sources.contains(text)) {
            found << text;
            continue;
        }
        QString rest = text;
        for (const QString& name : names) rest.remove(name);
        for (const QString& w : Words(rest)) {
            if (t.englishWords.contains(w) && !kSameInBothLanguages.contains(w)) {
                found << QStringLiteral("%1 (in \"%2\")").arg(w, text);
                break;
            }
        }
    }
    return found;
}

void WriteText(const QString& path, const QByteArray& text) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text);
}

// A trace as the driver reports it, without a distance between lenses.
class ScriptedTrace : public TraceControl {
public:
    std::vector<std::pair<int, QString>> events{
        {0, "Tracer started"}, {8, "Please press <START> on tracer."}, {28, "ACK got!"},
        {29, "NAK got!"},      {9, "Data successfully received."},     {-98, "Tracing canceld."}};
    QSet<QString> texts() const {
        QSet<QString> all;
        for (const auto& [code, text] : events) all.insert(text);
        return all;
    }
    void put(int, long long) override {}
    bool setPortPath(int, const std::string&) override { return true; }
    void start() override {
        running_ = true;
        QTimer::singleShot(10, this, [this] {
            for (const auto& [code, text] : events) emit traceEvent(code, text);
            running_ = false;
        });
    }
    void stop() override { running_ = false; }
    std::string getData(int type) override { return type == 0 ? "000000000000" : "52455132"; }
    bool running() const override { return running_; }
    void dispatchPending() override {}

private:
    bool running_ = false;
};

// Collects what the next modal dialog shows, then closes it.
class ModalReader {
public:
    ModalReader() {
        timer_.setInterval(20);
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            QWidget* dialog = QApplication::activeModalWidget();
            if (!dialog || !dialog->isVisible()) return;
            timer_.stop();
            texts = ShownTexts(dialog);
            if (auto* box = qobject_cast<QMessageBox*>(dialog)) texts << box->text() << box->informativeText();
            if (auto* input = qobject_cast<QInputDialog*>(dialog)) texts << input->labelText();
            dialog->close();
        });
        timer_.start();
    }
    QStringList texts;

private:
    QTimer timer_;
};

// In German, no window or dialog shows English: neither a text that has a
// German translation nor one that never went through the translation.
TEST(Language, EveryWindowAndDialogIsGerman) {
    test::EnsureApplication();
    ASSERT_EQ(InstallTranslation(*QApplication::instance(), "de"), "de");
    const TranslationTexts t = ReadTranslation();
    ASSERT_GT(t.sources.size(), 100);
    ASSERT_GT(t.englishWords.size(), 100);
    // The check itself: English that never went through the translation is found.
    EXPECT_EQ(EnglishIn({"Boxing and Distance between lenses required."}, t).size(), 1);
    EXPECT_EQ(EnglishIn({"Cancel"}, t).size(), 1);
    EXPECT_TRUE(EnglishIn({"Formbreite, Formhöhe und Stegbreite werden benötigt.", "COM1", "115200"}, t).isEmpty());

    ondex::test::ScopedTempDir dir;
    dir.Write("Lumetra.ini", "[MAIN]\r\nNOUPDATECHECK=1\r\n[USER0001]\r\nCompanyId=BOW\r\neMail=optik@example.com\r\n");
    ClientState state(dir.path());
    auto* control = new ScriptedTrace;
    MainWindow w(state, control);
    w.show();
    // The account and the model list hold names, which are no words of either language.
    QSet<QString> names{"optik@example.com (BOW)"};
    for (int i = 0; i < w.modelBox()->count(); ++i) names.insert(w.modelBox()->itemText(i));
    // Other names: the secret store's own words for why it is not there, the
    // licences; below, the files of a problem report.
    webshop::KeychainSecretStore keychain;
    webshop::FallbackSecretStore secrets(keychain);
    secrets.Probe();
    names.insert(QString::fromStdString(secrets.fallbackReason()));
    names += {"The BreloOndex and Lumetra authors", "curl (MIT-style)", "public domain"};
    webshop::AddUserDialog addUser;
    std::vector<QWidget*> windows{&w, w.importDialog(), w.digitizeDialog(), w.uploadDialog(), &addUser};
    for (QWidget* window : windows) {
        window->show();
        // On an X server the window's final size arrives later; its labels
        // are laid out for it only then.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
        QStringList shown = ShownTexts(window);
        if (window == &w) {
            // Both pages, and the status line after a save that is refused.
            w.pages()->setCurrentIndex(1);
            QTest::mouseClick(w.saveButton(), Qt::LeftButton);
            shown << ShownTexts(window);
            w.pages()->setCurrentIndex(0);
        }
        if (window == w.uploadDialog()) {
            // What it says when something is missing.
            QTest::mouseClick(w.uploadDialog()->uploadButton(), Qt::LeftButton);
            shown << w.uploadDialog()->hint();
        }
        if (window == w.importDialog()) {
            // Why a file cannot be taken: the readers' reasons, one inside another.
            // Outside the settings folder, whose files the problem report lists.
            ImportShapeDialog* import = w.importDialog();
            QTemporaryDir files;
            ASSERT_TRUE(files.isValid());
            const QString folder = files.path();
            names += {folder, "order_header.dbf"};
            WriteText(folder + "/order_header.dbf", "garbage");
            QSignalSpy read(import, &ImportShapeDialog::listRead);
            import->importFile(folder + "/order_header.dbf");
            ASSERT_TRUE(read.wait(20000));
            EXPECT_EQ(import->message(),
                      folder + "/order_header.dbf: order_header.dbf: keine DBF-Tabelle: k\u00fcrzer als ein Tabellenkopf");
            shown << import->message();
            WriteText(folder + "/bad.oma", "REQ=FIL\r\nJOB=1\r\n");
            import->importFile(folder + "/bad.oma");
            EXPECT_EQ(import->message(), folder + "/bad.oma: keine Kontur lesbar (kein TRCFMT-Satz in den ersten 1000 Zeilen)");
            shown << import->message();
        }
        for (const QString& text : CutLabels(window)) {
            ADD_FAILURE() << window->metaObject()->className() << ": cut off: " << text.toStdString();
        }
        for (const QString& english : EnglishIn(shown, t, names)) {
            ADD_FAILURE() << window->metaObject()->className() << ": " << english.toStdString();
        }
        if (window != &w) window->hide();
    }
    // The dialogs that open over the window.
    const std::vector<std::pair<const char*, std::function<void()>>> dialogs{
        {"about box", [&] { ShowAboutBox(&w, "26.08.2025"); }},
        {"problem report", [&] { ProblemReportDialog(state, &w).exec(); }},
    };
    // A trace that ends without a distance between lenses: the prompt, then
    // the memo and the status line; the driver's own words stay as they are.
    {
        ModalReader reader;
        QSignalSpy finished(&w.traceWorkflow(), &TraceWorkflow::finished);
        QTest::mouseClick(w.traceButton(), Qt::LeftButton);
        ASSERT_TRUE(finished.wait(5000));
        EXPECT_FALSE(reader.texts.isEmpty()) << "no distance prompt";
        QStringList shown = reader.texts;
        shown << ShownTexts(&w);
        const QStringList memo = w.memo()->toPlainText().split('\n', Qt::SkipEmptyParts);
        EXPECT_FALSE(memo.isEmpty());
        for (const QString& line : memo) EXPECT_TRUE(line.contains(QStringLiteral(" \u2014 "))) << line.toStdString();
        for (const QString& english : EnglishIn(shown, t, names + control->texts()))
            ADD_FAILURE() << "trace: " << english.toStdString();
    }
    for (const ReportItem& item : CollectProblemReport(state.paths, state.settings, state.models))
        names.insert(QString::fromStdString(item.name));
    for (const auto& [name, open] : dialogs) {
        ModalReader reader;
        open();
        EXPECT_FALSE(reader.texts.isEmpty()) << name;
        for (const QString& english : EnglishIn(reader.texts, t, names)) ADD_FAILURE() << name << ": " << english.toStdString();
    }
}

// The driver's events in German: the client's sentence first, the driver's
// own words and code after it as they are; the failure line the same way.
TEST(Language, DriverEventsSayTheirMeaningFirst) {
    test::EnsureApplication();
    ASSERT_EQ(InstallTranslation(*QApplication::instance(), "de"), "de");
    struct Case {
        int code;
        const char* text;
        const char* german;
    };
    const Case cases[] = {
        {8, "Please press <START> on tracer.", "Starten Sie jetzt das Abtasten am Tracer."},
        {9, "Data successfully received.", "Die Form ist angekommen."},
        {15, "Data successfully received.", "Die Form ist angekommen."},
        {15, "Waiting for ACK", "Ein Schritt des Austauschs mit dem Tracer."},
        {29, "NAK got!", "Der Tracer hat eine Nachricht abgelehnt; sie wird erneut gesendet."},
        {-9, "Tracefunction cancled!", "Das Abtasten wurde angehalten."},
        {-110, "ERROR:Invalid handle", "Der Anschluss lie\u00df sich nicht \u00f6ffnen."},
        {-999, "Tracefunction stopped with error!", "Das Abtasten endete mit einem Fehler."},
        {-4243, "Timeout", "Kein Tracer hat sich rechtzeitig verbunden."},
        {77, "something new", "Meldung des Treibers."},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(EventMemoLine(c.code, c.text).toStdString(),
                  std::string(c.german) + " \u2014 " + c.text + " ( " + std::to_string(c.code) + " ) ")
            << c.code;
    }
    FailureFacts facts;
    facts.eventCode = -99;
    facts.eventText = "Timeout while waiting for answer";
    EXPECT_EQ(FailureSentence(facts, DescribeFailure(facts)).toStdString(),
              "Das Abtasten ist fehlgeschlagen: Der Austausch mit dem Tracer ist fehlgeschlagen. Das Protokoll oben zeigt, was "
              "geschah (Treiber: Timeout while waiting for answer, -99).");
}

TEST(Language, AboutBoxNamesReleaseLicenceAndLibraries) {
    test::EnsureApplication();
    const QString text = AboutText("26.08.2025");
    EXPECT_TRUE(text.contains("26.08.2025"));
    for (const char* library : {"Qt 6: LGPL-3.0", "libcurl", "SQLite: public domain", "libsodium: ISC"}) {
        EXPECT_TRUE(text.contains(library)) << library;
    }
}

}  // namespace
}  // namespace lumetra
