/*
 * Opens a file read-only on POSIX, closed again on destruction, and appends its bytes to a string
 * in chunks of at most 64 KB until the wanted length or the end of the file is reached.
 */
#include "sources/input_file.h"

#include <algorithm>
#include <cerrno>

#include <fcntl.h>
#include <unistd.h>

namespace lumetra {

InputFile::InputFile(const std::string& path) : fd_(open(path.c_str(), O_RDONLY | O_CLOEXEC)) {}

InputFile::~InputFile() {
    if (fd_ >= 0) close(fd_);
}

bool InputFile::ReadUpTo(std::string& bytes, std::size_t want, bool& atEnd) const {
    char buffer[65536];
    while (bytes.size() < want) {
        const ssize_t n = read(fd_, buffer, std::min(sizeof buffer, want - bytes.size()));
        // A read interrupted by a signal is retried instead of being reported as a failure.
        if (n < 0 && errno == EINTR) continue;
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
