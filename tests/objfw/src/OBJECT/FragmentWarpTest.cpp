/*
 * Checks thrown crash fragments, the hole swirl, force fields and the glow particle by stepping
 * the task system by hand and reading the state left behind. The fixture starts each test with no
 * tasks, a fixed random seed and a particle core that has had its first update. Fragments and the
 * swirl advance when level 3 is run and particles when level 1 is run, so a test chooses what
 * moves by the level it runs. GameFreeze and the player slots are globals that outlive a test, so
 * they have to be put back.
 */
#include "src/OBJECT/ObjectEffects.h"

#include "graphics/kw/KwObject.h"
#include "src/main_gc/GameMemory.h"
#include "src/misc/GameRand.h"
#include "src/score/Score.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

class FragmentWarpTest : public ::testing::Test {
protected:
    void SetUp() override {
        TaskFreeAll();
        MemDeferredRelease(1);
        GameRandSeed(5);
        GameFreeze = 0;
        kwResetMatrixStack();
        ParticleCoreCreate();
        // The core makes its pool in its first update, so this run has to come before a test
        // counts puffs or glow particles.
        TaskRunLevel(1);
        model.centre = {0.0f, 0.0f, 0.0f};
        model.radius = 1.0f;
    }
    void TearDown() override {
        GameFreeze = 0;
        ParticleCoreDelete();
        TaskFreeAll();
        MemDeferredRelease(1);
    }
    // One fragment at height 1 over the floor at 0, falling at `speed`, no spin
    // of its own unless asked.
    EfCrash3DFragment* Drop(float speed, std::uint32_t flags, const std::int32_t* spins = nullptr) {
        static const std::int32_t none[3] = {0, 0, 0};
        // The start height equals the speed, so the first update ends exactly on the floor: 0.4
        // and one step of -0.4 give 0. One run of level 3 is therefore enough for a contact,
        // whatever the speed.
        const KwVector at = {0.0f, speed, 0.0f}, v = {0.0f, -speed, 0.0f};
        EfCrash3DModelPiece(&at, nullptr, 0.0f, &v, spins ? spins : none, &model, nullptr, flags);
        // A new fragment goes to the head of the list, so the head is the one just made.
        return EfCrash3DList;
    }
    KwModel model{};
};

TEST_F(FragmentWarpTest, FloorContactBouncesOrRests) {
    struct Case {
        float speed;
        float afterY;  // vertical speed after the contact
        float fade;
    };
    // 0.4 is below the resting threshold 0.445; 1.0 bounces up at 0.6.
    for (const Case& c : {Case{0.4f, 0.0f, 0.95f}, Case{1.0f, 0.6f, 1.0f}}) {
        const std::int32_t spins[3] = {10, 10, 10};
        EfCrash3DFragment* f = Drop(c.speed, 0, spins);
        ASSERT_NE(f, nullptr);
        TaskRunLevel(3);
        EXPECT_EQ(f->position.y, 0.0f) << c.speed;
        EXPECT_NEAR(f->velocity.y, c.afterY, 1e-6f) << c.speed;
        EXPECT_NEAR(f->fade, c.fade, 1e-6f) << c.speed;
        // On a bounce the spin of 10 is cut by the same 0.6 as the speed and also by 0.989, which
        // gives 5.934. A fragment that comes to rest loses its spin altogether.
        EXPECT_NEAR(f->spin.x, c.afterY > 0.0f ? 10.0f * 0.6f * 0.989f : 0.0f, 1e-4f) << c.speed;
        // This ends the manager and its fragments, so f must not be read past this line. The next
        // case starts with an empty list and a new manager.
        TaskFreeAll();
        EXPECT_EQ(EfCrash3DList, nullptr) << "the manager's end frees every fragment";
        EXPECT_EQ(EfCrash3DManager, nullptr);
    }
}

TEST_F(FragmentWarpTest, FloorFlagsVanishAndPuff) {
    struct Case {
        std::uint32_t flags;
        int fragmentsAfter, puffs;
    };
    for (const Case& c : {Case{EfCrashVanishOnFloor, 0, 0}, Case{EfCrashPuffOnFloor, 1, 1}, Case{0, 1, 0}}) {
        // The TaskFreeAll that closes a round takes the particle core with it, so each round makes
        // the core and runs its first update before a puff can be counted.
        ParticleCoreCreate();
        TaskRunLevel(1);
        Drop(1.0f, c.flags);
        TaskRunLevel(3);
        EXPECT_EQ(EfCrash3DCount(), c.fragmentsAfter) << c.flags;
        EXPECT_EQ(ParticleLiveCount(), c.puffs) << c.flags;
        // The vanishing case leaves the list empty. In the others the puff flag must be gone after
        // the contact, or a fragment that bounces again would puff at every landing.
        if (EfCrash3DList) {
            EXPECT_FALSE(EfCrash3DList->flags & EfCrashPuffOnFloor) << "one puff only";
        }
        TaskFreeAll();
    }
}

