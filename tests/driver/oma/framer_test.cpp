// The OMA framer alone: exact wire bytes out, byte-by-byte recognition in.
#include <gtest/gtest.h>

#include <string>

#include "oma/crc16.h"
#include "oma/oma_framer.h"

namespace ondex {
namespace {

const std::string kText = "ANS=INI\r\nSTATUS=0\r\n";

std::string CrcRecord(const std::string& covered) {
    return "CRC=" + std::to_string(Crc16(reinterpret_cast<const std::uint8_t*>(covered.data()), covered.size())) + "\r\n";
}

// Feeds the wire bytes; returns the status after the last one.
OmaFramer::Status FeedAll(OmaFramer& f, const std::string& wire) {
    OmaFramer::Status s = f.status();
    for (char c : wire) s = f.Feed(static_cast<std::uint8_t>(c));
    return s;
}

TEST(OmaFramer, EncodesTheExactWireBytes) {
    EXPECT_EQ(OmaFramer().Encode(kText), "\x1c" + kText + "\x1e" + "CRC=57654\r\n" + "\x1d");
    EXPECT_EQ(CrcRecord(kText + "\x1e"), "CRC=57654\r\n");

    OmaFramer::Options plain;
    plain.crcRecord = false;
    EXPECT_EQ(OmaFramer(plain).Encode(kText), "\x1c" + kText + "\x1e\x1d");

    OmaFramer::Options bare = plain;
    bare.recordSeparator = false;
    EXPECT_EQ(OmaFramer(bare).Encode("A=1\r"),
              "\x1c"
              "A=1\r\x1d");

    // Type 46: every byte masked, the CRC of the plain text.
    OmaFramer::Options masked;
    masked.wireMask = 0x48;
    const std::string wire = OmaFramer(masked).Encode(kText);
    EXPECT_EQ(static_cast<std::uint8_t>(wire.front()), 0x54);
    EXPECT_EQ(static_cast<std::uint8_t>(wire.back()), 0x55);
    std::string unmasked = wire;
    for (char& c : unmasked) c = static_cast<char>(c ^ 0x48);
    EXPECT_EQ(unmasked, OmaFramer().Encode(kText));
    EXPECT_EQ(OmaFramer(masked).Wire(0x06), 0x4E);
}

TEST(OmaFramer, RecognisesAMessageByteByByte) {
    struct Case {
        const char* name;
        std::string wire;
        OmaFramer::Status status;
        std::string message;
        OmaFramer::Crc crc;
    } cases[] = {
        {"own encoding", OmaFramer().Encode(kText), OmaFramer::Status::Complete, OmaFramer().Encode(kText), OmaFramer::Crc::Good},
        {"bytes and a GS before FS are dropped",
         std::string("xx\x06\x1d", 4) + "\x1c"
                                        "A=1\x1d",
         OmaFramer::Status::Complete,
         "\x1c"
         "A=1\x1d",
         OmaFramer::Crc::None},
        {"NUL kept as ESC 0x80",
         std::string("\x1c"
                     "R=\0;\x1d",
                     6),
         OmaFramer::Status::Complete,
         "\x1c"
         "R=\x1b\x80;\x1d",
         OmaFramer::Crc::None},
        {"wrong CRC", "\x1c" + kText + "\x1e" + "CRC=1\r\n\x1d", OmaFramer::Status::Complete,
         "\x1c" + kText + "\x1e" + "CRC=1\r\n\x1d", OmaFramer::Crc::Bad},
        {"CRC record without number",
         "\x1c"
         "A=1\x1e"
         "CRC=x\x1d",
         OmaFramer::Status::Complete,
         "\x1c"
         "A=1\x1e"
         "CRC=x\x1d",
         OmaFramer::Crc::Bad},
        {"no GS yet",
         "\x1c"
         "A=1",
         OmaFramer::Status::Partial,
         "\x1c"
         "A=1",
         OmaFramer::Crc::None},
        {"nothing but noise", "abc\x1d", OmaFramer::Status::Waiting, "", OmaFramer::Crc::None},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OmaFramer f;
        EXPECT_EQ(FeedAll(f, c.wire), c.status);
        EXPECT_EQ(f.message(), c.message);
        EXPECT_EQ(f.crc(), c.crc);
    }
}

TEST(OmaFramer, BreaksAtTheLimitAndStartsOverAfterAMessage) {
    OmaFramer::Options small;
    small.limit = 6;
    OmaFramer f(small);
    EXPECT_EQ(FeedAll(f,
                      "\x1c"
                      "ABCD"),
              OmaFramer::Status::Partial);
    EXPECT_EQ(f.Feed(0x1d), OmaFramer::Status::Broken) << "a GS that reaches the limit does not save it";
    EXPECT_EQ(FeedAll(f,
                      "\x1c"
                      "AB\x1d"),
              OmaFramer::Status::Complete);
    EXPECT_EQ(f.message(),
              "\x1c"
              "AB\x1d");
    EXPECT_EQ(f.Feed('x'), OmaFramer::Status::Waiting);
    EXPECT_EQ(f.message(), "");

    OmaFramer::Options masked;
    masked.wireMask = 0x48;
    OmaFramer m(masked);
    EXPECT_EQ(FeedAll(m,
                      "\x54"
                      "\x09\x75\x79"
                      "\x55"),
              OmaFramer::Status::Complete);
    EXPECT_EQ(m.message(),
              "\x1c"
              "A=1\x1d");
}

}  // namespace
}  // namespace ondex
