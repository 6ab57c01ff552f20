/*
 * Tests the particle core: where particles are stored, the order of the active kinds, ageing, time
 * stops and the ring's sparkles. A test calls Start for a core with its pool, spawns particles of
 * a kind and runs level 1 once for each update. The core calls the kind's update function for a
 * particle and removes it when the function returns 0. Kinds are linked into the core's list by
 * address, so a local kind must outlive its particles or the core must be deleted first.
 */
#include "src/OBJECT/ObjectFramework.h"

#include "src/main_gc/GameMemory.h"
#include "src/score/Score.h"

#include <gtest/gtest.h>

namespace {

int UpdateCalls = 0;

// Ages one frame a step, lives while the frame is below the count.
std::int32_t AgeUpdate(ParticleKind* kind, Particle* p) {
    // With a step of 1 and a count of 2, a new particle goes to frame 1 and lives, then to frame 2
    // and is removed, so it lasts two updates.
    ++UpdateCalls;
    p->position.y += p->velocity.y;
    p->frame += kind->frameStep;
    return static_cast<std::uint32_t>(p->frame) < kind->frameCount ? 1 : 0;
}

ParticleKind MakeKind(std::uint32_t frames) {
    return {2, nullptr, 0, frames, 1.0f, 1.0f, 0.0f, 0.0f, AgeUpdate, 0.0f, nullptr, 0, nullptr, nullptr};
}

class ParticleTest : public ::testing::Test {
protected:
    void SetUp() override {
        TaskFreeAll();
        MemDeferredRelease(1);
        GameFreeze = 0;
        UpdateCalls = 0;
    }
    void TearDown() override {
        ParticleCoreDelete();
        TaskFreeAll();
        MemDeferredRelease(1);
        GameFreeze = 0;
    }
    static void Start() {
        ParticleCoreCreate();
        TaskRunLevel(1);  // the first exec makes the pool
    }
};

TEST_F(ParticleTest, NoTaskNoParticle) {
    ParticleKind kind = MakeKind(4);
    EXPECT_EQ(ParticleSpawn(&kind), nullptr);
    ParticleFreeAll();  // on an empty system: nothing
    EXPECT_EQ(ParticleLiveCount(), 0);
}

TEST_F(ParticleTest, ACoreFreedBeforeItsFirstUpdateLetsTheNextStageMakeItsOwn) {
    ParticleCoreCreate();
    // The core is freed before it has made a pool. Nothing it leaves behind may keep the next
    // ParticleCoreCreate from making a working core.
    TaskFreeAll();  // the stage ends before the core ever ran
    Start();
    ParticleKind kind = MakeKind(2);
    EXPECT_NE(ParticleSpawn(&kind), nullptr) << "a fresh core with its pool";
    EXPECT_EQ(ParticleLiveCount(), 1);
    EXPECT_EQ(ParticleHeapCount(), 0) << "from the new core's pool";
    ParticleCoreDelete();  // before the kind goes out of scope
}

TEST_F(ParticleTest, ThePoolThenTheHeap) {
    Start();
    ParticleKind kind = MakeKind(2);
    // This uses up the whole pool, so the next spawn has to take its record from the heap.
    for (int i = 0; i < ParticlePoolSize; ++i) ASSERT_NE(ParticleSpawn(&kind), nullptr);
    EXPECT_EQ(ParticleHeapCount(), 0);
    Particle* extra = ParticleSpawn(&kind);
    ASSERT_NE(extra, nullptr);
    EXPECT_EQ(ParticleHeapCount(), 1);
    EXPECT_EQ(extra->size, 1.0f) << "the default template";
    EXPECT_EQ(extra->angle2, 0x4000);
    EXPECT_EQ(ParticleActiveKinds(), &kind);
    // The kind has two frames, so the second update removes every particle, from the pool and the
    // heap alike.
    TaskRunLevel(1);
    TaskRunLevel(1);
    EXPECT_EQ(ParticleLiveCount(), 0);
    EXPECT_EQ(ParticleHeapCount(), 0) << "the heap record went back to the heap";
    EXPECT_EQ(ParticleActiveKinds(), nullptr) << "a kind without particles leaves the list";
}

TEST_F(ParticleTest, DeadFramesAndKindOrder) {
    Start();
    ParticleKind a = MakeKind(10), b = MakeKind(10);
    Particle* dead = ParticleSpawn(&a);
    // The particle is marked dead by hand. Only the one of kind b may reach AgeUpdate, so
    // UpdateCalls must be 1 and kind a, now empty, leaves the list.
    dead->frame = -1.0f;
    ParticleSpawn(&b);
    EXPECT_EQ(ParticleActiveKinds(), &b) << "the newest kind first";
    EXPECT_EQ(ParticleActiveKinds()->next, &a);
    TaskRunLevel(1);
    EXPECT_EQ(UpdateCalls, 1) << "a negative frame is removed without its update";
    EXPECT_EQ(ParticleActiveKinds(), &b);
    EXPECT_EQ(ParticleLiveCount(), 1);
    ParticleCoreDelete();  // before the kinds go out of scope
}

TEST_F(ParticleTest, ATimeStopFreezesOnlyWhatWasThereBefore) {
    Start();
    ParticleKind kind = MakeKind(100);
    Particle* before = ParticleSpawn(&kind);
    before->velocity.y = 1.0f;
    // From here the particle already there must stand still, while one spawned during the stop is
    // marked and keeps moving: two updates at speed 1 take it to 2.
    GameFreeze = 1;
    Particle* during = ParticleSpawn(&kind);
    during->velocity.y = 1.0f;
    EXPECT_EQ(during->flags & ParticleBornFrozen, ParticleBornFrozen);
    TaskRunLevel(1);
    TaskRunLevel(1);
    EXPECT_EQ(before->position.y, 0.0f);
    EXPECT_EQ(before->frame, 0.0f);
    EXPECT_EQ(during->position.y, 2.0f);
    GameFreeze = 0;
    TaskRunLevel(1);
    EXPECT_EQ(before->position.y, 1.0f);
    ParticleCoreDelete();  // before the kind goes out of scope
}

TEST_F(ParticleTest, RingSparklesFadeOnTheirLastFrame) {
    Start();
    const KwVector at = {0, 0, 0}, v = {0, 0, 0};
    Particle* p = RingPtclCreateFast(&at, &v, 2.5f);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->size, 2.5f);
    EXPECT_LT(p->frame, 0.5f);
    // On frame 7 the sparkle stops advancing and its alpha halves at each update, 255 to 127 to 63
    // and so on down to 1. The next halving would give 0, and the particle is removed instead.
    p->frame = 7.0f;
    std::vector<std::uint32_t> alphas;
    for (int i = 0; i < 20 && ParticleLiveCount() > 0; ++i) {
        TaskRunLevel(1);
        // After the last particle is gone its record is no longer live, so p is read only while
        // the count is above 0.
        if (ParticleLiveCount()) {
            alphas.push_back(p->colour >> 24);
            EXPECT_EQ(p->frame, 7.0f);
        }
    }
    EXPECT_EQ(alphas, (std::vector<std::uint32_t>{127, 63, 31, 15, 7, 3, 1}));

    Task* ring = TaskCreateWithWork(2, "ring", EmptyFunc, TaskWithWork);
    ring->work->position = {10, 20, 30};
    RingGetSparkle(ring);
    ASSERT_EQ(ParticleLiveCount(), 4);
    // Newest first: the last one at 270 degrees, height k = 1.
    const Particle* last = RingSparkleFast.particles;
    // At 270 degrees the sine is -1 and the cosine 0. The sparkle is therefore 4 to the side in x,
    // 10 - 4 = 6, with z unchanged at 30, and it sits 0.3 above the ring's height of 20.
    EXPECT_NEAR(last->position.x, 6.0f, 1e-3f);
    EXPECT_NEAR(last->position.y, 20.3f, 1e-3f);
    EXPECT_NEAR(last->position.z, 30.0f, 1e-3f);
    EXPECT_FLOAT_EQ(last->velocity.y, 0.02f);
}

} // namespace
