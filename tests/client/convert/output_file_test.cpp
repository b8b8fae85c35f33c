#include "convert/output_file.h"
#include "source_fixtures.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

namespace lumetra {
namespace {

using lumetra::test::ReadFile;
using lumetra::test::WriteFile;
namespace fs = std::filesystem;

std::size_t FilesIn(const std::string& dir) {
    return static_cast<std::size_t>(std::distance(fs::directory_iterator(dir), fs::directory_iterator()));
}

TEST(OutputFile, TheOutputAppearsWholeOrNotAtAllAndNothingIsReplacedUnasked) {
    struct Case {
        const char* name;
        const char* before;  // nullptr: no file yet
        bool replace;
        std::function<bool(const std::string&, std::string&)> write;
        OutputResult result;
        const char* after;  // nullptr: no file
        const char* error = "";
    };
    const auto writes = [](const char* text) {
        return [text](const std::string& path, std::string& error) { return WriteBytes(path, text, error); };
    };
    const Case cases[] = {
        {"new file", nullptr, false, writes("new"), OutputResult::Written, "new"},
        {"existing file kept", "old", false, writes("new"), OutputResult::Exists, "old"},
        {"existing file replaced", "old", true, writes("new"), OutputResult::Written, "new"},
        {"writer fails half way", nullptr, false,
         [](const std::string& path, std::string& error) {
             WriteBytes(path, "half", error);
             error = "disk full";
             return false;
         },
         OutputResult::Failed, nullptr, "disk full"},
        {"failed replacement keeps the old file", "old", true,
         [](const std::string&, std::string& error) {
             error = "bad shape";
             return false;
         },
         OutputResult::Failed, "old", "bad shape"},
        // Another process creates the file while this one writes: its file stays.
        {"file appears meanwhile", nullptr, false,
         [](const std::string& path, std::string& error) {
             WriteFile("target/out.svg", "theirs");
             return WriteBytes(path, "mine", error);
         },
         OutputResult::Exists, "theirs"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ondex::test::ScopedTempDir dir;
        fs::create_directory("target");
        const std::string path = "target/out.svg";
        if (c.before) WriteFile(path, c.before);
        std::string error;
        EXPECT_EQ(WriteOutputFile(path, c.replace, c.write, error), c.result);
        if (c.after) {
            EXPECT_EQ(ReadFile(path), c.after);
            EXPECT_EQ(FilesIn("target"), 1u) << "a temporary file was left behind";
        } else {
            EXPECT_FALSE(fs::exists(path));
            EXPECT_EQ(FilesIn("target"), 0u) << "a temporary file was left behind";
        }
        EXPECT_EQ(error, c.error);
    }
}

TEST(OutputFile, AMissingFolderIsAFailureWithItsReason) {
    ondex::test::ScopedTempDir dir;
    std::string error;
    EXPECT_EQ(WriteOutputBytes("no/such/folder/out.oma", false, "text", error), OutputResult::Failed);
    EXPECT_NE(error.find("cannot create a temporary file: No such file or directory"), std::string::npos) << error;
}

}  // namespace
}  // namespace lumetra
