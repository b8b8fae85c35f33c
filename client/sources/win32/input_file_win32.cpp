/*
 * Opens a file on Windows through its UTF-16 name: read-only, in binary mode and not inherited by
 * child processes. It appends the file's bytes in chunks of at most 64 KB until the wanted length
 * or the end of the file is reached.
 */
#include "sources/input_file.h"

#include "shape/win32/wide_text.h"

#include <fcntl.h>
#include <io.h>

#include <algorithm>

namespace lumetra {

InputFile::InputFile(const std::string& path) : fd_(_wopen(WideFromUtf8(path).c_str(), _O_RDONLY | _O_BINARY | _O_NOINHERIT)) {}

InputFile::~InputFile() {
    if (fd_ >= 0) _close(fd_);
}

bool InputFile::ReadUpTo(std::string& bytes, std::size_t want, bool& atEnd) const {
    char buffer[65536];
    while (bytes.size() < want) {
        const int n = _read(fd_, buffer, static_cast<unsigned>(std::min(sizeof buffer, want - bytes.size())));
        if (n < 0) return false;
        if (n == 0) {
            atEnd = true;
            return true;
        }
        bytes.append(buffer, static_cast<std::size_t>(n));
    }
    return true;
}

}  // namespace lumetra
