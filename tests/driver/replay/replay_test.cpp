// Recorded sessions as regressions: every session under tests/data/sessions
// is replayed against the driver, which must write exactly the recorded
// bytes and give the golden outputs beside it (GetData 0, 100 and 1024, and
// the job's events). ONDEX_UPDATE_GOLDEN=1 writes the golden files instead.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "core/recording_link.h"
#include "session_replay.h"
#include "support/temp_dir.h"
#include "support/test_paths.h"

namespace ondex::replay {
namespace {

namespace fs = std::filesystem;

fs::path SessionsDir() { return fs::path(test_paths::kData) / "sessions"; }

std::vector<fs::path> Sessions() {
    std::vector<fs::path> out;
    for (const auto& e : fs::directory_iterator(SessionsDir()))
        if (e.path().extension() == ".session") out.push_back(e.path());
    std::sort(out.begin(), out.end());
    return out;
}

TEST(RecordedSessions, ReplayGivesTheGoldenOutputs) {
    const std::vector<fs::path> sessions = Sessions();
    ASSERT_FALSE(sessions.empty()) << "no sessions in " << SessionsDir().string();
    const bool update = std::getenv("ONDEX_UPDATE_GOLDEN") != nullptr;
    for (const fs::path& path : sessions) {
        SCOPED_TRACE(path.filename().string());
        test::ScopedTempDir dir;
        std::string error;
        const RecordedSession session = LoadSession(path.string(), error);
        ASSERT_TRUE(error.empty()) << error;
        EXPECT_FALSE(session.source.empty()) << "the session does not say where it comes from (# source: ...)";
        ReplayReport report;
        const std::string outputs = ReplaySession(session, report);
        EXPECT_EQ(report.mismatch, "");
        EXPECT_TRUE(report.finished) << "the driver stopped before the recording ended";
        fs::path golden = path;
        golden.replace_extension(".golden");
        if (update) {
            std::ofstream(golden, std::ios::binary) << outputs;
            continue;
        }
        std::ifstream in(golden, std::ios::binary);
        ASSERT_TRUE(in) << "no golden file " << golden;
        std::stringstream expected;
        expected << in.rdbuf();
        EXPECT_EQ(outputs, expected.str());
    }
}

TEST(RecordedSessions, ADifferentDriverByteIsReported) {
    RecordedSession session;
    session.tracerType = 13;
    session.steps.push_back({SessionStep::Kind::DeviceSent,
                             "\x1c"
                             "REQ=INI\r\n\x1e\x1d"});
    session.steps.push_back({SessionStep::Kind::DriverWrote, "\x15"});  // NAK, where the driver sends ACK
    ReplayReport report;
    test::ScopedTempDir dir;
    ReplaySession(session, report);
    EXPECT_EQ(report.mismatch, "the driver wrote 0x06, recorded 0x15 at step 2");
}

// The device side of a recorded link: sends `answer` byte by byte, forever when `endless`.
class DeviceLink final : public Link {
public:
    DeviceLink(std::string answer, bool endless) : answer_(std::move(answer)), endless_(endless) {}
    int ReadByte(std::uint8_t& byte) override { return Read(&byte, 1) == 1 ? 1 : -1; }
    int Read(std::uint8_t* buffer, int n) override {
        int got = 0;
        while (got < n && (endless_ || at_ < answer_.size()))
            buffer[got++] = static_cast<std::uint8_t>(answer_[at_++ % answer_.size()]);
        return got;
    }
    int Write(const std::uint8_t*, int) override { return 1; }
    bool SetTimeouts(int, int) override { return true; }
    void Purge() override {}
    void Cancel() override {}

private:
    std::string answer_;
    bool endless_;
    std::size_t at_ = 0;
};

TEST(RecordingLink, WritesWhatPassedToAFileOnlyItsOwnerReads) {
    test::ScopedTempDir dir;
    dir.Write("job.session", "an older file anyone could read");
#ifndef _WIN32
    ASSERT_EQ(chmod("job.session", 0644), 0);
#endif
    {
        RecordingLink link(std::make_unique<DeviceLink>("\x06", false), "job.session", 13);
        const std::uint8_t enq[] = {0x05};
        link.Write(enq, 1);
        std::uint8_t byte = 0;
        EXPECT_EQ(link.ReadByte(byte), 1);
        EXPECT_EQ(link.ReadByte(byte), -1);  // the device said nothing more
    }
#ifndef _WIN32
    // Windows files have no mode bits: what the owner alone may read is the folder's rights there.
    struct stat st {};
    ASSERT_EQ(stat("job.session", &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
#endif
    std::string error;
    const RecordedSession session = LoadSession("job.session", error);
    ASSERT_EQ(error, "");
    EXPECT_EQ(session.tracerType, 13);
    ASSERT_EQ(session.steps.size(), 3u);
    EXPECT_EQ(session.steps[0].kind, SessionStep::Kind::DriverWrote);
    EXPECT_EQ(session.steps[0].bytes, "\x05");
    EXPECT_EQ(session.steps[1].kind, SessionStep::Kind::DeviceSent);
    EXPECT_EQ(session.steps[1].bytes, "\x06");
    EXPECT_EQ(session.steps[2].kind, SessionStep::Kind::Timeout);
}

#ifndef _WIN32
// A symbolic link on Windows needs a right a test may lack; there the recording
// is opened without following a reparse point.
TEST(RecordingLink, DoesNotWriteThroughASymbolicLink) {
    test::ScopedTempDir dir;
    dir.Write("victim", "keep me");
    ASSERT_EQ(symlink("victim", "job.session"), 0);
    {
        RecordingLink link(std::make_unique<DeviceLink>("\x06", false), "job.session", 13);
        std::uint8_t byte = 0;
        EXPECT_EQ(link.ReadByte(byte), 1);  // the job still runs, unrecorded
        EXPECT_EQ(byte, 0x06);
    }
    EXPECT_EQ(dir.Read("victim"), "keep me");
}
#endif

TEST(RecordingLink, AFloodingTracerStopsTheRecordingAtItsLimit) {
    test::ScopedTempDir dir;
    {
        RecordingLink link(std::make_unique<DeviceLink>("flood", true), "job.session", 13);
        std::vector<std::uint8_t> buffer(64 * 1024);
        const std::uint8_t ack[] = {0x06};
        // Reads and writes alternate, so every read becomes a line of its own.
        for (long long read = 0; read < 2 * RecordingLink::kRecordingLimit; read += static_cast<long long>(buffer.size())) {
            link.Read(buffer.data(), static_cast<int>(buffer.size()));
            link.Write(ack, 1);
        }
    }
    const std::string recorded = dir.Read("job.session");
    EXPECT_LE(static_cast<long long>(recorded.size()), RecordingLink::kRecordingLimit);
    EXPECT_GT(static_cast<long long>(recorded.size()), RecordingLink::kRecordingLimit / 2);
    std::string error;
    const RecordedSession session = LoadSession("job.session", error);
    EXPECT_EQ(error, "");
    EXPECT_TRUE(session.cut);
}

TEST(RecordedSessions, AFileOfAnotherFormatIsRefusedWithWhy) {
    struct Case {
        const char* content;
        const char* message;
    } cases[] = {
        {"# ondex session 2\ntype 13\n1 > 06\n", "recorded in session format 2, and this ondex reads format 1"},
        {"type 13\n1 > 06\n", "not a recorded session"},
        {"", "not a recorded session"},
        {"# ondex session 1\ntype 13\n1 > 0G\n", "job.session:3: not a session line"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.content);
        test::ScopedTempDir dir;
        dir.Write("job.session", k.content);
        std::string error;
        const RecordedSession session = LoadSession("job.session", error);
        EXPECT_NE(error.find(k.message), std::string::npos) << error;
        EXPECT_EQ(session.tracerType, 0);
    }
}

}  // namespace
}  // namespace ondex::replay
