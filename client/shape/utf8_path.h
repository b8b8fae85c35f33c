#pragma once
#include <filesystem>
#include <string>
#include <string_view>

namespace lumetra {

// File names are UTF-8 text inside the client. std::filesystem::path's own
// conversions from and to std::string use the system's narrow code page,
// which on Windows is not UTF-8 (a name with umlauts would be lost): every
// name crosses between the two through these.
std::filesystem::path PathFromUtf8(std::string_view utf8);
std::string Utf8FromPath(const std::filesystem::path& path);

}  // namespace lumetra
