#include "app/command_options.h"
#include "app/gui_module.h"
#include "core/current_shape.h"
#include "sources/oma_file.h"

#include <QCoreApplication>

#include <iostream>
#include <string>

namespace lumetra::cli {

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

}  // namespace lumetra::cli
