#pragma once
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

namespace ondex {

// Paths are UTF-8 on every platform.

// Where the driver's files live. BRELOONDEX_HOME, when set, holds all of them
// (a portable or test setup). Otherwise the files service staff put in place
// (the configuration file, marker switches, stored inputs) are read from the
// configuration folder, and the logs and data copies the driver writes go to
// the state folder:
//   Linux    $XDG_CONFIG_HOME/BreloOndex (~/.config/BreloOndex) and
//            $XDG_STATE_HOME/BreloOndex (~/.local/state/BreloOndex); without
//            HOME the home folder is the user's entry in the password database.
//   Windows  %ProgramData%\BreloOndex, which only administrators may write
//            (the installer makes it so), and %LOCALAPPDATA%\BreloOndex.
// Never the host's current directory nor the root of a drive: any user may
// write there, and a file dropped there would steer every trace. When a
// folder cannot be found, its paths are empty, nothing is read or written,
// and Start refuses (MissingFoldersText).
std::string ConfigDirectory();
std::string StateDirectory();
// Empty when both folders are known; else a sentence for the host saying
// what is missing and how to mend it.
std::string MissingFoldersText();
// A file in the configuration folder.
std::string ConfigPath(std::string_view name);
// A file in the state folder, which is created when missing.
std::string StatePath(std::string_view name);

// Files the driver's protocols name on drive C. The configuration file there
// is read from the configuration folder, and the logs written there go to the
// folder "drive_c" in the state folder (created when missing). The variable
// BRELOONDEX_DRIVE_C, when set, names one folder for both (tests, scripts).
// Both paths are empty when the folder is not known.
std::string DriveCPath(std::string_view name);
std::string DriveCLogPath(std::string_view name);

// Creates the folder and its missing parents, readable by the user alone on
// Linux (0700); true when it is a folder afterwards.
bool MakePrivateFolder(const std::string& dir);

// A marker file counts when it is a regular file that can be opened for
// reading; it is closed again at once. A read-only marker counts too.
bool MarkerPresent(const std::string& path);
// Up to `limit` bytes from the start of a regular file; none when it cannot
// be opened or is no regular file. Text mode reads CR LF as LF on Windows.
enum class ReadMode { Text, Binary };
std::optional<std::string> ReadFileStart(const std::string& path, std::size_t limit, ReadMode mode = ReadMode::Text);

// The files the driver writes. On Linux none of them follows a link planted
// at its name, a new file is made readable by the user alone (0600), and a
// file with a second hard link or of another kind (a folder, a FIFO) is left
// alone. An empty path (no home folder) writes nothing.
// Writes the bytes to the file, replacing it whole: on Linux through a
// temporary file beside it that is renamed over it. False when it cannot.
bool WriteWholeFile(const std::string& path, std::string_view bytes);
// Appends the bytes; the file is created when missing. Returns false on failure.
bool AppendToFile(const std::string& path, std::string_view bytes);
// The file opened for appending (created when missing), or null.
std::FILE* OpenForAppend(const std::string& path);

}  // namespace ondex
