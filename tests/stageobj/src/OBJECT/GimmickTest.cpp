// The stage gimmicks run as placement makes them: air bubbles, dynamite,
// balloons, the crusher and the iron-ball spinner.
#include "tests/stageobj/src/OBJECT/GimmickTestSupport.h"

#include "src/Enemy/Enemy.h"
#include "src/OBJECT/StageGimmicks.h"
#include "src/land/Land.h"
#include "src/player/PlayerCore.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

using namespace stageobjtest;
using gimmicktest::LevelTasksNamed;

// Places gimmicks in a reset world, steps that world frame by frame and compares counters,
// positions, exec functions and child tasks with worked-out values. Place makes the task and the
// first Frame normally runs its set-up, so expected frame counts include or skip that frame on
// purpose. Gimmicks meet the tests through globals such as Score, Rings, WaterHeightHook,
// GameFreeze and the light list, which is why the fixture resets the world on both sides of each
// test. Where a gimmick must remember something beyond its task, Status links a placement record
// to it before the frames run.
float GimWaterLevel = 50.0f;
// Ignores the position, so the water is flat everywhere. Changing GimWaterLevel moves the surface
// without installing the hook again.
float GimWater(const KwVector*) { return GimWaterLevel; }

class GimmickTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetWorld();
        Watch();
        // Tests start dry; one that needs a surface installs GimWater itself.
        WaterHeightHook = nullptr;
        GimWaterLevel = 50.0f;
    }
    // The camera looks on: placed objects stay in range.
    void Watch() {
        // CameraTaskWorkPtr points into the fixture, so camera_ has to outlive the tasks that look
        // at it. A test that calls ResetWorld again calls Watch again too.
        camera_ = {};
        CameraTaskWorkPtr = &camera_;
    }
    void TearDown() override {
        // Runs while camera_, statuses_ and entries_ still exist, since the fixture's members are
        // destroyed after TearDown.
        ResetWorld();
        WaterHeightHook = nullptr;
    }
    // A placement status whose range never despawns the object.
    SetStatus* Status(Task* task, std::size_t entry) {
        // Both vectors grow once, to 128, and keep that size. Later calls therefore leave earlier
        // SetStatus pointers valid, and entry must stay below 128.
        if (statuses_.size() < 128) statuses_.resize(128), entries_.resize(128);
        SetStatus& s = statuses_[entry];
        s = {};
        s.flags = SetStatusActive | SetStatusAlive;
        s.entry = &entries_[entry];
        s.task = task;
        // The link runs both ways: the status knows its task and the task its status.
        task->setStatus = &s;
        return &s;
    }
    TaskWork camera_{};
    std::vector<SetStatus> statuses_;
    std::vector<SetEntry> entries_;
};


// ---- Air bubbles ---------------------------------------------------------------------------------

TEST_F(GimmickTest, VentReleasesAtOnceThenEvery601Frames) {
    WaterHeightHook = GimWater;
    Task* vent = Place(ObjectBubbleVent, {0, 0, 0});
    std::vector<int> released;
    // 1210 frames take in three releases, 2, 603 and 1204; the fourth would fall in frame 1805.
    for (int frame = 1; frame <= 1210; ++frame) {
        Frame();
        // A timer of 0 counts as a release once exec has moved on from the placement function,
        // because a vent that is still searching makes no bubbles.
        if (vent->exec != ObjectBubbleVent && vent->work->timer == 0) released.push_back(frame);
    }
    EXPECT_EQ(released, (std::vector<int>{2, 603, 1204})) << "set up in the first frame, a bubble in its first active frame";
    EXPECT_EQ(BubbleVentWorkOf(vent)->ceiling, 50.0f) << "the water surface stands in for a ceiling";
}

