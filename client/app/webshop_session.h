#pragma once
#include "core/client_paths.h"
#include "core/settings_file.h"
#include "webshop/accounts.h"
#include "webshop/settings_file_store.h"
#include "webshop/webshop_context.h"

#include <QCoreApplication>

#include <string>

namespace lumetra::app {

// The settings file a webshop command works on: the one given with
// --settings, else "Lumetra.ini" where the window keeps it (ClientPaths).
std::string SettingsPathFor(const std::string& option);
// Its log: "Lumetra.LOG" beside the file given with --settings, else where
// the window keeps it.
std::string LogPathFor(const std::string& option);

// The settings file through the webshop's interface.
class SettingsSession {
public:
    explicit SettingsSession(const std::string& settingsPath) : file_(settingsPath) {}
    webshop::SettingsFileStore& settings() { return store_; }

private:
    SettingsFile file_;
    webshop::SettingsFileStore store_{file_};
};

// What a command that touches the accounts needs: the settings file and the
// accounts with their secret store (clear passwords already moved out).
class WebshopSession {
public:
    // The messages follow the setting Language, else the system's locale.
    explicit WebshopSession(const std::string& settingsPath);
    webshop::SettingsFileStore& settings() { return settings_.settings(); }
    webshop::AccountBook& accounts() { return context_.accounts(); }
    // Printed to standard error by the commands: the missing secret store,
    // a failed migration, a settings file that cannot be read.
    std::string notices();

private:
    int argc_ = 1;
    char name_[8] = "lumetra";
    char* argv_[2] = {name_, nullptr};
    QCoreApplication qt_{argc_, argv_};
    SettingsSession settings_;
    webshop::WebshopContext context_{settings_.settings()};
};

}  // namespace lumetra::app
