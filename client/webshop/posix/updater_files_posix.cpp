#include "webshop/update_check.h"
#include "webshop/updater_files.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

extern char** environ;

namespace lumetra::webshop {

std::FILE* OpenForWriting(const std::string& path) { return std::fopen(path.c_str(), "wb"); }

bool WithFileBytes(const std::string& path, const std::function<bool(std::string_view)>& check, std::string& why) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    struct stat st {};
    if (fd < 0 || ::fstat(fd, &st) != 0) {
        why = path + ": cannot be read: " + std::strerror(errno);
        if (fd >= 0) ::close(fd);
        return false;
    }
    const auto size = static_cast<std::size_t>(st.st_size);
    void* mapped = size > 0 ? ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0) : nullptr;
    ::close(fd);
    if (mapped == MAP_FAILED) {
        why = path + ": cannot be mapped: " + std::strerror(errno);
        return false;
    }
    const bool good = check(std::string_view(static_cast<const char*>(mapped), mapped ? size : 0));
    if (mapped) ::munmap(mapped, size);
    return good;
}

bool MakeOwnerProgram(const std::string& path, std::string& why) {
    if (::chmod(path.c_str(), 0700) == 0) return true;
    why = std::strerror(errno);
    return false;
}

std::string MakePrivateDirectory(std::string* why) {
    std::string tmpl = (std::filesystem::temp_directory_path() / "lumetra-update-XXXXXX").string();
    if (!mkdtemp(tmpl.data())) {
        if (why) *why = std::string("no private temporary directory: ") + std::strerror(errno);
        return {};
    }
    return tmpl;
}

// Started without a shell, in its own folder.
bool StartUpdater(const std::string& updaterPath, const std::string& programDir, std::string* why) {
    if (::chmod(updaterPath.c_str(), 0700) != 0) {
        if (why) *why = updaterPath + ": " + std::strerror(errno);
        return false;
    }
    std::vector<std::string> args = UpdaterArguments(programDir);
    args.insert(args.begin(), updaterPath);
    std::vector<char*> argv;
    argv.reserve(args.size() + 1);
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    const std::string dir = std::filesystem::path(updaterPath).parent_path().string();
    posix_spawn_file_actions_addchdir_np(&actions, dir.c_str());
    pid_t pid = 0;
    const int rc = posix_spawn(&pid, updaterPath.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) {
        if (why) *why = updaterPath + ": cannot be started: " + std::strerror(rc);
        return false;
    }
    return true;
}

}  // namespace lumetra::webshop
