// Stage 25's sandglass family: the ghost boss fight's sandglass made held,
// carried, thrown, landing and running; grabbing only an idle one; the
// queries; and the wall map's blinking dot.
#include "src/stg25_Cryptel/CryptelSandglass.h"

#include "src/stg28_Tombrel/SandglassSub.h"
#include "tests/stgshared/src/StageSharedTestSupport.h"

namespace {

using stagesharedtest::Player;

class CryptelSandglassWorld : public stagesharedtest::SharedWorld {};

// Level 2 runs before the child level, so work on the child level sees what level 2 did in the
// same frame. No other level is run here.
void Frames(int frames) {
    for (int i = 0; i < frames; ++i) {
        TaskRunLevel(2);
        TaskRunLevel(TaskChildLevel);
    }
}

TEST_F(CryptelSandglassWorld, TheBossCarriesThrowsAndTheSandRuns) {
    ASSERT_NE(Player(0, {0, 0, 0}), nullptr);
    const KwVector hand = {10.0f, 20.0f, 0.0f};
    // 0x105 & 0xFF is 5, the id the queries below ask for. The last argument, 120, is the sand's
    // running time in frames, which counts down only once the glass has landed.
    Task* glass = SandglassCreate(0x105, &hand, 0x1000, 120);
    ASSERT_NE(glass, nullptr);
    EXPECT_EQ(glass->work->mode, SandglassHeld);
    EXPECT_EQ(SandglassFind(5), glass) << "the id is the low 8 bits";
    EXPECT_EQ(SandglassIsRunning(5), 0);
    EXPECT_EQ(SandglassTimeLeft(5), 0.0f);
    const KwVector moved = {30.0f, 20.0f, 5.0f};
    SandglassCarry(&moved, glass, 0x200);
    EXPECT_EQ(glass->work->position.x, 30.0f);
    EXPECT_EQ(glass->work->rotation[1], 0x200) << "hold offset 0 from the creation";
    SandglassThrow(glass, 0x4000);
    Frames(1);
    EXPECT_EQ(glass->work->mode, SandglassThrown);
    EXPECT_LT(glass->work->position.x, 30.0f) << "drifts along -sin a";
    // The bound of 300 frames makes a glass that never lands fail the assertion below instead of
    // hanging the test.
    int frames = 0;
    while (glass->work->mode != SandglassStateRunning && frames++ < 300) Frames(1);
    ASSERT_EQ(glass->work->mode, SandglassStateRunning);
    EXPECT_EQ(glass->work->position.y, -40.0f) << "lands on the fight's floor";
    Frames(20);
    EXPECT_EQ(SandglassIsRunning(5), 1);
    EXPECT_NEAR(SandglassTimeLeft(5), 100.0f, 1.0f);
    const KwVector at = {0.0f, 0.0f, 0.0f};
    const float x = glass->work->position.x;
    EXPECT_EQ(SandglassGrab(glass, &at, 0), 0) << "not while running";
    EXPECT_EQ(glass->work->position.x, x) << "nothing changes";
    // With the 20 frames above this makes 130 frames of running, more than the 120 given, so the
    // glass is idle and may be grabbed again.
    Frames(110);
    EXPECT_EQ(glass->work->mode, 0) << "the sand ran out";
    EXPECT_EQ(SandglassGrab(glass, &at, 0x100), 1);
    // The grab answers 1 at once, but the held mode is checked only after the task has run again.
    Frames(1);
    EXPECT_EQ(glass->work->mode, SandglassHeld);
    TaskFree(glass);
    EXPECT_EQ(SandglassFind(5), nullptr);
    EXPECT_EQ(SandglassRegistry, nullptr);
}

TEST(CryptelMap, TheDotBlinksFromAFifthToFull) {
    // The level climbs in steps of 51, a fifth of 255: frame 0 gives 51, frame 2 gives 153 and
    // frame 4 gives 255. Frame 60 begins the next cycle, so it matches frame 0.
    const struct {
        std::uint32_t frame, level;
    } cases[] = {{0, 51}, {4, 255}, {5, 255}, {59, 51}, {60, 51}, {2, 153}};
    for (const auto& c : cases) EXPECT_EQ(cryptel::MapDotLevel(c.frame), c.level) << c.frame;
}

} // namespace