TEST_F(GimmickTest, SurfaceSearchWithoutWaterOrLandFindsNothing) {
    struct Case {
        bool hook;
        float level;
        std::uint32_t flags;
        float ceiling;
    };
    // The point searched from is at height 0. Water at 50 lies above it and becomes the ceiling;
    // water at -200000 lies below it and is passed over, which gives the same result as no hook.
    for (const Case c : {Case{false, 0, 0u, 1000000.0f}, Case{true, 50.0f, BubbleCeilingFound, 50.0f},
                         Case{true, -200000.0f, 0u, 1000000.0f}}) {
        WaterHeightHook = c.hook ? GimWater : nullptr;
        GimWaterLevel = c.level;
        // Zero differs from both defaults, so the checks show that the search writes both heights
        // even when it finds nothing.
        float ceiling = 0, floor = 0;
        EXPECT_EQ(BubbleSurfaceFind(&ceiling, &floor, 0, 0, 0), c.flags) << c.level;
        EXPECT_EQ(ceiling, c.ceiling);
        EXPECT_EQ(floor, -1000000.0f);
    }
    // The last case left GimWater installed. Without the hook the vent has no ceiling at all, and
    // its own work is not made until one is found.
    WaterHeightHook = nullptr;
    Task* vent = Place(ObjectBubbleVent, {0, 0, 0});
    Frames(5);
    EXPECT_EQ(vent->exec, ObjectBubbleVent) << "without a ceiling the vent keeps searching";
    EXPECT_EQ(BubbleVentWorkOf(vent), nullptr);
}

TEST_F(GimmickTest, TouchingPlayerBreathesOtherTasksJustBurstIt) {
    WaterHeightHook = GimWater;
    Task* vent = Place(ObjectBubbleVent, {0, 0, 0});
    // Waits 300 up, out of the bubble's reach, until the test moves it.
    Task* player = Player(0, {0, 300, 0}, false);
    Frames(2);
    ASSERT_NE(vent->child, nullptr);
    // Kept apart from vent->child, because that link may be cleared when the bubble bursts.
    Task* bubble = vent->child;
    Frames(20);
    player->work->position = bubble->work->position;
    Frames(3);
    EXPECT_EQ(player->work->subMode, 25) << "the breathe-from-bubble request";
    // Either sign will do: the bubble is marked free or the vent has let go of it. The burst
    // itself shows as one crush task in level 3.
    EXPECT_TRUE(bubble->exec == TaskFree || vent->child == nullptr);
    EXPECT_EQ(LevelTasksNamed(3, "bubble_crush_exec"), 1);
    // Takes the breathe request away, so that a subMode of 0 at the end proves that the second
    // burst made no new one.
    TakeRequest(player);

    // A body in the players' list that is no player bursts the next bubble without effect.
    player->work->position = {0, 300, 0};
    // Static, so the shape handed to ColliInit stays valid for as long as the task may use it.
    static const CollisionShape box = {0, ColliFormSphere, 0x77, 0, 0, {0, 0, 0}, 5.0f, 0, 0, 0, 0, 0, 0};
    // Registers its collision again each time it runs, as a body that has to be found every frame.
    Task* other = TaskCreateWithWork(2, "Other", [](Task* t) { ColliRegister(t); }, TaskWithWork);
    ColliInit(other, &box, 1, 0);
    // Putting the timer at the full period brings the next bubble within two frames instead of
    // after some 600.
    vent->work->timer = BubbleVentPeriod;
    Frames(2);
    ASSERT_NE(vent->child, nullptr);
    other->work->position = vent->child->work->position;
    Frames(3);
    EXPECT_EQ(vent->child, nullptr);
    EXPECT_EQ(player->work->subMode, 0);
}

