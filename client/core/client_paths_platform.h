#pragma once
#include "core/client_paths.h"

#include <string>

namespace lumetra {

// The platform's parts of choosing the client's folders (client_paths.cpp
// holds the order of the choice).

// The settings and state folders when neither LUMETRA_HOME nor the portable
// marker decides.
ClientPaths DefaultClientFolders(const PathEnvironment& env);
// Creates a missing folder that only its user may enter; an existing one
// keeps its permissions.
void MakePrivateFolder(const std::string& dir);
// The process's environment (UTF-8 texts, valid for the process's life).
PathEnvironment ProcessPathEnvironment();

}  // namespace lumetra
