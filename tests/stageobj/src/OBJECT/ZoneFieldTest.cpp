// The light switch zone's volumes and restores, the particle emitter's chance
// and direction, the gravity switch's pulls, and the fence.
#include "tests/stageobj/src/OBJECT/StageObjectTestSupport.h"

#include "src/OBJECT/ObjectEffects.h"
#include "src/OBJECT/ObjectFramework.h"
#include "src/OBJECT/StageZones.h"
#include "src/misc/Diagnostic.h"
#include "src/misc/GameRand.h"
#include "src/stg09_Kelmoor/RangeColliExec.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

using namespace stageobjtest;

// Places zones and effect objects, moves a player or a query point about, and compares the outcome
// with numbers worked out by hand. Some tests call an object's helper functions directly on values
// they fill in; others run whole frames, where the first is the object's set-up. The players'
// lights are global and are reset around each test, and the random generator gets the same seed
// each time so that chance results repeat. EmitterTest adds a particle core on top of this.
class ZoneFieldTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetWorld();
        LightReset();
        GameRandSeed(1234);
    }
    void TearDown() override {
        ResetWorld();
        LightReset();
    }
};

// The test players' first shape sits 1 above their position: a player placed
// at (x, y - 1, z) has its sphere of radius 4 centred on (x, y, z).
Task* PlayerCentredAt(int p, float x, float y, float z) { return Player(p, {x, y - 1.0f, z}); }

TEST_F(ZoneFieldTest, LightZoneVolumes) {
    struct Case {
        const char* what;
        std::uint16_t shape;
        TaskVector scale;
        std::int32_t ry;
        KwVector centre;
        int inside;
    };
    // Scales are half sizes, and the player's sphere has radius 4. A box or sphere of 10 therefore
    // reaches 14: 13 and 13.9 count, 14.5 does not. The cylinder needs the whole sphere within its
    // radius, so 6 + 4 = 10 fits and 7 + 4 = 11 does not; upward it reaches 5 + 4 = 9, short of
    // 9.5.
    const Case cases[] = {
        {"box: a sphere touching from outside counts", 0, {10, 5, 10}, 0, {13, 0, 0}, 1},
        {"box: beyond the touch", 0, {10, 5, 10}, 0, {14.5f, 0, 0}, 0},
        {"box turned a quarter: its long side along x", 0, {10, 5, 30}, 0x4000, {30, 0, 0}, 1},
        {"box not turned: short along x", 0, {10, 5, 30}, 0, {30, 0, 0}, 0},
        {"sphere: by distance alone", 1, {10, 0, 0}, 0, {0, 13.9f, 0}, 1},
        {"sphere: just beyond", 1, {10, 0, 0}, 0, {0, 14.5f, 0}, 0},
        {"cylinder: the whole sphere within the radius", 2, {10, 5, 0}, 0, {6, 0, 0}, 1},
        {"cylinder: overlapping the rim is not enough", 2, {10, 5, 0}, 0, {7, 0, 0}, 0},
        {"cylinder: above its half height", 2, {10, 5, 0}, 0, {0, 9.5f, 0}, 0},
        {"shape 3: never", 3, {100, 100, 100}, 0, {0, 0, 0}, 0},
    };
    for (const Case& k : cases) {
        ResetWorld();
        Task* p = PlayerCentredAt(0, k.centre.x, k.centre.y, k.centre.z);
        TaskWork zone{};
        zone.scale = k.scale;
        // The zone is a bare work that never runs a set-up, so the shape number goes straight into
        // timer, where LightSwitchContains() looks for it.
        zone.timer = k.shape;
        zone.rotation[1] = k.ry;
        EXPECT_EQ(LightSwitchContains(p->work, &zone), k.inside) << k.what;
    }
    // A zeroed work has a null collision pointer, which must give 0 and not be read through.
    TaskWork bare{};
    TaskWork zone{};
    EXPECT_EQ(LightSwitchContains(&bare, &zone), 0) << "no collision record";
}

