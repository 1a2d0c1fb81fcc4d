/*
 * Keeps the robot view's open flag and size in a small text file, one line for each. Reading
 * starts from the defaults in RobotViewState and overwrites only what a recognised line supplies,
 * so it reports no failure; writing returns whether it succeeded.
 */
#include "editing/robot_view_state.h"

#include <algorithm>
#include <system_error>

#include "base/text.h"

namespace pelvano {

namespace {

constexpr std::u16string_view kOpenKey = u"ROBOTVIEW_OPEN:";
constexpr std::u16string_view kSizeKey = u"ROBOTVIEW_SIZE:";
constexpr uintmax_t kStateFileLimit = 64 * 1024;

// Holds a stored size to the range: 50 becomes 120 and 9000 becomes 4000.
int Size(std::u16string_view text) { return std::clamp(ParseInt(text), 120, 4000); }

}  // namespace

void ReadRobotViewStateFrom(TextFile& file, RobotViewState& state) {
    std::u16string line, field;
    while (TextReadLine(line, kLineLimitDefault, &file) != 0) {
        if (size_t at = FindKey(line, kOpenKey); at != std::u16string::npos) {
            TakeField(line, at, field);
            state.open = ParseInt(field) != 0;
        } else if (size_t at2 = FindKey(line, kSizeKey); at2 != std::u16string::npos) {
            // The returned position leads to the second field; without it the height would be read
            // from the width.
            at2 = TakeField(line, at2, field);
            state.width = Size(field);
            TakeField(line, at2, field);
            state.height = Size(field);
        }
    }
}

RobotViewState ReadRobotViewState(const std::filesystem::path& folder) {
    RobotViewState state;
    const std::filesystem::path file = folder / kViewStateFileName;
    std::error_code ec;
    // A failed size query sets ec, so it also ends with the defaults.
    if (!std::filesystem::is_regular_file(file, ec) ||
        std::filesystem::file_size(file, ec) > kStateFileLimit || ec) {
        return state;
    }
    if (TextFilePtr in = TextOpen(file, "r")) {
        ReadRobotViewStateFrom(*in, state);
        TextClose(std::move(in));
    }
    return state;
}

bool WriteRobotViewState(const std::filesystem::path& folder, const RobotViewState& state) {
    TextFilePtr out = TextOpen(folder / kViewStateFileName, "w");
    if (!out) return false;
    // The sizes go out as they are; the range is applied when they are read.
    TextWrite(out.get(), FormatText(u"ROBOTVIEW_OPEN:[%d]\nROBOTVIEW_SIZE:[%d]-[%d]\n",
                                    {static_cast<long long>(state.open ? 1 : 0),
                                     static_cast<long long>(state.width),
                                     static_cast<long long>(state.height)}));
    // Closing counts as part of the write, so its failure is reported too.
    return TextClose(std::move(out)) == 0;
}

}  // namespace pelvano
