// The real game, headless, on the sample stage's reading corner: the runner
// (the speed family's lead) stands 30 in front of the hint box, which offers
// the read code; the runner presses the action button, the box opens hint text
// 2 of the stage's "bh0002" in the message window, holds the runner's
// controller while it shows and turns to face the runner; when the window has
// closed the runner is free again and the box waits 30 frames clear.
// On the lane beside it the runner runs into the guide messenger, which greets,
// rises and speaks stage text 2 of "mh0002".
#include <gtest/gtest.h>

#include "src/OBJECT/HintBox.h"
#include "src/OBJECT/StageMessenger.h"
#include "src/Text/MsgWindow.h"
#include "src/main_gc/Game.h"
#include "src/main_gc/PadRecords.h"
#include "src/misc/GameGlobals.h"
#include "src/player/PlayerCore.h"
#include "src/set/SetObject.h"
#include "tests/support/DemoStageRun.h"
#include "tests/support/MessengerStage.h"
#include "tests/support/SampleStage.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace headlesshintbox {

struct HintRun {
    static inline int frame = 0;
    static inline int openedAt = -1;
    static inline int closedAt = -1;
    static inline std::string text;
    static inline bool heldWhileOpen = true;
    static inline int facingWhileOpen = 0;
    static inline bool freeAfter = false;
    static inline int timerAfter = -1;
    static inline bool done = false;

    static Task* Box() {
        for (int i = 0; i < SetStatusCount; ++i) {
            const SetStatus& s = SetStatusTable[i];
            if (s.entry && (s.flags & SetStatusAlive) && s.task && HintBoxOf(s.task)) return s.task;
        }
        return nullptr;
    }
    static void Frame() {
        ++frame;
        const CharacterWork* cw = PlayerCharacterWorks[0];
        Task* box = Box();
        if (!cw || !box) return;
        if (EfMsgWndCurrent && openedAt < 0) {
            openedAt = frame;
            text = EfMsgWndOf(EfMsgWndCurrent)->picture.text;
        }
        if (EfMsgWndCurrent) {
            heldWhileOpen = heldWhileOpen && PlayerControl[0] == 0;
            facingWhileOpen = HintBoxOf(box)->facing;
        }
        if (openedAt >= 0 && !EfMsgWndCurrent && closedAt < 0) closedAt = frame;
        if (closedAt >= 0 && frame == closedAt + 2) {
            freeAfter = PlayerControl[0] == 1;
            timerAfter = box->work->timer;
            done = true;
        }
    }
};

class HeadlessHintBoxRun : public odytest::DemoStageRun {
protected:
    void SetUp() override {
        DemoStageRun::SetUp();
        HintRun::frame = 0;
        HintRun::freeAfter = HintRun::done = false;
        HintRun::heldWhileOpen = true;
        HintRun::openedAt = HintRun::closedAt = HintRun::timerAfter = -1;
        HintRun::facingWhileOpen = 0;
        HintRun::text.clear();
        samplestage::Stage::everyFrame = HintRun::Frame;
        samplestage::Stage::onStart = samplestage::MessengerObjects::Start;
        samplestage::Stage::onEnd = samplestage::MessengerObjects::End;
    }
};

TEST_F(HeadlessHintBoxRun, TheRunnerReadsTheHintBox) {
    // Still for a moment, one press of the action button, then still again.
    std::vector<DemoRecord> records(2 + 40);
    DemoRecord press = {};
    press.held[0] = press.pressed[0] = PadB;
    records.push_back(press);
    records.resize(records.size() + 600);
    WriteDemo(records);
    samplestage::MessengerObjects::CopyFiles(dir.path() / "resource" / "gd_PC");
    ASSERT_TRUE(Play([] { return HintRun::done; }, 900, [] { TextLanguage = 1; }));
    EXPECT_TRUE(samplestage::MessengerObjects::started) << "the stage placed its reading corner";
    ASSERT_GE(HintRun::openedAt, 0) << "offered the read code, the press took it and opened the hint";
    EXPECT_EQ(HintRun::text, "READ THE SIGN") << "hint text 2 of bh0002 (scale x -2.7)";
    EXPECT_TRUE(HintRun::heldWhileOpen) << "the runner is held while the text shows";
    // The runner stands at x -180, straight along -x from the box: yaw -0x4000.
    EXPECT_EQ(static_cast<std::int16_t>(HintRun::facingWhileOpen), -0x4000) << "the box faces its reader";
    ASSERT_GE(HintRun::closedAt, 0) << "the window closed";
    EXPECT_GE(HintRun::closedAt - HintRun::openedAt, 60) << "after its page's 60 frames";
    EXPECT_TRUE(HintRun::freeAfter) << "the runner is free again";
    EXPECT_GT(HintRun::timerAfter, 0) << "the box waits before it can be read again";
}

