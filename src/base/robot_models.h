// The robot-model list "defrobots.dat": the model folders a new project is copied from.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "base/text_format.h"

namespace pelvano {

class BaseContext;

inline constexpr char kRobotModelListName[] = "defrobots.dat";
inline constexpr size_t kRobotModelCount = 32;

struct RobotModel {
    std::u16string folder;       // relative to the program folder, with a trailing backslash
    std::u16string displayName;  // at most 15 characters
    bool inUse = false;
};

// At most 32 models in file order; the first is the template for a robot of one's own.
using RobotModelList = std::vector<RobotModel>;

// Reads "defrobots.dat" from the program folder. False, with an empty list, when missing.
bool ReadRobotModels(const BaseContext& program, RobotModelList& models);
void ReadRobotModelRecords(TextFile& file, RobotModelList& models);

// A model's folder on this machine.
std::filesystem::path ModelFolderPath(const BaseContext& program, const RobotModel& model);

}  // namespace pelvano
