#include "app/commands.h"
#include "app/oma_import.h"
#include "shape/file_tools.h"
#include "shape/polar_point.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <memory>
#include <string>

namespace lumetra::cli {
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
    ImportedShape shape;
    if (!ImportOmaShape(ReadTextFile(file), shape)) {
        std::cerr << "lumetra import: " << file << ": the file holds no shape\n";
        return 1;
    }
    if (!SidePresent(shape.shapeR)) {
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

void AddImportCommand(Commands& commands) {
    struct Options {
        std::string file;
        bool box = false;
        bool hex = false;
    };
    auto o = std::make_shared<Options>();
    CLI::App* import = commands.app().add_subcommand("import", "Import a shape file and print its web OMA text");
    import->add_option("FILE", o->file, "OMA file (*.oma)")->required();
    import->add_flag("--box", o->box, "Print the box width A, box height B and distance between lenses instead");
    import->add_flag("--hex", o->hex, "Print the web OMA text as the hex form that is uploaded");
    commands.add(import, [o](int, char**) { return RunImport(o->file, o->box, o->hex); });
}

}  // namespace lumetra::cli
