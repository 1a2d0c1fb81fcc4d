/*
 * Converts the slider settings between a SliderSet and lines of the form "_KEY:[field]-[field]".
 * On reading, OnKey looks for a key in the line and hands a FieldCursor to a handler that takes
 * the fields in file order; a _NUMBER line selects the axis that the lines after it fill. Writing
 * emits the same keys and field order, so reader and writer have to be changed together. The
 * overloads taking a BaseContext choose the path and pass on its slider set.
 */
#include "base/slider_file.h"

#include "base/base_context.h"
#include "base/paths.h"
#include "base/project_file.h"
#include "base/text.h"

namespace pelvano {

namespace {

// Takes the fields of one key one after the other, from where the key stands.
class FieldCursor {
public:
    // Each taking method moves pos_ on, so the order of the calls is the field order, and a field
    // nobody needs would still have to be taken. line_ is a view: the line must outlive the
    // cursor.
    FieldCursor(std::u16string_view line, size_t at) : line_(line), pos_(at) {}
    std::u16string Plain() {
        std::u16string out;
        pos_ = TakeField(line_, pos_, out);
        return out;
    }
    // For names and messages, which the writer puts in double brackets; other fields have single
    // ones.
    std::u16string Text() {
        std::u16string out;
        pos_ = TakeTextField(line_, pos_, out);
        return out;
    }
    int32_t Int() { return ParseInt(Plain()); }
    uint8_t Byte() { return static_cast<uint8_t>(Int() & 0xFF); }
    // Keeps the low 16 bits, so a negative limit survives the later cast to int16_t: -100 becomes
    // 65436 and then -100 again.
    uint16_t Word() { return static_cast<uint16_t>(Int() & 0xFFFF); }

