// What the C interface tells a host about the library: its version, the
// texts of event codes, the tracer types, and where the driver keeps its files.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <pwd.h>

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "breloondex.h"
#include "support/platform.h"
#include "support/temp_dir.h"
#include "support/test_paths.h"

// The password database as the library sees it: a test may hide the user's
// entry (this definition takes the library's calls before the C library's).
namespace {
bool g_passwordEntryHidden = false;
}  // namespace

extern "C" int getpwuid_r(uid_t uid, passwd* entry, char* buffer, std::size_t size, passwd** found) {
    if (g_passwordEntryHidden) {
        *found = nullptr;
        return 0;
    }
    using Lookup = int (*)(uid_t, passwd*, char*, std::size_t, passwd**);
    static const auto next = reinterpret_cast<Lookup>(dlsym(RTLD_NEXT, "getpwuid_r"));
    return next(uid, entry, buffer, size, found);
}

namespace {

namespace fs = std::filesystem;
using Events = std::vector<std::pair<int, std::string>>;

void Collect(void* user, int code, const char* text) { static_cast<Events*>(user)->emplace_back(code, text); }

std::vector<const OndexTracerType*> AllTypes() {
    std::vector<const OndexTracerType*> types;
    for (int i = 0; const OndexTracerType* t = ondex_tracer_type(i); ++i) types.push_back(t);
    return types;
}

void RunToEnd(OndexControl* c) {
    ASSERT_TRUE(ondex::test::WakeupSet(ondex_event_fd(c), ondex_event_handle(c), 10000));
    while (ondex_running(c)) ondex_dispatch(c, 10);
    ondex_dispatch(c, 0);
}

TEST(LibraryVersion, IsTheVersionOfTheHeaders) {
    EXPECT_STREQ(ondex_version(), BRELOONDEX_VERSION_STRING);
    EXPECT_EQ(std::to_string(BRELOONDEX_VERSION_MAJOR) + "." + std::to_string(BRELOONDEX_VERSION_MINOR), ondex_version());
}

TEST(TracerTypes, OneRecordPerTypeInAscendingOrder) {
    const auto types = AllTypes();
    ASSERT_GT(types.size(), 30u);
    EXPECT_EQ(ondex_tracer_type(-1), nullptr);
    for (std::size_t i = 0; i < types.size(); ++i) {
        const OndexTracerType& t = *types[i];
        SCOPED_TRACE(t.number);
        if (i > 0) {
            EXPECT_LT(types[i - 1]->number, t.number);
        }
        EXPECT_STRNE(t.name, "");
        EXPECT_STRNE(t.protocol, "");
        EXPECT_STRNE(t.driver, "");
        // A serial line has settings; a type without one has none.
        EXPECT_EQ(t.rate != 0, (t.links & ONDEX_LINK_SERIAL) != 0);
        // Only the stored-file type needs no device.
        EXPECT_EQ(t.links == 0, (t.options & ONDEX_OPTION_TEST_MODE) != 0);
    }
}

// The records say which types have a recorded session; the sessions are the
// files under tests/data/sessions ("type<N>-<name>.session").
TEST(TracerTypes, RecordedSessionsAreTheOnesOnDisk) {
    std::set<int> onDisk;
    const std::regex name(R"(type([0-9]+)-.*\.session)");
    for (const auto& entry : fs::directory_iterator(std::string(test_paths::kData) + "/sessions")) {
        std::smatch m;
        const std::string file = entry.path().filename().string();
        if (std::regex_match(file, m, name)) onDisk.insert(std::stoi(m[1]));
    }
    ASSERT_FALSE(onDisk.empty());
    std::set<int> recorded;
    for (const OndexTracerType* t : AllTypes()) {
        if (t->tested & ONDEX_TESTED_SESSION) recorded.insert(t->number);
    }
    EXPECT_EQ(recorded, onDisk);
}

TEST(EventTexts, AreTheTextsTheControlRaises) {
    ondex::test::ScopedTempDir dir;
    OndexControl* c = ondex_create();
    Events events;
    ondex_on_event(c, Collect, &events);
    ondex_put(c, ONDEX_DISPID_TRACER_TYP, 1000);  // no such type
    ondex_start(c);
    RunToEnd(c);
    ondex_stop(c);
    ondex_destroy(c);
    std::set<int> seen;
    for (const auto& [code, text] : events) {
        if (code == ONDEX_EVENT_INFO) continue;  // the start banner carries the settings
        EXPECT_EQ(text, ondex_strerror(code)) << code;
        seen.insert(code);
    }
    EXPECT_EQ(seen, (std::set<int>{ONDEX_EVENT_STARTED, ONDEX_EVENT_THREAD_CREATED, ONDEX_EVENT_UNSUPPORTED,
                                   ONDEX_EVENT_STOP_STEP, ONDEX_EVENT_STOPPED}));

    // Codes of a range tell the range; others say what they are.
    EXPECT_STREQ(ondex_strerror(25), "OMA message link.");
    EXPECT_STREQ(ondex_strerror(-17), "Tracefunction stopped with error!");
    EXPECT_STREQ(ondex_strerror(12345), "Unknown event code.");
}

// The driver's files go to the XDG folders (or BRELOONDEX_HOME), never to
// the host's current directory.
TEST(DriverFiles, LiveInTheirFoldersNotInTheCurrentDirectory) {
    ondex::test::ScopedTempDir dir;  // the current directory of this test
    const std::string root = dir.path();
    struct Case {
        const char* what;
        std::vector<std::pair<const char*, std::string>> env;
        std::string config, state;
    } cases[] = {
        {"XDG folders",
         {{"HOME", root + "/home"}, {"XDG_CONFIG_HOME", root + "/xdg-config"}, {"XDG_STATE_HOME", root + "/xdg-state"}},
         root + "/xdg-config/BreloOndex",
         root + "/xdg-state/BreloOndex"},
        {"below HOME", {{"HOME", root + "/home"}}, root + "/home/.config/BreloOndex", root + "/home/.local/state/BreloOndex"},
        {"BRELOONDEX_HOME",
         {{"HOME", root + "/home"}, {"XDG_STATE_HOME", root + "/xdg-state"}, {"BRELOONDEX_HOME", root + "/portable"}},
         root + "/portable",
         root + "/portable"},
    };
    const std::string answer =
        "\x1C"
        "ANS=TRC\r\nTRCFMT=1;4;E;R;F\r\nR=2500;2500;2500;2500\r\n\x1E\x1D";
    const char* const kVariables[] = {"HOME", "XDG_CONFIG_HOME", "XDG_STATE_HOME", "BRELOONDEX_HOME", "BRELOONDEX_DRIVE_C"};
    const std::string previousHome = std::getenv("HOME") ? std::getenv("HOME") : "";
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        for (const char* v : kVariables) ondex::test::UnsetEnv(v);
        for (const auto& [name, value] : k.env) ondex::test::SetEnv(name, value);
        // What service staff put in place: the debug switch and the stored shape.
        fs::create_directories(k.config);
        std::ofstream(k.config + "/debugON.txt").put('\n');
        std::ofstream(k.config + "/test.oma", std::ios::binary) << answer;
        const auto before = std::distance(fs::directory_iterator(root), fs::directory_iterator());

        OndexControl* c = ondex_create();
        Events events;
        ondex_on_event(c, Collect, &events);
        ondex_put(c, ONDEX_DISPID_TRACER_TYP, 999);  // the shape comes from test.oma
        ondex_put(c, ONDEX_DISPID_PORT, 0);
        ondex_start(c);
        RunToEnd(c);
        char* oma = ondex_get_data(c, 100);  // with the debug switch: a copy in OndexOUT.bin
        ondex_free(oma);
        ondex_destroy(c);

        std::ifstream raw(k.state + "/OndexIN.bin", std::ios::binary);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(raw), {}), answer);
        std::ifstream log(k.state + "/OndexPlus.log");
        const std::string logText{std::istreambuf_iterator<char>(log), {}};
        EXPECT_NE(logText.find(" : 0 : Tracer started\r\n"), std::string::npos) << logText;
        EXPECT_TRUE(fs::exists(k.state + "/OndexOUT.bin"));
        // Nothing new in the current directory but the folders the case made.
        for (const auto& entry : fs::directory_iterator(root)) EXPECT_TRUE(entry.is_directory()) << entry.path();
        EXPECT_LE(std::distance(fs::directory_iterator(root), fs::directory_iterator()), before + 1);
        fs::remove_all(k.state);
        fs::remove_all(k.config);
    }
    for (const char* v : kVariables) ondex::test::UnsetEnv(v);
    if (!previousHome.empty()) ondex::test::SetEnv("HOME", previousHome);
}

