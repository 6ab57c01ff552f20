// Stage 23: the clip task's areas and the ambience region, the sand sets of
// an area, the fragments' tint, the scaffold stacks' counts, wreck, fall and
// saved state, the turning cube's roll, the pillars' segment groups and their
// charges, the derrick's frame, the guard windows of the crate and the wall,
// the pot that stays gone and the fence's span.
#include "src/Camera/Camera.h"
#include "src/Enemy/Enemy.h"
#include "src/score/Score.h"
#include "src/OBJECT/ObjectFramework.h"
#include "src/StageModule/StageModule.h"
#include "src/c_colli/Collision.h"
#include "src/land/Land.h"
#include "src/main_gc/GameMemory.h"
#include "src/misc/GameGlobals.h"
#include "src/player/Player.h"
#include "src/player/PlayerCore.h"
#include "src/set/SetObject.h"
#include "src/Kwutil/KwMotion.h"
#include "src/stg23_Cloakrin/CloakrinInternal.h"
#include "src/stg23_Cloakrin/Stage23.h"
#include "src/task/Task.h"
#include "tests/support/PlayerSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace cloakrintest {
namespace {

// One blank SetEntry for each slot of SetStatusTable, so that slot k pairs with entry k. The
// vector gets its size once and is only cleared in place, which keeps the entry pointers that
// Placed stores in the statuses valid from test to test.
std::vector<SetEntry>& Entries() {
    static std::vector<SetEntry> entries(SetStatusTableSize);
    return entries;
}

// Runs before and after each test of the fixture, so neither a leftover task nor a saved state can
// reach the next one. The tasks go before the status table is blanked, because a placed task
// points at its status through setStatus.
void ResetWorld() {
    WorldConnect();
    SetObjectKill();
    TaskFreeAll();
    MemDeferredRelease(1);
    LandBuffersFree();
    PlayerSystemInit();
    ColliStageInit();
    StageParticleCoreEnd();
    GameFreeze = 0;
    TwoPlayerMode = 0;
    CameraTaskWorkPtr = nullptr;
    for (SetStatus& s : SetStatusTable) s = {};
    for (SetEntry& e : Entries()) e = {};
    // Two tests wait for a shake to show up in these fields; one left over from an earlier test
    // would let them pass without any wreck.
    CameraBlocks[0].shakeMode = 0;
    CameraBlocks[0].shakeTimer = 0;
    CameraBlocks[0].shakeAmplitude = 0.0f;
}

class Cloakrin : public ::testing::Test {
protected:
    // ResetWorld frees the land buffers, so they have to be allocated after it. TearDown leaves
    // them freed.
    void SetUp() override {
        ResetWorld();
        LandBuffersAlloc();
    }
    void TearDown() override { ResetWorld(); }
};

// A placed object with placement status k that the range test never ends.
Task* Placed(TaskFunc init, int k, const TaskVector& at, std::int32_t rx = 0, std::int32_t ry = 0,
             std::int32_t rz = 0, const TaskVector& scale = {0, 0, 0}, std::uint8_t areas = TaskWithWork) {
    Task* t = TaskCreateWithWork(2, "stg23 object", init, areas);
    if (!t) return nullptr;
    // A negative k gives an object without a placement status. Otherwise k must lie below
    // SetStatusTableSize, which is not checked here.
    if (k >= 0) {
        SetStatus& s = SetStatusTable[k];
        // The saved state is left alone on purpose: a test can place a second object on the same k
        // and see what it makes of the state the first one stored, or write the state itself
        // before the first update.
        s.flags = SetStatusActive | SetStatusAlive | SetStatusKeepAlive;
        s.entry = &Entries()[static_cast<std::size_t>(k)];
        s.task = t;
        t->setStatus = &s;
    }
    t->work->position = at;
    t->work->scale = scale;
    t->work->rotation[0] = rx;
    t->work->rotation[1] = ry;
    t->work->rotation[2] = rz;
    return t;
}

// Runs whole updates, children included, and lets go of deferred memory after each. GameFrameCount
// does not move here, so a test of something that follows it has to advance it as well.
void Updates(int updates) {
    for (int i = 0; i < updates; ++i) {
        TaskRunLevels();
        MemDeferredRelease(0);
    }
}

// A collision hit from a task of the class this frame.
Task* HitBy(Task* target, std::uint8_t objectClass) {
    // The hit is written straight into the target's collision record, so positions and shapes do
    // not matter. The target must already have collision work, and the hitter stays in the task
    // system until the world is reset.
    Task* other = TaskCreateWithWork(2, "hitter", EmptyFunc, TaskWithWork);
    // Static, so the pointer handed to ColliInit stays valid after this function returns.
    static const CollisionShape ball = {0, ColliFormSphere, 0x77, 0, 0, {0, 0, 0}, 3.0f, 0, 0, 0, 0, 0, 0};
    ColliInit(other, &ball, 1, 3);
    other->work->objectClass = objectClass;
    target->work->collision->flags |= ColliRecTouched;
    target->work->collision->lastOther = other->work->collision;
    return other;
}

// One exec of the object, hit this frame by a task of the class (0: no hit).
void Frame(Task* task, std::uint8_t hitClass) {
    if (hitClass) HitBy(task, hitClass);
    // Calls exec directly instead of running the levels, so just this task advances and one Frame
    // is exactly one step of its guard counter.
    task->exec(task);
    // The exec may have dropped the work or the collision, as a broken object can, so both are
    // looked up again. Clearing the hit afterwards keeps it from counting again in the next Frame.
    if (task->work && task->work->collision) {
        task->work->collision->flags &= static_cast<std::uint16_t>(~ColliRecTouched);
        task->work->collision->lastOther = nullptr;
    }
}

// The points come in pairs on either side of a border. At x 0 and z 0, y 499 still gives 0x2 and y
// 500 gives 0x40, while 1229 gives 0x800 and 1230 gives 0x1000, so a height border belongs to the
// upper area. At height 850, x -3951 and -3950 part 0x200 from 0x400 in the same way.
TEST(CloakrinArea, HeightsThenPlacesThenTheCorner) {
    struct Case {
        float x, y, z;
        std::uint32_t mask;
    };
    const Case cases[] = {
        {0, 0, 0, 0x2},          {0, 0, -2050, 0x4},       {0, 0, -3400, 0x8},       {-1050, 0, 0, 0x8},
        {-1640, 0, 0, 0x10},     {-3940, 0, 0, 0x20},      {0, 499, 0, 0x2},         {0, 500, 0, 0x40},
        {0, 500, -3820, 0x80},   {0, 500, -4620, 0x100},   {-3951, 850, 0, 0x200},   {-3950, 850, 0, 0x400},
        {-3180, 850, 0, 0x800},  {0, 1229, 0, 0x800},      {0, 1230, 0, 0x1000},     {-3500, 600, -4800, 0x2000},
        {-3750, 600, -5150, 0x100}, {-3750, 600, -5100, 0x2000}, {-3500, 549, -4800, 0x100}, {-3180, 600, -4800, 0x100},
    };
    for (const Case& c : cases) EXPECT_EQ(CloakrinAreaMask(c.x, c.y, c.z), c.mask) << c.x << ", " << c.y << ", " << c.z;
}

TEST(CloakrinArea, TheAmbienceRegionsEdges) {
    EXPECT_TRUE(CloakrinAmbienceAt(-3000, 600, -5300));
    EXPECT_FALSE(CloakrinAmbienceAt(-3000, 499, -5300));
    EXPECT_FALSE(CloakrinAmbienceAt(-3000, 600, -5750)) << "the far edge is strict";
    EXPECT_FALSE(CloakrinAmbienceAt(-3000, 600, -5195));
    EXPECT_TRUE(CloakrinAmbienceAt(-3800, 600, -3230)) << "the open strip reaches z -3230";
    EXPECT_FALSE(CloakrinAmbienceAt(-3800, 600, -3229));
    // At this x the limit lies on the other side: z -4599 is in and the smaller -4600 is out,
    // while at x -3800 it is the larger z that falls out.
    EXPECT_TRUE(CloakrinAmbienceAt(-4000, 600, -4599));
    EXPECT_FALSE(CloakrinAmbienceAt(-4000, 600, -4600));
    EXPECT_TRUE(CloakrinAmbienceAt(-3750, 600, -5106));
    EXPECT_FALSE(CloakrinAmbienceAt(-3750, 600, -5105));
    EXPECT_TRUE(CloakrinAmbienceAt(-3500, 600, -5196));
}

TEST(CloakrinArea, SandSetsByArea) {
    // One bit for each set: 0x13 is bits 0, 1 and 4, and 0x84 below is bits 2 and 7.
    EXPECT_EQ(CloakrinSandSets(0x400), 0x13u) << "S1, S2 and the far S3";
    EXPECT_EQ(CloakrinSandSets(0x2000), 0x20u) << "one row of two S3 copies";
    EXPECT_EQ(CloakrinSandSets(0x2), 0x40u);
    EXPECT_EQ(CloakrinSandSets(0x10), 0x84u);
    EXPECT_EQ(CloakrinSandTexture(0), 0u);
    EXPECT_EQ(CloakrinSandTexture(2), 1u) << "one sand frame every two frames";
    // Frame 64 is 32 textures on and shows the first one again, so the length of the sand cycle
    // divides 32.
    EXPECT_EQ(CloakrinSandTexture(64), 0u);
}

TEST(CloakrinModels, EveryStartTintsTheFragmentsOnce) {
    KwModel* m = CloakrinCnk(CnCnkFragment0);
    const std::uint32_t word = 2 + 3;  // the first vertex's colour
    CloakrinTintModels();
    // The colour after the first start is the reference. A tint worked out from the already tinted
    // colour would change it again on the second start.
    const std::uint32_t once = m->vertexList[word];
    CloakrinTintModels();
    EXPECT_EQ(m->vertexList[word], once) << "tinted from the colours as built, not again";
    // The equality above would also hold for a tint that does nothing; this check rules that out.
    EXPECT_NE(once, 0xFFC8B490u);
    EXPECT_EQ(once >> 24, 0xFFu);
    // Fragment counts stay within their tables.
    for (int t = 0; t < CnFragmentsCount; ++t) {
        int n = -1;
        ASSERT_NE(CloakrinFragments(static_cast<CnFragmentsId>(t), &n), nullptr);
        EXPECT_GE(n, 3);
        EXPECT_LE(n, 11);
    }
    int n = -1;
    // An id past the last table gives null and a count of 0, so a caller that loops over the count
    // does nothing. Starting n at -1 shows that the count really is written.
    EXPECT_EQ(CloakrinFragments(CnFragmentsCount, &n), nullptr);
    EXPECT_EQ(n, 0);
}

// The results fit the whole part of the magnitude, wrapped at 8, plus one: 7 gives 8 blocks, 9
// wraps to 1 and gives 2, and -2.5 is cut to 2 and gives 3.
TEST(CloakrinDai, BlockCountsFromScaleZ) {
    EXPECT_EQ(CnDaiBlockCount(0.0f), 1);
    EXPECT_EQ(CnDaiBlockCount(7.0f), 8);
    EXPECT_EQ(CnDaiBlockCount(9.0f), 2);
    EXPECT_EQ(CnDaiBlockCount(-2.5f), 3);
}

TEST_F(Cloakrin, AWreckedBlockDropsTheBlocksAboveOntoItsRubble) {
    ASSERT_NE(odytest::MakePlayer(0), nullptr);
    PlayerTaskWorks[0]->position = {0, 0, 0};
    // Scale z 2 makes a stack of three blocks, 45 apart, and the stack keeps that count in its
    // work id.
    Task* stack = Placed(ObjectCnDai, 5, {0, 0, 0}, 0, 0, 0, {0, 0, 2.0f});
    Updates(3);
    ASSERT_EQ(stack->work->id, 3);
    Task* b0 = CnDaiBlock(stack, 0);
    Task* b1 = CnDaiBlock(stack, 1);
    Task* b2 = CnDaiBlock(stack, 2);
    ASSERT_TRUE(b0 && b1 && b2);
    EXPECT_FLOAT_EQ(b1->work->position.y, 45.0f);
    EXPECT_FLOAT_EQ(b2->work->position.y, 90.0f);
    // One target lost: the block blinks and stands.
    ASSERT_NE(CnDaiTarget(b0, 1), nullptr);
    CnDaiTarget(b0, 1)->work->flags |= 4;
    Updates(40);
    // The block's subMode is a mask of its lost targets. Target 1 sets bit 1, so the value is 2,
    // and the block is wrecked only when both bits are set.
    EXPECT_EQ(b0->work->subMode, 2);
    EXPECT_EQ(b0->work->timer, 0);
    EXPECT_NE(CnDaiTint(b0), 0xFFFFFFFFu) << "blinking grey";
    // The second wrecks it.
    ASSERT_NE(CnDaiTarget(b0, 0), nullptr);
    CnDaiTarget(b0, 0)->work->flags |= 4;
    Updates(2);
    EXPECT_EQ(b0->work->timer, 1);
    bool bounced = false, shaken = false;
    float lowest = 45.0f;
    // Stepped one update at a time, because the bounce and the shake are passing states that would
    // be over by the end of a single long run.
    for (int i = 0; i < 200; ++i) {
        Updates(1);
        lowest = std::min(lowest, b1->work->position.y);
        bounced = bounced || b1->work->mode == 2;
        shaken = shaken || CameraBlocks[0].shakeMode == 1;
    }
    EXPECT_TRUE(bounced);
    EXPECT_TRUE(shaken);
    EXPECT_FLOAT_EQ(lowest, CnDaiWreckedHeight) << "never below the rubble";
    EXPECT_FLOAT_EQ(b1->work->position.y, 15.0f);
    // Block 0 shrinks from 45 to 15, so everything above it comes down by the same 30: block 1
    // from 45 to 15 and block 2 from 90 to 60.
    EXPECT_FLOAT_EQ(b2->work->position.y, 60.0f) << "fell by 30";
    EXPECT_EQ(b1->work->mode, 0);
    // Both target bits of block 0 are set and no others, since the blocks that fell came down
    // whole.
    EXPECT_EQ(SetStatusTable[5].state, 3) << "block 0 saved wrecked";
}

TEST_F(Cloakrin, AStackComesBackWithItsLowerRubbleOnly) {
    Task* stack = Placed(ObjectCnDai, 6, {0, 0, 0}, 0, 0, 0, {0, 0, 5.0f});
    // The state holds two bits for each block, block 0 lowest, one bit for each target. It is
    // written before the first update, so the stack reads it as it starts.
    SetStatusTable[6].state = (3 << 2) | (3 << 6) | (1 << 0);  // blocks 1 and 3 wrecked, block 0 half shot
    Updates(2);
    ASSERT_EQ(stack->work->id, 6);
    EXPECT_EQ(CnDaiBlock(stack, 1)->work->timer, 1);
    EXPECT_EQ(CnDaiBlock(stack, 3)->work->timer, 1);
    EXPECT_EQ(CnDaiTarget(CnDaiBlock(stack, 1), 0), nullptr) << "rubble has no targets";
    EXPECT_EQ(CnDaiBlock(stack, 0)->work->timer, 0) << "half shot comes back standing";
    // Bit 0 stands for target 0, so that one stays gone while target 1 is hung again.
    EXPECT_EQ(CnDaiTarget(CnDaiBlock(stack, 0), 0), nullptr);
    EXPECT_NE(CnDaiTarget(CnDaiBlock(stack, 0), 1), nullptr);
    EXPECT_FLOAT_EQ(CnDaiBlock(stack, 2)->work->position.y, 45.0f + 15.0f);
    // Each block rests on the sum of those below it. Under block 4 stand two whole ones at 45 and
    // two of rubble at 15, which makes 120; block 5 adds one more whole block for 165.
    EXPECT_FLOAT_EQ(CnDaiBlock(stack, 4)->work->position.y, 2 * 45.0f + 2 * 15.0f);
    EXPECT_FLOAT_EQ(CnDaiBlock(stack, 5)->work->position.y, 3 * 45.0f + 2 * 15.0f);
}

TEST(CloakrinKaiten, AStandingPlayerSquaresTheRollToTheNearestQuarterTurn) {
    // The two starts lie on either side of the half-way mark 0x2000 between 0 and 0x4000, so one
    // has to climb to the quarter turn and the other sink to level.
    Angle up = static_cast<Angle>(0x3000), down = static_cast<Angle>(0x1FFF);
    for (int i = 0; i < 400; ++i) {
        up = CnKaitenRoll(up, 0x100, true, false);
        down = CnKaitenRoll(down, 0x100, true, false);
    }
    EXPECT_NEAR(static_cast<std::uint16_t>(up), 0x4000, 40);
    // Read as signed, because a roll just short of 0 would look like nearly a full turn when read
    // as unsigned.
    EXPECT_NEAR(static_cast<std::int16_t>(down), 0, 40);
    EXPECT_GT(static_cast<std::uint16_t>(CnKaitenRoll(0x3000, 0x100, true, false)), 0x3000) << "one step toward it";
    EXPECT_EQ(CnKaitenRoll(0x1234, 0x100, false, true), 0x1234) << "held while standing level";
    EXPECT_EQ(CnKaitenRoll(0x1234, 0, false, false), 0x1234) << "no roll step, no roll";
    // At a quarter turn the roll advances by a quarter of its step, 4 out of 0x10. The same share
    // of the 0x400 in the next check would be 0x100, and lying flat has to beat that.
    EXPECT_EQ(CnKaitenRoll(0x4000, 0x10, false, false), 0x4004) << "slowest at a quarter turn";
    EXPECT_GT(CnKaitenRoll(0, 0x400, false, false), 0x100) << "fastest lying flat";
}

TEST_F(Cloakrin, ACubeRestsOnItsPhaseWithoutSpeedAndCarriesAlongItsPath) {
    Task* still = Placed(ObjectCnKaiten, 3, {100, 40, 0}, 0, 0x4000, 0, {0, 0, 40.0f},
                         TaskWithWork | TaskWithExtraWork | TaskWithAuxWork);
    Updates(2);
    // A copy taken once the cube has settled on its path. The speed comes from rotation x, which
    // is 0 here and 0x10 for the moving cube below.
    const TaskVector a = still->work->position;
    Updates(30);
    EXPECT_FLOAT_EQ(still->work->position.x, a.x);
    EXPECT_FLOAT_EQ(still->work->position.z, a.z);
    EXPECT_EQ(still->work->objectClass, CnKaitenClass);
    EXPECT_NE(reinterpret_cast<MovableLandSlot*>(still->velocityWork), nullptr) << "dynamic land";
    Task* moving = Placed(ObjectCnKaiten, 4, {300, 40, 0}, 0x10, 0x4000, 0, {0, 0, 40.0f},
                          TaskWithWork | TaskWithExtraWork | TaskWithAuxWork);
    ASSERT_NE(odytest::MakePlayer(0), nullptr);
    PlayerTaskWorks[0]->position = {300, 65, 0};
    Updates(2);
    const float x0 = moving->work->position.x;
    // The path follows the game's frame counter.
    const std::uint32_t frames = GameFrameCount;
    for (int i = 0; i < 20; ++i) {
        ++GameFrameCount;
        Updates(1);
    }
    // ResetWorld does not touch the frame counter, so it is put back here for the tests that
    // follow.
    GameFrameCount = frames;
    EXPECT_GT(std::fabs(moving->work->position.x - x0), 1.0f) << "swings along x (heading 0x4000)";
    EXPECT_FLOAT_EQ(moving->work->position.z, 0.0f);
}

// Three heights, 100 apart. Scales of 7 and -4 still land on one of them, so a large or negative
// scale z is accepted.
TEST(CloakrinKoteidai, HeightsByKind) {
    EXPECT_FLOAT_EQ(CnKoteidaiHeight(0.0f), 10.0f);
    EXPECT_FLOAT_EQ(CnKoteidaiHeight(7.0f), 110.0f);
    EXPECT_FLOAT_EQ(CnKoteidaiHeight(-4.0f), 210.0f);
}

TEST(CloakrinHashira, GroupCounts) {
    std::uint8_t types[CnHashiraMaxSegments] = {};
    // Each hex digit is a count, read from the lowest digit up, for type 0 and type 1 in turn.
    // 0x0203 is three of type 0, none of type 1, two of type 0 and none of type 1, so all five are
    // type 0.
    ASSERT_EQ(CnHashiraTypes(0x0203, types), 5);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(types[i], 0) << i;
    ASSERT_EQ(CnHashiraTypes(0x1111, types), 4);
    EXPECT_EQ(types[0], 0);
    EXPECT_EQ(types[1], 1);
    EXPECT_EQ(types[2], 0);
    EXPECT_EQ(types[3], 1);
    // Four digits of 15 make exactly 60, so the largest value just fits the array. A null array
    // asks for the count alone.
    EXPECT_EQ(CnHashiraTypes(0xFFFF, nullptr), CnHashiraMaxSegments) << "at most sixty";
    const KwVector turned = CnHashiraChargeOffset(0, 0x4000);
    EXPECT_NEAR(turned.x, 25.0f, 0.01f);
    EXPECT_NEAR(turned.z, -15.0f, 0.01f);
    EXPECT_FLOAT_EQ(turned.y, 35.0f);
}

TEST_F(Cloakrin, ThreeChargesBurstABlockAndTheSlabAboveDrops) {
    ASSERT_NE(odytest::MakePlayer(0), nullptr);
    PlayerTaskWorks[0]->position = {0, 0, 300};
    // Rotation z carries the group digits, so 0x1111 builds block, slab, block, slab.
    Task* pillar = Placed(ObjectCnHashira, 7, {0, 0, 0}, 0, 0, 0x1111);
    Updates(3);
    ASSERT_EQ(pillar->work->id, 4);
    Task* block = CnHashiraSegment(pillar, 0);
    Task* slab = CnHashiraSegment(pillar, 1);
    ASSERT_TRUE(block && slab);
    EXPECT_FLOAT_EQ(slab->work->position.y, 50.0f);
    EXPECT_NE(slab->velocityWork, nullptr) << "the slab is land";
    // Two charges leave the block standing.
    for (int c = 0; c < 2; ++c) {
        ASSERT_NE(CnHashiraCharge(block, c), nullptr) << c;
        CnHashiraCharge(block, c)->work->flags |= 4;
        EnemyWorkOf(CnHashiraCharge(block, c))->attackerPlayer = 0;
    }
    Updates(3);
    // Bits 0 and 1 for the two lost charges. The timer stays 0 until the third bit joins them.
    EXPECT_EQ(block->work->subMode, 3);
    EXPECT_EQ(block->work->timer, 0);
    // The third, set off by a blast, bursts it.
    Task* third = CnHashiraCharge(block, 2);
    ASSERT_NE(third, nullptr);
    // The first two charges were marked as shot through their flags; this one goes through its own
    // hit test with the blast's class, so both ways of losing a charge are covered.
    Frame(third, CloakrinBlastClass);
    Updates(2);
    EXPECT_EQ(block->work->timer, 1);
    bool shaken = false, moved = false;
    for (int i = 0; i < 200; ++i) {
        Updates(1);
        shaken = shaken || CameraBlocks[0].shakeTimer == 3;
        moved = moved || CnHashiraMotion(slab) >= 36.0f;
    }
    EXPECT_TRUE(shaken);
    EXPECT_TRUE(moved) << "its motion from frame 36";
    EXPECT_FLOAT_EQ(slab->work->position.y, 0.0f) << "dropped by 50";
    EXPECT_FLOAT_EQ(CnHashiraSegment(pillar, 3)->work->position.y, 100.0f);
    EXPECT_FLOAT_EQ(CnHashiraMotion(slab), 0.0f) << "the motion ends at 60";
    // The land node has to come down with the slab, or a player would go on standing at the old
    // height of 50.
    EXPECT_FLOAT_EQ(reinterpret_cast<MovableLandSlot*>(slab->velocityWork)->node.position.y, 0.0f);
    EXPECT_EQ(SetStatusTable[7].state, 1);
}

// The next frame is the old one plus the speed plus 1, wrapped into 0..99. 10 at speed 150 gives
// 161 and so 61, 2 at -5 gives -2 and so 98, and speed -1 stands still.
TEST(CloakrinOil, FramesWrapBothWays) {
    EXPECT_EQ(CnOilNextFrame(10, 1.0f), 12);
    EXPECT_EQ(CnOilNextFrame(10, -1.0f), 10);
    EXPECT_EQ(CnOilNextFrame(10, 150.0f), 61);
    EXPECT_EQ(CnOilNextFrame(99, 300.0f), 0);
    EXPECT_EQ(CnOilNextFrame(2, -5.0f), 98) << "backward wraps into 0..99";
    EXPECT_EQ(CnOilNextFrame(0, -250.0f), 51);
}

TEST_F(Cloakrin, TheCrateCountsOneShotPerGuardWindow) {
    Task* block = Placed(ObjectCnBlock, 8, {0, 0, 0});
    Updates(1);
    Frame(block, CloakrinShotClass);
    Frame(block, 0);
    EXPECT_EQ(block->work->mode, 1);
    // Shots in each of the next 30 frames do not count.
    for (int i = 0; i < 29; ++i) Frame(block, CloakrinShotClass);
    Frame(block, 0);
    EXPECT_EQ(block->work->mode, 1);
    Frame(block, CloakrinShotClass);
    Frame(block, 0);
    EXPECT_EQ(block->work->mode, 2);
    EXPECT_EQ(SetStatusTable[8].state, 2);
    // Anything but a walker shot leaves it as it is.
    for (int i = 0; i < 30; ++i) Frame(block, 0);
    Frame(block, 2);
    Frame(block, 0);
    EXPECT_EQ(block->work->mode, 2);
    Frame(block, CloakrinShotClass);
    Frame(block, 0);
    EXPECT_EQ(block->work->mode, 3);
    // Spawned again it is gone.
    Task* again = Placed(ObjectCnBlock, 8, {0, 0, 0});
    Updates(1);
    // The new crate shares slot 8, and Placed kept its saved state, so it goes straight to mode 3.
    EXPECT_EQ(again->work->mode, 3);
}

TEST_F(Cloakrin, TheWallStopsBeingLandAtItsThirdHit) {
    Task* wall = Placed(ObjectCnWall, 9, {0, 0, 0});
    Updates(1);
    ASSERT_NE(CnWallSlot(wall), nullptr);
    for (int hit = 1; hit <= 3; ++hit) {
        Frame(wall, CloakrinShotClass);
        Frame(wall, 0);
        EXPECT_EQ(wall->work->mode, hit);
        // The window is only probed while the wall stands. HitBy reads the target's collision
        // without a check, and a broken wall need not have one.
        if (hit == 3) break;
        // With the empty frame after the hit, these nine shots fill the ten guarded frames.
        for (int i = 0; i < 9; ++i) Frame(wall, CloakrinShotClass);
        Frame(wall, 0);
        EXPECT_EQ(wall->work->mode, hit) << "guarded for 10 frames";
    }
    EXPECT_EQ(CnWallSlot(wall), nullptr) << "no land from the break on";
    EXPECT_EQ(SetStatusTable[9].state, 3);
    Task* again = Placed(ObjectCnWall, 9, {0, 0, 0});
    Updates(1);
    EXPECT_EQ(CnWallSlot(again), nullptr);
    EXPECT_EQ(again->work->collision, nullptr);
}

TEST_F(Cloakrin, APotBrokenOnceStaysGone) {
    Task* pot = Placed(ObjectCnTsubo, 10, {0, 0, 0});
    Updates(1);
    Frame(pot, 2);
    EXPECT_EQ(pot->work->mode, 0) << "only walker shots";
    Frame(pot, CloakrinShotClass);
    // The check reads the placement and not the pot, whose task may already be on its way out.
    EXPECT_FALSE(SetStatusTable[10].flags & SetStatusActive);
    EXPECT_FALSE(SetStatusTable[10].flags & SetStatusAlive);
}

TEST(CloakrinFence, SpansByPanelCount) {
    struct Case {
        float n, centre, half;
    };
    // Panels are 50 wide and the first is centred on the origin. Three of them cover -25 to 125,
    // so the centre is 50 and the half width 75; -3 mirrors that, and 0, 1 and -1 all stand for a
    // single panel.
    for (const Case& c : {Case{3, 50, 75}, Case{-3, -50, 75}, Case{0, 0, 25}, Case{1, 0, 25}, Case{-1, 0, 25}}) {
        float centre = -1, half = -1;
        CnFenceSpan(c.n, &centre, &half);
        EXPECT_FLOAT_EQ(centre, c.centre) << c.n;
        EXPECT_FLOAT_EQ(half, c.half) << c.n;
    }
    EXPECT_EQ(CnFlagModel(0, 10, 85), 5);
    // Half of 140 is 70, plus the phase of 10 makes 80, and 80 less 74 leaves model 6.
    EXPECT_EQ(CnFlagModel(1, 10, 140), 6) << "half speed in a 74-model book";
}

} // namespace
} // namespace cloakrintest

