#include "app/commands.h"
#include "app/webshop_commands.h"
#include "breloondex_version.h"
#include "core/release.h"

#include <string>

int main(int argc, char** argv) {
    CLI::App app{"Lumetra, the desktop client for frame tracers and the webshop.\n"
                 "Without a subcommand it opens the main window, showing FILE.oma when one is given."};
    app.require_subcommand(0, 1);
    app.set_version_flag("--version", std::string("lumetra ") + BRELOONDEX_VERSION_STRING + " (release " +
                                          lumetra::kReleaseDate + ")");
    std::string shapeFile;
    app.add_option("FILE", shapeFile, "OMA shape file to show in the main window");
    lumetra::cli::Commands commands(app);
    lumetra::cli::AddImportCommand(commands);
    lumetra::cli::AddTraceCommand(commands);
    lumetra::cli::AddRenderCommand(commands);
    lumetra::app::AddAccountsCommand(commands);
    lumetra::app::AddUploadCommand(commands);
#if LUMETRA_UPDATER
    lumetra::app::AddUpdateCheckCommand(commands);
#endif
    CLI11_PARSE(app, argc, argv);

    const int status = commands.runParsed(argc, argv);
    return status >= 0 ? status : lumetra::cli::RunMainWindow(argc, argv, shapeFile);
}
