/*
 * Steps the spark, flash and fire sphere effects by hand and checks their motion, lifetimes and
 * counts. Sparks move on task level 2 and are read back by index; a flash runs on level 3 and
 * sprays SpSparks while it lives. Creating a flash also calls the light hook. Where it matters a
 * test runs a single level, so that adding sparks and ageing them can be told apart.
 */
#include "src/OBJECT/ObjectEffects.h"

#include "graphics/kw/KwObject.h"
#include "src/main_gc/GameMemory.h"
#include "src/misc/GameRand.h"
#include "src/score/Score.h"

#include <gtest/gtest.h>

#include <string>

namespace {

class SparkFlashTest : public ::testing::Test {
protected:
    // The fixed seed makes the random parts repeat, and the emptied matrix stack gives the fire
    // sphere's depth check a known start.
    void SetUp() override {
        TaskFreeAll();
        MemDeferredRelease(1);
        GameRandSeed(99);
        kwResetMatrixStack();
        ParticleCoreCreate();
        TaskRunLevel(1);
    }
    void TearDown() override {
        ParticleCoreDelete();
        TaskFreeAll();
        MemDeferredRelease(1);
    }
    static void Run(int updates) {
        for (int i = 0; i < updates; ++i) TaskRunLevels();
    }
};

TEST_F(SparkFlashTest, ADroppedSparkBouncesOnItsFifthUpdate) {
    struct Case {
        float floor;
        int bounceUpdate;  // 0: never
    };
    // An update turns the speed v into v x 0.98 - 0.08 and then moves the spark. From rest it has
    // fallen 0.08, 0.238, 0.474, 0.784 and then 1.168, so the floor at -1 is first passed on
    // update 5. The other floor is too deep to reach in 40 updates.
    for (const Case& c : {Case{-1.0f, 5}, Case{-100000.0f, 0}}) {
        const KwVector at = {0, 0, 0}, still = {0, 0, 0};
        LnSparkCreate(&at, &still, 0.0f, c.floor);
        int bounced = 0;
        float fall = 0.0f;
        for (int u = 1; u <= 40 && !bounced; ++u) {
            KwVector before;
            ASSERT_TRUE(LnSparkAt(0, nullptr, nullptr, &before));
            TaskRunLevel(2);
            KwVector head, v;
            ASSERT_TRUE(LnSparkAt(0, &head, nullptr, &v));
            if (v.y > 0.0f) {
                bounced = u;
                // The speed this update would have had without the floor, rebuilt from the speed
                // read just before it.
                fall = before.y * 0.98f - 0.08f;
                EXPECT_EQ(head.y, c.floor);
                EXPECT_NEAR(v.y, -0.7f * fall, 1e-6f) << "up at 0.7 of the fall speed";
            }
        }
        EXPECT_EQ(bounced, c.bounceUpdate) << c.floor;
        TaskFreeAll();
        MemDeferredRelease(1);
        ParticleCoreCreate();
        TaskRunLevel(1);
    }
}

TEST_F(SparkFlashTest, AFullRingDropsTheOldestAndAllDieAfterEighty) {
    const KwVector at = {0, 0, 0}, still = {0, 0, 0};
    // The x velocity serves as a serial number, still unchanged when read because no update has
    // run. Of 300 sparks 254 are kept, so the oldest one left is number 300 - 254 = 46.
    for (int i = 0; i < 300; ++i) {
        const KwVector v = {static_cast<float>(i), 0.0f, 0.0f};
        SpSparkCreate(&at, &v, 0.0f, -100000.0f);
    }
    EXPECT_EQ(SpSparkState().live, SparkLiveMost);
    KwVector v;
    ASSERT_TRUE(SpSparkAt(0, nullptr, &v));
    EXPECT_EQ(v.x, 46.0f) << "the last 254 are alive";
    ASSERT_TRUE(SpSparkAt(SparkLiveMost - 1, nullptr, &v));
    EXPECT_EQ(v.x, 299.0f);
    // The sparks were made with no update between them, so they share one age: all still live
    // after 79 updates and all end on the 80th.
    Run(79);
    EXPECT_EQ(SpSparkState().live, SparkLiveMost);
    Run(1);
    EXPECT_EQ(SpSparkState().live, 0);
    Run(2);
    EXPECT_EQ(SpSparkState().live, 0) << "the manager and its pool are gone";
    // A new spark after that starts a new manager.
    LnSparkCreate(&at, &still, 1.0f, 0.0f);
    EXPECT_EQ(LnSparkState().live, 1);
}

TEST_F(SparkFlashTest, SpSparkTrailPredictsFivePoints) {
    const KwVector at = {0, 10, 0}, v = {1, 0, 0};
    SpSparkCreate(&at, &v, 0.0f, -100000.0f);
    TaskRunLevel(2);
    KwVector trail[6], now;
    ASSERT_TRUE(SpSparkAt(0, trail, &now));
    EXPECT_NEAR(trail[0].x, 0.98f, 1e-6f);
    // The predicted points go on from the current one in steps that shrink by a factor of 0.9506.
    // At a speed of 0.98 the x values run 0.98, 1.912, 2.797 and so on.
    float step = 0.9506f, x = trail[0].x;
    for (int k = 1; k < 6; ++k) {
        x += step * now.x;
        EXPECT_NEAR(trail[k].x, x, 1e-5f) << k;
        EXPECT_LT(trail[k].y, trail[k - 1].y) << k;
        step *= 0.9506f;
    }
}

TEST_F(SparkFlashTest, FlashSpraysSeventeenUpdatesAndLivesTwenty) {
    struct Case {
        int perUpdate;
        int sparks;
    };
    // Three sparks on each of 17 updates make 51. With 0 per update the flash still shows its
    // sprite and lives just as long.
    for (const Case& c : {Case{3, 51}, Case{0, 0}}) {
        int added = 0;
        if (c.perUpdate == 3) FlashManagerCreate3(1, 2, 3, 10.0f);
        else FlashManagerCreateEx(1, 2, 3, 10.0f, c.perUpdate, 6.0f);
        int updates = 0, lastSpray = 0;
        bool sprite = false;
        for (; updates < 40; ++updates) {
            Task* flash = nullptr;
            // The task list of a level is circular, so the walk stops when next is the head again.
            for (Task* t = TaskLevelHeads[3]; t; t = t->next == TaskLevelHeads[3] ? nullptr : t->next)
                if (std::string(t->name) == "FlashManager") flash = t;
            if (!flash) break;
            const int before = SpSparkState().live;
            // Sparks age on level 2, which is not run here, so the growth of the live count is
            // what the flash sprayed.
            TaskRunLevel(3);
            if (SpSparkState().live > before) {
                added += SpSparkState().live - before;
                lastSpray = updates + 1;
            }
            sprite = sprite || ParticleLiveCount() > 0;
        }
        EXPECT_TRUE(sprite) << "the explosion sprite";
        EXPECT_EQ(updates, 20) << c.perUpdate;
        EXPECT_EQ(added, c.sparks) << c.perUpdate;
        if (c.sparks) {
            EXPECT_EQ(lastSpray, 18) << "sparks on updates 2 .. 18";
        }
        TaskFreeAll();
        MemDeferredRelease(1);
        ParticleCoreCreate();
        TaskRunLevel(1);
    }
}

TEST_F(SparkFlashTest, TheLightHookSeesEveryFlash) {
    // The hook lambda captures nothing, so the counter is static. It is zeroed by hand because a
    // static keeps its value if the test is repeated in one process.
    static int calls;
    calls = 0;
    LightBombHook = [](const KwVector* at, const KwVector* v, float size, float) {
        ++calls;
        EXPECT_EQ(at->y, 2.0f);
        EXPECT_EQ(v->x, 0.0f);
        EXPECT_EQ(size, 9.0f);
    };
    FlashManagerCreate(1, 2, 3, 9.0f, 4);
    // Cleared so that later flashes do not reach this test's hook. No update has run, so the one
    // call came from the creation itself.
    LightBombHook = nullptr;
    EXPECT_EQ(calls, 1);
}

TEST_F(SparkFlashTest, FireSphereKeepsItsBoundingRadius) {
    KwModel* model = BombFireSphereModel();
    ASSERT_NE(model, nullptr);
    EXPECT_FLOAT_EQ(model->radius, 10.601146f);
    // The same model serves every draw here, so a radius changed by one draw would show in the
    // next. Each draw must also leave the matrix stack balanced, even at radius 0.
    for (float radius : {0.0f, 5.0f, 40.0f}) {
        BombFireSphereDraw(radius, 0.5f);
        EXPECT_FLOAT_EQ(model->radius, 10.601146f) << radius;
        EXPECT_EQ(kwGetMatrixStackDepth(), 0);
    }
}

}  // namespace
