/*
 * Tests MemoFile, which reads a memo text from a dBase or FoxPro memo file given the block
 * reference held in a DBF memo field. Read wraps the file bytes in a stream and runs Open and then
 * Read. It checks the text, the cut at kMaxMemoTextBytes and the reasons for blocks outside the
 * file, inside its header or with a zero block size.
 */
#include "source_fixtures.h"
#include "sources/dbf_layout.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sstream>

namespace lumetra {
namespace {

using namespace lumetra::test;
using ::testing::HasSubstr;

struct MemoRead {
    bool ok = false;
    std::string text;
    Reason error;
};

MemoRead Read(const std::string& file, MemoKind kind, const std::string& field) {
    std::istringstream in(file);
    MemoFile memo(in, kind);
    MemoRead r;
    // && skips Read when Open fails, so the error then comes from Open and text stays empty.
    r.ok = memo.Open(r.error) && memo.Read(field, r.text, r.error);
    return r;
}

TEST(MemoFile, TextsOfEachKindAndTheirBounds) {
    std::vector<std::string> refs;
    const std::string longText(kMaxMemoTextBytes + 100, 'x');
    const std::string dbase3 = DbaseMemoFile({"first", longText}, refs);
    EXPECT_EQ(Read(dbase3, MemoKind::Dbase, refs[0]).text, "first");
    // Longer texts are cut at the bound, not refused.
    MemoRead r = Read(dbase3, MemoKind::Dbase, refs[1]);
    EXPECT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.text.size(), kMaxMemoTextBytes);
    // An all-blank memo field reads as an empty text, not as an error.
    EXPECT_EQ(Read(dbase3, MemoKind::Dbase, "          ").text, "");

    // dBase IV: a block header with the length (counting its 8 bytes), block size in the file header.
    std::string dbase4(1024, '\0');
    dbase4[20] = 0;
    dbase4[21] = 2;  // 512
    dbase4.replace(512, 8, std::string("\xFF\xFF\x08\x00\x0D\x00\x00\x00", 8));
    dbase4.replace(520, 5, "fiveX");
    r = Read(dbase4, MemoKind::Dbase, "         1");
    EXPECT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.text, "fiveX");
    dbase4[517] = 0x7F;  // longer than the file
    EXPECT_THAT(Read(dbase4, MemoKind::Dbase, "1").error.English(), HasSubstr("memo block 1 runs past the end"));

    const std::string fox = FoxProMemoFile({"alpha", longText}, 32, refs);
    EXPECT_EQ(Read(fox, MemoKind::FoxPro, refs[0]).text, "alpha");
    EXPECT_EQ(Read(fox, MemoKind::FoxPro, refs[1]).text.size(), kMaxMemoTextBytes);
    EXPECT_THAT(Read(fox.substr(0, fox.size() - 200), MemoKind::FoxPro, refs[1]).error.English(),
                HasSubstr("runs past the end of the memo file"));
    // Block 3 at a block size of 32 starts at byte 96, which lies inside the memo file's header.
    EXPECT_THAT(Read(fox, MemoKind::FoxPro, "         3").error.English(), HasSubstr("lies inside the memo file's header"));
    std::string noBlocks = fox;
    // Zeroing these two header bytes sets the block size to 0, which the reason reports.
    noBlocks[6] = noBlocks[7] = 0;
    EXPECT_THAT(Read(noBlocks, MemoKind::FoxPro, refs[0]).error.English(), HasSubstr("block size of 0"));
}

}  // namespace
}  // namespace lumetra
