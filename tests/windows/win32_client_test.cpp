// The client's platform code on Windows: names with umlauts at the wide
// interface, outputs that never replace a file, the settings file and its
// lock, the folders the client chooses, the readers on such names, and the
// password store.
#include <gtest/gtest.h>

#include <windows.h>
#include <wincred.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>

#include "convert/output_file.h"
#include "core/client_paths.h"
#include "core/settings_file.h"
#include "core/settings_storage.h"
#include "shape/file_tools.h"
#include "shape/utf8_path.h"
#include "shape/win32/wide_text.h"
#include "sources/dbf_orders.h"
#include "sources/oma_file.h"
#include "sources/sqlite_orders.h"
#include "source_fixtures.h"
#include "support/temp_dir.h"
#include "support/test_paths.h"
#include "webshop/keychain_secret_store.h"

namespace lumetra {
namespace {

namespace fs = std::filesystem;

// "Müller Ärger €" in UTF-8: outside every ANSI code page but 1252's Euro sign.
const std::string kUmlauts = "M\xC3\xBCller \xC3\x84rger \xE2\x82\xAC";
// The wide form of kUmlauts, compared with the names Windows lists.
const std::wstring kUmlautsWide = L"M\u00FCller \u00C4rger \u20AC";

// A file that cannot be opened reads as an empty string.
std::string ReadAll(const std::string& utf8Path) {
    std::ifstream in(PathFromUtf8(utf8Path), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteAll(const std::string& utf8Path, const std::string& bytes) {
    // Binary mode writes no CRLF. The temporary stream closes at the end of the statement, so the
    // file is complete before the next line.
    std::ofstream(PathFromUtf8(utf8Path), std::ios::binary) << bytes;
}

// The names in a folder as Windows lists them.
std::set<std::wstring> WideNames(const std::string& utf8Dir) {
    std::set<std::wstring> names;
    WIN32_FIND_DATAW found{};
    // Every entry in the folder matches the trailing wildcard. A missing folder gives an empty
    // set.
    const HANDLE find = FindFirstFileW((WideFromUtf8(utf8Dir) + L"\\*").c_str(), &found);
    if (find == INVALID_HANDLE_VALUE) return names;
    do {
        const std::wstring name = found.cFileName;
        // The set ignores listing order and drops the dot entries.
        if (name != L"." && name != L"..") names.insert(name);
    } while (FindNextFileW(find, &found));
    FindClose(find);
    return names;
}

std::string UmlautFolder(const ondex::test::ScopedTempDir& dir) {
    const std::string folder = dir.path() + "\\" + kUmlauts;
    // The UTF-8 name goes through PathFromUtf8, so Windows gets the wide characters and no ANSI
    // conversion.
    fs::create_directory(PathFromUtf8(folder));
    return folder;
}

TEST(Win32ClientNames, Utf8NamesReachWindowsAsTheirCharacters) {
    ondex::test::ScopedTempDir dir;
    const std::string folder = UmlautFolder(dir);
    // The temporary folder holds drive_c beside the new folder, and the folder's name came back
    // exactly as kUmlautsWide.
    EXPECT_EQ(WideNames(dir.path()), (std::set<std::wstring>{L"drive_c", kUmlautsWide}));
    WriteAll(folder + "\\" + kUmlauts + ".oma", "x");
    EXPECT_EQ(WideNames(folder), std::set<std::wstring>{kUmlautsWide + L".oma"});
    // Converting UTF-8 to a path and back gives the same bytes.
    EXPECT_EQ(Utf8FromPath(PathFromUtf8(folder)), folder);
    EXPECT_EQ(Utf8FromWide(kUmlautsWide), kUmlauts);
    // Invalid UTF-8 still names something rather than failing.
    EXPECT_FALSE(WideFromUtf8("a\xFF"
                              "b")
                     .empty());
}

struct OutputCase {
    const char* what;
    bool existing;  // a file is at the output's name before the write
    bool replace;
    OutputResult result;
    const char* content;  // the output's content afterwards
};

TEST(Win32OutputFile, WritesThroughATemporaryNameAndNeverReplacesWithoutBeingAsked) {
    const OutputCase cases[] = {
        {"new file", false, false, OutputResult::Written, "new"},
        {"existing file kept", true, false, OutputResult::Exists, "old"},
        {"existing file replaced", true, true, OutputResult::Written, "new"},
        {"new file with replace", false, true, OutputResult::Written, "new"},
    };
    for (const OutputCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case gets a fresh folder, so no file is left over from the case before.
        ondex::test::ScopedTempDir dir;
        const std::string folder = UmlautFolder(dir);
        const std::string out = folder + "\\" + kUmlauts + ".svg";
        if (c.existing) WriteAll(out, "old");
        std::string error;
        // The error text is printed only when the result differs.
        EXPECT_EQ(WriteOutputBytes(out, c.replace, "new", error), c.result) << error;
        EXPECT_EQ(ReadAll(out), c.content);
        // Nothing else is left in the folder: no temporary file.
        EXPECT_EQ(WideNames(folder), std::set<std::wstring>{kUmlautsWide + L".svg"});
    }
}

TEST(Win32OutputFile, AFileThatAppearsDuringTheWriteIsKept) {
    ondex::test::ScopedTempDir dir;
    const std::string folder = UmlautFolder(dir);
    const std::string out = folder + "\\drawing.svg";
    std::string error;
    std::string temporaryName;
    // The callback creates the target while the content still sits under its temporary name. The
    // final step then has to see that file, report Exists and leave it alone.
    const OutputResult result = WriteOutputFile(
        out, false,
        [&](TemporaryFile& file, std::string& why) {
            temporaryName = file.path();
            WriteAll(out, "someone else's");
            return file.Write("mine", why);
        },
        error);
    EXPECT_EQ(result, OutputResult::Exists) << error;
    EXPECT_EQ(ReadAll(out), "someone else's");
    // The temporary file sits in the same folder, as a dot, the output's name, ".tmp-" and a
    // suffix.
    EXPECT_NE(temporaryName.find(folder + "\\.drawing.svg.tmp-"), std::string::npos) << temporaryName;
    EXPECT_EQ(WideNames(folder), std::set<std::wstring>{L"drawing.svg"});
}

TEST(Win32OutputFile, AFailedFillLeavesNothing) {
    ondex::test::ScopedTempDir dir;
    const std::string folder = UmlautFolder(dir);
    std::string error;
    // The fill writes part of the content and then returns false, so the result is Failed, `why`
    // becomes the error and the partial temporary file is removed.
    const OutputResult result = WriteOutputFile(
        folder + "\\x.oma", false,
        [](TemporaryFile& file, std::string& why) {
            file.Write("half", why);
            why = "the drawing failed";
            return false;
        },
        error);
    EXPECT_EQ(result, OutputResult::Failed);
    EXPECT_EQ(error, "the drawing failed");
    EXPECT_TRUE(WideNames(folder).empty());
}

TEST(Win32Log, LinesAreAppendedInAFolderWithUmlauts) {
    ondex::test::ScopedTempDir dir;
    const std::string log = UmlautFolder(dir) + "\\Lumetra.LOG";
    AppendLogLine(log, "first");
    AppendLogLine(log, "second\nline");
    const std::string text = ReadAll(log);
    // Each line carries 24 leading bytes that the test does not inspect. The embedded newline
    // becomes a space and lines end in CRLF: 2 * 24 + 20 = 68 bytes.
    ASSERT_EQ(text.size(), 2 * 24 + std::string("first\r\nsecond line\r\n").size()) << text;
    EXPECT_EQ(text.substr(24, 7), "first\r\n");
    // The second line's text starts at 24 + 7 + 24 = 55.
    EXPECT_EQ(text.substr(24 + 7 + 24), "second line\r\n");
}

TEST(Win32SettingsFile, WrittenAndReadBackInAFolderWithUmlauts) {
    ondex::test::ScopedTempDir dir;
    const std::string file = UmlautFolder(dir) + "\\Lumetra.ini";
    {
        // The block ends ini's life before the file is opened again.
        SettingsFile ini(file);
        ASSERT_TRUE(ini.writeString("MAIN", "TracerPort", "COM3")) << ini.lastError();
        ASSERT_TRUE(ini.writeInteger("MAIN", "TracerModell", 46)) << ini.lastError();
    }
    SettingsFile again(file);
    EXPECT_EQ(again.readString("MAIN", "TracerPort", ""), "COM3");
    EXPECT_EQ(again.readInteger("MAIN", "TracerModell", 0), 46);
    // Another writer's change is seen by the next read.
    SettingsFile other(file);
    ASSERT_TRUE(other.writeString("MAIN", "TracerPort", "COM4"));
    // `again` sees the other writer's value, so each read goes back to the file.
    EXPECT_EQ(again.readString("MAIN", "TracerPort", ""), "COM4");
    const std::set<std::wstring> names = WideNames(dir.path() + "\\" + kUmlauts);
    // The lock file stays beside the settings after the writes.
    EXPECT_EQ(names, (std::set<std::wstring>{L"Lumetra.ini", L"Lumetra.ini.lock"}));
}

TEST(Win32SettingsFile, AWriterWaitsForTheLockAndGivesUpWhenItIsKept) {
    ondex::test::ScopedTempDir dir;
    const std::string file = dir.path() + "\\Lumetra.ini";
    SettingsFile ini(file);
    ASSERT_TRUE(ini.writeString("MAIN", "A", "1"));
    const auto start = std::chrono::steady_clock::now();
    {
        // While this lock is held, the write waits and then fails with the quoted reason.
        const SettingsWriteLock held(file);
        ASSERT_TRUE(held.held());
        EXPECT_FALSE(ini.writeString("MAIN", "A", "2"));
        EXPECT_NE(ini.lastError().find("another program kept the settings locked"), std::string::npos) << ini.lastError();
    }
    // The time taken shows the writer waited at least the full kWait before giving up.
    EXPECT_GE(std::chrono::steady_clock::now() - start, SettingsWriteLock::kWait);
    // The lock ends with its block, so the same object writes again.
    EXPECT_TRUE(ini.writeString("MAIN", "A", "3")) << ini.lastError();
    EXPECT_EQ(SettingsFile(file).readString("MAIN", "A", ""), "3");
}

TEST(Win32ClientPaths, ChosenInTheDocumentedOrder) {
    ondex::test::ScopedTempDir dir;
    const std::string root = dir.path() + "\\" + kUmlauts;
    const std::string program = root + "\\program", portable = root + "\\portable";
    fs::create_directories(PathFromUtf8(program));
    fs::create_directories(PathFromUtf8(portable));
    WriteAll(portable + "\\" + kPortableMarker, "\n");
    // `roaming` ends in a backslash, yet the expected folders have a single one, so the resolver
    // must not double the separator.
    const std::string home = root + "\\home", roaming = root + "\\Roaming\\", local = root + "\\Local";
    struct Case {
        const char* what;
        const char* lumetraHome;
        bool portableProgram;
        const char* localAppData;
        std::string settings, state;
    } cases[] = {
        {"LUMETRA_HOME first", home.c_str(), true, local.c_str(), home, home},
        {"portable marker", "", true, local.c_str(), portable, portable},
        {"APPDATA and LOCALAPPDATA", nullptr, false, local.c_str(), root + "\\Roaming\\Lumetra", local + "\\Lumetra"},
        {"APPDATA alone", nullptr, false, "", root + "\\Roaming\\Lumetra", root + "\\Roaming\\Lumetra"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PathEnvironment env;
        env.lumetraHome = c.lumetraHome;
        env.programDir = c.portableProgram ? portable : program;
        env.appData = roaming.c_str();
        env.localAppData = c.localAppData;
        const ClientPaths paths = ResolveClientPaths(env);
        EXPECT_EQ(paths.settingsDir, c.settings);
        EXPECT_EQ(paths.stateDir, c.state);
        // The resolver creates the folders it returns.
        EXPECT_TRUE(fs::is_directory(PathFromUtf8(c.settings)));
        EXPECT_TRUE(fs::is_directory(PathFromUtf8(c.state)));
    }
    // A writable program folder without the marker is no place for settings.
    EXPECT_TRUE(fs::is_empty(PathFromUtf8(program)));
}

TEST(Win32ClientPaths, TheProgramFolderIsTheTestProgramsOwn) {
    wchar_t self[MAX_PATH];
    // A null module names the running executable. n is the length without the terminator.
    const DWORD n = GetModuleFileNameW(nullptr, self, MAX_PATH);
    ASSERT_GT(n, 0u);
    EXPECT_EQ(ProgramDirectory(), Utf8FromPath(fs::path(std::wstring(self, n)).parent_path()));
}

TEST(Win32Sources, OmaFileAndDbfTablesAreReadFromAFolderWithUmlauts) {
    ondex::test::ScopedTempDir dir;
    const std::string folder = UmlautFolder(dir);
    const fs::path data = PathFromUtf8(test_paths::kData);
    // The fixture is copied under the umlaut name, so the importer has to open a non-ASCII path.
    fs::copy_file(data / "oma-public/lens_protocol/R360_3.oma", PathFromUtf8(folder + "\\" + kUmlauts + ".oma"));
    ImportedShape shape;
    Reason error;
    ASSERT_TRUE(ImportOmaFileAt(folder + "\\" + kUmlauts + ".oma", shape, error)) << error;
    EXPECT_NEAR(shape.boxWidth, 51.0, 0.01);

    // The tables are made under ASCII names, then moved in. shapelib opens
    // them through its UTF-8 hooks; the memo file is found beside them.
    using namespace test;
    // The tables are written in the current directory and renamed into the folder below.
    WriteShapelibTable("order_header.dbf", {{"ORDNUMB", 'C', 10}, {"REFERENCE", 'C', 20}, {"ENTRYDATE", 'C', 8}},
                       {{"k1", "Ref one", "20240131"}});
    std::vector<std::string> refs;
    // The memo file is built first, so refs holds the memo reference that the FORM column then
    // stores.
    WriteFile("order_shape.dbt", test::DbaseMemoFile({test::DatabaseForm(25, 20)}, refs));
    WriteTableBytes("order_shape.dbf", 0x83,
                    {{"ORDNUMB", 'C', 10}, {"FORM", 'M', 10}, {"HBOX", 'N', 6, 2}, {"VBOX", 'N', 6, 2}, {"DBL", 'N', 5, 2}},
                    {{"k1", refs[0], "51.30", "40.10", "18.25"}});
    test::WriteOrderDatabase("orders.db3", {{7, "seventh", "2024-05-06", test::OrderXml(test::DatabaseForm(25, 20), "")}});
    for (const char* name : {"order_header.dbf", "order_shape.dbf", "order_shape.dbt", "orders.db3"})
        fs::rename(name, PathFromUtf8(folder + "\\" + name));
    const ShapeList tables = ReadDbfOrders(folder + "\\order_shape.dbf");
    // An empty English text means no error.
    ASSERT_EQ(tables.error.English(), "");
    ASSERT_EQ(tables.entries.size(), 1u);
    EXPECT_EQ(tables.entries[0].shapeData, test::EllipseHex(25, 20));
    const ShapeList database = ReadSqliteOrders(folder + "\\orders.db3");
    ASSERT_EQ(database.error.English(), "");
    ASSERT_EQ(database.entries.size(), 1u);
    EXPECT_EQ(database.entries[0].shapeData, test::EllipseHex(25, 20));
}

// The account passwords: generic credentials "<service>/<account section>".
TEST(Win32SecretStore, PasswordsLiveInTheCredentialStore) {
    using Status = webshop::SecretStore::Status;
    // The service name becomes the prefix of each credential's target.
    webshop::KeychainSecretStore store(QStringLiteral("LumetraTest"));
    const std::string secret = "p\xC3\xA4ss word";
    // Removing first lets the test start without an entry, whatever an earlier run left.
    ASSERT_EQ(store.Remove("USER0001").status, Status::Ok) << "removing a missing entry counts as done";
    EXPECT_EQ(store.Read("USER0001").status, Status::NotFound);
    ASSERT_EQ(store.Write("USER0001", secret).status, Status::Ok);
    ASSERT_EQ(store.Write("USER0002", "other").status, Status::Ok);

    CREDENTIALW* credential = nullptr;
    ASSERT_TRUE(CredReadW(L"LumetraTest/USER0001", CRED_TYPE_GENERIC, 0, &credential));
    // The blob holds the UTF-8 bytes as given, with no terminator and no wide conversion.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(credential->CredentialBlob), credential->CredentialBlobSize), secret);
    EXPECT_EQ(std::wstring(credential->UserName), L"USER0001");
    CredFree(credential);

    // A second store instance reads the value, so it comes from the credential store and not from
    // memory.
    const webshop::SecretStore::Result read = webshop::KeychainSecretStore(QStringLiteral("LumetraTest")).Read("USER0001");
    EXPECT_EQ(read.status, Status::Ok);
    EXPECT_EQ(read.value, secret);
    ASSERT_EQ(store.Write("USER0001", "changed").status, Status::Ok);
    EXPECT_EQ(store.Read("USER0001").value, "changed");
    EXPECT_EQ(store.Remove("USER0001").status, Status::Ok);
    EXPECT_EQ(store.Read("USER0001").status, Status::NotFound);
    EXPECT_EQ(store.Read("USER0002").value, "other") << "another account's entry stays";
    // Cleanup only. The result is not checked.
    store.Remove("USER0002");
}

}  // namespace
}  // namespace lumetra
