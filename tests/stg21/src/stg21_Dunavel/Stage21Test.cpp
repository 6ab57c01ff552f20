// Stage 21: the clip rectangles and the background's pieces, the shared
// helpers (turn, tinted copy, shake), the dynamite table and what sets a
// dynamite off, the stands' segment counts and their fall, the pillar's fall
// and respawn, the opaque explosion's rings and end, the fence's box, the
// turntable's turn and the box that only shots break.
#include "src/Camera/Camera.h"
#include "src/Enemy/Enemy.h"
#include "src/OBJECT/ObjectFramework.h"
#include "src/StageModule/StageModule.h"
#include "src/c_colli/Collision.h"
#include "src/land/Land.h"
#include "src/main_gc/GameMemory.h"
#include "src/misc/Diagnostic.h"
#include "src/misc/GameGlobals.h"
#include "src/player/Player.h"
#include "src/player/PlayerCore.h"
#include "src/score/Score.h"
#include "src/set/SetObject.h"
#include "src/stg21_Dunavel/DunavelShared.h"
#include "src/stg21_Dunavel/OpaqueExplosion.h"
#include "src/stg21_Dunavel/Stage21.h"
#include "src/task/Task.h"
#include "tests/support/PlayerSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace dunaveltest {
namespace {

// The placement entries that SetStatusTable points to. The vector is sized once and never grows,
// so those pointers stay valid; ResetWorld clears the entries in place.
std::vector<SetEntry>& Entries() {
    static std::vector<SetEntry> entries(SetStatusTableSize);
    return entries;
}

// Besides tasks and players this clears what the stage keeps outside its tasks: placement rows
// with their saved states, the stage flag word, the dynamite table, the camera shake and the
// score. A broken box or fallen pillar would otherwise carry over into the next test.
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
    DemoMode = 0;
    CameraTaskWorkPtr = nullptr;
    for (SetStatus& s : SetStatusTable) s = {};
    for (SetEntry& e : Entries()) e = {};
    CameraBlocks[0].shakeMode = 0;
    CameraBlocks[0].shakeTimer = 0;
    CameraBlocks[0].shakeAmplitude = 0.0f;
    ObjectCommonWords[DunavelStageFlagsWord] = 0;
    for (DunavelDynamiteRow& row : DunavelDynamiteTable) row = {};
    Score = 0;
}

class Dunavel : public ::testing::Test {
protected:
    void SetUp() override {
        ResetWorld();
        // Must follow ResetWorld, which frees the land buffers. TearDown frees this allocation the
        // same way.
        LandBuffersAlloc();
    }
    void TearDown() override { ResetWorld(); }
};

// A placed object with placement status k that the range test never ends.
Task* Placed(TaskFunc init, int k, const TaskVector& at, std::int32_t rx = 0, std::int32_t ry = 0,
             std::int32_t rz = 0, const TaskVector& scale = {0, 0, 0}, std::uint8_t areas = TaskWithWork) {
    Task* t = TaskCreateWithWork(2, "stg21 object", init, areas);
    if (!t) return nullptr;
    // A negative k leaves the object without a placement status, which some tests use to show that
    // nothing is registered or saved for it.
    if (k >= 0) {
        SetStatus& s = SetStatusTable[k];
        // The flags are assigned, so marks from an earlier spawn in the same row are lost, while
        // the row's saved state is kept.
        s.flags = SetStatusActive | SetStatusAlive | SetStatusKeepAlive;
        s.entry = &Entries()[static_cast<std::size_t>(k)];
        s.task = t;
        // The link goes both ways: the row knows its task and the task its row, through which the
        // object saves what happened to it.
        t->setStatus = &s;
    }
    // These are written after creation but before the first update, which is when the init
    // function runs and reads them.
    t->work->position = at;
    t->work->scale = scale;
    t->work->rotation[0] = rx;
    t->work->rotation[1] = ry;
    t->work->rotation[2] = rz;
    return t;
}

// Runs whole frames: all task levels, then the release of deferred memory. Tests that need just
// one object to move call its exec directly instead.
void Updates(int updates) {
    for (int i = 0; i < updates; ++i) {
        TaskRunLevels();
        MemDeferredRelease(0);
    }
}

