#include "app/module_file.h"

#include <dlfcn.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>

namespace lumetra::gui {

// Beside the program in the build tree, and the program's library folder
// relative to its bin/ in an installation.
std::vector<std::filesystem::path> ModuleCandidates(std::string& error) {
    constexpr const char* kModuleFile = "lumetra-gui.so";
    std::array<char, 4096> buffer{};
    const ssize_t n = ::readlink("/proc/self/exe", buffer.data(), buffer.size() - 1);
    if (n <= 0) {
        error = std::string("the program's own path could not be read from /proc/self/exe: ") + std::strerror(errno);
        return {};
    }
    const std::filesystem::path dir =
        std::filesystem::path(std::string(buffer.data(), static_cast<std::size_t>(n))).parent_path();
    return {dir / kModuleFile, (dir / LUMETRA_GUI_MODULE_DIR / kModuleFile).lexically_normal()};
}

LumetraGuiEntriesFunction OpenModule(const std::filesystem::path& file, std::string& error) {
    void* handle = ::dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        error = file.string() + " could not be loaded: " + ::dlerror();
        return nullptr;
    }
    const auto entriesOf = reinterpret_cast<LumetraGuiEntriesFunction>(::dlsym(handle, kEntriesSymbol));
    if (!entriesOf) error = file.string() + " is not a module of lumetra (" + ::dlerror() + "); reinstall lumetra";
    return entriesOf;
}

}  // namespace lumetra::gui
