/*
 * Checks how long the effects around a player live and what ends them: a power bit, a timer, the
 * cleared stage or their own count of updates. A test makes a player, calls a create function,
 * steps the task lists and then counts the tasks left under the effect's name. Tasks, player,
 * stage number and random seed are global state, so the fixture rebuilds them around each test,
 * and loops that make a new player do so again on every pass. The expected counts depend on the
 * exact number of updates run, so added or moved steps change the results.
 */
#include "src/OBJECT/ObjectEffects.h"

#include "src/OBJECT/CharacterEffects.h"
#include "src/c_colli/Collision.h"
#include "src/main_gc/GameMemory.h"
#include "src/misc/GameGlobals.h"
#include "src/misc/GameRand.h"
#include "src/score/Score.h"
#include "tests/support/PlayerSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

// Holds no state of its own: the helpers are static and work on the global task lists, so a test
// can call Reset in the middle of its body.
class CharacterEffectTest : public ::testing::Test {
protected:
    void SetUp() override { Reset(); }
    void TearDown() override {
        Reset();
        // Reset leaves the hooks alone, so they are emptied here to keep one test's hooks from
        // reaching the next.
        CharacterEffectHooks = {};
    }
    // Tasks are freed first and their deferred memory is released after that, before the player
    // and stage systems start again. The fixed seed makes the random parts of the effects repeat
    // from run to run.
    static void Reset() {
        WorldConnect();
        ObjectFrameworkConnect();
        TaskFreeAll();
        MemDeferredRelease(1);
        PlayerSystemInit();
        ColliStageInit();
        GravityReset();
        GameRandSeed(11);
        StageCleared = 0;
        SetStageNumber(1);
    }
    // The list of a level is a ring, so the walk ends when the next task is the head again; an
    // empty level has a null head and gives an empty result. Tasks that are already dying are left
    // out, so an effect counts as gone as soon as it is marked. A null name is compared as an
    // empty one.
    static std::vector<Task*> Named(const char* name, int level = 3) {
        std::vector<Task*> out;
        for (Task* t = TaskLevelHeads[level]; t; t = t->next == TaskLevelHeads[level] ? nullptr : t->next)
            if (std::string(t->name ? t->name : "") == name && !TaskIsDying(t)) out.push_back(t);
        return out;
    }
    // Children form a ring too, with the parent pointing at the first, and dying ones are not
    // counted.
    static int Children(const Task* parent) {
        int n = 0;
        for (Task* c = parent->child; c; c = c->next == parent->child ? nullptr : c->next)
            if (!TaskIsDying(c)) ++n;
        return n;
    }
    // Steps all levels, while tests that call TaskRunLevel(3) directly step just the level on
    // which the effects are looked up.
    static void Run(int updates) {
        for (int i = 0; i < updates; ++i) TaskRunLevels();
    }
};

TEST_F(CharacterEffectTest, ShieldLivesAsLongAsItsBit) {
    struct Case {
        void (*give)(int);
        const char* name;
        std::uint16_t bit;
    };
    for (const Case& c : {Case{PlayerGiveNBarrier, "NBarrier", PlayerPowerBarrier},
                          Case{PlayerGiveTBarrier, "TBarrier", PlayerPowerBarrier2}}) {
        Reset();
        Task* p = odytest::MakePlayer(0);
        ASSERT_NE(p, nullptr);
        c.give(0);
        ASSERT_EQ(Named(c.name).size(), 1u) << c.name;
        Task* shield = Named(c.name)[0];
        EXPECT_TRUE(CharacterWorkOf(p)->powerFlags & c.bit);
        // At one update in five, 60 updates give about twelve that make sparkles, so some must
        // still be alive at the end.
        Run(60);
        EXPECT_GT(Children(shield), 0) << "sparkles one update in five";
        // Clears just this shield's bit. The shield sees the change in its next update but stays
        // as long as it has sparkles as children.
        CharacterWorkOf(p)->powerFlags &= static_cast<std::uint16_t>(~c.bit);
        Run(1);
        EXPECT_EQ(Named(c.name).size(), 1u) << "the sparkles finish their lives first";
        Run(1);
        const int left = Children(shield);
        // Forty updates are enough for the remaining sparkles to end and for the shield to follow;
        // the count taken before is there for the failure message.
        Run(40);
        EXPECT_EQ(Named(c.name).size(), 0u) << c.name << " " << left;
    }
}

TEST_F(CharacterEffectTest, TwoShieldsEachEndWithTheBit) {
    Task* p = odytest::MakePlayer(0);
    ASSERT_NE(p, nullptr);
    // The bit is set by hand and the shield created directly, so two can exist at once. Both watch
    // the same bit, and neither replaces or ends the other.
    CharacterWorkOf(p)->powerFlags |= PlayerPowerBarrier;
    ASSERT_NE(NBarrierCreate(0), nullptr);
    ASSERT_NE(NBarrierCreate(0), nullptr);
    EXPECT_EQ(Named("NBarrier").size(), 2u);
    Run(5);
    EXPECT_EQ(Named("NBarrier").size(), 2u);
    CharacterWorkOf(p)->powerFlags = 0;
    Run(40);
    EXPECT_EQ(Named("NBarrier").size(), 0u);
}