TEST_F(GimmickTest, SmallBubbleVanishesOnlyWithinItsSizePlusTwoOfAPlayer) {
    // A pool of four and no emission: one bubble of size 0.5 is put in by hand.
    Task* field = Place(ObjectBubbleField, {0, 0, 0}, {10.0f, 0.0f, 4.0f});
    // The field's work and its pool are made in this frame; the bubble below is taken from that
    // pool.
    Frame();
    BubbleFieldWork* f = BubbleFieldWorkOf(field);
    ASSERT_NE(f, nullptr);
    ASSERT_NE(f->pool, nullptr);
    ASSERT_TRUE(Player(0, {100, 0, 0}));
    // The reach is the size 0.5 plus 2, so 2.4 and 2.6 lie just either side of the limit of 2.5.
    const struct {
        float distance;
        bool vanishes;
    } cases[] = {{2.0f, true}, {2.4f, true}, {2.6f, false}, {4.0f, false}, {6.0f, false}};
    for (const auto& c : cases) {
        // A bubble that vanished has left the active list, so a new one is moved over from the
        // free list. The first three cases need this; the last two go on with the bubble that
        // survived.
        if (!f->active) {
            SmallBubble* e = f->freeList;
            ASSERT_NE(e, nullptr);
            f->freeList = e->next;
            // It is the sole active bubble, so neither link may still lead into the free list.
            e->previous = e->next = nullptr;
            f->active = e;
            f->count = 1;
        }
        SmallBubble* e = f->active;
        // Everything else that could move or end the bubble is ruled out: no rise, no wobble, a
        // ceiling 100 up and a life of 1000. Whatever removes it must then be the player.
        e->position = {0, 0, 0};
        e->size = 0.5f;
        e->ceiling = 100.0f;
        e->life = 1000;
        e->centreX = e->centreZ = 0.0f;
        e->wobbleRadius = 0.0f;
        e->rise = 0.0f;
        // The distance is measured to the recorded history, not to the player's work position,
        // which stays at x 100 throughout.
        odytest::PlayerHistoryPush(0, {c.distance, 0, 0});
        Frame();
        EXPECT_EQ(f->count, c.vanishes ? 0 : 1) << "a player " << c.distance << " away (the reach is 2.5)";
    }
}

TEST_F(GimmickTest, BurstBubblesGlintsStartAtItAndDriftUpward) {
    const KwVector at = {10.0f, 20.0f, 30.0f};
    Task* task = BubbleCrushCreate(&at, 100.0f);
    ASSERT_NE(task, nullptr);
    const BubbleCrushWork* c = BubbleCrushWorkOf(task);
    ASSERT_NE(c, nullptr);
    KwVector before[4];
    for (int i = 0; i < 4; ++i) {
        const BubbleGlint& g = c->glints[i];
        const float dx = g.position.x - at.x, dy = g.position.y - at.y, dz = g.position.z - at.z;
        const float reach = std::sqrt(dx * dx + dy * dy + dz * dz);
        EXPECT_GT(reach, 0.0f) << "glint " << i << " starts out from the bubble, not at its centre";
        // The bubble lies about 37.4 from the origin (the root of 100 + 400 + 900), so a glint
        // that started at the origin would fail this limit of 3.
        EXPECT_LE(reach, 3.0f) << "glint " << i << " starts at the bubble, not at the origin";
        EXPECT_GE(dy, 0.0f) << "on its upper side";
        const KwVector& v = g.velocity;
        EXPECT_GT(v.x * v.x + v.y * v.y + v.z * v.z, 0.0f) << "glint " << i << " drifts";
        EXPECT_GE(v.y, 0.0f);
        EXPECT_GE(g.size, 0.2f);
        EXPECT_LE(g.size, 1.5f);
        before[i] = g.position;
    }
    TaskRunLevel(3);
    for (int i = 0; i < 4; ++i) {
        // A reference to the live work, so the position is the one after the step, to be compared
        // with the copy in before.
        const BubbleGlint& g = c->glints[i];
        EXPECT_NEAR(g.position.x, before[i].x + g.velocity.x, 1e-4f);
        EXPECT_NEAR(g.position.y, before[i].y + g.velocity.y + 0.15f, 1e-4f) << "and rises 0.15 a frame";
        EXPECT_NEAR(g.position.z, before[i].z + g.velocity.z, 1e-4f);
    }
    TaskFree(task);
}

