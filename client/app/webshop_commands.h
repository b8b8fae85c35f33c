#pragma once
#include "app/commands.h"

namespace lumetra::app {

// The webshop subcommands "accounts", "upload" and, with the self-updater,
// "update-check".
void AddAccountsCommand(cli::Commands& commands);
void AddUploadCommand(cli::Commands& commands);
void AddUpdateCheckCommand(cli::Commands& commands);

}  // namespace lumetra::app