// Without HOME, the XDG variables and an entry in the password database the
// driver has no folder for its files: Start refuses with a text that says
// what to set, and reads nothing, least of all from the current directory.
// BRELOONDEX_HOME alone is enough.
TEST(DriverFiles, WithoutAnyHomeStartRefusesAndSaysWhatToSet) {
    ondex::test::ScopedTempDir dir;  // the current directory of this test
    const char* const kVariables[] = {"HOME", "XDG_CONFIG_HOME", "XDG_STATE_HOME", "BRELOONDEX_HOME", "BRELOONDEX_DRIVE_C"};
    const std::string previousHome = std::getenv("HOME") ? std::getenv("HOME") : "";
    for (const char* v : kVariables) ondex::test::UnsetEnv(v);
    dir.Write("BreloOndex.cfg", "13,99,9600,8,0,0,0,1,2130706433,5555");
    g_passwordEntryHidden = true;

    OndexControl* c = ondex_create();
    Events events;
    ondex_on_event(c, Collect, &events);
    ondex_put(c, ONDEX_DISPID_TRACER_TYP, 999);
    ondex_put(c, ONDEX_DISPID_PORT, 0);
    EXPECT_EQ(ondex_start(c), -1);
    EXPECT_EQ(ondex_running(c), 0);
    ondex_dispatch(c, 0);
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.back().first, ONDEX_EVENT_FAILED_WITH_TEXT);
    for (const char* word : {"HOME is not set", "password database", "BRELOONDEX_HOME"}) {
        EXPECT_NE(events.back().second.find(word), std::string::npos) << events.back().second;
    }
    EXPECT_EQ(ondex_get(c, ONDEX_DISPID_TRACER_TYP), 999);
    EXPECT_EQ(ondex_get(c, ONDEX_DISPID_PORT), 0);

    // BRELOONDEX_HOME alone: the job runs (type 999 reads test.oma there).
    const std::string portable = dir.path() + "/portable";
    fs::create_directory(portable);
    std::ofstream(portable + "/test.oma", std::ios::binary) << "\x1C"
                                                               "ANS=TRC\r\nTRCFMT=1;4;E;R;F\r\nR=2500;2500;2500;2500\r\n\x1E\x1D";
    ondex::test::SetEnv("BRELOONDEX_HOME", portable);
    events.clear();
    EXPECT_EQ(ondex_start(c), 0);
    RunToEnd(c);
    EXPECT_TRUE(std::any_of(events.begin(), events.end(), [](const auto& e) { return e.first == ONDEX_EVENT_SUCCESS; }));
    EXPECT_TRUE(fs::exists(portable + "/OndexIN.bin"));
    ondex_destroy(c);

    g_passwordEntryHidden = false;
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir.path())) names.insert(entry.path().filename().string());
    EXPECT_EQ(names, (std::set<std::string>{"BreloOndex.cfg", "drive_c", "portable"}));
    for (const char* v : kVariables) ondex::test::UnsetEnv(v);
    if (!previousHome.empty()) ondex::test::SetEnv("HOME", previousHome);
}

}  // namespace
