#pragma once
#include <string>

namespace lumetra::gui {

// The main window, for `lumetra` without a subcommand; it shows the shape of
// shapeFile when that is not empty.
int RunMainWindow(int argc, char** argv, const std::string& shapeFile);

}  // namespace lumetra::gui