    // "r,g,b" as 0x00BBGGRR.
    ColorRef Colour() {
        std::u16string field = Plain();
        std::u16string_view rest = field;
        // Separate statements fix the order red, green, blue; as arguments of one call they could
        // be evaluated in any order. "255,128,0" gives 0x000080FF.
        unsigned r = static_cast<unsigned>(ParseInt(NextListItem(rest)));
        unsigned g = static_cast<unsigned>(ParseInt(NextListItem(rest)));
        unsigned b = static_cast<unsigned>(ParseInt(NextListItem(rest)));
        return Rgb(r, g, b);
    }

private:
    std::u16string_view line_;
    size_t pos_;
};

// Calls `handle` with a cursor at the key when the line holds it.
template <typename Handle>
void OnKey(std::u16string_view line, std::u16string_view key, Handle handle) {
    // A key that is absent leaves its values as they were. Each call searches the whole line, so
    // one line may hold several keys.
    size_t at = FindKey(line, key);
    if (at != std::u16string_view::npos) {
        FieldCursor fields(line, at);
        handle(fields);
    }
}

void ReadFont(FieldCursor& f, SliderDef& def) {
    SliderFont& font = def.font;
    font.height = f.Int();
    font.width = f.Int();
    font.orientation = f.Int();
    // The file carries one angle, which serves for both fields.
    font.escapement = font.orientation;
    font.quality = f.Byte();
    font.pitchAndFamily = f.Byte();
    font.charSet = f.Byte();
    font.outPrecision = f.Byte();
    font.clipPrecision = f.Byte();
    def.textColor = f.Colour();
    def.textBackColor = f.Colour();
    font.weight = f.Int();
    // Bit 2 is italic, bit 1 underline, bit 0 strike-out: 5 sets italic and strikeOut.
    int32_t style = f.Int();
    font.italic = (style >> 2) & 1;
    font.underline = (style >> 1) & 1;
    font.strikeOut = style & 1;
    font.faceName = CutText(f.Text(), 31);
}

void ReadAxisKeys(std::u16string_view line, SliderDef& def) {
    OnKey(line, u"_AXISNAME:", [&](FieldCursor& f) { def.name = CutText(f.Text(), 15); });
    OnKey(line, u"_POSITION:", [&](FieldCursor& f) {
        def.x = ParseInt(CutText(f.Plain(), 10));
        def.y = ParseInt(CutText(f.Plain(), 10));
    });
    OnKey(line, u"_MESSAGE:", [&](FieldCursor& f) {
        def.upperText = CutText(f.Text(), 9);
        def.lowerText = CutText(f.Text(), 9);
    });
    OnKey(line, u"_FONT:", [&](FieldCursor& f) { ReadFont(f, def); });
    OnKey(line, u"_PAIR:", [&](FieldCursor& f) {
        def.attribute = f.Int();
        def.partner = f.Int();
    });
    OnKey(line, u"_PUTSTYLE:", [&](FieldCursor& f) {
        def.displayFormat = f.Int();
        def.decimalPlaces = f.Int();
        def.unitsPerDegree = ParseReal(f.Plain());
    });
    OnKey(line, u"_DIVISION:", [&](FieldCursor& f) {
        def.lowerLimit = static_cast<int16_t>(f.Word());
        def.upperLimit = static_cast<int16_t>(f.Word());
        def.step = f.Word();
    });
    OnKey(line, u"_FLAG:", [&](FieldCursor& f) {
        def.flagsA = f.Int();
        def.flagsB = f.Int();
    });
}

// Widens to long long, the integer type FormatOne looks for in a FormatArg.
long long I(long long v) { return v; }

}  // namespace

void ReadSliderRecords(TextFile& file, SliderSet& sliders) {
    // Back to the defaults, so that axes or keys missing from the file do not keep values from an
    // earlier read.
    sliders.defs = {};
    int axis = -1;
    std::u16string line;
    while (TextReadLine(line, kLineLimitSliders, &file) != 0) {
        OnKey(line, u"_CENTER_BAR:", [&](FieldCursor& f) {
            sliders.window.splitRatio = ParseReal(f.Plain());
            sliders.window.motionAreaMinimised = f.Int();
        });
        // The writer spells this key the same way; changing one side only would lose the saved
        // size.
        OnKey(line, u"_WINDOW_SIZW:", [&](FieldCursor& f) {
            sliders.window.clientWidth = f.Int();
            sliders.window.clientHeight = f.Int();
        });
        // The number holds until the next _NUMBER line and is read before ReadAxisKeys, so keys on
        // the same line go to the new axis. Keys before the first number, or after one outside
        // 0-63, are dropped. A repeated number overwrites just the keys given again.
        OnKey(line, u"_NUMBER:", [&](FieldCursor& f) { axis = f.Int(); });
        if (axis >= 0 && axis < AXIS_COUNT) ReadAxisKeys(line, sliders.defs[axis]);
    }
}

bool ReadSliderFile(const std::filesystem::path& path, SliderSet& sliders) {
    // Opened before anything is cleared, so a failure here leaves sliders untouched.
    TextFilePtr file = TextOpen(path, "r");
    if (!file) return false;
    ReadSliderRecords(*file, sliders);
    TextClose(std::move(file));
    return true;
}

bool ReadSliderFile(BaseContext& program) {
    return ReadSliderFile(
        ResolveStoredPath(program.ProjectFolder(), program.project.sliderSettingsFile),
        program.sliders);
}

void WriteSliderRecords(TextFile& file, const SliderSet& sliders) {
    const WindowValues& w = sliders.window;
    TextWrite(&file,
              FormatText(u"_CENTER_BAR:[%f]-[%d]\n", {w.splitRatio, I(w.motionAreaMinimised)}));
    TextWrite(&file,
              FormatText(u"_WINDOW_SIZW:[%d]-[%d]\n\n", {I(w.clientWidth), I(w.clientHeight)}));
    for (int axis = 0; axis < AXIS_COUNT; ++axis) {
        const SliderDef& d = sliders.defs[axis];
        const SliderFont& f = d.font;
        TextWrite(&file, FormatText(u"_NUMBER:[%02d]\n", {I(axis)}));
        TextWrite(&file, FormatText(u"_AXISNAME:[[%s]]\n", {std::u16string_view(d.name)}));
        TextWrite(&file, FormatText(u"_POSITION:[%d]-[%d]\n", {I(d.x), I(d.y)}));
        TextWrite(&file,
                  FormatText(u"_MESSAGE:[[%s]]-[[%s]]\n",
                             {std::u16string_view(d.upperText), std::u16string_view(d.lowerText)}));
        const int style = (f.italic ? 4 : 0) + (f.underline ? 2 : 0) + (f.strikeOut ? 1 : 0);
        TextWrite(&file,
                  FormatText(
                      u"_FONT:[%d]-[%d]-[%d]-[%d]-[%d]-[%d]-[%d]-[%d]-[%d,%d,%d]-"
                      u"[%d,%d,%d]-[%d]-[%d]-[[%s]]\n",
                      {I(f.height), I(f.width), I(f.orientation), I(f.quality), I(f.pitchAndFamily),
                       I(f.charSet), I(f.outPrecision), I(f.clipPrecision), I(RedOf(d.textColor)),
                       I(GreenOf(d.textColor)), I(BlueOf(d.textColor)), I(RedOf(d.textBackColor)),
                       I(GreenOf(d.textBackColor)), I(BlueOf(d.textBackColor)), I(f.weight),
                       I(style), std::u16string_view(f.faceName)}));
        TextWrite(&file, FormatText(u"_PAIR:[%d]-[%d]\n", {I(d.attribute), I(d.partner)}));
        TextWrite(&file, FormatText(u"_PUTSTYLE:[%d]-[%d]-[%.4f]\n",
                                    {I(d.displayFormat), I(d.decimalPlaces), d.unitsPerDegree}));
        TextWrite(&file, FormatText(u"_DIVISION:[%d]-[%d]-[%d]\n",
                                    {I(d.lowerLimit), I(d.upperLimit), I(d.step)}));
        // The selection bit is masked out: flagsA 3 is written as 1.
        TextWrite(&file, FormatText(u"_FLAG:[%d]-[%d]\n\n",
                                    {I(d.flagsA & ~kSliderSelected), I(d.flagsB)}));
    }
}

bool WriteSliderFile(const std::filesystem::path& path, const SliderSet& sliders) {
    TextFilePtr file = TextOpen(path, "w");
    if (!file) return false;
    WriteSliderRecords(*file, sliders);
    // A nonzero result from closing makes the whole save count as failed.
    return TextClose(std::move(file)) == 0;
}

bool WriteSliderFile(BaseContext& program) {
    // Without a folder the path would be the bare file name, which resolves against the current
    // directory.
    if (program.ProjectFolder().empty()) return false;
    return WriteSliderFile(program.ProjectFolder() / kSliderSettingsName, program.sliders);
}

}  // namespace pelvano
