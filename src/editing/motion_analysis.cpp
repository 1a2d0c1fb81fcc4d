#include "editing/motion_analysis.h"

#include <algorithm>

#include "editing/motion.h"

namespace pelvano {

std::vector<PoseLinks> CollectLinks(const Motion& motion) {
    std::vector<PoseLinks> links;
    links.reserve(motion.links().size());
    for (const LinkTriple& l : motion.links()) links.push_back({l.nextPose, l.breakPose});
    return links;
}

namespace {

bool Inside(int32_t target, size_t count) {
    return target >= 0 && static_cast<size_t>(target) < count;
}

}  // namespace

bool MayLoopForever(std::span<const PoseLinks> links) {
    const size_t n = links.size();
    if (n == 0) return false;
    const size_t breaks = static_cast<size_t>(std::count_if(
        links.begin(), links.end(), [](const PoseLinks& l) { return l.breakPose >= 0; }));

    // Phase 1: play every break once, restarting at pose 0 each time the motion ends. A
    // pose reached a third time within one run means a cycle. Visits are cleared only at
    // an end, so each run takes at most 2n + 1 steps.
    std::vector<uint8_t> visits(n, 0);
    std::vector<uint8_t> breakTaken(n, 0);
    size_t runs = breaks == 0 ? 1 : breaks;
    size_t p = 0;
    bool viaBreak = false;
    bool result = false;
    while (runs > 0) {
        if (++visits[p] > 2) {
            result = true;
            break;
        }
        const PoseLinks& l = links[p];
        if (l.nextPose < 0) {
            --runs;
            std::fill(visits.begin(), visits.end(), 0);
            p = 0;
            viaBreak = false;
            continue;
        }
        int32_t q;
        if (l.breakPose < 0) {
            q = l.nextPose;
        } else if (breakTaken[p] == 0) {
            breakTaken[p] = 1;
            viaBreak = true;
            q = l.breakPose;
        } else {
            q = viaBreak ? l.breakPose : l.nextPose;
        }
        // Where a link leads outside the motion the board's course cannot be told.
        if (!Inside(q, n)) return true;
        p = static_cast<size_t>(q);
    }

    // Phase 2: follow the next links alone; a cycle that passes no break pose can never be
    // left. Every step raises a visit count that stops at 3, so at most 3n steps.
    if (breaks > 0) {
        std::fill(visits.begin(), visits.end(), 0);
        p = 0;
        bool passedBreak = false;
        for (;;) {
            const PoseLinks& l = links[p];
            if (l.nextPose < 0) break;
            const uint8_t c = visits[p];
            if (c == 1 && l.breakPose >= 0) {
                visits[p] = 2;
                passedBreak = true;
            } else if (c <= 2) {
                visits[p] = static_cast<uint8_t>(c + 1);
            } else {
                if (!passedBreak) result = true;
                break;
            }
            if (!Inside(l.nextPose, n)) return true;
            p = static_cast<size_t>(l.nextPose);
        }
    }
    return result;
}

std::optional<int> PredictEndPose(std::span<const PoseLinks> links, int loopCount) {
    const size_t n = links.size();
    if (loopCount < 0 || n == 0) return std::nullopt;
    long long loop = loopCount;
    if (std::none_of(links.begin(), links.end(),
                     [](const PoseLinks& l) { return l.breakPose >= 0; })) {
        loop = 0;
    }

    // While loops remain, every pose follows its next link and each break pose passed
    // counts one loop. Once they are used up, break poses take their break link; that walk
    // is fixed, so a pose reached twice in it means the motion does not end. (A pose is
    // counted only when its own step was taken with the loops used up; counting the pass
    // that used up the last loop would make every looping motion look endless.)
    // Along next links the loop walk repeats itself once it comes back to a pose, so whole
    // rounds are skipped at once, and a round that passes no break pose never ends.
    std::vector<uint8_t> visits(n, 0);
    std::vector<long long> counterAt(n, -1);  // loops counted at the first visit
    bool skipped = false;
    long long counter = 0;
    size_t p = 0;
    for (;;) {
        const PoseLinks& l = links[p];
        const bool looping = loop > counter;
        if (looping && !skipped) {
            if (counterAt[p] < 0) {
                counterAt[p] = counter;
            } else {
                const long long perRound = counter - counterAt[p];
                if (perRound == 0) return std::nullopt;
                counter += (loop - counter - 1) / perRound * perRound;
                skipped = true;
            }
        }
        int32_t q = l.nextPose;
        if (l.breakPose >= 0) {
            if (!looping) q = l.breakPose;
            ++counter;
        }
        if (q < 0) return static_cast<int>(p);
        if (!Inside(q, n)) return std::nullopt;
        if (!looping && ++visits[p] >= 2) return std::nullopt;
        p = static_cast<size_t>(q);
    }
}

bool MayLoopForever(const Motion& motion) { return MayLoopForever(CollectLinks(motion)); }

std::optional<int> PredictEndPose(const Motion& motion, int loopCount) {
    return PredictEndPose(CollectLinks(motion), loopCount);
}

}  // namespace pelvano
