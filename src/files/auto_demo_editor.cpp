#include "files/auto_demo_editor.h"

#include <algorithm>

#include "files/choose_project_file.h"
#include "frame/messages.h"
#include "frame/program.h"

namespace pelvano {

namespace {

constexpr int kMsgOverwrite = 202;
constexpr int kMsgSaveQuestion = 203;
constexpr int kMsgDiscardAndOpen = 204;
constexpr int kMsgAddMotionsTitle = 214;
constexpr int kMsgForever = 229;
constexpr int kMsgNoStartupMotion = 298;

MsgAnswer Ask(Program& program, int id, MsgIcon icon, MsgButtons buttons,
              std::initializer_list<FormatArg> args = {}) {
    return ShowMessage(program, id, icon, buttons, args, MsgOwner::Current);
}

}  // namespace

AutoDemoEditor::AutoDemoEditor(Program& program, std::u16string_view initialPath)
    : program_(program), fileName_(initialPath) {
    if (!fileName_.empty()) {
        hasFile_ = true;
        Read();
    }
}

std::u16string AutoDemoEditor::ResultPath() const { return hasFile_ ? fileName_ : u""; }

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
    if (memo == script_.memo) return;
    script_.memo = memo;
    modified_ = true;
}

void AutoDemoEditor::SetFileName(std::u16string_view name) {
    if (name == fileName_) return;
    fileName_ = name;
    modified_ = true;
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

    const int at =
        std::min(selection_.focus().value_or(0), static_cast<int>(script_.entries.size()));
    for (const std::filesystem::path& file : files) {
        script_.entries.insert(script_.entries.begin() + at,
                               AutoDemoEntry{StoredProjectPath(program_, file), 1});
        selection_.Insert(at);
    }
    modified_ = true;
    return true;
}

bool AutoDemoEditor::RemoveSelected() {
    if (!selection_.Any()) return false;
    std::vector<AutoDemoEntry> kept;
    for (size_t i = 0; i < script_.entries.size(); ++i) {
        if (!selection_.IsSelected(static_cast<int>(i))) kept.push_back(script_.entries[i]);
    }
    script_.entries = std::move(kept);
    selection_.EraseSelected();
    modified_ = true;
    return true;
}

bool AutoDemoEditor::MoveUp() {
    const bool moved = selection_.MoveUp([this](int upper, int lower) {
        std::swap(script_.entries[upper], script_.entries[lower]);
    });
    modified_ = modified_ || moved;
    return moved;
}

bool AutoDemoEditor::MoveDown() {
    const bool moved = selection_.MoveDown([this](int upper, int lower) {
        std::swap(script_.entries[upper], script_.entries[lower]);
    });
    modified_ = modified_ || moved;
    return moved;
}

bool AutoDemoEditor::ChangeSelectedLoops(int step) {
    bool changed = false;
    for (int row : selection_.Selected()) {
        int& loops = script_.entries[row].loops;
        int next = loops;
        if (step > 0) {
            next = loops == kLoopForever ? 0 : std::min(loops + 1, kLoopMax);
        } else if (loops >= 0) {
            next = loops - 1;  // 0 falls to forever
        }
        changed = changed || next != loops;
        loops = next;
    }
    modified_ = modified_ || changed;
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
    modified_ = true;
    return true;
}

bool AutoDemoEditor::ConfirmStartupMotion() {
    return !script_.startupMotion.empty() || Ask(program_, kMsgNoStartupMotion, MsgIcon::Warning,
                                                 MsgButtons::YesNo) == MsgAnswer::Yes;
}

bool AutoDemoEditor::ConfirmOverwrite() {
    return !ProjectFileExists(program_, fileName_) ||
           Ask(program_, kMsgOverwrite, MsgIcon::Warning, MsgButtons::YesNo,
               {std::u16string_view(fileName_)}) == MsgAnswer::Yes;
}

bool AutoDemoEditor::BrowseAndSave() {
    std::optional<std::u16string> chosen = ChooseScriptSaveFile(program_);
    if (!chosen) return false;
    fileName_ = *chosen;
    return Save();
}

bool AutoDemoEditor::Save() {
    if (Ask(program_, kMsgSaveQuestion, MsgIcon::Question, MsgButtons::YesNo) != MsgAnswer::Yes) {
        return false;
    }
    if (!ConfirmStartupMotion()) return false;
    if (fileName_.empty()) {
        std::optional<std::u16string> chosen = ChooseScriptSaveFile(program_);
        if (!chosen) return false;
        fileName_ = *chosen;
    }
    // A file chosen in the save dialog is confirmed too: that dialog asks nothing itself.
    if (!ConfirmOverwrite()) return false;
    return Write();
}

bool AutoDemoEditor::Open() {
    if (modified_ &&
        Ask(program_, kMsgDiscardAndOpen, MsgIcon::Warning, MsgButtons::YesNo) != MsgAnswer::Yes) {
        return false;
    }
    std::optional<std::u16string> chosen = ChooseScriptOpenFile(program_, false);
    if (!chosen) return false;
    fileName_ = *chosen;
    return Read();
}

bool AutoDemoEditor::Close() {
    if (!modified_) return true;
    const MsgAnswer answer =
        Ask(program_, kMsgSaveQuestion, MsgIcon::Question, MsgButtons::YesNoCancel);
    if (answer == MsgAnswer::Cancel) return false;
    if (answer == MsgAnswer::No) return true;
    std::optional<std::u16string> chosen = ChooseScriptSaveFile(program_);
    if (!chosen) return true;
    fileName_ = *chosen;
    if (!ConfirmStartupMotion() || !ConfirmOverwrite()) return false;
    // A failed write keeps the dialog open, so the edits are not lost.
    return Write();
}

bool AutoDemoEditor::Read() {
    AutoDemoScript read = script_;
    if (!ReadAutoDemoScript(program_.ProjectFolder(), fileName_, read)) return false;
    script_ = std::move(read);
    selection_ = RowSelection(script_.entries.size());
    modified_ = false;
    return true;
}

bool AutoDemoEditor::Write() {
    if (!WriteAutoDemoScript(program_.ProjectFolder(), fileName_, script_)) {
        ReportSaveFailure(program_, fileName_);
        return false;
    }
    hasFile_ = true;
    modified_ = false;
    return true;
}

}  // namespace pelvano
