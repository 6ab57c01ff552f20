/*
 * Checks the water splash effects and the camera shake by stepping their tasks. A splash is made
 * of a column task, droplets in the particle system and ripples handed to a stage hook, which the
 * tests replace with a recorder. A shake source runs on task level 3 and adds its strength to
 * EarthShakeManager, which hands it to the camera blocks an update later. The hooks, camera views
 * and droplet colour are globals, so the fixture puts them back after a test.
 */
#include "src/OBJECT/ObjectEffects.h"

#include "src/Camera/Camera.h"
#include "src/OBJECT/Object.h"
#include "src/main_gc/GameMemory.h"
#include "src/misc/GameRand.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

// The parameters are copied out of the pointer the hook receives, so they can be read after the
// call has returned.
struct RippleCall {
    KwVector parameters;
    float scale;
};
// Filled by the hook lambdas, which capture nothing and so need a global to write to.
std::vector<RippleCall> Ripples;

class SplashShakeTest : public ::testing::Test {
protected:
    void SetUp() override {
        TaskFreeAll();
        MemDeferredRelease(1);
        GameRandSeed(7);
        kwResetMatrixStack();
        ParticleCoreCreate();
        TaskRunLevel(1);
        Ripples.clear();
        StageHooks = {};
    }
    void TearDown() override {
        ParticleCoreDelete();
        TaskFreeAll();
        MemDeferredRelease(1);
        StageHooks = {};
        CameraScreenCount = 0;
        // The shake tests point these views into CameraBlocks; nulling them leaves no screen
        // active for the next test.
        for (CameraView*& v : CameraViews) v = nullptr;
        SplashColourForStage(0);
    }
    // Counts the tasks of that name on level 3's circular list. A task that has been told to end
    // can still be linked there, so dying ones are left out; First() does not make that
    // distinction.
    static int Tasks(const char* name) {
        int n = 0;
        for (Task* t = TaskLevelHeads[3]; t; t = t->next == TaskLevelHeads[3] ? nullptr : t->next)
            if (std::string(t->name) == name && !TaskIsDying(t)) ++n;
        return n;
    }
    static Task* First(const char* name) {
        for (Task* t = TaskLevelHeads[3]; t; t = t->next == TaskLevelHeads[3] ? nullptr : t->next)
            if (std::string(t->name) == name) return t;
        return nullptr;
    }
};

TEST_F(SplashShakeTest, SplashEffectSizesAndStrengths) {
    StageHooks.waterRipple = [](const KwVector*, const KwVector* p, float scale) { Ripples.push_back({*p, scale}); };
    struct Case {
        float size, strength;
        int columns, drops, ripples;
    };
    // A size of 0 leaves out the column and the drops but keeps the ripples; a strength of 0
    // leaves out drops and ripples but keeps the column. The last two cases differ only in their
    // drops, 16 against 8.
    const Case cases[] = {{0.0f, 4.0f, 0, 0, 3}, {1.0f, 0.0f, 1, 0, 0}, {1.0f, 4.0f, 1, 16, 3}, {0.5f, 1.0f, 1, 8, 3}};
    for (const Case& c : cases) {
        TaskFreeAll();
        ParticleCoreCreate();
        TaskRunLevel(1);
        Ripples.clear();
        const KwVector at = {0, 0, 0};
        SplashEffect(&at, nullptr, c.size, c.strength);
        EXPECT_EQ(Tasks("Exec"), c.columns) << c.size << " " << c.strength;
        EXPECT_EQ(ParticleLiveCount(), c.drops) << c.size << " " << c.strength;
        EXPECT_EQ(static_cast<int>(Ripples.size()), c.ripples) << c.size << " " << c.strength;
        EXPECT_EQ(kwGetMatrixStackDepth(), 0);
    }
}

