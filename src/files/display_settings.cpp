/*
 * Moves the display settings between their text file and the running program. They live in three
 * places: the on/off switches are bits in program.edit.flags, the other values are in
 * program.display, and the loaded bitmaps are in program.skins. Reading resets all three, then
 * applies the file line by line, loading each skin as its line is met, and checks at the end that
 * no skin slot is left empty. Writing takes the flags and program.display and never looks at the
 * bitmaps.
 */
#include "files/display_settings.h"

#include "base/messages.h"
#include "base/paths.h"
#include "base/text.h"
#include "files/files_context.h"

namespace pelvano {

namespace {

constexpr std::u16string_view kToolbarKey = u"_TOOLBAR_ENABLE:";
constexpr std::u16string_view kStatusKey = u"_STATUSWINDOW_ENABLE:";
constexpr std::u16string_view kWallpaperKey = u"_WALLPAPER_ENABLE:";
constexpr std::u16string_view kSkinKey = u"_SKINDATA_FILEPATH:";

// What reading a file starts from: the edit state cleared, default settings, no skins.
void Reset(FilesContext& program) {
    program.edit.Clear();
    program.display = DisplaySettings{};
    program.skins.FreeSkins();
}

// Bits are only turned on here, in one atomic step that leaves the others alone. A switch that
// reads 0 stays as Reset left it, and a later line with 0 does not undo an earlier one with 1.
void SetFlags(FilesContext& program, int32_t bits) { program.edit.flags.fetch_or(bits); }

// Takes the next plain field of a line as a number (a missing field reads as 0).
int32_t NextInt(std::u16string_view line, size_t& pos) {
    std::u16string field;
    // Moves the caller's position past the field, so the order of the calls must follow the order
    // of the fields in the line.
    pos = TakeField(line, pos, field);
    return ParseInt(field);
}

void ReadToolbar(FilesContext& program, std::u16string_view line, size_t pos) {
    // A line "[1]-[0,3,22]" shows the toolbar and turns on buttons 0, 3 and 22.
    if (NextInt(line, pos) != 0) SetFlags(program, kStateShowToolbar);
    std::u16string list;
    TakeField(line, pos, list);
    // The view points into list, which therefore has to outlive the loop; NextListItem takes one
    // item off its front each time.
    std::u16string_view rest = list;
    while (!rest.empty()) {
        std::u16string_view item = NextListItem(rest);
        // An empty item names no button (the field of a toolbar without buttons is empty).
        if (item.empty()) continue;
        int32_t button = ParseInt(item);
        // The number indexes a 25-element array, so -1 or 25 is dropped and the rest of the list
        // still counts.
        if (button >= 0 && button < kToolbarButtonCount) {
            program.display.toolbarButtons[static_cast<size_t>(button)] = true;
        }
    }
}

void ReadStatusWindow(FilesContext& program, std::u16string_view line, size_t pos) {
    if (NextInt(line, pos) != 0) SetFlags(program, kStateShowStatusWindow);
    // The default position survives only when the whole line is absent; a line that stops after
    // the switch sets both coordinates to 0.
    program.display.statusWindowX = NextInt(line, pos);
    program.display.statusWindowY = NextInt(line, pos);
}

void ReadWallpaper(FilesContext& program, std::u16string_view line, size_t pos) {
    if (NextInt(line, pos) != 0) SetFlags(program, kStatePoseBackground);
    if (NextInt(line, pos) != 0) SetFlags(program, kStateMotionBackground);
}

// One skin line; a load failure is reported at once with the file it tried.
void ReadSkin(FilesContext& program, std::u16string_view line, size_t pos, bool& failed) {
    int32_t kind = NextInt(line, pos);
    int32_t baseFlag = NextInt(line, pos);
    // A line for an unknown kind is skipped without a message and does not count as a failed load.
    if (kind < 0 || kind >= kSkinCount) return;
    std::u16string path;
    TakeTextField(line, pos, path);
    path = CutText(path, kSkinPathLimit);
    // The setting is stored before the load is tried, so a skin whose file cannot be loaded keeps
    // its path and is written back by the next save.
    program.display.skins[static_cast<size_t>(kind)] = SkinSetting{path, baseFlag};

    std::filesystem::path file = ResolveSkinPath(program, path, baseFlag);
    // An empty path is a slot without a skin, not a failed load, so failed stays as it is; the
    // count at the end of ReadDisplaySettingsFrom still notices the empty slot.
    if (file.empty()) {
        program.skins.FreeSkin(kind);
        return;
    }
    if (!program.skins.ReplaceSkin(kind, file)) {
        ShowMessage(program, kMsgSkinLoadFailed, MsgIcon::Error, MsgButtons::Ok, {PathToText(file)},
                    MsgOwner::Current);
        failed = true;
    }
}

void WriteRecords(TextFile* out, const DisplaySettings& settings, int32_t flags) {
    std::u16string buttons;
    // Joins the numbers of the enabled buttons with commas and none at the end, for example
    // "0,3,22"; with no button enabled the field stays empty.
    for (int i = 0; i < kToolbarButtonCount; ++i) {
        if (!settings.toolbarButtons[static_cast<size_t>(i)]) continue;
        if (!buttons.empty()) buttons += u',';
        buttons += FormatText(u"%d", {static_cast<long long>(i)});
    }
    // Turns a masked flag into 0 or 1, since the mask alone would give the bit's own value.
    auto bit = [flags](int32_t b) { return static_cast<long long>((flags & b) != 0); };
    TextWrite(out, FormatText(u"_TOOLBAR_ENABLE:[%d]-[%s]\n",
                              {bit(kStateShowToolbar), std::u16string_view(buttons)}));
    TextWrite(out, FormatText(
                       u"_STATUSWINDOW_ENABLE:[%d]-[%d]-[%d]\n",
                       {bit(kStateShowStatusWindow), static_cast<long long>(settings.statusWindowX),
                        static_cast<long long>(settings.statusWindowY)}));
    TextWrite(out, FormatText(u"_WALLPAPER_ENABLE:[%d]-[%d]\n",
                              {bit(kStatePoseBackground), bit(kStateMotionBackground)}));
    TextWrite(out, u"\n");
    // Each kind gets a line, even without a skin; its empty path reads back as an empty path.
    for (int kind = 0; kind < kSkinCount; ++kind) {
        const SkinSetting& skin = settings.skins[static_cast<size_t>(kind)];
        TextWrite(out,
                  FormatText(u"_SKINDATA_FILEPATH:[%d]-[%d]-[[%s]]\n",
                             {static_cast<long long>(kind), static_cast<long long>(skin.baseFlag),
                              std::u16string_view(skin.path)}));
    }
}

}  // namespace

std::filesystem::path ResolveSkinPath(const FilesContext& program, std::u16string_view path,
                                      int32_t baseFlag) {
    const std::filesystem::path& base =
        baseFlag != 0 ? program.ProjectFolder() : program.ProgramFolder();
    return ResolveStoredPath(base, path);
}

bool ReadDisplaySettings(FilesContext& program) {
    std::filesystem::path file =
        ResolveStoredPath(program.ProjectFolder(), program.project.displaySettingsFile);
    TextFilePtr in = file.empty() ? nullptr : TextOpen(file, "r");
    if (!in) {
        // A file that cannot be opened leaves the defaults, not the settings read before it. On
        // the other path ReadDisplaySettingsFrom does the reset.
        Reset(program);
        return false;
    }
    ReadDisplaySettingsFrom(program, *in);
    TextClose(std::move(in));
    return true;
}

void ReadDisplaySettingsFrom(FilesContext& program, TextFile& file) {
    Reset(program);
    bool failed = false;
    std::u16string line;
    while (TextReadLine(line, kLineLimitDefault, &file) != 0) {
        if (size_t at = FindKey(line, kToolbarKey); at != std::u16string::npos) {
            ReadToolbar(program, line, at);
        }
        if (size_t at = FindKey(line, kStatusKey); at != std::u16string::npos) {
            ReadStatusWindow(program, line, at);
        }
        if (size_t at = FindKey(line, kWallpaperKey); at != std::u16string::npos) {
            ReadWallpaper(program, line, at);
        }
        if (size_t at = FindKey(line, kSkinKey); at != std::u16string::npos) {
            ReadSkin(program, line, at, failed);
        }
    }
    // Count the slots that hold a bitmap, not the loads: a kind given twice must not hide a
    // kind that is missing.
    if (program.skins.LoadedCount() < kSkinCount) {
        ShowMessage(program, kMsgSkinsMissing, MsgIcon::Error, MsgButtons::Ok, {},
                    MsgOwner::Current);
        ShowMessage(program, kMsgSomeSkinsMissing, MsgIcon::Warning);
    } else if (failed) {
        // Here each slot is filled although a load failed, as when one line for kind 3 fails and a
        // later line for kind 3 succeeds.
        ShowMessage(program, kMsgSomeSkinsMissing, MsgIcon::Warning);
    }
}

std::string DisplaySettingsBytes(const DisplaySettings& settings, int32_t stateFlags) {
    TextFilePtr out = TextOpenMemory();
    WriteRecords(out.get(), settings, stateFlags);
    return out->bytes();
}

bool WriteDisplaySettings(FilesContext& program) {
    // Without this check the file name alone would be left, and the file would land in the current
    // directory.
    if (program.ProjectFolder().empty()) return false;
    TextFilePtr out = TextOpen(program.ProjectFolder() / kDisplaySettingsFileName, "w");
    if (!out) return false;
    // The flags are read once, so the switches in the file all come from the same moment even if a
    // bit changes during the write.
    WriteRecords(out.get(), program.display, program.edit.flags.load());
    return TextClose(std::move(out)) == 0;
}

bool ReplaceSkin(FilesContext& program, int kind, std::u16string_view path, int32_t baseFlag) {
    if (kind < 0 || kind >= kSkinCount) return false;
    // The copy is made before the setting is assigned, so path may be a view of the very setting
    // being replaced.
    std::u16string stored = CutText(path, kSkinPathLimit);
    program.display.skins[static_cast<size_t>(kind)] = SkinSetting{stored, baseFlag};
    std::filesystem::path file = ResolveSkinPath(program, stored, baseFlag);
    // An empty path removes the skin: the setting is stored and the slot freed, yet the result is
    // false because no bitmap was loaded. Unlike ReadSkin, this function shows no message and
    // leaves that to the caller.
    if (file.empty()) {
        program.skins.FreeSkin(kind);
        return false;
    }
    return program.skins.ReplaceSkin(kind, file);
}

}  // namespace pelvano
