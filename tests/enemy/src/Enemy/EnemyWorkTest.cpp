/*
 * Tests the life of an enemy record: creation with its defaults, group counting, position reports
 * to the hunt, damage, defeat and the destructor. A group init takes the group from the low byte
 * of the Y angle and raises EnemyGroupCounts; defeat or the destructor counts the enemy out again.
 * Hunt reports, drives and animals go through HuntHooks and EnemyHooks, which the fixture points
 * at file-level vectors that the tests then read. Hooks and tables are global, so each test starts
 * from Reset.
 */
#include "src/Enemy/Enemy.h"

#include "src/OBJECT/Object.h"
#include "src/c_colli/Collision.h"
#include "src/figure/grumbols/Hunt.h"
#include "src/main_gc/Game.h"
#include "src/main_gc/GameMemory.h"
#include "src/misc/GameGlobals.h"
#include "src/score/Score.h"
#include "tests/support/PlayerSupport.h"
#include "tests/support/RefusedAllocation.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

// One recorded hook call. `x` is the first coordinate of the reported position. `player` is -2 for
// a candidate registration, which carries no player, so it cannot be mistaken for the -1 of a
// defeat without a player's hit.
struct HuntCall {
    int kind;
    int id;
    float x;
    int player;
};
// The hook lambdas capture nothing, so what they record has to live at file level; Reset empties
// these vectors.
std::vector<HuntCall> HuntRegistered;
std::vector<HuntCall> HuntFoundCalls;
std::vector<KwVector> DrivesDropped;
std::vector<KwVector> AnimalsFreed;
HuntManagerWork TestHunt;

class EnemyWorkTest : public ::testing::Test {
protected:
    void SetUp() override { Reset(); }
    void TearDown() override {
        // Reset has to run before the hooks are cleared, because it installs them and points
        // CurrentHunt at TestHunt again. The other order would leave both set after the test.
        Reset();
        HuntHooks = {};
        CurrentHunt = nullptr;
        EnemyHooks = {};
        BlastTestHook = nullptr;
        TwoPlayerMode = 0;
    }
    static void Reset() {
        // Freeing comes first: destructors that run here may still lower group counts, and the
        // table reset further down wipes that out.
        TaskFreeAll();
        MemDeferredRelease(1);
        PlayerSystemInit();
        ColliStageInit();
        EnemyTableReset();
        HuntRegistered.clear();
        HuntFoundCalls.clear();
        DrivesDropped.clear();
        AnimalsFreed.clear();
        HuntHooks.candidateRegister = [](int kind, std::uint8_t id, const float p[3]) {
            HuntRegistered.push_back({kind, id, p[0], -2});
        };
        HuntHooks.targetFound = [](int kind, const float p[3], std::uint8_t id, int player) {
            HuntFoundCalls.push_back({kind, id, p[0], player});
        };
        EnemyHooks.dropDrive = [](const KwVector* p) -> Task* {
            DrivesDropped.push_back(*p);
            return nullptr;
        };
        EnemyHooks.freeAnimal = [](float x, float y, float z) -> Task* {
            AnimalsFreed.push_back({x, y, z});
            return nullptr;
        };
        // A hunt gathering its candidates, with no target chosen yet.
        TestHunt = {};
        TestHunt.state = 2;
        for (HuntTarget& slot : TestHunt.targets) slot.kind = HuntSlotEmpty;
        CurrentHunt = &TestHunt;
    }
    // Makes a bare task without an enemy record. The low byte of `rotationY` becomes the group
    // once EnemyWorkInitGroup runs, so callers pass small numbers as group ids.
    static Task* Placed(Angle rotationY, KwVector at = {10.0f, 20.0f, 30.0f}) {
        Task* t = TaskCreateWithWork(2, "E TEST", EmptyFunc, TaskWithWork);
        t->work->position = {at.x, at.y, at.z};
        t->work->rotation[1] = rotationY;
        return t;
    }
    static int LiveTasks(const char* name) {
        int n = 0;
        for (int level = 0; level < TaskLevelCount; ++level) {
            Task* const head = TaskLevelHeads[level];
            // The list is a ring, so the walk stops when the next task is the head again. A task
            // whose exec is already TaskFree is on its way out and is not counted.
            for (Task* t = head; t; t = t->next == head ? nullptr : t->next)
                if (t->name && std::strcmp(t->name, name) == 0 && t->exec != TaskFree) ++n;
        }
        return n;
    }
};

