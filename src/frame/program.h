// The program context: one object owns every program-wide record of a run. main() builds
// one; every test builds its own. Operations take it explicitly.
#pragma once

#include <filesystem>
#include <memory>
#include <string_view>

#include "board/board_state.h"
#include "board/online_session.h"
#include "board/playback.h"
#include "board/rom_settings.h"
#include "board/settings_dialog_memory.h"
#include "editing/editing_state.h"
#include "files/display_settings.h"
#include "files/editor_dialog_memory.h"
#include "files/mode_voice_table.h"
#include "files/old_motion_table.h"
#include "files/skin_store.h"
#include "frame/dialog_memory.h"
#include "frame/edit_state.h"
#include "frame/host.h"
#include "frame/project_info.h"
#include "frame/reference_poses.h"
#include "frame/resources.h"
#include "frame/slider_defs.h"

namespace pelvano {

class Program {
public:
    // `programFolder` holds the program's own data (defrobots.dat, temp/, skins, language
    // libraries); `resources` defaults to the built-in Japanese table.
    Program(Host& host, std::filesystem::path programFolder,
            std::unique_ptr<ResourceModule> resources = nullptr);
    ~Program();
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    Host& host() { return *host_; }
    const std::filesystem::path& ProgramFolder() const { return programFolder_; }
    // Where the program writes its own files (rpjlog.dat, the temporary project): the
    // program folder, or the per-user data folder when the program folder is read-only.
    std::filesystem::path ProgramDataFolder() const;
    // The open project's folder; empty before a project has been loaded.
    const std::filesystem::path& ProjectFolder() const { return project.projectFolder; }

    // The string-table text `id`, valid until 32 further calls; empty when there is none.
    std::u16string_view ResString(int id);
    const ResourceModule& resources() const { return *resources_; }
    void SetResources(std::unique_ptr<ResourceModule> resources);

    ProjectInfo project;
    RecentProjectList recentProjects;
    StartupState startup;
    SliderSet sliders;
    ReferencePoseList referencePoses;
    EditState edit;
    PlaySettings play;
    RomSettings rom;
    SettingsDialogMemory settingsDialog;
    ModeVoiceTable modeVoice;
    EditorDialogMemory editorDialogs;
    // The older-board import table: built in until a settings file has been read.
    OldMotionConversion oldMotionConversion = OldMotionConversion::BuiltIn();
    DisplaySettings display;
    SkinStore skins;
    DialogMemory dialogs;
    EditingState editing;
    BoardState board;
    // The board's worker threads, after everything they use: they are stopped and joined first
    // (the playback before the connection it keeps alive).
    OnlineSession online;
    PlaybackSession playback;

private:
    Host* host_;
    std::filesystem::path programFolder_;
    std::unique_ptr<ResourceModule> resources_;
    StringRing ring_;
};

}  // namespace pelvano