TEST_F(SplashShakeTest, SixteenDropsAtThreePointFourAndThreeRipples) {
    StageHooks.waterRipple = [](const KwVector*, const KwVector* p, float scale) { Ripples.push_back({*p, scale}); };
    const KwVector at = {5, 1, 5};
    SplashEffect(&at, nullptr, 1.0f, 4.0f);
    ASSERT_EQ(ParticleLiveCount(), 16);
    // Drops are grouped by kind, so the kinds and each kind's own list are both walked. No update
    // has run, so the velocities are still those of the launch.
    for (ParticleKind* k = ParticleActiveKinds(); k; k = k->next)
        for (Particle* p = k->particles; p; p = p->next) {
            const float speed = std::sqrt(p->velocity.x * p->velocity.x + p->velocity.y * p->velocity.y +
                                          p->velocity.z * p->velocity.z);
            EXPECT_NEAR(speed, 3.4f, 1e-4f);
            // 56 .. 73 degrees from the vertical.
            const float fromUp = std::acos(p->velocity.y / speed) * 57.29578f;
            EXPECT_GE(fromUp, 56.0f);
            EXPECT_LE(fromUp, 73.5f);
        }
    ASSERT_EQ(Ripples.size(), 3u);
    // The first parameter may fall anywhere in its ripple's band and is checked as a range, while
    // the scales are fixed at 1.1, 1.2 and 1.3.
    const float low[3] = {0.15f, 0.17f, 0.19f}, high[3] = {0.17f, 0.2f, 0.21f}, scale[3] = {1.1f, 1.2f, 1.3f};
    for (int i = 0; i < 3; ++i) {
        EXPECT_GE(Ripples[i].parameters.x, low[i] - 1e-6f) << i;
        EXPECT_LE(Ripples[i].parameters.x, high[i] + 1e-6f) << i;
        EXPECT_EQ(Ripples[i].parameters.z, 3.0f);
        EXPECT_FLOAT_EQ(Ripples[i].scale, scale[i]);
    }
}

TEST_F(SplashShakeTest, ColumnFadesAndRippleGrowsThenFades) {
    const KwVector at = {0, 0, 0};
    // A strength of 0 gives the column alone, with no drops or ripples beside it.
    SplashEffect(&at, nullptr, 1.0f, 0.0f);
    Task* column = First("Exec");
    ASSERT_NE(column, nullptr);
    int updates = 0;
    // The cap of 200 keeps a column that fails to end from hanging the test.
    while (Tasks("Exec") && updates < 200) {
        TaskRunLevel(3);
        ++updates;
    }
    EXPECT_GE(updates, 40);
    EXPECT_LE(updates, 72) << "gone before its frame reaches 10";

    ObjectWaterrippleCreate(&at, nullptr, 0.9f);
    Task* ripple = First("ObjectWaterripple");
    ASSERT_NE(ripple, nullptr);
    updates = 0;
    // Mode 0 is the growing phase. From 0.9 the scale goes through 0.925, 0.95, 0.975 and 1.0 to
    // 1.025, so the fifth update is the first to pass 1.0. The work pointer is tested before the
    // mode is read through it.
    while (ripple->work && ripple->work->mode == 0) {
        TaskRunLevel(3);
        ++updates;
    }
    EXPECT_EQ(updates, 5) << "0.9 grows by 0.025 past 1.0";
    int fading = 0;
    while (Tasks("ObjectWaterripple") && fading < 100) {
        TaskRunLevel(3);
        ++fading;
    }
    EXPECT_GE(fading, 26) << "25 updates of fading, then the end";
    EXPECT_LE(fading, 27);
}

TEST_F(SplashShakeTest, DropletColourFollowsTheStage) {
    struct Case {
        int stage;
        std::uint32_t colour;
    };
    for (const Case& c : {Case{3, 0xFF182928u}, Case{7, 0xFF404458u}, Case{12, 0xFF8080A0u}}) {
        // Removes the five droplets of the previous case, which would otherwise upset both the
        // count and the colour check.
        ParticleFreeAll();
        // Has to come before SplashRing, whose droplets take the colour set for the stage.
        SplashColourForStage(c.stage);
        const KwVector at = {0, 0, 0}, v = {0, 0, 0};
        SplashRing(&at, &v, 1.4f, 2.1f, 5);
        ASSERT_EQ(ParticleLiveCount(), 5);
        for (Particle* p = ParticleActiveKinds()->particles; p; p = p->next) EXPECT_EQ(p->colour, c.colour) << c.stage;
    }
    ParticleFreeAll();
    const KwVector at = {0, 0, 0}, v = {0, 0, 0};
    SplashRing(&at, &v, 1.4f, 2.1f, 0);
    EXPECT_EQ(ParticleLiveCount(), 0) << "a count of 0 makes nothing";
}

