// The text control language of the virtual board: one command line in, one line out. The
// daemon serves it through control frames, pelvano-cli and tests use it to drive a board.
#include <charconv>
#include <sstream>
#include <string_view>
#include <vector>

#include "vboard/board.h"

namespace vboard {

namespace {

// Runs of spaces and tabs count as one separator, so "mode   3" gives two words and a blank line
// gives none. The words are views into the line and must not outlive the caller's string.
std::vector<std::string_view> Words(std::string_view line) {
    std::vector<std::string_view> words;
    std::size_t at = 0;
    while (at < line.size()) {
        while (at < line.size() && (line[at] == ' ' || line[at] == '\t')) ++at;
        std::size_t end = at;
        while (end < line.size() && line[end] != ' ' && line[end] != '\t') ++end;
        // Trailing blanks leave end equal to at, which must not add an empty word.
        if (end > at) words.push_back(line.substr(at, end - at));
        at = end;
    }
    return words;
}

// Accepts decimal or 0x hexadecimal with an optional minus, and succeeds only when the whole text
// is used up: "12a" stops before the a and fails. Use value only after a true result, since a
// failed parse may have changed it.
bool ParseNumber(std::string_view text, long& value) {
    int base = 10;
    bool negative = false;
    // The sign comes off first so that the prefix test below sees the digits: "-0x10" becomes
    // "0x10", then 16, then -16.
    if (!text.empty() && text[0] == '-') {
        negative = true;
        text.remove_prefix(1);
    }
    // from_chars does not take a 0x prefix, even in base 16. A bare "0x" stays in base 10, stops
    // at the x and is refused.
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        base = 16;
        text.remove_prefix(2);
    }
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, base);
    if (error != std::errc() || end != text.data() + text.size() || text.empty()) return false;
    if (negative) value = -value;
    return true;
}

std::string Hex(std::uint32_t value) {
    std::ostringstream out;
    out << "0x" << std::hex << value;
    return out.str();
}

}  // namespace

