#include "shape/utf8_path.h"

namespace lumetra {

// File names are bytes here; UTF-8 is what the user's locale gives them.
std::filesystem::path PathFromUtf8(std::string_view utf8) { return std::filesystem::path(std::string(utf8)); }

std::string Utf8FromPath(const std::filesystem::path& path) { return path.string(); }

}  // namespace lumetra
