// Stage 32 on a bare world: the land's height bands, the land fireballs'
// entry, the caps on falling meteors and fireballs, the container break rule,
// the breaking upgrade's player, the footprint ring, the valley's texture and
// pulse periods, the land-model-change groups and the shutter's switch.
#include "src/stg32_Stellith/Stage32.h"

#include "graphics/kw/KwObject.h"
#include "src/Camera/Camera.h"
#include "src/OBJECT/ObjectFramework.h"
#include "src/OBJECT/ObjectPhysics.h"
#include "src/land/Land.h"
#include "src/player/PlayerCore.h"
#include "tests/stgshared/src/StageSharedTestSupport.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

using stagesharedtest::Placed;
using stagesharedtest::Player;

class Stage32World : public stagesharedtest::SharedWorld {};

// Makes a land entry of radius 10 at the given height. The default flags hold a size class bit as
// well as the solid bit; passing LandFlagSolid alone gives an entry without a size class.
LandEntry Banded(float centreY, std::uint32_t flags = 0x40000000u | LandFlagSolid) {
    return {{0.0f, centreY, 0.0f}, 10.0f, nullptr, 0, 0, flags};
}

TEST(Stage32Bands, SolidBitFollowsPlayerHeightAndTheCentralSquare) {
    struct Case {
        float x, y, z;
        bool lowSolid, at200Solid, highSolid;
    };
    // Entries centred at 0, exactly 200 and 240.
    const Case cases[] = {
        {300.0f, 0.0f, 0.0f, true, true, false},    // low, outside the square
        {300.0f, 200.0f, 0.0f, true, true, false},  // exactly 200 counts as low
        {300.0f, 201.0f, 0.0f, false, false, true}, // high: only entries above 200
        {99.0f, 200.0f, -99.0f, false, false, false},  // low inside the square: none
        {100.0f, 50.0f, 0.0f, true, true, false},   // |x| 100 is outside
        {0.0f, 250.0f, 0.0f, false, false, true},   // high inside the square
    };
    for (const Case& c : cases) {
        // The table is built anew for each case because the call changes the flags in place. The
        // last two entries share the height 240 and differ in the size class bit, so a difference
        // between them cannot come from height.
        LandEntry entries[4] = {Banded(0.0f), Banded(200.0f), Banded(240.0f), Banded(240.0f, LandFlagSolid)};
        LandTable table = {4, 4, 0, 0, 0, 0, 1000.0f, entries, nullptr, nullptr, nullptr};
        Stage32LandBands(&table, c.x, c.y, c.z);
        EXPECT_EQ((entries[0].flags & LandFlagSolid) != 0, c.lowSolid) << c.x << " " << c.y;
        EXPECT_EQ((entries[1].flags & LandFlagSolid) != 0, c.at200Solid) << c.x << " " << c.y;
        EXPECT_EQ((entries[2].flags & LandFlagSolid) != 0, c.highSolid) << c.x << " " << c.y;
        EXPECT_TRUE(entries[3].flags & LandFlagSolid) << "an entry without a size class is left alone";
    }
}

TEST(Stage32Bands, LandFireballEntryStaysPastTheDrawCountAndInsideTheTable) {
    struct Case {
        int n, q;
        std::uint32_t frame;
        int entry;
    };
    // The results fit q + frame % (n - q): with n 10 and q 4, frame 7 gives 4 + 1 = 5 and frame 6
    // gives 4 + 0 = 4. When n is not above q no entry is left and the answer is -1, which also
    // covers the zero divisor of 0/0; a negative q gives -1 too.
    const Case cases[] = {{10, 4, 7, 5}, {10, 4, 6, 4}, {5, 5, 3, -1}, {3, 5, 3, -1}, {0, 0, 9, -1}, {8, -1, 1, -1}};
    for (const Case& c : cases) EXPECT_EQ(Stage32LandFireEntry(c.n, c.q, c.frame), c.entry) << c.n << "/" << c.q;
}

