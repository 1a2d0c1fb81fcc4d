/*
 * Reads and writes operation map files as lines of keys with bracketed fields. Each line goes
 * through FindKeys once, and ReadMapLine then applies the keys found to the map that the latest
 * name line chose, so the order of lines matters. The reading code is templated on the text type:
 * one version fills records that own their strings, the other fills views into lines held in
 * memory. Writing goes through WriteMap for both the memory and the disk form, so the two have the
 * same content.
 */
#include "files/operation_map.h"

#include <algorithm>
#include <cstring>

#include "base/paths.h"
#include "base/text.h"
#include "files/auto_demo_script.h"

namespace pelvano {

namespace {

constexpr std::u16string_view kNameKey = u"PROPOMAP_NAME:";
constexpr std::u16string_view kEnableKey = u"PROPOMAP_ENABLE:";
constexpr std::u16string_view kFileKey = u"PROPOMAP_FILE:";
constexpr std::u16string_view kAnalogKey = u"PROPOMAP_ANALOG:";

// Every key starts so: a line is searched once, for the one underscore of it, not once for
// each key.
constexpr std::u16string_view kKeyPrefix = u"PROPOMAP_";

constexpr size_t npos = std::u16string_view::npos;

// Where each key first stands in a line (npos: nowhere), as FindKey would find it.
struct KeyPlaces {
    size_t name = npos;
    size_t enable = npos;
    size_t file = npos;
    size_t analog = npos;
};

// Whether `text` starts with `key`: compared as bytes, which beats a loop over characters.
bool StartsWith(std::u16string_view text, std::u16string_view key) {
    // The size test must come first, or memcmp could read past the end of a short text.
    return text.size() >= key.size() &&
           std::memcmp(text.data(), key.data(), key.size() * sizeof(char16_t)) == 0;
}

KeyPlaces FindKeys(std::u16string_view line) {
    KeyPlaces places;
    // The prefix has 9 characters, so its underscore has 8 before it. Starting the search at index
    // 8 keeps `mark - before` from going below zero.
    constexpr size_t before = kKeyPrefix.size() - 1;  // characters before the underscore
    // The whole line is searched for the prefix's underscore, eight characters at a time.
    for (size_t mark = FindUnit(line, u'_', before); mark != npos;
         mark = FindUnit(line, u'_', mark + 1)) {
        const size_t at = mark - before;
        const std::u16string_view rest = line.substr(at);
        // Strictly longer than the prefix, because the switch below reads the character behind it.
        if (rest.size() <= kKeyPrefix.size() || !StartsWith(rest, kKeyPrefix)) continue;
        // The keys differ in the character after the prefix.
        auto take = [&](size_t& place, std::u16string_view key) {
            // Only the first place of a key is kept; a repeat further along the line is ignored.
            if (place == npos && StartsWith(rest, key)) place = at;
        };
        switch (rest[kKeyPrefix.size()]) {
            case u'N':
                take(places.name, kNameKey);
                break;
            case u'E':
                take(places.enable, kEnableKey);
                break;
            case u'F':
                take(places.file, kFileKey);
                break;
            case u'A':
                take(places.analog, kAnalogKey);
                break;
            // The kind line ends up here: its "PROPOMAP_V1" matches the prefix, but V begins no
            // key.
            default:
                break;
        }
    }
    return places;
}

// Any non-zero number counts as set, so 5 and -1 are both stored as 1.
uint8_t Flag(int32_t value) { return value != 0 ? 1 : 0; }

// Takes the next field as a number; the position after it.
size_t TakeNumber(std::u16string_view line, size_t pos, int32_t& value) {
    std::u16string_view field;
    pos = TakeFieldView(line, pos, field);
    value = ParseInt(field);
    return pos;
}

// Reads row number, accept, interrupt and motion path, in that order, starting from the place of
// the key. A row number outside 0-26 drops the line before anything is stored. When a row is
// listed twice, the later line wins.
template <typename Text>
void ReadRow(std::u16string_view line, size_t pos, BasicControllerMap<Text>& map) {
    int32_t row = 0, accept = 0, interrupt = 0;
    pos = TakeNumber(line, pos, row);
    if (row < 0 || row >= kMapRowCount) return;
    pos = TakeNumber(line, pos, accept);
    pos = TakeNumber(line, pos, interrupt);
    std::u16string_view motion;
    TakeTextFieldView(line, pos, motion);
    BasicMapRow<Text>& target = map.rows[static_cast<size_t>(row)];
    target.accept = Flag(accept);
    target.interrupt = Flag(interrupt);
    // The path is cut at kScriptPathLimit. For a view this only shortens the window on the line;
    // for a string it copies the text.
    target.motion = motion.substr(0, kScriptPathLimit);
}

// Works like ReadRow, for the four analog conditions. The file gives the type last, after the
// threshold, unlike the order of the struct's members.
template <typename Text>
void ReadCondition(std::u16string_view line, size_t pos, BasicControllerMap<Text>& map) {
    int32_t number = 0, variable = 0, threshold = 0, type = 0;
    pos = TakeNumber(line, pos, number);
    if (number < 0 || number >= kAnalogConditionCount) return;
    pos = TakeNumber(line, pos, variable);
    pos = TakeNumber(line, pos, threshold);
    TakeNumber(line, pos, type);
    AnalogCondition& target = map.conditions[static_cast<size_t>(number)];
    // Clamped before narrowing: 300 becomes 255, where a bare cast would give 44.
    target.variable = static_cast<uint8_t>(std::clamp(variable, 0, 255));
    target.threshold = static_cast<int16_t>(std::clamp(threshold, -32768, 32767));
    target.type = type >= kConditionUnused && type <= kConditionBitPattern
                      ? static_cast<uint8_t>(type)
                      : kConditionUnused;
}

// One line of a map file; `current` is the map the lines count to (-1: none yet).
template <typename Text>
void ReadMapLine(std::u16string_view line, int& current, BasicOperationMap<Text>& map) {
    // The name key is handled first, so other keys on the same line count to the map just named.
    const KeyPlaces keys = FindKeys(line);
    if (size_t at = keys.name; at != npos) {
        std::u16string_view field;
        size_t pos = TakeFieldView(line, at, field);
        const int32_t number = ParseInt(field);
        // A negative number ends the line here, and the map chosen earlier stays current.
        if (number < 0) return;
        // A number of 4 or more is still stored. It makes the lines that follow fall through the
        // range test below until the next name line, instead of landing in the map before.
        current = number;
        if (current < kMapCount) {
            TakeTextFieldView(line, pos, field);
            map.maps[static_cast<size_t>(current)].name = field.substr(0, kMapNameLimit);
        }
    }
    if (current < 0 || current >= kMapCount) return;
    BasicControllerMap<Text>& target = map.maps[static_cast<size_t>(current)];
    if (size_t at = keys.enable; at != npos) {
        int32_t enabled = 0;
        TakeNumber(line, at, enabled);
        target.enabled = Flag(enabled);
    }
    if (size_t at = keys.file; at != npos) ReadRow(line, at, target);
    if (size_t at = keys.analog; at != npos) ReadCondition(line, at, target);
}

void WriteMap(TextFile* out, const OperationMap& record) {
    TextWrite(out, FormatText(u"SCRIPT:[[%s]]\n\n", {std::u16string_view(kOperationMapKind)}));
    for (int k = 0; k < kMapCount; ++k) {
        const ControllerMap& map = record.maps[static_cast<size_t>(k)];
        TextWrite(out, FormatText(u"PROPOMAP_NAME:[%d]-[[%s]]\n",
                                  {static_cast<long long>(k),
                                   std::u16string_view(CutText(map.name, kMapNameLimit))}));
        TextWrite(out,
                  FormatText(u"PROPOMAP_ENABLE:[%d]\n\n", {static_cast<long long>(map.enabled)}));
        // All 27 rows are written, empty ones too, so a reader finds every row number in the file.
        for (int r = 0; r < kMapRowCount; ++r) {
            const MapRow& row = map.rows[static_cast<size_t>(r)];
            TextWrite(
                out, FormatText(
                         u"PROPOMAP_FILE:[%d]-[%d]-[%d]-[[%s]]\n",
                         {static_cast<long long>(r), static_cast<long long>(row.accept),
                          static_cast<long long>(row.interrupt), std::u16string_view(row.motion)}));
        }
        for (int c = 0; c < kAnalogConditionCount; ++c) {
            const AnalogCondition& condition = map.conditions[static_cast<size_t>(c)];
            TextWrite(out, FormatText(u"PROPOMAP_ANALOG:[%d]-[%d]-[%d]-[%d]\n",
                                      {static_cast<long long>(c),
                                       static_cast<long long>(condition.variable),
                                       static_cast<long long>(condition.threshold),
                                       static_cast<long long>(condition.type)}));
        }
    }
}

}  // namespace

void ReadOperationMapFrom(TextFile& file, OperationMap& map) {
    // Cleared first, since lines set only what they name; leftovers of an earlier map would
    // otherwise survive.
    map = OperationMap{};
    // Until a name line comes, rows and conditions belong to no map and are dropped.
    int current = -1;
    std::u16string line;
    while (TextReadLine(line, kLineLimitDefault, &file) != 0) ReadMapLine(line, current, map);
}

void ReadOperationMapFrom(TextLines& lines, OperationMapView& map) {
    map = OperationMapView{};
    int current = -1;
    std::u16string_view line;
    while (lines.Next(line, kLineLimitDefault) != 0) ReadMapLine(line, current, map);
}

bool ReadOperationMap(const std::filesystem::path& projectFolder, std::u16string_view path,
                      OperationMap& map) {
    TextFilePtr in = OpenScriptFile(projectFolder, path);
    if (!in) return false;
    // The record is cleared only after the file is open, which is what leaves it untouched on
    // failure.
    ReadOperationMapFrom(*in, map);
    TextClose(std::move(in));
    return true;
}

std::string OperationMapBytes(const OperationMap& map) {
    TextFilePtr out = TextOpenMemory();
    WriteMap(out.get(), map);
    return out->bytes();
}

bool WriteOperationMap(const std::filesystem::path& projectFolder, std::u16string_view path,
                       const OperationMap& map) {
    const std::filesystem::path file = ResolveStoredPath(projectFolder, path);
    // A path that resolves to nothing is refused before any file is opened.
    if (file.empty()) return false;
    TextFilePtr out = TextOpen(file, "w");
    if (!out) return false;
    WriteMap(out.get(), map);
    // Success is known only at the close, so its result is the function's result.
    return TextClose(std::move(out)) == 0;
}

}  // namespace pelvano
