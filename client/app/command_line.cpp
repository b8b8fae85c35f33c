// The grammar of `lumetra`: every subcommand's options, in this one file.
#include "app/command_options.h"
#include "breloondex_version.h"
#include "core/release.h"
#include "shape/utf8_path.h"
#include "sources/source_kinds.h"

#include <CLI/CLI.hpp>

#include <QCoreApplication>

#include <cctype>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace lumetra::cli {
namespace {

// The subcommands given so far, each with what runs it when it was parsed.
using Run = std::function<int(int argc, char** argv)>;
using Subcommands = std::vector<std::pair<CLI::App*, Run>>;

// A bad size is a usage error, as a bad value of any other option.
CLI::Validator ImageSizeValidator() {
    return CLI::Validator(
        [](std::string& text) {
            int width = 0, height = 0;
            return ParseImageSize(text, width, height) ? std::string() : "give WxH, each 16 to 8192";
        },
        "WxH");
}

void AddImport(CLI::App& app, Subcommands& subs) {
    auto o = std::make_shared<ImportOptions>();
    CLI::App* cmd = app.add_subcommand("import", "Import a shape file or list the shapes of an order source");
    std::string kinds = "Kinds of file, by extension (any case):\n";
    for (const SourceKindInfo& k : SourceKinds()) {
        std::string ext = k.extension;
        for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        kinds += "  *" + ext + "  " + k.description + "\n";
    }
    cmd->footer(kinds +
                "  -     OMA text on standard input\n"
                "The list sources show their shapes one line each; --pick KEY imports the\n"
                "shape whose line starts with KEY (the last of equal keys). OMA and lab export\n"
                "files above 16 MB and 64 MB are refused. Exit status 1 on bad input, 2 on a\n"
                "usage error.");
    cmd->add_option("FILE", o->file, "Shape file (" + SourceExtensionList() + "), or - for OMA text on standard input")
        ->required();
    cmd->add_option("--pick", o->pick, "Import the listed shape with this key");
    cmd->add_flag("--box", o->box, "Print the box width A, box height B and distance between lenses instead");
    cmd->add_flag("--hex", o->hex, "Print the web OMA text as the hex form that is uploaded");
    subs.emplace_back(cmd, [o](int argc, char** argv) { return RunImport(*o, argc, argv); });
}

void AddTrace(CLI::App& app, Subcommands& subs) {
    auto o = std::make_shared<TraceOptions>();
    CLI::App* cmd =
        app.add_subcommand("trace", "Trace one shape with the tracer of the settings file; print its web OMA text and box line");
    cmd->add_option("--png", o->png, "Save the shape view as a PNG picture");
    cmd->add_option("--size", o->size, "Size of the picture, WxH (default 615x353)")->check(ImageSizeValidator());
    cmd->add_option("--settings", o->settingsPath, "Settings file (default: Lumetra.ini where the window keeps it)");
    cmd->add_option("--timeout", o->timeoutSeconds,
                    "Stop when the tracer has not delivered within SECONDS (default: TraceTimeout of the settings, else 120)")
        ->check(CLI::Range(1, 86400));
    subs.emplace_back(cmd, [o](int argc, char** argv) { return RunTrace(*o, argc, argv); });
}

void AddRender(CLI::App& app, Subcommands& subs) {
    auto o = std::make_shared<RenderOptions>();
    CLI::App* cmd = app.add_subcommand("render", "Draw an OMA file as the shape view shows it");
    cmd->add_option("FILE", o->file, "OMA file")->required();
    cmd->add_option("--png", o->png, "PNG picture to write")->required();
    cmd->add_option("--size", o->size, "Size of the picture, WxH (default 615x353)")->check(ImageSizeValidator());
    cmd->add_option("--zoom", o->zoom, "Position of the zoom bar, 12 (1 pixel per mm) to 108 (9)")->check(CLI::Range(12, 108));
    subs.emplace_back(cmd, [o](int argc, char** argv) { return RunRender(*o, argc, argv); });
}

void AddConvert(CLI::App& app, Subcommands& subs) {
    auto o = std::make_shared<ConvertOptions>();
    CLI::App* cmd = app.add_subcommand("convert", "Convert shape files and order sources in a batch");
    cmd->footer(
        "Inputs: OMA files (*.oma), lab exports (*.dat), DBF order tables (*.dbf) and SQLite\n"
        "order databases (*.db3) with every shape inside, folders (searched recursively)\n"
        "and - for a list of paths on standard input, one a line.\n"
        "Outputs: oma (the web OMA text that the webshop receives), svg and dxf (true-scale\n"
        "drawings in mm), png (the shape view's picture). Each output is named after its\n"
        "input and, for listed shapes, the shape's key; it is written beside its input or\n"
        "below --out (keeping the folders below a named folder). An existing output is\n"
        "skipped unless --force is given; outputs appear whole or not at all.\n"
        "A bad input fails alone with its reason; exit status 1 when any input failed.");
    cmd->add_option("INPUT", o->inputs, "Files, folders, or - for paths on standard input")->required();
    cmd->add_option("--to", o->to, "Output kind")->required()->check(CLI::IsMember({"oma", "svg", "dxf", "png"}));
    cmd->add_option("--out", o->out, "Folder for the outputs (made when missing)");
    cmd->add_option("--jobs", o->jobs, "Worker threads (default: the number of cores)")->check(CLI::Range(1, 256));
    cmd->add_option("--side", o->side, "Sides to write: R, L or both (default both)");
    cmd->add_option("--size", o->size, "Size of PNG pictures, WxH (default 615x353)");
    cmd->add_flag("--force", o->force, "Replace existing outputs");
    subs.emplace_back(cmd, [o](int argc, char** argv) { return RunConvert(*o, argc, argv); });
}

void AddReport(CLI::App& app, Subcommands& subs) {
    auto out = std::make_shared<std::string>();
    CLI::App* cmd =
        app.add_subcommand("report",
                           "Write one problem report for the supplier: the last traces' sessions, the logs, the settings "
                           "without passwords or accounts, the versions");
    cmd->add_option("--out", *out, "The .zip file to write (default: lumetra-report-DATE-TIME.zip here)");
    subs.emplace_back(cmd, [out](int argc, char** argv) { return RunReport(*out, argc, argv); });
}

void AddAccounts(CLI::App& app, Subcommands& subs) {
    auto settingsPath = std::make_shared<std::string>();
    CLI::App* cmd = app.add_subcommand("accounts", "List the webshop accounts (number, e-mail address, company code)");
    cmd->add_option("--settings", *settingsPath, "Settings file (default: Lumetra.ini where the window keeps it)");
    subs.emplace_back(cmd, [settingsPath](int, char**) { return app::RunAccounts(*settingsPath); });
}

void AddUpload(CLI::App& app, Subcommands& subs) {
    auto o = std::make_shared<app::UploadOptions>();
    CLI::App* cmd = app.add_subcommand("upload", "Upload a shape to the webshop under one account");
    cmd->add_option("--account", o->account, "Account number, as lumetra accounts lists it")->required();
    cmd->add_option("--name", o->name, "Name of the shape in the webshop")->required();
    cmd->add_option("FILE", o->file, "OMA file (default: OMA text on standard input)");
    cmd->add_option("--settings", o->settingsPath, "Settings file (default: Lumetra.ini where the window keeps it)");
    subs.emplace_back(cmd, [o](int, char**) { return app::RunUpload(*o); });
}

#if LUMETRA_UPDATER
void AddUpdateCheck(CLI::App& app, Subcommands& subs) {
    auto o = std::make_shared<app::UpdateCheckOptions>();
    CLI::App* cmd = app.add_subcommand("update-check", "Look for a newer release now and say what was found");
    cmd->add_flag("--yes", o->yes, "Start the verified updater of a newer release");
    cmd->add_option("--settings", o->settingsPath, "Settings file (default: Lumetra.ini where the window keeps it)");
    subs.emplace_back(cmd, [o](int, char**) { return app::RunUpdateCheck(*o); });
}
#endif

// -1 to go on, else the exit status (0 after help, kUsageError after a usage
// error, with its message on standard error).
int Parse(CLI::App& app, int argc, char** argv) {
    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp& e) {
        return app.exit(e);
    } catch (const CLI::CallForAllHelp& e) {
        return app.exit(e);
    } catch (const CLI::CallForVersion& e) {
        return app.exit(e);
    } catch (const CLI::ParseError& e) {
        app.exit(e);  // prints the message and the hint to --help
        return kUsageError;
    }
    return -1;
}

}  // namespace

