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
#include <vector>

namespace lumetra::gui {
namespace {

QCoreApplication* MakeApplication(int& argc, char** argv) {
    // Commands that draw need a Qt platform even without a display; a
    // platform the user chose in the environment stays. Windows always has
    // one: its own platform draws pictures without showing a window.
#ifdef _WIN32
    return new QGuiApplication(argc, argv);
#else
    if (std::getenv("QT_QPA_PLATFORM")) return new QGuiApplication(argc, argv);
    // The application keeps its arguments for its lifetime, and there is one
    // application in a process.
    static char platformOption[] = "-platform";
    static char offscreen[] = "offscreen";
    static std::vector<char*> args;
    static int count = 0;
    const int first = argc > 0 ? 1 : 0;
    args.assign(argv, argv + argc);
    args.insert(args.begin() + first, {platformOption, offscreen});
    count = static_cast<int>(args.size());
    args.push_back(nullptr);
    return new QGuiApplication(count, args.data());
#endif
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
extern "C" LUMETRA_GUI_EXPORT const lumetra::gui::Entries* lumetra_gui_entries() { return &lumetra::gui::kEntries; }
static_assert(std::is_same_v<decltype(&lumetra_gui_entries), LumetraGuiEntriesFunction>);