// A collision hit from a task of the class: the record touched this frame
// with the other's record as its last.
Task* HitBy(Task* target, std::uint8_t objectClass) {
    Task* other = TaskCreateWithWork(2, "hitter", EmptyFunc, TaskWithWork);
    // Static, so that the shape outlives this call in case the collision record keeps pointing to
    // it.
    static const CollisionShape ball = {0, ColliFormSphere, 0x77, 0, 0, {0, 0, 0}, 3.0f, 0, 0, 0, 0, 0, 0};
    ColliInit(other, &ball, 1, 3);
    other->work->objectClass = objectClass;
    // The touch is written by hand and no collision pass is run, so the target must already have
    // its collision record. That takes at least one update after Placed.
    target->work->collision->flags |= ColliRecTouched;
    target->work->collision->lastOther = other->work->collision;
    return other;
}

// A z of -1924 still belongs to area 0x4 and -1925 already to 0x8, which pins the edge between
// them. The background piece bits 14 and 15 are then checked to follow the area.
TEST(DunavelArea, TheClipRectanglesAreStrictAndThePyramidsFollowTheAreas) {
    struct Case {
        float x, z;
        std::uint32_t mask;
    };
    const Case cases[] = {{0, 0, 0x2},          {0, -1250, 0x4},      {0, -1924, 0x4},    {0, -1925, 0x8},
                          {0, -2275, 0x10},     {3000, -6000, 0x100}, {3100, -6000, 0x80}, {2600, -3000, 0x20},
                          {2900, -3000, 0x40}, {2900, -5000, 0x80}};
    for (const Case& c : cases) EXPECT_EQ(DunavelAreaMask(c.x, c.z), c.mask) << c.x << ", " << c.z;
    // Doubling the mask visits the five areas from 0x2 to 0x20. They show piece 14, the areas 0x40
    // and 0x80 show piece 15, and 0x100 shows neither.
    for (std::uint32_t m = 0x2; m <= 0x20; m <<= 1) {
        EXPECT_TRUE(DunavelBgPieces(m) & (1u << 14)) << m;
        EXPECT_FALSE(DunavelBgPieces(m) & (1u << 15)) << m;
    }
    for (std::uint32_t m : {0x40u, 0x80u}) EXPECT_EQ(DunavelBgPieces(m) & 0xC000u, 1u << 15) << m;
    EXPECT_EQ(DunavelBgPieces(0x100) & 0xC000u, 0u);
    EXPECT_EQ(DunavelBgPieces(0x100) & 0x7Fu, (1u << 3) | (1u << 6)) << "sand falls 4 and 7";
}

// 0x4000 is a quarter of the 0x10000 units in a turn. It takes (1, 0) to (0, -1) and (0, 1) to (1,
// 0), which fixes the direction of the turn.
TEST(DunavelShared, RotateByAQuarterTurn) {
    float x = 0, z = 0;
    Rotate2DByAngle(0x4000, 1.0f, 0.0f, &x, &z);
    EXPECT_NEAR(x, 0.0f, 1e-5f);
    EXPECT_NEAR(z, -1.0f, 1e-5f);
    Rotate2DByAngle(0x4000, 0.0f, 1.0f, &x, &z);
    EXPECT_NEAR(x, 1.0f, 1e-5f);
    EXPECT_NEAR(z, 0.0f, 1e-5f);
    // The outputs may be the inputs.
    x = 1.0f, z = 0.0f;
    // Both results have to be worked out from the old pair before either is stored, or the second
    // would use the new x.
    Rotate2DByAngle(0x4000, x, z, &x, &z);
    EXPECT_NEAR(x, 0.0f, 1e-5f);
    EXPECT_NEAR(z, -1.0f, 1e-5f);
}