int RunCommandLine(int argc, char** argv) {
    CLI::App app{
        "Lumetra, the desktop client for frame tracers and the webshop.\n"
        "Without a subcommand it opens the main window, showing FILE.oma when one is given.\n"
        "Exit status: 0 success, 1 failure, 2 usage error."};
    app.require_subcommand(0, 1);
    app.set_version_flag("--version", std::string("lumetra ") + BRELOONDEX_VERSION_STRING + " (release " + kReleaseDate + ")");
    std::string shapeFile;
    // Only an existing file: a mistyped subcommand stays a usage error. The name
    // is UTF-8 (CLI::ExistingFile would read it in the ANSI code page on Windows).
    const CLI::Validator existingFile(
        [](std::string& name) {
            std::error_code ec;
            const std::filesystem::file_status status = std::filesystem::status(PathFromUtf8(name), ec);
            if (std::filesystem::is_directory(status)) return "File is actually a directory: " + name;
            return std::filesystem::exists(status) ? std::string() : "File does not exist: " + name;
        },
        "FILE");
    app.add_option("FILE", shapeFile, "OMA shape file to show in the main window")->check(existingFile);
    Subcommands subs;
    AddImport(app, subs);
    AddTrace(app, subs);
    AddRender(app, subs);
    AddConvert(app, subs);
    AddReport(app, subs);
    AddAccounts(app, subs);
    AddUpload(app, subs);
#if LUMETRA_UPDATER
    AddUpdateCheck(app, subs);
#endif
    if (const int status = Parse(app, argc, argv); status >= 0) return status;
    for (const auto& [sub, run] : subs) {
        if (sub->parsed()) return run(argc, argv);
    }
    return RunMainWindow(argc, argv, shapeFile);
}

}  // namespace lumetra::cli
