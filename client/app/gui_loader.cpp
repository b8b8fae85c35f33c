#include "app/gui_loader.h"
#include "breloondex_version.h"

#include <dlfcn.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

namespace lumetra::gui {
namespace {

namespace fs = std::filesystem;

// Where the module may be: beside the program in the build tree, and the
// program's library folder relative to its bin/ in an installation.
std::vector<fs::path> Candidates() {
    std::array<char, 4096> buffer{};
    const ssize_t n = ::readlink("/proc/self/exe", buffer.data(), buffer.size() - 1);
    if (n <= 0) return {};
    const fs::path dir = fs::path(std::string(buffer.data(), static_cast<std::size_t>(n))).parent_path();
    return {dir / kModuleFile, (dir / LUMETRA_GUI_MODULE_DIR / kModuleFile).lexically_normal()};
}

const Entries* Load(std::string& error) {
    const std::vector<fs::path> candidates = Candidates();
    if (candidates.empty()) {
        error = std::string("the program's own path could not be read from /proc/self/exe: ") + std::strerror(errno);
        return nullptr;
    }
    const fs::path* found = nullptr;
    for (const fs::path& candidate : candidates) {
        std::error_code ec;
        if (fs::exists(candidate, ec)) {
            found = &candidate;
            break;
        }
    }
    if (!found) {
        error = "the part of lumetra that draws pictures and windows is missing: neither " + candidates[0].string() + " nor " +
                candidates[1].string() + " exists; reinstall lumetra";
        return nullptr;
    }
    // Never closed: the application and windows it makes live until exit.
    void* handle = ::dlopen(found->c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        error = found->string() + " could not be loaded: " + ::dlerror();
        return nullptr;
    }
    const auto entriesOf = reinterpret_cast<LumetraGuiEntriesFunction>(::dlsym(handle, kEntriesSymbol));
    if (!entriesOf) {
        error = found->string() + " is not a module of lumetra (" + ::dlerror() + "); reinstall lumetra";
        return nullptr;
    }
    // The first three fields keep their places in every build.
    const Entries* entries = entriesOf();
    if (entries->level != kModuleLevel || entries->tableSize != sizeof(Entries) ||
        std::strcmp(entries->version, BRELOONDEX_VERSION_STRING) != 0) {
        error = found->string() + " belongs to another build of lumetra (version " + entries->version + ", level " +
                std::to_string(entries->level) + "; this program " + BRELOONDEX_VERSION_STRING + ", level " +
                std::to_string(kModuleLevel) + "); reinstall lumetra";
        return nullptr;
    }
    return entries;
}

}  // namespace

const Entries* LoadModule(std::string& error) {
    static std::string firstError;
    static const Entries* const entries = Load(firstError);
    if (!entries) error = firstError;
    return entries;
}

}  // namespace lumetra::gui
