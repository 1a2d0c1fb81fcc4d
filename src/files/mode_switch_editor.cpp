/*
 * Applies each button of the dialog straight to the mode and voice table held by the program,
 * while committed_ keeps the state that Close puts back. The buttons act on the rows picked in
 * switchSelection_ and voiceSelection_, and changes raise modeSwitchesModified_ or
 * voicesModified_. Voice rows and their byte total are a cache, so code that alters voices calls
 * RefillVoices or, as in SetVoiceEnabled, patches both by hand. Write copies the chosen parts of
 * the live table into committed_ before it starts the ROM write; edits that were not committed
 * that way are dropped by Close.
 */
#include "files/mode_switch_editor.h"

#include <utility>

#include "base/message_ids.h"
#include "base/messages.h"
#include "base/paths.h"
#include "editing/editing_state.h"
#include "editing/motion_voice.h"
#include "files/choose_project_file.h"
#include "files/files_context.h"
#include "files/voice_file.h"

namespace pelvano {

namespace {

// "'%s' cannot be stored in the mode switch settings: its name contains '%s'."

MsgAnswer Tell(FilesContext& program, MessageId id, MsgButtons buttons = MsgButtons::Ok,
               std::initializer_list<FormatArg> args = {}) {
    return ShowMessage(program, id, MsgIcon::Warning, buttons, args, MsgOwner::Current);
}

std::u16string Number(long long value) { return Ascii(std::to_string(value)); }

// False, with a message naming the part that is in the way, when the table cannot hold
// `name`.
bool Storable(FilesContext& program, std::u16string_view name) {
    const std::u16string_view part = UnstorableTablePart(name);
    if (part.empty()) return true;
    // The argument order follows the two %s of the message: the whole name first, then the part
    // that cannot be stored.
    Tell(program, kMsgNameNotStorable, MsgButtons::Ok, {name, part});
    return false;
}

}  // namespace

// committed_ is copied in the initializer list, so it holds the table as it was before
// CheckVoiceTable receives the live one for writing. The rows are filled last and so show what the
// check left behind.
ModeSwitchEditor::ModeSwitchEditor(FilesContext& program, ModeSwitchActions actions,
                                   OverwriteMode overwriteMode)
    : program_(program),
      actions_(std::move(actions)),
      overwriteMode_(overwriteMode),
      committed_(program.modeVoice) {
    CheckVoiceTable(program_, Live());
    RefillVoices();
}

const ModeVoiceTable& ModeSwitchEditor::live() const { return program_.modeVoice; }
ModeVoiceTable& ModeSwitchEditor::Live() { return program_.modeVoice; }

std::vector<ModeSwitchEditor::SwitchRow> ModeSwitchEditor::SwitchRows() const {
    std::vector<SwitchRow> rows;
    for (int i = 0; i < kModeSwitchCount; ++i) {
        const ModeSwitchEntry& entry = live().modeSwitches[i];
        SwitchRow row{Number(i), {}, {}};
        // A row without a path stays blank apart from its number, whatever kind the entry holds. A
        // kind that is neither of the two below leaves the kind column empty.
        if (!entry.path.empty()) {
            row.fileName = FileNamePart(entry.path);
            if (entry.kind == kScriptOperationMap) row.kind = program_.ResString(kMsgKindMap);
            if (entry.kind == kScriptAutoDemo) row.kind = program_.ResString(kMsgKindAutoDemo);
        }
        rows.push_back(std::move(row));
    }
    return rows;
}

void ModeSwitchEditor::RefillVoices() {
    voiceRows_.clear();
    voiceTotal_ = 0;
    for (int i = 0; i < kVoiceCount; ++i) {
        const VoiceEntry& entry = live().voices[i];
        // Voice numbers start at 1 while the array starts at 0, so index 0 is shown as "1".
        VoiceRow row{Number(i + 1), FileNamePart(entry.path), {}, entry.enabled != 0};
        if (!entry.path.empty()) {
            // A file whose size cannot be had counts as 0: its row shows "0 byte" and the total
            // does not grow.
            const int64_t size =
                VoiceFileSize(ResolveStoredPath(program_.ProjectFolder(), entry.path)).value_or(0);
            row.size = FormatText(u"%d byte", {static_cast<long long>(size)});
            // Disabled files show their size but stay out of the total: 3000 bytes enabled and
            // 2000 disabled give 3000.
            if (row.enabled) voiceTotal_ += size;
        }
        voiceRows_.push_back(std::move(row));
    }
}

std::u16string ModeSwitchEditor::SizeLine() const { return VoiceSizeLine(program_, voiceTotal_); }

void ModeSwitchEditor::SetVoiceEnabled(int row, bool enabled) {
    if (row < 0 || row >= kVoiceCount) return;
    VoiceEntry& entry = Live().voices[row];
    // An unchanged state must leave here, or the size would be added to or taken from the total a
    // second time.
    if ((entry.enabled != 0) == enabled) return;
    entry.enabled = enabled ? 1 : 0;
    voicesModified_ = true;
    voiceRows_[row].enabled = enabled;
    if (entry.path.empty()) return;
    std::optional<int64_t> size =
        VoiceFileSize(ResolveStoredPath(program_.ProjectFolder(), entry.path));
    // Adjusting the total by one file spares reopening every listed file. With a total of 3000,
    // enabling a file of 500 bytes gives 3500 and disabling it again gives 3000. Without a size
    // the total stays, matching the 0 that RefillVoices uses.
    if (size) voiceTotal_ += enabled ? *size : -*size;
}

bool ModeSwitchEditor::AssignScript() {
    if (!switchSelection_.Any()) {
        Tell(program_, kMsgNoSwitchSelected);
        return false;
    }
    std::optional<std::u16string> path = ChooseProjectFile(program_, ProjectFileKind::Script);
    if (!path || !Storable(program_, *path)) return false;
    // The kind is settled before any entry changes, so an unsupported script leaves the table and
    // the modified flag untouched.
    const int kind = DetectScriptKind(program_.ProjectFolder(), *path);
    if (kind == kScriptUnknown) {
        Tell(program_, kMsgUnsupportedScript);
        return false;
    }
    // Every selected switch gets the same path and kind: with rows 2 and 5 selected, both name
    // this script. Unlike voices, a script may be listed more than once.
    for (int row : switchSelection_.Selected()) Live().modeSwitches[row] = {*path, kind};
    modeSwitchesModified_ = true;
    return true;
}

bool ModeSwitchEditor::RemoveScripts() {
    if (!switchSelection_.Any()) {
        Tell(program_, kMsgNoSwitchSelected);
        return false;
    }
    for (int row : switchSelection_.Selected()) Live().modeSwitches[row] = ModeSwitchEntry{};
    modeSwitchesModified_ = true;
    return true;
}

bool ModeSwitchEditor::EditScript() {
    const std::vector<int> rows = switchSelection_.Selected();
    if (rows.size() > 1) {
        Tell(program_, kMsgOneSwitchOnly);
        return false;
    }
    if (rows.empty()) {
        Tell(program_, kMsgNoSwitchSelected);
        return false;
    }
    ModeSwitchEntry& entry = Live().modeSwitches[rows.front()];
    if (entry.path.empty()) {
        Tell(program_, kMsgNoFileAssigned);
        return false;
    }
    // The nullptr branch makes this expression a temporary std::function, so edit is a copy of the
    // action that the reference keeps alive. It is empty for any other kind and for an action that
    // was not supplied.
    const auto& edit = entry.kind == kScriptAutoDemo       ? actions_.editAutoDemo
                       : entry.kind == kScriptOperationMap ? actions_.editOperationMap
                                                           : nullptr;
    if (!edit) return false;
    std::u16string path = edit(entry.path);
    if (path == entry.path || !Storable(program_, path)) return false;
    entry.path = std::move(path);
    modeSwitchesModified_ = true;
    return true;
}

bool ModeSwitchEditor::NewScript(int kind) {
    // A new script goes to the focused row alone, even when several rows are selected.
    std::optional<int> row = switchSelection_.focus();
    if (!row) {
        Tell(program_, kMsgNoSwitchSelected);
        return false;
    }
    const auto& edit = kind == kScriptAutoDemo ? actions_.editAutoDemo : actions_.editOperationMap;
    if (!edit) return false;
    std::u16string path = edit(u"");
    if (path.empty() || !Storable(program_, path)) return false;
    Live().modeSwitches[*row] = {std::move(path), kind};
    modeSwitchesModified_ = true;
    return true;
}

bool ModeSwitchEditor::NewAutoDemo() { return NewScript(kScriptAutoDemo); }
bool ModeSwitchEditor::NewOperationMap() { return NewScript(kScriptOperationMap); }

bool ModeSwitchEditor::MoveSwitchesUp() {
    auto& entries = Live().modeSwitches;
    const bool moved = switchSelection_.MoveUp(
        [&entries](int upper, int lower) { std::swap(entries[upper], entries[lower]); });
    // The earlier flag is kept in the expression so that a move that changes nothing cannot clear
    // a change still waiting to be written.
    modeSwitchesModified_ = modeSwitchesModified_ || moved;
    return moved;
}

bool ModeSwitchEditor::MoveSwitchesDown() {
    auto& entries = Live().modeSwitches;
    const bool moved = switchSelection_.MoveDown(
        [&entries](int upper, int lower) { std::swap(entries[upper], entries[lower]); });
    modeSwitchesModified_ = modeSwitchesModified_ || moved;
    return moved;
}

bool ModeSwitchEditor::AssignVoice() {
    // Without a focused row the voice goes into the first entry.
    const int row = voiceSelection_.focus().value_or(0);
    std::optional<std::u16string> path = ChooseProjectFile(program_, ProjectFileKind::Voice);
    if (!path || !Storable(program_, *path)) return false;
    // The target row is compared too, so choosing the file it already holds is refused like any
    // other duplicate.
    for (const VoiceEntry& entry : live().voices) {
        if (entry.path == *path) {
            Tell(program_, kMsgVoiceAlreadyListed);
            return false;
        }
    }
    VoiceEntry& target = Live().voices[row];
    // The new path has to be in the table before the check, which judges the table as a whole; the
    // old one is held back for the case that the entry is rejected.
    std::u16string old = std::exchange(target.path, *path);
    voicesModified_ = true;
    const VoiceTableCheck check = CheckVoiceTable(program_, Live());
    // Only EntryRemoved undoes the assignment. A table that is too large still counts as kept
    // here, and Write is what refuses it.
    const bool kept = check.result != VoiceTableResult::EntryRemoved;
    if (kept) {
        target.enabled = 1;
    } else {
        target.path = std::move(old);
    }
    RefillVoices();
    return kept;
}

bool ModeSwitchEditor::RemoveVoices() {
    if (!voiceSelection_.Any()) return false;
    // Just the path is cleared; the enabled flag stays, but RefillVoices counts no bytes for an
    // entry without a path.
    for (int row : voiceSelection_.Selected()) Live().voices[row].path.clear();
    voicesModified_ = true;
    RefillVoices();
    return true;
}

bool ModeSwitchEditor::PreviewVoice() {
    std::optional<int> row = voiceSelection_.focus();
    if (!row || live().voices[*row].path.empty()) {
        Tell(program_, kMsgNoVoiceToPreview);
        return false;
    }
    program_.host().PlaySound(
        ResolveStoredPath(program_.ProjectFolder(), live().voices[*row].path));
    return true;
}

bool ModeSwitchEditor::MoveVoicesUp() {
    auto& entries = Live().voices;
    const bool moved = voiceSelection_.MoveUp(
        [&entries](int upper, int lower) { std::swap(entries[upper], entries[lower]); });
    voicesModified_ = voicesModified_ || moved;
    RefillVoices();
    return moved;
}

bool ModeSwitchEditor::MoveVoicesDown() {
    auto& entries = Live().voices;
    const bool moved = voiceSelection_.MoveDown(
        [&entries](int upper, int lower) { std::swap(entries[upper], entries[lower]); });
    voicesModified_ = voicesModified_ || moved;
    RefillVoices();
    return moved;
}

bool ModeSwitchEditor::Write() {
    if (Tell(program_, kMsgWriteQuestion, MsgButtons::YesNo) != MsgAnswer::Yes) return false;

    RomWriteRequest request;
    request.checkRobotName = true;
    // Taken before anything is committed, as the failure branch below needs the earlier voices and
    // flag.
    const auto keptVoices = committed_.voices;
    const bool keptVoicesModified = voicesModified_;

    // VoicesOnly requests neither settings nor motions, ModeSwitchesOnly requests both but no
    // voices, and All requests all three.
    request.writeSettings = overwriteMode_ != OverwriteMode::VoicesOnly;
    request.writeMotions = request.writeSettings;
    request.writeVoices = overwriteMode_ != OverwriteMode::ModeSwitchesOnly;
    if (request.writeVoices) {
        // The check precedes every commit, so a table that is too large returns with committed_
        // and both flags as they were.
        const VoiceTableCheck check = CheckVoiceTable(program_, Live());
        RefillVoices();
        if (check.result == VoiceTableResult::TooLarge) {
            Tell(program_, kMsgVoicesTooLarge, MsgButtons::Ok,
                 {static_cast<long long>(check.total), static_cast<long long>(kVoiceAreaSize),
                  static_cast<long long>(check.total - kVoiceAreaSize)});
            return false;
        }
        voicesModified_ = false;
        committed_.voices = live().voices;
    }
    if (request.writeMotions) {
        modeSwitchesModified_ = false;
        committed_.modeSwitches = live().modeSwitches;
    }

    // A missing runRomWrite counts as a failed write.
    const bool written = actions_.runRomWrite && actions_.runRomWrite(request);
    if (!written && request.writeVoices) {
        // Only the committed copy and the flag go back. The live table keeps the edits, so Close
        // asks about them again if the flag was set before.
        committed_.voices = keptVoices;
        voicesModified_ = keptVoicesModified;
    }
    ApplyVoiceNumbers(program_, program_.editing.motion);
    return written;
}

bool ModeSwitchEditor::Close() {
    MessageId question = kMsgNone;
    if (modeSwitchesModified_) {
        question = voicesModified_ ? kMsgBothChanged : kMsgSwitchesChanged;
    } else if (voicesModified_) {
        question = kMsgVoicesChanged;
    }
    if (question != kMsgNone && Tell(program_, question, MsgButtons::YesNo) != MsgAnswer::Yes) {
        return false;
    }
    // Runs for unmodified tables as well, so a change that raised no flag is also undone.
    Live() = committed_;
    return true;
}

}  // namespace pelvano
