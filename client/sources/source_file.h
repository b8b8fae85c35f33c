#pragma once
#include "shape/reason.h"

#include <cstdint>
#include <string>

namespace lumetra {

// Bounds of the files that the import reads whole. OMA shape files are well
// under 1 MB. A lab export line holds a radius string of up to 3 KB and a few
// order fields, so the list's 10,000 orders fit in about 40 MB.
inline constexpr std::uintmax_t kMaxOmaFileBytes = 16u * 1024 * 1024;
inline constexpr std::uintmax_t kMaxLabExportBytes = 64u * 1024 * 1024;

// Empty when path names a regular file (after symbolic links) of at most
// maxBytes, whose size then goes to size when given; otherwise why not: "no
// such file", "not a regular file" (a directory, FIFO, device or socket), or
// the size against the bound.
Reason CheckSourceFile(const std::string& path, std::uintmax_t maxBytes, std::uintmax_t* size = nullptr);

// The whole file's bytes after CheckSourceFile; error says why not. The read
// stops at maxBytes even when the file grows meanwhile. bytes is allocated
// once, for the file's size plus at most spare bytes (for a caller that
// makes the text longer in place).
bool ReadWholeFile(const std::string& path, std::uintmax_t maxBytes, std::string& bytes, Reason& error, std::uintmax_t spare = 0);

// name inside dir: the exact name when it exists, else the first entry whose
// name equals it without regard to case (tables copied from other systems
// keep their upper-case names). Empty when there is none.
std::string FindInDirectory(const std::string& dir, const std::string& name);

}  // namespace lumetra
