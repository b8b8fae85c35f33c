#pragma once
#include <string>
#include <string_view>

namespace lumetra::webshop {

// Windows-1252, the encoding of the shops' settings files, to and from UTF-8.
// The five bytes that the code page leaves unassigned map to the C1 controls
// of the same value, so every byte survives the round trip; characters that
// the code page cannot hold (and invalid UTF-8) become "?".
std::string Cp1252ToUtf8(std::string_view text);
std::string Utf8ToCp1252(std::string_view text);

}  // namespace lumetra::webshop
