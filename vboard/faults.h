// Fault injection on the board's side of the link: frames dropped, corrupted or delayed, by
// chance or for the next few frames (for deterministic tests).
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

namespace vboard {

struct FaultConfig {
    double dropChance = 0.0;             // 0..1, per frame received
    double corruptChance = 0.0;          // 0..1, per reply sent
    std::chrono::milliseconds delay{0};  // added before every reply
    int dropNext = 0;                    // the next n frames received are dropped
    int corruptNext = 0;                 // the next n replies are corrupted
    // A dead flash cell: programming the page that holds this ROM address stores 0 there
    // (a verify after a write must catch it). -1: none.
    long deadCell = -1;
    int passFirst = 0;  // the first n frames received meet no fault at all

    bool operator==(const FaultConfig&) const = default;
};

// "drop=P,corrupt=P,delay=MS,dead=ADDR,after=N" (any subset, in any order; after=N spares the
// first N frames, so "drop=1,after=1" is a board that answers the greeting and then nothing);
// nullopt on a malformed text.
std::optional<FaultConfig> ParseFaults(std::string_view text);

// How many frames the faults have spoiled since the board was made: every one is a reply the
// host never got whole.
struct FaultTally {
    long long dropped = 0;    // frames received and ignored
    long long corrupted = 0;  // replies damaged on the way out

    bool operator==(const FaultTally&) const = default;
};

// What the link server does with one frame and its reply.
struct FaultAction {
    bool drop = false;
    bool corrupt = false;
    std::chrono::milliseconds delay{0};
    unsigned corruptAt = 0;  // which byte to damage (taken modulo the reply's size)
};

}  // namespace vboard
