#include "convert/output_file.h"
#include "source_fixtures.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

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
        FillFile write;
        OutputResult result;
        const char* after;  // nullptr: no file
        const char* error = "";
    };
    const auto writes = [](const char* text) {
        return [text](TemporaryFile& file, std::string& error) { return file.Write(text, error); };
    };
    // Writers that take a file name (the picture's) open it by the name it offers.
    const auto writesByName = [](const char* text) {
        return [text](TemporaryFile& file, std::string&) { return static_cast<bool>(std::ofstream(file.path()) << text); };
    };
    const Case cases[] = {
        {"new file", nullptr, false, writes("new"), OutputResult::Written, "new"},
        {"new file written by name", nullptr, false, writesByName("picture"), OutputResult::Written, "picture"},
        {"file replaced by name", "old", true, writesByName("picture"), OutputResult::Written, "picture"},
        {"existing file kept", "old", false, writes("new"), OutputResult::Exists, "old"},
        {"existing file replaced", "old", true, writes("new"), OutputResult::Written, "new"},
        {"writer fails half way", nullptr, false,
         [](TemporaryFile& file, std::string& error) {
             file.Write("half", error);
             error = "disk full";
             return false;
         },
         OutputResult::Failed, nullptr, "disk full"},
        {"failed replacement keeps the old file", "old", true,
         [](TemporaryFile&, std::string& error) {
             error = "bad shape";
             return false;
         },
         OutputResult::Failed, "old", "bad shape"},
        // Another process creates the file while this one writes: its file stays.
        {"file appears meanwhile", nullptr, false,
         [](TemporaryFile& file, std::string& error) {
             WriteFile("target/out.svg", "theirs");
             return file.Write("mine", error);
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
