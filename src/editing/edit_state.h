// Program-wide edit state: the StateFlags word, the send time, the current motion file.
#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>

namespace pelvano {

// Bits of the StateFlags word.
inline constexpr int32_t kStateServoOn = 0x8;
inline constexpr int32_t kStatePoseBackground = 0x80;
inline constexpr int32_t kStateMotionBackground = 0x100;
inline constexpr int32_t kStateModified = 0x400;
inline constexpr int32_t kStateShowStatusWindow = 0x2000;
inline constexpr int32_t kStateShowToolbar = 0x4000;
inline constexpr int32_t kStateDisabledAsk = 0x8000;
inline constexpr int32_t kStateDisabledKeep = 0x10000;
inline constexpr int32_t kStateNoSplitToggle = 0x20000;

struct EditState {
    // Changed by the user-interface thread and, for the servo bit, by the board threads.
    std::atomic<int32_t> flags{0};
    uint16_t sendTime = 0;
    std::filesystem::path currentMotionFile;  // empty for a new motion

    void Clear() {
        flags.store(0);
        sendTime = 0;
        currentMotionFile.clear();
    }
};

// The two toolbar spins; absent until the toolbar exists.
// The toolbar writes them, the play thread reads them.
struct PlaySettings {
    std::atomic<bool> hasOverrideSpin{false};
    std::atomic<bool> hasLoopSpin{false};
    std::atomic<int> overridePercent{100};  // 1-999
    std::atomic<int> loopCount{3};          // -1 (forever) to 100
};

class EditingContext;

int32_t GetStateFlags(const EditingContext& program);
// Sets (`on`) or clears `bits`. Touching the servo bit raises the outbox's pending flag so
// the pose last queued is sent again; the modified bit going from clear to set appends " *"
// to the main window's title. Always ends with a menu and toolbar refresh. May run on the
// connection and playback threads (for the servo bit); the host posts its refresh then.
void SetStateFlags(EditingContext& program, int32_t bits, bool on);
// The override spin's position; 100 while the toolbar has no override spin.
int GetOverridePercent(const EditingContext& program);
// Sets the override spin (1-999); nothing while there is no override spin.
void SetOverridePercent(EditingContext& program, int value);
// The loop spin's position; -2 while the toolbar has no loop spin.
int GetLoopCount(const EditingContext& program);

}  // namespace pelvano
