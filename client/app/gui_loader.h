#pragma once
#include "app/gui_module.h"

#include <string>

namespace lumetra::gui {

// The entries of the GUI module, loaded once beside the program (the build
// tree) or in the program's library folder (an installation); null with a
// plain-language reason in error when it cannot be loaded or belongs to
// another build.
const Entries* LoadModule(std::string& error);

}  // namespace lumetra::gui
