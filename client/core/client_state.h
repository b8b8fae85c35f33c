#pragma once
#include "core/client_paths.h"
#include "core/current_shape.h"
#include "core/release.h"
#include "core/settings_file.h"
#include "core/tracer_models.h"

#include <string>

namespace lumetra {

// State the client's windows share, created once at start.
struct ClientState {
    explicit ClientState(const ClientPaths& paths) : paths(paths), settings(paths.settingsFile()), logPath(paths.logFile()) {}
    // The settings and the log in one folder.
    explicit ClientState(const std::string& folder) : ClientState(ClientPaths::InOneFolder(folder)) {}
    // A settings file given by name (the log goes where `paths` says).
    ClientState(const ClientPaths& paths, const std::string& settingsPath)
        : paths(paths), settings(settingsPath), logPath(paths.logFile()) {}

    ClientPaths paths;  // where the settings and the log live
    std::string programDir = ProgramDirectory();  // the installation: updater and remote help
    SettingsFile settings;
    std::string logPath;
    std::string releaseDate = kReleaseDate;
    TracerModels models;
    CurrentShape shape;
};

}  // namespace lumetra