// The upper half of the first word counts the words that follow up to the end word: one holding
// the vertex count and four for each vertex, so 1 + 2 x 4 = 9. Each vertex is three position words
// and a colour.
TEST(DunavelShared, TheTintCopyKeepsToItsRoom) {
    // Two vertices: positions copied, colours multiplied, the end word kept.
    std::vector<std::uint32_t> block = {35u | (9u << 16), 2u << 16, 1, 2, 3, 0xFFFFFFFFu, 4, 5, 6, 0x80808080u, 0xFF};
    // Four words more than the room, filled with a pattern, so that a write past the end shows.
    std::vector<std::uint32_t> out(CnkVListTintWords + 4, 0xDEADBEEFu);
    ASSERT_EQ(CnkVListTintCopy(block.data(), out.data(), 0xFF804020u), 1);
    EXPECT_EQ(out[2], 1u);
    EXPECT_EQ(out[5], ColorMul(0xFFFFFFFFu, 0xFF804020u));
    EXPECT_EQ(out[9], ColorMul(0x80808080u, 0xFF804020u));
    EXPECT_EQ(out[10], 0xFFu);
    // The copy is 11 words long, from 0 to 10, so word 11 must still hold the pattern.
    EXPECT_EQ(out[11], 0xDEADBEEFu);
    // A block too large for the room, or without its end word, is not copied.
    const unsigned before = RuntimeDiagnosticCount();
    std::vector<std::uint32_t> big(2 + 4 * 200 + 1, 0);
    big[0] = 35u | ((4 * 200 + 1) << 16);
    big[1] = 200u << 16;
    big.back() = 0xFF;
    EXPECT_EQ(CnkVListTintCopy(big.data(), out.data(), 0xFFFFFFFFu), 0);
    // The block is the one that was copied above, now spoilt only in its end word, so that alone
    // is the reason for the refusal.
    block.back() = 0;
    EXPECT_EQ(CnkVListTintCopy(block.data(), out.data(), 0xFFFFFFFFu), 0);
    EXPECT_EQ(out[CnkVListTintWords], 0xDEADBEEFu) << "nothing past the room";
    EXPECT_EQ(RuntimeDiagnosticCount(), before + 2);
}

TEST_F(Dunavel, TheShakeFallsWithDistanceAndKeepsAStrongerOne) {
    float s = 0;
    int n = 0;
    // The strength is the given amount divided by the distance: 60 / 30 = 2 and 60 / 5 = 12. At
    // 0.5 it would be 120 but is held at 60.
    ShakeByDistanceValues(30.0f, 60.0f, &s, &n);
    EXPECT_FLOAT_EQ(s, 2.0f);
    EXPECT_EQ(n, 6);
    ShakeByDistanceValues(5.0f, 60.0f, &s, &n);
    EXPECT_FLOAT_EQ(s, 12.0f);
    EXPECT_EQ(n, 18);
    ShakeByDistanceValues(0.5f, 60.0f, &s, &n);
    EXPECT_FLOAT_EQ(s, 60.0f);

    ASSERT_NE(odytest::MakePlayer(0), nullptr);
    PlayerTaskWorks[0]->position = {0, 0, 0};
    const KwVector near = {5, 0, 0}, far = {30, 0, 0};
    ShakeByDistance(&near, 60.0f);
    EXPECT_EQ(CameraBlocks[0].shakeMode, 1u);
    EXPECT_EQ(CameraBlocks[0].shakeTimer, 3);
    EXPECT_FLOAT_EQ(CameraBlocks[0].shakeAmplitude, 12.0f);
    // At 30 the new strength is only 2, below the 12 still running, so it is dropped.
    ShakeByDistance(&far, 60.0f);
    EXPECT_FLOAT_EQ(CameraBlocks[0].shakeAmplitude, 12.0f) << "the stronger shake stays";
    // With the timer at 0 the amplitude of 12 is only a leftover and no longer blocks a weaker
    // shake.
    CameraBlocks[0].shakeTimer = 0;
    ShakeByDistance(&far, 60.0f);
    EXPECT_FLOAT_EQ(CameraBlocks[0].shakeAmplitude, 2.0f) << "once it has run out";
}

