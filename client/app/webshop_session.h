#pragma once
#include "webshop/accounts.h"
#include "webshop/ini_file_store.h"
#include "webshop/keychain_secret_store.h"
#include "webshop/secret_store.h"

#include <QCoreApplication>

#include <memory>
#include <string>

namespace lumetra::app {

// The directory of the running program.
std::string ProgramDir();
// "Lumetra.ini" beside the program.
std::string DefaultSettingsPath();
// The log file beside the settings file ("Lumetra.LOG").
std::string LogPathFor(const std::string& settingsPath);

// What a command that touches the accounts needs: the settings file, the
// desktop secret store (with the session fallback) and the account book,
// with clear passwords already moved out of the file.
class WebshopSession {
public:
    explicit WebshopSession(const std::string& settingsPath);
    webshop::IniFileStore& settings() { return settings_; }
    webshop::AccountBook& accounts() { return accounts_; }
    // Printed to standard error by the commands: the missing secret store,
    // a failed migration.
    std::string notices() const;

private:
    int argc_ = 1;
    char name_[8] = "lumetra";
    char* argv_[2] = {name_, nullptr};
    QCoreApplication qt_{argc_, argv_};
    webshop::IniFileStore settings_;
    webshop::KeychainSecretStore keychain_;
    webshop::FallbackSecretStore secrets_{keychain_};
    webshop::AccountBook accounts_{settings_, secrets_};
    std::string migration_;
};

}  // namespace lumetra::app