namespace {
// The angles a motion gives the node at `index` of a tree walked depth first.
std::array<std::int32_t, 3> MotionAnglesAt(const KwMotion* motion, KwObject* root, int index, float frame) {
    // The context has to be current before the motion is prepared, since neither call after this
    // is told which one to use.
    kwCurrentMotionContext = kwMainMotionContext();
    kwPrepareMotion(motion, frame);
    std::array<std::int32_t, 3> angles{};
    float position[3], quaternion[4], scale[3];
    KwObject* node = root;
    // Follows child links only, so siblings are not reached. Each node on the way writes over the
    // angles, and the last one evaluated is what returns; a chain shorter than the index gives its
    // last node, a null root all zeros.
    for (int i = 0; node && i <= index; ++i, node = node->child)
        kwEvaluateMotionNode(node, position, angles.data(), quaternion, scale);
    return angles;
}
} // namespace

// The slab settles, the stand topples and the derrick's arm nods: none of them
// holds one pose through its motion.
TEST(CloakrinModels, TheSlabStandAndDerrickMotionsMove) {
    struct Row {
        const char* what;
        KwMotion* motion;
        KwObject* tree;
        int node;
        float later;
    } rows[] = {{"slab", CloakrinSlabMotion(), CloakrinSlabTree(), 0, 15.0f},
                {"stand", CloakrinCollapseMotion(), CloakrinCollapseTree(0), 0, 79.0f},
                {"derrick arm", CloakrinOilMotion(), CloakrinOilTree(), 1, 50.0f}};
    for (const Row& r : rows) {
        ASSERT_NE(r.motion, nullptr) << r.what;
        // The arrays differ as soon as one of the three angles does, whichever axis the motion
        // turns about.
        EXPECT_NE(MotionAnglesAt(r.motion, r.tree, r.node, 0.0f), MotionAnglesAt(r.motion, r.tree, r.node, r.later))
            << r.what;
    }
    // The stand ends on its side.
    EXPECT_EQ(MotionAnglesAt(CloakrinCollapseMotion(), CloakrinCollapseTree(1), 0, 79.0f)[2], 0x4000);
}
