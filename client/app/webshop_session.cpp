#include "app/webshop_session.h"
#include "shape/utf8_path.h"

#include "app/command_text.h"

#include <filesystem>
#include <iostream>

namespace lumetra::app {

namespace {
// The window's paths, found once; a settings file adopted from an older
// version is reported on standard error.
const ClientPaths& WindowPaths() {
    static const ClientPaths paths = [] {
        std::string notice;
        ClientPaths p = PrepareClientPaths(notice);
        if (!notice.empty()) std::cerr << "lumetra: " << notice << "\n";
        return p;
    }();
    return paths;
}
}  // namespace

std::string SettingsPathFor(const std::string& option) { return option.empty() ? WindowPaths().settingsFile() : option; }

std::string LogPathFor(const std::string& option) {
    if (option.empty()) return WindowPaths().logFile();
    const std::string dir = Utf8FromPath(PathFromUtf8(option).parent_path());
    return ClientPaths::InOneFolder(dir.empty() ? "." : dir).logFile();
}

WebshopSession::WebshopSession(const std::string& settingsPath) : settings_(settingsPath) {
    cli::InstallCommandLanguage(qt_, settings().Get("MAIN", "Language"));
}

std::string WebshopSession::notices() {
    std::string text = context_.notice();
    const std::string& problem = settings().lastError();
    if (!problem.empty()) text += (text.empty() ? "" : "\n") + problem;
    return text;
}

}  // namespace lumetra::app