TEST_F(GimmickTest, RippleChainHasFourRipples) {
    const KwVector at = {0, 50, 0};
    BubbleRippleCreate(&at, 0.05f, 0.5f, 1.0f);
    // The first ripple already exists, so started and last begin at 1.
    int updates = 0, most = 0, started = 1, last = 1;
    while (LevelTasksNamed(3, "bbl_ripple_exec") > 0 && updates < 200) {
        TaskRunLevel(3);
        ++updates;
        const int n = LevelTasksNamed(3, "bbl_ripple_exec");
        // A rise in the live count means that new ripples were born. Counts of 1, 2, 1, 2, 1, 2,
        // 1, 0 would give 1 + 3 = 4.
        if (n > last) started += n - last;
        last = n;
        most = std::max(most, n);
    }
    EXPECT_EQ(started, 4);
    EXPECT_LE(most, 2);
    EXPECT_GE(updates, 59);
    EXPECT_LE(updates, 61);
}

TEST_F(GimmickTest, FieldEmitsByItsRateAndNeedsAPool) {
    WaterHeightHook = GimWater;
    // No floor under the field in an empty world: nothing is emitted.
    Task* field = Place(ObjectBubbleField, {0, 0, 0}, {10.0f, 2.5f, 500.0f});
    Frames(10);
    ASSERT_NE(BubbleFieldWorkOf(field), nullptr);
    EXPECT_EQ(BubbleFieldWorkOf(field)->count, 0);
    // The 500 asked for has been taken out of the scale and replaced by 0.
    EXPECT_EQ(field->work->scale.z, 0.0f) << "the pool size is read once";
    // A size below one makes no pool; count is then -1, which tells such a field from an empty one
    // with count 0.
    Task* none = Place(ObjectBubbleField, {0, 0, 0}, {10.0f, 2.5f, 0.9f});
    Frames(2);
    EXPECT_EQ(BubbleFieldWorkOf(none)->count, -1);
    EXPECT_EQ(BubbleFieldWorkOf(none)->pool, nullptr);
}

// ---- Dynamite ------------------------------------------------------------------------------------

TEST_F(GimmickTest, DynamiteGroupsCountUntilTheyExplode) {
    // Marks the table as not set up, so nothing counted by an earlier test can show through.
    DynamiteTableReady = 0;
    EXPECT_EQ(DynamiteGroupCount(5), 0) << "no dynamite spawned yet";
    std::vector<Task*> sticks;
    const std::int32_t groups[] = {5, 5, 5, 255};
    for (std::size_t i = 0; i < 4; ++i) {
        Task* t = Place(ObjectDynamite, {static_cast<float>(40 * i), 0, 0}, {}, groups[i]);
        Status(t, i);
        sticks.push_back(t);
    }
    Player(1, {0, 300, 0});
    Frame();
    EXPECT_EQ(DynamiteGroupCount(5), 3);
    EXPECT_EQ(DynamiteGroupCount(255), 1);
    // 0x105 has 5 as its low byte, so a comparison of bytes would find the three sticks of group 5
    // here.
    EXPECT_EQ(DynamiteGroupCount(0x105), 0) << "group ids compare as whole words";
    // A player's attack lights it: any recorded player, 0 or 1.
    EnemyWorkOf(sticks[0])->attackerPlayer = 1;
    // Flag 4 delivers the hit. It and the attacker must both be set before the frame that reads
    // them.
    sticks[0]->work->flags |= 4;
    Frame();
    EXPECT_EQ(DynamiteGroupCount(5), 2) << "drops at once";
    EXPECT_EQ(Score, 100u);
    EXPECT_EQ(ExplosionBlastList() != nullptr, true);
    EXPECT_FALSE(sticks[0]->setStatus->flags & SetStatusActive) << "gone until a restart";
    // Counts the frames from the explosion until the task is marked free; the limit of 50 just
    // keeps a failure from hanging the test.
    int linger = 0;
    while (sticks[0]->exec != TaskFree && linger < 50) {
        Frame();
        ++linger;
    }
    EXPECT_EQ(linger, 21);
    EXPECT_EQ(sticks[1]->work->id, 0) << "the blast does not light the neighbour";
    // Two sticks of group 5 are still placed, so the count of 0 below comes from the table being
    // dropped, not from explosions.
    ObjectSharedStateReset();
    EXPECT_EQ(DynamiteGroupCount(5), 0) << "a stage start sets the table up anew";
}

