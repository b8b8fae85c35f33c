#pragma once
#include <string>

namespace ondex::test {

// A fresh directory made current for the lifetime of the object, with
// BRELOONDEX_DRIVE_C pointing at a "drive_c" folder inside it. The driver
// writes its files to the current directory, so every test gets its own.
class ScopedTempDir {
public:
    ScopedTempDir();
    ~ScopedTempDir();
    ScopedTempDir(const ScopedTempDir&) = delete;
    ScopedTempDir& operator=(const ScopedTempDir&) = delete;

    const std::string& path() const { return path_; }
    std::string driveC() const { return path_ + "/drive_c"; }
    // Whole content of a file relative to the directory; empty when missing.
    std::string Read(const std::string& name) const;
    bool Exists(const std::string& name) const;
    void Write(const std::string& name, const std::string& content) const;

private:
    std::string path_;
    std::string previousCwd_;
};

}  // namespace ondex::test
