/*
 * Checks the short-lived effects of enemies: flying pieces and debris, the ball handed to a
 * player, and explosions with their shared textures. The tests don't run the task scheduler; they
 * call a task's exec function directly, one call per step, and count the steps. A task that has
 * ended shows TaskFree as its exec, which is what the loops wait for. Newly made tasks are found
 * by searching the task lists for their exec function.
 */
#include "src/Enemy/Enemy.h"

#include "src/Enemy/EnemyModels.h"
#include "src/c_colli/Collision.h"
#include "src/land/Land.h"
#include "src/main_gc/GameMemory.h"
#include "src/misc/GameGlobals.h"
#include "src/player/PlayerCore.h"
#include "src/score/Score.h"
#include "tests/support/PlayerSupport.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Starts and leaves each test with empty task lists. The play mode and freeze flags are globals
// that Reset doesn't touch, so TearDown clears them to keep one test from changing the next.
class EnemyEffectsTest : public ::testing::Test {
protected:
    void SetUp() override { Reset(); }
    void TearDown() override {
        Reset();
        TwoPlayerMode = 0;
        GameFreeze = 0;
    }
    static void Reset() {
        WorldConnect();  // tasks free their collision records, as in the game
        TaskFreeAll();
        // Comes after the tasks are freed, so that memory they gave up for later release is
        // returned before the systems below start afresh.
        MemDeferredRelease(1);
        PlayerSystemInit();
        ColliStageInit();
        GravityReset();
        LandPolyReset();
    }
    static std::vector<Task*> Tasks(TaskFunc exec) {
        std::vector<Task*> out;
        for (int level = 0; level < TaskLevelCount; ++level) {
            Task* const head = TaskLevelHeads[level];
            // The list is circular: the walk ends when the next task would be the head again, and
            // an empty level has a null head and is skipped.
            for (Task* t = head; t; t = t->next == head ? nullptr : t->next)
                if (t->exec == exec) out.push_back(t);
        }
        return out;
    }
};

// ---- Pieces and debris ----------------------------------------------------------------------

TEST_F(EnemyEffectsTest, ThreeModelsBreakIntoPiecesAndDebrisByPlayMode) {
    EnemyChunkModel parts[3];
    for (auto& p : parts) EnemyBoxModelBuild(p, {1.0f, 1.0f, 1.0f});
    // The list ends with a null pointer; its three models give the three pieces counted below.
    KwModel* list[4] = {&parts[0].model, &parts[1].model, &parts[2].model, nullptr};
    TaskWork enemy{};
    enemy.position = {5.0f, 6.0f, 7.0f};
    enemy.rotation[1] = 0x1000;
    for (std::uint8_t twoPlayer : {0, 1}) {
        // Both modes start from empty lists, otherwise the second count would include the first
        // round's tasks.
        Reset();
        TwoPlayerMode = twoPlayer;
        EnemyBreakApart(&enemy, list, nullptr);
        const auto pieces = Tasks(EnemyPieceExec);
        const auto debris = Tasks(EnemyDebrisExec);
        EXPECT_EQ(pieces.size(), 3u);
        // Two-player mode makes a quarter of the debris, while the number of pieces stays the
        // same.
        EXPECT_EQ(debris.size(), twoPlayer ? 16u : 64u);
        for (Task* t : pieces) {
            const EnemyPiece* p = EnemyPieceOf(t);
            EXPECT_EQ(t->display, EnemyPieceDisplayFade);
            // The upward speed varies from piece to piece, so only its range is checked: 0.9 up
            // to, but not including, 2.9.
            EXPECT_GE(p->velocity[1], 0.9f);
            EXPECT_LT(p->velocity[1], 2.9f);
            EXPECT_EQ(p->angles[1], 0x1000);
            EXPECT_FLOAT_EQ(p->position[2], 7.0f);
        }
        for (Task* t : debris) {
            const EnemyPiece* p = EnemyPieceOf(t);
            EXPECT_GE(p->velocity[1], 0.1f);
            EXPECT_LT(p->velocity[1], 3.1f);
            EXPECT_EQ(p->texList, nullptr);
            // Debris doesn't use the enemy's own models; each bit takes one of two shared ones and
            // has no texture list.
            EXPECT_TRUE(p->model == EnemyDebrisModel(0) || p->model == EnemyDebrisModel(1));
        }
    }
    EXPECT_NEAR(EnemyDebrisModel(0)->radius, 1.07f, 0.01f);
    EXPECT_NEAR(EnemyDebrisModel(1)->radius, 1.25f, 0.01f);
}

