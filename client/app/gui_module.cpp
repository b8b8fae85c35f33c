#include "app/gui_module.h"
#include "app/gui_window.h"
#include "breloondex_version.h"
#include "ui/shape_export.h"
#include "ui/shape_view.h"

#include <QGuiApplication>
#include <QImage>
#include <QSize>

#include <cstdlib>
#include <type_traits>

namespace lumetra::gui {
namespace {

QCoreApplication* MakeApplication(int& argc, char** argv) {
    // Commands that draw need a Qt platform even without a display.
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    return new QGuiApplication(argc, argv);
}

bool SaveShapeView(const CurrentShape& shape, int width, int height, const std::string& path) {
    return RenderShape(shape, QSize(width, height)).save(QString::fromStdString(path), "PNG");
}

bool WritePicture(const ImportedShape& shape, SideChoice side, int width, int height, const std::string& path,
                  std::string& error) {
    return WriteShapePicture(shape, side, QSize(width, height), path, error);
}

constexpr Entries kEntries{kModuleLevel, sizeof(Entries), BRELOONDEX_VERSION_STRING, MakeApplication, SaveShapeView,
                           WritePicture, RunMainWindow};

}  // namespace
}  // namespace lumetra::gui

// The one symbol the module exports.
extern "C" __attribute__((visibility("default"))) const lumetra::gui::Entries* lumetra_gui_entries() {
    return &lumetra::gui::kEntries;
}
static_assert(std::is_same_v<decltype(&lumetra_gui_entries), LumetraGuiEntriesFunction>);
