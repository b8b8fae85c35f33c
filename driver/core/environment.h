#pragma once
#include <string>

namespace ondex {

// A folder named by an environment variable, in UTF-8 and without trailing
// separators (a root such as "/" or "C:\" keeps its own); empty when unset.
std::string FolderFromEnvironment(const char* name);

}  // namespace ondex