TEST_F(EnemyWorkTest, AFreshRecordHoldsTheDefaultsAndNothingElse) {
    Task* t = Placed(0x1234);
    EnemyWork* e = EnemyWorkInit(t);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(EnemyWorkOf(t), e);
    EXPECT_EQ(e->flags, EW_NOT_LANDED);
    EXPECT_EQ(e->attackerPlayer, -1);
    EXPECT_EQ(e->groupId, 255);
    EXPECT_EQ(t->work->rotation[1], 0x1234) << "a plain init takes no group from the angle";
    EXPECT_FLOAT_EQ(e->home[0], 10.0f);
    EXPECT_FLOAT_EQ(e->home[1], 20.0f);
    EXPECT_FLOAT_EQ(e->home[2], 30.0f);
    EXPECT_FLOAT_EQ(e->probeOffset[1], 5.0f);
    EXPECT_FLOAT_EQ(e->probeTop, 10.0f);
    EXPECT_FLOAT_EQ(e->wallRadius, 15.0f);
    EXPECT_FLOAT_EQ(e->probeBottom, -1.0f);
    EXPECT_FLOAT_EQ(e->ledgeDrop, 50.0f);
    EXPECT_FLOAT_EQ(e->wallBounce, 0.7f);
    EXPECT_FLOAT_EQ(e->floorBounce, 0.9f);
    EXPECT_FLOAT_EQ(e->floorFriction, 0.8f);
    EXPECT_EQ(e->wallTurn, 1024);
    EXPECT_EQ(e->turnStep, 256);
    EXPECT_EQ(e->viewHalfAngle, 14563);
    EXPECT_FLOAT_EQ(e->sightRangeSq, 22500.0f);
    EXPECT_FLOAT_EQ(e->nearRangeSq, 1225.0f);
    EXPECT_FLOAT_EQ(e->bounceSpeed, 3.0f);
    // Everything else is zero.
    EnemyWork expected{};
    // These defaults were checked above, so they are copied over and memcmp is left to prove the
    // rest zero. A new non-zero default has to be added here too, or the comparison fails.
    std::memcpy(expected.home, e->home, sizeof e->home);
    std::memcpy(expected.probeOffset, e->probeOffset, sizeof e->probeOffset);
    expected.probeTop = e->probeTop, expected.wallRadius = e->wallRadius, expected.probeBottom = e->probeBottom;
    expected.ledgeDrop = e->ledgeDrop, expected.wallBounce = e->wallBounce, expected.floorBounce = e->floorBounce;
    expected.floorFriction = e->floorFriction, expected.wallTurn = e->wallTurn, expected.turnStep = e->turnStep;
    expected.viewHalfAngle = e->viewHalfAngle, expected.sightRangeSq = e->sightRangeSq;
    expected.nearRangeSq = e->nearRangeSq, expected.bounceSpeed = e->bounceSpeed;
    expected.attackerPlayer = -1, expected.groupId = 255, expected.flags = EW_NOT_LANDED;
    EXPECT_EQ(std::memcmp(&expected, e, sizeof expected), 0);
}

