#include "app/module_file.h"

#include "shape/win32/wide_text.h"

#include <windows.h>

// Linked into lumetra.exe (client/app/CMakeLists.txt says why).
extern "C" const lumetra::gui::Entries* lumetra_gui_entries();

namespace lumetra::gui {

// The window and the pictures are part of the program itself.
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
            return {std::filesystem::path(buffer)};
        }
        buffer.resize(buffer.size() * 2);
    }
}

LumetraGuiEntriesFunction OpenModule(const std::filesystem::path&, std::string&) { return &lumetra_gui_entries; }

}  // namespace lumetra::gui
