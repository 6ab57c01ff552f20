/*
 * Tests the rings as tasks, without a picture: rings thrown out of a hurt player, placed rings,
 * sunglasses rings, and the shared list of model entries behind them. The tests put players and
 * rings in place, step one task level by hand and read the ring's work, where mode 1 is a ring in
 * play and mode 3 one that is finished, be it collected, fallen off or timed out. A ring's first
 * update is its set-up, so a TaskRunLevel(2) is spent on it before anything is measured. Ring
 * counts, the sunglasses mask and the model list are globals, so the fixtures set the state they
 * depend on before a test starts.
 */
#include "src/OBJECT/ObjectFramework.h"

#include "src/Camera/Camera.h"
#include "src/c_colli/Collision.h"
#include "src/figure/grumbols/Hunt.h"
#include "src/land/Land.h"
#include "src/main_gc/GameMemory.h"
#include "src/misc/GameGlobals.h"
#include "src/score/Score.h"
#include "tests/support/LandCameraView.h"
#include "tests/support/LandTestModels.h"
#include "tests/support/PlayerSupport.h"
#include "tests/support/ScatteredRings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

class RingTest : public ::testing::Test {
protected:
    void SetUp() override { Reset(); }
    void TearDown() override { Reset(); }
    // Runs both before and after a test. The tasks go first and their deferred memory after them,
    // and only then are the player, collision and gravity systems set up again. The camera work
    // pointer is nulled so that it does not outlive the tasks.
    static void Reset() {
        WorldConnect();  // a freed ring's collision record goes with it
        TaskFreeAll();
        MemDeferredRelease(1);
        PlayerSystemInit();
        ColliStageInit();
        GravityReset();
        Rings[0] = Rings[1] = 0;
        GameFreeze = 0;
        SunglassesMask = 0;
        CameraTaskWorkPtr = nullptr;
    }
    static std::vector<Task*> Scattered() { return odytest::ScatteredRings(); }
    // A player at the origin that keeps rings in range.
    static Task* Player(int character = 0) {
        Task* p = odytest::MakePlayer(0, character);
        p->work->position = {0, 0, 0};
        return p;
    }
};

// Seven rings are below the limit and are thrown one for one, while 150 are capped at 20. The
// player's count drops to 0 either way, so the 130 above the cap are simply lost.
TEST_F(RingTest, AHurtPlayerThrowsUpToTwentyAtEqualAngles) {
    Player();
    struct Case {
        int rings;
        int thrown;
    };
    for (const Case c : {Case{7, 7}, Case{150, 20}}) {
        // Rings left from the previous case would be counted with the new ones.
        for (Task* t : Scattered()) TaskFree(t);
        Rings[0] = static_cast<std::int16_t>(c.rings);
        TobitiriCreate(0);
        EXPECT_EQ(Rings[0], 0) << "every ring is lost";
        std::vector<Task*> thrown = Scattered();
        ASSERT_EQ(static_cast<int>(thrown.size()), c.thrown);
        // Angles from the first: i x 360 / n (integer) degrees apart, within rounding.
        std::vector<int> steps;
        // Angles are 16-bit with 65536 to the turn, so 65536 / 360 = 182.04444 units make a
        // degree. The mask wraps negative differences, and the % 360 turns a difference just under
        // a full turn, which rounds to 360, back into 0.
        for (Task* t : thrown) {
            const Angle d = (t->work->rotation[1] - thrown[0]->work->rotation[1]) & 0xFFFF;
            steps.push_back(static_cast<int>(std::lround(d / 182.04444)) % 360);
        }
        // Sorting makes the check independent of the order in the task list. Seven rings give i x
        // 360 / 7, such as 3 x 360 / 7 = 154, and twenty give a step of 360 / 20 = 18.
        std::sort(steps.begin(), steps.end());
        if (c.rings == 7) EXPECT_EQ(steps, (std::vector<int>{0, 51, 102, 154, 205, 257, 308}));
        else EXPECT_EQ(steps[1], 18);
    }
}

