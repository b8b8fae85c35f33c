#include "app/commands.h"
#include "app/standard_streams.h"
#include "app/utf8_arguments.h"
#include "app/webshop_commands.h"
#include "breloondex_version.h"
#include "core/release.h"
#include "shape/utf8_path.h"

#include <filesystem>
#include <string>

int main(int narrowArgc, char** narrowArgv) {
    lumetra::cli::UseBinaryStandardStreams();
    lumetra::cli::Utf8Arguments arguments(narrowArgc, narrowArgv);
    int& argc = arguments.argc();
    char** argv = arguments.argv();
    CLI::App app{
        "Lumetra, the desktop client for frame tracers and the webshop.\n"
        "Without a subcommand it opens the main window, showing FILE.oma when one is given.\n"
        "Exit status: 0 success, 1 failure, 2 usage error."};
    app.require_subcommand(0, 1);
    app.set_version_flag("--version",
                         std::string("lumetra ") + BRELOONDEX_VERSION_STRING + " (release " + lumetra::kReleaseDate + ")");
    std::string shapeFile;
    // Only an existing file: a mistyped subcommand stays a usage error. The name
    // is UTF-8 (CLI::ExistingFile would read it in the ANSI code page on Windows).
    const CLI::Validator existingFile(
        [](std::string& name) {
            std::error_code ec;
            const std::filesystem::file_status status = std::filesystem::status(lumetra::PathFromUtf8(name), ec);
            if (std::filesystem::is_directory(status)) return "File is actually a directory: " + name;
            return std::filesystem::exists(status) ? std::string() : "File does not exist: " + name;
        },
        "FILE");
    app.add_option("FILE", shapeFile, "OMA shape file to show in the main window")->check(existingFile);
    lumetra::cli::Commands commands(app);
    lumetra::cli::AddImportCommand(commands);
    lumetra::cli::AddTraceCommand(commands);
    lumetra::cli::AddRenderCommand(commands);
    lumetra::cli::AddConvertCommand(commands);
    lumetra::cli::AddReportCommand(commands);
    lumetra::app::AddAccountsCommand(commands);
    lumetra::app::AddUploadCommand(commands);
#if LUMETRA_UPDATER
    lumetra::app::AddUpdateCheckCommand(commands);
#endif
    if (const int status = lumetra::cli::ParseCommandLine(app, argc, argv); status >= 0) return status;

    const int status = commands.runParsed(argc, argv);
    return status >= 0 ? status : lumetra::cli::RunMainWindow(argc, argv, shapeFile);
}
