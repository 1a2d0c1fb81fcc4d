/*
 * Keeps the mode-switch and voice table as lines of text, each marked by a key, and tells the kind
 * of a script from its first "SCRIPT:" line. Reading looks for the keys in each line and passes
 * the position found to a record reader, which takes the fields in file order and sets one entry.
 * The file writer and the in-memory writer share one record routine, so the record format is
 * defined in a single place. Script detection likewise shares its line test between the two kinds
 * of input.
 */
#include "base/mode_voice_table.h"

#include <optional>

#include "base/paths.h"
#include "base/text.h"

namespace pelvano {

namespace {

constexpr std::u16string_view kModeSwitchKey = u"MODESW:";
constexpr std::u16string_view kVoiceKey = u"VOICE:";
constexpr std::u16string_view kScriptKey = u"SCRIPT:";

void ReadModeSwitch(std::u16string_view line, size_t pos, ModeVoiceTable& table) {
    std::u16string field;
    pos = TakeField(line, pos, field);
    int32_t number = ParseInt(field);
    // The number is used as the array index, so a line outside 0 to 9 is dropped before it touches
    // the table.
    if (number < 0 || number >= kModeSwitchCount) return;
    ModeSwitchEntry& entry = table.modeSwitches[static_cast<size_t>(number)];
    pos = TakeField(line, pos, field);
    entry.kind = ParseInt(field);
    TakeTextField(line, pos, field);
    entry.path = CutText(field, kTablePathLimit);
}

void ReadVoice(std::u16string_view line, size_t pos, ModeVoiceTable& table) {
    std::u16string field;
    pos = TakeField(line, pos, field);
    int32_t index = ParseInt(field);
    // The file counts voices from 0 while poses count from 1: a line "VOICE:[4]" sets the voice
    // that poses call 5.
    if (index < 0 || index >= kVoiceCount) return;
    VoiceEntry& entry = table.voices[static_cast<size_t>(index)];
    pos = TakeTextField(line, pos, field);
    entry.path = CutText(field, kTablePathLimit);
    // Older files have no enabled field; such a voice stays enabled.
    if (TakeField(line, pos, field) != std::u16string_view::npos) entry.enabled = ParseInt(field);
}

void WriteRecords(TextFile* out, const ModeVoiceTable& table) {
    for (int i = 0; i < kModeSwitchCount; ++i) {
        const ModeSwitchEntry& entry = table.modeSwitches[static_cast<size_t>(i)];
        // Switch 3 of kind 1 with the path "a.txt" becomes "MODESW:[3]-[1]-[[a.txt]]". The kind
        // stands before the path here, but a voice's flag stands after it; ReadModeSwitch and
        // ReadVoice depend on these orders.
        TextWrite(out, FormatText(u"MODESW:[%d]-[%d]-[[%s]]\n",
                                  {static_cast<long long>(i), static_cast<long long>(entry.kind),
                                   std::u16string_view(entry.path)}));
    }
    TextWrite(out, u"\n");
    for (int i = 0; i < kVoiceCount; ++i) {
        const VoiceEntry& entry = table.voices[static_cast<size_t>(i)];
        TextWrite(out, FormatText(u"VOICE:[%d]-[[%s]]-[%d]\n",
                                  {static_cast<long long>(i), std::u16string_view(entry.path),
                                   static_cast<long long>(entry.enabled)}));
    }
}

}  // namespace

std::u16string_view UnstorableTablePart(std::u16string_view name) {
    // The parts are tried in this order and the first one found is returned. Each view refers to a
    // string literal, so the result stays valid after `name` is gone.
    for (std::u16string_view part : {kModeSwitchKey, kVoiceKey, std::u16string_view(u"[["),
                                     std::u16string_view(u"]]"), std::u16string_view(u"\n")}) {
        if (name.find(part) != std::u16string_view::npos) return part;
    }
    return {};
}

void ReadModeVoiceTableFrom(TextFile& file, ModeVoiceTable& table) {
    // This must come before the lines are read: a voice line without the flag leaves `enabled`
    // alone, so a 0 from the table's earlier content would otherwise remain.
    for (VoiceEntry& voice : table.voices) voice.enabled = 1;
    std::u16string line;
    while (TextReadLine(line, kLineLimitDefault, &file) != 0) {
        // The two tests are independent. A mode-switch line whose path contains "VOICE:" would go
        // through both readers, which is why UnstorableTablePart reports such names.
        if (size_t at = FindKey(line, kModeSwitchKey); at != std::u16string::npos) {
            ReadModeSwitch(line, at, table);
        }
        if (size_t at = FindKey(line, kVoiceKey); at != std::u16string::npos) {
            ReadVoice(line, at, table);
        }
    }
}

bool ReadModeVoiceTable(const std::filesystem::path& file, ModeVoiceTable& table) {
    TextFilePtr in = TextOpen(file, "r");
    if (!in) return false;
    ReadModeVoiceTableFrom(*in, table);
    TextClose(std::move(in));
    return true;
}

std::string ModeVoiceTableBytes(const ModeVoiceTable& table) {
    TextFilePtr out = TextOpenMemory();
    WriteRecords(out.get(), table);
    return out->bytes();
}

bool WriteModeVoiceTable(const std::filesystem::path& file, const ModeVoiceTable& table) {
    TextFilePtr out = TextOpen(file, "w");
    if (!out) return false;
    WriteRecords(out.get(), table);
    // The write counts as successful only once the close has returned 0, so its result must not be
    // dropped.
    return TextClose(std::move(out)) == 0;
}

namespace {

// The kind a line names, or none when it is no kind line.
std::optional<int> KindOfLine(std::u16string_view line) {
    size_t at = FindKey(line, kScriptKey);
    if (at == std::u16string::npos) return std::nullopt;
    std::u16string_view kind;
    TakeTextFieldView(line, at, kind);
    // The marker may stand anywhere in the field; where both occur, the auto-demo one decides.
    if (kind.find(u"AUTODEMO_V1") != std::u16string::npos) return kScriptAutoDemo;
    if (kind.find(u"PROPOMAP_V1") != std::u16string::npos) return kScriptOperationMap;
    // This differs from nullopt: a "SCRIPT:" line with other text settles the answer and ends the
    // search, while nullopt sends the caller on to the next line.
    return kScriptUnknown;
}

}  // namespace

int DetectScriptKindFrom(TextFile& file) {
    std::u16string line;
    while (TextReadLine(line, kLineLimitDefault, &file) != 0) {
        if (std::optional<int> kind = KindOfLine(line)) return *kind;
    }
    return kScriptUnknown;
}

int DetectScriptKindFrom(TextLines& lines) {
    std::u16string_view line;
    while (lines.Next(line, kLineLimitDefault) != 0) {
        if (std::optional<int> kind = KindOfLine(line)) return *kind;
    }
    return kScriptUnknown;
}

int DetectScriptKind(const std::filesystem::path& projectFolder, std::u16string_view path) {
    std::filesystem::path file = ResolveStoredPath(projectFolder, path);
    // An empty name resolves to an empty path, which is not opened and so ends as kScriptUnknown
    // too.
    TextFilePtr in = file.empty() ? nullptr : TextOpen(file, "r");
    // A file that cannot be read is of no known kind, rather than taken for an operation map.
    if (!in) return kScriptUnknown;
    int kind = DetectScriptKindFrom(*in);
    TextClose(std::move(in));
    return kind;
}

}  // namespace pelvano
