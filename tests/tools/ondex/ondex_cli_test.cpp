// The command-line host as a script runs it: exit status, events, outputs.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "support/temp_dir.h"
#include "support/test_paths.h"

namespace {

struct CliRun {
    int status;
    std::string out;  // standard output, then standard error
};

using Files = std::vector<std::pair<std::string, std::string>>;

CliRun RunOndex(const std::string& args, const std::string& input = "", const Files& files = {}) {
    ondex::test::ScopedTempDir dir;
    dir.Write("in.txt", input);
    for (auto& [name, content] : files) dir.Write(name, content);
    std::string cmd = std::string(test_paths::kOndexProgram) + " " + args + " < in.txt 2>err.txt";
    FILE* p = popen(cmd.c_str(), "r");
    std::string out;
    char chunk[4096];
    size_t n;
    while ((n = fread(chunk, 1, sizeof chunk, p)) > 0) out.append(chunk, n);
    int status = pclose(p);
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, out + dir.Read("err.txt")};
}

// An OMA answer with a circle of 25 mm radius, the right side only.
const std::string kAnswer =
    "\x1C"
    "ANS=TRC\r\nTRCFMT=1;4;E;R;F\r\nR=2500;2500;2500;2500\r\n\x1E\x1D";

std::string Hex(const std::string& bytes) {
    std::string out;
    char pair[3];
    for (unsigned char b : bytes) {
        std::snprintf(pair, sizeof pair, "%02X", b);
        out += pair;
    }
    return out;
}

// A Nidek record of a circle of 25 mm radius: kind, first radius and
// right circumference, big-endian; every step 0.
std::string NidekCircle() {
    std::string r(1152, '\0');
    r[0] = 'F';
    r[6] = static_cast<char>(2500 >> 8);
    r[7] = static_cast<char>(2500 & 0xFF);
    r[1012] = static_cast<char>(15708 >> 8);
    r[1013] = static_cast<char>(15708 & 0xFF);
    return r;
}

TEST(OndexCli, ExitStatusAndEvents) {
    struct Case {
        const char* args;
        int status;
        const char* mustContain;
    } cases[] = {
        {"--no-such-option trace", 2, "no-such-option"},
        {"", 2, "A subcommand is required"},
        {"--ip 300.1.2.3 trace", 2, "dotted IPv4"},
        {"--type 70000 trace", 2, "--type"},
        {"--ip-port -1 trace", 2, "--ip-port"},
        {"set-data 65589", 2, "format"},  // would wrap to format 53
        {"trace --get 65636", 2, "--get"},
        {"--type 1000 trace --get 0", 1, "event -2 Unsupported tracertype.\n"},
        {"--type 1000 trace", 1, "event 99 1000 COM1,19200,8,0,0,0 ver:4.42 Brelo debug=0\n"},
        {"set-data 35 --get 0", 1, "event -2 Unsupported format type.\n"},
        {"--link tcp:nowhere:1 trace", 2, "dotted IPv4"},
        {"--port 0 --link serial:/dev/ttyUSB0 trace", 2, "from 1 to 99"},
        // The link opens the device it names: /dev/null is no terminal.
        {"--type 10 --port 4 --link serial:/dev/null trace", 1, "event -25 Sio Error -25\n"},
        {"replay", 2, "session is required"},
        {"replay no-such.session", 2, "ondex: cannot read no-such.session\n"},
        {"replay in.txt", 2, "in.txt: not a recorded session"},
    };
    for (const Case& k : cases) {
        CliRun r = RunOndex(k.args);
        EXPECT_EQ(r.status, k.status) << k.args << "\n" << r.out;
        EXPECT_NE(r.out.find(k.mustContain), std::string::npos) << k.args << "\n" << r.out;
    }
}

