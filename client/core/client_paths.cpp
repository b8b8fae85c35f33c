#include "core/client_paths.h"

#include "core/client_paths_platform.h"
#include "shape/utf8_path.h"

#include <filesystem>
#include <system_error>

namespace lumetra {
namespace {

namespace fs = std::filesystem;

bool Set(const char* value) { return value && *value; }

std::string WithoutTrailingSlash(std::string dir) {
    while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
    return dir;
}

}  // namespace

ClientPaths ResolveClientPaths(const PathEnvironment& env) {
    ClientPaths paths;
    std::error_code ec;
    if (Set(env.lumetraHome)) {
        paths = ClientPaths::InOneFolder(WithoutTrailingSlash(env.lumetraHome));
    } else if (!env.programDir.empty() && fs::is_regular_file(PathFromUtf8(env.programDir + "/" + kPortableMarker), ec)) {
        paths = ClientPaths::InOneFolder(env.programDir);
    } else {
        paths = DefaultClientFolders(env);
    }
    MakePrivateFolder(paths.settingsDir);
    MakePrivateFolder(paths.stateDir);
    return paths;
}

std::string AdoptOldSettings(const ClientPaths& paths, const std::string& programDir) {
    const fs::path old = PathFromUtf8(programDir) / "Lumetra.ini";
    const fs::path target = PathFromUtf8(paths.settingsFile());
    std::error_code ec;
    if (programDir.empty() || fs::equivalent(old.parent_path(), target.parent_path(), ec)) return {};
    if (!fs::is_regular_file(old, ec) || fs::exists(target, ec)) return {};
    const std::string oldName = Utf8FromPath(old), targetName = Utf8FromPath(target);
    if (!fs::copy_file(old, target, ec)) {
        return "The settings file " + oldName + " of an older version could not be copied to " + targetName + ": " + ec.message();
    }
    return "The settings of an older version were copied from " + oldName + " to " + targetName +
           ", where they are kept from now on.";
}

ClientPaths PrepareClientPaths(std::string& notice) {
    const PathEnvironment env = ProcessPathEnvironment();
    ClientPaths paths = ResolveClientPaths(env);
    // LUMETRA_HOME names its folder on purpose: nothing is brought into it.
    notice = Set(env.lumetraHome) ? std::string() : AdoptOldSettings(paths, env.programDir);
    return paths;
}

}  // namespace lumetra