// Reset leaves the ring count at 0, so both players are hurt with no rings and no health.
// Character 6 keeps its dead flag clear, character 0 gets it, and neither throws a ring.
TEST_F(RingTest, NoRingsKillsExceptWalkers) {
    Task* p = Player(6);
    CharacterWorkOf(p)->health = 0.0f;
    TobitiriCreate(0);
    EXPECT_FALSE(CharacterWorkOf(p)->powerFlags & PlayerPowerDead) << "walkers are not affected";
    // Player() uses slot 0 each time, so the first player has to go before the second is made.
    TaskFree(p);
    Task* q = Player(0);
    CharacterWorkOf(q)->health = 0.0f;
    TobitiriCreate(0);
    EXPECT_TRUE(CharacterWorkOf(q)->powerFlags & PlayerPowerDead);
    EXPECT_TRUE(Scattered().empty());
}

// With no ground below, a scattered ring flies out and up, falls at most 4 a
// frame, rests blinking after 240 frames and is gone 180 frames later.
TEST_F(RingTest, AScatteredRingsLife) {
    Task* p = Player();
    Rings[0] = 1;
    TobitiriCreate(0);
    ASSERT_EQ(Scattered().size(), 1u);
    Task* t = Scattered()[0];
    const TaskVector start = t->work->position;
    // Set-up lifts the ring by 10 and stores its velocity in scale: 1.8 upward and 0.4 along the
    // ground.
    TaskRunLevel(2);  // set-up
    EXPECT_EQ(t->work->mode, 1);
    EXPECT_FLOAT_EQ(t->work->position.y, start.y + 10.0f);
    EXPECT_FLOAT_EQ(t->work->scale.y, 1.8f);
    EXPECT_NEAR(std::hypot(t->work->scale.x, t->work->scale.z), 0.4f, 1e-5f);
    ASSERT_NE(RingModelTask, nullptr) << "drawn by the ring model task";
    TaskRunLevel(2);
    // A flying update takes 0.08 from the upward speed before it moves the ring, which therefore
    // rises by 1.8 - 0.08 = 1.72.
    EXPECT_NEAR(t->work->position.y, start.y + 10.0f + 1.72f, 1e-4f);
    bool hiddenWhileResting = false, shownWhileResting = false;
    // Starts at 1 because one flying update has already run. The limit of 1000 stops a ring that
    // fails to end, and the break on mode 3 skips the increment, so the update that ends the ring
    // is not counted.
    int frames = 1;
    for (; frames < 1000 && !TaskIsDying(t) && t->exec == Tobitiri; ++frames) {
        const float y = t->work->position.y;
        p->work->position = t->work->position;  // someone stays near
        TaskRunLevel(2);
        if (t->work->mode == 1) {
            EXPECT_LE(y - t->work->position.y, 4.0001f) << "falls at most 4 a frame";
            if (frames < 46) {
                EXPECT_LT(t->work->subMode, 47) << "not catchable yet";
            }
        }
        if (t->work->mode == 2) {
            // Only one ring was thrown, so the head of the model list is its entry. Flag 0x8 hides
            // an entry; the conditional below picks which of the two results to set, and both must
            // turn up for a blink.
            const RingModelEntry* e = RingModelList();
            ASSERT_NE(e, nullptr);
            (e->object.flags & 0x8 ? hiddenWhileResting : shownWhileResting) = true;
        }
        if (t->work->mode == 3) break;
    }
    EXPECT_EQ(frames, 240 + 180) << "240 frames flying, 180 resting";
    EXPECT_TRUE(hiddenWhileResting && shownWhileResting) << "blinks while resting";
}