TEST(OndexCli, SetDataExitStatusFollowsTheImport) {
    const std::string noRadii =
        "\x1C"
        "ANS=TRC\r\nHBOX=0\r\n\x1E\x1D";
    // Differential binary radii (format 3): a first radius of 0 and steps of 0.
    const std::string zeroRadii =
        "\x1C"
        "ANS=TRC\r\nTRCFMT=3;3;E;R\r\nR=" +
        std::string(4, '\0') + "\r\n\x1E\x1D";
    struct Case {
        const char* name;
        std::string input;
        int status;
        const char* mustContain;
    } cases[] = {
        {"empty", "", 1, "event -305 "},
        {"garbage", "\x01\x7F\xFE random bytes", 1, "event -305 "},
        {"plain text", "this is no shape", 1, "event -305 "},
        {"lone hex digit", "A", 1, "event -305 "},
        {"no radii", Hex(noRadii), 1, "event -320 Malformed shape: the answer holds no radii.\n"},
        {"radii of 0", Hex(zeroRadii), 1, "ondex: the imported text holds no shape\n"},
        {"a good message", Hex(kAnswer), 0, "event 9 Data successfully scanned.\n"},
    };
    for (const Case& k : cases) {
        CliRun r = RunOndex("set-data 53 --get 101", k.input);
        EXPECT_EQ(r.status, k.status) << k.name << "\n" << r.out;
        EXPECT_NE(r.out.find(k.mustContain), std::string::npos) << k.name << "\n" << r.out;
        // Outputs are printed only for a shape.
        EXPECT_EQ(r.out.find("REQ=FIL") != std::string::npos, k.status == 0) << k.name << "\n" << r.out;
    }
}

TEST(OndexCli, SuccessfulJobsPrintTheirOutputs) {
    struct Case {
        const char* args;
        std::string input;
        Files files;
        std::string expectedStart;  // of standard output
    } cases[] = {
        // Test mode: the stored answer stands for the tracer.
        {"--type 999 --port 0 trace --get 102", "", {{"test.oma", kAnswer}}, "This is test data.\n"},
        {"set-data 53 --get 101", Hex(kAnswer), {}, "REQ=FIL\r\n"},
        {"set-data 53 --get 100 --decode", Hex(kAnswer), {}, "REQ=FIL\r\n"},
        {"set-data 53 --get 0 --get 7 --decode",
         Hex(kAnswer) + "\r\n",
         {},
         "50005000"
         "0000"
         "2500   0"},
        // A Nidek record as hex text, into OMA text and the compact text.
        {"set-data 10 --get 100 --decode", Hex(NidekCircle()), {}, "REQ=FIL\r\n"},
        {"set-data 10 --get 0",
         Hex(NidekCircle()),
         {},
         "50005000"
         "0000"
         "2500250025002500"},
    };
    for (const Case& k : cases) {
        CliRun r = RunOndex(k.args, k.input, k.files);
        EXPECT_EQ(r.status, 0) << k.args << "\n" << r.out;
        EXPECT_EQ(r.out.substr(0, k.expectedStart.size()), k.expectedStart) << k.args << "\n" << r.out;
    }
    // Without --decode the scrambled output stays hex; error texts are printed as they are.
    CliRun hex = RunOndex("set-data 53 --get 100 --get 7", Hex(kAnswer));
    EXPECT_EQ(hex.out.find("REQ=FIL"), std::string::npos);
    EXPECT_NE(hex.out.find("\nTracefunction stopped with error -2!\n"), std::string::npos) << hex.out;
}

TEST(OndexCli, TimeoutStopsAJobAndFails) {
    // Passive TCP waits for a tracer that never comes; the time-out calls Stop.
    CliRun r = RunOndex("--type 13 --port 98 --ip-port 1 trace --timeout 0.5");
    EXPECT_EQ(r.status, 1) << r.out;
    EXPECT_NE(r.out.find("event 98 Stop() called."), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("event -123 Tracer stopped ."), std::string::npos) << r.out;
}

TEST(OndexCli, InterruptAndTerminateStopTheJob) {
    for (int signal : {SIGINT, SIGTERM}) {
        ondex::test::ScopedTempDir dir;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, "out.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_addopen(&actions, 2, "err.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644);
        // Its own port: the time-out test listens on port 1 at the same time under ctest -j.
        std::vector<std::string> args = {test_paths::kOndexProgram, "--type", "13", "--port", "98", "--ip-port", "2", "trace"};
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        pid_t pid = 0;
        ASSERT_EQ(posix_spawn(&pid, test_paths::kOndexProgram, &actions, nullptr, argv.data(), environ), 0);
        posix_spawn_file_actions_destroy(&actions);
        // Signal only once the job runs, so the host has its handling in place.
        auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (dir.Read("err.txt").find("Tracer-thread created.") == std::string::npos &&
               std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        kill(pid, signal);
        int status = 0;
        waitpid(pid, &status, 0);
        std::string err = dir.Read("err.txt");
        ASSERT_TRUE(WIFEXITED(status)) << signal << "\n" << err;
        EXPECT_EQ(WEXITSTATUS(status), 1) << signal;
        EXPECT_NE(err.find("event 98 Stop() called."), std::string::npos) << err;
        EXPECT_NE(err.find("event -123 Tracer stopped ."), std::string::npos) << err;
    }
}

}  // namespace
