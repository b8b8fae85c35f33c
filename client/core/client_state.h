#pragma once
#include "core/current_shape.h"
#include "core/release.h"
#include "core/settings_file.h"
#include "core/tracer_models.h"

#include <filesystem>
#include <string>

namespace lumetra {

// State the client's windows share, created once at start.
struct ClientState {
    explicit ClientState(const std::string& homeDir)
        : homeDir(homeDir), settings(SettingsPathIn(homeDir)), logPath(LogPathIn(homeDir)) {}
    // A settings file given by name; the log lives beside it.
    static std::string DirectoryOf(const std::string& path) {
        return std::filesystem::path(path).parent_path().string();
    }
    ClientState(const std::string& homeDir, const std::string& settingsPath)
        : homeDir(homeDir), settings(settingsPath), logPath(LogPathIn(DirectoryOf(settingsPath))) {}

    std::string homeDir;                         // where the settings and the log live
    std::string programDir = ProgramDirectory();  // the installation: updater and remote help
    SettingsFile settings;
    std::string logPath;
    std::string releaseDate = kReleaseDate;
    TracerModels models;
    CurrentShape shape;
};

}  // namespace lumetra
