/*
 * Converts the settings record to and from its keyed text form, on disk or in memory. Reading goes
 * line by line through ReadLine, with a small state holding the current servo output and device: a
 * MOTORNAME: or _QD_DEVICE_TYPE: line moves to the next one, and the lines that follow fill it.
 * Writing therefore puts those lines at the head of their records. The public functions differ
 * only in where the text comes from or goes to; the readers reset the settings first, so keys
 * absent from the text keep their defaults.
 */
#include "base/rom_settings.h"

#include <algorithm>

#include "base/text.h"
#include "base/text_format.h"

namespace pelvano {

int DeviceEntry::ParameterCount() const {
    // The size counts the header as well as the parameters. A size below the header gives 0, and
    // one too large is held to the capacity, so callers can use the result as a bound on the
    // parameter array.
    return std::clamp(static_cast<int>(size) - kDeviceHeaderSize, 0, kDeviceParameterCapacity);
}

// Counts up to the first absent device, so a present entry behind a gap is not counted, and
// WriteAll does not write it.
int PresentDeviceCount(const RomSettings& settings) {
    int count = 0;
    while (count < kDeviceCount && settings.devices[count].present) ++count;
    return count;
}

namespace {

constexpr std::u16string_view kMasterClock = u"MASTER_CLOCK:";
constexpr std::u16string_view kBattery = u"BATTERY_SETTING:";
constexpr std::u16string_view kVoice = u"VOICE_SETTING:";
constexpr std::u16string_view kBootTimer = u"BOOTTIMER:";
// The file has always spelt this key with a lower-case "l".
constexpr std::u16string_view kInterpolationKey = u"INTERPOlATION_SETTING:";
constexpr std::u16string_view kMotorName = u"MOTORNAME:";
constexpr std::u16string_view kMotorVarIndex = u"MOTOR_VARINDEX:";
constexpr std::u16string_view kMotorLimit = u"MOTOR_LIMIT:";
constexpr std::u16string_view kMotorBase = u"MOTOR_BASE:";
constexpr std::u16string_view kMotorPowerOnDelay = u"MOTOR_PWON_DELAY:";
constexpr std::u16string_view kMotorCoefficient = u"MOTOR_COEFFICIENT:";
constexpr std::u16string_view kDeviceType = u"_QD_DEVICE_TYPE:";
constexpr std::u16string_view kDeviceSize = u"_QD_DEVICE_SIZE:";
constexpr std::u16string_view kDeviceBusAddress = u"_QD_DEVICE_BUSADDR:";
constexpr std::u16string_view kDeviceValueIndex = u"_QD_DEVICE_VALUEINDEX:";
constexpr std::u16string_view kDeviceParameter = u"_QD_DEVICE_PARAMETER:";

constexpr size_t kMaxParameterValues = 256;

// Takes the fields of one record one after the other, from where its key stands.
class Fields {
public:
    // Keeps a view, not a copy, so the line must outlive this object.
    Fields(std::u16string_view line, size_t keyPos) : line_(line), pos_(keyPos) {}
    std::u16string Next() {
        std::u16string field;
        // TakeField returns where the next search starts. Calls must therefore follow the order of
        // the fields in the record.
        pos_ = TakeField(line_, pos_, field);
        return field;
    }
    int32_t NextInt() { return ParseInt(Next()); }
    // A raw word written "0x%04x": the four digits after the "0x".
    uint16_t NextHex() {
        std::u16string field = Next();
        size_t prefix = field.find(u"0x");
        // Without an "0x" the field counts as 0, even if it holds digits.
        if (prefix == std::u16string::npos) return 0;
        return ParseHex4(std::u16string_view(field).substr(prefix + 2));
    }

private:
    std::u16string_view line_;
    size_t pos_;
};

// Calls `store(index, value)` for the comma-separated values of a field, at most `limit`.
template <typename Store>
void ForEachListValue(std::u16string_view field, size_t limit, Store store) {
    // An empty field makes no call, leaving the target's values as they were; without this test
    // the loop would store one value for the empty text.
    if (field.empty()) return;
    size_t index = 0;
    size_t start = 0;
    while (index < limit) {
        size_t comma = field.find(u',', start);
        // For "12,7" the first comma is at 2, so "12" goes to index 0 and the start moves to 3. No
        // further comma is found, the count becomes larger than the rest, substr takes "7" for
        // index 1, and the loop ends. An empty piece between two commas still takes up an index.
        store(index++, ParseInt(field.substr(start, comma - start)));
        if (comma == std::u16string_view::npos) break;
        start = comma + 1;
    }
}

// Indices of the records being filled; -1 means none has begun, so a servo or device line ahead of
// the first record is ignored.
struct ReadState {
    int servo = -1;
    int device = -1;
};

// The keys are tested one after the other without an else, so a line holding several keys has them
// all applied. The record keys come before the fields that belong to them, which lets such a line
// open a record and fill it.
void ReadLine(std::u16string_view line, ReadState& state, RomSettings& s) {
    size_t at;
    if ((at = FindKey(line, kMasterClock)) != std::u16string_view::npos) {
        s.masterClock = static_cast<uint32_t>(Fields(line, at).NextInt());
    }
    if ((at = FindKey(line, kBattery)) != std::u16string_view::npos) {
        Fields f(line, at);
        s.batteryAlarm = Millivolts(f.Next());
        s.batteryShutdown = Millivolts(f.Next());
    }
    if ((at = FindKey(line, kVoice)) != std::u16string_view::npos) {
        Fields f(line, at);
        s.voiceOutput = static_cast<uint8_t>(f.NextInt());
        s.amplifier = static_cast<uint8_t>(f.NextInt());
        s.voiceVariable = static_cast<uint16_t>(f.NextInt());
    }
    if ((at = FindKey(line, kBootTimer)) != std::u16string_view::npos) {
        s.bootTimer = static_cast<int16_t>(Fields(line, at).NextInt());
    }
    if ((at = FindKey(line, kInterpolationKey)) != std::u16string_view::npos) {
        // The limit keeps the index inside the interpolation array when the file lists more
        // values.
        ForEachListValue(Fields(line, at).Next(), kInterpolationAxes, [&](size_t k, int32_t v) {
            s.interpolation[k] = static_cast<uint8_t>(v);
        });
    }
    if ((at = FindKey(line, kMotorName)) != std::u16string_view::npos) {
        // Counts on past the last output. The fields of a surplus record then fail the range test
        // below instead of overwriting the last output.
        ++state.servo;
        if (state.servo < kServoOutputCount) {
            std::u16string name;
            TakeTextField(line, at, name);
            s.servoOutputs[state.servo].name = CutText(name, kServoNameLimit);
        }
    }
    // Covers both ends: no MOTORNAME: line yet, and more of them than there are outputs.
    if (state.servo >= 0 && state.servo < kServoOutputCount) {
        ServoOutput& out = s.servoOutputs[state.servo];
        if ((at = FindKey(line, kMotorVarIndex)) != std::u16string_view::npos) {
            Fields f(line, at);
            out.v0 = static_cast<uint8_t>(f.NextInt());
            out.v1 = static_cast<uint8_t>(f.NextInt());
            out.v2 = static_cast<uint8_t>(f.NextInt());
        }
        if ((at = FindKey(line, kMotorLimit)) != std::u16string_view::npos) {
            Fields f(line, at);
            out.lowerLimit = static_cast<int16_t>(f.NextInt());
            out.upperLimit = static_cast<int16_t>(f.NextInt());
        }
        if ((at = FindKey(line, kMotorBase)) != std::u16string_view::npos) {
            out.base = static_cast<uint16_t>(Fields(line, at).NextInt());
        }
        if ((at = FindKey(line, kMotorPowerOnDelay)) != std::u16string_view::npos) {
            out.powerOnDelay = static_cast<uint8_t>(Fields(line, at).NextInt());
        }
        if ((at = FindKey(line, kMotorCoefficient)) != std::u16string_view::npos) {
            Fields f(line, at);
            out.pwmCoefficient = static_cast<int16_t>(f.NextInt());
            out.xCoefficient = static_cast<int16_t>(f.NextInt());
        }
    }
    if ((at = FindKey(line, kDeviceType)) != std::u16string_view::npos) {
        // As with the servos, the position in the file is the device's index, and records beyond
        // the table are counted but not stored.
        ++state.device;
        if (state.device < kDeviceCount) {
            DeviceEntry& d = s.devices[state.device];
            // The presence mark comes from the type line alone, whatever the type's value, and
            // PresentDeviceCount relies on it when the settings are written.
            d.present = 1;
            d.type = Fields(line, at).NextHex();
        }
    }
    if (state.device >= 0 && state.device < kDeviceCount) {
        DeviceEntry& d = s.devices[state.device];
        if ((at = FindKey(line, kDeviceSize)) != std::u16string_view::npos) {
            // A record cannot be longer than its header and parameter capacity.
            d.size = static_cast<uint16_t>(
                std::clamp<int32_t>(Fields(line, at).NextInt(), 0, kDeviceRecordMax));
        }
        if ((at = FindKey(line, kDeviceBusAddress)) != std::u16string_view::npos) {
            // The text form has four hex digits but the field is one byte, so only the low byte is
            // kept: 0x0112 becomes 0x12.
            d.busAddress = static_cast<uint8_t>(Fields(line, at).NextHex());
        }
        if ((at = FindKey(line, kDeviceValueIndex)) != std::u16string_view::npos) {
            d.statusVariable = static_cast<uint8_t>(Fields(line, at).NextInt());
        }
        if ((at = FindKey(line, kDeviceParameter)) != std::u16string_view::npos) {
            ForEachListValue(
                Fields(line, at).Next(), kMaxParameterValues,
                [&](size_t k, int32_t v) { d.parameters[k] = static_cast<uint8_t>(v); });
        }
    }
}

void ReadAll(TextFile* file, RomSettings& settings) {
    // Fresh state for each text, so the servo and device counts start over with every read.
    ReadState state;
    std::u16string line;
    while (TextReadLine(line, kLineLimitDefault, file) != 0) ReadLine(line, state, settings);
}

// Gives "1,2,255" for the bytes 1, 2 and 255, and an empty text for a count of 0. The count must
// not exceed the array behind the pointer.
std::u16string JoinBytes(const uint8_t* bytes, int count) {
    std::u16string text;
    for (int k = 0; k < count; ++k) {
        if (k > 0) text += u',';
        // std::to_string takes the byte as an integer, so it yields digits and not a character.
        text += Ascii(std::to_string(bytes[k]));
    }
    return text;
}

// The record order matters to the reader: a servo's fields must follow its MOTORNAME: line and a
// device's fields its _QD_DEVICE_TYPE: line. The order of the fields inside a record is free.
void WriteAll(TextFile* file, const RomSettings& s) {
    auto line = [file](std::u16string_view format, std::initializer_list<FormatArg> args) {
        TextWrite(file, FormatText(format, args));
    };
    line(u"MASTER_CLOCK:[%d]\n", {static_cast<long long>(s.masterClock)});
    // Stored in millivolts but written in volts: 7400 becomes "7.4000", which Millivolts turns
    // back into 7400.
    line(u"BATTERY_SETTING:[%.4f]-[%.4f]\n", {s.batteryAlarm * 0.001, s.batteryShutdown * 0.001});
    line(u"VOICE_SETTING:[%d]-[%d]-[%d]\n",
         {static_cast<long long>(s.voiceOutput), static_cast<long long>(s.amplifier),
          static_cast<long long>(s.voiceVariable)});
    line(u"BOOTTIMER:[%d]\n", {static_cast<long long>(s.bootTimer)});
    std::u16string interpolation = JoinBytes(s.interpolation.data(), kInterpolationAxes);
    line(u"INTERPOlATION_SETTING:[%s]\n", {std::u16string_view(interpolation)});
    TextWrite(file, u"\n");
    // Outputs without a name are written too. The reader numbers outputs by counting MOTORNAME:
    // lines, so leaving one out would shift the ones after it.
    for (const ServoOutput& out : s.servoOutputs) {
        line(u"MOTORNAME:[[%s]]\n", {std::u16string_view(out.name)});
        line(u"MOTOR_VARINDEX:[%d]-[%d]-[%d]\n",
             {static_cast<long long>(out.v0), static_cast<long long>(out.v1),
              static_cast<long long>(out.v2)});
        line(u"MOTOR_LIMIT:[%d]-[%d]\n",
             {static_cast<long long>(out.lowerLimit), static_cast<long long>(out.upperLimit)});
        line(u"MOTOR_PWON_DELAY:[%d]\n", {static_cast<long long>(out.powerOnDelay)});
        line(u"MOTOR_COEFFICIENT:[%d]-[%d]\n", {static_cast<long long>(out.pwmCoefficient),
                                                static_cast<long long>(out.xCoefficient)});
        line(u"MOTOR_BASE:[%d]\n", {static_cast<long long>(out.base)});
        TextWrite(file, u"\n");
    }
    TextWrite(file, u"\n");
    // Stopping at the first gap means the devices written get the same indices when read back.
    int devices = PresentDeviceCount(s);
    for (int j = 0; j < devices; ++j) {
        const DeviceEntry& d = s.devices[j];
        line(u"_QD_DEVICE_TYPE:[0x%04x]\n", {static_cast<long long>(d.type)});
        line(u"_QD_DEVICE_SIZE:[%d]\n", {static_cast<long long>(d.size)});
        line(u"_QD_DEVICE_BUSADDR:[0x%04x]\n", {static_cast<long long>(d.busAddress)});
        line(u"_QD_DEVICE_VALUEINDEX:[%d]\n", {static_cast<long long>(d.statusVariable)});
        // The number of values follows from the device's size, so bytes of the parameter array
        // beyond that size do not reach the file.
        std::u16string parameters = JoinBytes(d.parameters.data(), d.ParameterCount());
        line(u"_QD_DEVICE_PARAMETER:[%s]\n", {std::u16string_view(parameters)});
        TextWrite(file, u"\n");
    }
}

}  // namespace

// Volts to millivolts, truncated; values outside the word (or not numbers) are held to it.
// The tiny allowance keeps 1.0010 V at 1001 mV: the product lands just below the integer for
// many values, and truncating that would lose a millivolt on every save and load.
uint16_t Millivolts(std::u16string_view volts) {
    double mv = ParseReal(volts) * 1000.0 + 1e-6;
    // Written as a negation so that NaN, for which every ordering comparison is false, also ends
    // up as 0 along with zero and negative voltages.
    if (!(mv > 0.0)) return 0;
    // The bound is tested before the cast, because converting a double outside the range of the
    // target type is undefined. "70" gives about 70000 and is held to 65535.
    return mv >= 65535.0 ? 65535 : static_cast<uint16_t>(mv);
}

bool ReadRomSettingsFile(const std::filesystem::path& file, RomSettings& settings) {
    // Reset before the file is opened, so a failed open leaves defaults rather than the caller's
    // earlier settings.
    settings = RomSettings{};
    TextFilePtr in = TextOpen(file, "r");
    if (!in) return false;
    ReadAll(in.get(), settings);
    TextClose(std::move(in));
    return true;
}

void ReadRomSettingsBytes(std::string bytes, RomSettings& settings) {
    settings = RomSettings{};
    TextFilePtr in = TextOpenBytes(std::move(bytes));
    ReadAll(in.get(), settings);
    TextClose(std::move(in));
}

bool WriteRomSettingsFile(const std::filesystem::path& file, const RomSettings& settings) {
    TextFilePtr out = TextOpen(file, "w");
    if (!out) return false;
    WriteAll(out.get(), settings);
    // The result of closing counts as part of the write, so true means that closing succeeded as
    // well.
    return TextClose(std::move(out)) == 0;
}

std::string RomSettingsFileBytes(const RomSettings& settings) {
    TextFilePtr out = TextOpenMemory();
    WriteAll(out.get(), settings);
    // The bytes are copied out before the close, which takes the file object away.
    std::string bytes = out->bytes();
    TextClose(std::move(out));
    return bytes;
}

}  // namespace pelvano
