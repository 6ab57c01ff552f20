// The real start-up enters stage 20, the first walker battle on stage 12's
// yard, with the sidekick's walker as player 1 and the villain's walker
// steered by its control. The opening locks the pad and the pause and spells
// out the opponent's name under the intro camera; then the scripted player
// walks off the deck into the sea, misses, and the retried opening sends the
// guide robot. Then player 1 circles the opponent, locking on and firing,
// while the opponent approaches, closes in with its taunt and strafes, and
// the arena box keeps it on the deck.
#include "src/OBJECT/Object.h"
#include "src/Camera/Camera.h"
#include "src/boss/RivalBattle.h"
#include "src/main_gc/Game.h"
#include "src/misc/GameGlobals.h"
#include "src/player/Player.h"
#include "src/player/PlayerCore.h"
#include "src/score/Score.h"
#include "src/set/SetObject.h"
#include "src/stg20_vwvsrw/Stage20.h"
#include "src/task/Task.h"
#include "tests/support/HeadlessGame.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <string>

namespace headlessstage20 {
namespace {

class HeadlessStage20Run : public odytest::HeadlessGame {
protected:
    void TearDown() override {
        HeadlessGame::TearDown();
        // The run ends inside the stage: its hooks are not taken back by its end.
        StageHooks = {};
    }
    static int Phase() {
        const RivalControlWork* w = Stg20ControlOf(Stg20ControlTask);
        return w ? w->phase : -1;
    }
    static int Robots() {
        int n = 0;
        Task* head = TaskLevelHeads[2];
        for (Task* t = head; t; t = t->next == head ? nullptr : t->next)
            if (t->name && std::string(t->name) == "MSGER" && !TaskIsDying(t)) ++n;
        return n;
    }
    void Opening() {
        ASSERT_TRUE(FramesUntil([] { return Phase() == Stg20Opening; }, 600));
        EXPECT_EQ(PlayerControl[0], 0);
        EXPECT_EQ(PauseForbidden, 1);
        EXPECT_NE(BossTitleTask, nullptr) << "the opponent's card";
        EXPECT_EQ(CameraBlocks[0].modes[CameraBlocks[0].top].mode, CamBossInit) << "the intro camera";
        ASSERT_TRUE(FramesUntil([] { return Phase() != Stg20Opening; }, 900));
        EXPECT_EQ(PlayerControl[0], 1);
        EXPECT_EQ(PauseForbidden, 0);
    }
    odytest::ScopedCwd cwd_{odytest::SampleRoot()};
};

TEST_F(HeadlessStage20Run, TheWalkersFightOnTheYardAndARetryBringsTheGuideRobot) {
    HeadlessControls controls;
    controls.stage = 20;
    controls.character = 6;
    controls.nullDevice = true;
    ASSERT_NO_FATAL_FAILURE(Start(controls));
    ASSERT_TRUE(FramesUntil([] { return GameState == StatePlay && PlayerTaskWorks[1]; }, 600));
    ASSERT_EQ(CurrentModuleRecord, &Stg20Record);
    ASSERT_NE(Stg20ControlTask, nullptr);
    ASSERT_EQ(PlayerCharacterWorks[0]->characterId, 6) << "the sidekick's walker";
    EXPECT_EQ(PlayerCharacterWorks[1]->characterId, 7) << "the villain's walker";
    EXPECT_EQ(PlayerTaskWorks[1]->objectClass, 3);
    ASSERT_NE(SetFileCurrent, nullptr);
    ASSERT_NO_FATAL_FAILURE(Opening());
    EXPECT_EQ(Robots(), 0) << "no guide robot on the first start";

    // Off the deck into the sea: the fall is a miss and the battle starts over.
    Axis(SDL_CONTROLLER_AXIS_LEFTY, -1.0f);
    ASSERT_TRUE(FramesUntil([] { return RestartCount > 0; }, 1800)) << "the fall off the deck is a miss";
    Axis(SDL_CONTROLLER_AXIS_LEFTY, 0.0f);
    ASSERT_NO_FATAL_FAILURE(Opening());
    EXPECT_FLOAT_EQ(PlayerCharacterWorks[1]->health, Stg20OpponentHealth);
    EXPECT_EQ(Robots(), 1) << "the retried opening sends the guide robot";

    // The fight: player 1 circles the opponent, locking on and firing.
    std::set<int> phases;
    bool outside = false;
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
            // One update's stride may pass a bound before the box pulls it back.
            outside = outside || std::abs(p2->position.x - Stg20CentreX) > Stg20ReachX + 12.0f ||
                      std::abs(p2->position.z - Stg20CentreZ) > Stg20ReachZ + 12.0f;
            leastHealth = std::min(leastHealth, PlayerCharacterWorks[1]->health);
            // Toward the opponent and a little to its side; back to the middle
            // near the deck's edge.
            const float cx = Stg20CentreX - p1->position.x, cz = Stg20CentreZ - p1->position.z;
            const bool edge = std::abs(cx) > 130.0f || std::abs(cz) > 230.0f;
            const float dx = edge ? cx : p2->position.x - p1->position.x, dz = edge ? cz : p2->position.z - p1->position.z;
            const float a = std::atan2(dz, dx) + (edge ? 0.0f : 0.5f);
            Axis(SDL_CONTROLLER_AXIS_LEFTX, 0.6f * std::cos(a));
            Axis(SDL_CONTROLLER_AXIS_LEFTY, 0.6f * std::sin(a));
            Button(SDL_CONTROLLER_BUTTON_X, frame % 50 < 30);
            return PlayerCharacterWorks[1]->health <= 0.0f || GameState != StatePlay;
        },
        3600);
    Button(SDL_CONTROLLER_BUTTON_X, false);
    Axis(SDL_CONTROLLER_AXIS_LEFTX, 0.0f);
    Axis(SDL_CONTROLLER_AXIS_LEFTY, 0.0f);
    EXPECT_TRUE(phases.count(Stg20Approach)) << "it approached";
    EXPECT_TRUE(phases.count(Stg20CloseIn)) << "it closed in with its taunt";
    EXPECT_TRUE(phases.count(Stg20Circle) || phases.count(Stg20Strafe)) << "it circled or strafed";
    EXPECT_FALSE(outside) << "the box kept it on the deck";
    EXPECT_LT(leastHealth, startHealth) << "player 1's shots hurt it";
}

} // namespace
} // namespace headlessstage20
