#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <string>

#include "core/private_file.h"
#include "core/win32/wide_text.h"

namespace ondex {

// The file inherits the folder's access list (the user's own folders are
// private already); a reparse point at the path is opened as itself, never followed.
std::FILE* OpenPrivateFile(const std::string& path) {
    // Paths from the host are UTF-8.
    const std::wstring wide = Utf8ToWide(path);
    if (wide.empty()) return nullptr;
    const HANDLE h = CreateFileW(wide.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS,
                                 FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (h == INVALID_HANDLE_VALUE) return nullptr;
    const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(h), _O_WRONLY);
    if (fd < 0) {
        CloseHandle(h);
        return nullptr;
    }
    std::FILE* f = _fdopen(fd, "w");
    if (!f) _close(fd);
    return f;
}

}  // namespace ondex