TEST_F(EnemyWorkTest, WithoutMemoryTheTaskEndsAndTheInitAnswersNull) {
    Task* t = Placed(7);
    // Starts as a non-null value, so the null checked below must come from the init.
    EnemyWork* e = reinterpret_cast<EnemyWork*>(1);
    odytest::WithRefusedAllocation("enemy", sizeof(EnemyWork), [&] { e = EnemyWorkInitGroup(t); });
    EXPECT_EQ(e, nullptr);
    EXPECT_EQ(t->exec, TaskFree);
    EXPECT_EQ(EnemyGroupCounts[7], 0) << "nothing counted";
}

TEST_F(EnemyWorkTest, TheGroupComesFromTheLowByteOfTheYAngle) {
    struct Case {
        Angle rotationY;
        int group;
        Angle keptY;
        bool listed;
    } cases[] = {
        {0x12AB, 0xAB, 0x1200, true},
        {0x00FF, 255, 0x0000, false},
        {0x4007, 7, 0x4000, true},
    };
    // 0x12AB splits into group 0xAB and the kept angle 0x1200. Group 255 is counted and flagged
    // like the others but is not registered with the hunt.
    for (const Case& c : cases) {
        Reset();
        Task* t = Placed(c.rotationY);
        EnemyWork* e = EnemyWorkInitGroup(t);
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->groupId, c.group) << std::hex << c.rotationY;
        EXPECT_EQ(t->work->rotation[1], c.keptY);
        EXPECT_EQ(EnemyGroupCounts[c.group], 1);
        EXPECT_TRUE(e->flags & EW_IN_GROUP);
        ASSERT_EQ(HuntRegistered.size(), c.listed ? 1u : 0u);
        if (c.listed) {
            EXPECT_EQ(HuntRegistered[0].kind, 10);
            EXPECT_EQ(HuntRegistered[0].id, c.group);
            EXPECT_FLOAT_EQ(HuntRegistered[0].x, 10.0f);
        }
    }
}

TEST_F(EnemyWorkTest, AnEnemyIsCountedOutOnceByDefeatOrDestructor) {
    Task* a = Placed(7);
    Task* b = Placed(7);
    EnemyWork* ea = EnemyWorkInitGroup(a);
    EnemyWorkInitGroup(b);
    a->destructor = b->destructor = EnemyDestructor;
    EXPECT_EQ(EnemyGroupCounts[7], 2);
    EnemyDefeat(a->work, ea);
    EXPECT_EQ(EnemyGroupCounts[7], 1);
    EXPECT_TRUE(a->work->flags & 0x100) << "the defeated flag";
    // Frees an enemy that is already counted out; a second decrement would take the count to 0
    // while b is still alive.
    TaskFree(a);
    EXPECT_EQ(EnemyGroupCounts[7], 1) << "the destructor after the defeat counts nothing";
    TaskFree(b);
    EXPECT_EQ(EnemyGroupCounts[7], 0);

    EnemyGroupCounts[9] = 3;
    OlvranTriggerMask = 0x8001;
    // Emptied first, so the pointer asserted below must come from EnemyRegister.
    StageSubsystems = {};
    EnemyRegister();
    ASSERT_EQ(StageSubsystems.enemyTableReset, &EnemyTableReset) << "the stage flow reaches the real reset";
    StageSubsystems.enemyTableReset();
    EXPECT_EQ(EnemyGroupCounts[9], 0);
    EXPECT_EQ(OlvranTriggerMask, 0);
}

TEST_F(EnemyWorkTest, TheDestructorLetsTheHolderGoAndStoresNothingAfter) {
    static Task* released;
    // The variable is static because the hook lambda cannot capture, and a static keeps its value
    // if the test runs again in one process, so it is cleared explicitly.
    released = nullptr;
    EnemyHooks.holderRelease = [](Task* holder) { released = holder; };
    Task* holder = Placed(0);
    Task* t = Placed(0);
    EnemyWork* e = EnemyWorkInit(t);
    t->destructor = EnemyDestructor;
    e->holder = holder;
    TaskFree(t);
    EXPECT_EQ(released, holder);
    EXPECT_EQ(t->velocityWork, nullptr);
}

