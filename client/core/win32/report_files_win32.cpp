#include "core/report_files.h"

#include "shape/win32/wide_text.h"

#include <windows.h>

#include <archive.h>

namespace lumetra {
namespace {

std::wstring Variable(const wchar_t* name) {
    const DWORD size = GetEnvironmentVariableW(name, nullptr, 0);
    if (size == 0) return {};
    std::wstring value(size, L'\0');
    value.resize(GetEnvironmentVariableW(name, value.data(), size));
    return value;
}

}  // namespace

// BRELOONDEX_HOME, else what the driver writes: %LOCALAPPDATA%\BreloOndex.
std::filesystem::path DriverStateFolder() {
    if (const std::wstring home = Variable(L"BRELOONDEX_HOME"); !home.empty()) return home;
    if (const std::wstring local = Variable(L"LOCALAPPDATA"); !local.empty()) return std::filesystem::path(local) / L"BreloOndex";
    return {};
}

bool OpenArchiveFile(archive* a, const std::string& path) {
    return archive_write_open_filename_w(a, WideFromUtf8(path).c_str()) == ARCHIVE_OK;
}

}  // namespace lumetra