TEST_F(RingTest, TheThunderShieldPullsRings) {
    Task* p = Player();
    CharacterWorkOf(p)->powerFlags |= PlayerPowerBarrier2;
    Task* ring = TaskCreateWithWork(2, "RING", Ring, TaskWithWork);
    ring->work->position = {49.0f, 0.0f, 0.0f};
    // Makes this a ring that follows the ground, so the test can also see the pull detach it:
    // scale.y then holds -1000000 instead of a ground height.
    ring->work->scale.x = -1.0f;
    TaskRunLevel(2);  // set-up
    ASSERT_EQ(ring->work->mode, 1);
    // The pull goes toward the world centre of the player's collision shape 0, not toward the
    // player's position, so the distances are measured from that centre.
    const KwVector centre = [&] {
        KwVector c;
        ColliShapeWorldPos(p->work, 0, &c);
        return c;
    }();
    const float before = std::hypot(centre.x - 49.0f, centre.y, centre.z);
    const Angle spin = ring->work->rotation[1];
    TaskRunLevel(2);
    const TaskVector& r = ring->work->position;
    const float after = std::hypot(centre.x - r.x, centre.y - r.y, centre.z - r.z);
    EXPECT_NEAR(before - after, 1.274f, 1e-3f) << "k = 1.3 x 49 / 50 at speed 0";
    EXPECT_EQ(ring->work->timer, 1);
    EXPECT_EQ(ring->work->rotation[1], spin) << "a pulled ring stops turning";
    EXPECT_EQ(ring->work->scale.y, -1000000.0f) << "and leaves the ground for good";

    // Close in: k stays at least 0.85.
    ring->work->position = {centre.x + 10.0f, centre.y, centre.z};
    // By the formula above, 1.3 x 10 / 50 would be only 0.26, so here the lower bound decides the
    // step.
    TaskRunLevel(2);
    EXPECT_NEAR(ring->work->position.x, centre.x + 10.0f - 0.85f, 1e-3f);

    // Two shields at exactly the same distance leave it where it is, turning.
    Task* q = odytest::MakePlayer(1);
    // Doubling a float is exact, so with the players at 0 and 2x the ring at x is equally far from
    // both, with no rounding difference to pick a winner.
    q->work->position = {2.0f * ring->work->position.x, 0, 0};
    p->work->position = {0, 0, 0};
    CharacterWorkOf(q)->powerFlags |= PlayerPowerBarrier2;
    EXPECT_EQ(RingMagnetMove(ring), 0);
}

// Only a player wearing the sunglasses collects a sunglasses ring, by coming
// within 14 of it (it has no collision record); the reward is a ring's.
TEST_F(RingTest, OnlyAWearerCollectsTheSunglassesRing) {
    Task* p = Player();
    static const CollisionShape body = {0, ColliFormBody, 0x77, 0, 0, {0.0f, 1.0f, 0.0f}, 4.0f, 4.0f, 0.65f, 0, 0, 0, 0};
    // The distance is measured from shape 0, so a body is added if the player came without a
    // collision record.
    if (!p->work->collision) ColliInit(p, &body, 1, 0);
    KwVector centre;
    ColliShapeWorldPos(p->work, 0, &centre);
    // The limit of 14 is bracketed by 13.9 and 14.1. Bit 0 of the mask stands for player 0, so a
    // mask of 2 leaves this player without sunglasses even at a distance of 5.
    const struct {
        std::uint8_t mask;
        float distance;
        bool taken;
    } cases[] = {{0, 5.0f, false}, {1, 13.9f, true}, {1, 14.1f, false}, {2, 5.0f, false}};
    for (const auto& c : cases) {
        // With the mask at 0 the set-up update cannot collect the ring, so the single update after
        // the mask is set decides the case.
        SunglassesMask = 0;
        Rings[0] = 0;
        Task* ring = TaskCreateWithWork(2, "SG_RING", SgRingExec, TaskWithWork);
        ring->work->position = {centre.x + c.distance, centre.y, centre.z};
        TaskRunLevel(2);  // set-up
        ASSERT_EQ(ring->work->mode, 1);
        EXPECT_EQ(ring->work->collision, nullptr) << "touched by distance only";
        EXPECT_EQ(ring->display, SgRingDisplay);
        SunglassesMask = c.mask;
        TaskRunLevel(2);
        EXPECT_EQ(ring->work->mode == 3, c.taken) << int(c.mask) << " at " << c.distance;
        EXPECT_EQ(Rings[0], c.taken ? 1 : 0);
        TaskFree(ring);
    }
}

