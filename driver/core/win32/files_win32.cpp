#include <windows.h>

#include <cstdio>
#include <filesystem>
#include <system_error>

#include "core/files.h"
#include "core/win32/wide_text.h"

namespace ondex {

namespace {
// The path as Windows takes it: UTF-16, never through the ANSI code page.
std::filesystem::path NativePath(const std::string& utf8) { return std::filesystem::path(Utf8ToWide(utf8)); }

std::FILE* Open(const std::string& path, const wchar_t* mode) {
    if (path.empty()) return nullptr;
    return _wfopen(Utf8ToWide(path).c_str(), mode);
}

bool RegularFile(const std::string& path) {
    std::error_code ec;
    return !path.empty() && std::filesystem::is_regular_file(NativePath(path), ec);
}
}  // namespace

// The new folder inherits the access list of the folder it is made in: the
// user's own below LocalAppData, the administrators' below ProgramData.
bool MakePrivateFolder(const std::string& dir) {
    if (dir.empty()) return false;
    std::error_code ec;
    std::filesystem::create_directories(NativePath(dir), ec);
    return std::filesystem::is_directory(NativePath(dir), ec);
}

bool MarkerPresent(const std::string& path) {
    if (!RegularFile(path)) return false;
    std::FILE* f = Open(path, L"r");
    if (!f) return false;
    std::fclose(f);
    return true;
}

std::optional<std::string> ReadFileStart(const std::string& path, std::size_t limit, ReadMode mode) {
    if (!RegularFile(path)) return std::nullopt;
    std::FILE* f = Open(path, mode == ReadMode::Binary ? L"rb" : L"r");
    if (!f) return std::nullopt;
    std::string data(limit, '\0');
    data.resize(std::fread(data.data(), 1, limit, f));
    std::fclose(f);
    return data;
}

bool WriteWholeFile(const std::string& path, std::string_view bytes) {
    std::FILE* f = Open(path, L"w+b");
    if (!f) return false;
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    ok = std::fclose(f) == 0 && ok;
    return ok;
}

std::FILE* OpenForAppend(const std::string& path) { return Open(path, L"ab+"); }

}  // namespace ondex
