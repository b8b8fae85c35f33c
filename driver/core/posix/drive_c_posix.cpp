#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "core/files.h"

namespace ondex {

namespace {
std::string Env(const char* name) {
    const char* value = std::getenv(name);
    std::string v = value ? value : "";
    while (v.size() > 1 && v.back() == '/') v.pop_back();
    return v;
}

// BRELOONDEX_HOME, else the XDG folder (its variable, else its place below
// HOME); the current directory when there is no home at all.
std::string Folder(const char* xdgVariable, const char* belowHome) {
    if (std::string home = Env("BRELOONDEX_HOME"); !home.empty()) return home;
    if (std::string xdg = Env(xdgVariable); !xdg.empty()) return xdg + "/BreloOndex";
    if (std::string home = Env("HOME"); !home.empty()) return home + "/" + belowHome + "/BreloOndex";
    return "";
}
}  // namespace

std::string ConfigDirectory() { return Folder("XDG_CONFIG_HOME", ".config"); }
std::string StateDirectory() { return Folder("XDG_STATE_HOME", ".local/state"); }

std::string DriveCDirectory() {
    if (std::string dir = Env("BRELOONDEX_DRIVE_C"); !dir.empty()) return dir;
    const std::string config = ConfigDirectory();
    return config.empty() ? "." : config;
}

std::string DriveCPath(std::string_view name) { return DriveCDirectory() + "/" + std::string(name); }

std::string DriveCLogPath(std::string_view name) {
    if (!Env("BRELOONDEX_DRIVE_C").empty()) return DriveCPath(name);
    const std::string dir = StatePath("drive_c");
    std::error_code ec;  // a folder that cannot be made fails the write, which is skipped
    std::filesystem::create_directories(dir, ec);
    return dir + "/" + std::string(name);
}

}  // namespace ondex
