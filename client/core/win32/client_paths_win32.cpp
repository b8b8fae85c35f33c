#include "core/client_paths_platform.h"

#include "shape/utf8_path.h"
#include "shape/win32/wide_text.h"

#include <windows.h>

#include <filesystem>
#include <system_error>
#include <vector>

namespace lumetra {
namespace {

namespace fs = std::filesystem;

bool Set(const char* value) { return value && *value; }

// The variable's value in UTF-8 (never through the ANSI code page); null
// when unset.
const char* Variable(const wchar_t* name, std::string& storage) {
    const DWORD size = GetEnvironmentVariableW(name, nullptr, 0);
    if (size == 0) return nullptr;
    std::wstring value(size, L'\0');
    const DWORD n = GetEnvironmentVariableW(name, value.data(), size);
    value.resize(n);
    storage = Utf8FromWide(value);
    return storage.c_str();
}

std::string Below(const char* variable, const char* fallback) {
    std::string dir = Set(variable) ? variable : fallback;
    while (dir.size() > 1 && (dir.back() == '\\' || dir.back() == '/')) dir.pop_back();
    return dir + "\\Lumetra";
}

}  // namespace

// Settings roam with the user (%APPDATA%); the log stays on the PC
// (%LOCALAPPDATA%).
ClientPaths DefaultClientFolders(const PathEnvironment& env) {
    const char* local = Set(env.localAppData) ? env.localAppData : env.appData;
    return {Below(env.appData, "."), Below(local, ".")};
}

// A new folder below the user's profile inherits the profile's permissions:
// the user's own (and the administrators' and the system's).
void MakePrivateFolder(const std::string& dir) {
    std::error_code ec;
    const fs::path folder = PathFromUtf8(dir);
    if (fs::exists(folder, ec)) return;
    fs::create_directories(folder, ec);
}

std::string ProgramDirectory() {
    std::vector<wchar_t> buffer(MAX_PATH);
    for (;;) {
        const DWORD n = GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
        if (n == 0) return ".";
        if (n < buffer.size()) return Utf8FromPath(fs::path(std::wstring(buffer.data(), n)).parent_path());
        buffer.resize(buffer.size() * 2);
    }
}

PathEnvironment ProcessPathEnvironment() {
    static std::string lumetraHome, appData, localAppData;
    PathEnvironment env;
    env.lumetraHome = Variable(L"LUMETRA_HOME", lumetraHome);
    env.appData = Variable(L"APPDATA", appData);
    env.localAppData = Variable(L"LOCALAPPDATA", localAppData);
    env.programDir = ProgramDirectory();
    return env;
}

}  // namespace lumetra
