// Lays out a motion in the board motion format for tests: a stream of pose entries with
// break/jump/end items, then one value block per pose.
#pragma once

#include <vector>

#include "board_fixture.h"

namespace vboard::testing {

// Turns a list of poses into the bytes the board's player reads. The first pass writes the entries
// with their break, jump and end items, leaving offsets and block addresses at zero. Offsets are
// filled in once every entry's position is known, and block addresses as each value block is
// appended. The base must be the address the bytes are later written to, since block addresses are
// absolute.
struct TestPose {
    int time = 10;
    std::vector<std::int16_t> values;
    int next = -2;  // -2: the following pose (or the end after the last), -1: end, else a pose
    int breakTo = -1;
};

inline Bytes EncodeTestMotion(std::uint32_t base, const std::vector<TestPose>& poses,
                              std::vector<std::uint32_t>* entries = nullptr) {
    Bytes out;
    std::vector<std::size_t> entryAt(poses.size());
    struct Fix {
        std::size_t at;
        int target;
    };
    std::vector<Fix> fixes;
    for (std::size_t i = 0; i < poses.size(); ++i) {
        entryAt[i] = out.size();
        out.insert(out.end(), {static_cast<std::uint8_t>(poses[i].time), 0, 0, 0});
        if (poses[i].breakTo >= 0) {
            out.insert(out.end(), {0xFD, 0, 0});
            fixes.push_back({out.size() - 2, poses[i].breakTo});
        }
        // A pose that simply runs on to the next one needs no item, as the player reads straight
        // ahead.
        const int next = poses[i].next == -2 ? (i + 1 < poses.size() ? static_cast<int>(i) + 1 : -1)
                                             : poses[i].next;
        if (next == -1) {
            out.push_back(0xFF);
        } else if (next != static_cast<int>(i) + 1) {
            out.insert(out.end(), {0xFE, 0, 0});
            fixes.push_back({out.size() - 2, next});
        }
    }
    out.push_back(0xFF);
    // Offsets count from the byte after the offset field. A second pose that jumps back to the
    // first has its field at byte 9, so it stores 0 - 11 = -11.
    for (const Fix& f : fixes) {
        tq::StoreU16(out.data() + f.at,
                     static_cast<std::uint16_t>(static_cast<int>(entryAt[f.target]) -
                                                static_cast<int>(f.at + 2)));
    }
    for (std::size_t i = 0; i < poses.size(); ++i) {
        const std::uint32_t block = base + static_cast<std::uint32_t>(out.size());
        out[entryAt[i] + 1] = static_cast<std::uint8_t>(block);
        out[entryAt[i] + 2] = static_cast<std::uint8_t>(block >> 8);
        out[entryAt[i] + 3] = static_cast<std::uint8_t>(block >> 16);
        out.push_back(0);
        out.push_back(static_cast<std::uint8_t>(poses[i].values.size()));
        for (std::int16_t v : poses[i].values) tq::PutU16(out, static_cast<std::uint16_t>(v));
        if (entries) entries->push_back(base + static_cast<std::uint32_t>(entryAt[i]));
    }
    return out;
}

}  // namespace vboard::testing
