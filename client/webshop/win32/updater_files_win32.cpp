#include "webshop/update_check.h"
#include "webshop/updater_files.h"

#include "shape/utf8_path.h"
#include "shape/win32/wide_text.h"

#include <windows.h>

#include <filesystem>
#include <random>

namespace lumetra::webshop {
namespace {

// One argument as the program's C runtime splits the command line again:
// quoted, with backslashes doubled where a quote follows them.
std::wstring Quoted(const std::wstring& argument) {
    std::wstring out = L"\"";
    std::size_t backslashes = 0;
    for (const wchar_t c : argument) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        out.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
        backslashes = 0;
        out.push_back(c);
    }
    out.append(backslashes * 2, L'\\');
    out.push_back(L'"');
    return out;
}

}  // namespace

std::FILE* OpenForWriting(const std::string& path) { return _wfopen(WideFromUtf8(path).c_str(), L"wbN"); }

bool WithFileBytes(const std::string& path, const std::function<bool(std::string_view)>& check, std::string& why) {
    const HANDLE file = CreateFileW(WideFromUtf8(path).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
    LARGE_INTEGER size{};
    if (file == INVALID_HANDLE_VALUE || !GetFileSizeEx(file, &size)) {
        why = path + ": cannot be read: " + SystemMessage(GetLastError());
        if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
        return false;
    }
    if (size.QuadPart == 0) {
        CloseHandle(file);
        return check({});
    }
    const HANDLE mapping = CreateFileMappingW(file, nullptr, PAGE_READONLY, 0, 0, nullptr);
    const void* view = mapping ? MapViewOfFile(mapping, FILE_MAP_READ, 0, 0, 0) : nullptr;
    if (!view) why = path + ": cannot be mapped: " + SystemMessage(GetLastError());
    if (mapping) CloseHandle(mapping);
    CloseHandle(file);
    if (!view) return false;
    const bool good = check(std::string_view(static_cast<const char*>(view), static_cast<std::size_t>(size.QuadPart)));
    UnmapViewOfFile(view);
    return good;
}

// Windows runs what the user may read; the folder is the user's own.
bool MakeOwnerProgram(const std::string&, std::string&) { return true; }

// A new folder below the user's temporary folder, which is the user's own.
std::string MakePrivateDirectory(std::string* why) {
    wchar_t temp[MAX_PATH + 1];
    const DWORD n = GetTempPathW(MAX_PATH + 1, temp);
    if (n == 0 || n > MAX_PATH) {
        if (why) *why = "no temporary folder: " + SystemMessage(GetLastError());
        return {};
    }
    std::random_device random;
    for (int attempt = 0; attempt < 100; ++attempt) {
        wchar_t name[32];
        std::swprintf(name, 32, L"lumetra-update-%06x", static_cast<unsigned>(random()) & 0xFFFFFFu);
        const std::wstring dir = std::wstring(temp, n) + name;
        if (CreateDirectoryW(dir.c_str(), nullptr)) return Utf8FromWide(dir);
        if (GetLastError() != ERROR_ALREADY_EXISTS) break;
    }
    if (why) *why = "no private temporary directory: " + SystemMessage(GetLastError());
    return {};
}

// Started by its full name with CreateProcessW: no shell and no search of
// PATH or the current folder; in its own folder.
bool StartUpdater(const std::string& updaterPath, const std::string& programDir, std::string* why) {
    const std::wstring program = WideFromUtf8(updaterPath);
    std::wstring commandLine = Quoted(program);
    for (const std::string& a : UpdaterArguments(programDir)) commandLine += L" " + Quoted(WideFromUtf8(a));
    const std::wstring dir = PathFromUtf8(updaterPath).parent_path().native();
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                        dir.empty() ? nullptr : dir.c_str(), &startup, &process)) {
        if (why) *why = updaterPath + ": cannot be started: " + SystemMessage(GetLastError());
        return false;
    }
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return true;
}

}  // namespace lumetra::webshop
