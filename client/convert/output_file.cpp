#include "convert/output_file.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace lumetra {
namespace fs = std::filesystem;
namespace {

std::string SystemError(const char* what) { return std::string(what) + ": " + std::strerror(errno); }

// The file an output is written to before it takes its name. Where the file
// system has unnamed files (O_TMPFILE), it is one in the output's folder,
// written through its /proc name: nothing half written is ever visible, and
// nothing is left behind even when the process dies. Elsewhere it is a named
// file beside the output, removed unless it was handed over.
class TemporaryFile {
public:
    TemporaryFile(const std::string& path, bool unnamed) {
        const fs::path target(path);
        if (unnamed) {
            const std::string dir = target.has_parent_path() ? target.parent_path().string() : ".";
            fd_ = open(dir.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0644);
            if (fd_ >= 0) {
                path_ = "/proc/self/fd/" + std::to_string(fd_);
                if (access(path_.c_str(), W_OK) == 0) return;
                close(fd_);  // no /proc: its name cannot be opened
                fd_ = -1;
            }
        }
        std::string pattern = (target.parent_path() / ("." + target.filename().string() + ".tmp-XXXXXX")).string();
        std::vector<char> name(pattern.begin(), pattern.end());
        name.push_back('\0');
        const int fd = mkstemp(name.data());
        if (fd < 0) {
            path_.clear();
            error_ = SystemError("cannot create a temporary file");
            return;
        }
        // mkstemp gives 0600; outputs are ordinary files for the user's group too.
        fchmod(fd, 0644);
        close(fd);
        path_ = name.data();
    }
    ~TemporaryFile() {
        if (fd_ >= 0) {
            close(fd_);
        } else if (!path_.empty()) {
            unlink(path_.c_str());
        }
    }
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;

    bool ok() const { return !path_.empty(); }
    bool unnamed() const { return fd_ >= 0; }
    const std::string& path() const { return path_; }
    const std::string& error() const { return error_; }
    void handedOver() {
        if (fd_ < 0) path_.clear();
    }

private:
    int fd_ = -1;
    std::string path_;
    std::string error_;
};

}  // namespace

OutputResult WriteOutputFile(const std::string& path, bool replace, const FillFile& write, std::string& error) {
    if (!replace && access(path.c_str(), F_OK) == 0) return OutputResult::Exists;
    // Replacing needs a rename, and so a name.
    TemporaryFile temporary(path, !replace);
    if (!temporary.ok()) {
        error = temporary.error();
        return OutputResult::Failed;
    }
    if (!write(temporary.path(), error)) return OutputResult::Failed;
    if (replace) {
        if (std::rename(temporary.path().c_str(), path.c_str()) != 0) {
            error = SystemError("cannot rename the temporary file");
            return OutputResult::Failed;
        }
        temporary.handedOver();
        return OutputResult::Written;
    }
    // A link never replaces a file.
    if (temporary.unnamed()) {
        if (linkat(AT_FDCWD, temporary.path().c_str(), AT_FDCWD, path.c_str(), AT_SYMLINK_FOLLOW) == 0) {
            return OutputResult::Written;
        }
        if (errno == EEXIST) return OutputResult::Exists;
        error = SystemError("cannot put the file in place");
        return OutputResult::Failed;
    }
    // A rename that never replaces; file systems without it get a hard link
    // (the temporary name then goes away).
    if (renameat2(AT_FDCWD, temporary.path().c_str(), AT_FDCWD, path.c_str(), RENAME_NOREPLACE) == 0) {
        temporary.handedOver();
        return OutputResult::Written;
    }
    if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP) {
        if (errno == EEXIST) return OutputResult::Exists;
        error = SystemError("cannot put the file in place");
        return OutputResult::Failed;
    }
    if (link(temporary.path().c_str(), path.c_str()) != 0) {
        if (errno == EEXIST) return OutputResult::Exists;
        error = SystemError("cannot put the file in place");
        return OutputResult::Failed;
    }
    return OutputResult::Written;
}

bool WriteBytes(const std::string& path, const std::string& bytes, std::string& error) {
    // Opened without O_TRUNC: truncating makes some file systems (ext4)
    // write the file out at close, which costs a disk round trip per output.
    // The temporary file is new and empty; a longer file is cut after writing.
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) {
        error = SystemError("cannot open the file");
        return false;
    }
    const char* data = bytes.data();
    std::size_t left = bytes.size();
    bool written = true;
    while (left > 0) {
        const ssize_t n = write(fd, data, left);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            written = false;
            break;
        }
        data += n;
        left -= static_cast<std::size_t>(n);
    }
    struct stat status {};
    if (written && fstat(fd, &status) == 0 && static_cast<std::uintmax_t>(status.st_size) > bytes.size()) {
        written = ftruncate(fd, static_cast<off_t>(bytes.size())) == 0;
    }
    const bool closed = close(fd) == 0;
    if (!written || !closed) {
        error = "cannot write the file (disk full?)";
        return false;
    }
    return true;
}

OutputResult WriteOutputBytes(const std::string& path, bool replace, const std::string& bytes, std::string& error) {
    return WriteOutputFile(
        path, replace,
        [&bytes](const std::string& temporaryPath, std::string& why) { return WriteBytes(temporaryPath, bytes, why); }, error);
}

}  // namespace lumetra
