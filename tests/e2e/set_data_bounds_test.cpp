// SetData checks the size of a text before it converts it or makes a reader
// for it: a text beyond the bound, counted in characters, changes nothing.
#include <gtest/gtest.h>

#include <string>

#include "hex_codec.h"
#include "e2e_host.h"
#include "support/temp_dir.h"

namespace e2e {
namespace {

TEST(SetDataBounds, ATextBeyondTheBoundIsRefusedFirst) {
    const std::string good = ondex::PlainHex(
        "\x1c"
        "ANS=TRC\r\nTRCFMT=1;4;E;R;F\r\nR=2500;2400;2500;2400\r\n\x1d");
    std::string umlauts;
    for (int i = 0; i < 99999; ++i) umlauts += "\xC3\xA4";
    struct Case {
        int type;
        std::string text;
        bool refused;
    } cases[] = {
        {100, std::string(99998, '4'), false},      {100, std::string(99999, '4'), true},
        {100, umlauts.substr(0, 2 * 99998), false}, {100, umlauts, true},
        {10, std::string(100000, '4'), false},      {10, std::string(100001, '4'), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.type) + " " + std::to_string(c.text.size()));
        ondex::test::ScopedTempDir dir;
        Host host;
        ASSERT_EQ(host.SetData(100, good), 0) << host.Dump();
        const std::string shape = host.GetData(0);
        const std::size_t before = host.events().size();
        const int result = host.SetData(c.type, c.text);
        host.Dispatch();
        EXPECT_EQ(result == -310, c.refused) << result;
        EXPECT_EQ(host.Count(-310, "Input string ecxeeds expected size."), c.refused ? 1 : 0) << host.Dump();
        if (c.refused) {
            EXPECT_EQ(host.events().size(), before + 1) << host.Dump();
            EXPECT_EQ(host.GetData(0), shape);
        }
    }
}

}  // namespace
}  // namespace e2e
