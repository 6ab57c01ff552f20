// Stage 28's rules: the zone clip, the lamps' flash, the sandglass's flip,
// run and tick, the registry and the rule that picks the sandglass a door
// follows, the doors' timing against the sand's counter, the sight tests and
// the lead character's attack test.
#include "src/stg28_Tombrel/Stage28.h"

#include "src/c_colli/Collision.h"
#include "src/stg25_Cryptel/SandglassDoor.h"
#include "src/stg28_Tombrel/SandglassSub.h"
#include "src/stg28_Tombrel/TombrelTorch.h"
#include "graphics/kw/KwObject.h"
#include "tests/support/TaskSearch.h"
#include "src/stg13_Lorneck/Stage13.h"
#include "src/stg25_Cryptel/FlameStand.h"
#include "src/player/PlayerCore.h"
#include "src/task/Task.h"
#include "src/land/Land.h"
#include "tests/stgshared/src/StageSharedTestSupport.h"

#include <array>
#include <cmath>
#include <vector>

namespace {

using stagesharedtest::Player;

// A point exactly on an edge belongs to the side with the greater coordinate: z -4000 gives 0x2
// and -4000.1 gives 0x4. The x edges count just within some z bands. At z -20000 an x of -900 is
// past the -850 edge and gives 0x200, but at -20000.1 the same x gives 0x400.
TEST(TombrelClip, ZoneEdgesFallOnTheNearSide) {
    const struct {
        float x, z;
        std::uint32_t zone;
    } cases[] = {
        {0.0f, -4000.0f, 0x2},      {0.0f, -4000.1f, 0x4},      {-2150.0f, -8650.0f, 0x4},
        {-2150.1f, -8650.0f, 0x8},  {0.0f, -8650.1f, 0x10},     {0.0f, -9600.0f, 0x10},
        {0.0f, -11600.0f, 0x20},    {0.0f, -13600.0f, 0x40},    {0.0f, -15900.0f, 0x80},
        {0.0f, -18550.0f, 0x100},   {-850.1f, -19000.0f, 0x200}, {-850.0f, -19000.0f, 0x400},
        {-900.0f, -20000.0f, 0x200}, {-900.0f, -20000.1f, 0x400}, {0.0f, -21790.0f, 0x400},
        {0.0f, -21790.1f, 0x800},   {-900.0f, -22000.0f, 0x800},
    };
    for (const auto& c : cases) EXPECT_EQ(TombrelZoneOf(c.x, c.z), c.zone) << c.x << " " << c.z;
}

// The flash is in the top byte alone, and the colour below it stays white. Frame 2 is halfway up,
// where 255 x 2 / 4 = 127.5 is cut to 0x7F. Frames 4 and 5 are both full, and 59 and 60 both
// empty, so the cycle of 60 joins without a jump.
TEST(TombrelLamps, FlashUpOverFourFramesAndFadeOverFiftyFive) {
    const struct {
        std::uint32_t frame, colour;
    } cases[] = {{0, 0x00FFFFFFu}, {4, 0xFFFFFFFFu}, {5, 0xFFFFFFFFu}, {59, 0x00FFFFFFu}, {60, 0x00FFFFFFu},
                 {2, 0x7FFFFFFFu}};
    for (const auto& c : cases) EXPECT_EQ(TombrelLampColour(c.frame), c.colour) << c.frame;
}

// The rows with a run above 0 fit 2 + (run - counter) / 10, cut to a whole number: 600 and 0 give
// 62, 300 and 100 give 22, and 2 is left at the end. A run of 0 leaves that line, which would give
// 0 for counter 20, and yields 15.
TEST(SandglassTick, FasterAsTheSandRunsOut) {
    const struct {
        float run;
        std::int32_t counter, frames;
    } cases[] = {{600.0f, 0, 62}, {600.0f, 599, 2}, {600.0f, 600, 2}, {300.0f, 100, 22}, {0.0f, 20, 15}};
    for (const auto& c : cases) EXPECT_EQ(SandglassTickFrames(c.run, c.counter), c.frames) << c.run << " " << c.counter;
}

// In mode 3 half of the run gives half of the 59 frames: 59 x 150 / 300 = 29.5. With a run of 0
// that share has no value, so the result is pinned to 0. The stream has no width at frame 0, full
// width at 30 and is back to half at 52.5.
TEST(SandglassSand, FramesOfTheHeapsAndTheStream) {
    EXPECT_EQ(SandglassSandFrame(0, 0, 300.0f), 59.0f);
    EXPECT_EQ(SandglassSandFrame(3, 150, 300.0f), 29.5f);
    EXPECT_EQ(SandglassSandFrame(3, 1, 0.0f), 0.0f) << "a run of 0 shows frame 0";
    EXPECT_EQ(SandglassStreamWidth(0.0f), 0.0f);
    EXPECT_EQ(SandglassStreamWidth(30.0f), 1.0f);
    EXPECT_FLOAT_EQ(SandglassStreamWidth(52.5f), 0.5f);
}

// Actions 60 and 70 pin both ends of the range from outside. The last argument narrows it by one:
// action 69 counts when it is false and not when it is true. Character 4 fails in the middle of
// the range, so the character is tested as well as the action.
TEST(LeadAttack, SixtyOneToSixtyNineTurnsSixtyNineKeepsMoving) {
    const struct {
        int character, action;
        bool a, b;
    } cases[] = {{0, 60, false, false}, {0, 61, true, true}, {0, 68, true, true},
                 {0, 69, true, false},  {0, 70, false, false}, {4, 65, false, false}};
    for (const auto& c : cases) {
        EXPECT_EQ(LeadAttackAction(c.character, c.action, false), c.a) << c.character << " " << c.action;
        EXPECT_EQ(LeadAttackAction(c.character, c.action, true), c.b) << c.character << " " << c.action;
    }
}

// ---- Registry and the governing rule ---------------------------------------------------------

struct FakeGlass {
    Task task{};
    TaskWork work{};
    SandglassHead head{};
    // The task points at the work and head inside the same object, so a FakeGlass must stay where
    // it was built. A copy or a move would keep pointers into the old one. The tests therefore
    // reserve the vector before filling it.
    FakeGlass(int id, std::uint8_t mode, std::int32_t counter) {
        task.work = &work;
        task.auxWork = reinterpret_cast<AuxWork*>(&head);
        // The id goes in rotation[2], the same field that PlacedSandglass fills for a real
        // sandglass, so that SandglassGoverning can match it.
        work.rotation[2] = id;
        work.mode = mode;
        head.counter = counter;
    }
};

class SandglassRegistryTest : public ::testing::Test {
protected:
    // This also runs when an ASSERT has cut a test short, so glasses still registered are taken
    // out before the vector frees them. After a full run some have left already, so
    // SandglassUnregister must accept a task that is not listed, even with no registry at all.
    void TearDown() override {
        for (FakeGlass& g : glasses_) SandglassUnregister(&g.task);
        EXPECT_EQ(SandglassRegistry, nullptr);
    }
    std::vector<FakeGlass> glasses_;
};

// The counter grows while the sand runs, so of several running glasses the one with the smallest
// counter was turned last. With counters 80, 20 and 40 the pick is index 1, whatever the order of
// registration. Mode 3 is running and mode 0 is idle.
TEST_F(SandglassRegistryTest, TheDoorFollowsTheRunningOneTurnedLast) {
    const struct {
        std::vector<std::array<int, 3>> glasses;  // id, mode, counter
        int pick;                                 // index, -1 none
    } cases[] = {
        {{{0, 0, 0}, {0, 0, 0}}, 0},                 // none runs: the first
        {{{0, 0, 0}, {0, 3, 50}}, 1},                // a running one registered later wins
        {{{0, 3, 80}, {0, 3, 20}, {0, 3, 40}}, 1},   // of running ones the smaller counter
        {{{0, 3, 20}, {0, 0, 0}}, 0},                // an idle one never replaces a running one
        {{{1, 3, 5}, {0, 0, 0}}, 1},                 // other ids do not count
        {{{1, 0, 0}}, -1},
    };
    for (const auto& c : cases) {
        glasses_.clear();
        // Room for the whole case is made first, so emplace_back never moves a glass. A move would
        // break its inner pointers.
        glasses_.reserve(c.glasses.size());
        for (const auto& g : c.glasses) glasses_.emplace_back(g[0], static_cast<std::uint8_t>(g[1]), g[2]);
        for (FakeGlass& g : glasses_) ASSERT_NE(SandglassRegister(&g.task), nullptr);
        EXPECT_EQ(SandglassGoverning(0), c.pick < 0 ? nullptr : &glasses_[static_cast<std::size_t>(c.pick)].task);
        // The glasses must leave the registry before the next case clears the vector, or it would
        // keep pointers to destroyed tasks.
        for (FakeGlass& g : glasses_) SandglassUnregister(&g.task);
        EXPECT_EQ(SandglassRegistry, nullptr) << "freed at count 0";
    }
}

TEST_F(SandglassRegistryTest, AFullRegistryLeavesTheThirtyThirdOut) {
    glasses_.reserve(SandglassSlots + 1);
    // The bound is <=, so this makes one glass more than there are slots. Each has its own index
    // as id, so asking for id SandglassSlots can find none but the last glass.
    for (int i = 0; i <= SandglassSlots; ++i) glasses_.emplace_back(i, 0, 0);
    for (int i = 0; i < SandglassSlots; ++i) EXPECT_NE(SandglassRegister(&glasses_[static_cast<std::size_t>(i)].task), nullptr);
    EXPECT_EQ(SandglassRegister(&glasses_.back().task), nullptr);
    // The refused glass must not raise the count.
    EXPECT_EQ(SandglassRegistryCount, SandglassSlots);
    EXPECT_EQ(SandglassGoverning(SandglassSlots), nullptr) << "runs unseen";
    // The slot freed is in the middle, not at the end, so registering has to look for a gap and
    // cannot just append at the count.
    SandglassUnregister(&glasses_[3].task);
    EXPECT_NE(SandglassRegister(&glasses_.back().task), nullptr) << "a freed slot takes it";
}

// ---- Door timing ------------------------------------------------------------------------------

TEST(SandglassDoorTiming, StageTwentyFiveRunOfThreeHundred) {
    EXPECT_LT(SandglassDoorOpening(CryptelDoorTiming, 0, 1.0f), 0.001f);
    EXPECT_NEAR(SandglassDoorOpening(CryptelDoorTiming, 20, 1.0f), 48.0f, 0.05f) << "fully open at count 20";
    // The start fits the opening count plus 0.0667 of the run: 20 + 0.0667 x 300 = 40.01. Since
    // counts are whole, 41 is the first that lies past it.
    const float start = SandglassDoorCloseStart(CryptelDoorTiming, 300.0f);
    EXPECT_NEAR(start, 40.01f, 0.001f);
    EXPECT_LT(40.0f, start) << "count 40 still open; closing from 41";
    // The closing span is 300 - 40.01, cut to 259, and a sixteenth of it is the step: 259 / 16 =
    // 16.1875. Count 41 is 0 into the closing, so the door still stands at its full 48.
    const SandglassDoorClosing first = SandglassDoorClose(CryptelDoorTiming, 41, 300.0f, 1.0f);
    EXPECT_EQ(first.step, 16.1875f);
    EXPECT_EQ(first.into, 0);
    EXPECT_TRUE(first.dust);
    EXPECT_EQ(first.offset, 48.0f);
    // Dust lasts for two steps, 32.375 counts. Count 73 is 32 into the closing and still raises
    // it, while 74 is 33 in and does not. At 57, 16 counts in, the drop is 3 x 16 / 16.1875, or
    // about 2.97.
    const struct {
        std::int32_t counter;
        float drop;
        bool dust;
    } cases[] = {{57, 3.0f * 16.0f / 16.1875f, true}, {73, 6.0f - 3.0f * (1.0f - std::cos(0.1178f)), true},
                 {74, 0.0f, false}, {300, 48.0f, false}};
    for (const auto& c : cases) {
        const SandglassDoorClosing k = SandglassDoorClose(CryptelDoorTiming, c.counter, 300.0f, 1.0f);
        // A drop of 0 in the table means that no drop is stated for that count, as at 74, so just
        // the dust is compared there.
        if (c.drop > 0.0f) {
            EXPECT_NEAR(k.drop, c.drop, 0.35f) << c.counter;
        }
        EXPECT_EQ(k.dust, c.dust) << c.counter;
    }
    EXPECT_EQ(SandglassDoorClose(CryptelDoorTiming, 300, 300.0f, 1.0f).offset, 0.0f) << "shut as the sand stops";
}

TEST(SandglassDoorTiming, StageTwentyEightOpensInTwelve) {
    EXPECT_NEAR(SandglassDoorOpening(TombrelDoorTiming, 12, 1.0f), 48.0f, 0.05f);
    // The opening follows 1 - cos over a quarter turn, so it starts slowly. Half of the 12 counts
    // gives 1 - cos(45 degrees) = 0.293 of the height, and a door of size 0.8 is then at 0.8 x 48
    // x 0.293, about 11.2.
    EXPECT_NEAR(SandglassDoorOpening(TombrelDoorTiming, 6, 0.8f), 0.8f * 48.0f * (1.0f - std::cos(3.14159265f / 4.0f)), 0.05f);
    // The same share of the run as in stage 25, added to the shorter opening: 12 + 0.0667 x 600 =
    // 52.02.
    EXPECT_NEAR(SandglassDoorCloseStart(TombrelDoorTiming, 600.0f), 52.02f, 0.001f);
    // The rattle flips sign every count and dies away with the amplitude.
    EXPECT_FLOAT_EQ(SandglassDoorRattle(TombrelDoorTiming, 12, 1.0f, 0.2f), 48.2f);
    EXPECT_FLOAT_EQ(SandglassDoorRattle(TombrelDoorTiming, 13, 1.0f, 0.2f), 47.8f);
}

TEST(SandglassDoorTiming, NoClosingSpanShutsTheDoorWithoutDividingByZero) {
    // Each row leaves less than one whole count for closing. A run of 10 gives 10 - 12 - 0.667,
    // about -2.67, and a run of 21.43 on the slower door ends barely above 0 and is cut to 0. A
    // step of a sixteenth of that cannot serve as a divisor.
    const struct {
        const SandglassDoorTiming* t;
        float run;
        std::int32_t counter;
    } cases[] = {{&TombrelDoorTiming, 10.0f, 13},    // run shorter than the opening: a negative span
                 {&CryptelDoorTiming, 22.0f, 22},    // span trunc(0.53) = 0
                 {&CryptelDoorTiming, 21.43f, 21},
                 {&TombrelDoorTiming, 13.0f, 13}};   // span trunc(0.13) = 0
    for (const auto& c : cases) {
        const SandglassDoorClosing k = SandglassDoorClose(*c.t, c.counter, c.run, 1.0f);
        // Written as "not above 0", so that the negative span of the first row passes as well as
        // the zero spans. The offset must still be 0 for both.
        EXPECT_FALSE(k.step > 0.0f) << c.run;
        EXPECT_EQ(k.offset, 0.0f) << c.run;
        EXPECT_TRUE(std::isfinite(k.drop)) << c.run;
    }
}

// ---- Sight tests ------------------------------------------------------------------------------

TEST(DoorSight, TheSegmentMustCrossThePlaneInsideTheOpening) {
    // Points are in the door's own space: the upright door lies in the plane z = 0 and the hatch
    // in y = 0. In the second row z runs from -20 to 80, so the crossing is a fifth of the way
    // along, at x 8 and y 14. The hatch row crosses y = 0 after a ninth, at about x 4.4 and z 5.6.
    const struct {
        KwVector p, c;
        float s;
        int upright, flat;
    } cases[] = {
        {{0, 10, -20}, {0, 30, 80}, 1.0f, 1, 0},    // straight through the door
        {{0, 10, -20}, {40, 30, 80}, 1.0f, 1, 0},   // crosses at x 8
        {{32, 10, -20}, {32, 30, 80}, 1.0f, 0, 0},  // crosses at x 32: beside the 30-wide opening
        {{27, 10, -20}, {27, 30, 80}, 1.0f, 1, 0},  // x 27: inside a full-size door's opening
        {{27, 10, -20}, {27, 30, 80}, 0.8f, 0, 0},  // but beside a small door's (25)
        {{0, 0, 0}, {10, 30, 0}, 1.0f, 0, 0},       // both in the plane: no crossing
        {{0, 60, -20}, {0, 60, 80}, 1.0f, 0, 0},    // over the top
        {{5, -10, 5}, {0, 80, 10}, 1.0f, 0, 1},     // down through a hatch
        {{40, -10, 5}, {40, 80, 10}, 1.0f, 0, 0},   // beside the hatch
    };
    // Both tests get the same segment, so a sight line through one kind of door is also shown not
    // to count for the other.
    for (const auto& c : cases) {
        EXPECT_EQ(DoorSightCrossesUprightLocal(c.p, c.c, c.s), c.upright) << c.c.x << " " << c.c.z;
        EXPECT_EQ(DoorSightCrossesFlatLocal(c.p, c.c, c.s), c.flat) << c.c.x << " " << c.c.z;
    }
    EXPECT_EQ(KeyDoorSightLocal({0, 10, -20}, {0, 30, 80}), 1);
    // Player and camera are both at positive z here, so the line never reaches the door's plane.
    EXPECT_EQ(KeyDoorSightLocal({0, 10, 20}, {0, 30, 80}), 0);
    EXPECT_EQ(KeyDoorSightLocal({35, 10, -20}, {35, 30, 80}), 0);
}

TEST(DoorShake, EightOverTheDistanceBeyondOne) {
    // Below a distance of 1 the divisor is held at 1. Otherwise 0.5 would give 16, and a distance
    // of 0 would have no result.
    EXPECT_EQ(DoorShakeStrength(0.5f), 8.0f);
    EXPECT_EQ(DoorShakeStrength(1.0f), 8.0f);
    EXPECT_EQ(DoorShakeStrength(16.0f), 0.5f);
}

// ---- A placed sandglass ------------------------------------------------------------------------

class TombrelWorld : public stagesharedtest::SharedWorld {};

// The placement goes into the work before the caller first runs level 2, because the sandglass
// sets itself up from it on that run: scale.x is the run time and rotation[2] the id. Returns null
// if the task cannot be created.
Task* PlacedSandglass(const TaskVector& at, float runTime, int id) {
    Task* t = TaskCreateWithWork(2, "SANDGLASS", SANDGLASS, TaskWithWork | TaskWithVelocityWork | TaskWithExtraWork);
    if (!t) return nullptr;
    t->work->position = at;
    t->work->scale.x = runTime;
    t->work->rotation[2] = id;
    // A heading other than 0, so that a check for 0 after the landing proves the flip has reset
    // it.
    t->work->rotation[1] = 0x1234;
    return t;
}

TEST_F(TombrelWorld, AHitOnTheTopCapFlipsLandsRunsAndStops) {
    ASSERT_NE(Player(0, {300, 0, 0}), nullptr);
    Task* glass = PlacedSandglass({0, 5, 0}, 30.0f, 4);
    TaskRunLevel(2);
    SandglassWork* s = SandglassWorkOf(glass);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(SandglassGoverning(4), glass);
    // The top cap is a child task with its own work. Its collision is looked at after the child
    // level has run and the glass has had another turn.
    TaskRunLevel(TaskChildLevel);
    TaskRunLevel(2);
    ASSERT_NE(s->top->work->collision, nullptr);
    EXPECT_TRUE(s->top->work->collision->flags & ColliRecTarget) << "offered to the players while idle";
    // The hit (by no player: nobody is launched).
    s->top->work->collision->flags |= ColliRecTouched;
    // The touch is set on the cap but changes the mode of the glass, so a few rounds of both
    // levels give it time to get across.
    for (int i = 0; i < 3; ++i) {
        TaskRunLevel(2);
        TaskRunLevel(TaskChildLevel);
    }
    EXPECT_EQ(glass->work->mode, 1);
    EXPECT_GT(glass->work->position.y, 5.0f) << "jumps";
    int frames = 0;
    // The limit of 200 frames turns a flip that never lands into a failed check below instead of
    // an endless loop.
    while (glass->work->mode != 3 && frames++ < 200) {
        TaskRunLevel(2);
        TaskRunLevel(TaskChildLevel);
    }
    ASSERT_EQ(glass->work->mode, 3);
    // Compared exactly: the landing must put the glass back on its rest height, not just near it,
    // or repeated flips would let it drift.
    EXPECT_EQ(glass->work->position.y, 5.0f) << "lands on its rest height";
    EXPECT_EQ(glass->work->rotation[1], 0) << "facing 0 after the landing";
    EXPECT_EQ(glass->work->rotation[0], 0);
    // A hit while running does nothing.
    s->top->work->collision->flags |= ColliRecTouched;
    // The run is 30, so 40 frames are enough to end it. If the hit restarted the flip, the mode
    // would leave 3 for 1, the loop would stop there and the check for 0 would fail.
    for (int i = 0; i < 40 && glass->work->mode == 3; ++i) {
        TaskRunLevel(2);
        TaskRunLevel(TaskChildLevel);
    }
    EXPECT_EQ(glass->work->mode, 0) << "ready again once the run time is reached";
    EXPECT_EQ(s->counter, 0);
    TaskFree(glass);
    // This was the one glass registered, so freeing its task must also take it out and release the
    // registry.
    EXPECT_EQ(SandglassRegistry, nullptr);
}

TEST_F(TombrelWorld, ARunOfZeroEndsAfterOneFrame) {
    ASSERT_NE(Player(0, {300, 0, 0}), nullptr);
    Task* glass = PlacedSandglass({0, 0, 0}, 0.0f, 1);
    TaskRunLevel(2);
    SandglassWork* s = SandglassWorkOf(glass);
    ASSERT_NE(s, nullptr);
    // Asking for mode 3 directly skips the flip. The next frame takes the request, enters the run
    // and at once asks for mode 0, which the frame after that carries out.
    s->request = 3;
    TaskRunLevel(2);
    EXPECT_EQ(glass->work->mode, 3);
    EXPECT_EQ(s->request, 0) << "ends at once";
    TaskRunLevel(2);
    EXPECT_EQ(glass->work->mode, 0);
}

} // namespace