// The x rotation is the group number. Two objects more than the table has rows are registered:
// three of group 1 come first, group 2 gets the remaining rows, and the last two find no place.
TEST_F(Dunavel, TheDynamiteTableCountsPlacementRows) {
    EXPECT_EQ(DunavelDynamiteGroupCount(1), 0) << "never set up";
    std::vector<Task*> placed;
    for (int k = 0; k < DunavelDynamiteRows + 2; ++k) placed.push_back(Placed(ObjectDnDynamite, k, {0, 0, 0}, k < 3 ? 1 : 2));
    Task* loose = Placed(ObjectDnDynamite, -1, {0, 0, 0}, 1);
    for (Task* t : placed) DunavelDynamiteRegister(t);
    DunavelDynamiteRegister(placed[0]);  // the same key again
    DunavelDynamiteRegister(loose);      // no placement status
    EXPECT_EQ(DunavelDynamiteGroupCount(1), 3);
    EXPECT_EQ(DunavelDynamiteGroupCount(2), DunavelDynamiteRows - 3) << "the full table stores no more";
    // The object in placement row 0 has key 1, one more than its row, so it cannot be mistaken for
    // the 0 of a cleared table row.
    EXPECT_EQ(DunavelDynamiteTable[0].key, 1u) << "keys are placement rows, not addresses";
    DunavelDynamiteUnregister(placed[1]);
    EXPECT_EQ(DunavelDynamiteGroupCount(1), 2);
}

// Each case sets up a new dynamite in the same placement row. The flag 4 alone must do nothing; it
// needs a player recorded as the attacker. A shot's touch does nothing either, while a blast's
// does.
TEST_F(Dunavel, OnlyALockOnOrABlastSetsTheDynamiteOff) {
    struct Case {
        const char* what;
        int how;  // 0 shot of class 6, 1 blast of class 7, 2 lock-on by player 0, 3 flag without an attacker
        bool explodes;
    };
    const Case cases[] = {{"shot", 0, false}, {"blast", 1, true}, {"lock-on", 2, true}, {"flag alone", 3, false}};
    for (const Case& c : cases) {
        Score = 0;
        Task* d = Placed(ObjectDnDynamite, 1, {0, 0, 0}, 1);
        // The init function runs in this update and registers the dynamite in its group, which the
        // count of 1 confirms. It also has to run before HitBy can mark the collision record.
        Updates(1);
        ASSERT_EQ(d->exec, DnDynamiteExec) << c.what;
        EXPECT_EQ(DunavelDynamiteGroupCount(1), 1);
        if (c.how <= 1) HitBy(d, c.how == 0 ? DunavelShotClass : DunavelBlastClass);
        if (c.how >= 2) d->work->flags |= 4;
        if (c.how == 2) EnemyWorkOf(d)->attackerPlayer = 0;
        // Called directly, so just the dynamite reacts and the hitter and other tasks stay still.
        d->exec(d);
        EXPECT_EQ(d->work->mode == 1, c.explodes) << c.what;
        EXPECT_EQ(Score, c.explodes ? 100u : 0u) << c.what;
        EXPECT_EQ(DunavelDynamiteGroupCount(1), c.explodes ? 0 : 1) << c.what;
        if (c.explodes) {
            // Fades for 20 updates, then ends for good.
            for (int i = 0; i < 20; ++i) d->exec(d);
            EXPECT_EQ(d->exec, DnDynamiteExec);
            d->exec(d);
            EXPECT_EQ(d->exec, TaskFree);
            EXPECT_FALSE(SetStatusTable[1].flags & SetStatusActive) << "never spawned again";
            EXPECT_EQ(Score, 100u) << "scores once";
        }
        TaskFreeAll();
        MemDeferredRelease(1);
        SetStatusTable[1] = {};
        ObjectCommonWords[DunavelStageFlagsWord] = 0;
    }
}

TEST(DunavelStand, SegmentCountsFromScaleZ) {
    EXPECT_EQ(DaiSegmentCount(0.0f), 1);
    EXPECT_EQ(DaiSegmentCount(7.9f), 8);
    EXPECT_EQ(DaiSegmentCount(8.0f), 1);
    EXPECT_EQ(DaiSegmentCount(-2.0f), 3);
}

