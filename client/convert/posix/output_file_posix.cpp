#include "convert/output_file.h"

#include <atomic>
#include <cerrno>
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

// An unnamed file is linked in, and opened by writers that take a name,
// through its /proc name; without /proc the named files are used.
bool HaveProcNames() {
    static const bool have = access("/proc/self/fd", X_OK) == 0;
    return have;
}

// Gives an unnamed file its name: from its descriptor where the kernel lets
// its opener do that (Linux 6.10 on), which spares the walk through /proc,
// else through its /proc name. Sets errno when both fail.
bool LinkUnnamed(int fd, const std::string& procName, const std::string& path) {
    static std::atomic<bool> fromDescriptor{true};
    if (fromDescriptor.load(std::memory_order_relaxed)) {
        if (linkat(fd, "", AT_FDCWD, path.c_str(), AT_EMPTY_PATH) == 0) return true;
        // Older kernels refuse it (ENOENT) unless the caller may search every folder.
        if (errno != ENOENT && errno != EPERM) return false;
        if (linkat(AT_FDCWD, procName.c_str(), AT_FDCWD, path.c_str(), AT_SYMLINK_FOLLOW) != 0) return false;
        fromDescriptor.store(false, std::memory_order_relaxed);
        return true;
    }
    return linkat(AT_FDCWD, procName.c_str(), AT_FDCWD, path.c_str(), AT_SYMLINK_FOLLOW) == 0;
}

}  // namespace

TemporaryFile::TemporaryFile(const std::string& target, bool unnamed) {
    const fs::path file(target);
    if (unnamed && HaveProcNames()) {
        const std::string dir = file.has_parent_path() ? file.parent_path().string() : ".";
        fd_ = open(dir.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0644);
        if (fd_ >= 0) {
            unnamed_ = true;
            path_ = "/proc/self/fd/" + std::to_string(fd_);
            return;
        }
    }
    std::string pattern = (file.parent_path() / ("." + file.filename().string() + ".tmp-XXXXXX")).string();
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    fd_ = mkostemp(name.data(), O_CLOEXEC);
    if (fd_ < 0) {
        error_ = SystemError("cannot create a temporary file");
        return;
    }
    // mkstemp gives 0600; outputs are ordinary files for the user's group too.
    fchmod(fd_, 0644);
    path_ = name.data();
}

TemporaryFile::~TemporaryFile() {
    Close();
    if (!unnamed_ && !handedOver_ && !path_.empty()) unlink(path_.c_str());
}

bool TemporaryFile::Write(std::string_view bytes, std::string& error) {
    while (!bytes.empty()) {
        const ssize_t n = write(fd_, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            error = "cannot write the file (disk full?)";
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

bool TemporaryFile::Close() {
    if (fd_ < 0) return true;
    const int fd = fd_;
    fd_ = -1;
    return close(fd) == 0;
}

OutputResult WriteOutputFile(const std::string& path, bool replace, const FillFile& fill, std::string& error) {
    if (!replace && access(path.c_str(), F_OK) == 0) return OutputResult::Exists;
    // Replacing needs a rename, and so a name.
    TemporaryFile temporary(path, !replace);
    if (!temporary.ok()) {
        error = temporary.error_;
        return OutputResult::Failed;
    }
    if (!fill(temporary, error)) return OutputResult::Failed;
    // A link never replaces a file. The file stays open until it has its
    // name, which its /proc name needs.
    if (temporary.unnamed_) {
        if (!LinkUnnamed(temporary.fd_, temporary.path_, path)) {
            if (errno == EEXIST) return OutputResult::Exists;
            error = SystemError("cannot put the file in place");
            return OutputResult::Failed;
        }
        if (!temporary.Close()) {
            unlink(path.c_str());
            error = "cannot write the file (disk full?)";
            return OutputResult::Failed;
        }
        return OutputResult::Written;
    }
    if (!temporary.Close()) {
        error = "cannot write the file (disk full?)";
        return OutputResult::Failed;
    }
    if (replace) {
        if (std::rename(temporary.path_.c_str(), path.c_str()) != 0) {
            error = SystemError("cannot rename the temporary file");
            return OutputResult::Failed;
        }
        temporary.handedOver_ = true;
        return OutputResult::Written;
    }
    // A rename that never replaces; file systems without it get a hard link
    // (the temporary name then goes away).
    if (renameat2(AT_FDCWD, temporary.path_.c_str(), AT_FDCWD, path.c_str(), RENAME_NOREPLACE) == 0) {
        temporary.handedOver_ = true;
        return OutputResult::Written;
    }
    if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP) {
        if (errno == EEXIST) return OutputResult::Exists;
        error = SystemError("cannot put the file in place");
        return OutputResult::Failed;
    }
    if (link(temporary.path_.c_str(), path.c_str()) != 0) {
        if (errno == EEXIST) return OutputResult::Exists;
        error = SystemError("cannot put the file in place");
        return OutputResult::Failed;
    }
    return OutputResult::Written;
}

}  // namespace lumetra
