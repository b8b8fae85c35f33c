/*
 * End-to-end tests of the lumetra program run as a child process. They cover import over lab
 * exports, OMA files, DBF tables and databases, with its listing, picking and messages. They also
 * check the exit status of each subcommand and the switch of the program's words and the readers'
 * reasons between English and German by locale. Each test works in its own ScopedTempDir, writes
 * its inputs there and compares the Outcome's status, standard output and standard error.
 */
#include "source_fixtures.h"
#include "support/temp_dir.h"
#include "support/test_paths.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <functional>

namespace lumetra {
namespace {

using namespace lumetra::test;
using ::testing::HasSubstr;
namespace fs = std::filesystem;

Outcome Lumetra(const std::string& args) { return RunProgram(test_paths::kLumetraProgram, args); }

// Two A7 records differ in shape, DBL and OFLD field. The B2 pattern is cut to 500 hex digits, so
// it is listed but cannot be picked.
void LabExport() {
    WriteFile("orders.dat", "ORDCPYID;ORDNUMBER=A7;PATTERN=" + EllipseHex(20, 20) + ";DBL=16;OFLD:1=Smith\r\n" +
                                "ORDCPYID;ORDNUMBER=A7;PATTERN=" + EllipseHex(25, 20) + ";DBL=18,5;OFLD:2=Ray\r\n" +
                                "ORDCPYID;ORDNUMBER=B2;PATTERN=" + EllipseHex(25, 20).substr(0, 500) + "\r\n");
}

TEST(ImportCommand, ListsTheEntriesAndPicksTheLastOfAKey) {
    ondex::test::ScopedTempDir dir;
    LabExport();
    Outcome o = Lumetra("import orders.dat");
    EXPECT_EQ(o.status, 0);
    // Each entry is listed as its key, " | " and eight comma-separated OFLD slots. OFLD:1 fills
    // the first slot and OFLD:2 the second.
    EXPECT_EQ(o.out, "A7 | Smith,,,,,,,\nA7 | ,Ray,,,,,,\nB2 | ,,,,,,,\n");
    EXPECT_EQ(o.err, "");
    // With two A7 entries, the later one is picked: box 50 by 40, and its DBL "18,5" printed with
    // a point.
    o = Lumetra("import orders.dat --pick A7 --box");
    EXPECT_EQ(o.status, 0);
    EXPECT_EQ(o.out, "A=50.00 B=40.00 DBL=18.50\n");
    // Options may come before the file. Without --box, the pick prints the chosen shape as OMA
    // text with CRLF line ends.
    o = Lumetra("import --pick A7 orders.dat");
    EXPECT_EQ(o.status, 0);
    EXPECT_THAT(o.out, HasSubstr("REQ=FIL\r\nDEV=TRC\r\nJOB=?\r\nOMAV=3.07\r\nDO=B\r\nTRCFMT=1;1000;E;R;F\r\n"));
    EXPECT_THAT(o.out, HasSubstr("DBL=18.50\r\n"));
    o = Lumetra("import --help");
    EXPECT_EQ(o.status, 0);
    for (const char* kind : {"*.oma", "*.dat", "*.dbf", "*.db3"}) EXPECT_THAT(o.out, HasSubstr(kind));
}

// make builds the input in the current directory, args go to lumetra, and message must appear on
// standard error.
struct BadRun {
    const char* name;
    std::function<void()> make;
    const char* args;
    const char* message;
};

TEST(ImportCommand, BadInputExitsOneWithItsMessage) {
    const BadRun cases[] = {
        {"missing file", [] {}, "import none.oma", "none.oma: no such file"},
        {"directory", [] { fs::create_directory("dir.oma"); }, "import dir.oma", "dir.oma: not a regular file"},
        {"fifo", [] { mkfifo("pipe.oma", 0600); }, "import pipe.oma", "pipe.oma: not a regular file"},
        {"fifo as lab export", [] { mkfifo("pipe.dat", 0600); }, "import pipe.dat", "pipe.dat: not a regular file"},
        {"device", [] { fs::create_symlink("/dev/null", "null.oma"); }, "import null.oma", "null.oma: not a regular file"},
        {"outsized OMA file",
         [] {
             WriteFile("big.oma", "TRCFMT=1;360;E;R;F\r\n");
             // resize_file pads with zero bytes to one byte over 16 MB, so only the size check can
             // refuse the file.
             fs::resize_file("big.oma", 16 * 1024 * 1024 + 1);
         },
         "import big.oma", "big.oma: the file has 16777217 bytes; at most 16777216 bytes (16 MB) are read"},
        {"outsized lab export",
         [] {
             WriteFile("big.dat", "ORDCPYID;ORDNUMBER=1\r\n");
             // The lab export limit is 67,108,864 bytes, four times the OMA limit.
             fs::resize_file("big.dat", 64 * 1024 * 1024 + 1);
         },
         "import big.dat", "at most 67108864 bytes (64 MB) are read"},
        {"empty OMA file", [] { WriteFile("x.oma", ""); }, "import x.oma", "x.oma: the file holds no shape"},
        {"OMA file without radii", [] { WriteFile("x.oma", "JOB=1\r\n"); }, "import x.oma", "no outline could be read"},
        {"unknown kind", [] { WriteFile("x.txt", ""); }, "import x.txt", "not a kind of file the import takes"},
        {"pick on an OMA file", [] { WriteFile("x.oma", ""); }, "import x.oma --pick 1", "--pick is for the listed"},
        {"empty list", [] { WriteFile("x.dat", "HEADER\r\n"); }, "import x.dat", "the file holds no shapes"},
        {"key not listed", LabExport, "import orders.dat --pick C3", "no shape C3 in the list"},
        {"short radius string", LabExport, "import orders.dat --pick B2", "shape B2: the radius string holds 249 radii"},
        {"broken database", [] { WriteFile("x.db3", std::string(2048, 'z')); }, "import x.db3", "file is not a database"},
        {"tables missing", [] { WriteFile("x.dbf", ""); }, "import x.dbf", "order_header.dbf is missing"},
    };
    // Every failure must exit with 1, give its message on standard error and write nothing to
    // standard output.
    for (const BadRun& c : cases) {
        SCOPED_TRACE(c.name);
        ondex::test::ScopedTempDir dir;
        c.make();
        const Outcome o = Lumetra(c.args);
        EXPECT_EQ(o.status, 1);
        EXPECT_THAT(o.err, HasSubstr(c.message));
        EXPECT_EQ(o.out, "");
    }
}

TEST(ImportCommand, CutListSaysSoAndStillLists) {
    ondex::test::ScopedTempDir dir;
    std::string dat;
    // There are 10,005 records with bare "\n" line ends. The cut keeps 10,000 of them, one output
    // line each, while the notice goes to standard error and the status stays 0.
    for (int i = 0; i < 10005; ++i) dat += "ORDCPYID;ORDNUMBER=" + std::to_string(i) + "\n";
    WriteFile("many.dat", dat);
    const Outcome o = Lumetra("import many.dat");
    EXPECT_EQ(o.status, 0);
    EXPECT_EQ(std::count(o.out.begin(), o.out.end(), '\n'), 10000);
    EXPECT_THAT(o.err, HasSubstr("The list was cut: only the first 10000 shapes are shown."));
}

}  // namespace
}  // namespace lumetra

