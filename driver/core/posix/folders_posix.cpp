#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <vector>

#include "core/environment.h"
#include "core/files.h"

namespace ondex {

std::string FolderFromEnvironment(const char* name) {
    const char* value = std::getenv(name);
    std::string v = value ? value : "";
    while (v.size() > 1 && v.back() == '/') v.pop_back();
    return v;
}

namespace {
// The user's home: HOME, else the password database's entry. Never the
// current directory, where anyone may have dropped a configuration file.
std::string HomeFolder() {
    if (std::string home = FolderFromEnvironment("HOME"); !home.empty()) return home;
    std::vector<char> buffer(16384);
    passwd entry{};
    passwd* found = nullptr;
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || !found || !found->pw_dir) return "";
    std::string home = found->pw_dir;
    return home.empty() || home.front() != '/' ? "" : home;
}

// BRELOONDEX_HOME, else the XDG folder (its variable, else its place below
// the home folder); "" when there is no home at all.
std::string Folder(const char* xdgVariable, const char* belowHome) {
    if (std::string home = FolderFromEnvironment("BRELOONDEX_HOME"); !home.empty()) return home;
    if (std::string xdg = FolderFromEnvironment(xdgVariable); !xdg.empty()) return xdg + "/BreloOndex";
    if (std::string home = HomeFolder(); !home.empty()) return home + "/" + belowHome + "/BreloOndex";
    return "";
}
}  // namespace

std::string ConfigDirectory() { return Folder("XDG_CONFIG_HOME", ".config"); }
std::string StateDirectory() { return Folder("XDG_STATE_HOME", ".local/state"); }

std::string MissingFoldersText() {
    if (!ConfigDirectory().empty() && !StateDirectory().empty()) return "";
    return "No folder for the driver's files: HOME is not set and the user has no entry in the password database. "
           "Set HOME, or BRELOONDEX_HOME to a folder for the driver's files.";
}

}  // namespace ondex
