#pragma once
#include "core/current_shape.h"
#include "core/settings_file.h"
#include "core/tracer_models.h"

#include <string>

namespace lumetra {

// State the client's windows share, created once at start.
struct ClientState {
    explicit ClientState(const std::string& homeDir)
        : programDir(homeDir), settings(homeDir + "/Lumetra.ini"), logPath(homeDir + "/Lumetra.LOG") {}

    std::string programDir;  // where the settings and the log live
    SettingsFile settings;
    std::string logPath;
    std::string releaseDate = "26.08.2025";
    TracerModels models;
    CurrentShape shape;
};

}  // namespace lumetra
