// A program going online with an in-process virtual board through the real link protocol,
// with its board threads running. One lock stands for the user-interface thread: what the
// workers hand to that thread and what the test does to the program meanwhile run under it,
// one at a time, so the threads share the program as they do in the editor.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "board/board_memory.h"
#include "board/online_session.h"
#include "board/playback.h"
#include "editing/motion.h"
#include "shell/program.h"
#include "support/scripted_host.h"
#include "support/temp_dir.h"
#include "tqlib/tqlib.h"
#include "vboard/board.h"

namespace pelvano::test {

using namespace std::chrono_literals;

class UiThreadHost : public ScriptedHost {
public:
    // Runs `work` as the user-interface thread.
    void OnUi(const std::function<void()>& work) { RunOnUiThread(work); }

    void RunOnUiThread(const std::function<void()>& work) override {
        std::lock_guard lock(ui_);
        work();
    }
    MsgAnswer ShowMessageBox(MessageId id, std::u16string_view text, MsgIcon icon,
                             MsgButtons buttons, MsgOwner owner) override {
        std::function<void(MessageId)> hook;
        {
            std::lock_guard lock(ui_);
            hook = onMessage;
        }
        if (hook) hook(id);
        return ScriptedHost::ShowMessageBox(id, text, icon, buttons, owner);
    }
    void RedrawPoseArea(bool layout) override {
        Locked([&] { ScriptedHost::RedrawPoseArea(layout); });
    }
    void RedrawMotionArea(bool layout) override {
        Locked([&] {
            ScriptedHost::RedrawMotionArea(layout);
            if (onMotionRedraw) onMotionRedraw();
        });
    }
    void RefreshMenuState() override {
        Locked([&] { ScriptedHost::RefreshMenuState(); });
    }
    void SetPlaybackLock(bool locked) override {
        Locked([&] {
            ScriptedHost::SetPlaybackLock(locked);
            ++playbackLockChanges;
        });
    }
    bool ShowStatusWindow() override {
        Locked([&] { ++statusWindowsShown; });
        return true;
    }
    void PostProjectChoice(std::u16string_view suggestedRobotName) override {
        Locked([&] { projectChoices.emplace_back(suggestedRobotName); });
    }
    bool WaitWhileServing(const std::function<bool()>& done,
                          std::chrono::milliseconds limit) override {
        return wait ? wait(done, limit) : ScriptedHost::WaitWhileServing(done, limit);
    }

    // Called (outside the lock) before a message box is answered, with its id.
    std::function<void(MessageId)> onMessage;
    // Called under the lock whenever the motion area is redrawn (after SelectPose).
    std::function<void()> onMotionRedraw;
    // How the user-interface thread waits for the workers (set before they start); real time
    // when empty.
    std::function<bool(const std::function<bool()>&, std::chrono::milliseconds)> wait;
    int statusWindowsShown = 0;
    int playbackLockChanges = 0;
    std::vector<std::u16string> projectChoices;

private:
    void Locked(const std::function<void()>& work) {
        std::lock_guard lock(ui_);
        work();
    }
    std::recursive_mutex ui_;
};

class OnlineTest : public ::testing::Test {
protected:
    virtual void Configure(vboard::BoardConfig&) {}
    virtual void ConfigureLink(tq::TqOptions&) {}

    void SetUp() override {
        vboard::BoardConfig config;
        config.restartTime = 100ms;
        Configure(config);
        vb = std::make_shared<vboard::Board>(config);
        tq::TqOptions options;
        options.replyTimeout = 20ms;
        options.sendAttempts = 1;
        ConfigureLink(options);
        program.board.UseLink(std::make_unique<tq::TqLink>(options, vb));
        // The board's pauses pass four times faster; the waits that matter are real.
        program.board.pause = [](std::chrono::milliseconds time) {
            std::this_thread::sleep_for(time / 4);
        };
        program.online.timing.connectWait = 5s;
        program.project.robotName = u"KB-TQ220";
        host.OnUi([&] { NewMotion(program); });
    }

    void TearDown() override { Disconnect(program); }

    // Waits for `condition` (checked as the user-interface thread); false when it did not
    // come within `limit`.
    bool WaitFor(const std::function<bool()>& condition, std::chrono::milliseconds limit = 10s) {
        const auto end = std::chrono::steady_clock::now() + limit;
        for (;;) {
            bool met = false;
            host.OnUi([&] { met = condition(); });
            if (met) return true;
            if (std::chrono::steady_clock::now() >= end) return false;
            std::this_thread::sleep_for(1ms);
        }
    }

    // Connects; the connection thread then runs.
    void GoOnline() {
        ASSERT_TRUE(Connect(program));
        ASSERT_TRUE(program.board.connection.Online());
    }

    uint16_t PeekU16(uint32_t address) {
        auto b = vb->Peek(address, 2);
        return static_cast<uint16_t>(b[0] | (b[1] << 8));
    }
    uint32_t PeekU32(uint32_t address) {
        return PeekU16(address) | (static_cast<uint32_t>(PeekU16(address + 2)) << 16);
    }
    int16_t LiveValue(int axis) {
        return static_cast<int16_t>(PeekU16(board::kLivePose + 2 * axis));
    }

    // A motion of poses with these links ({next, break}) and times, values 100 x (i + 1).
    void MakeMotion(const std::vector<std::pair<int, int>>& links, uint16_t time) {
        host.OnUi([&] {
            PoseChain chain;
            for (size_t i = 0; i < links.size(); ++i) {
                Pose pose;
                pose.time = time;
                pose.values.fill(static_cast<int16_t>(100 * (i + 1)));
                pose.nextPose = static_cast<int16_t>(links[i].first);
                pose.breakPose = static_cast<int16_t>(links[i].second);
                chain.push_back(pose);
            }
            InstallMotion(program, std::move(chain));
        });
    }

    UiThreadHost host;
    TempDir dir;
    Program program{host, dir.path()};
    std::shared_ptr<vboard::Board> vb;
};

// The same on a board whose clock moves only when the test says so: a live move or a played
// pose lasts until the test advances the clock past it.
class ManualClockOnlineTest : public OnlineTest {
protected:
    void Configure(vboard::BoardConfig& config) override {
        config.clock = std::make_shared<vboard::ManualClock>();
    }
    // One control period is 10 ms.
    void AdvancePeriods(int periods) { vb->Advance(std::chrono::microseconds(10000 * periods)); }
};

}  // namespace pelvano::test
