#include <windows.h>
// After windows.h:
#include <knownfolders.h>
#include <shlobj.h>

#include <vector>

#include "core/environment.h"
#include "core/files.h"
#include "core/win32/wide_text.h"

namespace ondex {

std::string FolderFromEnvironment(const char* name) {
    const std::wstring wideName = Utf8ToWide(name);
    std::vector<wchar_t> value(256);
    for (;;) {
        const DWORD n = GetEnvironmentVariableW(wideName.c_str(), value.data(), static_cast<DWORD>(value.size()));
        if (n == 0) return "";
        if (n < value.size()) {
            std::wstring v(value.data(), n);
            // "C:\" keeps its separator; Windows takes either kind.
            while (v.size() > 3 && (v.back() == L'\\' || v.back() == L'/')) v.pop_back();
            return WideToUtf8(v);
        }
        value.resize(n);
    }
}

namespace {
// "<known folder>\BreloOndex", or "" when Windows cannot say where it is.
std::string BelowKnownFolder(REFKNOWNFOLDERID id) {
    PWSTR path = nullptr;
    const HRESULT result = SHGetKnownFolderPath(id, KF_FLAG_DEFAULT, nullptr, &path);
    std::wstring folder = SUCCEEDED(result) && path ? path : L"";
    CoTaskMemFree(path);
    return folder.empty() ? "" : WideToUtf8(folder) + "\\BreloOndex";
}

std::string Folder(REFKNOWNFOLDERID id) {
    if (std::string home = FolderFromEnvironment("BRELOONDEX_HOME"); !home.empty()) return home;
    return BelowKnownFolder(id);
}
}  // namespace

// What service staff put in place sits where only administrators write; what
// the driver writes, in the user's own local folder.
std::string ConfigDirectory() { return Folder(FOLDERID_ProgramData); }
std::string StateDirectory() { return Folder(FOLDERID_LocalAppData); }

std::string MissingFoldersText() {
    if (!ConfigDirectory().empty() && !StateDirectory().empty()) return "";
    return "No folder for the driver's files: Windows names no ProgramData or LocalAppData folder. "
           "Set BRELOONDEX_HOME to a folder for the driver's files.";
}

}  // namespace ondex