TEST_F(FragmentWarpTest, NoSpinFlagsKeepTheOrientation) {
    // The two parts sit 5 from the origin along x and along z, so each has a clear horizontal
    // direction to be thrown in.
    const EfCrash3DPart parts[2] = {{nullptr, &model, {5, 0, 0}, {0, 0, 0}}, {nullptr, &model, {0, 0, 5}, {0, 0, 0}}};
    const KwVector at = {0, 10, 0};
    EfCrash3DObject(0, &at, parts, 2, 1.0f, 0.5f, -100.0f, nullptr,
                    EfCrashNoSpinX | EfCrashNoSpinY | EfCrashNoSpinZ);
    ASSERT_EQ(EfCrash3DCount(), 2);
    for (int u = 0; u < 20; ++u) TaskRunLevel(3);
    for (EfCrash3DFragment* f = EfCrash3DList; f; f = f->next) {
        EXPECT_EQ(f->angles.x, 0);
        EXPECT_EQ(f->angles.y, 0);
        EXPECT_EQ(f->angles.z, 0);
        // Thrown away from the object's position.
        const float out = (f->position.x - at.x) * f->velocity.x + (f->position.z - at.z) * f->velocity.z;
        EXPECT_GT(out, 0.0f);
    }
}

TEST_F(FragmentWarpTest, SpinBySizeAndTheCentredPart) {
    model.radius = 4.0f;
    const EfCrash3DPart parts[1] = {{nullptr, &model, {0, 0, 0}, {0, 0, 0}}};
    const KwVector at = {0, 0, 0};
    // The last argument is the divisor for the radius. With both at 4 the ratio is 1, the size at
    // which no spin is left. The part also sits exactly at the origin, where there is no outward
    // direction to normalise, so the test asks for a plain upward speed and no NaN.
    EfCrash3DObjectSpinBySize(0, &at, parts, 1, 1.0f, 0.0f, -100.0f, nullptr, 0, 4.0f);
    ASSERT_NE(EfCrash3DList, nullptr);
    EXPECT_EQ(EfCrash3DList->spin.x, 0.0f) << "a part as large as the divisor does not spin";
    EXPECT_EQ(EfCrash3DList->spin.y, 0.0f);
    EXPECT_NEAR(EfCrash3DList->velocity.y, 1.0f, 1e-6f) << "a part at the origin flies up";
    EXPECT_FALSE(std::isnan(EfCrash3DList->velocity.x));
}

TEST_F(FragmentWarpTest, TimeStopHoldsTheOlderFragments) {
    Drop(1.0f, 0);
    EfCrash3DFragment* older = EfCrash3DList;
    // Height 50 keeps both fragments well clear of the floor, so a change in y can only come from
    // falling.
    older->position.y = 50.0f;
    GameFreeze = 1;
    Drop(1.0f, 0);
    EfCrash3DFragment* newer = EfCrash3DList;
    newer->position.y = 50.0f;
    const int life = older->life;
    TaskRunLevel(3);
    EXPECT_EQ(older->position.y, 50.0f);
    EXPECT_EQ(older->life, life);
    EXPECT_LT(newer->position.y, 50.0f);
    GameFreeze = 0;
    TaskRunLevel(3);
    EXPECT_LT(older->position.y, 50.0f);
    // The flag exempts a fragment made during the stop. It is dropped once time runs again, so
    // that a later stop holds this fragment like the older ones.
    EXPECT_FALSE(newer->flags & EfCrashTimeStop);
}

TEST_F(FragmentWarpTest, SwirlPointTimers) {
    struct Case {
        float lengthOverR;  // where the point lands, from the uniform start
        int timer;
    };
    // A point placed at L gets truncate(ln(0.07 R / L) / ln(0.96)).
    const float r = 100.0f;
    for (const Case& c : {Case{1.07f, 66}, Case{0.87f, 61}}) {
        // This is the number of steps by 0.96 that shrink L to 0.07 R. For 1.07 it is ln(0.0654) /
        // ln(0.96), about 66.8, cut to 66; for 0.87 it is about 61.7, cut to 61. The radius
        // cancels out, so the timers do not depend on it.
        const float n = std::log(0.07f * r / (c.lengthOverR * r)) / std::log(0.96f);
        EXPECT_EQ(static_cast<int>(n), c.timer);
    }
    for (int i = 0; i < 50; ++i) {
        KwVector p;
        std::uint16_t t;
        WpHolePointSpawn(&p, &t, r, 0);  // inward from 0.87 R .. 1.07 R
        const float l = std::sqrt(p.x * p.x + p.y * p.y + p.z * p.z);
        EXPECT_GE(t, 61);
        EXPECT_LE(t, 66);
        EXPECT_GE(l, 0.87f * r - 0.01f);
        WpHolePointSpawn(&p, &t, r, 1);  // outward: starts at the inner distance
        // The inner distance is 0.07 R, which is 7 for a radius of 100.
        EXPECT_NEAR(std::sqrt(p.x * p.x + p.y * p.y + p.z * p.z), 7.0f, 1e-3f);
    }
    // The point starts at 1, 1, 1 and the timer at 0, so the values checked below must have been
    // written by the call.
    KwVector p = {1, 1, 1};
    std::uint16_t t = 0;
    WpHolePointSpawn(&p, &t, 0.0f, 2);  // no radius: no logarithm of 0
    EXPECT_EQ(t, 1);
    EXPECT_EQ(p.x, 0.0f);
}