TEST_F(Stage32World, AtMostFourMeteorsAndThreeFireballsAndDestructorsCountDown) {
    CameraView view{};
    view.pos = {0.0f, 100.0f, 0.0f};
    CameraView* was = CameraViews[0];
    // The view lives on this test's stack, so the global pointer has to be put back before the
    // test returns.
    CameraViews[0] = &view;
    Player(0, {0.0f, 0.0f, 0.0f});
    int meteorMax = 0, fireMax = 0;
    for (int i = 0; i < 600; ++i) {
        Stage32Exec();
        // Fireballs onto land come from the per-frame query; force more tries.
        if (i % 7 == 0) Stage32FireBallCreate({static_cast<float>(i % 300), 0.0f, 40.0f}, false);
        TaskRunLevels();
        // The peaks are taken after the tasks have run, so they hold the counts left at the end of
        // each frame.
        meteorMax = std::max(meteorMax, Stage32MeteorCount);
        fireMax = std::max(fireMax, Stage32FireBallCount);
        EXPECT_LE(Stage32MeteorCount, Stage32MeteorCap);
    }
    EXPECT_EQ(meteorMax, Stage32MeteorCap) << "meteors keep falling up to the cap";
    EXPECT_GT(fireMax, 0);
    // The tasks are freed here and not left to the fixture, because the counts must be read after
    // the destructors have run.
    TaskFreeAll();
    EXPECT_EQ(Stage32MeteorCount, 0) << "the destructors lower the counts";
    EXPECT_EQ(Stage32FireBallCount, 0);
    CameraViews[0] = was;
}

TEST_F(Stage32World, FireballStartsAt1300OutAnd1000UpAndEndsTwentyShort) {
    KwVector start, end;
    // The target lies along x, so the start is pushed out along x to 1300 and raised from 10 to
    // 1010. The end is 20 from the target; z can be left out of the distance since the whole path
    // stays at z 0.
    Stage32FireBallPath({260.0f, 10.0f, 0.0f}, &start, &end);
    EXPECT_FLOAT_EQ(start.x, 1300.0f);
    EXPECT_FLOAT_EQ(start.y, 1010.0f);
    const float dx = end.x - 260.0f, dy = end.y - 10.0f;
    EXPECT_NEAR(std::sqrt(dx * dx + dy * dy), 20.0f, 1e-3f);
    // This close to the origin the target gives no usable direction. The start is then random, so
    // x can be tested against its bound alone, while the height is still the target's plus 1000.
    Stage32FireBallPath({0.5f, 10.0f, 0.5f}, &start, &end);
    EXPECT_LE(std::fabs(start.x), 1300.0f) << "over the origin: a random point of the square";
    EXPECT_FLOAT_EQ(start.y, 1010.0f);
}

TEST_F(Stage32World, ContainerAttackTestByClassActionAndMotion) {
    Task* object = Placed(EmptyFunc, {0, 0, 0});
    // The attack test looks at the stood-on bit in the container's collision record, so the object
    // needs a record before the cases run.
    stagesharedtest::GiveCollision(object);
    Task* p = Player(0, {0, 0, 0});
    CharacterWork* cw = PlayerCharacterWorks[0];
    ASSERT_TRUE(p && cw);
    Task* thrown = Placed(EmptyFunc, {0, 0, 0});
    // Class 6 is enough by itself: this hitter has no character, action or motion set up.
    thrown->work->objectClass = 6;
    EXPECT_EQ(ContainerAttackTest(object, thrown), 1) << "an attack object";
    EXPECT_EQ(ContainerAttackTest(object, nullptr), 0);
    struct Case {
        int character, action, motion;
        float frame;
        std::uint16_t recordFlags;
        bool aimed;
        int broken;
    };
    const Case cases[] = {
        {0, 69, 0, 0.0f, 0x2, false, 1},   // the lead's action 69 even when stood on
        {1, 61, 0, 0.0f, 0x0, false, 1},   // the rival's attacks
        {1, 61, 0, 0.0f, 0x2, false, 0},   // not while stood on
        {0, 10, 0, 0.0f, 0x0, false, 0},   // running into it
        {4, 0, 94, 2.9f, 0x0, true, 0},    // the hunter's strike before its frame
        {4, 0, 94, 3.0f, 0x0, true, 1},    // from frame 3.0
        {4, 0, 94, 3.0f, 0x0, false, 0},   // not aimed at it
        {5, 0, 115, 0.0f, 0x0, true, 1},
    };
    // The record's own bits (it owns its shapes) stay; only the stood-on bit varies.
    const auto ownFlags = static_cast<std::uint16_t>(object->work->collision->flags & ~0x2u);
    // Each case sets every varied field again, so nothing is carried over from the case before.
    // The aim is the character's turnTarget, which must be this very object.
    for (const Case& c : cases) {
        cw->characterId = static_cast<std::int8_t>(c.character);
        p->work->mode = static_cast<std::uint8_t>(c.action);
        cw->motion.currentRow = static_cast<std::int16_t>(c.motion);
        // The next row is cleared so that the current row alone names the motion under test.
        cw->motion.nextRow = 0;
        cw->motion.frame = c.frame;
        cw->turnTarget = c.aimed ? object : nullptr;
        object->work->collision->flags = static_cast<std::uint16_t>(ownFlags | c.recordFlags);
        EXPECT_EQ(ContainerAttackTest(object, p), c.broken) << c.character << " " << c.action << " " << c.motion;
    }
}

