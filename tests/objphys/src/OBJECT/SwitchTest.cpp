/*
 * Tests floor switches: how the tip is pushed, how the kinds behave (toggle 0, held 1, timed 2,
 * latch 3), and how switches share state. Each switch drives one byte of SwitchTable, chosen by
 * its id, with an on bit and a changed bit. A test creates a switch, moves the player onto the tip
 * or 300 away, and calls ObjectSwitch once per frame. The tip needs time to sink and come back to
 * rest, so most checks follow a run of frames.
 */
#include "src/OBJECT/ObjectPhysics.h"

#include "src/main_gc/GameMemory.h"
#include "src/misc/GameGlobals.h"
#include "src/score/Score.h"
#include "tests/support/PlayerSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace {

class SwitchTest : public ::testing::Test {
protected:
    void SetUp() override {
        Reset();
        Press(false);
    }
    void TearDown() override { Reset(); }
    // ObjectSharedStateReset clears the switch table, so an id left on by one test does not start
    // on in the next.
    static void Reset() {
        WorldConnect();
        TaskFreeAll();
        MemDeferredRelease(1);
        PlayerSystemInit();
        ColliStageInit();
        ObjectSharedStateReset();
        ComObjListsClear();
    }
    // A switch of a kind and id at the origin, set up by its first exec.
    static Task* Switch(float kind, float id, float onTime = 0) {
        Task* t = TaskCreateWithWork(2, "SWITCH", ObjectSwitch, TaskWithWork);
        // The placement passes its parameters in scale: kind, id and on time. They must be there
        // before the first ObjectSwitch call, which reads them.
        t->work->scale = {kind, id, onTime};
        ObjectSwitch(t);
        return t;
    }
    Task* player = nullptr;
    // The player standing on the tip, or far away.
    void Press(bool on) {
        // The player is made once and afterwards only moved. A test that calls Reset midway must
        // set the pointer to null, or this would move a freed task.
        if (!player) player = odytest::MakePlayer(0);
        // Away: out of the tip's reach, within the switch's despawn range.
        player->work->position = on ? TaskVector{0, 6, 0} : TaskVector{0, 6, 300};
    }
    static void Run(Task* t, int frames) {
        for (int i = 0; i < frames; ++i) ObjectSwitch(t);
    }
};

// P is the tip, q the centre of the pusher and r its reach. Right above, q is 4 from the tip, so
// the tip moves 4 further, to y = 1, exactly 8 from q. Beside the stem the same happens in x only:
// 4 - 8 = -4, with the height kept. When the tip is on q the distance is zero, and the result must
// be the unmoved tip and not NaN.
TEST_F(SwitchTest, TipPushCases) {
    const KwVector P = {0, 5, 0};
    struct Case {
        const char* what;
        KwVector q;
        float r;
        KwVector out;
    };
    const Case cases[] = {
        {"right above: pushed r away along the line", {0, 9, 0}, 8, {0, 1, 0}},
        {"beside the stem: only sideways", {4, 0, 0}, 8, {-4, 5, 0}},
        {"out of reach", {0, 30, 0}, 8, {0, 5, 0}},
        {"on the tip itself: nothing to push along", {0, 5, 0}, 8, {0, 5, 0}},
        {"far below the capsule", {0, -40, 0}, 8, {0, 5, 0}},
    };
    for (const Case& c : cases) {
        const KwVector out = SwitchTipPush(P, c.q, c.r);
        EXPECT_NEAR(out.x, c.out.x, 1e-5f) << c.what;
        EXPECT_NEAR(out.y, c.out.y, 1e-5f) << c.what;
        EXPECT_NEAR(out.z, c.out.z, 1e-5f) << c.what;
        EXPECT_FALSE(std::isnan(out.x)) << c.what;
    }
}

TEST_F(SwitchTest, KindsAndIdsFromThePlacement) {
    struct Case {
        float kind, id;
        int wantKind, wantId;
    };
    // Fractions are cut off, so 3.9 gives kind 3. Kinds outside the range, 7 as well as -2, become
    // 4, and an id above 31 is held at 31.
    for (const Case c : {Case{1, 3, 1, 3}, Case{7, 40, 4, 31}, Case{-2, 0, 4, 0}, Case{3.9f, 31.5f, 3, 31}}) {
        Task* t = Switch(c.kind, c.id);
        EXPECT_EQ(SwitchRecordOf(t)->kind, c.wantKind) << c.kind;
        EXPECT_EQ(SwitchRecordOf(t)->switchId, c.wantId) << c.id;
        TaskFree(t);
    }
}