TEST_F(ZoneFieldTest, LightZoneModesSwitchAndRestore) {
    struct Case {
        const char* what;
        std::int32_t ry;
        std::uint8_t afterLeaving;
    };
    // The default 2, the earlier light 1 and the zone's light 7 all differ, so the light after
    // leaving tells which rule applied: 1 is restored, 7 kept, 2 the default.
    LightSwitchStageDefault = 2;
    // Modes by rotation y's low byte: 0 restores, 1 keeps, 2 the stage default, 3 and -1 count as 0.
    for (const Case k : {Case{"mode 0", 0x0000, 1}, Case{"mode 1", 0x0001, 7}, Case{"mode 2", 0x0002, 2},
                         Case{"mode 3 as 0", 0x0003, 1}, Case{"mode -1 as 0", 0x00FF, 1}}) {
        ResetWorld();
        LightPlayer[0] = 1;
        Place(LightSwitchExec, {0, 0, 0}, {10, 10, 10}, 7, k.ry, 0);
        Task* p = PlayerCentredAt(0, 0, 0, 0);
        Frames(2);
        EXPECT_EQ(LightPlayer[0], 7) << k.what;
        // 40 is outside the zone's reach of 14, yet near enough for the zone to stay alive; a zone
        // that despawns does not restore the light.
        p->work->position = {40, 0, 0};
        Frame();
        EXPECT_EQ(LightPlayer[0], k.afterLeaving) << k.what;
    }
    LightSwitchStageDefault = 0;
}

TEST_F(ZoneFieldTest, OverlappingZonesRestoreInEntryOrder) {
    LightPlayer[0] = 1;
    // With the sphere's radius added, this zone covers x from -14 to 14 and the next one 1 to 29.
    // The player's stops at -8, 8, 24 and 60 are thus in the first, in both, in the second and in
    // neither.
    Place(LightSwitchExec, {0, 0, 0}, {10, 10, 10}, 3, 0, 0);
    Place(LightSwitchExec, {15, 0, 0}, {10, 10, 10}, 5, 0, 0);
    Task* p = PlayerCentredAt(0, -8, 0, 0);
    Frames(2);
    EXPECT_EQ(LightPlayer[0], 3);
    p->work->position = {8, -1, 0};  // in both
    Frame();
    EXPECT_EQ(LightPlayer[0], 5);
    // Each zone saved the light it found on entry, 1 for the first and 3 for the second, and gives
    // it back on its own exit whatever the other has done. Leaving in the order of entry therefore
    // ends at 3, not at the original 1.
    p->work->position = {24, -1, 0};  // left the first
    Frame();
    EXPECT_EQ(LightPlayer[0], 1) << "the first zone gives back what it saved";
    p->work->position = {60, -1, 0};
    Frame();
    EXPECT_EQ(LightPlayer[0], 3) << "then the second";
}

TEST_F(ZoneFieldTest, ALightBeyondTheTwelveSceneLightsChangesNothing) {
    LightPlayer[0] = 1;
    const unsigned before = RuntimeDiagnosticCount();
    // Twelve lights are numbered 0 to 11, so 12 is the first number out of range.
    Place(LightSwitchExec, {0, 0, 0}, {10, 10, 10}, 12, 1, 0);
    PlayerCentredAt(0, 0, 0, 0);
    // The player stays inside for several frames, so a diagnostic repeated each frame would be
    // counted more than once.
    Frames(3);
    EXPECT_EQ(LightPlayer[0], 1);
    EXPECT_EQ(RuntimeDiagnosticCount(), before + 1) << "one diagnostic for the zone";
}

TEST_F(ZoneFieldTest, AZoneThatDespawnsLeavesTheLightAsItWas) {
    LightPlayer[0] = 1;
    Task* zone = Place(LightSwitchExec, {0, 0, 0}, {10, 10, 10}, 4, 0, 0);
    Task* p = PlayerCentredAt(0, 0, 0, 0);
    Frames(2);
    ASSERT_EQ(LightPlayer[0], 4);
    // This is both outside the zone and far enough to despawn it. The despawn wins, so the saved
    // light 1 is not given back although mode 0 would restore it.
    p->work->position = {5000, 0, 0};
    Frame();
    EXPECT_EQ(zone->exec, TaskFree);
    EXPECT_EQ(LightPlayer[0], 4);
}

// ---- Particle emitter ------------------------------------------------------------------------------

class EmitterTest : public ZoneFieldTest {
protected:
    void SetUp() override {
        ZoneFieldTest::SetUp();
        ParticleCoreCreate();
        TaskRunLevel(1);
    }
    void TearDown() override {
        // The core is deleted before the base class resets the world, the reverse of the order in
        // SetUp().
        ParticleCoreDelete();
        ZoneFieldTest::TearDown();
    }
};

