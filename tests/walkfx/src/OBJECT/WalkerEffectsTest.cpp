// The walker effects on a loaded walker: gauge geometry and colours, tracer
// and sight colours, the shots' set-up and flight, sprite lives, hover dust
// by height, jet flames and ricochets.
#include "tests/vwalker/src/figure/vwalker/WalkerFixture.h"

#include "src/OBJECT/HealthGauge.h"
#include "src/OBJECT/WalkerFx.h"
#include "src/c_colli/Collision.h"
#include "src/misc/Misc.h"
#include "src/land/Land.h"

#include <vector>

namespace walkertest {
namespace {

// Checks the walker effects at two levels: pure functions for gauge layout, colours and angles are
// compared with tables of worked values, and effect tasks are created on a loaded walker and
// stepped by hand. The task tests take a snapshot of a level's list before creating an effect and
// compare it with the list afterwards to find the new tasks. A task that ends has TaskFree as its
// exec and stays readable until the test frees it. The last test puts a plain character record in
// a player slot to check which characters count as walkers.
TEST(WalkerGauge, GeometryAndColourFollowTheHealth) {
    struct Case {
        float health;
        bool armour;
        float fraction, bar;
        std::uint32_t colour;
    };
    // A full bar is 152 units. Without armour it stands for 10 health, so 7.25 gives 110.2; with
    // armour it stands for 12, so 10.5 gives 133. The fraction bar shows the part after the point:
    // 0.25 x 152 = 38. Colour limits are inclusive below: 2.0 is still red and 6.0 still yellow.
    // Below zero the health bar stops at 0, but the fraction goes negative: -0.5 x 152 = -76.
    const Case cases[] = {
        {7.25f, false, 38.0f, 110.2f, 0xFF00FFFFu}, {10.0f, false, 0.0f, 152.0f, 0xFF00FFFFu},
        {10.5f, true, 76.0f, 133.0f, 0xFF2244FFu},  {2.0f, false, 0.0f, 30.4f, 0xFFFF0000u},
        {2.01f, false, 1.52f, 30.552f, 0xFFFFFF00u}, {6.0f, false, 0.0f, 91.2f, 0xFFFFFF00u},
        {0.0f, false, 0.0f, 0.0f, 0xFF000000u},      {-1.5f, false, -76.0f, 0.0f, 0xFF000000u},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.health);
        const WalkerGaugeLayout g = WalkerGaugeGeometry(c.health, c.armour, false, 0, 16.0f / 9.0f);
        EXPECT_FLOAT_EQ(g.barStart, 244.0f);
        EXPECT_NEAR(g.fractionEnd - g.barStart, c.fraction, 0.01f);
        EXPECT_NEAR(g.healthEnd - g.barStart, c.bar, 0.01f);
        EXPECT_EQ(g.colour, c.colour);
    }
}

TEST(WalkerGauge, LayoutsByPlayerAndScreen) {
    struct Case {
        bool twoPlayer;
        int player;
        float aspect, frame, bars;
    };
    // The frame starts 4 units before the bars. In two-player play a 4:3 screen moves both gauges
    // 30 units inward, 96 to 126 and 384 to 354; the one-player cases stay at 240 for either
    // player and aspect.
    const Case cases[] = {
        {false, 0, 16.0f / 9.0f, 240.0f, 244.0f}, {false, 1, 4.0f / 3.0f, 240.0f, 244.0f},
        {true, 0, 16.0f / 9.0f, 96.0f, 100.0f},   {true, 1, 16.0f / 9.0f, 384.0f, 388.0f},
        {true, 0, 4.0f / 3.0f, 126.0f, 130.0f},   {true, 1, 4.0f / 3.0f, 354.0f, 358.0f},
    };
    for (const Case& c : cases) {
        const WalkerGaugeLayout g = WalkerGaugeGeometry(5.0f, false, c.twoPlayer, c.player, c.aspect);
        EXPECT_FLOAT_EQ(g.frameStart, c.frame) << c.twoPlayer << c.player << c.aspect;
        EXPECT_FLOAT_EQ(g.barStart, c.bars);
    }
}

TEST(WalkerTracer, ColourTablesFadeOneStepTowardTheStart) {
    EXPECT_EQ(WalkerTracerColour(0, 0), 0xFFCF9F76u);
    EXPECT_EQ(WalkerTracerColour(0, 14), 0x1FCF9F76u);
    EXPECT_EQ(WalkerTracerColour(1, 15), 0x00EFFFFFu);
    // Drawn at timer t: the far end takes entry t, the start entry t + 1.
    for (const auto& [timer, far, near] : {std::tuple{0, 255u, 239u}, std::tuple{13, 47u, 31u}}) {
        // Alpha drops by 16 per entry: entry 13 has 255 - 13 x 16 = 47 and entry 14 has 31. Using
        // neighbouring entries for the two ends makes one segment's start match the next one's far
        // end.
        EXPECT_EQ(WalkerTracerColour(0, timer) >> 24, far);
        EXPECT_EQ(WalkerTracerColour(0, timer + 1) >> 24, near);
    }
}

TEST(WalkerSight, ColourByLockTimeAndFade) {
    // The brightest colour needs more than 120 frames of lock time: 121 still has it, while 120
    // already falls to the next one.
    const std::pair<int, std::uint32_t> table[] = {
        {360, 0xFF401010u}, {121, 0xFF401010u}, {120, 0xFF180818u}, {60, 0xFF080418u}, {30, 0xFF040414u}, {15, 0xFF020210u}};
    for (const auto& [time, colour] : table) EXPECT_EQ(WalkerSightColour(time), colour) << time;
    std::uint32_t c = WalkerSightColour(121);
    // Each fade keeps nine tenths of red and drops the remainder: 64 gives 57.6, so 57, then 51,
    // 45 and 40. Alpha is not faded.
    for (std::uint32_t red : {0x39u, 0x33u, 0x2Du, 0x28u}) {
        c = WalkerSightFade(c);
        EXPECT_EQ((c >> 16) & 0xFF, red);
        EXPECT_EQ(c >> 24, 0xFFu);
    }
}

TEST(WalkerAngles, DirectionsTurnTheFarEndOntoThemselves) {
    const KwVector dirs[] = {{1, 0, 0}, {-1, 0, 0}, {0, 0, 1}, {0, 1, 0}, {0.3f, -0.8f, 0.52f}, {-2, 3, -4}};
    for (const KwVector& d : dirs) {
        // Starts at non-zero angles, so the check that z is 0 proves that the function writes it.
        KwAngles a = {1, 1, 1};
        DirectionToAngles(&d, &a);
        KwMatrix m = kwIdentityMatrix();
        // The Y turn has to come before the X turn; the angles are worked out for this order, and
        // swapping the two would point slanted directions elsewhere.
        kwRotateMatrixY(&m, a.y);
        kwRotateMatrixX(&m, a.x);
        const KwVector far = {0, 0, 1};
        KwVector out;
        kwTransformPoint(&m, &out, &far, 1);
        // The directions have different lengths, but the turned point stays one unit out, so it is
        // compared with the unit vector.
        const KwVector unit = EffToLength(d, 1.0f);
        EXPECT_NEAR(out.x, unit.x, 0.01f);
        EXPECT_NEAR(out.y, unit.y, 0.01f);
        EXPECT_NEAR(out.z, unit.z, 0.01f);
        EXPECT_EQ(a.z, 0);
    }
    KwAngles kept = {5, 6, 7};
    // A zero vector has no direction, so the angles passed in are left as they were.
    const KwVector zero = {0, 0, 0};
    DirectionToAngles(&zero, &kept);
    EXPECT_EQ(kept.x, 5);
}

class WalkerFxTest : public WalkerFixture {
protected:
    void SetUp() override {
        WalkerFixture::SetUp();
        WalkerEffectsConnect();
        Load(vwalker::VorbexWalkerLoad);
        Settle();
    }
    // Lists a level's tasks in one pass round its circular list; a null exec takes them all. Tasks
    // that have ended but are still linked are included when exec is null.
    static std::vector<Task*> Tasks(int level, TaskFunc exec) {
        std::vector<Task*> out;
        Task* const head = TaskLevelHeads[level];
        for (Task* t = head; t; t = t->next == head ? nullptr : t->next)
            if (!exec || t->exec == exec) out.push_back(t);
        return out;
    }
    // Compares tasks by address, so the tasks of the first snapshot should not be freed before the
    // second is taken: a new task could get an old address.
    static std::vector<Task*> Added(const std::vector<Task*>& before, const std::vector<Task*>& after) {
        std::vector<Task*> out;
        for (Task* t : after)
            if (std::find(before.begin(), before.end(), t) == before.end()) out.push_back(t);
        return out;
    }
    // A point 40 units to the side of the walker, with the height measured from the walker's
    // position and not from the ground.
    KwVector Above(float height) const {
        return {w_->position.x + 40.0f, w_->position.y + height, w_->position.z};
    }
};

TEST_F(WalkerFxTest, BulletHeadingAndItsOwnWalkerIgnoredForThreeFrames) {
    for (const auto& [vx, heading] : {std::pair{3.0f, 0x4000}, std::pair{-3.0f, -0x4000}}) {
        const KwVector v = {vx, 0.0f, 0.0f};
        const KwVector at = Above(60.0f);
        Task* bullet = WalkerBulletCreate(task_, &v, &at);
        ASSERT_NE(bullet, nullptr);
        EXPECT_EQ(bullet->work->rotation[1], heading);
        EXPECT_EQ(bullet->work->objectClass, 6);
        // A reference, so each check reads the flag as the executor last left it. It is set from
        // creation and must be clear after the third update.
        const std::uint32_t& flags = bullet->work->collision->shapes[0].flags;
        for (int frame = 0; frame < 3; ++frame) {
            EXPECT_TRUE(flags & 0x40000u) << frame;
            WalkerBulletExecutor(bullet);
        }
        EXPECT_FALSE(flags & 0x40000u);
        EXPECT_EQ(bullet->exec, WalkerBulletExecutor) << "still flying in the open air";
        TaskFree(bullet);
    }
}

TEST_F(WalkerFxTest, ShotsBurstOnTheGround) {
    const float ground = LandGroundHeight(w_->position.x + 40.0f, w_->position.y + 20.0f, w_->position.z, nullptr);
    // Without ground under this point the shots would have nothing to burst on, so the test stops
    // here.
    ASSERT_GT(ground, LandNoGround);
    const KwVector v = {0.0f, -2.0f, 0.0f};
    // From 8 units up at 2 units a frame the floor is about four frames away; the limit of 6 below
    // leaves some slack.
    const KwVector at = {w_->position.x + 40.0f, ground + 8.0f, w_->position.z};
    // WalkerBazookaCreate takes the position before the velocity, so its wrapper swaps the two.
    // The unary plus turns each lambda into a plain function pointer, giving both entries the same
    // type as the list needs.
    for (auto make : {+[](Task* p, const KwVector* v, const KwVector* a) { return WalkerBulletCreate(p, v, a); },
                      +[](Task* p, const KwVector* v, const KwVector* a) { return WalkerBazookaCreate(p, a, v); }}) {
        Task* shot = make(task_, &v, &at);
        ASSERT_NE(shot, nullptr);
        // Remembered because a burst replaces exec, and that change is what ends the loop.
        const TaskFunc flying = shot->exec;
        int frames = 0;
        while (shot->exec == flying && frames < 20) {
            flying(shot);
            ++frames;
        }
        EXPECT_EQ(shot->exec, TaskFree) << "burst on the floor";
        EXPECT_LE(frames, 6);
        TaskFree(shot);
    }
}

TEST_F(WalkerFxTest, SpritesLiveThirtyTwoFramesAndStepTheirTexture) {
    const auto before = Tasks(5, nullptr);
    const KwVector v = {0.0f, 0.0f, 0.0f};
    const KwVector at = Above(10.0f);
    WalkerLaunchPuff(0, &v, &at);
    const auto added = Added(before, Tasks(5, nullptr));
    ASSERT_EQ(added.size(), 1u);
    Task* puff = added[0];
    const WalkerEffWork* w = WalkerEffOf(puff);
    EXPECT_EQ(w->kind, 5);
    EXPECT_FLOAT_EQ(w->scale, 0.15f);
    const TaskFunc exec = puff->exec;
    for (int i = 0; i < 31; ++i) exec(puff);
    EXPECT_EQ(puff->exec, exec);
    // Each texture lasts four frames, so a timer from 28 to 31 gives step 7, texture 12.
    EXPECT_EQ(w->kind + w->timer / 4, 5 + 7) << "the last of eight textures";
    exec(puff);
    EXPECT_EQ(puff->exec, TaskFree);
    TaskFree(puff);
}

TEST_F(WalkerFxTest, HoverDustByHeight) {
    struct Case {
        float height;
        std::size_t puffs;
        float scale;
    };
    // Both limits belong to the stronger side: exactly 30 still gives two puffs and exactly 40
    // still gives one.
    for (const Case& c : {Case{30.0f, 2, 0.3f}, Case{30.5f, 1, 0.2f}, Case{40.0f, 1, 0.2f}, Case{40.5f, 0, 0.0f}}) {
        GroundProbe probe = {};
        probe.heightBelow = 10.0f;
        // The ground is at 10, so adding it makes c.height the height above the ground.
        const KwVector at = {5.0f, 10.0f + c.height, -3.0f};
        const auto before = Tasks(5, nullptr);
        WalkerHoverDust(&probe, &at, 0);
        const auto added = Added(before, Tasks(5, nullptr));
        ASSERT_EQ(added.size(), c.puffs) << c.height;
        for (Task* t : added) {
            const WalkerEffWork* w = WalkerEffOf(t);
            EXPECT_FLOAT_EQ(w->scale, c.scale);
            EXPECT_NEAR(EffLength(w->velocity), 1.0f, 1e-4f) << "one unit a frame, outward";
            EXPECT_NEAR(w->position.y, 10.0f, 1e-4f) << "flat ground: the puffs leave along it";
            TaskFree(t);
        }
    }
}

TEST_F(WalkerFxTest, JetFlamesSizeAndTimeStop) {
    const KwVector v = {0.0f, -1.0f, 0.0f};
    const KwVector at = Above(5.0f);
    for (int i = 0; i < 8; ++i) WalkerJetCreate(&at, 0, 3, &v, 2.0f);
    std::vector<Task*> jets;
    // The flames are children of the walker's task, so they are looked for in its circular child
    // list and not in a level list.
    for (Task* c = task_->child; c; c = c->next == task_->child ? nullptr : c->next)
        if (c->exec == WalkerJetExecutor) jets.push_back(c);
    ASSERT_EQ(jets.size(), 8u);
    for (Task* j : jets) {
        EXPECT_GE(j->work->scale.z, 0.24f);
        EXPECT_LE(j->work->scale.z, 0.3f);
    }
    Task* jet = jets[0];
    // Bit 0 freezes player 0, the flames' owner: the update must leave scale and position alone.
    // After the mask is cleared, one update takes a quarter off the scale and moves the flame by
    // its velocity, one unit down.
    FrozenPlayersMask = 1;
    WalkerJetExecutor(jet);
    EXPECT_FLOAT_EQ(jet->work->scale.x, 1.0f);
    EXPECT_FLOAT_EQ(jet->work->position.y, at.y);
    FrozenPlayersMask = 0;
    WalkerJetExecutor(jet);
    EXPECT_FLOAT_EQ(jet->work->scale.x, 0.75f);
    EXPECT_FLOAT_EQ(jet->work->position.y, at.y - 1.0f);
    for (Task* j : jets) TaskFree(j);
}

TEST_F(WalkerFxTest, RicochetsBounceBackAndTrace) {
    const KwVector dir = {1.0f, 0.0f, 0.0f};
    const KwVector hit = Above(20.0f);
    const auto before = Tasks(3, nullptr);
    WalkerRicochetCreate(0, &dir, &hit);
    const auto added = Added(before, Tasks(3, nullptr));
    ASSERT_EQ(added.size(), 1u);
    Task* r = added[0];
    // Copied before the update, so the position check further down uses the launch velocity.
    const KwVector v = WalkerEffOf(r)->velocity;
    EXPECT_NEAR(EffLength(v), 3.0f, 1e-4f);
    // The speed is 3, so v.x / 3 is the cosine to the incoming direction; below -0.6 means within
    // about 53 degrees of straight back.
    EXPECT_LT(v.x / 3.0f, -0.6f) << "thrown back";
    const auto tracersBefore = Tasks(3, WalkerTracerStep).size();
    r->exec(r);
    EXPECT_EQ(Tasks(3, WalkerTracerStep).size(), tracersBefore + 1);
    EXPECT_NEAR(r->work->position.x, hit.x + v.x, 1e-4f);
    TaskFree(r);
}

TEST_F(WalkerFxTest, TracerSegmentsLiveFourteenFrames) {
    const KwVector a = Above(10.0f);
    // Offsets of 3 and 4 make the segment exactly 5 long.
    const KwVector b = {a.x + 3.0f, a.y, a.z + 4.0f};
    const auto before = Tasks(3, WalkerTracerStep);
    WalkerTracerCreate(&b, &a, 0);
    const auto added = Added(before, Tasks(3, WalkerTracerStep));
    ASSERT_EQ(added.size(), 1u);
    Task* t = added[0];
    const auto* w = WalkerEffOf<WalkerTracerWork>(t);
    EXPECT_FLOAT_EQ(w->length, 5.0f);
    EXPECT_EQ(w->colourKind, 0);
    // After 13 updates the segment must still be running; the fourteenth ends it.
    for (int i = 0; i < 13; ++i) WalkerTracerStep(t);
    EXPECT_EQ(t->exec, WalkerTracerStep);
    WalkerTracerStep(t);
    EXPECT_EQ(t->exec, TaskFree);
    TaskFree(t);
}

} // namespace
} // namespace walkertest

namespace walkertest {
namespace {

// Only characters 6 and 7 have the walker record; any other character work is
// smaller and is never read as one.
TEST(WalkerRecords, OnlyWalkersAreReadAsWalkers) {
    // The slot will point at a local record, so the old pointer has to be put back before the test
    // returns. The loop uses EXPECT, which carries on after a failure, so the restore is still
    // reached.
    CharacterWork* saved = PlayerCharacterWorks[2];
    CharacterWork plain = {};
    PlayerCharacterWorks[2] = &plain;
    for (const auto& [id, walker] : {std::pair{0, false}, std::pair{4, false}, std::pair{6, true}, std::pair{7, true}}) {
        plain.characterId = static_cast<std::int8_t>(id);
        EXPECT_EQ(WalkerFxWalkerAt(2) != nullptr, walker) << id;
    }
    PlayerCharacterWorks[2] = saved;
    // The first index on either side of the array gives null instead of reading a slot.
    EXPECT_EQ(WalkerFxWalkerAt(-1), nullptr);
    EXPECT_EQ(WalkerFxWalkerAt(PlayerArraySize), nullptr);
}

} // namespace
} // namespace walkertest
