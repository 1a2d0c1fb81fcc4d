/*
 * Turns three settings files into one PreviewProject. ReadLines decodes a file, Fields cuts the
 * bracketed values out of a record, and ReadPreviewProject scans the lines by key and stores what
 * it knows, ignoring other records. The scans of sliders and poses are stateful: a number or entry
 * line decides where the records after it belong, so line order matters. Values with no record
 * keep the defaults of the structs.
 */
#include "settings_reader.h"

#include <QDir>
#include <QFile>

namespace skingen {
namespace {

// The fields of a record after its key: plain "[..]" and text "[[..]]" ones, in order.
QStringList Fields(const QString& line, const QString& key) {
    // "_WINDOW_SIZW:[880][640]" gives "880" and "640". A missing key gives an empty list, and an
    // unclosed bracket ends the list with the fields found so far.
    QStringList out;
    qsizetype pos = line.indexOf(key);
    if (pos < 0) return out;
    pos += key.size();
    while (true) {
        const qsizetype open = line.indexOf('[', pos);
        if (open < 0) break;
        // A text field closes only at a double bracket, so its content may hold a single one.
        const bool text = line.mid(open, 2) == "[[";
        const qsizetype start = open + (text ? 2 : 1);
        const qsizetype close = line.indexOf(text ? "]]" : "]", start);
        if (close < 0) break;
        out << line.mid(start, close - start);
        pos = close + (text ? 2 : 1);
    }
    return out;
}

// A missing or non-numeric field reads as 0, so short records need no check by the caller.
int Int(const QStringList& f, int i) { return i < f.size() ? f[i].toInt() : 0; }

// Anything but three comma-separated parts gives an invalid colour.
QColor Colour(const QString& rgb) {
    const QStringList c = rgb.split(',');
    return c.size() == 3 ? QColor(c[0].toInt(), c[1].toInt(), c[2].toInt()) : QColor();
}

// Stored paths may use backslashes. filePath leaves an absolute path as it is and puts a relative
// one under the folder.
QString Resolve(const QString& folder, const QString& stored) {
    QString path = stored;
    path.replace('\\', '/');
    return QDir(folder).filePath(path);
}

}  // namespace

std::optional<QStringList> ReadLines(const QString& file) {
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly)) return std::nullopt;
    const QByteArray bytes = f.readAll();
    // Files without the FF FE byte order mark are rejected rather than decoded as something else.
    if (bytes.size() < 2 || uchar(bytes[0]) != 0xFF || uchar(bytes[1]) != 0xFE) {
        return std::nullopt;
    }
    // Skips the two mark bytes and counts in 16-bit units, so an odd last byte is ignored.
    const QString text = QString::fromUtf16(
        reinterpret_cast<const char16_t*>(bytes.constData() + 2), (bytes.size() - 2) / 2);
    QStringList lines = text.split('\n');
    for (QString& line : lines) {
        if (line.endsWith('\r')) line.chop(1);
    }
    return lines;
}

