#include "app/cmd_import.h"
#include "app/webshop_commands.h"

#include <CLI/CLI.hpp>

#include <iostream>

int main(int argc, char** argv) {
    CLI::App app{"Lumetra, the desktop client for frame tracers and the webshop."};
    app.require_subcommand(0, 1);
    const lumetra::app::ImportCommand import(app);
    int webshopStatus = -1;
    lumetra::app::AddAccountsCommand(app, webshopStatus);
    lumetra::app::AddUploadCommand(app, webshopStatus);
    lumetra::app::AddUpdateCheckCommand(app, webshopStatus);
    CLI11_PARSE(app, argc, argv);
    if (webshopStatus >= 0) return webshopStatus;

    if (import.Parsed()) return import.Run();
    std::cerr << app.help() << "\nThe main window is not built yet: give a subcommand.\n";
    return 2;
}
