#pragma once
#include <functional>
#include <string>
#include <string_view>

namespace lumetra {

// How an output reached its place.
enum class OutputResult { Written, Exists, Failed };

// The file an output is written to before it takes its name. Where the file
// system has unnamed files (O_TMPFILE), it is one in the output's folder:
// nothing half written is ever visible, and nothing is left behind even when
// the process dies. Elsewhere it is a named file beside the output, removed
// unless it was handed over.
class TemporaryFile {
public:
    TemporaryFile(const std::string& target, bool unnamed);
    ~TemporaryFile();
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;

    // A name the file can be opened by for writing (one under /proc for an
    // unnamed file), for writers that take a name.
    const std::string& path() const { return path_; }
    // Writes bytes at the file's current end; false with the reason when not all were written.
    bool Write(std::string_view bytes, std::string& error);

private:
    friend OutputResult WriteOutputFile(const std::string&, bool, const std::function<bool(TemporaryFile&, std::string&)>&,
                                        std::string&);
    bool ok() const { return fd_ >= 0; }
    bool Close();

    int fd_ = -1;
    bool unnamed_ = false;
    bool handedOver_ = false;
    std::string path_;
    std::string error_;
};

// Writes an output file atomically: fill writes the temporary file in path's
// folder (false with error when it cannot), which then takes path's name in
// one step. Without replace an existing path is left alone (Exists), also
// when it appears meanwhile; fill is then not called when the path exists
// beforehand. No temporary file stays behind, whatever happens.
using FillFile = std::function<bool(TemporaryFile& file, std::string& error)>;
OutputResult WriteOutputFile(const std::string& path, bool replace, const FillFile& fill, std::string& error);

// An output of bytes already in memory.
OutputResult WriteOutputBytes(const std::string& path, bool replace, std::string_view bytes, std::string& error);

}  // namespace lumetra