TEST_F(CharacterEffectTest, ShieldCentreAndSizeByModelKind) {
    struct Case {
        int modelKind;
        int point;
        float factor;
    };
    for (const Case& c : {Case{0, 6, 6.0f}, Case{6, 4, 13.0f}, Case{7, 4, 13.0f}}) {
        Reset();
        Task* p = odytest::MakePlayer(0, 0, c.modelKind);
        ASSERT_NE(p, nullptr);
        p->work->scale = {1.5f, 1.5f, 1.5f};
        // Each body point has its own index as x, so the x of the centre tells which point was
        // used.
        for (int i = 0; i < 24; ++i) CharacterWorkOf(p)->bodyPoints[i] = {static_cast<float>(i), 0.0f, 0.0f};
        KwVector centre;
        float size = 0.0f;
        ASSERT_TRUE(BarrierCentre(0, &centre, &size));
        EXPECT_EQ(centre.x, static_cast<float>(c.point)) << c.modelKind;
        // The size is the player's scale times a factor for the model kind: 1.5 * 6 = 9 for kind 0
        // and 1.5 * 13 = 19.5 for kinds 6 and 7.
        EXPECT_FLOAT_EQ(size, 1.5f * c.factor) << c.modelKind;
    }
    // The null outputs also require that the missing player is noticed before anything is written.
    EXPECT_FALSE(BarrierCentre(3, nullptr, nullptr)) << "no player";
}

TEST_F(CharacterEffectTest, InvincibilityEndsAfter1261UpdatesOrAtTheClear) {
    struct Case {
        int clearAt;  // -1: never
        int lasts;
    };
    for (const Case& c : {Case{-1, 1261}, Case{100, 100}}) {
        Reset();
        Task* p = odytest::MakePlayer(0);
        ASSERT_NE(p, nullptr);
        PlayerGiveInvincibility(0);
        ASSERT_EQ(Named("Muteki").size(), 1u);
        int updates = 0;
        while (CharacterWorkOf(p)->powerFlags & PlayerPowerInvincible) {
            // The stage is cleared just before update 101, when 100 are done, and that same update
            // drops the flag, so the count ends at 101. Without a clear it ends at 1262. The break
            // at 1400 keeps a flag that stays set from hanging the test.
            if (updates == c.clearAt) StageCleared = 1;
            TaskRunLevel(3);
            ++updates;
            if (updates > 1400) break;
        }
        EXPECT_EQ(updates, c.lasts + 1) << "the update after the last clears the flag";
        // The effect's task outlives the flag because its sparkles are still children; the further
        // 21 updates let them run out.
        ASSERT_EQ(Named("Muteki").size(), 1u);
        EXPECT_LE(Children(Named("Muteki")[0]), 2 * 17) << "each sparkle lives 16 updates";
        TaskRunLevel(3);
        Run(20);
        EXPECT_EQ(Named("Muteki").size(), 0u);
        StageCleared = 0;
    }
}

TEST_F(CharacterEffectTest, CrashStarsFlyTenUpdates) {
    Task* p = odytest::MakePlayer(0);
    ASSERT_NE(p, nullptr);
    p->work->position = {10, 5, 0};
    CrashStarCreate(0);
    std::vector<Task*> stars = Named("CrashStar");
    ASSERT_EQ(stars.size(), 6u);
    for (Task* s : stars) {
        const TaskVector& v = s->work->scale;
        // The scale field is read here as a vector whose length is 2, whatever direction the star
        // takes.
        EXPECT_NEAR(std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z), 2.0f, 1e-5f);
        // A full turn is 0x10000, so the stars start at multiples of a 32nd of a turn.
        EXPECT_EQ(s->work->rotation[1] % 0x800, 0);
    }
    TaskRunLevel(3);
    EXPECT_EQ(stars[0]->work->rotation[2], 0x1000);
    // One update has been run already, so these nine make ten, the last one with all stars alive;
    // the eleventh removes them.
    Run(9);
    EXPECT_EQ(Named("CrashStar").size(), 6u);
    Run(1);
    EXPECT_EQ(Named("CrashStar").size(), 0u);
    CrashStarCreate(5);  // no player: nothing
    EXPECT_EQ(Named("CrashStar").size(), 0u);
}

