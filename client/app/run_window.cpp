#include "app/commands.h"
#include "breloondex_version.h"
#include "core/client_state.h"
#include "ui/main_window.h"

#include <QApplication>
#include <QIcon>
#include <QMessageBox>

#include <cstdlib>
#include <iostream>
#include <regex>

namespace lumetra::cli {

int RunMainWindow(int argc, char** argv, const std::string& shapeFile) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("lumetra"));
    QApplication::setApplicationVersion(QStringLiteral(BRELOONDEX_VERSION_STRING));
    // The desktop entry names the window's icon and groups its windows.
    QGuiApplication::setDesktopFileName(QStringLiteral("lumetra"));
    QApplication::setWindowIcon(QIcon::fromTheme(QStringLiteral("lumetra")));
    std::string notice;
    ClientState state(PrepareClientPaths(notice));
    MainWindow window(state);
    window.show();
    if (!notice.empty()) {
        std::cerr << "lumetra: " << notice << "\n";
        QMessageBox::information(&window, QStringLiteral("Settings"), QString::fromStdString(notice));
    }
    if (!shapeFile.empty()) {
        QString error;
        if (!window.openShapeFile(QString::fromStdString(shapeFile), &error)) {
            std::cerr << "lumetra: " << error.toStdString() << "\n";
            QMessageBox::warning(&window, QStringLiteral("Open shape file"), error);
        }
    }
    return app.exec();
}

void UseOffscreenPlatformUnlessSet() { ::setenv("QT_QPA_PLATFORM", "offscreen", 0); }

bool ParseImageSize(const std::string& text, int& width, int& height) {
    static const std::regex kSize("([0-9]{1,5})x([0-9]{1,5})");
    std::smatch m;
    if (!std::regex_match(text, m, kSize)) return false;
    width = std::stoi(m[1]);
    height = std::stoi(m[2]);
    return width >= 16 && height >= 16 && width <= 8192 && height <= 8192;
}

}  // namespace lumetra::cli
