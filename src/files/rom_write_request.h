// What one write of the board ROM covers, filled in by the caller before the progress dialog
// opens, and the requests the program makes (the mode-switch dialog fills in its own).
#pragma once

#include <filesystem>
#include <string>

namespace pelvano {

struct RomWriteRequest {
    // Build and write the settings-and-motion area with the CPU settings.
    bool writeSettings = false;
    // Also put the mode switches' scripts and maps with their motions into that area.
    bool writeMotions = false;
    // Write the voice area.
    bool writeVoices = false;
    // Compare the board's robot name with the one written first (only without a settings
    // file).
    bool checkRobotName = false;
    // Empty: the program's CPU settings; else this CPU/ROM settings file is read.
    std::filesystem::path settingsFile;
    // Empty: the program's mode-switch and voice table; else this map settings file is read.
    std::filesystem::path mapFile;
    // Empty: the project's robot name.
    std::u16string robotName;
};

// After a firmware update everything the update erased is written again, whatever the board
// is called.
inline RomWriteRequest FirmwareFollowUpRequest() {
    RomWriteRequest r;
    r.writeSettings = true;
    r.writeMotions = true;
    r.writeVoices = true;
    return r;
}

// Board initialisation with a project's settings file and robot name (settings only).
inline RomWriteRequest BoardInitialisationRequest(std::filesystem::path settingsFile,
                                                  std::u16string robotName) {
    RomWriteRequest r;
    r.writeSettings = true;
    r.settingsFile = std::move(settingsFile);
    r.robotName = std::move(robotName);
    return r;
}

}  // namespace pelvano