TEST_F(CharacterEffectTest, ConfusionStarsLastWithTheConfusion) {
    Task* p = odytest::MakePlayer(0);
    ASSERT_NE(p, nullptr);
    CharacterWorkOf(p)->confusionTimer = 0;
    // The stars are made without a look at the timer; their first update finds it at 0 and ends
    // them.
    ConfuStarCreate(0);
    EXPECT_EQ(Named("ConfuStar").size(), 3u);
    TaskRunLevel(3);
    EXPECT_EQ(Named("ConfuStar").size(), 0u) << "no confusion: gone in the first update";
    CharacterWorkOf(p)->confusionTimer = 50;
    CharacterWorkOf(p)->bodyPoints[4] = {0, 10, 0};
    ConfuStarCreate(0);
    TaskRunLevel(3);
    // The head point is at height 10 and the stars circle 3 above it.
    for (Task* s : Named("ConfuStar")) EXPECT_NEAR(s->work->position.y, 13.0f, 1e-5f) << "around the head";
    CharacterWorkOf(p)->confusionTimer = 0;
    TaskRunLevel(3);
    EXPECT_EQ(Named("ConfuStar").size(), 0u);
}

TEST_F(CharacterEffectTest, PowderLivesByStage) {
    Task* p = odytest::MakePlayer(0);
    ASSERT_NE(p, nullptr);
    const KwVector at = {0, 0, 0}, v = {0, 0, 0};
    // A count of 0 makes no points.
    PowderCreate(0, &at, &v, 0);
    EXPECT_EQ(Named("PowderExecute").size(), 0u);
    struct Case {
        int stage;
        std::vector<int> lives;
    };
    for (const Case& c : {Case{52, {44, 60, 44, 90}}, Case{3, {14, 30, 14, 60}}, Case{10, {14, 30, 14, 60}}}) {
        SetStageNumber(static_cast<std::uint16_t>(c.stage));
        PowderCreate(4, &at, &v, 0);
        std::vector<Task*> points = Named("PowderExecute");
        ASSERT_EQ(points.size(), 4u);
        std::vector<int> lives;
        // The life is the second 16-bit value of the extra work. It follows the order of creation,
        // and on stage 52 each of the four lives is 30 longer than on the other two stages: 14
        // becomes 44 and 60 becomes 90.
        for (Task* t : points) lives.push_back(reinterpret_cast<const std::int16_t*>(t->extraWork)[1]);
        EXPECT_EQ(lives, c.lives) << c.stage;
        // The points are freed before the next stage, or the next count of four would include
        // them.
        for (Task* t : points) TaskFree(t);
    }
}

TEST_F(CharacterEffectTest, StreaksGunfireAndLinesEndByThemselves) {
    Task* p = odytest::MakePlayer(0);
    ASSERT_NE(p, nullptr);
    WaveCreate(0);
    EXPECT_EQ(Named("WaveExecute").size(), 2u);
    const KwVector at = {0, 0, 0}, dir = {0, 0, 1};
    GunfireCreate(&at, &dir);
    GunfireSmallCreate(&at, &dir);
    GunfireBulletCreate(&at);
    LineCreate(0, 3, &at, &dir);
    EXPECT_EQ(Named("LineExecute").size(), 3u);
    struct Expect {
        const char* name;
        std::size_t after1, after3, after8;
    };
    // The columns are totals: 1 update, then 2 more make 3, then 5 more make 8. Of the gunfire, a
    // single task with this name is left after the first update.
    const Expect expects[] = {{"WaveExecute", 2, 2, 0}, {"GunfireExecute", 1, 0, 0}, {"LineExecute", 3, 0, 0}};
    TaskRunLevel(3);
    for (const Expect& e : expects) EXPECT_EQ(Named(e.name).size(), e.after1) << e.name;
    Run(2);
    for (const Expect& e : expects) EXPECT_EQ(Named(e.name).size(), e.after3) << e.name;
    Run(5);
    for (const Expect& e : expects) EXPECT_EQ(Named(e.name).size(), e.after8) << e.name;
}

TEST_F(CharacterEffectTest, ProminenceAtTheRadiusThenFading) {
    const KwVector centre = {0, 0, 0};
    // Without a parent the effect stands alone at the given radius from the centre; with one it
    // becomes that task's child.
    Task* free = TProminenceCreate(nullptr, &centre, 5.0f);
    ASSERT_NE(free, nullptr);
    const TaskVector& at = free->work->position;
    EXPECT_NEAR(std::sqrt(at.x * at.x + at.y * at.y + at.z * at.z), 5.0f, 1e-4f);
    Task* parent = TaskCreate(3, EmptyFunc, "ProminenceOwner");
    Task* child = TProminenceCreate(parent, &centre, 2.0f);
    ASSERT_NE(child, nullptr);
    EXPECT_EQ(child->parent, parent);
    int updates = 0;
    while (!Named("TProminence").empty() && updates < 100) {
        TaskRunLevel(3);
        ++updates;
    }
    // The fade from 0.5 by 0.025 takes 20 updates, which gives 31 with the flicker. One more is
    // allowed, since 0.025 has no exact float form and the last step may end just above zero.
    EXPECT_GE(updates, 11 + 20) << "11 flickering updates, a fade from 0.5 by 0.025";
    EXPECT_LE(updates, 11 + 21);
}

}  // namespace
