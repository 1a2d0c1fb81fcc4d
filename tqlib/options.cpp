/*
 * Builds the link options from environment variables, leaving a default in place where a variable
 * is unset or empty.
 */
#include <cstdlib>
#include <string>

#include "tqlib/flash_store.h"
#include "tqlib/tqlib.h"

namespace tq {

TqOptions TqOptions::FromEnvironment() {
    TqOptions options;
    if (const char* board = std::getenv("PELVANO_BOARD"); board && *board) options.board = board;
    if (options.board.rfind("embedded:", 0) == 0) {
        // The 9 is the length of "embedded:"; nothing after it means no flash file.
        options.embeddedFlash = options.board.substr(9);
        options.board = "embedded";
    } else if (options.board == "embedded") {
        const char* flash = std::getenv("PELVANO_BOARD_FLASH");
        if (flash && *flash) {
            if (std::string(flash) != "none") options.embeddedFlash = flash;
        } else {
            options.embeddedFlash = DefaultBoardFlashFile().string();
        }
    }
    if (const char* timeout = std::getenv("PELVANO_BOARD_TIMEOUT_MS"); timeout && *timeout) {
        char* end = nullptr;
        const long ms = std::strtol(timeout, &end, 10);
        // The whole text must be a number from 1 to 60000: "250" is taken, "250ms" leaves the
        // default.
        if (end && *end == '\0' && ms > 0 && ms <= 60000) {
            options.replyTimeout = std::chrono::milliseconds(ms);
        }
    }
    return options;
}

}  // namespace tq
