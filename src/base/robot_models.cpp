/*
 * Reads the list of robot models from the program folder and resolves a model's folder to a path.
 * Lines without a ROBOT: key are skipped, and the others become entries in file order.
 */
#include "base/robot_models.h"

#include "base/base_context.h"
#include "base/paths.h"
#include "base/project_info.h"
#include "base/text.h"

namespace pelvano {

void ReadRobotModelRecords(TextFile& file, RobotModelList& models) {
    models.clear();
    std::u16string line, name, folder;
    // The size is tested first, so reading stops as soon as the list holds 32 models.
    while (models.size() < kRobotModelCount && TextReadLine(line, kLineLimitDefault, &file) != 0) {
        size_t at = FindKey(line, u"ROBOT:");
        if (at == std::u16string::npos) continue;
        at = TakeTextField(line, at, name);
        TakeTextField(line, at, folder);
        // The file gives the name before the folder, but the struct starts with the folder, hence
        // the swapped order.
        models.push_back({CutText(folder, kPathLimit), CutText(name, kRobotNameLimit), true});
    }
}

bool ReadRobotModels(const BaseContext& program, RobotModelList& models) {
    models.clear();
    TextFilePtr file = TextOpen(program.ProgramFolder() / kRobotModelListName, "r");
    if (!file) return false;
    ReadRobotModelRecords(*file, models);
    TextClose(std::move(file));
    return true;
}

std::filesystem::path ModelFolderPath(const BaseContext& program, const RobotModel& model) {
    return ResolveStoredPath(program.ProgramFolder(), model.folder);
}

}  // namespace pelvano