struct MessengerRun {
    static inline int frame = 0;
    static inline bool greeted = false;
    static inline int highestMode = 0;
    static inline std::string text;
    static inline bool ownWindow = false;
    static inline float rise = 0.0f;
    static inline int spokeAt = -1;
    static inline bool done = false;

    static inline bool flyerPlaced = false;

    // The placed messenger of a row of the corner's list.
    static Task* Robot(int row = mksample::MessengerRobot) {
        for (int i = 0; i < SetStatusCount; ++i) {
            const SetStatus& s = SetStatusTable[i];
            if (s.entry && (s.entry->id & 0x7FFF) == row && (s.flags & SetStatusAlive) && s.task && MessengerOf(s.task))
                return s.task;
        }
        return nullptr;
    }
    static void Frame() {
        ++frame;
        TaskWork* w = PlayerTaskWorks[0];
        if (!w) return;
        if (frame == 1) {
            // On the messenger's lane, 30 before it, facing it.
            w->position = {-180.0f, 0.0f, mksample::MessengerRobotAt[2]};
            w->rotation[0] = w->rotation[1] = w->rotation[2] = 0;
        }
        flyerPlaced = flyerPlaced || Robot(mksample::MessengerFlyer);
        Task* robot = Robot();
        if (!robot) return;
        const MessengerWork* m = MessengerOf(robot);
        greeted = greeted || robot->work->mode == 5;
        highestMode = std::max(highestMode, static_cast<int>(robot->work->mode));
        rise = std::max(rise, robot->work->position.y - m->home.y);
        if (robot->work->mode == 7 && spokeAt < 0 && EfMsgWndCurrent) {
            spokeAt = frame;
            text = EfMsgWndOf(EfMsgWndCurrent)->picture.text;
            ownWindow = m->window == EfMsgWndCurrent;
        }
        done = spokeAt >= 0 && frame > spokeAt + 30;
    }
};

TEST_F(HeadlessHintBoxRun, TheRunnerRunsIntoTheMessengerAndItSpeaks) {
    MessengerRun::frame = 0;
    MessengerRun::greeted = MessengerRun::ownWindow = MessengerRun::done = MessengerRun::flyerPlaced = false;
    MessengerRun::highestMode = 0;
    MessengerRun::rise = 0.0f;
    MessengerRun::spokeAt = -1;
    MessengerRun::text.clear();
    samplestage::Stage::everyFrame = MessengerRun::Frame;
    // Along +x into the messenger, then still.
    std::vector<DemoRecord> records(2);
    for (int i = 0; i < 40; ++i) {
        DemoRecord r = {};
        r.strength1 = 1.0f;
        records.push_back(r);
    }
    records.resize(records.size() + 800);
    WriteDemo(records);
    samplestage::MessengerObjects::CopyFiles(dir.path() / "resource" / "gd_PC");
    ASSERT_TRUE(Play([] { return MessengerRun::done; }, 900, [] { TextLanguage = 1; }));
    EXPECT_TRUE(MessengerRun::greeted) << "touched, it greets";
    ASSERT_GE(MessengerRun::spokeAt, 0) << "then rises and speaks (modes seen up to " << MessengerRun::highestMode << ")";
    EXPECT_EQ(MessengerRun::text, "STAGE TEXT TWO") << "stage text 2 (scale x 2.7), its page header not drawn";
    EXPECT_TRUE(MessengerRun::ownWindow) << "in a window of its own";
    EXPECT_GT(MessengerRun::rise, 2.0f) << "above its home while it speaks";
    EXPECT_TRUE(MessengerRun::flyerPlaced) << "the row listed as \"MSGER_F\" makes a messenger too";
}

} // namespace headlesshintbox