TEST_F(EnemyWorkTest, StorePositionKeepsTheLastPositionAndTellsTheHunt) {
    Task* t = Placed(0x0004);
    Task* loner = Placed(0x00FF);
    EnemyWork* e = EnemyWorkInitGroup(t);
    EnemyWork* lonely = EnemyWorkInitGroup(loner);
    // Slot 0 stays empty, so the search has to pass it to reach group 4. Slot 2 offers a match for
    // the loner's 255, which must not be taken.
    TestHunt.targets[1] = {10, 4, {0, 0, 0}};
    TestHunt.targets[2] = {10, 255, {0, 0, 0}};
    t->work->position = {1.0f, 2.0f, 3.0f};
    loner->work->position = {7.0f, 8.0f, 9.0f};
    EnemyStorePosition(e, t->work);
    EnemyStorePosition(lonely, loner->work);
    EXPECT_FLOAT_EQ(e->lastPos[0], 1.0f);
    EXPECT_FLOAT_EQ(e->lastPos[2], 3.0f);
    EXPECT_FLOAT_EQ(lonely->lastPos[1], 8.0f);
    EXPECT_FLOAT_EQ(TestHunt.targets[1].position[2], 3.0f) << "the radar follows group 4";
    EXPECT_FLOAT_EQ(TestHunt.targets[2].position[0], 0.0f) << "group 255 is never reported";
}

// ---- Damage and defeat -----------------------------------------------------------------------

TEST_F(EnemyWorkTest, ABlastDamagesWithoutMarkOrWobble) {
    Task* t = Placed(0xFF);
    EnemyWork* e = EnemyWorkInitGroup(t);
    EXPECT_EQ(EnemyCheckDamage(t->work, e), 0);
    BlastTestHook = [](const KwVector*) -> std::int32_t { return 1; };
    EXPECT_EQ(EnemyCheckDamage(t->work, e), 1);
    EXPECT_FALSE(e->flags & EW_DAMAGED);
    EXPECT_FLOAT_EQ(e->squashSpeed, 0.0f);
    // With the blast hook gone, the next answer rests on the 0x4 flag alone. Unlike the blast,
    // that hit starts the wobble, with a speed of 0.35.
    BlastTestHook = nullptr;
    t->work->flags |= 0x4;
    EXPECT_EQ(EnemyCheckDamage(t->work, e), 1) << "the hurt flag alone is a hit, whoever set it";
    EXPECT_FLOAT_EQ(e->squashSpeed, 0.35f);
    EXPECT_FALSE(e->flags & EW_DAMAGED) << "no player's hit found";
}

TEST_F(EnemyWorkTest, TheDefeatFollowsItsFlagsAndThePlayMode) {
    struct Case {
        std::uint16_t flags;
        std::uint8_t twoPlayer;
        int group;
        int puffs;  // dmyEnemy tasks
        int drives;
        int animals;
        int huntReports;
    } cases[] = {
        {0, 0, 4, 0, 0, 0, 1},
        {EW_EXPLODE, 0, 255, 1, 0, 0, 0},
        {EW_EXPLODE | EW_DROP_DRIVE | EW_FREE_ANIMAL, 0, 255, 1, 1, 1, 0},
        {EW_EXPLODE | EW_DROP_DRIVE | EW_FREE_ANIMAL, 1, 255, 1, 0, 0, 0},
        {EW_DROP_DRIVE, 0, 3, 0, 1, 0, 1},
    };
    // Two-player mode suppresses the drive and the animal but not the puff. Groups 4 and 3 are
    // reported to the hunt and 255 is not, whatever the flags. A drive does not need EW_EXPLODE,
    // as the last case shows.
    for (const Case& c : cases) {
        Reset();
        TwoPlayerMode = c.twoPlayer;
        Task* t = Placed(c.group);
        EnemyWork* e = EnemyWorkInitGroup(t);
        // Added to the flags rather than assigned, so that EW_IN_GROUP from the init survives and
        // the enemy can still be counted out.
        e->flags |= c.flags;
        EnemyDefeat(t->work, e);
        EXPECT_EQ(LiveTasks("dmyEnemy"), c.puffs) << c.flags;
        EXPECT_EQ(static_cast<int>(DrivesDropped.size()), c.drives) << c.flags;
        EXPECT_EQ(static_cast<int>(AnimalsFreed.size()), c.animals) << c.flags;
        ASSERT_EQ(static_cast<int>(HuntFoundCalls.size()), c.huntReports) << c.flags;
        if (c.huntReports) {
            EXPECT_EQ(HuntFoundCalls[0].kind, 10);
            EXPECT_EQ(HuntFoundCalls[0].id, c.group);
            EXPECT_EQ(HuntFoundCalls[0].player, -1) << "no player's hit: the stage drops the piece";
        }
        EXPECT_TRUE(t->work->flags & 0x100);
        EXPECT_EQ(EnemyGroupCounts[c.group], 0);
    }
}

