/*
 * Fills the host's dialog table with one callable for each dialog id; nothing opens until the host
 * runs an entry with an owner window. The callables keep a reference to the program, which must
 * therefore outlive their use by the host.
 */
#include "shell/ui/program_dialogs.h"

#include <memory>

#include "board/ui/cpu_settings_dialog.h"
#include "board/ui/virtual_pad_panel.h"
#include "files/ui/mode_switch_dialog.h"
#include "shell/commands.h"
#include "shell/ui/display_settings_dialog.h"
#include "shell/ui/new_project_dialog.h"
#include "shell/ui/qt_host.h"
#include "shell/ui/reference_pose_dialog.h"
#include "shell/ui/slider_property_dialog.h"
#include "shell/ui/startup_choice_dialog.h"
#include "shell/ui/version_dialog.h"

namespace pelvano {

void RegisterProgramDialogs(Program& program, QtHost& host) {
    host.SetDialog(kDlgStartupChoice,
                   [&program](QWidget* owner) { return RunStartupChoiceDialog(program, owner); });
    host.SetDialog(kDlgNewProject,
                   [&program](QWidget* owner) { return RunNewProjectDialog(program, owner); });
    host.SetDialog(kDlgModeSwitches,
                   [&program](QWidget* owner) { return RunModeSwitchDialog(program, owner); });
    // Where the display settings dialog was and which tab it showed, for the rest of the run.
    auto place = std::make_shared<DisplaySettingsPlace>();
    // The shared pointer is captured by value, so the place lives as long as the table entry and
    // successive openings work on the same object.
    host.SetDialog(kDlgDisplaySettings, [&program, place](QWidget* owner) {
        return RunDisplaySettingsDialog(program, *place, owner);
    });
    // The version block is fetched at each opening, not at registration.
    host.SetDialog(kDlgVersion, [&program](QWidget* owner) {
        return RunVersionDialog(program, ProgramVersionBlock(), owner);
    });
    host.SetDialog(kDlgSliderProperties,
                   [&program](QWidget* owner) { return RunSliderPropertyDialog(program, owner); });
    host.SetDialog(kDlgReferencePoses,
                   [&program](QWidget* owner) { return RunReferencePoseDialog(program, owner); });
    host.SetDialog(kDlgCpuSettings,
                   [&program](QWidget* owner) { return RunCpuSettingsDialog(program, owner); });
    // Open gives this entry no end value to pass on, so it answers a fixed 1.
    host.SetDialog(kDlgVirtualController, [&program](QWidget* owner) {
        VirtualPadPanel::Open(program, owner);
        return 1;
    });
}

}  // namespace pelvano