TEST_F(Dunavel, AStandLosesItsLowestSegmentAndTheOthersFallOntoTheStump) {
    Task* stand = Placed(ObjectDnDai, 5, {0, 0, 0}, 0, 0, 0, {0, 0, 2.0f});
    Updates(3);
    // The stand's id holds its segment count: a scale z of 2 gives 3.
    ASSERT_EQ(stand->work->id, 3);
    Task* s0 = DaiSegment(stand, 0);
    Task* s1 = DaiSegment(stand, 1);
    Task* s2 = DaiSegment(stand, 2);
    ASSERT_TRUE(s0 && s1 && s2);
    EXPECT_FLOAT_EQ(s1->work->position.y, 70.0f);
    EXPECT_FLOAT_EQ(s2->work->position.y, 140.0f);
    // The lock-on takes both sticks of segment 0.
    for (int slot = 0; slot < 2; ++slot) {
        Task* stick = DaiStick(s0, slot);
        ASSERT_NE(stick, nullptr) << slot;
        // Flag 4 on both sticks stands for the lock-on. Segment 0 then breaks, and its timer of 1
        // marks it as a stump.
        stick->work->flags |= 4;
    }
    Updates(2);
    EXPECT_EQ(s0->work->timer, 1) << "broken";
    // The lowest height and the bounce have to be watched on each update, since both are over by
    // the time the segment has settled.
    float lowest = 70.0f;
    bool bounced = false;
    for (int i = 0; i < 200; ++i) {
        Updates(1);
        lowest = std::min(lowest, s1->work->position.y);
        bounced = bounced || s1->work->mode == 2;
    }
    EXPECT_TRUE(bounced);
    EXPECT_FLOAT_EQ(lowest, DaiBrokenHeight) << "never below the stump's top";
    EXPECT_FLOAT_EQ(s1->work->position.y, DaiBrokenHeight);
    // Segment 2 comes to rest on segment 1, which is still whole, so it lies one full height above
    // the stump's top.
    EXPECT_FLOAT_EQ(s2->work->position.y, DaiBrokenHeight + DaiIntactHeight);
    EXPECT_EQ(s1->work->mode, 0) << "settled";
    // The saved state has two bits for each segment, lowest first. The value 3 means broken, and
    // the rest being 0 shows that falling did not mark the upper segments.
    EXPECT_EQ(SetStatusTable[5].state & 3, 3) << "segment 0 saved broken";
    EXPECT_EQ(SetStatusTable[5].state >> 2, 0);
}

TEST_F(Dunavel, AStandComesBackWithItsStumps) {
    Task* stand = Placed(ObjectDnDai, 6, {0, 0, 0}, 0, 0, 0, {0, 0, 5.0f});
    // Set between Placed and the first update, so the init function already finds segment 1
    // broken. Bits 2 and 3 belong to that segment.
    SetStatusTable[6].state = 3 << 2;  // segment 1 broken
    Updates(2);
    ASSERT_EQ(stand->work->id, 6);
    EXPECT_EQ(DaiSegment(stand, 1)->work->timer, 1);
    EXPECT_EQ(DaiStick(DaiSegment(stand, 1), 0), nullptr) << "a stump has no sticks";
    EXPECT_NE(DaiStick(DaiSegment(stand, 2), 0), nullptr);
    EXPECT_FLOAT_EQ(DaiSegment(stand, 2)->work->position.y, DaiIntactHeight + DaiBrokenHeight);
    // Below segment 5 lie the whole segments 0, 2, 3 and 4 and one stump, hence four full heights
    // plus a broken one.
    EXPECT_FLOAT_EQ(DaiSegment(stand, 5)->work->position.y, 4 * DaiIntactHeight + DaiBrokenHeight);
}