namespace {

TEST(KeySet, TheKeySnapsWithinTheKeyholesReachAndHeight) {
    const KwVector hole = {100.0f, 20.0f, -50.0f};
    // The key snaps less than 2 away from a height 10 above the keyhole: with the hole at 20, 28.1
    // and 31.9 pass while 28 and 32 do not. Sideways the limit lies between 23.3 and 23.4, and the
    // last row shows that it holds along z too.
    const struct {
        KwVector key;
        bool snaps;
    } cases[] = {{{123.3f, 30.0f, -50.0f}, true},  {{123.4f, 30.0f, -50.0f}, false}, {{100.0f, 32.0f, -50.0f}, false},
                 {{100.0f, 31.9f, -50.0f}, true},  {{100.0f, 28.1f, -50.0f}, true},  {{100.0f, 28.0f, -50.0f}, false},
                 {{100.0f, 30.0f, -73.3f}, true}};
    for (const auto& c : cases) EXPECT_EQ(KeySnaps(c.key, hole), c.snaps) << c.key.x << " " << c.key.y << " " << c.key.z;
}

TEST(KeySet, TheKeyholeSinksToMinusSevenAndAHalfIn375Frames) {
    // KeyholeLower changes both offset and step. The step is the distance sunk in that frame, as a
    // positive number, so the sum of the steps must match the depth.
    float offset = 0.0f, step = 0.0f, moved = 0.0f;
    int frames = 0;
    bool down = false;
    while (!down && frames < 1000) {
        down = KeyholeLower(offset, step);
        moved += step;
        ++frames;
    }
    // Steps of 0.02 in single precision leave a last short step of what remains.
    EXPECT_GE(frames, 375);
    EXPECT_LE(frames, 376);
    // Exact, because the last step is cut to what remains. The sum in moved carries rounding from
    // hundreds of additions and is compared with a tolerance.
    EXPECT_EQ(offset, -7.5f);
    EXPECT_NEAR(moved, 7.5f, 1e-3f) << "the key rides down by the same steps";
}

TEST(KeySet, TheDoorRisesFiftyOver375AndFallsOverThirty) {
    EXPECT_EQ(KeyDoorRise(0), 0.0f);
    EXPECT_EQ(KeyDoorRise(375), 50.0f);
    // The rise is even: 50 x 75 / 375 = 10. The fall then starts from the same 50 where the rise
    // ends, so the door does not jump between the two.
    EXPECT_FLOAT_EQ(KeyDoorRise(75), 10.0f);
    EXPECT_FLOAT_EQ(KeyDoorFall(0), 50.0f);
    EXPECT_NEAR(KeyDoorFall(30), 0.0f, 1e-3f);
    EXPECT_GT(KeyDoorFall(10), KeyDoorFall(20));
}

TEST(KeySet, AnIdOfScaleZModuloTwo) {
    TaskWork w{};
    // The fraction is dropped towards 0 before the remainder is taken: -1.7 becomes -1 and gives
    // 1, where rounding down to -2 would give 0. The sign is lost too, so the id is 0 or 1 and
    // never -1.
    const struct {
        float z;
        int id;
    } cases[] = {{0.0f, 0}, {1.0f, 1}, {-1.7f, 1}, {2.0f, 0}, {3.2f, 1}};
    for (const auto& c : cases) {
        w.scale.z = c.z;
        EXPECT_EQ(KeySetId(&w), c.id) << c.z;
    }
}

} // namespace