TEST_F(EnemyWorkTest, TheDummyTaskLivesItsPeriodsAndEnds) {
    struct Case {
        std::uint16_t timer;
        std::uint8_t periods;
        int fewest, most;
    } cases[] = {
        {4, 0, 5, 5},     // ends when its first wait runs out
        {4, 1, 12, 19},   // then one further period of 7 to 14 steps
        {11, 2, 26, 40},  // 12 steps, then two periods
    };
    for (const Case& c : cases) {
        Task* t = TaskCreateWithWork(3, "dmyEnemy", dmyEnemy, TaskWithWork);
        t->work->timer = c.timer;
        t->work->subMode = c.periods;
        int steps = 0;
        // The task is stepped by direct calls, capped at 100 in case it does not end. A timer of 4
        // takes 5 steps to run out, and one period of 7 to 14 makes that 12 to 19. A timer of 11
        // with two periods gives 12 + 14 to 12 + 28.
        while (t->exec != TaskFree && steps < 100) {
            dmyEnemy(t);
            ++steps;
        }
        EXPECT_GE(steps, c.fewest) << int(c.periods);
        EXPECT_LE(steps, c.most) << int(c.periods);
    }
}

TEST_F(EnemyWorkTest, APlayerOfTheBouncingKindsBouncesOffFromAbove) {
    struct Case {
        int characterId;
        std::uint16_t flags;
        std::uint8_t action;
        bool bounces;
    } cases[] = {
        {0, 0x400, 0, true},
        {1, 0x400, 0, true},
        {0, 0x401, 0, false},
        {0, 0x000, 0, false},
        {4, 0x400, 0, false},
        {4, 0x400, 6, true},
        {5, 0x400, 76, true},
        {2, 0x400, 6, false},
    };
    // Characters 0 and 1 bounce even with action 0, while 4 bounces in action 6 but not in 0, and
    // 5 in action 76. Character 2 does not bounce even in action 6. Flag 0x400 must be set, and
    // adding 0x1 blocks the bounce.
    for (const Case& c : cases) {
        Reset();
        GravityReset();
        Task* p = odytest::MakePlayer(0, c.characterId);
        ASSERT_NE(p, nullptr);
        p->work->flags = c.flags;
        p->work->mode = c.action;
        // The velocity is viewed through the player's velocityWork and zeroed, so the 2.0 below is
        // wholly the bounce.
        KwVector& world = *TaskWorkView<KwVector>(p->velocityWork);
        world = {0.0f, 0.0f, 0.0f};
        EnemyBouncePlayer(0);
        EXPECT_FLOAT_EQ(world.y, c.bounces ? 2.0f : 0.0f) << "character " << c.characterId << " action " << int(c.action);
    }
    EnemyBouncePlayer(5);  // an absent player: nothing happens
}

} // namespace
