// lumetra accounts: the webshop accounts, without passwords.
#include "app/webshop_commands.h"
#include "app/webshop_session.h"

#include <iostream>
#include <memory>

namespace lumetra::app {

void AddAccountsCommand(cli::Commands& commands) {
    auto settingsPath = std::make_shared<std::string>();
    CLI::App* cmd = commands.app().add_subcommand("accounts", "List the webshop accounts (number, e-mail address, company code)");
    cmd->add_option("--settings", *settingsPath, "Settings file (default: Lumetra.ini where the window keeps it)");
    commands.add(cmd, [settingsPath](int, char**) {
        WebshopSession session(SettingsPathFor(*settingsPath));
        if (const std::string notes = session.notices(); !notes.empty()) std::cerr << notes << "\n";
        for (const webshop::Account& account : session.accounts().List())
            std::cout << account.section << "  " << webshop::AccountBook::ListEntry(account) << "\n";
        return std::cout.good() ? 0 : 1;
    });
}

}  // namespace lumetra::app
