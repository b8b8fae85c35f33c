#include "core/report_files.h"

#include <archive.h>

#include <cstdlib>

namespace lumetra {

std::filesystem::path DriverStateFolder() {
    const auto env = [](const char* name) {
        const char* v = std::getenv(name);
        return std::string(v ? v : "");
    };
    if (const std::string home = env("BRELOONDEX_HOME"); !home.empty()) return home;
    if (const std::string xdg = env("XDG_STATE_HOME"); !xdg.empty()) return std::filesystem::path(xdg) / "BreloOndex";
    if (const std::string home = env("HOME"); !home.empty()) return std::filesystem::path(home) / ".local/state/BreloOndex";
    return {};
}

bool OpenArchiveFile(archive* a, const std::string& path) { return archive_write_open_filename(a, path.c_str()) == ARCHIVE_OK; }

}  // namespace lumetra
