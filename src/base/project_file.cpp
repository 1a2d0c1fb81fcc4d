/*
 * Reads and writes a project as one keyed line per setting. A single table ties each key to its
 * ProjectInfo field and length limit, and both directions walk it, so a key added there is both
 * read and written.
 */
#include "base/project_file.h"

#include "base/paths.h"
#include "base/text.h"

namespace pelvano {

namespace {

// `field` is a pointer to member, so `info.*k.field` reaches the matching string of whichever
// ProjectInfo is passed in.
struct ProjectKey {
    const char16_t* key;
    std::u16string ProjectInfo::*field;
    size_t limit;
};

// In the order the writer puts them; the reader accepts any order.
constexpr ProjectKey kProjectKeys[] = {
    {u"MODELNAME:", &ProjectInfo::robotName, kRobotNameLimit},
    {u"ROMINI:", &ProjectInfo::romSettingsFile, kPathLimit},
    {u"SYSINI:", &ProjectInfo::displaySettingsFile, kPathLimit},
    {u"MAPINI:", &ProjectInfo::modeVoiceTableFile, kPathLimit},
    {u"DEFPOSINI:", &ProjectInfo::referencePoseFile, kPathLimit},
    {u"SLDINI:", &ProjectInfo::sliderSettingsFile, kPathLimit},
    {u"ROBOTVIEW:", &ProjectInfo::robotViewFile, kPathLimit},
};

}  // namespace

void ReadProjectRecords(TextFile& file, ProjectInfo& info) {
    std::u16string line, field;
    while (TextReadLine(line, kLineLimitDefault, &file) != 0) {
        // Each line is tried against every key, and a later line with the same key replaces the
        // earlier value.
        for (const ProjectKey& k : kProjectKeys) {
            size_t at = FindKey(line, k.key);
            if (at == std::u16string::npos) continue;
            TakeTextField(line, at, field);
            info.*k.field = CutText(field, k.limit);
        }
    }
}

bool ReadProjectFile(const std::filesystem::path& path, ProjectInfo& info) {
    TextFilePtr file = TextOpen(path, "r");
    if (!file) return false;
    // Cleared so that a file without "MODELNAME:" does not keep the name of the project read
    // before.
    info.robotName.clear();
    info.projectFolder = FolderOf(path);
    ReadProjectRecords(*file, info);
    TextClose(std::move(file));
    return true;
}

void WriteProjectRecords(TextFile& file, const ProjectInfo& info) {
    for (const ProjectKey& k : kProjectKeys) {
        // Our own key is written only when it says something.
        if (k.field == &ProjectInfo::robotViewFile && info.robotViewFile.empty()) continue;
        // A display settings name "tavo_sys.ini" becomes "SYSINI:[[tavo_sys.ini]]", and an empty
        // one "SYSINI:[[]]". The key is part of the format string, so it must not contain "%".
        TextWrite(&file, FormatText(std::u16string(k.key) + u"[[%s]]\n",
                                    {std::u16string_view(info.*k.field)}));
    }
}

bool WriteProjectFile(const std::filesystem::path& path, const ProjectInfo& info) {
    TextFilePtr file = TextOpen(path, "w");
    if (!file) return false;
    WriteProjectRecords(*file, info);
    return TextClose(std::move(file)) == 0;
}

}  // namespace pelvano
