#include <cstdlib>

#include "core/files.h"

namespace ondex {

std::string DriveCDirectory() {
    if (const char* dir = std::getenv("BRELOONDEX_DRIVE_C"); dir && *dir) {
        std::string d(dir);
        while (d.size() > 1 && d.back() == '/') d.pop_back();
        return d;
    }
    std::string base;
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && *xdg) {
        base = xdg;
    } else if (const char* home = std::getenv("HOME"); home && *home) {
        base = std::string(home) + "/.config";
    } else {
        base = ".";
    }
    return base + "/BreloOndex";
}

std::string DriveCPath(std::string_view name) { return DriveCDirectory() + "/" + std::string(name); }

}  // namespace ondex
