#include "app/commands.h"
#include "app/webshop_commands.h"

int main(int argc, char** argv) {
    CLI::App app{"Lumetra, the desktop client for frame tracers and the webshop.\n"
                 "Without a subcommand it opens the main window.\n"
                 "Exit status: 0 success, 1 failure, 2 usage error."};
    app.require_subcommand(0, 1);
    lumetra::cli::Commands commands(app);
    lumetra::cli::AddImportCommand(commands);
    lumetra::cli::AddTraceCommand(commands);
    lumetra::cli::AddRenderCommand(commands);
    lumetra::cli::AddConvertCommand(commands);
    lumetra::app::AddAccountsCommand(commands);
    lumetra::app::AddUploadCommand(commands);
    lumetra::app::AddUpdateCheckCommand(commands);
    if (const int status = lumetra::cli::ParseCommandLine(app, argc, argv); status >= 0) return status;

    const int status = commands.runParsed(argc, argv);
    return status >= 0 ? status : lumetra::cli::RunMainWindow(argc, argv);
}