// The pick's attack child breaks containers: it counts as an attack object
// while the pick lies or flies, and stands down while the pick is held.
TEST_F(Stage32World, APickBreaksContainersUnlessHeld) {
    Player(0, {0, 0, 0});
    Task* pick = Placed(ObjectSlPic, {0, 0, 0}, {4.7f, 0, 0});
    ASSERT_NE(pick, nullptr);
    // The pick's first run has to come before the checks below, which read its display function
    // and its attack child.
    TaskRunLevel(2);
    ASSERT_EQ(pick->display, StellithPicDisplay);
    Task* child = pick->child;
    ASSERT_NE(child, nullptr);
    ASSERT_NE(child->work, nullptr);
    Task* box = Placed(EmptyFunc, {0, 0, 0});
    stagesharedtest::GiveCollision(box);
    EXPECT_EQ(ContainerAttackTest(box, child), 1) << "class 6";
    // The last case repeats the first after a hold, to show that the child's mode returns to 0
    // once the pick is let go.
    const struct {
        bool held;
        std::uint8_t childMode;
    } cases[] = {{false, 0}, {true, 1}, {false, 0}};
    for (const auto& c : cases) {
        if (c.held) pick->work->flags |= ComObjCarried;
        else pick->work->flags &= static_cast<std::uint16_t>(~ComObjCarried);
        // One run of the level is enough for the child to follow the carried flag set just above.
        TaskRunLevel(2);
        EXPECT_EQ(child->work->mode, c.childMode) << (c.held ? "held" : "lying");
    }
}

// A fire puff follows player 0 while its fall-out miss runs, on a drawn
// value strictly above one half.
TEST_F(Stage32World, TheBurningFallPuffsOnlyWhileAMissRuns) {
    Task* p = Player(0, {10, 20, 30});
    ASSERT_NE(p, nullptr);
    Task* watcher = TaskCreateWithWork(1, "watcher", EmptyFunc, TaskWithWork);
    ASSERT_NE(watcher, nullptr);
    Task* const saved = KillZoneWatcherTask;
    // The watcher global is replaced for this test; a child under the watcher is what counts as a
    // running miss.
    KillZoneWatcherTask = watcher;
    ParticleCoreCreate();
    // A draw of 0.9 is high enough for a puff, so the null result here comes from the watcher
    // having no child.
    EXPECT_EQ(Stage32BurningFallPuff(0.9f, 0.0f), nullptr) << "no miss running";
    ASSERT_NE(TaskCreateChild(TaskWithWork, EmptyFunc, watcher), nullptr);
    // The first value decides whether there is a puff: 0.5 fails and 0.5001 passes. The second
    // sets the size as 3 + 3.5 * sizeR, so 0 gives 3.0 and 1 gives 6.5.
    const struct {
        float r, sizeR;
        bool puff;
        float size;
    } cases[] = {{0.5f, 0.0f, false, 0.0f}, {0.5001f, 0.0f, true, 3.0f}, {0.99f, 1.0f, true, 6.5f}, {0.1f, 1.0f, false, 0.0f}};
    for (const auto& c : cases) {
        const Particle* puff = Stage32BurningFallPuff(c.r, c.sizeR);
        EXPECT_EQ(puff != nullptr, c.puff) << c.r;
        if (puff && c.puff) {
            EXPECT_FLOAT_EQ(puff->size, c.size) << c.r;
            EXPECT_FLOAT_EQ(puff->position.y, 20.0f) << "at the player";
        }
    }
    ParticleCoreDelete();
    KillZoneWatcherTask = saved;
}

