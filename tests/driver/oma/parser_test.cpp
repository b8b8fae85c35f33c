// OMA record format: tokenizer, record interpretation, the radius encodings.
#include <gtest/gtest.h>

#include <algorithm>
#include <charconv>
#include <iterator>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "core/driver_error.h"
#include "oma/excelon_parser.h"
#include "oma/oma_parser.h"

namespace ondex {
namespace {

std::string Msg(const std::string& records) {
    return "\x1c" + records +
           "\x1e"
           "CRC=1\r\n\x1d";
}

std::vector<int> Radii(const OMAParser& p, bool right = true) {
    const auto& v = right ? p.radiiR : p.radiiL;
    return {v.begin(), v.begin() + p.radiiCount};
}

// Packs nibbles (high first) into bytes.
std::string Nibbles(const std::vector<int>& n) {
    std::string out;
    for (std::size_t i = 0; i < n.size(); i += 2) {
        int hi = n[i], lo = i + 1 < n.size() ? n[i + 1] : 0;
        out.push_back(static_cast<char>((hi << 4) | lo));
    }
    return out;
}

TEST(OmaParser, ResultIsTheLastRequestOrAnswer) {
    struct Case {
        std::string text;
        int result;
    } cases[] = {
        {Msg("REQ=INI\r\n"), 1},
        {Msg("ANS=TRC\r\n"), 3},
        {Msg("REQ=INI\r\nANS=TRC\r\n"), 3},
        {Msg("ANS=TRC\r\nREQ=TRC\r\n"), 1},
        {Msg("JOB=1\r\n"), 99},
        {"REQ=INI\r\n", -1},
        {"", -1},
        {" \r\n\x1c"
         "ANS=INI\x1d",
         3},
        {"\x1c"
         "REQ INI\r\n\x1d",
         99},  // no '=': the record is dropped
    };
    for (const Case& c : cases) {
        OMAParser p;
        EXPECT_EQ(p.ParseMessage(c.text), c.result) << c.text;
    }
}

TEST(OmaParser, RecordInterpretation) {
    OMAParser p;
    p.ParseMessage(
        Msg("HBOX=250;46.5\r\nVBOX=250\r\nSWIDTH=12;13\r\nCIRC=150.2\r\nZTILT=5\r\nJOB=\r\n"
            "DEF=Request;7\r\nDEV=TRC\r\nVEN=\"A b\"\r\nFTYP=4\r\nDBL=17.5\r\nBEVC=3;4\r\n"
            "MNAME=?\r\nCIRC3D=9;8\r\n"));
    EXPECT_FLOAT_EQ(p.hbox.right, 50);
    EXPECT_FLOAT_EQ(p.hbox.left, 46.5);
    EXPECT_FLOAT_EQ(p.vbox.right, 250);
    EXPECT_FLOAT_EQ(p.vbox.left, 250);
    EXPECT_FLOAT_EQ(p.circ.right, 150.2f);
    EXPECT_FLOAT_EQ(p.circ.left, 150.2f);
    EXPECT_FLOAT_EQ(p.ztilt.right, 5);
    EXPECT_FLOAT_EQ(p.ztilt.left, 0);
    EXPECT_EQ(p.jobValue, "?");
    EXPECT_EQ(p.defValue, "Request");
    EXPECT_EQ(p.defNumber, 7);
    EXPECT_EQ(p.devIsTracer, 1);
    EXPECT_EQ(p.venValue, "\"A b\"");
    EXPECT_EQ(p.ftyp, 0);
    EXPECT_FLOAT_EQ(p.dbl, 17.5);
    EXPECT_FLOAT_EQ(p.fcrv.right, 3);
    EXPECT_FLOAT_EQ(p.fcrv.left, 4);
    EXPECT_EQ(p.mnameValue, "?");
    EXPECT_FLOAT_EQ(p.circ3d.left, 8);
}

TEST(OmaParser, BadValuesAreDroppedAndParsingGoesOn) {
    OMAParser p;
    EXPECT_EQ(p.ParseMessage(Msg("DBL=abc\r\nHBOX 5\r\nFTYP=2\r\nDEF=X;notanumber\r\n;;@\r\nVBOX=nan;inf\r\n"
                                 "CIRC=1e60\r\nANS=TRC\r\n")),
              3);
    EXPECT_FLOAT_EQ(p.dbl, 0);
    EXPECT_FLOAT_EQ(p.hbox.right, 0);
    EXPECT_FLOAT_EQ(p.vbox.right, 0);
    EXPECT_FLOAT_EQ(p.vbox.left, 0);
    EXPECT_FLOAT_EQ(p.circ.right, 0);
    EXPECT_EQ(p.ftyp, 2);
    EXPECT_EQ(p.defNumber, 0);
}

TEST(OmaParser, LfOnlyLinesKeepEmptyValuesEmpty) {
    OMAParser p;
    p.ParseMessage(
        "\x1c"
        "JOB=\nDBL=20\n\x1d");
    EXPECT_EQ(p.jobValue, "?");
    EXPECT_FLOAT_EQ(p.dbl, 20);
}

TEST(OmaParser, UnterminatedQuoteRaisesSyntaxError) {
    OMAParser p;
    EXPECT_THROW(p.ParseMessage(Msg("JOB=\"abc\r\n")), DriverError);
    try {
        p.ParseMessage(
            "\x1c"
            "VEN=\"x");
    } catch (const DriverError& e) {
        EXPECT_EQ(e.source, DriverError::Source::Code);
        EXPECT_EQ(e.code, 9876);
    }
    // A quote may span line ends and framing bytes when it is closed later.
    EXPECT_EQ(p.ParseMessage(Msg("VEN=\"a\r\nb\"\r\nANS=TRC\r\n")), 3);
    EXPECT_EQ(p.venValue, "\"a\r\nb\"");
}

TEST(OmaParser, LabelTableHoldsEveryLabelOnce) {
    EXPECT_EQ(OMAParser::LabelCount(), 175);
    for (const char* label : {"ANS", "ZTILT", "LMATTYPE", "CTHICK", "A", "ZA"}) EXPECT_TRUE(OMAParser::IsKnownLabel(label));
    for (const char* label : {"ans", "P_R_CIR", "ZTILTX", ""}) EXPECT_FALSE(OMAParser::IsKnownLabel(label));
}

TEST(OmaParser, AsciiRadiiSkipNonPositiveAndContinueAcrossRecords) {
    OMAParser p;
    p.ParseMessage(Msg("TRCFMT=1;512;E;B\r\nR=2500;0;-3;2490\r\nR=2480\r\n"));
    EXPECT_EQ(Radii(p), (std::vector<int>{2500, 2490, 2480}));
    EXPECT_TRUE(p.rightSeen);
    EXPECT_FALSE(p.leftSeen);
    EXPECT_EQ(p.side, 0);

    p.ParseMessage(Msg("TRCFMT=1;3;E;L\r\nR=7;8;9\r\nZFMT=1;3;E;L\r\nZ=0;-1;2\r\n"));
    EXPECT_EQ(Radii(p, false), (std::vector<int>{7, 8, 9}));
    EXPECT_TRUE(p.leftSeen);
    EXPECT_EQ(p.zValuesCount, 2);
    EXPECT_EQ(p.zValuesL[0], -1);
    EXPECT_EQ(p.maxTrcCount, 512);
    EXPECT_EQ(p.maxZCount, 3);
}

TEST(OmaParser, AsciiValuesStopAtTheArrayEnd) {
    std::string values;
    for (int i = 1; i <= 4100; ++i) values += std::to_string(i) + (i < 4100 ? ";" : "");
    OMAParser p;
    p.ParseMessage(Msg("TRCFMT=1;5000;E;R\r\nR=" + values + "\r\nR=1;2\r\nDBL=3\r\n"));
    EXPECT_EQ(p.radiiCount, 4096);
    EXPECT_EQ(p.radiiR[4095], 4096);
    EXPECT_FLOAT_EQ(p.dbl, 3) << "parsing goes on after the skipped record";
}

// What one ';' list of an R or Z record holds, token by token: blanks
// around a value do not count, an empty value reads 0, a word is taken when
// it is a whole int (one '+' allowed in front), and the list ends at a word
// that is none, or after a value followed by another word.
void AppendListByTokens(const std::string& list, bool radius, std::vector<int>& out) {
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = std::min(list.find(';', start), list.size());
        const std::string field = list.substr(start, end - start);
        const std::size_t first = field.find_first_not_of(' ');
        int v = 0;
        bool more = end < list.size();
        if (first != std::string::npos) {
            const std::size_t wordEnd = std::min(field.find(' ', first), field.size());
            std::string word = field.substr(first, wordEnd - first);
            if (word[0] == '+') word.erase(0, 1);
            auto [ptr, ec] = std::from_chars(word.data(), word.data() + word.size(), v);
            if (word.empty() || ec != std::errc() || ptr != word.data() + word.size()) {
                v = 0;
                more = false;
            }
            if (field.find_first_not_of(' ', wordEnd) != std::string::npos) more = false;
        }
        if ((radius ? v > 0 : v != 0) && out.size() < static_cast<std::size_t>(kOmaMaxPoints)) out.push_back(v);
        if (!more) return;
        start = end + 1;
    }
}

// Lists of every shape, mostly plain values of one to twelve digits, in
// records of every length and at the very end of the text, against what
// their tokens say.
TEST(OmaParser, AsciiListsReadAsTheirTokensSay) {
    std::mt19937 rng(20261213);
    auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
    auto digits = [&](int n) {
        std::string d;
        for (int k = 0; k < n; ++k) d += static_cast<char>('0' + pick(10));
        return d;
    };
    const char* const oddities[] = {"", " ", "x", "-", "+", "--5", "+-5", "5-", "12 34", " 7 ", "-0", "+0", "00"};
    for (int round = 0; round < 3000; ++round) {
        const bool radius = pick(2) == 0;
        std::string text = radius ? "\x1cTRCFMT=1;1000;E;R;F\r\n" : "\x1cTRCFMT=1;1000;E;R;F\r\nZFMT=1;1000;E;R;F\r\n";
        std::vector<int> expected;
        const int records = 1 + pick(4);
        for (int r = 0; r < records; ++r) {
            std::string list;
            const int fields = 1 + pick(r == 0 ? 300 : 20);
            for (int f = 0; f < fields; ++f) {
                if (f > 0) list += ';';
                const int kind = pick(20);
                if (kind < 14)
                    list += digits(1 + pick(kind < 12 ? 5 : 12));
                else if (kind < 16)
                    list += (pick(2) ? "-" : "+") + digits(1 + pick(6));
                else
                    list += oddities[pick(static_cast<int>(std::size(oddities)))];
            }
            AppendListByTokens(list, radius, expected);
            text += std::string(radius ? "R=" : "Z=") + list + (pick(2) ? "\r\n" : "\n");
        }
        text += pick(2) ? "\x1d" : "\x1e\x1d";
        OMAParser p;
        p.ParseMessage(text);
        const auto& values = radius ? p.radiiR : p.zValuesR;
        const int count = radius ? p.radiiCount : p.zValuesCount;
        ASSERT_EQ(std::vector<int>(values.begin(), values.begin() + count), expected) << text;
    }
}

// A framed text (ending in GS) is read where it lies; it must read exactly
// as it did with the record end and end marks appended to a copy.
TEST(OmaParser, FramedTextsReadAsWithTheEndMarksAppended) {
    auto state = [](const std::string& text) {
        OMAParser p;
        std::ostringstream out;
        try {
            out << p.ParseMessage(text);
        } catch (const DriverError& e) {
            out << "error " << e.code;
        }
        out << '|' << p.side << p.reqKind << p.reqValue << '|' << p.ansKind << p.defValue << p.defNumber << p.devIsTracer << '|'
            << p.jobValue << '|' << p.venValue << '|' << p.hbox.right << p.hbox.left << p.dbl << p.ftyp << '|' << p.radiusIndex
            << ',' << p.zIndex << ',' << p.radiiCount << ',' << p.zValuesCount << ',' << p.maxTrcCount << p.maxTrcFormat
            << p.maxZCount << p.maxZFormat << p.rightSeen << p.leftSeen << '|' << p.drillText << '|';
        for (const auto* v : {&p.radiiR, &p.radiiL})
            for (int i = 0; i < p.radiiCount; ++i) out << (*v)[static_cast<std::size_t>(i)] << ',';
        for (const auto* v : {&p.zValuesR, &p.zValuesL})
            for (int i = 0; i < p.zValuesCount; ++i) out << (*v)[static_cast<std::size_t>(i)] << ',';
        for (const auto& t : p.tally) out << t.announced << t.received << t.inMessage;
        return out.str();
    };
    std::vector<std::string> texts = {
        "\x1cJOB=1\r\nDBL=2\x1d",
        "\x1cTRCFMT=1;3;E;R\r\nR=1;2;3\x1d",
        "\x1cTRCFMT=2;4;E;R\r\nR=\x01\x02\x1b\x1d",  // ESC before the closing GS
        "\x1cTRCFMT=2;4;E;R\r\nR=\x01\x02\x03\x1d",  // binary radii up to the GS
        "\x1cTRCFMT=4;3;E;R\r\nR=\x12\x34\x1d",  // packed radii up to the GS
        "\x1c"
        "DRILL=1;2\x1d",
        "\x1cZZZ=skipped\x1d",
        "\x1c\x1e",
        "\x1cJOB=\"open\x1d",
    };
    std::mt19937 rng(7);
    const char* const pieces[] = {"R=",
                                  "Z=",
                                  "TRCFMT=1;5;E;R\r\n",
                                  "TRCFMT=2;4;E;L\r\n",
                                  "TRCFMT=3;4;E;R\r\n",
                                  "TRCFMT=4;6;E;R\r\n",
                                  "ZFMT=2;3;E;R\r\n",
                                  "DRILL=",
                                  "JOB=",
                                  "ANS=TRC\r\n",
                                  "\x1b",
                                  "\r",
                                  "\n",
                                  "\x1e",
                                  "\x1d",
                                  ";",
                                  "12",
                                  "\"",
                                  "DBL=",
                                  "x",
                                  " ",
                                  "\x80"};
    for (int round = 0; round < 5000; ++round) {
        std::string text = "\x1c";
        for (int n = static_cast<int>(rng() % 30); n > 0; --n) text += pieces[rng() % std::size(pieces)];
        texts.push_back(text + "\x1d");
    }
    for (const std::string& text : texts) ASSERT_EQ(state(text), state(text + "\r\n\x1e\x1d")) << text;
}

// Entries a message never wrote read 0, also where an earlier message
// before the Reset wrote them.
TEST(OmaParser, UnwrittenPointsReadZeroAfterReset) {
    OMAParser p;
    p.ParseMessage(Msg("TRCFMT=1;5;E;R\r\nR=9;9;9;9;9\r\nZFMT=1;5;E;R\r\nZ=9;9;9;9;9\r\n"));
    p.Reset();
    p.ParseMessage(Msg("TRCFMT=1;2;E;R\r\nR=4;5\r\nTRCFMT=1;5;E;L\r\nR=1;2;3;4;5\r\nZFMT=1;3;E;L\r\nZ=7;8;9\r\n"));
    ASSERT_EQ(p.radiiCount, 5);
    EXPECT_EQ(Radii(p, true), (std::vector<int>{4, 5, 0, 0, 0}));
    EXPECT_EQ(Radii(p, false), (std::vector<int>{1, 2, 3, 4, 5}));
    ASSERT_EQ(p.zValuesCount, 3);
    EXPECT_EQ(std::vector<int>(p.zValuesR.begin(), p.zValuesR.begin() + 3), (std::vector<int>{0, 0, 0}));
}

TEST(OmaParser, BinaryAbsoluteAndDifferential) {
    struct Case {
        const char* name;
        std::string records;
        std::vector<int> radii;
    } cases[] = {
        {"absolute", "TRCFMT=2;3;E;R\r\nR=" + std::string("\x10\x27\x00\x00\x0f\x27", 6) + "\r\n", {10000, 9999}},
        {"escaped bytes and separators as data", "TRCFMT=2;2;E;R\r\nR=\x1b\x9d;=?\r\n", {0x3B1D, 0x3F3D}},
        {"CR ends early", "TRCFMT=2;3;E;R\r\nR=\x01\x01\r\n", {257}},
        {"control byte drops the record", "TRCFMT=2;3;E;R\r\nR=\x01\x01\x11\x01\x01\x01\r\n", {}},
        {"differential", "TRCFMT=3;4;E;R\r\nR=" + std::string("\xe8\x03\x02\xfe\x05", 5) + "\r\n", {1000, 1002, 1000, 1005}},
        {"count above the array", "TRCFMT=2;5000;E;R\r\nR=\x01\x01\r\n", {}},
    };
    for (const Case& c : cases) {
        OMAParser p;
        p.ParseMessage(Msg(c.records + "DBL=2\r\n"));
        EXPECT_EQ(Radii(p), c.radii) << c.name;
        EXPECT_FLOAT_EQ(p.dbl, 2) << c.name;
    }
}

TEST(OmaParser, BinaryZNeedsEveryByte) {
    OMAParser p;
    p.ParseMessage(Msg("ZFMT=2;2;E;R\r\nZ=" + std::string("\x00\x00\x05\x00", 4) + "\r\n"));
    EXPECT_EQ(p.zValuesCount, 2);
    EXPECT_EQ(p.zValuesR[1], 5);
    OMAParser q;
    q.ParseMessage(Msg("ZFMT=2;2;E;R\r\nZ=\x05\x00\r\n"));
    EXPECT_EQ(q.zValuesCount, 0);
}

TEST(OmaParser, DecodePackedModes) {
    int out[8] = {};
    // 16-bit 1000 (0x03E8, low byte first), escape to 8 bits, +2, -3, escape
    // to 4 bits, second differences -1 and +1.
    std::string in = Nibbles({0xE, 0x8, 0x0, 0x3, 0x0, 0x0, 0x8, 0x0, 0x0, 0x2, 0xF, 0xD, 0x8, 0x0, 0xF, 0x1});
    int used = OMAParser::DecodePacked(out, reinterpret_cast<const std::uint8_t*>(in.data()), static_cast<int>(in.size()), 5);
    EXPECT_EQ(used, 8);
    EXPECT_EQ(std::vector<int>(out, out + 5), (std::vector<int>{1000, 1002, 999, 995, 992}));

    // 0x81 returns to 16 bits; nibble 8 in 4-bit mode returns to 8 bits.
    in = Nibbles({0x0, 0x1, 0x0, 0x0, 0x0, 0x0, 0x8, 0x0, 0x8, 0x0, 0x1, 0x8, 0x0, 0x5, 0x8, 0x1, 0x0, 0x2, 0x0, 0x0});
    used = OMAParser::DecodePacked(out, reinterpret_cast<const std::uint8_t*>(in.data()), static_cast<int>(in.size()), 4);
    EXPECT_EQ(std::vector<int>(out, out + 4), (std::vector<int>{1, 3, 8, 2}));
    EXPECT_EQ(used, 10);

    EXPECT_EQ(OMAParser::DecodePacked(out, reinterpret_cast<const std::uint8_t*>(in.data()), 3, 4), -1);
}

TEST(OmaParser, PackedRecordMustFillItsLine) {
    std::string two = Nibbles({0xC, 0x4, 0x0, 0x9, 0x0, 0x0, 0x8, 0x0, 0x0, 0x0});  // 2500, escape, +0
    OMAParser p;
    p.ParseMessage(Msg("TRCFMT=4;2;E;R\r\nR=" + two + "\r\n"));
    EXPECT_EQ(Radii(p), (std::vector<int>{2500, 2500}));

    OMAParser longer;
    longer.ParseMessage(Msg("TRCFMT=4;2;E;R\r\nR=" + two + "\x12\r\n"));
    EXPECT_EQ(longer.radiiCount, 0);

    OMAParser zeros;
    std::string withZero = Nibbles({0x0, 0x0, 0x0, 0x0, 0xC, 0x4, 0x0, 0x9});
    zeros.ParseMessage(Msg("TRCFMT=4;2;E;R\r\nR=" + withZero + "\r\n"));
    EXPECT_EQ(Radii(zeros), (std::vector<int>{2500}));
}

TEST(OmaParser, ObjectTypeIsReadOnlyInDataAnswers) {
    struct Case {
        std::string text;
        int objectType;
    } cases[] = {
        {Msg("ANS=TRC\r\nTRCFMT=1;4;E;R;P\r\n"), 2},
        {Msg("ANS=TRC\r\nTRCFMT=1;4;E;R\r\n"), 1},
        {Msg("ANS=TRC\r\nTRCFMT=1;4;E;R;X\r\n"), 0},
        {Msg("REQ=TRC\r\nTRCFMT=1;4;E;R;P\r\n"), 0},
    };
    for (const Case& c : cases) {
        OMAParser p;
        p.ParseMessage(c.text);
        ASSERT_TRUE(p.currentFormat());
        EXPECT_EQ(p.currentFormat()->objectType, c.objectType) << c.text;
    }
}

TEST(OmaParser, StateSurvivesMessagesUntilReset) {
    OMAParser p;
    p.ParseMessage(Msg("ANS=INI\r\nDEF=Request;5\r\nCIRC3D=7\r\nDRILL=1;2\r\nTRCFMT=1;2;E;R\r\nR=5;6\r\n"));
    p.ParseMessage(Msg("JOB=J1\r\n"));
    EXPECT_EQ(p.defNumber, 5);
    EXPECT_EQ(p.radiiCount, 2);
    p.Reset();
    EXPECT_EQ(p.defNumber, -1);
    EXPECT_EQ(p.jobValue, "");
    EXPECT_EQ(p.radiiCount, 0);
    EXPECT_FALSE(p.rightSeen);
    EXPECT_EQ(p.currentFormat(), nullptr);
    EXPECT_EQ(p.reqKind, 99);
    // Kept by Reset:
    EXPECT_EQ(p.ansKind, 1);
    EXPECT_FLOAT_EQ(p.circ3d.right, 7);
    EXPECT_EQ(p.drillText, "DRILL=1;2\r\n");
}

// Format records are bounded per message and per job (the parser's life,
// across Reset) in both label sets; up to the bounds they are taken.
TEST(OmaParser, FormatRecordsAreBoundedPerMessageAndPerJob) {
    std::string sixteen;
    for (int i = 0; i < 16; ++i) sixteen += i % 2 ? "ZFMT=1;40;E;B\r" : "TRCFMT=1;40;E;B\r";
    auto expectFlood = [](auto& parser, const std::string& message, const std::string& text) {
        try {
            parser.ParseMessage(message);
            ADD_FAILURE() << "no failure for " << text;
        } catch (const DriverError& e) {
            EXPECT_EQ(e.code, kOmaFormatFlood);
            EXPECT_EQ(e.text, text);
        }
    };
    const std::string perMessage = "OMA message with more than 16 format records (TRCFMT, ZFMT).";
    const std::string perJob = "More than 256 OMA format records (TRCFMT, ZFMT) in one job.";
    {
        OMAParser p;
        for (int i = 0; i < 16; ++i) {
            p.ParseMessage(Msg(sixteen));
            if (i % 3 == 1) p.Reset();
        }
        EXPECT_EQ(p.maxTrcCount, 40);
        expectFlood(p, Msg("TRCFMT=1;40;E;B\r\n"), perJob);
        OMAParser q;
        expectFlood(q, Msg(sixteen + "TRCFMT=1;40;E;B\r\n"), perMessage);
    }
    {
        ExcelonParser p;
        for (int i = 0; i < 16; ++i) p.ParseMessage("\x1c" + sixteen + "\x1d");
        expectFlood(p, "\x1cTRCFMT=1;40;E;R\r\x1d", perJob);
        ExcelonParser q;
        expectFlood(q, "\x1c" + sixteen + "TRCFMT=1;40;E;R\r\x1d", perMessage);
    }
}

// What each side of the last message announced and received, as the job
// judges a data answer by it.
TEST(OmaParser, RadiusTallyOfTheLastMessage) {
    OMAParser p;
    p.ParseMessage(Msg("ANS=INI\r\nTRCFMT=1;400;E;B\r\n"));
    EXPECT_TRUE(p.tally[0].inMessage);
    EXPECT_EQ(p.tally[0].announced, 400);
    EXPECT_EQ(p.tally[0].received, 0);
    // Radii under the format in force; the left side is not part of this message.
    p.ParseMessage(Msg("ANS=TRC\r\nR=1;2\r\nR=3\r\n"));
    EXPECT_TRUE(p.tally[0].inMessage);
    EXPECT_EQ(p.tally[0].announced, 400);
    EXPECT_EQ(p.tally[0].received, 3);
    EXPECT_FALSE(p.tally[1].inMessage);
    // A binary record that cannot be read leaves its side with nothing.
    p.ParseMessage(Msg("ANS=TRC\r\nTRCFMT=1;2;E;R\r\nR=5;6\r\nTRCFMT=2;3;E;L\r\nR=\x01\x01\x11\x01\r\n"));
    EXPECT_EQ(p.tally[0].received, 2);
    EXPECT_TRUE(p.tally[1].inMessage);
    EXPECT_EQ(p.tally[1].announced, 3);
    EXPECT_EQ(p.tally[1].received, 0);
}

TEST(OmaParser, DrillLinesAreCutAt80Characters) {
    OMAParser p;
    p.ParseMessage(Msg("DRILLE=" + std::string(100, 'x') + "\r\nDBL=4\r\n"));
    EXPECT_EQ(p.drillText, "DRILLE=" + std::string(80, 'x') + "\r\n");
    EXPECT_FLOAT_EQ(p.dbl, 4);
}

TEST(OmaParser, Crc16Xmodem) {
    EXPECT_EQ(OMAParser::Crc16(reinterpret_cast<const std::uint8_t*>("abc"), 3, 0), 40406);
    EXPECT_EQ(OMAParser::Crc16(reinterpret_cast<const std::uint8_t*>("123456789"), 9, 0), 0x31C3);
}

TEST(OmaParser, ReceivedCrcIsNotChecked) {
    OMAParser p;
    EXPECT_EQ(p.ParseMessage("\x1c"
                             "ANS=TRC\r\n\x1e"
                             "CRC=12345\r\n\x1d"),
              3);
}

TEST(ExcelonParser, DialectLabelsAndEncodings) {
    ExcelonParser p;
    int r = p.ParseMessage(
        "\x1c"
        "ANS=TRC\rJOB=\rP_R_CIR=150200\rP_L_FC=4000\rP_R_3D_ANGLE=100\rP_FPD=6800\rLAYOUT=0.5\r"
        "LAYOUT=3\rFTYPE=5x\rHBOX=50\rCIRC=9\rTRCFMT=5;3;E;L\rR=6000;10;-5\rA=100;50;-62800\r"
        "ZFMT=1;2;E;L\rZ=0;-4\r\x1d");
    EXPECT_EQ(r, 3);
    EXPECT_EQ(p.jobValue, "");
    EXPECT_FLOAT_EQ(p.circ.right, 150.2f);
    EXPECT_FLOAT_EQ(p.fcrv.left, 4);
    EXPECT_FLOAT_EQ(p.angle3d.right, 5);
    EXPECT_FLOAT_EQ(p.fpd, 6800);
    EXPECT_FLOAT_EQ(p.layout, 3);
    EXPECT_EQ(p.ftype, 5);
    EXPECT_FLOAT_EQ(p.hbox.right, 50);
    EXPECT_FLOAT_EQ(p.hbox.left, 0);
    EXPECT_TRUE(p.leftSeen);
    EXPECT_FALSE(p.rightSeen);
    EXPECT_EQ(std::vector<int>(p.radiiL.begin(), p.radiiL.begin() + p.radiiCount), (std::vector<int>{6000, 5990, 5995}));
    EXPECT_EQ(std::vector<int>(p.anglesL.begin(), p.anglesL.begin() + p.anglesCount), (std::vector<int>{100, 50, 18}));
    EXPECT_EQ(p.zValuesCount, 2);
    EXPECT_EQ(p.zValuesL[0], 0);
    EXPECT_EQ(p.zValuesL[1], -4);
}

TEST(ExcelonParser, StandardOnlyLabelsHaveNoEffect) {
    ExcelonParser p;
    p.ParseMessage(
        "\x1c"
        "LAYOUT=2\rDBL=9\rZTILT=3\rLAYOUT=7\r\x1d");
    EXPECT_FLOAT_EQ(p.layout, 2);
}

}  // namespace
}  // namespace ondex
