#include "shape/own_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace lumetra {

void AppendToOwnFile(const std::string& path, std::string_view bytes) {
    const int fd = open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600);
    if (fd < 0) return;
    struct stat st {};
    if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_nlink <= 1) {
        [[maybe_unused]] const ssize_t written = write(fd, bytes.data(), bytes.size());
    }
    close(fd);
}

}  // namespace lumetra
