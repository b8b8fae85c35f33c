// The command-line host as a script runs it: exit status, events, outputs.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <string>

#include "support/temp_dir.h"

namespace {

struct CliRun {
    int status;
    std::string out;  // standard output, then standard error
};

CliRun RunOndex(const std::string& args, const std::string& input = "") {
    ondex::test::ScopedTempDir dir;
    dir.Write("in.txt", input);
    std::string cmd = std::string(ONDEX_BINARY) + " " + args + " < in.txt 2>err.txt";
    FILE* p = popen(cmd.c_str(), "r");
    std::string out;
    char chunk[4096];
    size_t n;
    while ((n = fread(chunk, 1, sizeof chunk, p)) > 0) out.append(chunk, n);
    int status = pclose(p);
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, out + dir.Read("err.txt")};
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
        {"--type 1000 trace --get 0", 1, "event -2 Unsupported tracertype.\n"},
        {"--type 1000 trace", 1, "event 99 1000 COM1,19200,8,0,0,0 ver:4.42 Brelo debug=0\n"},
        {"set-data 35 --get 0", 1, "event -2 Unsupported format type.\n"},
    };
    for (const Case& k : cases) {
        CliRun r = RunOndex(k.args);
        EXPECT_EQ(r.status, k.status) << k.args << "\n" << r.out;
        EXPECT_NE(r.out.find(k.mustContain), std::string::npos) << k.args << "\n" << r.out;
    }
}

TEST(OndexCli, TimeoutStopsAJobAndFails) {
    // Passive TCP waits for a tracer that never comes; the time-out calls Stop.
    CliRun r = RunOndex("--type 13 --port 98 --ip-port 1 trace --timeout 0.5");
    EXPECT_EQ(r.status, 1) << r.out;
    EXPECT_NE(r.out.find("event 98 Stop() called."), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("event -123 Tracer stopped ."), std::string::npos) << r.out;
}

}  // namespace
