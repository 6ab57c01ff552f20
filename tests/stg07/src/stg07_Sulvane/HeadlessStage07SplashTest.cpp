// The real start-up enters stage 07 with a treasure hunter as player 1: the
// stage's start fills the splash and ripple slots of the stage hook table with
// the shared effects, links the effects' and the rings' textures and gives the
// player its splash task. The hunter dropped into the flooded basin finds the
// water surface (the surface pieces are land at their own height) and
// splashes through the slot: the column, its drops and the spreading ripples.
#include "src/OBJECT/Object.h"
#include "src/OBJECT/ObjectEffects.h"
#include "src/OBJECT/ObjectFramework.h"
#include "src/OBJECT/StageGimmicks.h"
#include "src/main_gc/Game.h"
#include "src/misc/GameGlobals.h"
#include "src/player/Player.h"
#include "src/player/PlayerCore.h"
#include "src/stg07_Sulvane/Stage07.h"
#include "src/task/Task.h"
#include "tests/support/HeadlessGame.h"

#include <algorithm>
#include <string>

namespace headlessstage07splash {
namespace {

class HeadlessStage07Splash : public odytest::HeadlessGame {
protected:
    void TearDown() override {
        HeadlessGame::TearDown();
        // The run ends inside the stage: its hooks are not taken back by its end.
        StageHooks = {};
        WaterHeightHook = nullptr;
    }
    static int Count(int level, const char* name) {
        int n = 0;
        Task* head = TaskLevelHeads[level];
        for (Task* t = head; t; t = t->next == head ? nullptr : t->next)
            if (t->name && std::string(t->name) == name && !TaskIsDying(t)) ++n;
        return n;
    }
    odytest::ScopedCwd cwd_{odytest::SampleRoot()};
};

TEST_F(HeadlessStage07Splash, TheHunterFallingIntoTheBasinSplashesThroughTheStagesSlots) {
    HeadlessControls controls;
    controls.stage = 7;
    controls.nullDevice = true;
    ASSERT_NO_FATAL_FAILURE(Start(controls));
    SetPlayer1Character(4);
    ASSERT_TRUE(FramesUntil([] { return GameState == StatePlay && PlayerTaskWorks[0]; }, 600));
    ASSERT_EQ(CurrentModuleRecord, &Stage07Record);
    EXPECT_EQ(StageHooks.splash, &SplashEffect) << "the stage's start fills the splash slot";
    EXPECT_EQ(StageHooks.waterRipple, &ObjectWaterrippleCreate);
    EXPECT_EQ(StageHooks.scatterRings, &TobitiriCreate);
    EXPECT_NE(SplashTasks[0], nullptr) << "and gives the player its splash task";
    EXPECT_EQ(SplashColour, 0xFF404458u) << "the mine's droplet colour";
    // The stage's archive list loaded the common effect textures into the
    // effects' own lists: the droplets, drops and puffs have their pictures.
    for (KwTexList* list : {SplashDropletTexList, BombTexList, DustTexList, WaterRippleTexList}) {
        ASSERT_NE(list, nullptr);
        EXPECT_NE(list->textures[0].memEntry, nullptr) << list->textures[0].name;
    }
    // And the common object textures into the rings' lists.
    for (KwTexList* list : {RingTexList, RingBlobTexList, RingSparkleTexList}) {
        ASSERT_NE(list, nullptr);
        EXPECT_NE(list->textures[0].memEntry, nullptr) << list->textures[0].name;
    }
    ASSERT_NE(SplashTexList, nullptr);
    EXPECT_NE(SplashTexList->textures[0].memEntry, nullptr) << "and the splash textures";
    ASSERT_TRUE(FramesUntil([] { return WaterHeightHook != nullptr; }, 60));

    // The hunter high over the basin, whose surface lies at 120 over the floor.
    TaskWork* w = PlayerTaskWorks[0];
    CharacterWork* cw = PlayerCharacterWorks[0];
    w->position = {0.0f, 200.0f, 150.0f};
    w->mode = 0;
    PlayerVelocityOf(PlayerVelocityWorks[0])->velocity = {0, 0, 0};
    cw->localVelocity = {0, 0, 0};
    int columns = 0, ripples = 0, drops = 0;
    ASSERT_TRUE(FramesUntil(
        [&] {
            columns = std::max(columns, Count(3, "Exec"));
            ripples = std::max(ripples, Count(3, "ObjectWaterripple"));
            drops = std::max(drops, ParticleLiveCount());
            return columns > 0;
        },
        240))
        << "the hunter fell into the water and splashed";
    EXPECT_LT(w->position.y, 120.0f) << "under the surface";
    for (int i = 0; i < 10; ++i) {
        FramesUntil([] { return false; }, 1);
        ripples = std::max(ripples, Count(3, "ObjectWaterripple"));
        drops = std::max(drops, ParticleLiveCount());
    }
    EXPECT_GE(columns, 1) << "the splash column";
    EXPECT_GE(ripples, 3) << "its three ripples through the ripple slot";
    EXPECT_GT(drops, 0) << "its drops";
}

} // namespace
} // namespace headlessstage07splash