TEST_F(GimmickTest, The81stDynamiteNeverCounts) {
    DynamiteTableReady = 0;
    std::vector<Task*> sticks;
    // One more than the table holds. No player is placed, so nothing here lights them.
    for (std::size_t i = 0; i < 81; ++i) {
        Task* t = Place(ObjectDynamite, {0, -5000, 0}, {}, 7);
        Status(t, i);
        sticks.push_back(t);
    }
    Frame();
    EXPECT_EQ(DynamiteGroupCount(7), 80);
    // Removed by something else (its status no longer active): it counts as blown.
    sticks[3]->setStatus->flags = 0;
    TaskFree(sticks[3]);
    EXPECT_EQ(DynamiteGroupCount(7), 79);
    EXPECT_EQ(Score, 100u);
}

// ---- Balloons ------------------------------------------------------------------------------------

TEST_F(GimmickTest, BalloonKindsAndTheExtraLifeOnce) {
    struct Case {
        float scaleX;
        bool lifeTaken;
        std::int32_t kind;
    };
    // The kind is scale x cut to a whole number and held within 0 to 10: 2.7 gives 2, -1 gives 0
    // and 15 gives 10. A life already taken turns kind 2 into 9 but leaves kind 3 alone.
    for (const Case c : {Case{2.7f, false, 2}, Case{-1.0f, false, 0}, Case{15.0f, false, 10}, Case{2.0f, true, 9},
                         Case{3.0f, true, 3}}) {
        Task* b = Place(ObjectItemBalloon, {0, 0, 0}, {c.scaleX, 0, 0});
        SetStatus* s = Status(b, 0);
        if (c.lifeTaken) s->flags |= SetStatusKeepRestart;
        Frame();
        EXPECT_EQ(ItemBalloonKind(b), c.kind) << c.scaleX;
        // The next case uses slot 0 again, so this balloon lets go of it before it is freed.
        b->setStatus = nullptr;
        TaskFree(b);
    }
}

TEST_F(GimmickTest, BalloonPopsIntoItsItemAndBouncesAnAirbornePlayer) {
    for (const bool airborne : {true, false}) {
        // The second pass starts from zero rings again; otherwise its check for ten would see
        // twenty.
        ResetWorld();
        Watch();
        Task* player = Player(0, {0, 300, 0}, !airborne);
        Task* b = Place(ObjectItemBalloon, {0, 0, 0}, {3.0f, 0, 0});
        SetStatus* s = Status(b, 0);
        // One frame of set-up and ten of inflating fit into these twelve, with the player still
        // 300 up.
        Frames(12);
        EXPECT_EQ(b->work->mode, 2) << "inflated in ten frames";
        player->work->position = {0, 0, 0};
        Frames(2);
        EXPECT_EQ(Rings[0], 10) << "kind 3: ten rings";
        EXPECT_TRUE(s->flags & SetStatusObject4);
        const KwVector v = PlayerVelocityOf(player->velocityWork)->velocity;
        // An airborne player is thrown up at 2; a grounded one keeps a vertical speed of 0.
        EXPECT_EQ(v.y, airborne ? 2.0f : 0.0f);
        int frames = 0;
        while (b->exec != TaskFree && frames < 100) {
            Frame();
            ++frames;
        }
        EXPECT_EQ(b->work->scale.z, 3.0f) << "swelled to three times and gone";
        EXPECT_FALSE(s->flags & SetStatusActive);
        EXPECT_EQ(Rings[0], 10) << "the item comes once";
        b->setStatus = nullptr;
    }
}

