// GetData through the control, with a test driver whose shape is a circle.
#include <gtest/gtest.h>

#include <chrono>
#include <limits>
#include <map>
#include <cstring>
#include <string>
#include <vector>

#include "core/control.h"
#include "hex_codec.h"
#include "core/registry.h"
#include "output/v1024.h"
#include "output/vnidek.h"
#include "output/voma.h"
#include "output/vphimo1.h"
#include "output/vweco.h"
#include "shapes.h"
#include "support/temp_dir.h"

namespace ondex::test {
namespace {

void FillCircle(ShapeRecord& s) {
    // 1000 points: right radii cycle 2500–2509 and left 2500 down to 2491. Heights are 0–299 on
    // the right and negated on the left. Type 43 shows up as `_ONDEXID=43` in the OMA text.
    s.radiusCount = 1000;
    s.zCount = 1000;
    s.sides = 3;
    s.tracerType = 43;
    for (int i = 0; i < 1000; ++i) {
        s.radiusR[i] = 2500 + (i % 10);
        s.radiusL[i] = 2500 - (i % 10);
        s.zR[i] = i % 300;
        s.zL[i] = -(i % 300);
    }
    for (int k = 0; k < 128; ++k) s.radius128[k] = 250;
    s.hboxR = s.hboxL = 50.2f;
    s.vboxR = s.vboxL = 50.1f;
    s.dbl = 18.0f;
    s.circR = s.circL = 157.1f;
}

class CircleDriver : public TRACER {
public:
    // Ignores whatever the record held and always fills the same circle.
    int GetShape(ShapeRecord& s) override {
        FillCircle(s);
        return 0;
    }
    int Trace() override {
        // Marks the data valid so `GetData` is not refused.
        dataValid = true;
        return 0;
    }
};

// The requested type is ignored; every driver created is a circle.
std::unique_ptr<TRACER> MakeCircleDriver(int) { return std::make_unique<CircleDriver>(); }

class GetDataTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Keeps the previous factory so `TearDown` can restore it for other tests.
        previous_ = SetDriverOverride(MakeCircleDriver);
        ctrl_ = std::make_unique<COndexPlusCtrl>();
        // Every event is recorded. When `throwOn51_` is set, the handler throws on the 51 event to
        // stand for a failing host handler.
        ctrl_->OnTraceEvent([this](short code, const std::string& text) {
            events_.emplace_back(code, text);
            if (throwOn51_ && code == 51) throw std::runtime_error("host handler failed");
        });
        ctrl_->TracerTyp = 35;
        ctrl_->Port = 0;
        ASSERT_EQ(ctrl_->Start(), 0);
        // Starting runs through dispatched events; the loop waits at most 10 seconds for it to
        // finish.
        auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (ctrl_->Running() && std::chrono::steady_clock::now() < until) ctrl_->Dispatch(20);
        ctrl_->Dispatch(0);
        ASSERT_FALSE(ctrl_->Running());
        ASSERT_NE(ctrl_->CurrentDriver(), nullptr);
        // Start-up events are dropped so each test sees only its own.
        events_.clear();
    }
    void TearDown() override {
        // The control goes first, while the override it was created under is still installed.
        ctrl_.reset();
        SetDriverOverride(previous_);
    }

    ScopedTempDir dir_;
    DriverOverride previous_ = nullptr;
    std::unique_ptr<COndexPlusCtrl> ctrl_;
    std::vector<std::pair<int, std::string>> events_;
    bool throwOn51_ = false;
};

