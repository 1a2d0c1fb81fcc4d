// Playing the edited motion on the board: the motion goes into the board's RAM buffer in its
// board format, the board's player runs it and the play thread follows the play pointer,
// selecting the pose being played; stopping, and stepping to the next or break pose.
#pragma once

#include <atomic>

#include "base/message_ids.h"
#include "board/worker_thread.h"

namespace pelvano {

class BoardContext;


class PlaybackSession {
public:
    // Playback requested and not stopped: set by PlayMotion, cleared by StopPlayback and at the
    // end of the play thread.
    std::atomic<bool> playActive{false};
    // The servo command while playing: the play thread switches the power in its next pass.
    std::atomic<bool> servoToggleRequest{false};

    WorkerThread& worker() { return worker_; }

private:
    WorkerThread worker_;
};

// Command 40039: online and not already playing, encodes the motion (after message 36 when it
// may loop forever) and starts the play thread with `loopCount` (-1 forever; below -1 counts as
// 3). User-interface thread.
void PlayMotion(BoardContext& program, int loopCount);

// Command 40040: a playing motion is stopped by the play thread; otherwise the board's stop
// word is written.
void StopPlayback(BoardContext& program);

// Stops a running playback and waits until its thread has ended. User-interface thread.
void StopPlaybackAndWait(BoardContext& program);

// Commands 40041 and 40042: select the current pose's next pose, or its break pose (its next
// when it has none); online, the pose goes to the robot.
bool StepToNextPose(BoardContext& program);
bool StepToBreakPose(BoardContext& program);

// The number of axes a played motion carries: 1 + the highest enabled slider (0 when none is).
int PlayedAxisCount(const BoardContext& program);

}  // namespace pelvano
