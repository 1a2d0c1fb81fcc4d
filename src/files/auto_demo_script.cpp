/*
 * Reads and writes auto-demo scripts as keyed text lines. Reading takes the whole file into
 * memory, opens the bytes as text and hands the lines one by one to ReadScriptLine, which adds
 * what it finds to the record. Both AutoDemoScriptBytes and WriteAutoDemoScript go through
 * WriteScript, so the bytes in memory and the file on disk share one format. A change to a line's
 * layout has to be made in WriteScript and ReadScriptLine together.
 */
#include "files/auto_demo_script.h"

#include <algorithm>

#include "base/paths.h"
#include "base/text.h"
#include "fileio/read_file.h"

namespace pelvano {

namespace {

constexpr std::u16string_view kMemoKey = u"AUTODEMO:";
constexpr std::u16string_view kStartupKey = u"STARTUPMOT_FILE:";
constexpr std::u16string_view kEntryKey = u"AUTODEMO_FILE:";

// Brings a count into the range AutoDemoEntry allows: -5 becomes -1 (forever), 0 stays 0 and 200
// becomes 127.
int ClampLoops(int32_t loops) { return loops < 0 ? kLoopForever : std::min(loops, kLoopMax); }

void WriteScript(TextFile* out, const AutoDemoScript& script) {
    TextWrite(out, FormatText(u"SCRIPT:[[%s]]\n\n", {std::u16string_view(kAutoDemoKind)}));
    const std::u16string memo = CutText(script.memo, kAutoDemoMemoLimit);
    // The entry count is not used when the script is read back: ReadScriptLine takes as many
    // entries as there are entry lines.
    TextWrite(out,
              FormatText(u"AUTODEMO:[%d]-[[%s]]\n", {static_cast<long long>(script.entries.size()),
                                                     std::u16string_view(memo)}));
    // Only startupMotion is written, so a script read with several start-up lines is saved with
    // the last one alone. The line is written even when there is no motion.
    TextWrite(out, FormatText(u"STARTUPMOT_FILE:[[%s]]\n\n",
                              {std::u16string_view(script.startupMotion)}));
    for (const AutoDemoEntry& entry : script.entries) {
        TextWrite(out,
                  FormatText(u"AUTODEMO_FILE:[%d]-[[%s]]\n", {static_cast<long long>(entry.loops),
                                                              std::u16string_view(entry.motion)}));
    }
}

}  // namespace

namespace {

void ReadScriptLine(std::u16string_view line, AutoDemoScript& script) {
    std::u16string_view field;
    // The colon keeps this key from matching "AUTODEMO_FILE:" lines. The inner call only steps
    // over the entry count; the memo then replaces it in field.
    if (size_t at = FindKey(line, kMemoKey); at != std::u16string::npos) {
        TakeTextFieldView(line, TakeFieldView(line, at, field), field);
        script.memo = field.substr(0, kAutoDemoMemoLimit);
    }
    if (size_t at = FindKey(line, kStartupKey); at != std::u16string::npos) {
        TakeTextFieldView(line, at, field);
        script.startupMotion = field.substr(0, kScriptPathLimit);
        // An empty path clears startupMotion but adds nothing here: "a.txt" followed by an empty
        // line leaves no start-up motion and the list {a.txt}.
        if (!script.startupMotion.empty()) script.startupLines.push_back(script.startupMotion);
    }
    if (size_t at = FindKey(line, kEntryKey); at != std::u16string::npos) {
        size_t pos = TakeFieldView(line, at, field);
        AutoDemoEntry entry;
        // The count has to be parsed before the next call, which reuses field for the path.
        entry.loops = ClampLoops(ParseInt(field));
        TakeTextFieldView(line, pos, field);
        entry.motion = field.substr(0, kScriptPathLimit);
        script.entries.push_back(std::move(entry));
    }
}

// ReadScriptLine appends to both lists, so without this a second read into the same record would
// put the new entries after the old ones.
void ClearScript(AutoDemoScript& script) {
    script.entries.clear();
    script.startupMotion.clear();
    script.startupLines.clear();
}

}  // namespace

void ReadAutoDemoScriptFrom(TextFile& file, AutoDemoScript& script) {
    ClearScript(script);
    std::u16string line;
    while (TextReadLine(line, kLineLimitDefault, &file) != 0) ReadScriptLine(line, script);
}

void ReadAutoDemoScriptFrom(TextLines& lines, AutoDemoScript& script) {
    ClearScript(script);
    std::u16string_view line;
    while (lines.Next(line, kLineLimitDefault) != 0) ReadScriptLine(line, script);
}

std::optional<std::string> ReadScriptFileBytes(const std::filesystem::path& projectFolder,
                                               std::u16string_view path) {
    // A file that opens as the path is written is the one the look-up would find: that looks
    // at the file first and walks the folders by case only when it is not there. A path with
    // ".." is left to it, which takes those parts one by one.
    const std::filesystem::path written = PathFromText(path);
    if (!written.empty() && path.find(u"..") == std::u16string_view::npos) {
        const std::filesystem::path joined =
            (written.is_absolute() ? written : projectFolder / written).lexically_normal();
        // A failure here is not final: the look-up below still gets its turn, under the same size
        // limit.
        if (std::optional<std::string> bytes = fileio::ReadFileBytes(joined, kScriptFileLimit)) {
            return bytes;
        }
    }
    const std::filesystem::path file = ResolveStoredPath(projectFolder, path);
    if (file.empty()) return std::nullopt;
    // One open: only a regular file within the limit.
    return fileio::ReadFileBytes(file, kScriptFileLimit);
}

TextFilePtr OpenScriptFile(const std::filesystem::path& projectFolder, std::u16string_view path) {
    std::optional<std::string> bytes = ReadScriptFileBytes(projectFolder, path);
    if (!bytes) return nullptr;
    return TextOpenBytes(std::move(*bytes));
}

bool ReadAutoDemoScript(const std::filesystem::path& projectFolder, std::u16string_view path,
                        AutoDemoScript& script) {
    // The open comes before ReadAutoDemoScriptFrom, which clears parts of the record, so a failed
    // open changes nothing.
    TextFilePtr in = OpenScriptFile(projectFolder, path);
    if (!in) return false;
    ReadAutoDemoScriptFrom(*in, script);
    TextClose(std::move(in));
    return true;
}

std::string AutoDemoScriptBytes(const AutoDemoScript& script) {
    TextFilePtr out = TextOpenMemory();
    WriteScript(out.get(), script);
    return out->bytes();
}

bool WriteAutoDemoScript(const std::filesystem::path& projectFolder, std::u16string_view path,
                         const AutoDemoScript& script) {
    const std::filesystem::path file = ResolveStoredPath(projectFolder, path);
    if (file.empty()) return false;
    TextFilePtr out = TextOpen(file, "w");
    if (!out) return false;
    WriteScript(out.get(), script);
    // The single writes are not checked; the result of closing decides whether the save succeeded.
    return TextClose(std::move(out)) == 0;
}

}  // namespace pelvano
