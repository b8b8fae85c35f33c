#include "app/webshop_session.h"

#include <filesystem>

namespace lumetra::app {

std::string ProgramDir() {
    std::error_code ec;
    const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::filesystem::current_path().string() : exe.parent_path().string();
}

std::string DefaultSettingsPath() { return ProgramDir() + "/Lumetra.ini"; }

std::string LogPathFor(const std::string& settingsPath) {
    return (std::filesystem::path(settingsPath).parent_path() / "Lumetra.LOG").string();
}

WebshopSession::WebshopSession(const std::string& settingsPath) : settings_(settingsPath) {}

std::string WebshopSession::notices() const {
    std::string text = context_.notice();
    if (!settings_.lastError().empty()) text += (text.empty() ? "" : "\n") + settings_.lastError();
    return text;
}

}  // namespace lumetra::app
