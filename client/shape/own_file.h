#pragma once
#include <string>
#include <string_view>

namespace lumetra {

// Appends bytes to path in one write, so that a line stays whole beside
// another writer. A new file is readable by the user alone. Nothing is
// written when path names no regular file of its own: a link or a second
// hard link planted at its name must not lead the bytes into another file.
void AppendToOwnFile(const std::string& path, std::string_view bytes);

}  // namespace lumetra
