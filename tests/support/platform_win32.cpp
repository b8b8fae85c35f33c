#include <windows.h>

#include <cstdlib>
#include <string>

#include "support/platform.h"

namespace ondex::test {

namespace {
// Tests name folders in UTF-8; the ANSI code page would garble an umlaut.
std::wstring Wide(const std::string& utf8) {
    const int n = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    std::wstring out(static_cast<std::size_t>(n > 0 ? n : 0), L'\0');
    if (n > 0) MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), out.data(), n);
    return out;
}
}  // namespace

void SetEnv(const std::string& name, const std::string& value) { _wputenv_s(Wide(name).c_str(), Wide(value).c_str()); }
// An empty value removes the variable.
void UnsetEnv(const std::string& name) { _wputenv_s(Wide(name).c_str(), L""); }

bool WakeupSet(int, void* handle, int timeoutMs) {
    return WaitForSingleObject(handle, static_cast<DWORD>(timeoutMs)) == WAIT_OBJECT_0;
}

void* LoadedSymbol(const std::string& library, const char* name) {
    HMODULE handle = GetModuleHandleA(library.c_str());
    return handle ? reinterpret_cast<void*>(GetProcAddress(handle, name)) : nullptr;
}

std::string ProgramFolder() {
    char path[MAX_PATH] = {};
    const DWORD n = GetModuleFileNameA(nullptr, path, MAX_PATH);
    std::string folder(path, n);
    return folder.substr(0, folder.find_last_of("\\/"));
}

}  // namespace ondex::test
