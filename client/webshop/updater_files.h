#pragma once
#include <cstdio>
#include <functional>
#include <string>
#include <string_view>

namespace lumetra::webshop {

// The updater's files as the platform handles them (update_check.cpp keeps
// the rules; MakePrivateDirectory and StartUpdater of update_check.h live
// beside these).

// Opens a new file for writing in binary mode by its UTF-8 name; null with
// errno set when it cannot.
std::FILE* OpenForWriting(const std::string& path);
// Calls check with the file's bytes, mapped rather than read into memory
// (the updater may be hundreds of megabytes), and returns its answer; false
// with why ("<path>: cannot be read: ...") when the file cannot be read.
bool WithFileBytes(const std::string& path, const std::function<bool(std::string_view)>& check, std::string& why);
// Makes the checked program runnable by its owner alone (Linux); false with why.
bool MakeOwnerProgram(const std::string& path, std::string& why);

}  // namespace lumetra::webshop
