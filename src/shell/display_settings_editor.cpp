/*
 * Keeps the dialog's own copy of the skin settings and their preview bitmaps apart from the live
 * settings until the user applies them. The constructor fills both, ChangeSkin alters only the
 * copy, and InitialForm gives the dialog a form that comes back through Apply. Apply then writes
 * toolbar items and state flags, rebuilds the toolbar, swaps the skins that differ, redraws, and
 * saves the file, in that order. The free functions work out policy bits, preview placement and
 * shortened paths without touching any state.
 */
#include "shell/display_settings_editor.h"

#include "base/message_ids.h"
#include "base/messages.h"
#include "base/paths.h"
#include "board/status_model.h"
#include "editing/edit_state.h"
#include "shell/menu_layout.h"
#include "shell/program.h"
#include "shell/toolbar_model.h"

namespace pelvano {

namespace {

constexpr std::u16string_view kEllipsis = u"...";

// Has to pass before a kind is cast to size_t for indexing: -1 would become a huge index.
bool ValidKind(int kind) { return kind >= 0 && kind < kSkinCount; }

// A menu text as a list shows it: "新規(&N)" is "新規", "&Open" is "Open", "&&" is "&".
std::u16string WithoutMnemonic(std::u16string_view text) {
    std::u16string out;
    // The bracketed form is tested first, otherwise its "&" would be dropped alone and "(N)" would
    // stay in the text. A single "&" matches no branch and is left out.
    for (size_t i = 0; i < text.size(); ++i) {
        const bool bracketed =
            text[i] == u'(' && i + 3 < text.size() && text[i + 1] == u'&' && text[i + 3] == u')';
        if (bracketed) {
            // Together with the loop's own step this passes all four characters: in "新規(&N)" the
            // bracket is at 2, i becomes 5 and then 6, the end.
            i += 3;
        } else if (text[i] != u'&') {
            out += text[i];
        } else if (i + 1 < text.size() && text[i + 1] == u'&') {
            out += u'&';
            // Skips the second "&", which would otherwise be read as the start of another
            // mnemonic.
            ++i;
        }
    }
    return out;
}

// Whether a stored form of a chosen file lies outside the project folder: it climbs out of
// it, or no relative form exists at all.
bool OutsideProject(std::u16string_view stored) {
    if (stored.starts_with(u"..")) return true;
    return PathFromText(stored).is_absolute();
}

// Holds the skins marked as being replaced; paints meanwhile go without them.
class SkinReplacement {
public:
    // Blocking in the constructor and unblocking in the destructor frees the skins on every way
    // out of the scope, an exception included. Copying is deleted because each copy would unblock
    // once more.
    explicit SkinReplacement(SkinStore& skins) : skins_(skins) { skins_.WaitAndBlock(); }
    ~SkinReplacement() { skins_.Unblock(); }
    SkinReplacement(const SkinReplacement&) = delete;
    SkinReplacement& operator=(const SkinReplacement&) = delete;

private:
    SkinStore& skins_;
};

}  // namespace

int32_t PolicyFlags(DisabledSliderPolicy policy) {
    switch (policy) {
        case DisabledSliderPolicy::Ask:
            return kStateDisabledAsk;
        case DisabledSliderPolicy::Keep:
            return kStateDisabledKeep;
        case DisabledSliderPolicy::Replace:
            // Replace has no bit of its own; it is the state with both policy bits clear, so a
            // caller has to clear them as well as set the returned ones.
            break;
    }
    return 0;
}

PreviewRect FitPreview(int width, int height, int frameWidth, int frameHeight) {
    const PreviewRect whole{0, 0, frameWidth, frameHeight};
    // An empty or negative size gets the whole frame, which also keeps zero out of the divisions
    // below.
    if (width <= 0 || height <= 0) return whole;
    if (width <= frameWidth && height <= frameHeight) {
        // A 100 x 50 picture in a 200 x 200 frame lands at x 50, y 75 in its own size.
        return {(frameWidth - width) / 2, (frameHeight - height) / 2, width, height};
    }
    if (height < width) {
        // Here only the height is too large, as with 180 x 160 in a 200 x 150 frame; the picture
        // is stretched over the whole frame, without keeping its proportions.
        if (width <= frameWidth) return whole;
        // 400 x 100 in a 200 x 150 frame gives height 200 * 100 / 400 = 50 and y = 50. The product
        // is taken in 64 bits so that large bitmaps do not overflow int.
        const int scaled = static_cast<int>(static_cast<int64_t>(frameWidth) * height / width);
        return {0, (frameHeight - scaled) / 2, frameWidth, scaled};
    }
    if (height <= frameHeight) return whole;
    // The same with the sides exchanged, square pictures included: 100 x 400 in a 200 x 150 frame
    // gives width 37 and x = 81.
    const int scaled = static_cast<int>(static_cast<int64_t>(frameHeight) * width / height);
    return {(frameWidth - scaled) / 2, 0, scaled, frameHeight};
}

std::u16string ElidePath(std::u16string_view path, size_t limit) {
    if (path.size() <= limit) return std::u16string(path);
    // With no room for more than the dots, as many dots as fit are returned, so the limit holds
    // even for 0 to 3. Past this line limit - 3 cannot wrap below zero.
    if (limit <= kEllipsis.size()) return std::u16string(kEllipsis.substr(0, limit));
    const size_t slash = path.find_last_of(u"\\/");
    const std::u16string_view name =
        slash == std::u16string_view::npos ? path : path.substr(slash);  // with its separator
    // Equality counts as too long, since no character of the path's start would be left. The name
    // cannot be empty here because the path is longer than the limit, so front() is valid. With
    // limit 8, "\picture.bmp" becomes "pictu...".
    if (name.size() + kEllipsis.size() >= limit) {
        // Not even "...\name" fits: the name's start, then the ellipsis.
        std::u16string_view keep =
            name.front() == u'\\' || name.front() == u'/' ? name.substr(1) : name;
        return std::u16string(keep.substr(0, limit - kEllipsis.size())) + std::u16string(kEllipsis);
    }
    // Fills the result to exactly the limit: "C:\work\robot\a.bmp" with limit 15 keeps 15 - 3 - 6
    // = 6 characters and becomes "C:\wor...\a.bmp".
    const size_t head = limit - kEllipsis.size() - name.size();
    return std::u16string(path.substr(0, head)) + std::u16string(kEllipsis) + std::u16string(name);
}

DisplaySettingsEditor::DisplaySettingsEditor(Program& program)
    : program_(program), skins_(program.display.skins) {
    // Reads the paths from skins_, which the initialiser list has already copied from the live
    // settings.
    for (int kind = 0; kind < kSkinCount; ++kind) LoadPreview(kind);
}

void DisplaySettingsEditor::LoadPreview(int kind) {
    const SkinSetting& skin = skins_[static_cast<size_t>(kind)];
    const std::filesystem::path file = ResolveSkinPath(program_, skin.path, skin.baseFlag);
    // The slot is assigned in both cases, so the picture of an earlier file does not remain when
    // the new path is empty or fails to load.
    previews_[static_cast<size_t>(kind)] =
        file.empty() ? std::nullopt : program_.skins.LoadSkinBitmap(file);
}

DisplaySettingsForm DisplaySettingsEditor::InitialForm() const {
    const int32_t flags = GetStateFlags(program_);
    DisplaySettingsForm form;
    for (int i = 0; i < kToolbarListItems; ++i) {
        form.toolbarItems[static_cast<size_t>(i)] =
            program_.display.toolbarButtons[static_cast<size_t>(i)];
    }
    form.showToolbar = (flags & kStateShowToolbar) != 0;
    form.statusWindowOnConnect = (flags & kStateShowStatusWindow) != 0;
    form.poseBackground = (flags & kStatePoseBackground) != 0;
    form.motionBackground = (flags & kStateMotionBackground) != 0;
    // The flag says the double click does not toggle while the check box says it does, so the
    // value is inverted here and again in Apply.
    form.doubleClickTogglesBorder = (flags & kStateNoSplitToggle) == 0;
    form.policy = GetDisabledSliderPolicy(flags);
    return form;
}

std::u16string DisplaySettingsEditor::ToolbarItemText(int item) const {
    // The two spins are not command buttons, so they are answered before the range test below,
    // which would give them an empty text.
    if (item == kToolbarLoopSpin) return std::u16string(program_.ResString(kMsgLoopCount));
    if (item == kToolbarOverrideSpin) return std::u16string(program_.ResString(kMsgOverride));
    if (item < 0 || item >= kToolbarCommandButtons) return {};
    const int command = kToolbarButtonTable[static_cast<size_t>(item)].commandId;
    if (kToolbarButtonTable[static_cast<size_t>(item)].kind == ToolbarButtonKind::DropDown) {
        return std::u16string(program_.ResString(kMsgAlignButton));
    }
    return WithoutMnemonic(MenuCommandText(program_.resources(), kMenuBar, command));
}

std::u16string DisplaySettingsEditor::KindName(int kind) const {
    if (!ValidKind(kind)) return {};
    // The name is found by counting from the pose background's message, so the messages must stand
    // in the same order as the kinds.
    return std::u16string(program_.ResString(NthMessage(kMsgSkinPoseBackground, kind)));
}

std::u16string DisplaySettingsEditor::KindDescription(int kind) const {
    // Stays in force for the kinds below kSkinMotionBackground other than the pose background,
    // which match none of the branches.
    MessageId id = kMsgPoseSkinNote;
    if (kind == kSkinPoseBackground) {
        id = kMsgPoseBackgroundNote;
    } else if (kind == kSkinMotionBackground) {
        id = kMsgMotionBackgroundNote;
    } else if (kind > kSkinMotionBackground && kind < kSkinCount) {
        id = kMsgMotionSkinNote;
    } else if (!ValidKind(kind)) {
        return {};
    }
    return std::u16string(program_.ResString(id));
}

std::u16string DisplaySettingsEditor::PathLabel(int kind) const {
    // Needed ahead of Skin, whose at() throws for a kind out of range.
    if (!ValidKind(kind)) return {};
    return ElidePath(Skin(kind).path, kSkinPathLabelLimit);
}

const SkinImage* DisplaySettingsEditor::Preview(int kind) const {
    if (!ValidKind(kind)) return nullptr;
    const std::optional<SkinImage>& image = previews_[static_cast<size_t>(kind)];
    // Points into previews_, so it holds only until LoadPreview fills that slot again or the
    // editor is destroyed.
    return image ? &*image : nullptr;
}

bool DisplaySettingsEditor::ChangeSkin(int kind) {
    // Paths are stored relative to the project folder, so without a project there is nothing to
    // choose and no dialog opens.
    if (!ValidKind(kind) || program_.ProjectFolder().empty()) return false;
    FileDialogRequest request;
    request.title = std::u16string(program_.ResString(kMsgChangeSkinTitle));
    request.filterName = u"bmp";
    request.pattern = u"*.bmp";
    request.defaultExtension = u"bmp";
    request.folder = program_.ProjectFolder();
    request.mustExist = true;
    const std::optional<std::filesystem::path> chosen = program_.host().ChooseOpenFile(request);
    if (!chosen || chosen->empty()) return false;

    const std::u16string stored = MakeProjectRelativePath(program_.ProjectFolder(), *chosen);
    if (OutsideProject(stored) &&
        ShowMessage(program_, kMsgOutsideProject, MsgIcon::Warning, MsgButtons::YesNo, {},
                    MsgOwner::Current) != MsgAnswer::Yes) {
        return false;
    }
    // The settings file keeps at most this many characters; a cut path would name another
    // file.
    if (stored.size() > kSkinPathLimit) {
        ShowMessage(program_, kMsgSkinPathTooLong, MsgIcon::Error, MsgButtons::Ok,
                    {static_cast<long long>(kSkinPathLimit), std::u16string_view(stored)},
                    MsgOwner::Current);
        return false;
    }
    // Only the dialog's copy changes. Path and base flag are set together because ResolveSkinPath
    // needs both to find the file.
    skins_[static_cast<size_t>(kind)] = SkinSetting{stored, 1};
    LoadPreview(kind);
    // True means the path changed, not that the bitmap loaded; Preview returns null if it did not.
    return true;
}

DisplaySettingsEditor::ApplyResult DisplaySettingsEditor::Apply(const DisplaySettingsForm& form) {
    if (ShowMessage(program_, kMsgApply, MsgIcon::Question, MsgButtons::YesNo, {},
                    MsgOwner::Current) != MsgAnswer::Yes) {
        return ApplyResult::Declined;
    }

    for (int i = 0; i < kToolbarListItems; ++i) {
        program_.display.toolbarButtons[static_cast<size_t>(i)] =
            form.toolbarItems[static_cast<size_t>(i)];
    }
    const int32_t policyBits = kStateDisabledAsk | kStateDisabledKeep;
    int32_t on = PolicyFlags(form.policy);
    // Starts with every policy bit that is not wanted: Keep puts the Ask bit here, Replace puts
    // both.
    int32_t off = policyBits & ~on;
    // Puts each bit into exactly one of the two masks, so the two SetStateFlags calls below never
    // touch the same bit.
    auto take = [&](bool set, int32_t bit) { (set ? on : off) |= bit; };
    take(form.showToolbar, kStateShowToolbar);
    take(form.statusWindowOnConnect, kStateShowStatusWindow);
    take(form.poseBackground, kStatePoseBackground);
    take(form.motionBackground, kStateMotionBackground);
    take(!form.doubleClickTogglesBorder, kStateNoSplitToggle);
    SetStateFlags(program_, off, false);
    SetStateFlags(program_, on, true);

    program_.host().RebuildToolbar();

    std::vector<std::u16string> failed;
    {
        SkinReplacement replacing(program_.skins);
        for (int kind = 0; kind < kSkinCount; ++kind) {
            const SkinSetting& wanted = skins_[static_cast<size_t>(kind)];
            const SkinSetting& live = program_.display.skins[static_cast<size_t>(kind)];
            // An unchanged skin is neither loaded again nor able to raise a load error.
            if (wanted.path == live.path && wanted.baseFlag == live.baseFlag) continue;
            // A failure is only noted, and the remaining skins are still tried.
            if (!ReplaceSkin(program_, kind, wanted.path, wanted.baseFlag)) {
                failed.push_back(
                    PathToText(ResolveSkinPath(program_, wanted.path, wanted.baseFlag)));
            }
        }
    }
    // Told after the skins are free again: the areas paint while a message box is open.
    for (const std::u16string& file : failed) {
        ShowMessage(program_, kMsgSkinLoadFailed, MsgIcon::Error, MsgButtons::Ok,
                    {std::u16string_view(file)}, MsgOwner::Current);
    }

    program_.host().RedrawPoseArea(true);
    program_.host().RedrawMotionArea(true);
    ApplyResult result = ApplyResult::Applied;
    // A failed write undoes nothing: the new settings stay live for this run and only the result
    // differs.
    if (!WriteDisplaySettings(program_)) {
        const std::u16string file = PathToText(program_.ProjectFolder() / kDisplaySettingsFileName);
        ShowMessage(program_, kMsgSaveFailed, MsgIcon::Error, MsgButtons::Ok,
                    {std::u16string_view(file)}, MsgOwner::Current);
        result = ApplyResult::WriteFailed;
    }

    // The flags are read afresh, so the choice just applied counts. This step is reached after a
    // failed write too.
    if (program_.board.connection.Online() &&
        (GetStateFlags(program_) & kStateShowStatusWindow) != 0) {
        OpenStatusWindow(program_);
    }
    return result;
}

}  // namespace pelvano
