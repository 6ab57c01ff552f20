/*
 * Checks the small jet puffs: how fast each kind fades, how they drift, and how they leave the
 * task list. Puffs hang under a parent task or stand alone, and each frees itself while the list
 * is being walked, so one test mixes two parents and a watcher to prove that the walk survives.
 * Another calls the display functions by hand and counts how often neighbouring puffs share one
 * set-up of the drawing state.
 */
#include "src/Enemy/Jet/EnemyJet.h"

#include "tests/support/EnemyWeaponFixture.h"

namespace {

using weapontest::WeaponTest;
using EnemyJetTest = WeaponTest;

const float JetAt[3] = {0.0f, 5.0f, 0.0f};
const float Drift[3] = {0.5f, 0.0f, -0.25f};

// File-wide, so the test that counts zeroes it just before the steps it measures.
int Ticks = 0;
void CountTicks(Task*) { ++Ticks; }

TEST_F(EnemyJetTest, APuffFadesByKindDriftsAndFreesItselfInItsOwnExec) {
    struct Case {
        std::uint8_t kind;
        float fade, sizeLow, sizeHigh;
        int frames;
    };
    // The frame counts follow from the fade: 6 x 0.16 = 0.96 leaves 0.04 after six frames, and the
    // seventh frees the puff. Kind 7 has no entry of its own and behaves as kind 0.
    const Case cases[] = {{1, 0.16f, 0.18f, 0.22f, 6}, {2, 0.08f, 0.14f, 0.16f, 12}, {0, 0.1f, 0.27f, 0.32f, 10},
                          {7, 0.1f, 0.27f, 0.32f, 10}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        Reset();
        player_ = odytest::MakePlayer(0);
        EnemyJetCreate(nullptr, JetAt, c.kind, Drift);
        Task* puff = Tasks(EnemyJetExecutor).at(0);
        EXPECT_STREQ(puff->name, "EnemyJetExecutor");
        EXPECT_FLOAT_EQ(puff->work->scale.y, c.fade);
        EXPECT_GE(puff->work->scale.z, c.sizeLow);
        EXPECT_LT(puff->work->scale.z, c.sizeHigh);
        Step();
        EXPECT_FLOAT_EQ(puff->work->position.x, 0.5f);
        EXPECT_FLOAT_EQ(puff->work->position.z, -0.25f);
        // Starts at 1 because the drift check above has already used one step.
        int frames = 1;
        while (!Tasks(EnemyJetExecutor).empty() && frames < 50) {
            Step();
            ++frames;
        }
        // Fading frames, then the frame that frees it.
        EXPECT_EQ(frames, c.frames + 1);
    }
    EXPECT_NE(EnemyJetTexKeeper, nullptr);
}

TEST_F(EnemyJetTest, PuffsOfTwoParentsInterleavedEndWithoutBreakingTheChildWalk) {
    Task* a = Parent();
    Task* b = Parent();
    // A sibling after the puffs that must still run every frame.
    Task* watcher = TaskCreateChild(TaskWithWork, CountTicks, a);
    ASSERT_NE(watcher, nullptr);
    for (int i = 0; i < 3; ++i) {
        EnemyJetCreate(a, JetAt, 1, Drift);  // 6 frames
        EnemyJetCreate(b, JetAt, 2, Drift);  // 12 frames
    }
    EnemyJetCreate(a, JetAt, 2, Drift);
    Ticks = 0;
    // Kind 1 lasts 6 frames and is freed on the 7th, so this step removes three puffs of a in one
    // walk.
    Step(7);
    EXPECT_EQ(Ticks, 7);
    // a keeps its watcher and its one slow puff; b all three.
    int aPuffs = 0, bPuffs = 0;
    for (Task* t : Tasks(EnemyJetExecutor)) (t->parent == a ? aPuffs : bPuffs) += 1;
    EXPECT_EQ(aPuffs, 1);
    EXPECT_EQ(bPuffs, 3);
    // Step 13 in total, when the kind 2 puffs go after their 12 frames.
    Step(6);
    EXPECT_TRUE(Tasks(EnemyJetExecutor).empty());
    EXPECT_EQ(Ticks, 13);
    // Both child lists must be joined up again after the frees, leaving no link to a dead puff.
    EXPECT_EQ(a->child, watcher);
    EXPECT_EQ(b->child, nullptr);
}

TEST_F(EnemyJetTest, EachRunOfSiblingPuffsSetsAndRestoresTheStateOnce) {
    Task* a = Parent();
    EnemyJetCreate(a, JetAt, 0, Drift);
    EnemyJetCreate(a, JetAt, 0, Drift);
    // A sibling with another display function splits the puffs of a into a run of two and a run of
    // one.
    Task* other = TaskCreateChild(TaskWithWork, EmptyFunc, a);
    other->display = CountTicks;
    EnemyJetCreate(a, JetAt, 0, Drift);
    EnemyJetCreate(nullptr, JetAt, 0, Drift);
    EnemyJetRunSetUps = EnemyJetRunRestores = 0;
    for (Task* t : Tasks(EnemyJetExecutor)) t->display(t);
    // Two runs under the parent, one lone puff.
    EXPECT_EQ(EnemyJetRunSetUps, 3);
    EXPECT_EQ(EnemyJetRunRestores, 3);
}

TEST_F(EnemyJetTest, TimeStopFreezesFadeAndDrift) {
    EnemyJetCreate(nullptr, JetAt, 1, Drift);
    GameFreeze = 1;
    // Far beyond the 7 steps a kind 1 puff would otherwise last.
    Step(20);
    Task* puff = Tasks(EnemyJetExecutor).at(0);
    EXPECT_FLOAT_EQ(puff->work->scale.x, 1.0f);
    EXPECT_FLOAT_EQ(puff->work->position.x, 0.0f);
}

} // namespace