// Verbs other than pad and faults test their name, word count and arguments in one condition, so a
// known verb with a bad argument falls through to the unknown command reply at the end. Arguments
// are parsed only after the name has matched, which lets the verbs share number.
std::string Board::Command(const std::string& line) {
    const auto words = Words(line);
    if (words.empty()) return "error: empty command";
    const std::string_view verb = words[0];
    long number = 0;
    if (verb == "reset" && words.size() == 1) {
        Reset();
        return "ok";
    }
    if (verb == "mode" && words.size() == 2 && ParseNumber(words[1], number) && number >= -1 &&
        number < 10) {
        SelectModeSwitch(static_cast<int>(number));
        return "ok";
    }
    // Any nonzero number plugs the board in, so "plug 2" acts like "plug 1".
    if (verb == "plug" && words.size() == 2 && ParseNumber(words[1], number)) {
        SetPlugged(number != 0);
        return "ok";
    }
    if (verb == "battery" && words.size() == 2 && ParseNumber(words[1], number)) {
        SetBattery(static_cast<int>(number));
        return "ok";
    }
    long channel = 0, value = 0;
    // The ranges are tested on the long values, before the casts: a bus of 0x100 cast straight to
    // eight bits would turn into 0.
    if (verb == "digital" && words.size() == 3 && ParseNumber(words[1], number) &&
        ParseNumber(words[2], value) && number >= 0 && number <= 0xFF && value >= 0 &&
        value <= 0xFFFF) {
        SetDigitalInputs(static_cast<std::uint8_t>(number), static_cast<std::uint16_t>(value));
        return "ok";
    }
    if (verb == "analog" && words.size() == 4 && ParseNumber(words[1], number) &&
        ParseNumber(words[2], channel) && ParseNumber(words[3], value) && number >= 0 &&
        number <= 0xFF && channel >= 0 && channel <= 7 && value >= -1 && value <= 4095) {
        SetAnalogInput(static_cast<std::uint8_t>(number), static_cast<int>(channel),
                       static_cast<int>(value));
        return "ok";
    }
    if (verb == "faults" && words.size() <= 2) {
        // A bare "faults" hands ParseFaults an empty list.
        auto faults = ParseFaults(words.size() == 2 ? words[1] : std::string_view());
        if (!faults) return "error: faults drop=P,corrupt=P,delay=MS,dead=ADDR,after=N";
        SetFaults(*faults);
        return "ok";
    }
    if (verb == "servo" && words.size() == 2 && ParseNumber(words[1], number)) {
        return "ok " + std::to_string(ServoPulse(static_cast<int>(number)));
    }
    if (verb == "pad") {
        // Starts from a default state, not from the current one, so keys left out of the line fall
        // back to their defaults and a bare "pad" sends the default state.
        ControllerState pad;
        for (std::size_t i = 1; i < words.size(); ++i) {
            const std::size_t equals = words[i].find('=');
            if (equals == std::string_view::npos) return "error: pad KEY=VALUE ...";
            const std::string_view key = words[i].substr(0, equals);
            // The value is checked before the key is looked up, so a wrong key with a wrong value
            // is reported as a bad value. "rx=" has an empty value and fails here too.
            if (!ParseNumber(words[i].substr(equals + 1), number) || number < 0 ||
                number > 0xFFFF) {
                return "error: bad value for " + std::string(key);
            }
            const auto v = static_cast<std::uint16_t>(number);
            // A repeated key keeps its last value. The mapping keys are md0 to md3, where the
            // digit picks the array element: "md2=1" sets mapMode[2].
            if (key == "type")
                pad.type = v;
            else if (key == "buttons")
                pad.buttons = v;
            else if (key == "vib")
                pad.vibration = v;
            else if (key == "rx")
                pad.rx = v;
            else if (key == "ry")
                pad.ry = v;
            else if (key == "lx")
                pad.lx = v;
            else if (key == "ly")
                pad.ly = v;
            else if (key.size() == 3 && key.substr(0, 2) == "md" && key[2] >= '0' && key[2] <= '3')
                pad.mapMode[key[2] - '0'] = v;
            else
                return "error: unknown pad key " + std::string(key);
        }
        // Reached only when every pair was accepted, so a line with one bad pair leaves the
        // controller as it was.
        SetController(pad);
        return "ok";
    }
    if (verb == "running" && words.size() == 1) {
        const RunningInfo info = Running();
        std::ostringstream out;
        out << "ok present=" << info.present << " playing=" << info.playing
            << " pointer=" << Hex(info.playPointer) << " motion=" << Hex(info.motionAddress)
            << " pose=" << info.poseIndex << " mode=" << info.modeSwitch << " voice=" << info.voice
            << " status=" << info.statusWord << " error=" << info.errorCode
            << " erroraddr=" << Hex(info.errorAddress) << " flash=" << info.flashState
            << " motions=";
        // An empty list leaves nothing after the equals sign, which a reader of this line has to
        // expect.
        for (std::size_t i = 0; i < info.motionsStarted.size(); ++i) {
            out << (i ? "," : "") << Hex(info.motionsStarted[i]);
        }
        out << " voices=";
        for (std::size_t i = 0; i < info.voicesPlayed.size(); ++i) {
            out << (i ? "," : "") << info.voicesPlayed[i];
        }
        out << " battery="
            << (info.batteryShutdown ? "shutdown"
                : info.batteryAlarm  ? "alarm"
                                     : "ok")
            << " voiceout=" << info.voiceOutput << " amp=" << info.internalAmplifier
            << " gain=" << info.amplifierGain << " devices=";
        // Devices are joined by semicolons, each as type@address, then "!" if it does not answer,
        // then its values after colons. Type 1 at 0x40 with values 5 and 7 prints as 0x1@0x40:5:7.
        for (std::size_t i = 0; i < info.devices.size(); ++i) {
            const DeviceReport& d = info.devices[i];
            out << (i ? ";" : "") << Hex(d.type) << "@" << Hex(d.busAddress)
                << (d.answering ? "" : "!");
            for (int v : d.values) out << ":" << v;
        }
        return out.str();
    }
    return "error: unknown command (reset, mode K, pad KEY=V..., plug 0|1, battery MV, "
           "faults LIST, servo K, digital BUS BITS, analog BUS CH RAW, running)";
}

}  // namespace vboard
