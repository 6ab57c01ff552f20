// The real start-up enters stage 29, the second walker battle, with the
// sidekick's walker as player 1 and the villain's walker steered by its
// control. The opening locks the pad and the pause, spells out the
// opponent's name under the intro camera and gives the pad back to the
// follow camera; then player 1 circles the opponent, locking on and firing,
// while the opponent closes in, strafes and answers with its specials, and
// the arena holds both walkers on its floor and inside its rim.
#include "src/OBJECT/Object.h"
#include "src/Camera/Camera.h"
#include "src/boss/RivalBattle.h"
#include "src/main_gc/Game.h"
#include "src/misc/GameGlobals.h"
#include "src/player/Player.h"
#include "src/player/PlayerCore.h"
#include "src/score/Score.h"
#include "src/set/SetObject.h"
#include "src/stg29_vwvsrw2/Stage29.h"
#include "src/task/Task.h"
#include "tests/support/HeadlessGame.h"

#include <algorithm>
#include <cmath>
#include <set>

namespace headlessstage29 {
namespace {

class HeadlessStage29Run : public odytest::HeadlessGame {
protected:
    void TearDown() override {
        HeadlessGame::TearDown();
        // The run ends inside the stage: its hooks are not taken back by its end.
        StageHooks = {};
    }
    static int Phase() {
        const RivalControlWork* w = Stg29ControlOf(Stg29ControlTask);
        return w ? w->phase : -1;
    }
    odytest::ScopedCwd cwd_{odytest::SampleRoot()};
};

TEST_F(HeadlessStage29Run, TheWalkersFightOnTheRoundArenaInSpace) {
    HeadlessControls controls;
    controls.stage = 29;
    controls.character = 6;
    controls.nullDevice = true;
    ASSERT_NO_FATAL_FAILURE(Start(controls));
    ASSERT_TRUE(FramesUntil([] { return GameState == StatePlay && PlayerTaskWorks[1]; }, 600));
    ASSERT_EQ(CurrentModuleRecord, &Stg29Record);
    ASSERT_NE(Stg29ControlTask, nullptr);
    ASSERT_EQ(PlayerCharacterWorks[0]->characterId, 6) << "the sidekick's walker";
    EXPECT_EQ(PlayerCharacterWorks[1]->characterId, 7) << "the villain's walker";
    EXPECT_EQ(PlayerTaskWorks[1]->objectClass, 3);
    ASSERT_NE(SetFileCurrent, nullptr);

    // The opening: locks, card and intro camera, then the pad back.
    ASSERT_TRUE(FramesUntil([] { return Phase() == Stg29Opening; }, 600));
    EXPECT_EQ(PlayerControl[0], 0);
    EXPECT_EQ(PauseForbidden, 1);
    EXPECT_NE(BossTitleTask, nullptr) << "the opponent's card";
    EXPECT_EQ(CameraBlocks[0].modes[CameraBlocks[0].top].mode, CamBossInit) << "the intro camera";
    ASSERT_TRUE(FramesUntil([] { return Phase() != Stg29Opening; }, 900));
    EXPECT_EQ(PlayerControl[0], 1);
    EXPECT_EQ(PauseForbidden, 0);
    EXPECT_EQ(CameraBlocks[0].modes[CameraBlocks[0].top].mode, CamBossPoint) << "the follow camera";

    // The fight: player 1 circles the opponent, locking on and firing.
    std::set<int> phases;
    float farthest = 0.0f, lowest = 0.0f;
    const float startHealth = PlayerCharacterWorks[1]->health;
    float leastHealth = startHealth;
    int frame = 0;
    FramesUntil(
        [&] {
            ++frame;
            const TaskWork* p1 = PlayerTaskWorks[0];
            const TaskWork* p2 = PlayerTaskWorks[1];
            if (!p1 || !p2 || !PlayerCharacterWorks[1]) return true;
            phases.insert(Phase());
            const float dx2 = p2->position.x - Stg29CentreX, dz2 = p2->position.z - Stg29CentreZ;
            farthest = std::max(farthest, std::sqrt(dx2 * dx2 + dz2 * dz2));
            lowest = std::min({lowest, p1->position.y - Stg29FloorHeight, p2->position.y - Stg29FloorHeight});
            leastHealth = std::min(leastHealth, PlayerCharacterWorks[1]->health);
            const float dx = p2->position.x - p1->position.x, dz = p2->position.z - p1->position.z;
            const float a = std::atan2(dz, dx) + 0.6f;
            Axis(SDL_CONTROLLER_AXIS_LEFTX, 0.6f * std::cos(a));
            Axis(SDL_CONTROLLER_AXIS_LEFTY, 0.6f * std::sin(a));
            Button(SDL_CONTROLLER_BUTTON_X, frame % 50 < 30);
            return PlayerCharacterWorks[1]->health <= 0.0f || (PlayerCharacterWorks[0]->powerFlags & PlayerPowerDead) != 0;
        },
        3600);
    Button(SDL_CONTROLLER_BUTTON_X, false);
    Axis(SDL_CONTROLLER_AXIS_LEFTX, 0.0f);
    Axis(SDL_CONTROLLER_AXIS_LEFTY, 0.0f);
    EXPECT_TRUE(phases.count(Stg29Approach) || phases.count(Stg29Wary)) << "it approached";
    EXPECT_TRUE(phases.count(Stg29Close)) << "it closed in";
    EXPECT_TRUE(phases.count(Stg29Strafe)) << "it strafed";
    // The keepers run before the players move: one update's stride may pass the rim.
    EXPECT_LE(farthest, Stg29Radius + 12.0f) << "the rim kept it in";
    // The keepers run before the players move: a landing may sink a little
    // for one update before they lift it again.
    EXPECT_GE(lowest, -12.0f) << "never below the floor";
    EXPECT_LT(leastHealth, startHealth) << "player 1's shots hurt it";
}

} // namespace
} // namespace headlessstage29
