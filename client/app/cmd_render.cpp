#include "app/commands.h"
#include "app/gui_module.h"
#include "core/current_shape.h"
#include "sources/oma_file.h"

#include <QCoreApplication>

#include <iostream>
#include <memory>
#include <string>

namespace lumetra::cli {
namespace {

struct RenderOptions {
    std::string file;
    std::string png;
    std::string size = "615x353";
    int zoom = 46;
};

int RunRender(const RenderOptions& o, int argc, char** argv) {
    int width = 0, height = 0;
    if (!ParseImageSize(o.size, width, height)) {
        std::cerr << "lumetra render: --size " << o.size << ": give WxH, each 16 to 8192\n";
        return 2;
    }
    ImportedShape imported;
    if (Reason error; !ImportOmaFileAt(o.file, imported, error)) {
        std::cerr << "lumetra render: " << o.file << ": " << error.English() << "\n";
        return 1;
    }
    CurrentShape shape;
    shape.shapeOmaHex = imported.shapeOmaHex;
    shape.webOmaHex = imported.webOmaHex;
    shape.boxWidth = imported.boxWidth;
    shape.boxHeight = imported.boxHeight;
    shape.lensDistance = imported.lensDistance;
    shape.shapeR = imported.shapeR;
    shape.shapeL = imported.shapeL;
    shape.zoomFactor = o.zoom / 12.0;

    const gui::Entries* gui = LoadGuiFor("render");
    if (!gui) return 1;
    const std::unique_ptr<QCoreApplication> app(gui->makeApplication(argc, argv));
    if (!gui->saveShapeView(shape, width, height, o.png)) {
        std::cerr << "lumetra render: " << o.png << ": the picture could not be written\n";
        return 1;
    }
    return 0;
}

}  // namespace

void AddRenderCommand(Commands& commands) {
    auto o = std::make_shared<RenderOptions>();
    CLI::App* render = commands.app().add_subcommand("render", "Draw an OMA file as the shape view shows it");
    render->add_option("FILE", o->file, "OMA file")->required();
    render->add_option("--png", o->png, "PNG picture to write")->required();
    render->add_option("--size", o->size, "Size of the picture, WxH (default 615x353)")->check(ImageSizeValidator());
    render->add_option("--zoom", o->zoom, "Position of the zoom bar, 12 (1 pixel per mm) to 108 (9)")->check(CLI::Range(12, 108));
    commands.add(render, [o](int argc, char** argv) { return RunRender(*o, argc, argv); });
}

}  // namespace lumetra::cli
