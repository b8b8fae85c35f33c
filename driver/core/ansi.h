#pragma once
#include <cstddef>
#include <string>
#include <string_view>

namespace ondex {

// 8-bit text inside the driver is Windows-1252; the host sees UTF-8.
std::string AnsiToUtf8(std::string_view ansi);
// Characters without a Windows-1252 form become '?'; malformed UTF-8 bytes too.
std::string Utf8ToAnsi(std::string_view utf8);
// The length Utf8ToAnsi would give, without building the text.
std::size_t Utf8ToAnsiLength(std::string_view utf8);
// UTF-16LE bytes (an odd trailing byte is dropped, unpaired surrogates become
// U+FFFD) to UTF-8.
std::string Utf16LeToUtf8(std::string_view bytes);

}  // namespace ondex