namespace lumetra {
namespace {

// Every subcommand: 2 for a usage error (never the argument library's own
// codes), 1 for a failure, 0 for success.
TEST(CommandLine, ExitStatusOverTheSubcommands) {
    ondex::test::ScopedTempDir dir;
    // A public sample OMA file serves every case that needs a readable shape.
    const std::string sample = std::string(test_paths::kData) + "/oma-public/lens_protocol/R360_3.oma";
    // An empty settings file gives the accounts subcommand no accounts to list, which is still a
    // success.
    WriteFile("empty.ini", "");
    struct Case {
        const char* why;
        std::string args;
        int status;
    };
    // The "<" redirections rely on RunProgram passing the line through a shell; "-" names standard
    // input as the file to import.
    const std::vector<Case> cases{
        {"unknown option", "--bogus", 2},
        {"unknown subcommand", "nosuch", 2},
        {"shape file for the window missing", "missing.oma", 2},
        {"help", "--help", 0},
        {"import: FILE missing", "import", 2},
        {"import: two files", "import a.oma b.oma", 2},
        {"import: missing file", "import missing.oma", 1},
        {"import: a file", "import --box " + sample, 0},
        {"import: standard input", "import --box - <" + sample, 0},
        {"import: empty standard input", "import - </dev/null", 1},
        {"import: help", "import --help", 0},
        {"render: --png missing", "render " + sample, 2},
        {"render: zoom out of range", "render " + sample + " --png x.png --zoom 5", 2},
        {"render: bad size", "render " + sample + " --png x.png --size 3x3", 2},
        {"render: missing file", "render missing.oma --png x.png", 1},
        {"render: a picture", "render " + sample + " --png x.png", 0},
        {"trace: timeout out of range", "trace --timeout 0", 2},
        {"trace: bad size", "trace --size big", 2},
        {"trace: option value missing", "trace --settings", 2},
        {"accounts: unknown option", "accounts --all", 2},
        {"accounts: none", "accounts --settings empty.ini", 0},
        {"upload: --account missing", "upload --name x " + sample, 2},
        {"upload: account not a number", "upload --account one --name x " + sample, 2},
        {"update-check: unknown option", "update-check --now", 2},
    };
    // Only usage errors have their standard error checked here, for the pointer to --help.
    for (const Case& c : cases) {
        const Outcome o = Lumetra(c.args);
        EXPECT_EQ(o.status, c.status) << c.why << ": lumetra " << c.args << "\n" << o.err;
        if (c.status == 2) {
            EXPECT_THAT(o.err, HasSubstr("--help")) << c.why;
        }
    }
}

// Under a German locale the command's own words are German; the numbers
// that scripts read keep their point.
TEST(ImportCommand, SpeaksTheLocalesLanguage) {
    ondex::test::ScopedTempDir dir;
    LabExport();
    WriteFile("x.txt", "");
    WriteFile("x.dat", "HEADER\r\n");
    // The assignments before the program name set LANG to German and empty LC_ALL, LC_MESSAGES and
    // LANGUAGE, which would otherwise take precedence over it.
    const std::string german = std::string("LANG=de_DE.UTF-8 LC_ALL= LC_MESSAGES= LANGUAGE= ") + test_paths::kLumetraProgram;
    Outcome o = RunProgram(german, "import x.txt");
    EXPECT_EQ(o.status, 1);
    EXPECT_THAT(o.err, HasSubstr("lumetra import: x.txt: keine Dateiart, die der Import liest ("));
    o = RunProgram(german, "import x.dat");
    EXPECT_EQ(o.status, 1);
    EXPECT_EQ(o.err, "lumetra import: x.dat: die Datei enth\u00e4lt keine Formen\n");
    o = RunProgram(german, "import orders.dat --pick A7 --box");
    EXPECT_EQ(o.status, 0);
    // The numbers keep their point under German, where a comma would be the local form.
    EXPECT_EQ(o.out, "A=50.00 B=40.00 DBL=18.50\n");
}

// The reasons of the readers and of the conversion follow the locale as the
// commands' own words do: the German sentence under a German locale, the
// English one unchanged otherwise (other tools compare it byte for byte).
TEST(ShapeCommands, ReasonsFollowTheLocale) {
    ondex::test::ScopedTempDir dir;
    LabExport();
    WriteFile("bad.oma", "REQ=FIL\r\nJOB=1\r\n");
    WriteFile("few.oma", "REQ=FIL\r\nDBL=18.00\r\nTRCFMT=1;1;E;R;F\r\nR=2500\r\n");
    fs::create_directories("dbf");
    WriteFile("dbf/order_header.dbf", "garbage");
    fs::create_directories("folder");
    WriteFile("folder/bad.oma", "REQ=FIL\r\nJOB=1\r\n");
    const struct {
        const char* args;
        bool onStandardOutput;  // convert reports there; import on standard error
        std::string english;
        std::string german;
    } cases[] = {
        {"import bad.oma", false,
         "lumetra import: bad.oma: no outline could be read (no TRCFMT record in its first 1000 lines)\n",
         "lumetra import: bad.oma: keine Kontur lesbar (kein TRCFMT-Satz in den ersten 1000 Zeilen)\n"},
        {"import few.oma", false,
         "lumetra import: few.oma: no outline could be read: TRCFMT announces 1 radii, outside 3 to 4096\n",
         "lumetra import: few.oma: keine Kontur lesbar: TRCFMT k\u00fcndigt 1 Radien an, au\u00dferhalb von 3 bis 4096\n"},
        {"import dbf/order_header.dbf", false,
         "lumetra import: dbf/order_header.dbf: order_header.dbf: not a DBF table: shorter than a table header\n",
         "lumetra import: dbf/order_header.dbf: order_header.dbf: keine DBF-Tabelle: k\u00fcrzer als ein Tabellenkopf\n"},
        {"import orders.dat --pick B2", false,
         "lumetra import: orders.dat: shape B2: the radius string holds 249 radii (500 hex digits); 1000 radii (2002 "
         "digits) are needed\n",
         "lumetra import: orders.dat: Form B2: die Radienkette enth\u00e4lt 249 Radien (500 Hex-Ziffern); n\u00f6tig sind "
         "1000 Radien (2002 Ziffern)\n"},
        {"import none.oma", false, "lumetra import: none.oma: no such file\n",
         "lumetra import: none.oma: Datei nicht vorhanden\n"},
        {"convert folder nothere --to svg --out out", true,
         "failed  folder/bad.oma: no outline could be read (no TRCFMT record in its first 1000 lines)\n",
         "fehlgeschlagen folder/bad.oma: keine Kontur lesbar (kein TRCFMT-Satz in den ersten 1000 Zeilen)\n"},
        {"convert folder nothere --to svg --out out", true, "failed  nothere: no such file or folder\n",
         "fehlgeschlagen nothere: keine solche Datei und kein solcher Ordner\n"},
    };
    // C.UTF-8 gives the English sentences. Every case must fail with status 1 under both locales.
    const std::string english = std::string("LANG=C.UTF-8 LC_ALL= LC_MESSAGES= LANGUAGE= ") + test_paths::kLumetraProgram;
    const std::string german = std::string("LANG=de_DE.UTF-8 LC_ALL= LC_MESSAGES= LANGUAGE= ") + test_paths::kLumetraProgram;
    // The convert case appears twice with the same arguments because its output holds one failure
    // line per input, and each line is checked on its own.
    for (const auto& c : cases) {
        for (const auto& [program, expected] : {std::pair{english, c.english}, std::pair{german, c.german}}) {
            const Outcome o = RunProgram(program, c.args);
            EXPECT_EQ(o.status, 1) << c.args;
            // convert's standard output can hold more than the failure line checked here, so only
            // a substring is required; import's standard error must match whole.
            if (c.onStandardOutput) {
                EXPECT_THAT(o.out, HasSubstr(expected)) << c.args;
            } else {
                EXPECT_EQ(o.err, expected) << c.args;
            }
        }
    }
}

}  // namespace
}  // namespace lumetra
