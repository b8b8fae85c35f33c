#include "app/commands.h"
#include "breloondex_version.h"
#include "core/client_state.h"
#include "ui/main_window.h"
#include "ui/translation.h"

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
    InstallTranslation(app, QString::fromStdString(state.settings.readString("MAIN", "Language", "")));
    MainWindow window(state);
    window.show();
    if (!notice.empty()) {
        std::cerr << "lumetra: " << notice << "\n";
        QMessageBox::information(&window, QApplication::translate("lumetra::RunWindow", "Settings"),
                                 QString::fromStdString(notice));
    }
    if (!shapeFile.empty()) {
        QString error;
        if (!window.openShapeFile(QString::fromStdString(shapeFile), &error)) {
            std::cerr << "lumetra: " << error.toStdString() << "\n";
            QMessageBox::warning(&window, QApplication::translate("lumetra::RunWindow", "Open shape file"), error);
        }
    }
    return app.exec();
}

int ParseCommandLine(CLI::App& app, int argc, char** argv) {
    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp& e) {
        return app.exit(e);
    } catch (const CLI::CallForAllHelp& e) {
        return app.exit(e);
    } catch (const CLI::CallForVersion& e) {
        return app.exit(e);
    } catch (const CLI::ParseError& e) {
        app.exit(e);  // prints the message and the hint to --help
        return kUsageError;
    }
    return -1;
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

CLI::Validator ImageSizeValidator() {
    return CLI::Validator(
        [](std::string& text) {
            int width = 0, height = 0;
            return ParseImageSize(text, width, height) ? std::string() : "give WxH, each 16 to 8192";
        },
        "WxH");
}

}  // namespace lumetra::cli
