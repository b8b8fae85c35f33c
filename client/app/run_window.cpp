#include "app/commands.h"
#include "core/client_state.h"
#include "ui/main_window.h"

#include <QApplication>

#include <cstdlib>
#include <regex>

namespace lumetra::cli {

int RunMainWindow(int argc, char** argv) {
    QApplication app(argc, argv);
    ClientState state(HomeDirFromEnvironment());
    MainWindow window(state);
    window.show();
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