TEST_F(FragmentWarpTest, SwirlLivesWithItsOwnerSlot) {
    Task* slot = nullptr;
    PlayerTaskWorks[0] = nullptr;
    const KwVector at = {0, 0, 0};
    // Nobody near: the range check would end it; keep it with a camera-free test
    // by giving it no set entry and a player at the centre.
    TaskWork player{};
    PlayerTaskWorks[0] = &player;
    Task* swirl = WpHoleCreate(0, &at, 20.0f, 0.4f, &slot);
    ASSERT_NE(swirl, nullptr);
    EXPECT_EQ(slot, swirl);
    WpHoleSwirl* s = WpHoleSwirlOf(swirl);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->count, WpHolePointCount);
    // A copy is needed because the update moves the points in place. The swirl stands at the
    // origin, so the length of the vector is the distance from its centre.
    const KwVector before = s->points[0];
    TaskRunLevel(3);
    const float l0 = std::sqrt(before.x * before.x + before.y * before.y + before.z * before.z);
    const KwVector after = s->points[0];
    const float l1 = std::sqrt(after.x * after.x + after.y * after.y + after.z * after.z);
    if (s->timers[0] < 60000) {
        EXPECT_NEAR(l1, 0.96f * l0, 1e-3f);
    }
    TaskFree(swirl);
    EXPECT_EQ(slot, nullptr) << "the destructor clears the owner's slot";
    // The slot points at a local variable, so it has to be emptied before the test returns.
    PlayerTaskWorks[0] = nullptr;
}

TEST_F(FragmentWarpTest, ForceFieldsSumAndRemove) {
    ForceFieldResult r;
    const KwVector at = {0, 0, 0};
    ForceFieldSum(&at, &r);
    EXPECT_EQ(r.flags, 0u);
    EXPECT_EQ(r.push.x, 0.0f);
    Task* a = TaskCreate(3, EmptyFunc, "FieldA");
    Task* b = TaskCreate(3, EmptyFunc, "FieldB");
    ForceFieldAdd(a, [](Task*, const KwVector*, ForceFieldResult* out) {
        out->flags |= 1;
        out->direction.x += 3.0f;
    });
    ForceFieldAdd(b, [](Task*, const KwVector*, ForceFieldResult* out) {
        out->flags |= 3;
        out->direction.y += 4.0f;
        out->push = {0, 2, 0};
    });
    // The flags are joined by OR, 1 | 3 = 3, and the directions are added to (3, 4, 0) and then
    // normalised: the length is 5, which gives 0.6 and 0.8.
    ForceFieldSum(&at, &r);
    EXPECT_EQ(r.flags, 3u);
    EXPECT_NEAR(r.direction.x, 0.6f, 1e-6f);
    EXPECT_NEAR(r.direction.y, 0.8f, 1e-6f);
    EXPECT_EQ(ForceFieldHead, b);
    ForceFieldRemove(b);
    ForceFieldRemove(b);  // not in the list: nothing
    EXPECT_EQ(ForceFieldHead, a);
    // r still holds the earlier sum. Flags of 1 and no push show that each sum starts from a
    // cleared result instead of adding to what the caller passes in.
    ForceFieldSum(&at, &r);
    EXPECT_EQ(r.flags, 1u);
    EXPECT_EQ(r.push.y, 0.0f);
    ForceFieldRemove(a);
    EXPECT_EQ(ForceFieldHead, nullptr);
}

TEST_F(FragmentWarpTest, GlowParticleFadesOut) {
    const KwVector at = {0, 0, 0}, v = {0, 0, 0};
    ASSERT_NE(WpHolePtclCreate(&at, &v, 10.0f), nullptr);
    int updates = 0;
    // The limit of 300 ends the loop even if the particle never fades.
    while (ParticleLiveCount() && updates < 300) {
        TaskRunLevel(1);
        ++updates;
    }
    // After 123 steps of 2 the alpha is 255 - 246 = 9, and the update that removes the particle is
    // the 124th.
    EXPECT_EQ(updates, 124) << "alpha 255 falls by 2; at 9 it goes";
}

}  // namespace
