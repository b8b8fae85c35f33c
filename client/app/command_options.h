#pragma once
#include <algorithm>
#include <string>
#include <thread>
#include <vector>

namespace lumetra::gui {
struct Entries;
}

// What each subcommand of `lumetra` was given, and the function that runs it.
// The command-line grammar itself lives in command_line.cpp alone: the
// argument library's header is costly to compile.
namespace lumetra::cli {

// Exit status of a usage error, whatever the argument library's own code.
inline constexpr int kUsageError = 2;

struct ImportOptions {
    std::string file;  // "-": OMA text on standard input
    std::string pick;
    bool box = false;
    bool hex = false;
};
// "lumetra import FILE": an OMA file gives its web OMA text (or --box, --hex);
// a lab export, DBF or SQLite source lists its shapes as the import window
// does, and --pick KEY imports one as a double click on its line would.
// Exit status 0 done, 1 bad input (with a message on standard error).
int RunImport(const ImportOptions& o, int argc, char** argv);

struct TraceOptions {
    std::string png;
    std::string size = "615x353";
    std::string settingsPath;  // empty: where the window keeps it
    int timeoutSeconds = 0;  // 0: the settings' time-out
};
int RunTrace(const TraceOptions& o, int argc, char** argv);

struct RenderOptions {
    std::string file;
    std::string png;
    std::string size = "615x353";
    int zoom = 46;
};
int RunRender(const RenderOptions& o, int argc, char** argv);

struct ConvertOptions {
    std::vector<std::string> inputs;
    std::string to;
    std::string out;
    int jobs = std::max(1, static_cast<int>(std::thread::hardware_concurrency()));
    std::string side = "both";
    std::string size = "615x353";
    bool force = false;
};
int RunConvert(const ConvertOptions& o, int argc, char** argv);

// out empty: lumetra-report-DATE-TIME.zip in the current folder.
int RunReport(const std::string& out, int argc, char** argv);

// The main window, for `lumetra` without a subcommand; it shows the shape of
// shapeFile when that is not empty. It lives in the GUI module: exit status 1
// with the reason when that cannot be loaded.
int RunMainWindow(int argc, char** argv, const std::string& shapeFile);

// The GUI module for a command that draws; null after telling the user why
// ("lumetra COMMAND: ...") on standard error.
const gui::Entries* LoadGuiFor(const std::string& command);

// "WxH" with both between 16 and 8192; false otherwise.
bool ParseImageSize(const std::string& text, int& width, int& height);

// Parses the command line and runs what it names; the exit status.
int RunCommandLine(int argc, char** argv);

}  // namespace lumetra::cli

// The webshop subcommands.
namespace lumetra::app {

// settingsPath empty: Lumetra.ini where the window keeps it.
int RunAccounts(const std::string& settingsPath);

struct UploadOptions {
    std::string settingsPath;  // empty: where the window keeps it
    int account = 0;
    std::string name;
    std::string file;  // empty: OMA text on standard input
};
int RunUpload(const UploadOptions& o);

struct UpdateCheckOptions {
    std::string settingsPath;  // empty: where the window keeps it
    bool yes = false;
};
int RunUpdateCheck(const UpdateCheckOptions& o);

}  // namespace lumetra::app
