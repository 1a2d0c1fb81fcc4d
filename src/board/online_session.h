// The online session: connecting to the board and disconnecting, the connection thread that
// sends every queued pose and polls the board's status, the robot-name check, the reconnect
// prompt, servo power and the servo position correction.
//
// The connection thread never calls into the user interface while it holds linkBusy (a
// user-interface thread waiting for the link would never answer it), except for the
// reconnect prompt, which comes only with commError set (so such waits give up at once).
#pragma once

#include <atomic>
#include <chrono>

#include "base/message_ids.h"
#include "board/link_health.h"
#include "board/safe_link.h"
#include "board/status_model.h"
#include "board/worker_thread.h"

namespace pelvano {

class BoardContext;

// Times the connection thread and its callers use; tests shorten them.
struct OnlineTiming {
    // How long Connect waits for the board settings (30 x 100 ms).
    std::chrono::milliseconds connectWait{3000};
};

class OnlineSession {
public:
    OnlineTiming timing;
    StatusWindowState statusWindow;
    // How far poses are eased when they are far from what the robot holds.
    SafeLinkSettings safeLink = SafeLinkSettingsFromEnvironment();
    // The last cycle's round trips and the failed cycles of the last minute.
    LinkHealth health;
    // Set when a connection starts or comes back: the next cycle reads the board's servo
    // power and the servo check shows it. A connection that ended on a failure, or a switch
    // whose reply was lost, may have left the servos either way.
    std::atomic<bool> servoPowerUnknown{false};

    // The connection thread (for the session's own operations).
    WorkerThread& worker() { return worker_; }

private:
    WorkerThread worker_;
};

// Starts the connection thread and waits for it to read the board settings: true when it did
// (the connection is then up, or ended by the answer to the name question), false when no
// board answered within the wait. User-interface thread; the online command shows message 8
// on false.
bool Connect(BoardContext& program);

// Ends the connection: playback stops, the servos go off, the connection thread ends and is
// joined. A failure not yet reported is reported first (the reconnect prompt), so that the
// servos are switched off as the board has them; a switch that fails is tried again on the
// link the reconnection brings back (unless the user disconnects there). False when no
// connection was requested. User-interface thread.
bool Disconnect(BoardContext& program);

// Stops the playback and the connection and joins their threads (the program's end).
void StopBoardThreads(BoardContext& program);

// Reads the board's settings and robot name (taking linkBusy for the read); the board's
// settings replace the program's. A board with another robot name asks message 241: Yes
// hands the board's name to the project choice and gives false, No keeps the connection
// (true), Cancel gives false. False also when the board refused the read.
bool CheckRobotName(BoardContext& program);

// The servo command (40053): online and no motion playing, switches the servo power over and
// follows it in StateFlags bit 0x8; during playback the play thread does it. False when
// nothing was switched.
bool ToggleServoPower(BoardContext& program);
// The emergency key (F12): while online with the servos on, switches them off, during
// playback too (the play thread does it first thing). False when nothing was on.
bool EmergencyServoOff(BoardContext& program);

}  // namespace pelvano
