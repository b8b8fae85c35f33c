#pragma once
#include <string>

namespace ondex::test {

// A fresh directory made current for the lifetime of the object, holding all
// of the driver's files (BRELOONDEX_HOME) except those of drive C, which go to
// its "drive_c" folder (BRELOONDEX_DRIVE_C): every test gets its own.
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