TEST_F(EmitterTest, ChanceByteAndKind) {
    struct Case {
        const char* what;
        std::int32_t rx;
        int low, high;  // particles after 100 frames
    };
    // Rotation x holds the chance in its high byte and the kind in its low byte: 0xFF0C is chance
    // 255 of kind 12. Chance 128 is about one half, so some 50 particles are expected in 100
    // frames, and the limits leave 20 either way.
    const Case cases[] = {
        {"chance 255: every frame", 0xFF0C, 100, 100},
        {"chance 0: never", 0x000C, 0, 0},
        {"chance 128: about half", 0x800C, 30, 70},
        {"kind 18: nothing", 0xFF12, 0, 0},
        {"kind 255: nothing", 0xFFFF, 0, 0},
    };
    for (const Case& k : cases) {
        // Everything is torn down and built again for each case, so that particles of the case
        // before are not counted.
        ParticleCoreDelete();
        ResetWorld();
        ParticleCoreCreate();
        TaskRunLevel(1);
        Place(EffectEmitterExec, {0, 0, 0}, {1, 0, 0.5f}, k.rx);
        Player(0, {0, 0, 0});
        Frame();  // the set-up
        // The live count serves as the number given off, which holds only as long as no particle
        // dies within these frames.
        Frames(100);
        EXPECT_GE(ParticleLiveCount(), k.low) << k.what;
        EXPECT_LE(ParticleLiveCount(), k.high) << k.what;
    }
}

TEST_F(EmitterTest, EveryKindGivesOffSomething) {
    // A particle, a spark of the spark rings, or the flash's task.
    const auto live = [] {
        int tasks = 0;
        // The level's tasks form a ring, so the walk ends when next is the head again; an empty
        // level has a null head and counts 0.
        for (Task* t = TaskLevelHeads[3]; t; t = t->next == TaskLevelHeads[3] ? nullptr : t->next) ++tasks;
        return ParticleLiveCount() + LnSparkState().live + SpSparkState().live + tasks;
    };
    for (int kind = 0; kind < EffectEmitterKinds; ++kind) {
        ParticleCoreDelete();
        ResetWorld();
        ParticleCoreCreate();
        TaskRunLevel(1);
        // The high byte 0xFF is chance 255, so a kind that gives nothing off cannot be put down to
        // chance.
        Place(EffectEmitterExec, {0, 0, 0}, {1, 0.5f, 1}, 0xFF00 | kind);
        Player(0, {0, 0, 0});
        Frame();
        const int before = live();
        int most = before;
        for (int i = 0; i < 3; ++i) {
            Frame();
            // The highest count is kept because a short-lived effect may be gone again by the last
            // frame.
            most = std::max(most, live());
        }
        EXPECT_GT(most, before) << "kind " << kind;
    }
}

TEST_F(EmitterTest, ATimeStopHoldsTheEmitter) {
    Place(EffectEmitterExec, {0, 0, 0}, {1, 0, 0.5f}, 0xFF0C);
    Player(0, {0, 0, 0});
    // Set before the first frame; with chance 255 the emitter would otherwise give off a particle
    // in each frame after its set-up.
    GameFreeze = 1;
    Frames(10);
    EXPECT_EQ(ParticleLiveCount(), 0);
    GameFreeze = 0;
}

TEST_F(EmitterTest, VelocityIsScaleXAlongTheTurnedLocalAxis) {
    struct Case {
        std::int32_t ry, rz;
        KwVector expected;
    };
    // 0x4000 is a quarter turn. The last case fixes the order: turning about z first takes x to y,
    // which the turn about y leaves alone. The other way round would give (0, 0, -3).
    for (const Case k : {Case{0, 0, {3, 0, 0}}, Case{0, 0x4000, {0, 3, 0}}, Case{0x4000, 0, {0, 0, -3}},
                         Case{0x4000, 0x4000, {0, 3, 0}}}) {
        TaskWork w{};
        w.scale = {3, 0, 0};
        w.rotation[1] = k.ry;
        w.rotation[2] = k.rz;
        // With no spread the random draws change nothing.
        const KwVector v = EffectEmitterVelocity(&w, 0.9f, 0.1f, 0.7f);
        EXPECT_NEAR(v.x, k.expected.x, 1e-4f);
        EXPECT_NEAR(v.y, k.expected.y, 1e-4f);
        EXPECT_NEAR(v.z, k.expected.z, 1e-4f);
    }
    TaskWork w{};
    w.scale = {3, 2, 0};
    // Scale y is the width of the spread, and each draw adds 2 * (draw - 0.5) to its axis: 1 gives
    // 3 + 1 = 4 along x, 0 gives -1 and 0.75 gives 0.5.
    const KwVector v = EffectEmitterVelocity(&w, 1.0f, 0.0f, 0.75f);
    EXPECT_NEAR(v.x, 4.0f, 1e-5f);
    EXPECT_NEAR(v.y, -1.0f, 1e-5f);
    EXPECT_NEAR(v.z, 0.5f, 1e-5f);
}

