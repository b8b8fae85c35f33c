#include "app/command_options.h"
#include "app/command_text.h"
#include "app/gui_loader.h"
#include "core/translation.h"

#include <clocale>
#include <iostream>
#include <regex>

namespace lumetra::cli {

const gui::Entries* LoadGuiFor(const std::string& command) {
    std::string error;
    const gui::Entries* entries = gui::LoadModule(error);
    if (!entries) std::cerr << (command.empty() ? "lumetra" : "lumetra " + command) << ": " << error << "\n";
    return entries;
}

int RunMainWindow(int argc, char** argv, const std::string& shapeFile) {
    const gui::Entries* entries = LoadGuiFor("");
    return entries ? entries->runMainWindow(argc, argv, shapeFile) : 1;
}

void InstallCommandLanguage(QCoreApplication& app, const std::string& language) {
    InstallTranslation(app, QString::fromStdString(language));
    // Qt takes the user's locale for the C library too.
    std::setlocale(LC_NUMERIC, "C");
}

bool ParseImageSize(const std::string& text, int& width, int& height) {
    static const std::regex kSize("([0-9]{1,5})x([0-9]{1,5})");
    std::smatch m;
    if (!std::regex_match(text, m, kSize)) return false;
    width = std::stoi(m[1]);
    height = std::stoi(m[2]);
    return width >= 16 && height >= 16 && width <= 8192 && height <= 8192;
}

}  // namespace lumetra::cli
