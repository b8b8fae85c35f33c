#pragma once
#include <functional>
#include <string>

namespace lumetra {

// How an output reached its place.
enum class OutputResult { Written, Exists, Failed };

// Writes an output file atomically: write fills a temporary file in path's
// folder, given by a name it can open (possibly one under /proc; false with
// error when it cannot), which then takes path's name in one step. Without replace an existing path is left alone (Exists), also
// when it appears meanwhile. No temporary file stays behind, whatever happens.
using FillFile = std::function<bool(const std::string& temporaryPath, std::string& error)>;
OutputResult WriteOutputFile(const std::string& path, bool replace, const FillFile& write, std::string& error);

// Bytes to a file (no atomic step: for the temporary file of the above).
bool WriteBytes(const std::string& path, const std::string& bytes, std::string& error);

// An output of bytes already in memory.
OutputResult WriteOutputBytes(const std::string& path, bool replace, const std::string& bytes, std::string& error);

}  // namespace lumetra
