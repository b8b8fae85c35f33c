#include "app/webshop_session.h"

#include <filesystem>

namespace lumetra::app {

std::string SettingsPathFor(const std::string& option) {
    return option.empty() ? SettingsPathIn(HomeDirFromEnvironment()) : option;
}

std::string LogPathFor(const std::string& settingsPath) {
    return LogPathIn(std::filesystem::path(settingsPath).parent_path().string());
}

std::string WebshopSession::notices() {
    std::string text = context_.notice();
    const std::string& problem = settings().lastError();
    if (!problem.empty()) text += (text.empty() ? "" : "\n") + problem;
    return text;
}

}  // namespace lumetra::app
