#include "output/voma.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

#include "output/field_format.h"
#include "shapes.h"

namespace ondex::test {
namespace {

struct Record {
    std::string label;
    std::string value;
};

std::string BuildOma(const ShapeRecord& s, int outputType, EventSink& sink, int expectRc = 0) {
    auto b = VOma::Make(sink, outputType);
    b->LoadShape(s);
    EXPECT_EQ(b->Build(), expectRc);
    if (expectRc != 0) return {};
    EXPECT_EQ(b->buf[b->len], 0) << "zero byte after the text";
    return std::string(reinterpret_cast<const char*>(b->buf.get()), static_cast<std::size_t>(b->len));
}

std::vector<Record> Records(const std::string& text) {
    std::vector<Record> out;
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t end = text.find("\r\n", pos);
        EXPECT_NE(end, std::string::npos) << "record without CR LF at " << pos;
        if (end == std::string::npos) break;
        std::string line = text.substr(pos, end - pos);
        EXPECT_EQ(line.find_first_of("\r\n"), std::string::npos);
        std::size_t eq = line.find('=');
        EXPECT_NE(eq, std::string::npos) << line;
        out.push_back({line.substr(0, eq), line.substr(eq + 1)});
        pos = end + 2;
    }
    return out;
}

std::vector<std::string> Values(const std::string& value) {
    std::vector<std::string> out;
    std::size_t pos = 0;
    while (pos < value.size()) {
        std::size_t end = value.find(';', pos);
        if (end == std::string::npos) end = value.size();
        out.push_back(value.substr(pos, end - pos));
        pos = end + 1;
    }
    return out;
}

const Record* Find(const std::vector<Record>& recs, const std::string& label) {
    for (const Record& r : recs)
        if (r.label == label) return &r;
    return nullptr;
}

// The values of the R or Z records after each TRCFMT or ZFMT record.
struct Block {
    std::string format;
    std::vector<int> records;  // values per record
    std::vector<int> values;
    bool lastEndsWithSemicolon = false;
};

std::vector<Block> Blocks(const std::vector<Record>& recs, const std::string& formatLabel, const std::string& dataLabel) {
    std::vector<Block> out;
    for (const Record& r : recs) {
        if (r.label == formatLabel) {
            out.push_back({r.value, {}, {}, false});
        } else if (r.label == dataLabel) {
            EXPECT_FALSE(out.empty());
            if (out.empty()) continue;
            auto v = Values(r.value);
            out.back().records.push_back(static_cast<int>(v.size()));
            for (auto& x : v) out.back().values.push_back(std::stoi(x));
            out.back().lastEndsWithSemicolon = !r.value.empty() && r.value.back() == ';';
        }
    }
    return out;
}

std::vector<std::string> Labels(const std::vector<Record>& recs) {
    std::vector<std::string> out;
    for (const Record& r : recs)
        if (r.label != "R" && r.label != "Z") out.push_back(r.label);
    return out;
}

TEST(VOma, RecordSequenceAndValues) {
    RecordingSink sink;
    auto s = Circle(400, 2500);
    s->zCount = 400;
    s->tracerType = 10;
    s->ftyp = 2;
    s->hboxR = 52.3f;
    s->hboxL = 52.25f;
    s->vboxR = 40.0f;
    s->vboxL = 39.5f;
    s->circR = 150.004f;
    s->circL = 149.0f;
    s->circ3dR = 151.5f;
    s->ztiltR = -2.5f;
    s->fcrvR = 4.0f;
    s->fcrvL = 4.25f;
    s->dbl = 18.5f;
    std::strcpy(s->jobNumber, "A123");
    std::strcpy(s->extraRecords, "XA=1;2\r\nXB=?\r\n");
    std::string text = BuildOma(*s, 100, sink);
    auto recs = Records(text);

    const std::vector<std::string> expected = {
        "REQ",    "DO",   "DEV",  "JOB",    "MNAME",    "MODEL",   "VEN",    "OMAV",     "FTYP",      "TRCFMT",
        "TRCFMT", "ZFMT", "ZFMT", "HBOX",   "VBOX",     "CIRC",    "CIRC3D", "ZTILT",    "FCRV",      "FED",
        "DBL",    "XA",   "XB",   "_CHK_D", "_BOOTNUM", "_TRCSRC", "_DIGIT", "_TRCSIDE", "_ONDEXVER", "_ONDEXID"};
    EXPECT_EQ(Labels(recs), expected);
    const std::pair<const char*, const char*> values[] = {{"REQ", "FIL"},
                                                          {"DO", "B"},
                                                          {"DEV", "TRC"},
                                                          {"JOB", "A123"},
                                                          {"MNAME", "LT-900"},
                                                          {"MODEL", "LT-900"},
                                                          {"VEN", "NDK"},
                                                          {"OMAV", "3.07"},
                                                          {"FTYP", "2"},
                                                          {"HBOX", "52.30;52.25"},
                                                          {"VBOX", "40.00;39.50"},
                                                          {"CIRC", "150.00;149.00"},
                                                          {"CIRC3D", "151.50;0.00"},
                                                          {"ZTILT", "-2.50;0.00"},
                                                          {"FCRV", "4.00;4.25"},
                                                          {"FED", "50.00;50.00"},
                                                          {"DBL", "18.50"},
                                                          {"XA", "1;2"},
                                                          {"_CHK_D", "?"},
                                                          {"_BOOTNUM", "?"},
                                                          {"_TRCSRC", "TRC"},
                                                          {"_TRCSIDE", "B"},
                                                          {"_ONDEXVER", "4.42.Brelo"},
                                                          {"_ONDEXID", "10"}};
    for (auto [label, value] : values) {
        const Record* r = Find(recs, label);
        ASSERT_NE(r, nullptr) << label;
        EXPECT_EQ(r->value, value) << label;
    }
    EXPECT_NE(text.find("DBL=18.50\r\nXA=1;2\r\nXB=?\r\n_CHK_D=?\r\n"), std::string::npos);

    ASSERT_EQ(sink.fired.size(), 2u);
    EXPECT_EQ(sink.fired[0], std::make_pair(50, std::string("Create virtual OMA tracer ...")));
    EXPECT_EQ(sink.fired[1], std::make_pair(51, std::string("Build OMA buffer ...")));
}

TEST(VOma, PointModes) {
    struct Case {
        const char* name;
        int outputType;
        int n, zCount, sides, traceKind;
        std::vector<std::string> trcfmt;
        int rRecords, rPerRecord;
        std::vector<std::string> zfmt;
        int zRecords, zPerRecord;
    };
    const Case cases[] = {
        {"1000 points, right Z only", 100, 1000, 400, 1, 0, {"1;1000;E;R;F", "1;1000;E;L;F"}, 125, 8, {"1;1000;E;R;F"}, 100, 10},
        {"1000 points, left Z only", 100, 512, 2048, 2, 0, {"1;1000;E;R;F", "1;1000;E;L;F"}, 125, 8, {"1;1000;E;L;F"}, 100, 10},
        {"800 points, pattern writes both Z sides",
         101,
         512,
         512,
         0,
         1,
         {"1;800;E;R;P", "1;800;E;L;P"},
         100,
         8,
         {"1;800;E;R;P", "1;800;E;L;P"},
         100,
         8},
        {"800 points, no side and frame: no Z", 101, 2048, 100, 0, 0, {"1;800;E;R;F", "1;800;E;L;F"}, 100, 8, {}, 0, 0},
        {"as stored, both Z sides whatever the sides",
         106,
         401,
         401,
         0,
         0,
         {"1;401;E;R;F", "1;401;E;L;F"},
         51,
         8,
         {"1;401;E;R;F", "1;401;E;L;F"},
         51,
         8},
        {"as stored, 51 radii", 106, 51, 64, 1, 2, {"1;51;E;R;P", "1;51;E;L;P"}, 7, 8, {"1;64;E;R;P", "1;64;E;L;P"}, 8, 8},
        {"50 radii: no radius records", 100, 50, 0, 3, 0, {}, 0, 0, {"0"}, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto s = Ellipse(c.n, 2700, 2100, c.sides);
        s->zCount = c.zCount;
        s->traceKind = c.traceKind;
        for (int i = 0; i < c.zCount; ++i) s->zR[i] = s->zL[i] = 100 + i;
        RecordingSink sink;
        auto recs = Records(BuildOma(*s, c.outputType, sink));

        auto rBlocks = Blocks(recs, "TRCFMT", "R");
        ASSERT_EQ(rBlocks.size(), c.trcfmt.size());
        for (std::size_t b = 0; b < rBlocks.size(); ++b) {
            EXPECT_EQ(rBlocks[b].format, c.trcfmt[b]);
            ASSERT_EQ(static_cast<int>(rBlocks[b].records.size()), c.rRecords);
            for (int k = 0; k + 1 < c.rRecords; ++k) EXPECT_EQ(rBlocks[b].records[k], c.rPerRecord);
        }
        auto zBlocks = Blocks(recs, "ZFMT", "Z");
        ASSERT_EQ(zBlocks.size(), c.zfmt.size());
        for (std::size_t b = 0; b < zBlocks.size(); ++b) {
            EXPECT_EQ(zBlocks[b].format, c.zfmt[b]);
            ASSERT_EQ(static_cast<int>(zBlocks[b].records.size()), c.zRecords);
            for (int k = 0; k + 1 < c.zRecords; ++k) EXPECT_EQ(zBlocks[b].records[k], c.zPerRecord);
        }
        if (c.n <= 50) {
            EXPECT_EQ(Find(recs, "FED")->value, "0.00;0.00");
        }
    }
}

TEST(VOma, StoredPointsAndTheShortLastRecord) {
    RecordingSink sink;
    auto s = NewShape();
    s->radiusCount = 401;
    s->zCount = 401;
    s->sides = 3;
    for (int i = 0; i < 401; ++i) {
        s->radiusR[i] = 2000 + i;
        s->radiusL[i] = 2500 - i;
        s->zR[i] = -i;
        s->zL[i] = i * 3;
    }
    // Every length of number, at both ends of it.
    const int edges[] = {0, 9, 10, 99, 100, 999, 1000, 9999, 10000, 99999, 100000, -1, -1000, -2147483647 - 1, 2147483647};
    for (std::size_t i = 0; i < std::size(edges); ++i) s->zR[i] = edges[i];
    std::string text = BuildOma(*s, 106, sink);
    auto recs = Records(text);
    auto rBlocks = Blocks(recs, "TRCFMT", "R");
    ASSERT_EQ(rBlocks.size(), 2u);
    auto zBlocks = Blocks(recs, "ZFMT", "Z");
    ASSERT_EQ(zBlocks.size(), 2u);
    for (int i = 0; i < 401; ++i) {
        ASSERT_EQ(rBlocks[0].values[i], s->radiusR[i]);
        ASSERT_EQ(rBlocks[1].values[i], s->radiusL[i]);
        ASSERT_EQ(zBlocks[0].values[i], s->zR[i]);
        ASSERT_EQ(zBlocks[1].values[i], s->zL[i]);
    }
    EXPECT_NE(text.find(";2399\r\nR=2400;\r\nTRCFMT=1;401;E;L;F\r\n"), std::string::npos);
    EXPECT_NE(text.find("Z=-400;\r\nZFMT=1;401;E;L;F\r\n"), std::string::npos);
    EXPECT_TRUE(rBlocks[0].lastEndsWithSemicolon);
    EXPECT_EQ(Find(recs, "FED")->value, "48.00;50.00");
}

TEST(VOma, ResampledZTakesTheStoredValueBelow) {
    struct Case {
        int outputType, zCount;
    };
    for (Case c : {Case{100, 400}, Case{101, 1000}, Case{100, 2048}, Case{101, 51}, Case{100, 1000}, Case{101, 800}}) {
        SCOPED_TRACE(c.zCount);
        auto s = Circle(400, 2500, 1);
        s->zCount = c.zCount;
        for (int i = 0; i < c.zCount; ++i) s->zR[i] = 7 * i - 300;
        RecordingSink sink;
        auto z = Blocks(Records(BuildOma(*s, c.outputType, sink)), "ZFMT", "Z");
        ASSERT_EQ(z.size(), 1u);
        const int m = c.outputType == 100 ? 1000 : 800;
        ASSERT_EQ(static_cast<int>(z[0].values.size()), m);
        for (int i = 0; i < m; ++i) ASSERT_EQ(z[0].values[i], s->zR[i * c.zCount / m]) << i;
    }
}

TEST(VOma, ZfmtZeroWhenFiftyOrFewerZValues) {
    for (int type : {100, 101, 106}) {
        for (int zCount : {0, 50}) {
            auto s = Circle(400, 2500);
            s->zCount = zCount;
            s->traceKind = 1;
            RecordingSink sink;
            auto recs = Records(BuildOma(*s, type, sink));
            int zfmt = 0, z = 0;
            for (const Record& r : recs) {
                if (r.label == "ZFMT") {
                    ++zfmt;
                    EXPECT_EQ(r.value, "0");
                }
                if (r.label == "Z") ++z;
            }
            EXPECT_EQ(zfmt, 1) << type << "/" << zCount;
            EXPECT_EQ(z, 0) << type << "/" << zCount;
        }
    }
}

TEST(VOma, ResampledRadiiPassThroughTheStoredOnes) {
    struct Case {
        int outputType, n, every;  // output k lies on knot k*n/m when k is a multiple of `every`
    };
    for (Case c : {Case{100, 500, 2}, Case{101, 400, 2}, Case{100, 1000, 1}, Case{100, 2048, 125}, Case{101, 2000, 2}}) {
        SCOPED_TRACE(c.n);
        auto s = Ellipse(c.n, 2900, 1800);
        for (int i = 0; i < c.n; ++i) s->radiusR[i] += (i * 37) % 23;  // rough outline
        RecordingSink sink;
        auto r = Blocks(Records(BuildOma(*s, c.outputType, sink)), "TRCFMT", "R");
        ASSERT_EQ(r.size(), 2u);
        const int m = c.outputType == 100 ? 1000 : 800;
        for (int k = 0; k < m; k += c.every) {
            ASSERT_EQ(r[0].values[k], s->radiusR[k * c.n / m]) << k;
            ASSERT_EQ(r[1].values[k], s->radiusL[k * c.n / m]) << k;
        }
    }
}

TEST(VOma, EqualRadiiResampleToTheSameValue) {
    for (int type : {100, 101}) {
        for (int n : {51, 400, 2048}) {
            auto s = Circle(n, 2345);
            RecordingSink sink;
            auto r = Blocks(Records(BuildOma(*s, type, sink)), "TRCFMT", "R");
            ASSERT_EQ(r.size(), 2u);
            for (const Block& b : r)
                for (int v : b.values) ASSERT_EQ(v, 2345) << type << "/" << n;
        }
    }
}

TEST(VOma, HeaderVariants) {
    struct Case {
        const char* name;
        void (*change)(ShapeRecord&);
        std::vector<std::pair<std::string, std::string>> present;  // label, value
        std::vector<std::string> absent;
    };
    const Case cases[] = {
        {"empty job, no frame type, DBL of 1.0",
         [](ShapeRecord& s) { s.dbl = 1.0f; },
         {{"JOB", "?"}, {"_TRCSIDE", "B"}, {"_ONDEXID", "0"}, {"MNAME", "?"}},
         {"FTYP", "DBL", "CIRC3D"}},
        {"DBL of 1.01", [](ShapeRecord& s) { s.dbl = 1.01f; }, {{"DBL", "1.01"}}, {}},
        {"type 77",
         [](ShapeRecord& s) { s.tracerType = 77; },
         {{"MNAME", "ACCURA"}, {"MODEL", "SCCURA"}, {"VEN", "BRI"}, {"_ONDEXID", "77"}},
         {}},
        {"type 13", [](ShapeRecord& s) { s.tracerType = 13; }, {{"MNAME", "?"}, {"MODEL", "?"}, {"VEN", "?"}}, {}},
        {"type 90", [](ShapeRecord& s) { s.tracerType = 90; }, {{"MNAME", "FD80"}, {"VEN", "TAKU"}}, {}},
        {"type 100", [](ShapeRecord& s) { s.tracerType = 100; }, {{"MODEL", "OMA"}, {"VEN", "?"}}, {}},
        {"no side", [](ShapeRecord& s) { s.sides = 0; }, {{"_TRCSIDE", "?"}}, {}},
        {"left side", [](ShapeRecord& s) { s.sides = 2; }, {{"_TRCSIDE", "L"}}, {}},
        {"right side", [](ShapeRecord& s) { s.sides = 1; }, {{"_TRCSIDE", "R"}}, {}},
        {"left CIRC3D", [](ShapeRecord& s) { s.circ3dL = 0.5f; }, {{"CIRC3D", "0.00;0.50"}}, {}},
        {"frame type", [](ShapeRecord& s) { s.ftyp = 3; }, {{"FTYP", "3"}}, {}},
        {"job number of 127 characters",
         [](ShapeRecord& s) { std::memset(s.jobNumber, 'J', 127); },
         {{"JOB", std::string(127, 'J')}},
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto s = Circle(400, 2500);
        c.change(*s);
        RecordingSink sink;
        auto recs = Records(BuildOma(*s, 100, sink));
        for (auto& [label, value] : c.present) {
            const Record* r = Find(recs, label);
            ASSERT_NE(r, nullptr) << label;
            EXPECT_EQ(r->value, value) << label;
        }
        for (auto& label : c.absent) EXPECT_EQ(Find(recs, label), nullptr) << label;
    }
}

TEST(VOma, DigitString) {
    auto s = NewShape();
    s->radiusCount = 360;
    s->sides = 1;
    for (int i = 0; i < 360; ++i) s->radiusR[i] = 2000 + 7 * i;
    RecordingSink sink;
    auto recs = Records(BuildOma(*s, 100, sink));
    const Record* d = Find(recs, "_DIGIT");
    ASSERT_NE(d, nullptr);
    ASSERT_EQ(d->value.size(), 252u);
    EXPECT_EQ(d->value.substr(0, 14), "00002000100207");
    EXPECT_EQ(d->value.substr(35 * 7), "3500445");
}

TEST(VOma, LargestShapeIsWrittenWhole) {
    auto s = NewShape();
    s->radiusCount = 2048;
    s->zCount = 2048;
    s->sides = 3;
    for (int i = 0; i < 2048; ++i) {
        s->radiusR[i] = s->radiusL[i] = 99999;
        s->zR[i] = s->zL[i] = -2147483647 - 1;
    }
    std::memset(s->extraRecords, 'X', 1023);
    RecordingSink sink;
    auto b = VOma::Make(sink, 106);
    b->LoadShape(*s);
    ASSERT_EQ(b->Build(), 0);
    std::string text(reinterpret_cast<const char*>(b->buf.get()), static_cast<std::size_t>(b->len));
    EXPECT_GT(text.size(), 70000u);
    EXPECT_EQ(text.size(), std::strlen(reinterpret_cast<const char*>(b->buf.get())));
    auto recs = Records(text);
    auto r = Blocks(recs, "TRCFMT", "R");
    auto z = Blocks(recs, "ZFMT", "Z");
    ASSERT_EQ(r.size(), 2u);
    ASSERT_EQ(z.size(), 2u);
    EXPECT_EQ(r[1].values.size(), 2048u);
    EXPECT_EQ(z[1].values.size(), 2048u);
    EXPECT_EQ(z[1].values.back(), -2147483647 - 1);
    ASSERT_FALSE(recs.empty());
    EXPECT_EQ(recs.back().label, "_ONDEXID");
}

// A host whose event handler throws while the builder reports.
class ThrowingSink : public RecordingSink {
public:
    void FireTraceEvent(int code, const std::string& text) override {
        RecordingSink::FireTraceEvent(code, text);
        if (code == 51) throw std::runtime_error("handler failed");
    }
};

// Measures are written without printf; they must read exactly as "%.2f":
// halfway cases, negative zero, the extremes and a spread of ordinary values.
TEST(VOma, MeasuresReadAsPrintfWritesThem) {
    std::vector<float> values = {0.0f,  -0.0f,  0.005f, 0.015f, 0.125f,  0.375f,   2.675f,    -2.675f,  52.345f, 99.995f,
                                 1e-8f, -1e-8f, 1e10f,  -1e10f, 3.4e38f, -3.4e38f, 1.17e-38f, 150.755f, 4.25f,   40.1f};
    std::uint32_t bits = 0x3C000000u;  // 2^-7 up, through every exponent up to 2^31
    while (bits < 0x4F000000u) {
        float f;
        std::memcpy(&f, &bits, sizeof f);
        values.push_back(f);
        values.push_back(-f);
        bits += 0x0001357Bu;
    }
    for (float v : values) {
        char expected[64];
        std::snprintf(expected, sizeof expected, "%.2f", static_cast<double>(v));
        char got[output::kMaxFixed2Chars];
        std::string text(got, static_cast<std::size_t>(output::PutFixed2(got, v)));
        ASSERT_EQ(text, expected) << "value " << v;
    }
}

TEST(VOma, FailureIsReportedWithTheStepReached) {
    ThrowingSink sink;
    auto s = Circle(400, 2500);
    BuildOma(*s, 100, sink, -999);
    ASSERT_EQ(sink.fired.size(), 4u);
    EXPECT_EQ(sink.fired[2], std::make_pair(-999, std::string("Exception in voma!")));
    EXPECT_EQ(sink.fired[3], std::make_pair(-999, std::string("A1")));
}

}  // namespace
}  // namespace ondex::test
