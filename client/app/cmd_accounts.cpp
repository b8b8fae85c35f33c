// lumetra accounts: the webshop accounts, without passwords.
#include "app/command_options.h"
#include "app/webshop_session.h"

#include <iostream>

namespace lumetra::app {

int RunAccounts(const std::string& settingsPath) {
    WebshopSession session(SettingsPathFor(settingsPath));
    if (const std::string notes = session.notices(); !notes.empty()) std::cerr << notes << "\n";
    for (const webshop::Account& account : session.accounts().List())
        std::cout << account.section << "  " << webshop::AccountBook::ListEntry(account) << "\n";
    return std::cout.good() ? 0 : 1;
}

}  // namespace lumetra::app