// ---- Flame stands and the iron bar ------------------------------------------------------------

namespace {

TEST(TombrelFlameStands, ShapesGrowWithTheirSizesButTheTorchFireKeepsItsLength) {
    CollisionShape cup[2];
    TorchCupShapes(2.0f, cup);
    EXPECT_EQ(cup[0].form, ColliFormCapsule);
    EXPECT_EQ(cup[0].attack, 0x22) << "the fire hurts";
    EXPECT_FLOAT_EQ(cup[0].a, 50.0f);
    EXPECT_FLOAT_EQ(cup[0].b, 35.0f) << "the same length at every size";
    EXPECT_FLOAT_EQ(cup[0].centre.y, 130.0f);
    EXPECT_FLOAT_EQ(cup[1].a, 60.0f);

    // The first size sets the fire's radius and the second the heights and lengths. Doubling t
    // alone takes the fire's height from 55 to 110 and leaves its radius at 20, while doubling s
    // alone does the opposite.
    const struct {
        float s, t;
        float fireY, fireA, fireB, plinthB;
    } pots[] = {{1, 1, 55, 20, 25, 10}, {1, 2, 110, 20, 50, 20}, {2, 1, 55, 40, 25, 10}};
    for (const auto& c : pots) {
        CollisionShape pot[2];
        FirePotShapes(c.s, c.t, pot);
        EXPECT_FLOAT_EQ(pot[0].centre.y, c.fireY) << c.s << " " << c.t;
        EXPECT_FLOAT_EQ(pot[0].a, c.fireA) << c.s << " " << c.t;
        EXPECT_FLOAT_EQ(pot[0].b, c.fireB) << c.s << " " << c.t;
        EXPECT_FLOAT_EQ(pot[1].b, c.plinthB) << c.s << " " << c.t;
    }

    // Ten places are needed for the fixed dish, which adds two poles to the other's eight shapes.
    // The number actually written comes back in count.
    CollisionShape dish[10];
    int count = 0;
    SnakeDishShapes(0.5f, false, dish, &count);
    ASSERT_EQ(count, 8) << "the scalable dish: flame, bowl and six snakes";
    EXPECT_FLOAT_EQ(dish[0].centre.y, 108.6638f * 0.5f);
    EXPECT_FLOAT_EQ(dish[7].centre.x, -124.1292f * 0.5f);
    EXPECT_EQ(dish[7].angZ, 0x1ACF);
    SnakeDishShapes(1.0f, true, dish, &count);
    ASSERT_EQ(count, 10) << "the fixed dish stands on two poles";
    EXPECT_FLOAT_EQ(dish[9].b, 250.0f);
}

TEST(TombrelFlameStands, TheFlameCountsThroughSixteenFramesAndWraps) {
    TaskWork w{};
    const struct {
        std::uint16_t from, to;
    } cases[] = {{0, 1}, {14, 15}, {15, 0}};
    for (const auto& c : cases) {
        w.timer = c.from;
        FlameCounterStep(&w);
        EXPECT_EQ(w.timer, c.to) << c.from;
    }
    FlameCounterStart(&w);
    // The start value itself is not fixed here, just its range. The timer is unsigned, so the
    // upper bound is enough.
    EXPECT_LT(w.timer, 16);
}

TEST_F(TombrelWorld, TheIronBarFacesItsLandingPointAndSolvesItsFlightFromTheGravity) {
    Task* player = stagesharedtest::Player(0, {100, 0, 0});
    ASSERT_NE(player, nullptr);
    CharacterWork* cw = PlayerCharacterWorks[0];
    ASSERT_NE(cw, nullptr);
    const struct {
        float gravity;
        bool launches;
    } cases[] = {{0.2f, true}, {0.0f, false}};
    for (const auto& c : cases) {
        // The bar takes its gravity from the player's physics, so this has to be set before the
        // bar's first run, which solves the flight.
        cw->physics.weight = c.gravity;
        // Placed facing +z with its landing point 300 along -z and 55 below.
        Task* bar = stagesharedtest::Placed(TombrelIronBar, {0, 60, 0}, {0, 5, -300}, 0x12);
        ASSERT_NE(bar, nullptr);
        TaskRunLevel(2);
        auto* b = static_cast<IronBarWork*>(bar->userData.pointer);
        ASSERT_NE(b, nullptr) << c.gravity;
        // Angles are 16 bits wide and wrap, so the mask compares the heading alone. 0x8000 is half
        // a turn.
        EXPECT_EQ(bar->work->rotation[1] & 0xFFFF, 0x8000) << "turned half round to face the landing side";
        EXPECT_EQ(b->launchHeading & 0xFFFF, 0x8000);
        ASSERT_NE(bar->work->collision, nullptr);
        EXPECT_FLOAT_EQ(bar->work->collision->shapes[0].a, 5.0f) << "3 and the placement's 2 (its low four bits)";
        EXPECT_FLOAT_EQ(bar->work->collision->shapes[0].b, 22.0f);
        ASSERT_NE(bar->child, nullptr);
        ASSERT_NE(bar->child->work->collision, nullptr);
        EXPECT_EQ(bar->child->work->collision->shapeCount, 2) << "the two posts";
        // Both flight times divide by the gravity, so a gravity of 0 has no solution and the bar
        // must refuse to launch. The checks of the flight are skipped for that case.
        EXPECT_EQ(b->canLaunch != 0, c.launches) << "without gravity there is no throw";
        if (c.launches) {
            // Top 110 above the bar: rise sqrt(2 x 110 / g), fall sqrt(2 x 165 / g).
            const float rise = std::sqrt(2.0f * 110.0f / c.gravity), fall = std::sqrt(2.0f * 165.0f / c.gravity);
            // With gravity 0.2 the rise takes sqrt(1100) = 33.17 frames and the fall sqrt(1650) =
            // 40.62. The counts are cut to 33 and 73, but the launch speeds use the uncut times:
            // about 6.63 up and -300 / 73.79 = -4.07 along z.
            EXPECT_EQ(b->riseFrames, static_cast<int>(rise));
            EXPECT_EQ(b->flightFrames, static_cast<int>(rise + fall));
            EXPECT_NEAR(b->launch.y, rise * c.gravity, 1e-3f);
            EXPECT_NEAR(b->launch.z, -300.0f / (rise + fall), 1e-3f);
        }
        TaskFree(bar);
    }
}

// With every movable land node taken, the standing flame objects still come
// and burn; they are only drawn, without land.
TEST_F(TombrelWorld, WithoutAFreeLandNodeTheStandsBurnWithoutLand) {
    ASSERT_NE(stagesharedtest::Player(0, {50, 0, 0}), nullptr);
    // The slots are kept so that they can be handed back at the end. The pool is shared, and later
    // tests need free nodes.
    std::vector<MovableLandSlot*> taken;
    while (MovableLandSlot* slot = LandObjectAlloc()) taken.push_back(slot);
    ASSERT_EQ(LandObjectAlloc(), nullptr);
    for (TaskFunc init : {FIREPOT, SNEAKHEAD, SNAKESTATUE, AWNING}) {
        Task* t = stagesharedtest::Placed(init, {0, 0, 0});
        ASSERT_NE(t, nullptr);
        TaskRunLevel(2);
        EXPECT_NE(t->display, nullptr) << "drawn";
        // A task starts with its setup function as exec. Once that has been replaced, the setup
        // has run through instead of giving up for lack of land.
        EXPECT_NE(t->exec, init) << "set up";
        TaskRunLevel(2);
        EXPECT_FALSE(t->work->flags & 0x100u) << "no land to wake";
    }
    for (MovableLandSlot* slot : taken) LandObjectFree(slot);
}

} // namespace

