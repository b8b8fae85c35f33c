#pragma once
#include <string>
#include <string_view>

namespace ondex {

// The directory that stands for the root of drive C: the value of
// BRELOONDEX_DRIVE_C when set, else on Linux $XDG_CONFIG_HOME/BreloOndex (or
// ~/.config/BreloOndex) and on Windows the drive "C:" itself. The returned
// path ends without a separator.
std::string DriveCDirectory();
// A file in that directory ("c:\name").
std::string DriveCPath(std::string_view name);

// A marker file counts when it can be opened for reading and writing
// (it must exist); it is closed again at once.
bool MarkerPresent(const std::string& path);

// Writes the bytes to the file, replacing it; false when it cannot be written.
bool WriteWholeFile(const std::string& path, std::string_view bytes);
// Appends the bytes; the file is created when missing. Returns false on failure.
bool AppendToFile(const std::string& path, std::string_view bytes);

}  // namespace ondex
