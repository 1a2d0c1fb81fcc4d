#include <cstdlib>
#include <string>

#include "tqlib/tqlib.h"

namespace tq {

TqOptions TqOptions::FromEnvironment() {
    TqOptions options;
    if (const char* board = std::getenv("PELVANO_BOARD"); board && *board) options.board = board;
    if (const char* timeout = std::getenv("PELVANO_BOARD_TIMEOUT_MS"); timeout && *timeout) {
        char* end = nullptr;
        const long ms = std::strtol(timeout, &end, 10);
        if (end && *end == '\0' && ms > 0 && ms <= 60000) {
            options.replyTimeout = std::chrono::milliseconds(ms);
        }
    }
    return options;
}

}  // namespace tq
