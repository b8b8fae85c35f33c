#pragma once
#include <string>

namespace ondex {

// The operating system's short description of an error number (errno on
// POSIX, a Win32 or Winsock error on Windows), such as "Permission denied",
// in the language of the process's locale. UTF-8 on Windows; on POSIX the
// locale's encoding.
std::string SystemErrorText(int error);

}  // namespace ondex