TEST_F(EmitterTest, SizeIsCappedAtTwenty) {
    Place(EffectEmitterExec, {0, 0, 0}, {0, 0, 50}, 0xFF0C);
    Player(0, {0, 0, 0});
    // One frame for the set-up and one at chance 255, so exactly one particle exists.
    Frames(2);
    ASSERT_EQ(ParticleLiveCount(), 1);
    for (ParticleKind* k = ParticleActiveKinds(); k; k = k->next)
        for (Particle* p = k->particles; p; p = p->next) {
            // Scale z asks for 50, which is cut to 20 and then varied by up to a tenth either way,
            // giving 18 to 22.
            EXPECT_GE(p->size, 18.0f - 1e-3f);
            EXPECT_LE(p->size, 22.0f + 1e-3f);
        }
}

// ---- Gravity switch --------------------------------------------------------------------------------

ForceFieldResult FieldAt(Task* sw, KwVector q, ForceFieldResult r = {}) {
    // r goes in holding what earlier fields gave and comes back with this switch's answer. Both
    // arguments are copies, so a caller can pass the same earlier result again.
    GravSwField(sw, &q, &r);
    return r;
}

TEST_F(ZoneFieldTest, GravitySwitchKindsFromRotationX) {
    struct Case {
        std::int32_t rx;
        int kind;
    };
    // The kind is the low four bits modulo 3: 5 gives 2 and 15 gives 0. 16 gives 0 because its low
    // four bits are 0, where 16 modulo 3 would be 1.
    for (const Case k : {Case{5, 2}, Case{16, 0}, Case{1, 1}, Case{15, 0}, Case{0x1234, 1}})
        EXPECT_EQ(GravSwKind(k.rx), k.kind) << k.rx;
}

TEST_F(ZoneFieldTest, GravitySwitchPulls) {
    struct Case {
        const char* what;
        std::int32_t rx, rz;
        TaskVector scale;
        KwVector point;
        bool pulled;
        KwVector direction;
    };
    // The pull past a cylinder's end goes to the end point of its axis. From 5 beside and 10
    // beyond, that offset has length sqrt(25 + 100), and s scales it to 1.
    const float s = 1.0f / std::sqrt(125.0f);
    // In the turned case the quarter turn about z takes the local y axis to -x. The end point is
    // then at x = -50, and from (-60, 5) the pull runs along (10, -5).
    const Case cases[] = {
        {"sphere: toward the centre", 0, 0, {10, 0, 0}, {5, 0, 0}, true, {-1, 0, 0}},
        {"sphere: beyond scale x + 10", 0, 0, {10, 0, 0}, {25, 0, 0}, false, {0, 0, 0}},
        {"sphere: at the centre no pull", 0, 0, {10, 0, 0}, {0, 0, 0}, false, {0, 0, 0}},
        {"cylinder: 10 beyond the straight part", 1, 0, {20, 50, 0}, {5, 60, 0}, true, {-5 * s, -10 * s, 0}},
        {"cylinder: 30 beyond", 1, 0, {20, 50, 0}, {5, 80, 0}, false, {0, 0, 0}},
        {"cylinder: beside the straight part", 1, 0, {20, 50, 0}, {0, 20, 7}, true, {0, 0, -1}},
        {"cylinder: on the axis no pull", 1, 0, {20, 50, 0}, {0, 20, 0}, false, {0, 0, 0}},
        {"cylinder turned onto x", 1, 0x4000, {20, 50, 0}, {-60, 5, 0}, true, {10 * s, -5 * s, 0}},
        {"plain zone: straight down", 5, 0, {10, 0, 0}, {5, 5, 0}, true, {0, -1, 0}},
    };
    for (const Case& k : cases) {
        ResetWorld();
        Task* sw = Place(GravSwExec, {0, 0, 0}, k.scale, k.rx, 0, k.rz);
        // No frame is run first: the switch answers from its placement values alone.
        const ForceFieldResult r = FieldAt(sw, k.point);
        EXPECT_EQ((r.flags & 1) != 0, k.pulled) << k.what;
        EXPECT_NEAR(r.direction.x, k.direction.x, 1e-4f) << k.what;
        EXPECT_NEAR(r.direction.y, k.direction.y, 1e-4f) << k.what;
        EXPECT_NEAR(r.direction.z, k.direction.z, 1e-4f) << k.what;
    }
}

