// The rules of the display settings dialog ("画面表示の設定"): what its three pages show when
// it opens, the skin page's own copy of the twelve skin paths with their preview bitmaps,
// choosing a new skin file, and Apply. Nothing reaches the live settings before Apply.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "editing/image_decoder.h"
#include "editing/skin_store.h"
#include "files/display_settings.h"
#include "files/motion_file.h"

namespace pelvano {

class Program;

// The toolbar page lists the 22 command buttons, the loop-count spin and the override spin.
inline constexpr int kToolbarListItems = 24;

// The StateFlags bits of a loading policy; the combo box's entries are the policy's values
// (Replace 0, Keep 1, Ask 2).
int32_t PolicyFlags(DisabledSliderPolicy policy);

// The dialog's check boxes and combo boxes.
struct DisplaySettingsForm {
    std::array<bool, kToolbarListItems> toolbarItems{};
    bool showToolbar = false;
    bool statusWindowOnConnect = false;
    bool poseBackground = false;
    bool motionBackground = false;
    bool doubleClickTogglesBorder = true;
    DisabledSliderPolicy policy = DisabledSliderPolicy::Replace;
};

// Where the preview draws a bitmap of `width` x `height` inside a frame of `frameWidth` x
// `frameHeight`: at its own size and centred when it fits; else a picture wider than high
// that is too wide is scaled to the frame's width and centred vertically, a picture at
// least as high as wide that is too high is scaled to the frame's height and centred
// horizontally, and any other picture fills the frame.
struct PreviewRect {
    int x = 0, y = 0, width = 0, height = 0;
    friend bool operator==(const PreviewRect&, const PreviewRect&) = default;
};
PreviewRect FitPreview(int width, int height, int frameWidth, int frameHeight);

// `path` shortened to at most `limit` characters by putting "..." in place of folders in the
// middle, keeping the start and the file name; a file name too long by itself is cut at its
// end instead.
std::u16string ElidePath(std::u16string_view path, size_t limit);
inline constexpr size_t kSkinPathLabelLimit = 118;

class DisplaySettingsEditor {
public:
    // Takes the dialog's copy of the skin paths and loads its own preview bitmaps (the
    // working folder is the project folder).
    explicit DisplaySettingsEditor(Program& program);

    // The pages' controls as the live settings and StateFlags have them.
    DisplaySettingsForm InitialForm() const;

    // The text of toolbar-list item `item` (0-23): the main-menu text of the button's command
    // without its mnemonic ("基準ポーズに合わせる" for the reference-pose button), "ループ回数"
    // and "再生時間オーバーライド" for the two spins.
    std::u16string ToolbarItemText(int item) const;
    // The kind combo box's entry and the description label of skin `kind` (0-11).
    std::u16string KindName(int kind) const;
    std::u16string KindDescription(int kind) const;

    // The dialog's path of skin `kind` as it is stored, and shortened for the path label.
    const SkinSetting& Skin(int kind) const { return skins_.at(static_cast<size_t>(kind)); }
    std::u16string PathLabel(int kind) const;
    // The dialog's preview bitmap of `kind`; null when its file could not be loaded.
    const SkinImage* Preview(int kind) const;

    // "変更": the open dialog for a bitmap in the project folder. A file outside that folder
    // is used only when message 297 is answered Yes. The chosen file becomes the kind's path,
    // relative to the project folder. False when nothing changed.
    bool ChangeSkin(int kind);

    enum class ApplyResult { Declined, Applied, WriteFailed };
    // "適用": after message 109 is answered Yes the form becomes the live settings, the
    // toolbar is built again, the changed skins are replaced while no paint holds them, both
    // areas are laid out and redrawn, "tavo_sys.ini" is written and, while online with the
    // status window switched on, the status window opens. WriteFailed says everything was
    // applied but the file could not be written (message 930 has told the user).
    ApplyResult Apply(const DisplaySettingsForm& form);

private:
    void LoadPreview(int kind);

    Program& program_;
    std::array<SkinSetting, kSkinCount> skins_;
    std::array<std::optional<SkinImage>, kSkinCount> previews_;
};

}  // namespace pelvano