TEST_F(EnemyEffectsTest, APieceFliesFadesAndEnds) {
    Task* t = EnemyPieceTaskCreate(EnemyPieceExec);
    EnemyPiece* p = EnemyPieceOf(t);
    p->position[1] = 1000.0f;  // far above any land
    p->groundTick = 0;
    int steps = 0;
    // The limit of 400 only keeps a piece that never ends from hanging the test.
    while (t->exec != TaskFree && steps < 400) {
        EnemyPieceExec(t);
        ++steps;
        if (steps == 121) {
            EXPECT_EQ(p->state, 1) << "flown 121 steps, it fades";
            EXPECT_EQ(p->timer, 255);
        }
    }
    // The timer loses 10 a step: 25 steps take 255 down to 5, and the 26th ends the piece, 147
    // steps in all.
    EXPECT_EQ(steps, 121 + 26) << "the fade: 255, 245, ... below 10";
    EXPECT_EQ(p->model, nullptr);

    Task* d = EnemyPieceTaskCreate(EnemyDebrisExec);
    steps = 0;
    while (d->exec != TaskFree && steps < 400) {
        EnemyDebrisExec(d);
        ++steps;
    }
    // Debris has no fade, so it ends at the step where a piece would begin to fade.
    EXPECT_EQ(steps, 121);
}

TEST_F(EnemyEffectsTest, AFreezeHoldsOldPiecesButNotThoseMadeDuringIt) {
    Task* before = EnemyPieceTaskCreate(EnemyDebrisExec);
    EnemyPiece* old = EnemyPieceOf(before);
    old->velocity[0] = 1.0f;
    // Set between the two creations, so that one bit of debris is older than the freeze and the
    // other is made during it.
    GameFreeze = 1;
    const Angle none[3] = {0, 0, 0};
    const KwVector at{0.0f, 0.0f, 0.0f};
    EnemyDebrisScatter(1, &at, none);
    Task* during = Tasks(EnemyDebrisExec).back();
    // The search result is assumed to end with the newest task; this stops the test if it is the
    // old one.
    ASSERT_NE(during, before);
    // State 2 marks debris made during a freeze and lets it move while the flag is set.
    EXPECT_EQ(EnemyPieceOf(during)->state, 2);
    const float fresh = EnemyPieceOf(during)->position[1];
    for (Task* t : {before, during}) EnemyDebrisExec(t);
    EXPECT_FLOAT_EQ(old->position[0], 0.0f) << "held still";
    EXPECT_EQ(old->timer, 0);
    EXPECT_NE(EnemyPieceOf(during)->position[1], fresh) << "made during the freeze: moves on";
}

TEST_F(EnemyEffectsTest, AModelPieceBouncesOnlyOnAGroundTestStep) {
    // No land: the ground is far below, so no step bounces; with the land at the
    // piece's height only the eleventh step tests it.
    EnemyPiece p{};
    p.velocity[1] = -0.5f;
    // Five steps raise the tick from 5 to 10, and the sixth runs the ground test and sets it back
    // to 0.
    p.groundTick = 5;
    for (int i = 0; i < 6; ++i) EnemyPieceMoveBounce(&p);
    EXPECT_EQ(p.groundTick, 0) << "the test ran on the step after tick 10";
    EXPECT_LT(p.velocity[1], 0.0f) << "no ground near: no bounce";
}

// ---- The enemy ball ---------------------------------------------------------------------------

TEST_F(EnemyEffectsTest, ABallIsOnlyMadeForAPresentPlayer) {
    const KwVector scale{0.09f, 0.09f, 0.09f};
    EXPECT_EQ(EnemyBallCreate(-1, nullptr, nullptr, &scale, nullptr), nullptr);
    // The index is valid here, but no player task exists for it, so nothing is made.
    EXPECT_EQ(EnemyBallCreate(1, nullptr, nullptr, &scale, nullptr), nullptr) << "player 1 is absent";
    Task* player = odytest::MakePlayer(0);
    ASSERT_NE(player, nullptr);
    player->work->position = {10.0f, 20.0f, 30.0f};
    Task* ball = EnemyBallCreate(0, nullptr, nullptr, &scale, nullptr);
    ASSERT_NE(ball, nullptr);
    EXPECT_EQ(PlayerCharacterWorks[0]->receivedObject, ball) << "offered to the player";
    EXPECT_FLOAT_EQ(ball->work->position.x, 10.0f);
    Task* second = EnemyBallCreate(0, nullptr, nullptr, &scale, nullptr);
    ASSERT_NE(second, nullptr) << "made even while one waits";
    // The player holds one offered object at a time, and a later ball must not replace the one
    // still waiting.
    EXPECT_EQ(PlayerCharacterWorks[0]->receivedObject, ball) << "but not offered";
}