std::optional<PreviewProject> ReadPreviewProject(const QString& projectFolder,
                                                 const QString& programFolder) {
    const QDir dir(projectFolder);
    const auto sliders = ReadLines(dir.filePath("tavo_sld.ini"));
    const auto poses = ReadLines(dir.filePath("tavo_defpos.ini"));
    const auto display = ReadLines(dir.filePath("tavo_sys.ini"));
    if (!sliders || !poses || !display) return std::nullopt;

    PreviewProject project;
    // The slider that the following records belong to. It is -1 until the first _NUMBER record,
    // and a number outside 0 to 63 causes its records to be skipped until the next one.
    int axis = -1;
    for (const QString& line : *sliders) {
        if (line.contains("_CENTER_BAR:"))
            project.split = Fields(line, "_CENTER_BAR:")[0].toDouble();
        if (line.contains("_WINDOW_SIZW:")) {
            const QStringList f = Fields(line, "_WINDOW_SIZW:");
            project.width = Int(f, 0);
            project.height = Int(f, 1);
        }
        if (line.contains("_NUMBER:")) axis = Int(Fields(line, "_NUMBER:"), 0);
        // The split and window size are handled above this check because they belong to no slider.
        if (axis < 0 || axis > 63) continue;
        PreviewSlider& s = project.sliders[axis];
        if (line.contains("_AXISNAME:")) s.name = Fields(line, "_AXISNAME:").value(0);
        if (line.contains("_POSITION:")) {
            const QStringList f = Fields(line, "_POSITION:");
            s.x = Int(f, 0);
            s.y = Int(f, 1);
        }
        if (line.contains("_MESSAGE:")) {
            const QStringList f = Fields(line, "_MESSAGE:");
            s.upperText = f.value(0);
            s.lowerText = f.value(1);
        }
        if (line.contains("_FONT:")) {
            // Fields are picked by position; the ones between are not needed for the preview.
            const QStringList f = Fields(line, "_FONT:");
            s.fontHeight = Int(f, 0);
            s.text = Colour(f.value(8));
            s.background = Colour(f.value(9));
            s.fontWeight = Int(f, 10);
            s.faceName = f.value(12);
        }
        if (line.contains("_PUTSTYLE:")) {
            const QStringList f = Fields(line, "_PUTSTYLE:");
            s.format = Int(f, 0);
            s.decimals = Int(f, 1);
            s.unitsPerDegree = f.value(2).toDouble();
        }
        if (line.contains("_DIVISION:")) {
            const QStringList f = Fields(line, "_DIVISION:");
            s.lower = Int(f, 0);
            s.upper = Int(f, 1);
        }
        if (line.contains("_FLAG:")) {
            const QStringList f = Fields(line, "_FLAG:");
            s.flagsA = Int(f, 0);
            s.flagsB = Int(f, 1);
        }
    }

    // Entries are counted from 0 and only the current one is read. The line with its number has to
    // come before the entries; without it, entry 0 is used.
    int current = 0, entry = -1;
    QList<int> enabled;
    for (const QString& line : *poses) {
        if (line.contains("MAINDEFPOS_NUM:")) current = Int(Fields(line, "MAINDEFPOS_NUM:"), 0);
        // The colon matters: it keeps MAINDEFPOS_NUM: and DEFPOS_VALUE: from counting as new
        // entries.
        if (line.contains("DEFPOS:")) ++entry;
        if (entry != current) continue;
        if (line.contains("AXISENABLE:")) {
            enabled.clear();
            for (const QString& n : Fields(line, "AXISENABLE:").value(0).split(',')) {
                // Splitting an empty text still yields one empty part, which would otherwise
                // become axis 0.
                if (!n.isEmpty()) enabled << n.toInt();
            }
            project.referenceValid = true;
        }
        if (line.contains("DEFPOS_VALUE:")) {
            const QStringList values = Fields(line, "DEFPOS_VALUE:").value(0).split(',');
            // Values are matched to the enabled axes by position, so AXISENABLE has to come first.
            // With axes 3,5 and values 0x1D4C,0xFFFF, axis 3 gets 7500 and axis 5 gets -1: the
            // two-character prefix is cut and the 16 bits are read as signed.
            for (qsizetype i = 0; i < values.size() && i < enabled.size(); ++i) {
                project.reference[enabled[i]] = int16_t(values[i].mid(2).toUShort(nullptr, 16));
            }
        }
    }

    for (const QString& line : *display) {
        if (line.contains("_TOOLBAR_ENABLE:")) {
            project.toolbar = Int(Fields(line, "_TOOLBAR_ENABLE:"), 0) != 0;
        }
        if (line.contains("_WALLPAPER_ENABLE:")) {
            const QStringList f = Fields(line, "_WALLPAPER_ENABLE:");
            project.poseWallpaper = Int(f, 0) != 0;
            project.motionWallpaper = Int(f, 1) != 0;
        }
        if (line.contains("_SKINDATA_FILEPATH:")) {
            const QStringList f = Fields(line, "_SKINDATA_FILEPATH:");
            const int kind = Int(f, 0);
            if (kind < 0 || kind > 11) continue;
            // A non-zero second field resolves the path against the project folder, zero against
            // the program folder.
            project.skinPaths[kind] =
                Resolve(Int(f, 1) ? projectFolder : programFolder, f.value(2));
        }
    }
    return project;
}

}  // namespace skingen
