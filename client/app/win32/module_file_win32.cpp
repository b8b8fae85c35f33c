#include "app/module_file.h"

#include "shape/utf8_path.h"
#include "shape/win32/wide_text.h"

#include <windows.h>

namespace lumetra::gui {

// Only beside the program: the installation keeps its DLLs in one folder.
std::vector<std::filesystem::path> ModuleCandidates(std::string& error) {
    std::wstring buffer(MAX_PATH, L'\0');
    for (;;) {
        const DWORD n = GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
        if (n == 0) {
            error = "the program's own path is unknown: " + SystemMessage(GetLastError());
            return {};
        }
        if (n < buffer.size()) {
            buffer.resize(n);
            break;
        }
        buffer.resize(buffer.size() * 2);
    }
    return {std::filesystem::path(buffer).parent_path() / L"lumetra-gui.dll"};
}

// Loaded by its full name; LOAD_WITH_ALTERED_SEARCH_PATH makes the loader
// look for the module's own DLLs (Qt's) in its folder first, never in the
// current folder before it.
LumetraGuiEntriesFunction OpenModule(const std::filesystem::path& file, std::string& error) {
    const HMODULE module = LoadLibraryExW(file.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
    if (!module) {
        error = Utf8FromPath(file) + " could not be loaded: " + SystemMessage(GetLastError());
        return nullptr;
    }
    const auto entriesOf =
        reinterpret_cast<LumetraGuiEntriesFunction>(reinterpret_cast<void*>(GetProcAddress(module, kEntriesSymbol)));
    if (!entriesOf) error = Utf8FromPath(file) + " is not a module of lumetra; reinstall lumetra";
    return entriesOf;
}

}  // namespace lumetra::gui
