#pragma once
#include <filesystem>
#include <string>

struct archive;

namespace lumetra {

// Where the problem report finds the driver's files, and how it opens its
// archive, on this platform.

// The driver keeps its logs in its own state folder (and "drive C" logs
// below it); empty when there is none.
std::filesystem::path DriverStateFolder();
// Opens the archive's file by its UTF-8 name; true when it is open.
bool OpenArchiveFile(archive* a, const std::string& path);

}  // namespace lumetra