TEST_F(GimmickTest, GeneratorMakesItsNextBalloonAfterTheDelay) {
    Task* gen = Place(ObjectBalloonGenerator, {0, 0, 0}, {}, 120);
    Frame();
    int frames = 0;
    // The set-up frame is not counted. With a delay of 120 the balloon appears in frame 122 of
    // this loop.
    while (!gen->child && frames < 300) {
        Frame();
        ++frames;
    }
    EXPECT_EQ(frames, 122);
    ASSERT_NE(gen->child, nullptr);
    // The generator passes the kind on in the balloon's scale x, the same place that a placed
    // balloon reads it from.
    const auto kind = static_cast<std::int32_t>(gen->child->work->scale.x);
    EXPECT_NE(kind, 2) << "never an extra life";
    Frames(3);
    EXPECT_EQ(gen->work->timer, 0) << "no count while its balloon lives";
}

// ---- Crusher -------------------------------------------------------------------------------------

TEST_F(GimmickTest, CrusherHeightsAndSizes) {
    struct Case {
        float sx, sy;
        float top, steps;
    };
    // The top is 30 plus the size of scale y, whatever its sign: -50 gives 80 and 10 gives 40. The
    // steps are held within 0 to 300, so 400 becomes 300 and -3 becomes 0.
    for (const Case c : {Case{0, 0, 30, 0}, Case{0, -50, 80, 0}, Case{400, 10, 40, 300}, Case{-3, 0, 30, 0}}) {
        Task* t = Place(ObjectCrusher, {0, 0, 0}, {c.sx, c.sy, 0}, 1);
        Frame();
        EXPECT_EQ(CrusherTopHeight(t), c.top);
        EXPECT_EQ(CrusherHeight(t), c.top) << "made at the top";
        EXPECT_EQ(t->work->scale.x, c.steps);
        TaskFree(t);
    }
}

TEST_F(GimmickTest, StampingCrusherCyclesAndThudsOncePerLanding) {
    Task* t = Place(ObjectCrusher, {0, 0, 0}, {0, 0, 0}, 0);
    std::vector<std::uint8_t> states;
    for (int i = 0; i < 600; ++i) {
        Frame();
        // Records changes only, so a state that lasts many frames makes a single entry.
        if (states.empty() || states.back() != t->work->subMode) states.push_back(t->work->subMode);
    }
    ASSERT_GE(states.size(), 8u);
    const std::vector<std::uint8_t> cycle = {CrusherFalling, CrusherDown, CrusherRising, CrusherTop};
    for (std::size_t i = 1; i < 9; ++i) EXPECT_EQ(states[i], cycle[(i - 1) % 4]) << i;
}

TEST_F(GimmickTest, CrusherCastsItsOutlineThroughItsOwnTopView) {
    // Two steps by one: r = sqrt(3^2 + 2^2), the light reaches 20 r.
    Task* t = Place(ObjectCrusher, {10, 0, -20}, {2, 0, 1}, 0);
    Frame();
    ASSERT_NE(t->displayShade, nullptr);
    // Empties the list first, so the one light counted below must come from this call.
    PointLightListClear();
    t->displayShade(t);
    ASSERT_EQ(PointLightCount, 1);
    const PointLight& light = PointLightList[0];
    EXPECT_EQ(light.kind, 2u);
    // Scales 2 and 1 count as 3 and 2 here, one more each, which makes the range 20 times the root
    // of 13, about 72.1.
    EXPECT_FLOAT_EQ(light.range, 20.0f * std::sqrt(13.0f));
    EXPECT_EQ(light.position.x, 10.0f);
    EXPECT_EQ(light.position.z, -20.0f);
    ASSERT_NE(light.texture, nullptr);
    EXPECT_NE(*static_cast<Runix::RenderCore::Texture* const*>(light.texture), nullptr) << "its render target";
    EXPECT_NE(light.matrix, nullptr) << "the projection onto its texture";
    // The listed light still points at the crusher's texture, so it is dropped before the crusher
    // is freed.
    PointLightListClear();
    TaskFree(t);  // gives its render target back (the leak check sees it)
}

