#pragma once
#include <string>
#include <string_view>

namespace lumetra {

// The Windows interface takes names and texts as UTF-16; the client keeps
// them as UTF-8. Invalid sequences become U+FFFD rather than failing.
std::wstring WideFromUtf8(std::string_view utf8);
std::string Utf8FromWide(std::wstring_view wide);
// The system's message for an error code (GetLastError), in UTF-8, without
// the trailing line end.
std::string SystemMessage(unsigned long code);

}  // namespace lumetra
