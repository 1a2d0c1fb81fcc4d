/*
 * Turns a comma-separated list of key=value items into a fault configuration, one item per pass.
 * The result is all or nothing: the first bad item or unknown key discards everything read before
 * it. Empty text gives the defaults, and a repeated key keeps its last value.
 */
#include "vboard/faults.h"

#include <charconv>

namespace vboard {

namespace {
template <typename T>
bool ParseWhole(std::string_view text, T& value) {
    // from_chars stops quietly at the first character it cannot use, so the end must be checked to
    // refuse text such as "5x".
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size() && !text.empty();
}
}  // namespace

std::optional<FaultConfig> ParseFaults(std::string_view text) {
    FaultConfig config;
    while (!text.empty()) {
        const std::size_t comma = text.find(',');
        const std::string_view item = text.substr(0, comma);
        text = comma == std::string_view::npos ? std::string_view() : text.substr(comma + 1);
        const std::size_t equals = item.find('=');
        if (equals == std::string_view::npos) return std::nullopt;
        const std::string_view key = item.substr(0, equals);
        const std::string_view value = item.substr(equals + 1);
        if (key == "drop" || key == "corrupt") {
            double chance = 0;
            // Written as a negated range so that NaN, which from_chars can produce, is refused
            // too.
            if (!ParseWhole(value, chance) || !(chance >= 0.0 && chance <= 1.0))
                return std::nullopt;
            (key == "drop" ? config.dropChance : config.corruptChance) = chance;
        } else if (key == "after") {
            int frames = 0;
            if (!ParseWhole(value, frames) || frames < 0) return std::nullopt;
            config.passFirst = frames;
        } else if (key == "delay") {
            long ms = 0;
            if (!ParseWhole(value, ms) || ms < 0 || ms > 60000) return std::nullopt;
            config.delay = std::chrono::milliseconds(ms);
        } else if (key == "dead") {
            long address = 0;
            const bool hex =
                value.size() > 2 && value[0] == '0' && (value[1] == 'x' || value[1] == 'X');
            // from_chars does not accept a 0x prefix, so it is cut off first: "0x1F" is read as
            // "1F" in base 16, giving 31.
            const std::string_view digits = hex ? value.substr(2) : value;
            const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(),
                                                      address, hex ? 16 : 10);
            if (digits.empty() || error != std::errc() || end != digits.data() + digits.size() ||
                address < 0 || address >= 0x200000)
                return std::nullopt;
            config.deadCell = address;
        } else {
            return std::nullopt;
        }
    }
    return config;
}

}  // namespace vboard
