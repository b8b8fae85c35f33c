#include "core/client_paths_platform.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace lumetra {
namespace {

namespace fs = std::filesystem;

bool Set(const char* value) { return value && *value; }

// $VARIABLE/Lumetra, else ~/BELOW_HOME/Lumetra.
std::string XdgFolder(const char* variable, const char* home, const char* belowHome) {
    if (Set(variable)) {
        std::string dir = variable;
        while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
        return dir + "/Lumetra";
    }
    return std::string(Set(home) ? home : ".") + "/" + belowHome + "/Lumetra";
}

}  // namespace

ClientPaths DefaultClientFolders(const PathEnvironment& env) {
    return {XdgFolder(env.xdgConfigHome, env.home, ".config"), XdgFolder(env.xdgStateHome, env.home, ".local/state")};
}

// A folder made here holds passwords and logs: the owner's alone. One that
// exists (a portable installation, a shared one) keeps its permissions. One
// that cannot be made shows up as a failed read or write.
void MakePrivateFolder(const std::string& dir) {
    std::error_code ec;
    if (fs::exists(dir, ec)) return;
    fs::create_directories(fs::path(dir).parent_path(), ec);
    ::mkdir(dir.c_str(), 0700);
}

std::string ProgramDirectory() {
    std::error_code ec;
    const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    return ec ? std::string(".") : exe.parent_path().string();
}

PathEnvironment ProcessPathEnvironment() {
    // Without HOME the home folder is the user's entry in the password
    // database, not the current directory.
    const char* home = std::getenv("HOME");
    const passwd* user = Set(home) ? nullptr : getpwuid(getuid());
    if (user && user->pw_dir && user->pw_dir[0] == '/') home = user->pw_dir;
    return {std::getenv("LUMETRA_HOME"), std::getenv("XDG_CONFIG_HOME"), std::getenv("XDG_STATE_HOME"), home, ProgramDirectory()};
}

}  // namespace lumetra
