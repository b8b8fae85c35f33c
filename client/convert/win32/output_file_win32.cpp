#include "convert/output_file.h"

#include "shape/utf8_path.h"
#include "shape/win32/wide_text.h"

#include <windows.h>

#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <random>

namespace lumetra {
namespace fs = std::filesystem;

// Windows has no unnamed files: the temporary file is a named one beside the
// output (".name.tmp-XXXXXX"), removed unless it took the output's name.
TemporaryFile::TemporaryFile(const std::string& target, bool) {
    const fs::path file = PathFromUtf8(target);
    std::random_device random;
    int lastError = 0;
    for (int attempt = 0; attempt < 100 && fd_ < 0; ++attempt) {
        wchar_t suffix[16];
        std::swprintf(suffix, 16, L"%06x", static_cast<unsigned>(random()) & 0xFFFFFFu);
        const fs::path name = file.parent_path() / (L"." + file.filename().native() + L".tmp-" + suffix);
        fd_ = _wopen(name.c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY | _O_NOINHERIT, _S_IREAD | _S_IWRITE);
        lastError = errno;
        if (fd_ >= 0) path_ = Utf8FromPath(name);
        if (fd_ < 0 && lastError != EEXIST) break;
    }
    if (fd_ < 0) error_ = std::string("cannot create a temporary file: ") + std::strerror(lastError);
}

TemporaryFile::~TemporaryFile() {
    Close();
    if (!handedOver_ && !path_.empty()) _wunlink(WideFromUtf8(path_).c_str());
}

bool TemporaryFile::Write(std::string_view bytes, std::string& error) {
    while (!bytes.empty()) {
        const unsigned chunk = static_cast<unsigned>(std::min<std::size_t>(bytes.size(), 1u << 30));
        const int n = _write(fd_, bytes.data(), chunk);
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
    return _close(fd) == 0;
}

OutputResult WriteOutputFile(const std::string& path, bool replace, const FillFile& fill, std::string& error) {
    std::error_code ec;
    if (!replace && fs::exists(PathFromUtf8(path), ec)) return OutputResult::Exists;
    TemporaryFile temporary(path, false);
    if (!temporary.ok()) {
        error = temporary.error_;
        return OutputResult::Failed;
    }
    if (!fill(temporary, error)) return OutputResult::Failed;
    if (!temporary.Close()) {
        error = "cannot write the file (disk full?)";
        return OutputResult::Failed;
    }
    // Without MOVEFILE_REPLACE_EXISTING the move fails on a file that
    // appeared meanwhile: an existing output is never replaced.
    const DWORD flags = MOVEFILE_WRITE_THROUGH | (replace ? MOVEFILE_REPLACE_EXISTING : 0);
    if (!MoveFileExW(WideFromUtf8(temporary.path_).c_str(), WideFromUtf8(path).c_str(), flags)) {
        const DWORD code = GetLastError();
        if (!replace && (code == ERROR_ALREADY_EXISTS || code == ERROR_FILE_EXISTS)) return OutputResult::Exists;
        error = "cannot put the file in place: " + SystemMessage(code);
        return OutputResult::Failed;
    }
    temporary.handedOver_ = true;
    return OutputResult::Written;
}

}  // namespace lumetra
