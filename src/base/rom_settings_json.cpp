// The CPU/ROM settings as JSON, for the command-line summaries.
#include <nlohmann/json.hpp>

#include "base/rom_settings.h"
#include "base/text.h"

namespace pelvano {

// Every servo output is listed, also the unnamed ones, so an element's index is the output's index
// in the record, while the devices stop before the first absent entry. nlohmann::json keeps object
// keys sorted, so the order of the pairs below does not show in the result.
nlohmann::json ToJson(const RomSettings& s) {
    nlohmann::json servos = nlohmann::json::array();
    for (const ServoOutput& out : s.servoOutputs) {
        // JSON strings have to be UTF-8. ToUtf8 turns an unpaired surrogate into U+FFFD, so dump()
        // does not throw on a name.
        servos.push_back({{"name", ToUtf8(out.name)},
                          {"v0", out.v0},
                          {"v1", out.v1},
                          {"v2", out.v2},
                          {"powerOnDelay", out.powerOnDelay},
                          {"base", out.base},
                          {"lowerLimit", out.lowerLimit},
                          {"upperLimit", out.upperLimit},
                          {"pwmCoefficient", out.pwmCoefficient},
                          {"xCoefficient", out.xCoefficient}});
    }
    nlohmann::json devices = nlohmann::json::array();
    int present = PresentDeviceCount(s);
    for (int j = 0; j < present; ++j) {
        const DeviceEntry& d = s.devices[j];
        // Created as an array so that a device without parameters gives [] and not null. A size of
        // 9 gives 9 - 6 = 3 elements.
        nlohmann::json parameters = nlohmann::json::array();
        for (int k = 0; k < d.ParameterCount(); ++k) parameters.push_back(d.parameters[k]);
        devices.push_back({{"type", d.type},
                           {"size", d.size},
                           {"busAddress", d.busAddress},
                           {"statusVariable", d.statusVariable},
                           {"parameters", parameters}});
    }
    // Values go out as stored: a firmwareVersion of 384 means 384 / 256 = 1.5.
    return {{"masterClock", s.masterClock},
            {"batteryAlarm", s.batteryAlarm},
            {"batteryShutdown", s.batteryShutdown},
            {"voiceVariable", s.voiceVariable},
            {"voiceOutput", s.voiceOutput},
            {"amplifier", s.amplifier},
            {"bootTimer", s.bootTimer},
            {"interpolation", s.interpolation},
            {"servoOutputs", servos},
            {"devices", devices},
            {"firmwareVersion", s.firmwareVersion},
            {"firmwareBuild", s.firmwareBuild}};
}

}  // namespace pelvano