TEST_F(ZoneFieldTest, APlainZoneOverridesAndARoundOneDefers) {
    Task* plain = Place(GravSwExec, {0, 0, 0}, {10, 0, 0}, 2);
    Task* round = Place(GravSwExec, {0, 0, 0}, {10, 0, 0}, 0);
    ForceFieldResult earlier{};
    earlier.flags = 1;
    earlier.direction = {1, 0, 0};
    const ForceFieldResult a = FieldAt(plain, {3, 0, 0}, earlier);
    EXPECT_EQ(a.direction.y, -1.0f);
    EXPECT_EQ(a.direction.x, 0.0f);
    // On its own the round switch would pull toward -x from here, so a remaining +1 shows that it
    // did not write.
    const ForceFieldResult b = FieldAt(round, {3, 0, 0}, earlier);
    EXPECT_EQ(b.direction.x, 1.0f) << "a direction already given stays";
}

TEST_F(ZoneFieldTest, GravitySwitchIsASourceUntilItEnds) {
    Player(0, {0, 0, 0});
    Task* sw = Place(GravSwExec, {0, 0, 0}, {10, 0, 0}, 2);
    Frame();
    ForceFieldResult r{};
    const KwVector q = {1, 2, 3};
    ForceFieldSum(&q, &r);
    EXPECT_EQ(r.flags & 1, 1u);
    EXPECT_EQ(r.direction.y, -1.0f);
    TaskFree(sw);
    // r still holds the first answer, so a clear flag also shows that the sum starts afresh and
    // does not add to what it is given.
    ForceFieldSum(&q, &r);
    EXPECT_EQ(r.flags & 1, 0u);
}

// ---- Fence -------------------------------------------------------------------------------------------

TEST_F(ZoneFieldTest, FenceIsASolidBoxWithAScrollingBand) {
    Player(0, {0, 0, 0});
    Task* fence = Place(FenceExec, {0, 0, 0}, {3, 0, 0});
    Frames(2);
    ASSERT_TRUE(fence->work->collision);
    const CollisionShape& s = fence->work->collision->shapes[0];
    EXPECT_EQ(s.form, ColliFormBox);
    EXPECT_EQ(s.solidMask, 0x77);
    EXPECT_FLOAT_EQ(s.centre.y, 9.0f);
    EXPECT_FLOAT_EQ(s.c, 65.0f);
    EXPECT_EQ(fence->work->collision->kind, 4);
    EXPECT_EQ(fence->exec, ObjectRangeColliExec);
    struct Case {
        float speed;
        std::uint32_t frame;
        int shift;
    };
    // The speed is cut to a whole number, multiplied by the frame and wrapped at 512: 3 * 171 =
    // 513 gives 1, 3.9 counts as 3 and gives 30, and -1 wraps to 511. A speed too large for an
    // integer gives 0.
    for (const Case k : {Case{3, 1, 3}, Case{3, 170, 510}, Case{3, 171, 1}, Case{3.9f, 10, 30}, Case{-1, 1, 511},
                         Case{1e30f, 5, 0}, Case{3, 0x10000, 0}}) {
        EXPECT_EQ(FenceBandShift(k.speed, k.frame), k.shift) << k.speed << " " << k.frame;
    }
}

TEST_F(ZoneFieldTest, ALightLineRisesAndStartsAgain) {
    struct Case {
        float speed;
        int frames;
    };
    // scale.z grows by the speed each frame and goes back to 0 once it passes 100. At speed 2 it
    // reaches exactly 100 in frame 50 and restarts in frame 51; at speed 100 it restarts in the
    // second frame.
    for (const Case k : {Case{2, 51}, Case{1, 101}, Case{100, 2}}) {
        TaskWork w{};
        w.scale.x = k.speed;
        Task line{};
        line.work = &w;
        int frames = 0;
        // The body must run before the test, since scale.z is 0 at the start as well as after a
        // restart.
        do {
            LineExec(&line);
            ++frames;
        } while (w.scale.z != 0.0f && frames < 1000);
        EXPECT_EQ(frames, k.frames) << k.speed;
    }
}

} // namespace
