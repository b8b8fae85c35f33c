// SetData of the vendor record formats (Nidek 10, 20, 52 and Weco 50) takes
// only records of the format: any other text is refused with its reason and
// the shape the control held stays.
#include <gtest/gtest.h>

#include "hex_codec.h"
#include "support/temp_dir.h"
#include "vendor_job.h"

namespace e2e {
namespace {

std::string NidekHex(std::string record = {}) {
    vendorsim::Config c;
    c.family = vendorsim::Family::Nidek;
    return ondex::PlainHex(record.empty() ? vendorsim::NidekRecord(c, false) : record);
}

std::string WecoRecord() {
    vendorsim::Config c;
    c.family = vendorsim::Family::Weco;
    return vendorsim::WecoRecord(c);
}

TEST(VendorRecordImport, TextsThatAreNoRecordLeaveTheShape) {
    vendorsim::Config nidek;
    nidek.family = vendorsim::Family::Nidek;
    const std::string nidekRecord = vendorsim::NidekRecord(nidek, false);
    std::string wecoNoStart = WecoRecord();
    wecoNoStart[0] = 'X';
    std::string wecoNoEye = WecoRecord();
    wecoNoEye.replace(157, 4, "0000");
    wecoNoEye.replace(536, 4, "0000");
    struct Case {
        int type;
        std::string text;
        const char* reason;
    } cases[] = {
        {10, "", "1152 bytes expected, 0 received"},
        {20, "zz", "a character that is no hex digit at 1"},
        {52, NidekHex() + "0", "not a whole number of bytes in hex digits"},
        {10, NidekHex().substr(0, 2000), "1152 bytes expected, 1000 received"},
        {20, NidekHex(std::string(1152, '\0')), "radius 0 is not positive"},
        {52, "This is no record at all.", "not a whole number of bytes in hex digits"},
        {50, "", "925 bytes expected, 0 received"},
        {50, NidekHex(), "925 bytes expected, 1152 received"},
        {50, ondex::PlainHex(wecoNoStart), "no CR and header mark '2' at its start"},
        {50, ondex::PlainHex(wecoNoEye), "neither eye was traced"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reason);
        ondex::test::ScopedTempDir dir;
        Host host;
        const std::string good = c.type == 50 ? ondex::PlainHex(WecoRecord()) : NidekHex();
        ASSERT_EQ(host.SetData(c.type, good), 0);
        host.Dispatch();
        const std::string shape = host.GetData(0);
        ASSERT_EQ(shape.size(), 524u) << shape;

        EXPECT_EQ(host.SetData(c.type, c.text), -311);
        host.Dispatch();
        const std::string event = "Not a record of format " + std::to_string(c.type) + ": " + c.reason + ".";
        EXPECT_EQ(host.Count(-311, event), 1) << host.Dump();
        EXPECT_EQ(host.Count(9, "Data imported."), 1) << host.Dump();
        EXPECT_EQ(host.GetData(0), shape);
        EXPECT_EQ(ondex::UnscrambleHex(host.GetData(1)).value_or(""), c.type == 50 ? WecoRecord() : nidekRecord);
    }
}

TEST(VendorRecordImport, WhiteSpaceAroundTheDigitsIsIgnored) {
    ondex::test::ScopedTempDir dir;
    Host host;
    EXPECT_EQ(host.SetData(10, " \t" + NidekHex() + "\r\n"), 0);
    host.Dispatch();
    EXPECT_EQ(host.Count(9, "Data imported."), 1) << host.Dump();
}

}  // namespace
}  // namespace e2e
