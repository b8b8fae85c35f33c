#include "app/oma_import.h"
#include "app/webshop_commands.h"
#include "shape/file_tools.h"
#include "shape/polar_point.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <string>

namespace {

bool HasOmaExtension(const std::string& path) {
    std::string ext = std::filesystem::path(path).extension().string();
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::toupper(c); });
    return ext == ".OMA";
}

int RunImport(const std::string& file, bool box, bool hex) {
    if (!HasOmaExtension(file)) {
        std::cerr << "lumetra import: " << file << ": only OMA files (*.oma) can be imported so far\n";
        return 1;
    }
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file, ec)) {
        std::cerr << "lumetra import: " << file << ": no such file\n";
        return 1;
    }
    lumetra::ImportedShape shape;
    if (!lumetra::ImportOmaShape(lumetra::ReadTextFile(file), shape)) {
        std::cerr << "lumetra import: " << file << ": the file holds no shape\n";
        return 1;
    }
    if (!lumetra::SidePresent(shape.shapeR)) {
        std::cerr << "lumetra import: " << file << ": no outline could be read (unknown radius format)\n";
        return 1;
    }
    if (box) {
        std::printf("A=%.2f B=%.2f DBL=%.2f\n", shape.boxWidth, shape.boxHeight, shape.lensDistance);
    } else {
        std::cout << (hex ? shape.webOmaHex + "\n" : shape.webOmaText);
    }
    return std::cout.good() ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App app{"Lumetra, the desktop client for frame tracers and the webshop."};
    app.require_subcommand(0, 1);
    std::string file;
    bool box = false;
    bool hex = false;
    CLI::App* import = app.add_subcommand("import", "Import a shape file and print its web OMA text");
    import->add_option("FILE", file, "OMA file (*.oma)")->required();
    import->add_flag("--box", box, "Print the box width A, box height B and distance between lenses instead");
    import->add_flag("--hex", hex, "Print the web OMA text as the hex form that is uploaded");
    int webshopStatus = -1;
    lumetra::app::AddAccountsCommand(app, webshopStatus);
    lumetra::app::AddUploadCommand(app, webshopStatus);
    lumetra::app::AddUpdateCheckCommand(app, webshopStatus);
    CLI11_PARSE(app, argc, argv);
    if (webshopStatus >= 0) return webshopStatus;

    if (import->parsed()) return RunImport(file, box, hex);
    std::cerr << app.help() << "\nThe main window is not built yet: give a subcommand.\n";
    return 2;
}