TEST_F(SplashShakeTest, ShakeFalloffOnTwoScreens) {
    CameraScreenCount = 2;
    for (int s = 0; s < 2; ++s) {
        // The test moves the eyes and reads the offsets through the blocks, so each screen's view
        // has to be the one inside its own block.
        CameraViews[s] = &CameraBlocks[s].view;
        CameraBlocks[s].shakeOffset = {0, 0, 0};
    }
    struct Case {
        KwVector eye0, eye1;
        bool shakes0, shakes1;
    };
    // Each screen is shaken by the distance of its own eye from the centre. With a radius of 100,
    // an eye at 50 still shakes at half strength, one at 100 gets nothing and one at 150 lies
    // outside.
    const Case cases[] = {
        {{0, 0, 0}, {50, 0, 0}, true, true},
        {{0, 0, 0}, {100, 0, 0}, true, false},  // at the radius: nothing
        {{0, 150, 0}, {0, 0, 30}, false, true},
    };
    for (const Case& c : cases) {
        TaskFreeAll();
        CameraBlocks[0].view.pos = c.eye0;
        CameraBlocks[1].view.pos = c.eye1;
        // Cleared so that an offset left by the previous case cannot pass for a shake in this one.
        CameraBlocks[0].shakeOffset = CameraBlocks[1].shakeOffset = {0, 0, 0};
        const KwVector centre = {0, 0, 0};
        ASSERT_NE(EsShakeRadCreate(&centre, 100.0f, 5.0f), nullptr);
        TaskRunLevel(3);  // the source adds, the manager is made
        TaskRunLevel(3);  // the manager hands over, the source adds again
        const KwVector o0 = CameraBlocks[0].shakeOffset, o1 = CameraBlocks[1].shakeOffset;
        EXPECT_EQ(o0.x != 0.0f || o0.y != 0.0f, c.shakes0);
        EXPECT_EQ(o1.x != 0.0f || o1.y != 0.0f, c.shakes1);
        EXPECT_GE(o0.y, 0.0f);
        EXPECT_GE(o1.y, 0.0f);
        if (c.shakes0 && c.shakes1) {
            // f = 1 at the centre, 0.5 halfway: the vertical offsets halve.
            EXPECT_NEAR(o1.y, 0.5f * o0.y, 1e-4f);
        }
    }
}

TEST_F(SplashShakeTest, ShakeEndsAndZeroesTheCameras) {
    CameraScreenCount = 1;
    CameraViews[0] = &CameraBlocks[0].view;
    // The eye sits at the centre, so distance takes nothing away from the strength.
    CameraBlocks[0].view.pos = {0, 0, 0};
    const KwVector centre = {0, 0, 0};
    struct Case {
        float strength;
        int fewest, most;
    };
    // A stronger shake lasts longer, within a range of updates for each strength. At 0.1 the
    // source ends on its very first update.
    for (const Case& c : {Case{10.0f, 135, 170}, Case{2.0f, 74, 92}, Case{0.1f, 1, 1}}) {
        Task* source = EsShakeRadCreate(&centre, 300.0f, c.strength);
        ASSERT_NE(source, nullptr);
        int updates = 0;
        while (Tasks("EsShakeRad") && updates < 400) {
            TaskRunLevel(3);
            ++updates;
        }
        EXPECT_GE(updates, c.fewest) << c.strength;
        EXPECT_LE(updates, c.most) << c.strength;
        // The manager can outlive its source, so it gets up to three more updates to end. The
        // offset is read after that, because it is the manager's end that zeroes it.
        for (int i = 0; i < 3 && EarthShakeManager; ++i) TaskRunLevel(3);
        EXPECT_EQ(EarthShakeManager, nullptr);
        EXPECT_EQ(CameraBlocks[0].shakeOffset.y, 0.0f) << "the manager's end zeroes the offset";
    }
}

}  // namespace
