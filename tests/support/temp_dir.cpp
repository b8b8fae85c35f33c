#include "support/temp_dir.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <stdexcept>

#include "support/platform.h"

namespace ondex::test {

ScopedTempDir::ScopedTempDir() {
    std::random_device random;
    for (int attempt = 0; path_.empty(); ++attempt) {
        if (attempt == 100) throw std::runtime_error("no temporary directory could be created");
        const auto candidate = std::filesystem::temp_directory_path() / ("ondex-test-" + std::to_string(random()));
        // create_directory is false when the name exists: another try.
        if (std::filesystem::create_directory(candidate)) path_ = candidate.string();
    }
    previousCwd_ = std::filesystem::current_path().string();
    std::filesystem::current_path(path_);
    std::filesystem::create_directory(driveC());
    SetEnv("BRELOONDEX_DRIVE_C", driveC());
    SetEnv("BRELOONDEX_HOME", path_);
}

ScopedTempDir::~ScopedTempDir() {
    std::error_code ec;
    std::filesystem::current_path(previousCwd_, ec);
    std::filesystem::remove_all(path_, ec);
    UnsetEnv("BRELOONDEX_DRIVE_C");
    UnsetEnv("BRELOONDEX_HOME");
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
