#pragma once
#include "app/gui_module.h"

#include <filesystem>
#include <string>
#include <vector>

namespace lumetra::gui {

// Where the GUI module may be, in the order tried; empty with error set when
// the program's own folder is unknown.
std::vector<std::filesystem::path> ModuleCandidates(std::string& error);
// Loads the module (never unloaded: the application and windows it makes
// live until exit) and finds its entry; null with error set when it cannot.
LumetraGuiEntriesFunction OpenModule(const std::filesystem::path& file, std::string& error);

}  // namespace lumetra::gui
