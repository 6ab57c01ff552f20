/*
 * Tests the stepper that plays an enemy's motions from a table. EnemyMotionSetup checks the table
 * and notes the first entry, and each EnemyMotionStep then either blends toward the requested
 * entry or advances the current one in its own mode. A test steers by writing `request` and reads
 * back `current`, `mode`, `frame` and `events`. Since an entry first fades in, most tests call
 * Settle before they count frames.
 */
#include "src/Enemy/Enemy.h"

#include "graphics/kw/KwObject.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

KwMotion Frames30{nullptr, 30, 0, 0};
KwMotion Frames10{nullptr, 10, 0, 0};
KwMotion Frames40{nullptr, 40, 0, 0};
KwMotion Frames20{nullptr, 20, 0, 0};
// Has a frame count of 0, where there is no frame to show or wrap to; used only to check that
// setup refuses it.
KwMotion NoFrames{nullptr, 0, 0, 0};

// 0 loop, 1 once-then-next (to 0), 2 backward-then-next (to 0), 3 loop with a
// slow fade, 4 and 5 two gaits (mode word 8), 6 once and hold, 7 a cut into a loop.
const EnemyMotionEntry Table[] = {
    {&Frames30, EnemyMotionLoop, 0, 1.0f, 1.0f},
    {&Frames10, EnemyMotionOnceNext, 0, 1.0f, 2.0f},
    {&Frames10, EnemyMotionBackNext, 0, 1.0f, 3.0f},
    {&Frames30, EnemyMotionLoop, 3, 0.25f, 1.0f},
    {&Frames40, EnemyMotionLoopRate, 4, 0.5f, 1.0f},
    {&Frames20, EnemyMotionLoopRate, 5, 0.5f, 1.0f},
    {&Frames10, EnemyMotionOnceHold, 6, 1.0f, 4.0f},
    {&Frames30, EnemyMotionLoop, 7, 1.0f, 1.0f},
};
constexpr int TableSize = sizeof Table / sizeof Table[0];

// Only sets up: the first entry is requested here but becomes current in the first step.
EnemyMotion Started(int first) {
    EnemyMotion m{};
    EXPECT_TRUE(EnemyMotionSetup(&m, Table, TableSize, nullptr, first));
    return m;
}

// Steps until the entry's own mode runs.
void Settle(EnemyMotion& m) {
    // Modes up to EnemyMotionFading belong to a change in progress. The limit of 10 leaves room
    // for entry 3, which needs several steps to fade.
    for (int i = 0; i < 10 && m.mode <= EnemyMotionFading; ++i) EnemyMotionStep(&m);
}

TEST(EnemyMotionTest, TheFirstStepsStartTheRequestedEntryWithAFadeToItself) {
    EnemyMotion m = Started(3);
    EnemyMotionStep(&m);
    EXPECT_EQ(m.current, 3);
    EXPECT_EQ(m.mode, EnemyMotionBeginFade);
    EXPECT_FLOAT_EQ(m.frame, 0.0f);
    EnemyMotionStep(&m);
    EXPECT_EQ(m.mode, EnemyMotionFading);
    EXPECT_EQ(m.blendFrom, &Frames30);
    EXPECT_EQ(m.blendTo, &Frames30);
    // During a fade `frame` holds the blend weight, not a motion frame. Entry 3 adds 0.25 a step.
    EXPECT_FLOAT_EQ(m.frame, 0.25f);
}

TEST(EnemyMotionTest, ACutCompletesInTheStepOfTheRequest) {
    EnemyMotion m = Started(0);
    Settle(m);
    // Entry 7 has a fade step of 1.0, so the weight is full at once and no fading mode is seen
    // between steps.
    m.request = 7;
    EnemyMotionStep(&m);
    EXPECT_EQ(m.current, 7);
    EXPECT_EQ(m.mode, EnemyMotionLoop);
    EXPECT_EQ(m.blendFrom, nullptr);
    EXPECT_EQ(m.sinceChange, 0);
}

TEST(EnemyMotionTest, ALoopWarnsBeforeItsEndAndWraps) {
    EnemyMotion m = Started(0);
    Settle(m);
    ASSERT_FLOAT_EQ(m.frame, 0.0f);
    std::vector<float> nearEnd;
    // Thirty steps at rate 1 go from frame 0 through 29 and back to 0, exactly one round.
    for (int i = 0; i < 30; ++i) {
        EnemyMotionStep(&m);
        if (m.events == EnemyMotionEventNearEnd) nearEnd.push_back(m.frame);
    }
    // The warning holds from frame 28 on, also in the step that wraps.
    EXPECT_EQ(nearEnd, (std::vector<float>{28.0f, 29.0f, 0.0f}));
    EXPECT_FLOAT_EQ(m.frame, 0.0f) << "after 29 comes 0";
}