TEST_F(GimmickTest, TrapWaitsForAGroundedPlayerUnderIt) {
    Task* t = Place(ObjectCrusher, {0, 0, 0}, {0, 0, 0}, 1);
    Task* player = Player(0, {5, -12, 5}, false);
    Frames(5);
    EXPECT_EQ(t->work->subMode, CrusherTop) << "a jumping player does not start it";
    // Bit 1 marks the player as grounded; nothing else about it changes, so this alone starts the
    // trap.
    player->work->flags |= 1;
    Frame();
    EXPECT_EQ(t->work->subMode, CrusherFalling);
    // A player below the base lowers the landing level to its own height, here -12.
    EXPECT_EQ(CrusherLandingLevel(t), -12.0f);
    // Standing higher than the base, the level is 0 all the same.
    Task* high = Place(ObjectCrusher, {200, 0, 0}, {0, 0, 0}, 1);
    player->work->position = {205, 8, 0};
    Frames(2);
    EXPECT_EQ(high->work->subMode, CrusherFalling);
    EXPECT_EQ(CrusherLandingLevel(high), 0.0f);
}

TEST_F(GimmickTest, CrusherAreaTurnsWithTheBlock) {
    Task* t = Place(ObjectCrusher, {0, 0, 0}, {1, 0, 0}, 1, 0x4000);
    Frame();
    struct Case {
        KwVector p;
        float margin, height;
        bool inside;
    };
    // Two steps along x become 80 along z once turned a quarter.
    for (const Case c : {Case{{0, 0, 35}, 0, 20, true}, Case{{35, 0, 0}, 0, 20, false}, Case{{0, 0, 59}, 20, 20, true},
                         Case{{0, 25, 0}, 10, 20, false}, Case{{0, 0, 40}, 0, 20, false}}) {
        // Along z the half length is 40, so 35 is inside, 40 itself is outside, and a margin of 20
        // lets 59 in. Along x the half width is smaller than 35. A margin does not extend the
        // height: 25 stays outside a height of 20.
        EXPECT_EQ(CrusherInArea(t, &c.p, c.margin, c.height), c.inside) << c.p.x << " " << c.p.y << " " << c.p.z;
    }
}

// ---- Iron-ball spinner ---------------------------------------------------------------------------

TEST_F(GimmickTest, SpinnerTurnsRollsAndBobs) {
    Task* t = Place(ObjectIronBall, {0, 0, 0}, {0, 0, 5.0f}, 0, 0x1234, 2);
    Frame();
    Frame();
    // A full turn is 65536, so one degree is 182 after rounding. The placed heading of 0x1234 does
    // not enter into it.
    EXPECT_EQ(t->work->rotation[1], 182) << "one degree per frame from 0";
    EXPECT_EQ(IronBallWorkOf(t)->roll, -330) << "about -1.82 degrees of roll per frame";
    EXPECT_EQ(t->work->timer, 40) << "no ground: it tries again later";
    for (int i = 0; i < 400; ++i) {
        Frame();
        // Scale z sets how far it bobs, 5 either way; the small extra allows for rounding.
        EXPECT_LE(std::fabs(t->work->position.y), 5.0f + 1e-3f);
    }
    const std::int32_t heading = t->work->rotation[1];
    const float y = t->work->position.y;
    // Heading and height are saved just before the freeze, so one frozen frame is enough to tell
    // them apart.
    GameFreeze = 1;
    Frame();
    EXPECT_EQ(t->work->rotation[1], heading) << "time stop halts the bar";
    EXPECT_NE(t->work->position.y, y) << "but not the bobbing";
    // GameFreeze is global and would otherwise stay set after this test.
    GameFreeze = 0;
}

} // namespace
