/*
 * Edits an auto demo script: a list of motions with loop counts, a startup motion and a memo, all
 * held in script_. selection_ keeps its marks by row number, so inserting, removing or moving
 * entries is repeated on it at once, or the marks would point at other motions. Edits stay in
 * memory and are reported through SetModified; ReadRecord and WriteRecord carry the script from
 * and to its file.
 */
#include "files/auto_demo_editor.h"

#include <algorithm>

#include "base/message_ids.h"
#include "files/choose_project_file.h"
#include "files/files_context.h"

namespace pelvano {

namespace {


}  // namespace

AutoDemoEditor::AutoDemoEditor(FilesContext& program, std::u16string_view initialPath)
    : ScriptFileEditor(program, initialPath, false, CheckOrder::AfterSaveQuestion) {
    // Reading waits for this body, since script_ and selection_ don't exist yet while the base is
    // being built. Without a file name nothing is read.
    if (!fileName().empty()) Read();
}

std::u16string AutoDemoEditor::LoopText(int loops) const {
    if (loops == kLoopForever) return std::u16string(program_.ResString(kMsgForever));
    return Ascii(std::to_string(loops));
}

std::vector<AutoDemoEditor::ListRow> AutoDemoEditor::Rows() const {
    std::vector<ListRow> rows;
    rows.reserve(script_.entries.size());
    for (const AutoDemoEntry& entry : script_.entries) {
        rows.push_back({FileNamePart(entry.motion), LoopText(entry.loops), entry.motion});
    }
    return rows;
}

std::u16string AutoDemoEditor::StartupLabel() const { return FileNamePart(script_.startupMotion); }

void AutoDemoEditor::SetMemo(std::u16string_view memo) {
    // Setting the same text again must not count as a change.
    if (memo == script_.memo) return;
    script_.memo = memo;
    SetModified(true);
}

bool AutoDemoEditor::AddMotions() {
    FileDialogRequest request;
    request.title = std::u16string(program_.ResString(kMsgAddMotionsTitle));
    request.filterName = u"txt";
    request.pattern = u"*.txt";
    request.defaultExtension = u"txt";
    request.folder = program_.ProjectFolder();
    request.mustExist = true;
    const std::vector<std::filesystem::path> files = program_.host().ChooseOpenFiles(request);
    if (files.empty()) return false;

    // New motions go in at the focused row, or at the top without a focus; the upper bound keeps
    // the insert inside the list.
    const int at =
        std::min(selection_.focus().value_or(0), static_cast<int>(script_.entries.size()));
    for (const std::filesystem::path& file : files) {
        script_.entries.insert(script_.entries.begin() + at,
                               AutoDemoEntry{StoredProjectPath(program_, file), 1});
        selection_.Insert(at);
    }
    SetModified(true);
    return true;
}

bool AutoDemoEditor::RemoveSelected() {
    if (!selection_.Any()) return false;
    std::vector<AutoDemoEntry> kept;
    // The entries are filtered before EraseSelected, which takes away the marks this loop asks
    // for.
    for (size_t i = 0; i < script_.entries.size(); ++i) {
        if (!selection_.IsSelected(static_cast<int>(i))) kept.push_back(script_.entries[i]);
    }
    script_.entries = std::move(kept);
    selection_.EraseSelected();
    SetModified(true);
    return true;
}

bool AutoDemoEditor::MoveUp() {
    // selection_ decides which rows can move and calls back with the rows to swap, so the entries
    // follow the marks.
    const bool moved = selection_.MoveUp([this](int upper, int lower) {
        std::swap(script_.entries[upper], script_.entries[lower]);
    });
    SetModified(moved);
    return moved;
}

bool AutoDemoEditor::MoveDown() {
    const bool moved = selection_.MoveDown([this](int upper, int lower) {
        std::swap(script_.entries[upper], script_.entries[lower]);
    });
    SetModified(moved);
    return moved;
}

bool AutoDemoEditor::ChangeSelectedLoops(int step) {
    bool changed = false;
    for (int row : selection_.Selected()) {
        int& loops = script_.entries[row].loops;
        int next = loops;
        // Downwards a count goes 2, 1, 0, forever and stops there; upwards it goes from forever to
        // 0 and on to kLoopMax at most.
        if (step > 0) {
            next = loops == kLoopForever ? 0 : std::min(loops + 1, kLoopMax);
        } else if (loops >= 0) {
            next = loops - 1;  // 0 falls to forever
        }
        changed = changed || next != loops;
        loops = next;
    }
    SetModified(changed);
    return changed;
}

bool AutoDemoEditor::MoreLoops() { return ChangeSelectedLoops(1); }
bool AutoDemoEditor::FewerLoops() { return ChangeSelectedLoops(-1); }

bool AutoDemoEditor::ChooseStartupMotion() {
    FileDialogRequest request;
    request.filterName = u"txt";
    request.pattern = u"*.txt";
    request.defaultExtension = u"txt";
    request.folder = program_.ProjectFolder();
    request.mustExist = false;
    std::optional<std::filesystem::path> chosen = program_.host().ChooseOpenFile(request);
    if (!chosen) return false;
    script_.startupMotion = StoredProjectPath(program_, *chosen);
    SetModified(true);
    return true;
}

bool AutoDemoEditor::CheckBeforeWrite() {
    // The question comes only when there is no startup motion, and any answer but Yes gives false.
    return !script_.startupMotion.empty() ||
           AskInEditor(program_, kMsgNoStartupMotion, MsgIcon::Warning, MsgButtons::YesNo) ==
               MsgAnswer::Yes;
}

bool AutoDemoEditor::ReadRecord() {
    // Reads into a copy, so a failed read leaves script_ and its selection as they were. On
    // success the selection is built anew, because the old row marks mean nothing for the new
    // list.
    AutoDemoScript read = script_;
    if (!ReadAutoDemoScript(program_.ProjectFolder(), fileName(), read)) return false;
    script_ = std::move(read);
    selection_ = RowSelection(script_.entries.size());
    return true;
}

bool AutoDemoEditor::WriteRecord() {
    return WriteAutoDemoScript(program_.ProjectFolder(), fileName(), script_);
}

}  // namespace pelvano