TEST(EnemyMotionTest, OnceThenNextMovesOnAtItsLastFrame) {
    EnemyMotion m = Started(1);
    Settle(m);
    std::vector<float> frames;
    for (int i = 0; i < 5; ++i) {
        EnemyMotionStep(&m);
        // At rate 2 the fifth step would reach 10, past the last frame 9, so entry 0 takes over in
        // that same step.
        if (m.current != 1) break;
        frames.push_back(m.frame);
    }
    EXPECT_EQ(frames, (std::vector<float>{2.0f, 4.0f, 6.0f, 8.0f}));
    EXPECT_EQ(m.current, 0);
    EXPECT_EQ(m.request, 0);
    EXPECT_TRUE(m.events & EnemyMotionEventEnd);
    EXPECT_EQ(m.mode, EnemyMotionLoop);
}

TEST(EnemyMotionTest, BackwardStartsAtTheLastFrameAndMovesOnBelowZero) {
    EnemyMotion m = Started(2);
    Settle(m);
    EXPECT_FLOAT_EQ(m.frame, 9.0f);
    std::vector<float> frames;
    while (m.current == 2 && frames.size() < 10) {
        EnemyMotionStep(&m);
        // Stored after the step, so the fourth value already belongs to entry 0; only the count is
        // checked.
        frames.push_back(m.frame);
    }
    EXPECT_EQ(m.current, 0);
    EXPECT_EQ(frames.size(), 4u) << "9 -> 6, 3, 0, then below 0";
}

TEST(EnemyMotionTest, HoldStopsAtTheEnd) {
    EnemyMotion m = Started(6);
    Settle(m);
    // At rate 4 the frames are 4 and 8, and the third step would give 12 but is held at the last
    // frame, 9.
    for (int i = 0; i < 3; ++i) EnemyMotionStep(&m);
    EXPECT_FLOAT_EQ(m.frame, 9.0f);
    EXPECT_EQ(m.events, EnemyMotionEventEnd);
    EXPECT_EQ(m.current, 6);
}

TEST(EnemyMotionTest, TwoGaitsKeepTheirPhase) {
    EnemyMotion m = Started(4);
    Settle(m);
    // A rate of 1 keeps the frame on whole numbers, which float holds exactly, so the loop below
    // can wait for exactly 10.
    m.rate = 1.0f;
    while (m.frame != 10.0f) EnemyMotionStep(&m);
    m.request = 5;
    EnemyMotionStep(&m);
    EXPECT_FLOAT_EQ(m.nextFrame, 17.0f);  // (30 x 20 / 40) + 2
}

TEST(EnemyMotionTest, ARequestDuringAFadeWaitsForItsEnd) {
    EnemyMotion m = Started(3);
    EnemyMotionStep(&m);
    EnemyMotionStep(&m);  // fading, weight 0.25
    m.request = 0;
    int fadeSteps = 0;
    while (m.mode == EnemyMotionFading) {
        EnemyMotionStep(&m);
        ++fadeSteps;
    }
    // The weight goes 0.5, 0.75, 1.0; the waiting request doesn't cut the fade short.
    EXPECT_EQ(fadeSteps, 3);
    EXPECT_EQ(m.current, 3) << "the fade ends in entry 3's own mode";
    EnemyMotionStep(&m);
    EXPECT_EQ(m.current, 0) << "taken on the step after";
}

TEST(EnemyMotionTest, AMotionWithoutFramesIsRefusedAtSetUp) {
    // The entry without frames is second while entry 0 is the one asked for, so setup has to check
    // the whole table.
    const EnemyMotionEntry broken[] = {{&Frames10, EnemyMotionLoop, 0, 1.0f, 1.0f}, {&NoFrames, EnemyMotionLoop, 0, 1.0f, 1.0f}};
    EnemyMotion m{};
    EXPECT_FALSE(EnemyMotionSetup(&m, broken, 2, nullptr, 0));
    EXPECT_EQ(m.mode, EnemyMotionIdle);
    for (int i = 0; i < 5; ++i) EnemyMotionStep(&m);  // idle: returns at once
    EXPECT_EQ(m.mode, EnemyMotionIdle);
    // Valid entries are 0 to TableSize - 1, so TableSize is the first index outside.
    EXPECT_FALSE(EnemyMotionSetup(&m, Table, TableSize, nullptr, TableSize)) << "no such entry";
}

TEST(EnemyMotionTest, AHugeFrameWrapsByRemainderAtOnce) {
    EnemyMotion m = Started(7);
    Settle(m);
    m.mode = EnemyMotionWrapOnly;
    // Taking off 30 at a time would need a million passes here; a remainder gets there in one.
    m.frame = 30.0f * 1000000.0f + 12.0f;
    EnemyMotionStep(&m);
    EXPECT_GE(m.frame, 0.0f);
    EXPECT_LT(m.frame, 30.0f);
    m.frame = -31.0f;
    EnemyMotionStep(&m);
    // A negative frame wraps upward into the range: -31 + 60 = 29.
    EXPECT_FLOAT_EQ(m.frame, 29.0f);
}

} // namespace
