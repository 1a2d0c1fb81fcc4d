// The board floor's part of the program context: the link state and the board's worker
// threads, declared after everything they use.
#pragma once

#include <cstddef>

#include "board/board_state.h"
#include "board/online_session.h"
#include "board/playback.h"
#include "board/settings_dialog_memory.h"
#include "files/files_context.h"

namespace pelvano {

class BoardContext : public FilesContext {
public:
    // What the CPU settings dialog keeps between openings.
    SettingsDialogMemory settingsDialog;
    BoardState board;
    // The board's worker threads: Program stops and joins them before anything goes (the
    // playback before the connection it keeps alive).
    OnlineSession online;
    PlaybackSession playback;

    bool BoardOnline() const override { return board.connection.Online(); }
    int16_t LiveValue(int axis) const override {
        return board.liveValues[static_cast<size_t>(axis)].load();
    }

protected:
    using FilesContext::FilesContext;
};

}  // namespace pelvano