TEST_F(GetDataTest, EveryBuilderTypeComesOutAsTheBuilderWroteIt) {
    auto shape = NewShape();
    FillCircle(*shape);
    struct Case {
        int type;
        bool plain;
        std::unique_ptr<TRACER> (*make)(EventSink&);
        const char* created;
    };
    const Case cases[] = {
        {100, false, [](EventSink& c) -> std::unique_ptr<TRACER> { return std::make_unique<VOma>(c, 0); }, "OMA"},
        {101, true, [](EventSink& c) -> std::unique_ptr<TRACER> { return std::make_unique<VOma>(c, 8); }, "OMA"},
        {106, false, [](EventSink& c) -> std::unique_ptr<TRACER> { return std::make_unique<VOma>(c, 1); }, "OMA"},
        {1024, false, [](EventSink& c) -> std::unique_ptr<TRACER> { return std::make_unique<V1024>(c); }, "1024"},
        {10, false, [](EventSink& c) -> std::unique_ptr<TRACER> { return std::make_unique<VNidekTrc>(c); }, "Nidek"},
        {20, false, [](EventSink& c) -> std::unique_ptr<TRACER> { return std::make_unique<VNidekTrc>(c); }, "Nidek"},
        {52, false, [](EventSink& c) -> std::unique_ptr<TRACER> { return std::make_unique<VNidekTrc>(c); }, "Nidek"},
        {12, false, [](EventSink& c) -> std::unique_ptr<TRACER> { return std::make_unique<VNidekLANTrc>(c); }, "Nidek LAN"},
        {35, false,
         [](EventSink& c) -> std::unique_ptr<TRACER> {
             auto b = std::make_unique<VPhiMO1>(c);
             b->tracerType = 35;  // the control copies the driver's type
             return b;
         },
         "MO1"},
        {50, false, [](EventSink& c) -> std::unique_ptr<TRACER> { return std::make_unique<VWeco>(c); }, "Weco"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        RecordingSink sink;
        auto builder = c.make(sink);
        builder->LoadShape(*shape);
        // The builder is run directly on the same circle to give the expected bytes, which
        // `GetData` must reproduce.
        ASSERT_EQ(builder->Build(), 0);
        std::string expected(reinterpret_cast<const char*>(builder->buf.get()), static_cast<std::size_t>(builder->len));

        events_.clear();
        std::string got = ctrl_->GetData(static_cast<short>(c.type));
        // Only type 101 comes back as written; every other type is returned hex-scrambled and must
        // decode.
        if (c.plain) {
            EXPECT_EQ(got, expected);
        } else {
            auto decoded = UnscrambleHex(got);
            ASSERT_TRUE(decoded.has_value());
            EXPECT_EQ(*decoded, expected);
        }
        // Each request raises exactly two events: 50 with the creation text, then 51.
        ASSERT_EQ(events_.size(), 2u);
        EXPECT_EQ(events_[0], std::make_pair(50, std::string("Create virtual ") + c.created + " tracer ..."));
        EXPECT_EQ(events_[1].first, 51);
    }
}

TEST_F(GetDataTest, OmaTextThroughTheControl) {
    std::string got = ctrl_->GetData(100);
    auto text = UnscrambleHex(got);
    ASSERT_TRUE(text.has_value());
    EXPECT_EQ(text->rfind("REQ=FIL\r\n", 0), 0u);
    EXPECT_NE(text->find("MNAME=GT3000V2.6\r\n"), std::string::npos);
    EXPECT_NE(text->find("_ONDEXID=43\r\n"), std::string::npos);
    // The Weco output is empty; its fixed length in `EveryRowBuildsAHostileRecordSafely` is 0.
    EXPECT_EQ(ctrl_->GetData(50), "");
}

TEST_F(GetDataTest, BuilderFailureBecomesTheErrorText) {
    throwOn51_ = true;
    // The handler throws on event 51, and `GetData` returns the error text instead of data. After
    // the 50 and 51 events come two -999 reports and a final -998 carrying the same text.
    EXPECT_EQ(ctrl_->GetData(100), "Tracefunction stopped with error -999!");
    ASSERT_EQ(events_.size(), 5u);
    EXPECT_EQ(events_[2], std::make_pair(-999, std::string("Exception in voma!")));
    EXPECT_EQ(events_[3], std::make_pair(-999, std::string("A1")));
    EXPECT_EQ(events_[4], std::make_pair(-998, std::string("Tracefunction stopped with error -999!")));
}

// Counts out of range, unterminated texts and unusable measures: every
// builder still writes its whole output and stays inside the record.
TEST(BuilderRows, EveryRowBuildsAHostileRecordSafely) {
    auto s = NewShape();
    // Filling every byte with 0x7F makes each int 0x7F7F7F7F and leaves text fields with no
    // terminator.
    std::memset(s.get(), 0x7F, sizeof(ShapeRecord));  // huge radii, unterminated texts
    s->radiusCount = 5000;
    s->zCount = 9999;
    s->sides = -1;
    s->traceKind = -7;
    s->tracerType = 2147483647;
    s->dbl = std::numeric_limits<float>::quiet_NaN();
    s->hboxR = std::numeric_limits<float>::infinity();
    s->circR = -3.0e38f;
    // Radius counts of 5000, -5, 0 and 3, with `zCount` negated (-5000, 5, 0, -3), cover too many,
    // negative, none and too few.
    for (int count : {5000, -5, 0, 3}) {
        s->radiusCount = count;
        s->zCount = -count;
        // Each installed builder row is built with its own output type.
        for (const BuilderEntry& row : InstalledCatalog().builders) {
            SCOPED_TRACE(std::to_string(row.outputType) + " with " + std::to_string(count) + " radii");
            ASSERT_NE(row.make, nullptr);
            RecordingSink sink;
            auto b = row.make(sink, row.outputType);
            b->LoadShape(*s);
            ASSERT_EQ(b->Build(), 0);
            const std::string name = row.className;
            const std::map<std::string, int> fixedLength = {{"V1024", V1024::kLength},
                                                            {"VNidekTrc", VNidekTrc::kLength},
                                                            {"VNidekLANTrc", VNidekLANTrc::kLength},
                                                            {"VPhiMO1", VPhiMO1::kLength},
                                                            {"VWeco", 0}};
            // Fixed-length builders must write exactly their length whatever the record holds.
            if (auto it = fixedLength.find(name); it != fixedLength.end()) {
                EXPECT_EQ(b->len, it->second);
            } else {
                ASSERT_EQ(name, "VOma");
                std::string text(reinterpret_cast<const char*>(b->buf.get()), static_cast<std::size_t>(b->len));
                // `VOma` has no fixed length. It must still write a 128-character `JOB` value,
                // 1024 characters of extra records before `_CHK_D`, and the full `tracerType`.
                EXPECT_NE(text.find("JOB=" + std::string(128, '\x7F') + "\r\n"), std::string::npos);
                EXPECT_NE(text.find(std::string(1024, '\x7F') + "_CHK_D=?\r\n"), std::string::npos);
                EXPECT_NE(text.find("_ONDEXID=2147483647\r\n"), std::string::npos);
            }
        }
    }
}

TEST(GetDataRows, DebugCopies) {
    ScopedTempDir dir;
    dir.Write("debugON.txt", "");  // debug level 3
    // The factory is restored only after the inner scope has destroyed the control.
    DriverOverride previous = SetDriverOverride(MakeCircleDriver);
    {
        COndexPlusCtrl ctrl;
        ctrl.Port = 0;
        ASSERT_EQ(ctrl.Start(), 0);
        auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (ctrl.Running() && std::chrono::steady_clock::now() < until) ctrl.Dispatch(20);
        auto text = UnscrambleHex(ctrl.GetData(100));
        ASSERT_TRUE(text.has_value());
        // At debug level 3 the OMA text is also written to `OndexOUT.bin`, unscrambled.
        EXPECT_EQ(dir.Read("OndexOUT.bin"), *text);
        // The 1024-point text, scrambled; its debug copy is written only above level 3.
        const auto points = UnscrambleHex(ctrl.GetData(1024));
        ASSERT_TRUE(points.has_value());
        EXPECT_EQ(points->size(), static_cast<std::size_t>(V1024::kLength));
        EXPECT_FALSE(dir.Exists("Ondex1024.csv"));
    }
    SetDriverOverride(previous);
}

}  // namespace
}  // namespace ondex::test
