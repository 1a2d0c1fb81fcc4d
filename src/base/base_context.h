// The ground floor's part of the program context: the host, the program's folders and string
// table, and the project's setting records every floor reads. Each floor above adds its own
// records (EditingContext, FilesContext, BoardContext) and the shell's Program completes
// them; an operation takes the part of the floor it lives on.
#pragma once

#include <filesystem>
#include <memory>
#include <string_view>

#include "base/host.h"
#include "base/mode_voice_table.h"
#include "base/project_info.h"
#include "base/reference_poses.h"
#include "base/resources.h"
#include "base/rom_settings.h"
#include "base/slider_defs.h"

namespace pelvano {

class BaseContext {
public:
    BaseContext(const BaseContext&) = delete;
    BaseContext& operator=(const BaseContext&) = delete;

    Host& host() { return *host_; }
    const std::filesystem::path& ProgramFolder() const { return programFolder_; }
    // Where the program writes its own files (rpjlog.dat, the temporary project): the
    // program folder, or the per-user data folder when the program folder is read-only.
    std::filesystem::path ProgramDataFolder() const;
    // The open project's folder; empty before a project has been loaded.
    const std::filesystem::path& ProjectFolder() const { return project.projectFolder; }

    // The string-table text `id`, valid until 32 further calls; empty when there is none.
    std::u16string_view ResString(MessageId id);
    const ResourceModule& resources() const { return *resources_; }
    void SetResources(std::unique_ptr<ResourceModule> resources);

    ProjectInfo project;
    SliderSet sliders;
    ReferencePoseList referencePoses;
    RomSettings rom;
    ModeVoiceTable modeVoice;

protected:
    // `programFolder` holds the program's own data (defrobots.dat, temp/, skins, language
    // libraries); `resources` defaults to the built-in Japanese table.
    BaseContext(Host& host, std::filesystem::path programFolder,
                std::unique_ptr<ResourceModule> resources);
    virtual ~BaseContext();

private:
    Host* host_;
    std::filesystem::path programFolder_;
    std::unique_ptr<ResourceModule> resources_;
    StringRing ring_;
};

}  // namespace pelvano
