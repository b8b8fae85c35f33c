#include "convert/output_file.h"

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

// Removes the temporary file unless it was handed over.
class TemporaryFile {
public:
    explicit TemporaryFile(const std::string& path) {
        const fs::path target(path);
        std::string pattern = (target.parent_path() / ("." + target.filename().string() + ".tmp-XXXXXX")).string();
        std::vector<char> name(pattern.begin(), pattern.end());
        name.push_back('\0');
        const int fd = mkstemp(name.data());
        if (fd < 0) {
            error_ = SystemError("cannot create a temporary file");
            return;
        }
        // mkstemp gives 0600; outputs are ordinary files for the user's group too.
        fchmod(fd, 0644);
        close(fd);
        path_ = name.data();
    }
    ~TemporaryFile() {
        if (!path_.empty()) unlink(path_.c_str());
    }
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;

    bool ok() const { return !path_.empty(); }
    const std::string& path() const { return path_; }
    const std::string& error() const { return error_; }
    void handedOver() { path_.clear(); }

private:
    std::string path_;
    std::string error_;
};

}  // namespace

OutputResult WriteOutputFile(const std::string& path, bool replace, const FillFile& write, std::string& error) {
    if (!replace && access(path.c_str(), F_OK) == 0) return OutputResult::Exists;
    TemporaryFile temporary(path);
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
    // A rename that never replaces; file systems without it get a hard link,
    // which never replaces either (the temporary name then goes away).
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
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) {
        error = SystemError("cannot open the file");
        return false;
    }
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    const bool closed = std::fclose(file) == 0;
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
