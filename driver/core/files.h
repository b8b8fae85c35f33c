#pragma once
#include <string>
#include <string_view>

namespace ondex {

// Where the driver's files live. BRELOONDEX_HOME, when set, holds all of them
// (a portable or test setup). Otherwise, on Linux, the files service staff put
// in place (marker switches, stored inputs) are read from the configuration
// folder $XDG_CONFIG_HOME/BreloOndex (~/.config/BreloOndex), and the logs and
// data copies the driver writes go to the state folder $XDG_STATE_HOME/BreloOndex
// (~/.local/state/BreloOndex), never to the host's current directory. On
// Windows both are the current directory, as hosts there expect.
std::string ConfigDirectory();
std::string StateDirectory();
// A file in the configuration folder.
std::string ConfigPath(std::string_view name);
// A file in the state folder, which is created when missing.
std::string StatePath(std::string_view name);

// The directory that stands for the root of drive C, where the configuration
// file is read: the value of BRELOONDEX_DRIVE_C when set, else on Linux the
// configuration folder and on Windows the drive "C:" itself. The returned path
// ends without a separator.
std::string DriveCDirectory();
// A file in that directory ("c:\name").
std::string DriveCPath(std::string_view name);
// Where a log the driver writes to "c:\name" goes: DriveCPath, except on Linux
// without BRELOONDEX_DRIVE_C, where the configuration folder is no place for
// logs: "drive_c" in the state folder (created when missing).
std::string DriveCLogPath(std::string_view name);

// A marker file counts when it can be opened for reading and writing
// (it must exist); it is closed again at once.
bool MarkerPresent(const std::string& path);

// Writes the bytes to the file, replacing it; false when it cannot be written.
bool WriteWholeFile(const std::string& path, std::string_view bytes);
// Appends the bytes; the file is created when missing. Returns false on failure.
bool AppendToFile(const std::string& path, std::string_view bytes);

}  // namespace ondex