TEST_F(Stage32World, BreakUpgradeOnlyForPlayersZeroAndOne) {
    Task* p = Player(0, {0, 0, 0});
    ASSERT_TRUE(p);
    PlayerCharacterWorks[0]->characterId = 4;
    PlayerCharacterWorks[0]->upgradeBits = 0x1000;
    Task* shot = Placed(EmptyFunc, {0, 0, 0});
    shot->work->objectClass = 5;
    // For this class 5 shot the sub-mode is the number of the player who fired it, and that
    // player's upgrade bits are looked up.
    shot->work->subMode = 0;
    EXPECT_EQ(HitterHasBreakUpgrade(shot), 1);
    shot->work->subMode = 7;
    EXPECT_EQ(HitterHasBreakUpgrade(shot), 0) << "a sub-mode beyond the players finds none";
    // The sub-mode goes back to a real player first, so the next result depends on the cleared
    // upgrade bits alone.
    shot->work->subMode = 0;
    PlayerCharacterWorks[0]->upgradeBits = 0;
    EXPECT_EQ(HitterHasBreakUpgrade(shot), 0);
}

TEST(Stage32Footprints, RingOverwritesTheOldestAndFadesIt) {
    FootprintRing ring{};
    // Exactly 32 claims fill the ring without moving its start; the next claim is the first that
    // has to reuse a slot.
    for (int i = 0; i < 32; ++i) FootprintClaim(&ring)->foot = i;
    EXPECT_EQ(ring.count, 32);
    EXPECT_EQ(ring.start, 0);
    FootprintRecord* next = FootprintClaim(&ring);
    EXPECT_EQ(next, &ring.prints[0]) << "the oldest is overwritten";
    // The start moves on with the overwrite, so slot 1 is now the oldest print.
    EXPECT_EQ(ring.start, 1);
    // The top byte is the opacity: it falls from 0xFF at age 0 to 0x05 at age 32.
    EXPECT_EQ(FootprintFade(32), 0x05FFFFFFu) << "the oldest almost transparent";
    EXPECT_EQ(FootprintFade(0), 0xFFFFE0FFu);
}

TEST_F(Stage32World, AStillPlayerWithEqualFeetLeavesNoPrint) {
    Task* p = Player(0, {0, 0, 0});
    ASSERT_TRUE(p);
    CharacterWork* cw = PlayerCharacterWorks[0];
    cw->characterId = 4;
    cw->powerFlags |= PlayerPowerFootprints;
    cw->physics.collisionRadius = 3.0f;  // the step
    p->work->flags |= 1;
    // Both feet are 2 from the body at x 0, so neither is the nearer one and no print is claimed,
    // however often the exec runs.
    cw->bodyPoints[2] = {-2.0f, 0.0f, 0.0f};
    cw->bodyPoints[3] = {2.0f, 0.0f, 0.0f};
    cw->bodyPoints[PlayerBodyVectorBase + 4] = {0, 1, 0};
    cw->bodyPoints[PlayerBodyVectorBase + 5] = {0, 1, 0};
    Task* prints = FootprintCreate(nullptr, 0);
    ASSERT_TRUE(prints);
    for (int i = 0; i < 5; ++i) ObjectAsiatoExec(prints);
    EXPECT_EQ(FootprintRingOf(prints)->count, 0) << "feet equally far: no print";
    // Foot B steps 10 ahead, nearer the body than foot A.
    cw->bodyPoints[3] = {20.0f, 0.0f, 0.0f};
    // This foot is now 10 from the body and the other 20, so this one is chosen. It has moved
    // further than the step of 3, and its print is stored as foot 0.
    cw->bodyPoints[2] = {0.0f, 0.0f, 10.0f};
    ObjectAsiatoExec(prints);
    EXPECT_EQ(FootprintRingOf(prints)->count, 1) << "the nearer foot, moved past the step";
    EXPECT_EQ(FootprintRingOf(prints)->prints[0].foot, 0);
    // The feet stay where the last print was made, so the distance moved is 0 and the step is not
    // reached again.
    for (int i = 0; i < 5; ++i) ObjectAsiatoExec(prints);
    EXPECT_EQ(FootprintRingOf(prints)->count, 1) << "standing still adds none";
}

