#include <cstdlib>

#include "core/files.h"

namespace ondex {

// "c:\" is the real drive here; BRELOONDEX_DRIVE_C still moves it (tests,
// machines whose users may not write to the root of C:).
std::string DriveCDirectory() {
    if (const char* dir = std::getenv("BRELOONDEX_DRIVE_C"); dir && *dir) {
        std::string d(dir);
        while (d.size() > 3 && (d.back() == '\\' || d.back() == '/')) d.pop_back();
        return d;
    }
    return "C:";
}

std::string DriveCPath(std::string_view name) {
    std::string dir = DriveCDirectory();
    if (dir.back() != '\\' && dir.back() != '/') dir += '\\';
    return dir + std::string(name);
}

}  // namespace ondex
