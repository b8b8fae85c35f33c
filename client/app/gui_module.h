#pragma once
#include "convert/shape_sides.h"
#include "core/current_shape.h"
#include "sources/imported_shape.h"

#include <cstdint>
#include <string>

class QCoreApplication;

// The part of the client that needs Qt Gui and Widgets lives in a module
// (lumetra-gui.so, on Windows lumetra-gui.dll) that the program loads only for
// the commands that draw or open the window; the others start without the GUI
// libraries.
namespace lumetra::gui {

// Raised whenever an entry is added or the types passed through the entries
// change; the program refuses a module of another level or version.
inline constexpr std::uint32_t kModuleLevel = 1;
inline constexpr const char* kEntriesSymbol = "lumetra_gui_entries";

struct Entries {
    std::uint32_t level;
    std::uint32_t tableSize;
    const char* version;  // the program version the module was built with
    // A QGuiApplication, on the offscreen platform unless one is chosen.
    QCoreApplication* (*makeApplication)(int& argc, char** argv);
    // The shape view's picture of shape as a PNG file.
    bool (*saveShapeView)(const CurrentShape& shape, int width, int height, const std::string& path);
    // The chosen sides of an imported shape as a PNG file; safe on any thread.
    bool (*writeShapePicture)(const ImportedShape& shape, SideChoice side, int width, int height, const std::string& path,
                              std::string& error);
    // The main window until it is closed; shapeFile is shown when not empty.
    int (*runMainWindow)(int argc, char** argv, const std::string& shapeFile);
};

}  // namespace lumetra::gui

// Exported from the module: a DLL names its exports, a shared object shows
// what has default visibility.
#ifdef _WIN32
#define LUMETRA_GUI_EXPORT __declspec(dllexport)
#else
#define LUMETRA_GUI_EXPORT __attribute__((visibility("default")))
#endif

extern "C" {
using LumetraGuiEntriesFunction = const lumetra::gui::Entries* (*)();
}