// The z rotation of 3 names a dynamite group with nothing registered in it, so nothing holds the
// pillar. The first update only runs the init function, the next marks the fall in the placement
// row, and the one after that has the pillar in mode 1.
TEST_F(Dunavel, APillarWithoutDynamiteFallsAndComesBackFallen) {
    Task* pillar = Placed(ObjectDnPillar, 7, {0, 0, 0}, 0, 0, 3, {}, TaskWithWork | TaskWithExtraWork);
    Updates(1);
    ASSERT_EQ(pillar->exec, PillarExec);
    EXPECT_FALSE(PillarLandFallen(pillar));
    Updates(1);
    EXPECT_TRUE(SetStatusTable[7].flags & SetStatusObject4) << "fell on its first update";
    Updates(1);
    EXPECT_EQ(pillar->work->mode, 1);
    // The land changes at the frame of the impact, before the animation has ended. The 60 updates
    // below let it run to its last frame and into mode 2.
    Updates(PillarLandingFrame);
    EXPECT_TRUE(PillarLandFallen(pillar)) << "the land swapped at the impact";
    Updates(60);
    EXPECT_EQ(pillar->work->mode, 2);
    EXPECT_FLOAT_EQ(PillarWorkOf(pillar)->frame, static_cast<float>(PillarFrames - 1));
    EXPECT_EQ(PillarFallAngle(159.0f), 0x4000);
    // Spawned again: fallen at once, with the fallen land.
    TaskFree(pillar);
    Task* again = Placed(ObjectDnPillar, 7, {0, 0, 0}, 0, 0, 3, {}, TaskWithWork | TaskWithExtraWork);
    // Must come after Placed, which assigns the row's flags anew and would wipe the mark of the
    // fall.
    SetStatusTable[7].flags |= SetStatusObject4;
    Updates(2);
    EXPECT_TRUE(PillarLandFallen(again));
    EXPECT_EQ(again->work->mode, 2);
}

// Pillar and dynamite are tied by a number kept in different places: the dynamite's x rotation and
// the pillar's z rotation, both 4 here.
TEST_F(Dunavel, APillarWaitsForItsGroupsDynamite) {
    Task* d = Placed(ObjectDnDynamite, 2, {50, 0, 0}, 4);
    Task* pillar = Placed(ObjectDnPillar, 3, {0, 0, 0}, 0, 0, 4, {}, TaskWithWork | TaskWithExtraWork);
    Updates(5);
    EXPECT_EQ(pillar->work->mode, 0) << "held by the dynamite";
    d->work->flags |= 4;
    // The flag needs an attacker to count as a lock-on. Player 1 serves as well as player 0 in the
    // dynamite's own test.
    EnemyWorkOf(d)->attackerPlayer = 1;
    Updates(3);
    EXPECT_EQ(pillar->work->mode, 1);
}

TEST_F(Dunavel, TheChunksLiveFortyFiveUpdates) {
    Task* base = TaskCreateWithWork(2, "base", EmptyFunc, TaskWithWork);
    const KwVector at = {0, 40, 0};
    Task* debris = PillarDebrisCreate(base, &at);
    ASSERT_NE(debris, nullptr);
    EXPECT_EQ(PillarDebrisLive(debris), PillarChunks);
    // All chunks last through 44 updates. The 45th ends them together and hands the task over to
    // TaskFree.
    for (int i = 0; i < 44; ++i) debris->exec(debris);
    EXPECT_EQ(PillarDebrisLive(debris), PillarChunks);
    debris->exec(debris);
    EXPECT_EQ(PillarDebrisLive(debris), 0);
    EXPECT_EQ(debris->exec, TaskFree);
}

TEST_F(Dunavel, TheOpaqueExplosionRingsTwiceAndEnds) {
    // ResetWorld shuts the particle core down, so it has to be started before an effect can add
    // particles to be counted.
    StageParticleCoreStart();
    const KwVector at = {0, 0, 0};
    Task* t = EffectOpaqueExplosionCreate(&at, 7.5f, 15.0f, 45.0f);
    ASSERT_NE(t, nullptr);
    EXPECT_STREQ(t->name, "EffectOpaqueExplosionExec");
    std::vector<int> rings;
    for (int frame = 0; frame < 45; ++frame) {
        // A ring is recognised by more live particles after the update than before it. Only the
        // explosion's own exec runs, and frames count from 0, so the rings fall in its 6th and
        // 23rd updates.
        const int before = ParticleLiveCount();
        ASSERT_NE(t->exec, TaskFree) << frame;
        t->exec(t);
        if (ParticleLiveCount() > before) rings.push_back(frame);
    }
    EXPECT_EQ(rings, (std::vector<int>{5, 22}));
    EXPECT_EQ(t->exec, TaskFree) << "ends after 45 updates";
}