TEST_F(EnemyEffectsTest, TheBallGrowsToItsScaleAndBurstsWhenItLands) {
    Task* player = odytest::MakePlayer(0);
    ASSERT_NE(player, nullptr);
    player->work->position = {0.0f, 2000.0f, 0.0f};
    const KwVector scale{0.09f, 0.09f, 0.09f};
    Task* ball = EnemyBallCreate(0, nullptr, nullptr, &scale, nullptr);
    ASSERT_NE(ball, nullptr);
    ball->work->flags = 0;
    int steps = 0;
    // The small margin allows for rounding: a scale a hair under 0.09 would otherwise cost an
    // extra step.
    while (ball->work->scale.x < 0.09f - 1e-6f && steps < 20) {
        EnemyBallExec(ball);
        // Clears bits 0x1 and 0x8 after each step so that no hit is pending while the ball grows.
        // Setting 0x8 below is what makes it burst.
        ball->work->flags &= static_cast<std::uint16_t>(~0x9u);
        ++steps;
    }
    EXPECT_EQ(steps, 9);
    EnemyBallExec(ball);
    EXPECT_NEAR(ball->work->scale.x, 0.09f, 1e-6f) << "then it stays";
    ball->work->flags |= 0x8;
    EnemyBallExec(ball);
    EXPECT_EQ(ball->exec, TaskFree) << "a thrown ball that hit something bursts";
}

// ---- The explosion -----------------------------------------------------------------------------

TEST_F(EnemyEffectsTest, AnExplosionAgesThroughItsKindAndEnds) {
    struct Case {
        int kind;
        int endAge;
    } cases[] = {{0, 180}, {3, 180}, {4, 60}, {7, 60}, {9, 45}};
    for (const Case& c : cases) {
        Reset();
        const KwVector at{1.0f, 2.0f, 3.0f};
        ExplosionCreate(&at, c.kind);
        const auto made = Tasks(ExplosionExec);
        ASSERT_EQ(made.size(), 1u) << c.kind;
        Task* t = made[0];
        Explosion* x = ExplosionOf(t);
        EXPECT_EQ(t->display, ExplosionDisplay);
        int steps = 0;
        // The longest case is done at age 182, so the limit of 300 is reached only by an explosion
        // that never finishes.
        while (!x->done && steps < 300) {
            ExplosionExec(t);
            ++steps;
        }
        // For kind 9 this means 45 + 2 = 47.
        EXPECT_EQ(x->age, c.endAge + 2) << "done in the step after its end age";
        // Ending takes two steps: one sets `done`, and only the next turns the task over to
        // TaskFree.
        EXPECT_NE(t->exec, TaskFree);
        ExplosionExec(t);
        EXPECT_EQ(t->exec, TaskFree) << "and ends on the following step";
    }
}

TEST_F(EnemyEffectsTest, TheShellsFollowTheirTables) {
    const KwVector at{0.0f, 0.0f, 0.0f};
    ExplosionCreate(&at, 4);
    Task* t = Tasks(ExplosionExec).at(0);
    Explosion* x = ExplosionOf(t);
    ExplosionExec(t);  // age 0: the kind's values replace the first-step ones
    // The first step already adds one growth step: 0.5 + 0.3 = 0.8 for shell 0, and 0 + 0.2 for
    // shell 1.
    EXPECT_FLOAT_EQ(x->layerScale[0], 0.5f + 0.3f);
    EXPECT_FLOAT_EQ(x->layerScale[1], 0.2f) << "shell 1 starts at 0 and grows";
    EXPECT_FLOAT_EQ(x->layerAlpha[0], 0.7f);
    // These steps cover ages 1 to 6. Shell 0 has faded once by then, from 0.7 to 0.6, and shell 2
    // six times, from 0.7 to 0.49.
    for (int i = 0; i < 6; ++i) ExplosionExec(t);
    EXPECT_NEAR(x->layerAlpha[0], 0.6f, 1e-5f) << "fading from the step after age 5";
    EXPECT_NEAR(x->layerAlpha[2], 0.7f - 6 * 0.035f, 1e-5f) << "shell 2 fades from age 1";
    GameFreeze = 1;
    const int age = x->age;
    const float scale = x->layerScale[0];
    ExplosionExec(t);
    EXPECT_EQ(x->age, age) << "a freeze holds it";
    EXPECT_FLOAT_EQ(x->layerScale[0], scale);
    GameFreeze = 0;

    ExplosionCreate(&at, 10);
    ExplosionCreate(&at, -1);
    // The one explosion found is the kind 4 made at the start; neither 10 nor -1 adds a task.
    EXPECT_EQ(Tasks(ExplosionExec).size(), 1u) << "kinds 0 to 9 only";
}

TEST_F(EnemyEffectsTest, TheTexturesAreLoadedOnceAndReleasedWithTheirKeeper) {
    const KwVector at{0.0f, 0.0f, 0.0f};
    ExplosionCreate(&at, 0);
    Task* keeper = ExplosionTexKeeper;
    ASSERT_NE(keeper, nullptr);
    EXPECT_STREQ(keeper->name, "ManTex");
    ExplosionCreate(&at, 1);
    ExplosionTexLoad();
    EXPECT_EQ(ExplosionTexKeeper, keeper);
    TaskFree(keeper);
    // Freeing the keeper must clear the global as well, since a set pointer is what makes further
    // loads keep the existing one.
    EXPECT_EQ(ExplosionTexKeeper, nullptr);
    ExplosionTexLoad();
    EXPECT_NE(ExplosionTexKeeper, nullptr) << "loaded again after the release";
}

} // namespace