TEST_F(SwitchTest, ToggleFlipsOncePerPressAndRest) {
    Task* t = Switch(0, 2);
    Press(true);
    Run(t, 30);
    EXPECT_EQ(SwitchTable[2] & SwitchOn, SwitchOn) << "held down: flipped once";
    Run(t, 30);
    EXPECT_EQ(SwitchTable[2] & SwitchOn, SwitchOn);
    Press(false);
    // Long enough for the tip to come back to rest, without which the next press would not count
    // as a new one.
    Run(t, 60);
    EXPECT_EQ(SwitchTable[2] & SwitchOn, SwitchOn) << "a toggle keeps its state";
    Press(true);
    Run(t, 30);
    EXPECT_EQ(SwitchTable[2] & SwitchOn, 0) << "pressed again after coming to rest";
}

TEST_F(SwitchTest, HeldTurnsOffOnceAtRestAfterThePlayerLeaves) {
    Task* t = Switch(1, 4);
    Press(true);
    Run(t, 30);
    ASSERT_TRUE(SwitchTable[4] & SwitchOn);
    Press(false);
    int frames = 0;
    // Counts frames until the id goes off. The cap makes a switch that stays on fail the check
    // below and not hang the test.
    while ((SwitchTable[4] & SwitchOn) && frames < 200) {
        ObjectSwitch(t);
        ++frames;
    }
    EXPECT_LT(frames, 200);
    EXPECT_GE(frames, 10) << "the press countdown runs 10 frames at rest";
}

TEST_F(SwitchTest, TimedStaysOnForItsOnTime) {
    struct Case {
        float onTime;
        int frames;
    };
    for (const Case c : {Case{3, 5}, Case{600, 600}}) {
        // Reset frees the player of the previous round, so the pointer is dropped and Press makes
        // a new one.
        Reset();
        player = nullptr;
        Press(false);
        Task* t = Switch(2, 6, c.onTime);
        // One frame pressed at rest, then the player gone: the countdown holds the press 10 frames.
        Press(true);
        while (t->work->id == 0) ObjectSwitch(t);
        Press(false);
        int on = 0;
        while ((SwitchTable[6] & SwitchOn) && on < 2000) {
            ObjectSwitch(t);
            ++on;
        }
        // Pressed frames restart the timer; the time counts from the last press.
        EXPECT_GE(on, c.frames) << c.onTime;
        // The slack of 80 covers the frames in which the switch still counts as pressed after the
        // player has gone. An on time of 3 must hold for 5 to 85 frames, and 600 for 600 to 680.
        EXPECT_LE(on, c.frames + 80) << c.onTime;
    }
}

TEST_F(SwitchTest, TwoSwitchesShareTheirByteAndTheTimedOneRestarts) {
    Task* timed = Switch(2, 9, 100);
    Task* latch = Switch(3, 9);
    Run(timed, 1);
    SwitchTurnOn(9);  // as the latch would
    ObjectSwitch(timed);
    // Restarted to 100 and counted down once in the same frame.
    EXPECT_EQ(timed->work->timer, 99) << "another switch turning the id on restarts the timer";
    EXPECT_FALSE(SwitchTable[9] & SwitchChanged) << "the timed switch read the change";
    // The timed switch has already cleared the changed bit, so the latch can't depend on it and
    // has to take its lamp from the on bit.
    ObjectSwitch(latch);
    EXPECT_EQ(latch->work->subMode, 1) << "the latch's lamp follows the id";
}

TEST_F(SwitchTest, AHeavyObjectPresses) {
    Task* t = Switch(3, 1);
    // Registered and removed by address, so the object has to stay in place in between. The player
    // is 300 away, which leaves this weight as the only thing pressing.
    static TaskVector weight = {0, 10, 0};
    SwitchPresserAdd(&weight);
    Run(t, 30);
    EXPECT_TRUE(SwitchTable[1] & SwitchOn);
    SwitchPresserRemove(&weight);
    ObjectSharedStateReset();
    EXPECT_EQ(SwitchTable[1], 0) << "stage start and restart clear the table";
}

} // namespace