// Dead entries go at the model task's next update; the task goes with the last one.
TEST_F(RingTest, TheRingModelTaskPurgesDeadEntriesAndEndsWithTheLast) {
    Task* owners[3] = {};
    for (Task*& t : owners) {
        t = TaskCreateWithWork(2, "ring", EmptyFunc, TaskWithWork);
        t->userData.pointer = RingModelEntryAlloc();
        ASSERT_NE(t->userData.pointer, nullptr);
    }
    ASSERT_NE(RingModelTask, nullptr);
    auto count = [] {
        int n = 0;
        for (const RingModelEntry* e = RingModelList(); e; e = reinterpret_cast<const RingModelEntry*>(e->object.sibling)) ++n;
        return n;
    };
    // Ending the first and third owners leaves the middle entry, so the purge has to unlink at
    // both ends of the list.
    RingDestruct(owners[0]);
    RingDestruct(owners[2]);
    EXPECT_EQ(count(), 3) << "marked, not yet freed";
    TaskRunLevel(1);
    EXPECT_EQ(count(), 1);
    EXPECT_EQ(RingModelList(), owners[1]->userData.pointer);
    RingDestruct(owners[1]);
    TaskRunLevel(1);
    EXPECT_EQ(RingModelList(), nullptr);
    EXPECT_EQ(RingModelTask, nullptr) << "no entries, no task";
}

// Rings placed to follow the ground (scale x -1) ride it, checked every ninth
// frame near the camera: ground 5 higher than at the last check carries the
// ring up, 8 or more away drops it as a scattered ring 10 below.
class RingGroundTest : public landtest::LandFixture {
protected:
    void SetUp() override {
        WorldConnect();
        PlayerSystemInit();
        ColliStageInit();
        LandFixture::SetUp();  // its player stands on the floor: the rings stay in range
        GravityReset();
        GameFreeze = 0;
        SunglassesMask = 0;
        landtest::Model& floor = NewModel();
        // A flat floor at height 0, 200 units square and centred on the origin, so a ring at x 10
        // has ground straight below it.
        floor.Quad({-100, 0, -100}, {200, 0, 0}, {0, 0, 200});
        AddEntry(floor.Finish({0, 0, 0}, 150));
        UseEntries();
        Build(0, 5, 0);
        landtest::SetCameraView(0, {0, 20, 60});
    }
    void TearDown() override {
        landtest::ClearCameraViews();
        LandFixture::TearDown();
    }
};

TEST_F(RingGroundTest, APlacedRingRidesItsMovingGroundOrFallsOff) {
    // Both kinds of ring keep the same rule. A rise of 5 is followed, 8 lies exactly on the limit
    // and drops the ring, and -9 shows that sinking ground counts by its size too.
    const struct {
        TaskFunc exec;
        float rise;
        bool follows;
    } cases[] = {{Ring, 5.0f, true}, {Ring, 8.0f, false}, {SgRingExec, 5.0f, true}, {SgRingExec, -9.0f, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.exec == Ring ? "ring" : "sunglasses ring") << " rise " << c.rise);
        Task* ring = TaskCreateWithWork(2, "RING", c.exec, TaskWithWork);
        ring->work->position = {10.0f, 4.0f, 0.0f};
        ring->work->scale.x = -1.0f;
        TaskRunLevel(2);  // set-up on the floor
        ASSERT_EQ(ring->work->mode, 1);
        ASSERT_FLOAT_EQ(ring->work->scale.y, 0.0f);
        // scale.y remembers the ground height of the last check, so changing it stands in for
        // moving the floor. With -5 stored and the floor at 0, the next check sees 0 - (-5) = 5
        // and carries the ring from 4 to 9.
        ring->work->scale.y = -c.rise;  // the floor has moved by `rise` since the last check
        // Nine updates reach a check. A ring that falls off leaves mode 1 and ends the loop at
        // once, so the scattered ring is read before its own set-up lifts it.
        for (int i = 0; i < 9 && ring->work->mode == 1; ++i) TaskRunLevel(2);
        if (c.follows) {
            EXPECT_EQ(ring->work->mode, 1);
            EXPECT_FLOAT_EQ(ring->work->position.y, 4.0f + c.rise);
            EXPECT_FLOAT_EQ(ring->work->scale.y, 0.0f);
        } else {
            EXPECT_EQ(ring->work->mode, 3) << "it fell off";
            const std::vector<Task*> scattered = odytest::ScatteredRings();
            ASSERT_EQ(scattered.size(), 1u);
            // The lower start cancels the lift of 10 in a scattered ring's set-up: -6 + 10 puts it
            // back at 4, where the placed ring was.
            EXPECT_FLOAT_EQ(scattered[0]->work->position.y, 4.0f - 10.0f);
        }
        // The scattered ring of the second case would otherwise spoil the count of one in the
        // fourth.
        TaskFreeAll();
        MemDeferredRelease(1);
    }
}

} // namespace
