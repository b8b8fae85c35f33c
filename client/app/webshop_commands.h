#pragma once
#include <CLI/CLI.hpp>

namespace lumetra::app {

// The webshop subcommands "accounts", "upload" and "update-check". Each sets
// exitStatus when it ran.
void AddAccountsCommand(CLI::App& app, int& exitStatus);
void AddUploadCommand(CLI::App& app, int& exitStatus);
void AddUpdateCheckCommand(CLI::App& app, int& exitStatus);

}  // namespace lumetra::app
