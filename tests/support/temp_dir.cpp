#include "support/temp_dir.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <unistd.h>

namespace ondex::test {

ScopedTempDir::ScopedTempDir() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "ondex-test-XXXXXX").string();
    if (!mkdtemp(tmpl.data())) throw std::runtime_error("mkdtemp failed");
    path_ = tmpl;
    previousCwd_ = std::filesystem::current_path().string();
    std::filesystem::current_path(path_);
    std::filesystem::create_directory(driveC());
    setenv("BRELOONDEX_DRIVE_C", driveC().c_str(), 1);
}

ScopedTempDir::~ScopedTempDir() {
    std::error_code ec;
    std::filesystem::current_path(previousCwd_, ec);
    std::filesystem::remove_all(path_, ec);
    unsetenv("BRELOONDEX_DRIVE_C");
}

std::string ScopedTempDir::Read(const std::string& name) const {
    std::ifstream in(path_ + "/" + name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

bool ScopedTempDir::Exists(const std::string& name) const { return std::filesystem::exists(path_ + "/" + name); }

void ScopedTempDir::Write(const std::string& name, const std::string& content) const {
    std::ofstream out(path_ + "/" + name, std::ios::binary);
    out << content;
}

}  // namespace ondex::test
