#pragma once
#include "webshop/accounts.h"
#include "webshop/ini_file_store.h"
#include "webshop/webshop_context.h"

#include <QCoreApplication>

#include <string>

namespace lumetra::app {

// The directory of the running program.
std::string ProgramDir();
// "Lumetra.ini" beside the program.
std::string DefaultSettingsPath();
// The log file beside the settings file ("Lumetra.LOG").
std::string LogPathFor(const std::string& settingsPath);

// What a command that touches the accounts needs: the settings file and the
// accounts with their secret store (clear passwords already moved out).
class WebshopSession {
public:
    explicit WebshopSession(const std::string& settingsPath);
    webshop::IniFileStore& settings() { return settings_; }
    webshop::AccountBook& accounts() { return context_.accounts(); }
    // Printed to standard error by the commands: the missing secret store,
    // a failed migration.
    std::string notices() const;

private:
    int argc_ = 1;
    char name_[8] = "lumetra";
    char* argv_[2] = {name_, nullptr};
    QCoreApplication qt_{argc_, argv_};
    webshop::IniFileStore settings_;
    webshop::WebshopContext context_{settings_};
};

}  // namespace lumetra::app
