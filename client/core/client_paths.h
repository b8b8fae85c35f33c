#pragma once
#include <string>

namespace lumetra {

// The file beside the program that makes an installation portable: the
// settings and the log then live in the program's folder.
inline constexpr char kPortableMarker[] = "lumetra.portable";

// Where the client keeps its settings file and its log.
struct ClientPaths {
    std::string settingsDir;
    std::string stateDir;

    std::string settingsFile() const { return settingsDir + "/Lumetra.ini"; }
    std::string logFile() const { return stateDir + "/Lumetra.LOG"; }
    // The recorded sessions of the last traces (core/kept_sessions.h).
    std::string sessionsDir() const { return stateDir + "/sessions"; }
    // Both in one folder: LUMETRA_HOME, a portable installation, tests.
    static ClientPaths InOneFolder(const std::string& dir) { return {dir, dir}; }
};

// What the choice depends on; null pointers count as unset, as do empty texts.
// The XDG variables and HOME are Linux's, APPDATA and LOCALAPPDATA Windows'.
struct PathEnvironment {
    const char* lumetraHome = nullptr;
    const char* xdgConfigHome = nullptr;
    const char* xdgStateHome = nullptr;
    const char* home = nullptr;
    std::string programDir;
    const char* appData = nullptr;
    const char* localAppData = nullptr;
};

// LUMETRA_HOME when set; else the program's folder when the portable marker
// lies beside the program; else, on Linux, the settings in
// $XDG_CONFIG_HOME/Lumetra (~/.config/Lumetra) and the log in
// $XDG_STATE_HOME/Lumetra (~/.local/state/Lumetra); on Windows the settings
// in %APPDATA%\Lumetra and the log in %LOCALAPPDATA%\Lumetra. The folders are
// created when missing (on Linux mode 0700; on Windows they inherit the
// user profile's permissions, which are the user's own).
ClientPaths ResolveClientPaths(const PathEnvironment& env);

// Older versions kept "Lumetra.ini" beside the program. When the settings
// folder has none and the program's folder has one, it is copied over once
// (the original stays). Returns what to tell the user; empty when nothing
// was copied.
std::string AdoptOldSettings(const ClientPaths& paths, const std::string& programDir);

// The paths of this process, from its environment and the folder of the
// running program; without LUMETRA_HOME an old settings file is adopted and
// `notice` receives what to tell the user (empty when there is nothing).
ClientPaths PrepareClientPaths(std::string& notice);

// Directory of the running program (UTF-8), without trailing slash.
std::string ProgramDirectory();

}  // namespace lumetra