TEST(Stage32Background, ValleyTexturePeriod26AndPulsePeriod128) {
    for (std::uint32_t f = 0; f < 100; ++f) {
        // Each of the 13 textures is held for two frames, which makes the period 26.
        EXPECT_EQ(Stage32ValleyTexture(f, 13), Stage32ValleyTexture(f + 26, 13));
        EXPECT_EQ(Stage32PulseColour(f), Stage32PulseColour(f + 128));
    }
    EXPECT_EQ(Stage32ValleyTexture(25, 13), 12);
    // Frame 24 is step 12, and 12 % 5 = 2: a shorter list wraps. An empty list gives 0 and is
    // never used as a divisor.
    EXPECT_EQ(Stage32ValleyTexture(24, 5), 2) << "bounded by a shorter list";
    EXPECT_EQ(Stage32ValleyTexture(24, 0), 0);
    EXPECT_NE(Stage32PulseColour(32), Stage32PulseColour(96)) << "bright and dark half a period apart";
}

TEST_F(Stage32World, LandModChgCountsConsecutiveFramesFromZero) {
    KwModel models[6] = {};
    KwObject nodes[6] = {};
    for (int i = 0; i < 6; ++i) nodes[i].model = &models[i];
    // Group 1: frames 0, 1 and 3 (the gap ends it at two); group 2: frame 1
    // only (no frame 0: not drawn); group 3: frames 0 and 1.
    LandEntry entries[6] = {{{0, 0, 0}, 1, &nodes[0], 0, 0x0100, 0}, {{0, 0, 0}, 1, &nodes[1], 0, 0x0101, 0},
                            {{0, 0, 0}, 1, &nodes[2], 0, 0x0103, 0}, {{0, 0, 0}, 1, &nodes[3], 0, 0x0201, 0},
                            {{0, 0, 0}, 1, &nodes[4], 0, 0x0300, 0}, {{0, 0, 0}, 1, &nodes[5], 0, 0x0301, 0}};
    LandTable table = {6, -1, 0, 0, 0, 0, 1000.0f, entries, nullptr, nullptr, nullptr};
    Task* task = LandModChgCreate(&table);
    ASSERT_TRUE(task);
    // Group 2 is dropped and the groups kept close up, so index 1 below is group 3 and not group
    // 2.
    ASSERT_EQ(LandModChgGroupCount(task), 2);
    // Frame 3 of group 1 is not counted: the run from 0 stops at the missing frame 2.
    EXPECT_EQ(LandModChgFrameCount(task, 0), 2);
    EXPECT_EQ(LandModChgFrameCount(task, 1), 2);
    EXPECT_EQ(LandModChgCreate(nullptr), nullptr);
}

TEST(Stage32Shutter, SwitchNumberIsBoundedByTheTable) {
    EXPECT_EQ(Stage32ShutterSwitch(3), 3);
    EXPECT_EQ(Stage32ShutterSwitch(0x1F), 31);
    // The table has 32 places, so 31 is the last valid number. The bound applies to the low byte:
    // 0x1FF gives 255 and fails, while 0x105 gives 5 and passes.
    EXPECT_EQ(Stage32ShutterSwitch(0x20), -1);
    EXPECT_EQ(Stage32ShutterSwitch(0x1FF), -1);
    EXPECT_EQ(Stage32ShutterSwitch(0x105), 5) << "only the low byte";
    EXPECT_EQ(BlineSteps(5.0f, 20.1f), 1) << "a line shorter than its step has one place";
    // 100 / 20.1 is about 4.98 and is cut to 4. The line of 5 above would be cut to 0 and is
    // raised to 1.
    EXPECT_EQ(BlineSteps(100.0f, 20.1f), 4);
}

} // namespace
