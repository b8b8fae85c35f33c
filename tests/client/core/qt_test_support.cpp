#include "qt_test_support.h"

#include <QApplication>
#include <QInputDialog>
#include <QMessageBox>
#include <QPushButton>

#include <algorithm>

#include <cstdlib>
#include <filesystem>

namespace lumetra::test {

void EnsureApplication() {
    if (QApplication::instance()) return;
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    const std::string runtime = (std::filesystem::temp_directory_path() / "lumetra-test-runtime").string();
    std::filesystem::create_directories(runtime);
    std::filesystem::permissions(runtime, std::filesystem::perms::owner_all);
    ::setenv("XDG_RUNTIME_DIR", runtime.c_str(), 0);
    // The windows look for the desktop secret store; tests never touch the
    // user's own. The keyring tests bring a private one.
    if (!std::getenv("LUMETRA_TEST_KEYRING")) ::setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/bus", 1);
    static int argc = 1;
    static char name[] = "client_window_tests";
    static char* argv[] = {name, nullptr};
    new QApplication(argc, argv);  // lives as long as the test program
}

DialogAnswerer::DialogAnswerer(std::vector<Answer> answers) : answers_(std::move(answers)) {
    timer_.setInterval(20);
    QObject::connect(&timer_, &QTimer::timeout, [this] { poll(); });
    timer_.start();
}

DialogAnswerer::~DialogAnswerer() { timer_.stop(); }

void DialogAnswerer::poll() {
    // A dialog counts as answered while it stays open: a dialog under a
    // message box is not answered twice, and a window that is kept and shown
    // again (or a new one at a reused address) is answered anew.
    std::erase_if(open_, [](const QPointer<QWidget>& d) { return !d || !d->isVisible(); });
    QWidget* dialog = QApplication::activeModalWidget();
    if (!dialog || !dialog->isVisible() || std::find(open_.begin(), open_.end(), dialog) != open_.end()) return;
    open_.emplace_back(dialog);
    QString text;
    if (auto* box = qobject_cast<QMessageBox*>(dialog)) text = box->text();
    if (auto* input = qobject_cast<QInputDialog*>(dialog)) text = input->labelText();
    seen_.push_back({dialog->windowTitle(), text});
    if (answers_.empty()) {
        // Unexpected: the test fails on what it saw; answer so that nothing
        // waits for ever (the distance prompt only ends with a valid value).
        if (auto* input = qobject_cast<QInputDialog*>(dialog)) {
            input->setTextValue("15");
            input->accept();
        } else {
            dialog->close();
        }
        return;
    }
    Answer answer = answers_.front();
    answers_.erase(answers_.begin());
    // Answer after this timer call returns, with the dialog's own loop running.
    QTimer::singleShot(0, dialog, [dialog, answer] { answer(dialog); });
}

DialogAnswerer::Answer DialogAnswerer::Type(const QString& text) {
    return [text](QWidget* dialog) {
        auto* input = qobject_cast<QInputDialog*>(dialog);
        if (!input) {
            dialog->close();
            return;
        }
        input->setTextValue(text);
        input->accept();
    };
}

DialogAnswerer::Answer DialogAnswerer::Cancel() {
    return [](QWidget* dialog) {
        if (auto* input = qobject_cast<QInputDialog*>(dialog)) return input->reject();
        dialog->close();
    };
}

DialogAnswerer::Answer DialogAnswerer::Confirm() {
    return [](QWidget* dialog) {
        auto* box = qobject_cast<QMessageBox*>(dialog);
        if (box && box->button(QMessageBox::Ok)) return box->button(QMessageBox::Ok)->click();
        dialog->close();
    };
}

}  // namespace lumetra::test
