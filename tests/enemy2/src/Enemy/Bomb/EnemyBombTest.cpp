/*
 * Tests enemy bombs from creation to the end of the blast. EnemyBombCreate takes a kind and a way
 * to start (throw, drop, hold or blast at once), and the work's mode then tells whether the bomb
 * is held, flying, resting, exploding or a column. The tests run frames with the fixture's Step,
 * or write the mode, fuse and flags directly to begin in the middle of a bomb's life. Kind 4 asks
 * for a ring but mostly yields a bomb.
 */
#include "src/Enemy/Bomb/EnemyBomb.h"

#include "src/OBJECT/ObjectFramework.h"
#include "src/Enemy/Spark/EnemySpark.h"
#include "tests/support/EnemyWeaponFixture.h"

#include <cmath>

namespace {

using weapontest::WeaponTest;
using EnemyBombTest = WeaponTest;

TEST_F(EnemyBombTest, AThrowLeavesTowardThePlayerAtAtMostOnePointTwo) {
    struct Case {
        float distance, speed;
    };
    // Speed grows by 0.013 per unit of distance up to the cap: 50 gives 0.65, while 100 would give
    // 1.3 and is held to 1.2.
    const Case cases[] = {{100.0f, 1.2f}, {50.0f, 0.65f}, {0.0f, 0.0f}};
    for (const Case& c : cases) {
        Reset();
        player_ = odytest::MakePlayer(0);
        player_->work->position = {c.distance, 0.0f, 0.0f};
        const float at[3] = {0.0f, 0.0f, 0.0f};
        Task* b = EnemyBombCreate(nullptr, at, 0, EnemyBombThrow);
        ASSERT_NE(b, nullptr);
        const EnemyWork* e = EnemyWorkOf(b);
        EXPECT_NEAR(e->velocity[0], c.speed, 1e-5f) << c.distance;
        EXPECT_FLOAT_EQ(e->velocity[1], 2.0f);
        EXPECT_NEAR(e->velocity[2], 0.0f, 1e-5f);
        EXPECT_EQ(b->work->mode, EnemyBombFlying);
    }
    // Nobody to aim at: the full speed along the bomb's own heading.
    Reset();
    const float at[3] = {0.0f, 0.0f, 0.0f};
    Task* b = EnemyBombCreate(nullptr, at, 1, EnemyBombThrow);
    EXPECT_FLOAT_EQ(EnemyWorkOf(b)->velocity[2], 1.2f);
}

TEST_F(EnemyBombTest, ARestingFuseTicksQuickerAndExplodesOnItsFifteenthTick) {
    const float at[3] = {0.0f, 0.0f, 0.0f};
    Task* b = EnemyBombCreate(nullptr, at, 0, EnemyBombDrop);
    EnemyWork* e = EnemyWorkOf(b);
    TaskWork* w = b->work;
    // As the flight leaves it on the frame it comes to rest.
    w->mode = EnemyBombResting;
    w->id = 15;
    w->timer = 1;
    e->flags |= EW_ON_FLOOR;
    std::vector<int> gaps;
    // The count starts at 1 because the frame on which the bomb came to rest counts too. A fuse
    // value n takes n + 1 steps, so the first gap is 1 + 16 = 17 and the following ones run from
    // 15 down to 2.
    int frame = 1, last = 0;
    while (w->mode == EnemyBombResting && frame < 400) {
        const int fuse = w->id;
        Step();
        ++frame;
        if (w->id != fuse || w->mode != EnemyBombResting) {
            gaps.push_back(frame - last);
            last = frame;
        }
    }
    const std::vector<int> expected = {17, 15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2};
    EXPECT_EQ(gaps, expected);
    EXPECT_EQ(w->mode, EnemyBombExploding);
    EXPECT_FLOAT_EQ(w->scale.x, 5.0f);
    EXPECT_FALSE(w->collision->shapes[1].flags & ColliShapeDisabled);
    EXPECT_TRUE(w->collision->shapes[0].flags & ColliShapeDisabled);
    EXPECT_EQ(Tasks(SparkExecute).size(), 48u);
}

TEST_F(EnemyBombTest, TheBlastGrowsFadesAndEndsByKind) {
    struct Case {
        int kind;
        std::uint8_t mode;
        float most;
    };
    const Case cases[] = {{0, EnemyBombExploding, 25.0f}, {2, EnemyBombExploding, 37.5f}, {3, EnemyBombColumn, 25.0f}};
    for (const Case& c : cases) {
        Reset();
        player_ = odytest::MakePlayer(0);
        const float at[3] = {0.0f, 0.0f, 0.0f};
        Task* b = EnemyBombCreate(nullptr, at, c.kind, EnemyBombBlastNow);
        ASSERT_EQ(b->work->mode, c.mode);
        EXPECT_EQ(b->display, c.kind == 3 ? EnemyBombColumnDisplay : nullptr);
        int fading = 0;
        // Repeats the fade in float, since accumulated rounding decides how many steps of 0.05 it
        // takes to drop below -1.
        for (float y = 0.0f; !(y < -1.0f); y -= 0.05f) ++fading;
        // The blast starts at 5 and grows by 1 a frame. For 37.5 that takes 33 frames and ends at
        // 38, which is why the radius is compared with the rounded-up maximum.
        const int growth = static_cast<int>(c.most - 5.0f + 0.5f);
        Step(growth + fading - 1);
        ASSERT_EQ(Tasks(EnemyBombExecutor).size(), 1u) << c.kind;
        EXPECT_FLOAT_EQ(b->work->collision->shapes[1].a, std::ceil(c.most));
        if (c.kind == 3) {
            EXPECT_FLOAT_EQ(b->work->collision->shapes[3].a, std::ceil(c.most));
        }
        Step();
        EXPECT_TRUE(Tasks(EnemyBombExecutor).empty()) << c.kind;
    }
}

TEST_F(EnemyBombTest, AHeldBombNeitherCollidesNorCountsAndFallsWhenLetGo) {
    const float at[3] = {0.0f, 5.0f, 0.0f};
    Task* b = EnemyBombCreate(nullptr, at, 0, EnemyBombHold);
    ASSERT_EQ(b->work->mode, EnemyBombHeld);
    EXPECT_TRUE(b->work->flags & EnemyBombHeldFlag);
    // The tasks run without the collision pass here, so the list count can be read before
    // ColliUpdate finishes the frame.
    TaskRunLevels();
    EXPECT_EQ(ColliListCount[3], 0);
    EXPECT_EQ(b->work->timer, 0);
    EXPECT_FLOAT_EQ(b->work->scale.x, 0.1f);
    ColliUpdate();
    b->work->flags &= static_cast<std::uint16_t>(~EnemyBombHeldFlag);
    Step();
    EXPECT_EQ(b->work->mode, EnemyBombFlying);
}

TEST_F(EnemyBombTest, ARingRequestGivesABombMostlyAndHeldNeverDropsARing) {
    const float at[3] = {0.0f, 5.0f, 0.0f};
    // A fixed seed makes the draws repeat, so the counts below do not vary between runs.
    GameRandSeed(11);
    int rings = 0, heldRings = 0, bombs = 0;
    for (int i = 0; i < 200; ++i) {
        Task* t = EnemyBombCreate(nullptr, at, 4, EnemyBombHold);
        ASSERT_NE(t, nullptr);
        if (t->exec == Tobitiri) ++rings;
        else if (t->work->subMode == 4) ++heldRings;
        else ++bombs;
        TaskFree(t);
    }
    EXPECT_EQ(rings, 0);
    EXPECT_GT(heldRings, 0);
    EXPECT_GT(bombs, 150);
    // Dropped: the rare case is a ring, and the stage counts it.
    const int total = StageRingTotal;
    int dropped = 0;
    for (int i = 0; i < 200; ++i) {
        Task* t = EnemyBombCreate(nullptr, at, 4, EnemyBombDrop);
        if (t && t->exec == Tobitiri) {
            ++dropped;
            // A dropped ring starts 10 below the requested height of 5.
            EXPECT_FLOAT_EQ(t->work->position.y, -5.0f);
        }
        TaskFree(t);
    }
    EXPECT_GT(dropped, 0);
    EXPECT_EQ(StageRingTotal, total + dropped);
}

TEST_F(EnemyBombTest, AReleasedHeldRingEndsInsteadOfFlyingWithoutItsRecord) {
    const float at[3] = {0.0f, 5.0f, 0.0f};
    GameRandSeed(11);
    Task* ring = nullptr;
    // A held ring is the rare result, so bombs are freed and the request is repeated until one
    // comes up.
    for (int i = 0; i < 400 && !ring; ++i) {
        Task* t = EnemyBombCreate(nullptr, at, 4, EnemyBombHold);
        if (t->work->subMode == 4) ring = t;
        else TaskFree(t);
    }
    ASSERT_NE(ring, nullptr);
    EXPECT_EQ(EnemyWorkOf(ring), nullptr);
    EXPECT_EQ(ring->display, EnemyBombRingDisplay);
    Step();
    EXPECT_EQ(ring->work->mode, EnemyBombHeld);
    // A held ring has no EnemyWork record, so there is no velocity to fly with; once released, the
    // task has to end on the next step.
    ring->work->flags &= static_cast<std::uint16_t>(~EnemyBombHeldFlag);
    Step();
    EXPECT_TRUE(Tasks(EnemyBombExecutor).empty());
}

} // namespace
