// A program with 64 enabled full-range sliders, no voice axis and a motion built from a
// table, plus views of the whole motion for comparing states.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <vector>

#include "editing/editing_state.h"
#include "editing/history.h"
#include "editing/motion.h"
#include "shell/program.h"
#include "support/scripted_host.h"
#include "support/temp_dir.h"

namespace pelvano {

inline void PrintTo(const Pose& p, std::ostream* os) {
    *os << "{t" << p.time << " v0=" << p.values[0] << " v2=" << p.values[2] << " v9=" << p.values[9]
        << " n" << p.nextPose << " b" << p.breakPose << "}";
}

}  // namespace pelvano

namespace pelvano::test {

// One pose of a table: its time, next and break links, and axis 0 (which tells poses
// apart in the tests).
struct PoseRow {
    int time;
    int next;
    int brk;
    int tag;
};

// Everything an undo step must bring back.
struct MotionState {
    std::vector<Pose> poses;
    int current = 0;
    friend bool operator==(const MotionState&, const MotionState&) = default;
};

inline void PrintTo(const MotionState& s, std::ostream* os) {
    *os << "current " << s.current << ":";
    for (const Pose& p : s.poses) {
        *os << " ";
        PrintTo(p, os);
    }
}

inline Pose MakePose(const PoseRow& row) {
    Pose p;
    p.time = static_cast<uint16_t>(row.time);
    p.nextPose = static_cast<int16_t>(row.next);
    p.breakPose = static_cast<int16_t>(row.brk);
    p.values[0] = static_cast<int16_t>(row.tag);
    return p;
}

class EditingTest : public ::testing::Test {
protected:
    EditingTest() : program(host, dir.path()) {
        for (SliderDef& def : program.sliders.defs) {
            def.lowerLimit = INT16_MIN;
            def.upperLimit = INT16_MAX;
        }
        program.rom.voiceVariable = AXIS_COUNT;  // no voice axis
    }

    // Installs the rows as they are (links not normalised), pose `current` current, and an
    // empty history.
    void Build(const std::vector<PoseRow>& rows, int current = 0) {
        PoseChain chain;
        for (const PoseRow& row : rows) chain.push_back(MakePose(row));
        InstallMotion(program, std::move(chain));
        program.editing.motion.currentIndex = current;
        ClearHistory(program);
        program.edit.flags.store(0);
    }
    // `count` poses with time 10 + i, tag 100 + i, no links.
    void BuildPlain(int count, int current = 0) {
        std::vector<PoseRow> rows;
        for (int i = 0; i < count; ++i) rows.push_back({10 + i, -1, -1, 100 + i});
        Build(rows, current);
    }

    Motion& motion() { return program.editing.motion; }
    MotionState State() {
        MotionState s;
        for (const auto& node : motion().nodes()) s.poses.push_back(node->pose());
        s.current = motion().currentIndex;
        EXPECT_TRUE(LinksAgree());
        return s;
    }
    // The motion's own list of links and times says what its poses say.
    bool LinksAgree() {
        if (motion().links().size() != motion().nodes().size()) return false;
        for (int i = 0; i < motion().count(); ++i) {
            if (!(motion().links()[static_cast<size_t>(i)] == LinksOf(motion().pose(i)))) {
                return false;
            }
        }
        return true;
    }
    std::vector<int> Tags() {
        return Column([](const Pose& p) { return int{p.values[0]}; });
    }
    std::vector<int> Times() {
        return Column([](const Pose& p) { return int{p.time}; });
    }
    std::vector<int> Nexts() {
        return Column([](const Pose& p) { return int{p.nextPose}; });
    }
    std::vector<int> Breaks() {
        return Column([](const Pose& p) { return int{p.breakPose}; });
    }
    void Select(std::initializer_list<int> numbers) {
        for (int n : numbers) {
            if (motion().node(n)) {
                motion().SetSelected(n, true);
            } else {
                ADD_FAILURE() << "no pose " << n << " to select";
            }
        }
    }
    std::vector<int> SelectedNumbers() {
        std::vector<int> out;
        for (int i = 0; i < motion().count(); ++i) {
            if (motion().node(i)->isSelected()) out.push_back(i);
        }
        return out;
    }

    ScriptedHost host;
    TempDir dir;
    Program program;

private:
    template <typename F>
    std::vector<int> Column(F f) {
        std::vector<int> out;
        for (const auto& node : motion().nodes()) out.push_back(f(node->pose()));
        return out;
    }
};

}  // namespace pelvano::test