namespace {

TEST(TombrelTorches, EachFlashesTenFramesInThreeHundredElevenAfterItsNeighbour) {
    // The rows fit a phase of (frame + 11 x torch) mod 300: torch 1 starts at frame 289, and torch
    // 30 at 270 because 270 + 330 = 600. The glow climbs one step a frame to 5 at phase 4, falls
    // back to 1 at phase 8 and is out from 9 on.
    const struct {
        std::uint32_t frame;
        int torch, phase, glow;
    } cases[] = {
        {0, 0, 0, 1},   {4, 0, 4, 5},     {8, 0, 8, 1},     {9, 0, 9, 0},    {10, 0, 10, 0},
        {299, 0, 299, 0}, {300, 0, 0, 1}, {0, 1, 11, 0},    {289, 1, 0, 1},  {293, 1, 4, 5},
        {0, 30, 30, 0}, {270, 30, 0, 1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(TombrelTorchPhase(c.frame, c.torch), c.phase) << c.frame << " " << c.torch;
        // The glow is taken from the table's phase and not from the computed one, so an error in
        // the phase does not show up as a wrong glow too.
        EXPECT_EQ(TombrelTorchGlowStep(c.phase), c.glow) << c.phase;
    }
    EXPECT_EQ(TombrelTorchGlowStep(-1), 0);
}

TEST_F(TombrelWorld, EveryTorchOfTheTreeGetsAWidenedRaisedFire) {
    const KwObject* tree = TombrelTorchTree();
    ASSERT_NE(tree, nullptr);
    int torches = 0;
    // The torches are the direct children of the root, linked as siblings. The root itself is not
    // counted.
    for (const KwObject* c = tree->child; c; c = c->sibling) ++torches;
    // Without this an empty tree would pass the comparison below as 0 equal to 0.
    ASSERT_GT(torches, 0);
    EXPECT_EQ(TombrelTorchFireColli(tree), torches);
    // Called before the fires are looked up, so the count below also shows that a null tree adds
    // none.
    EXPECT_EQ(TombrelTorchFireColli(nullptr), 0);
    CollisionShape cup[2];
    TorchCupShapes(1.0f, cup);
    const auto fires = odytest::TasksNamed("TorchFire");
    ASSERT_EQ(static_cast<int>(fires.size()), torches);
    for (Task* t : fires) {
        // No level has been run since the fires were created, so each must have its collision from
        // the start.
        ASSERT_NE(t->work->collision, nullptr);
        ASSERT_EQ(t->work->collision->shapeCount, 1);
        const CollisionShape& s = t->work->collision->shapes[0];
        EXPECT_FLOAT_EQ(s.a, cup[0].a * 3.0f);
        EXPECT_FLOAT_EQ(s.b, cup[0].b * 3.3f);
        EXPECT_EQ(s.attack, cup[0].attack) << "the fire still hurts";
    }
}

} // namespace