// The y scale is the number of segments, each 50 long and centred at 0, 50 and 100. Three reach
// from -25 to 125, so the box has its centre at 50 and a half length of 75; one alone gives 0 and
// 25.
TEST_F(Dunavel, AFenceOfThreeCollidesAlongItsSegments) {
    Task* fence = Placed(ObjectDnFence, 8, {0, 0, 0}, 0, 0, 0, {0, 3.0f, 0});
    Updates(1);
    ASSERT_NE(fence->work->collision, nullptr);
    const CollisionShape& box = fence->work->collision->shapes[0];
    EXPECT_FLOAT_EQ(box.centre.x, 50.0f);
    EXPECT_FLOAT_EQ(box.a, 75.0f);
    Task* one = Placed(ObjectDnFence, 9, {0, 0, 0}, 0, 0, 0, {0, 1.0f, 0});
    Updates(1);
    EXPECT_FLOAT_EQ(one->work->collision->shapes[0].centre.x, 0.0f);
    EXPECT_FLOAT_EQ(one->work->collision->shapes[0].a, 25.0f);
}

// The x rotation is the angle added each frame. At 0x100 a frame, 64 frames give 0x4000 and 256
// give 0x10000, a full turn, which is why only the low 16 bits are compared. The y rotation is the
// starting angle.
TEST(DunavelLand, TheTurntableTurnsOnceEvery256Frames) {
    TaskWork w = {};
    w.rotation[0] = 0x100;
    w.rotation[1] = 0x1234;
    EXPECT_EQ(KaitenAngle(&w, 0) & 0xFFFF, 0x1234);
    EXPECT_EQ(KaitenAngle(&w, 256) & 0xFFFF, 0x1234);
    EXPECT_EQ(KaitenAngle(&w, 64) & 0xFFFF, 0x5234);
    w.rotation[2] = 1;
    EXPECT_EQ(KaitenAngle(&w, 64) & 0xFFFF, (0x1234 - 0x4000) & 0xFFFF) << "the other way";
    // The platform: no rate stands at its phase's point, moved along its direction.
    TaskWork a = {};
    a.rotation[1] = 0x4000;
    // The distance of 60 lies along the direction of the y rotation; a quarter turn points it
    // along +x. With the x rotation at 0, the frame number 123 changes nothing.
    a.scale = {0, 10, 60};
    const KwVector p = AshibaPathPoint(&a, {0, 0, 0}, 123);
    EXPECT_NEAR(p.x, 60.0f, 1e-3f);
    EXPECT_NEAR(p.y, 0.0f, 1e-3f);
}

// The reverse of the dynamite: a shot breaks the box and a blast does not. The blast goes first
// because it leaves the saved state at 0, so the same placement row can serve for the shot.
TEST_F(Dunavel, TheBoxBreaksOnlyToShotsAndStaysBroken) {
    for (const std::uint8_t cls : {DunavelBlastClass, DunavelShotClass}) {
        Task* box = Placed(ObjectDnHako, 10, {0, 0, 0});
        Updates(1);
        Task* hitter = HitBy(box, cls);
        box->exec(box);
        EXPECT_EQ(box->work->mode, cls == DunavelShotClass ? 1 : 0) << int(cls);
        EXPECT_EQ(SetStatusTable[10].state, cls == DunavelShotClass ? 1 : 0);
        if (cls == DunavelShotClass) {
            EXPECT_TRUE(hitter->work->flags & 4) << "the shot is told it hit";
            EXPECT_FLOAT_EQ(box->work->collision->shapes[0].b, 7.5f) << "half its height";
        }
        TaskFreeAll();
        MemDeferredRelease(1);
    }
    // Spawned again it is broken.
    Task* again = Placed(ObjectDnHako, 10, {0, 0, 0});
    Updates(1);
    EXPECT_EQ(again->work->mode, 1);
    // A box without placement status writes no state.
    Task* loose = Placed(ObjectDnHako, -1, {0, 0, 0});
    ASSERT_NE(odytest::MakePlayer(0), nullptr);
    // The loose box has no placement status and so no keep-alive flag, so a player is put at its
    // very position to keep it in range.
    PlayerTaskWorks[0]->position = {0, 0, 0};
    Updates(1);
    HitBy(loose, DunavelShotClass);
    loose->exec(loose);
    EXPECT_EQ(loose->work->mode, 1);
}

} // namespace
} // namespace dunaveltest
