// The real start-up enters stage 19, the rival battle in the jungle arena, with
// the lead as player 1 and the rival steered by its control. The opening locks
// the pad and the pause, spells out the rival's name under the intro camera and
// gives the pad back; then the scripted player runs off the clearing, misses,
// and the retried opening sends the guide robot. Then player 1 circles the
// rival and attacks it until the battle has its outcome (in the sample run the
// rival is beaten and the stage cleared).
#include "src/Camera/Camera.h"
#include "src/OBJECT/Object.h"
#include "src/boss/RivalBattle.h"
#include "src/main_gc/Game.h"
#include "src/main_gc/PadRecords.h"
#include "src/misc/GameGlobals.h"
#include "src/player/Player.h"
#include "src/player/PlayerCore.h"
#include "src/score/Score.h"
#include "src/set/SetObject.h"
#include "src/stg19_tavikvsnoctel/Stage19.h"
#include "src/task/Task.h"
#include "tests/support/HeadlessGame.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <string>

namespace headlessstage19 {
namespace {

class HeadlessStage19Run : public odytest::HeadlessGame {
protected:
    void TearDown() override {
        HeadlessGame::TearDown();
        // The run ends inside the stage: its hooks are not taken back by its end.
        StageHooks = {};
    }
    void Frame() { FramesUntil([] { return false; }, 1); }
    static int Phase() {
        const Stg19ControlWork* w = Stg19ControlOf(Stg19ControlTask);
        return w ? w->phase : -1;
    }
    static int Robots() {
        int n = 0;
        Task* head = TaskLevelHeads[2];
        for (Task* t = head; t; t = t->next == head ? nullptr : t->next)
            if (t->name && std::string(t->name) == "MSGER" && !TaskIsDying(t)) ++n;
        return n;
    }
    // The opening from its first frame: the locks, the card and the intro
    // camera, then player 1's pad back.
    void Opening() {
        ASSERT_TRUE(FramesUntil([] { return Phase() == Stg19Opening; }, 600));
        EXPECT_EQ(PlayerControl[0], 0);
        EXPECT_EQ(PauseForbidden, 1);
        EXPECT_NE(BossTitleTask, nullptr) << "the rival's card";
        EXPECT_EQ(CameraBlocks[0].modes[CameraBlocks[0].top].mode, CamBossInit) << "the intro camera";
        int frames = 0;
        ASSERT_TRUE(FramesUntil(
            [&frames] {
                ++frames;
                return Phase() != Stg19Opening;
            },
            600));
        // 360 updates; a slow frame may run two.
        EXPECT_GE(frames, 180);
        EXPECT_EQ(PlayerControl[0], 1);
        EXPECT_EQ(PauseForbidden, 0);
        EXPECT_EQ(CameraBlocks[0].modes[CameraBlocks[0].top].mode, CamBossPoint) << "the follow camera";
    }
    odytest::ScopedCwd cwd_{odytest::SampleRoot()};
};

TEST_F(HeadlessStage19Run, TheRivalIsFoughtFromStartUpAndARetryBringsTheGuideRobot) {
    HeadlessControls controls;
    controls.stage = 19;
    controls.nullDevice = true;
    ASSERT_NO_FATAL_FAILURE(Start(controls));
    ASSERT_TRUE(FramesUntil([] { return GameState == StatePlay && PlayerTaskWorks[1]; }, 600));
    ASSERT_EQ(CurrentModuleRecord, &Stg19Record);
    ASSERT_NE(Stg19ControlTask, nullptr);
    ASSERT_EQ(PlayerCharacterWorks[0]->characterId, 0) << "the lead";
    EXPECT_EQ(PlayerCharacterWorks[1]->characterId, 1) << "the rival";
    EXPECT_EQ(PlayerTaskWorks[1]->objectClass, 3);
    EXPECT_FLOAT_EQ(PlayerCharacterWorks[1]->health, Stg19OpponentHealth);
    ASSERT_NE(SetFileCurrent, nullptr);
    ASSERT_NO_FATAL_FAILURE(Opening());
    EXPECT_EQ(Robots(), 0) << "no guide robot on the first start";

    // Off the clearing: the fall is a miss and the battle starts over.
    Axis(SDL_CONTROLLER_AXIS_LEFTY, -1.0f);
    ASSERT_TRUE(FramesUntil([] { return RestartCount > 0; }, 1200)) << "the fall off the arena is a miss";
    Axis(SDL_CONTROLLER_AXIS_LEFTY, 0.0f);
    ASSERT_NO_FATAL_FAILURE(Opening());
    EXPECT_FLOAT_EQ(PlayerCharacterWorks[1]->health, Stg19OpponentHealth);
    EXPECT_EQ(Robots(), 1) << "the retried opening sends the guide robot";

    // The fight: player 1 circles the rival and jumps at it (a jump and the
    // homing attack in the air) until one of them is beaten.
    std::set<int> phases;
    float farthest = 0.0f, lowest = 0.0f, leastHealth = Stg19OpponentHealth;
    int frame = 0;
    const bool outcome = FramesUntil(
        [&] {
            ++frame;
            const TaskWork* p1 = PlayerTaskWorks[0];
            const TaskWork* p2 = PlayerTaskWorks[1];
            if (!p1 || !p2 || !PlayerCharacterWorks[1]) return true;
            phases.insert(Phase());
            const float dy = p2->position.y + 45.0f;
            farthest = std::max(farthest, std::sqrt(p2->position.x * p2->position.x + dy * dy + p2->position.z * p2->position.z));
            lowest = std::min(lowest, dy);
            leastHealth = std::min(leastHealth, PlayerCharacterWorks[1]->health);
            // Toward the rival, a little to its side.
            const float dx = p2->position.x - p1->position.x, dz = p2->position.z - p1->position.z;
            const float a = std::atan2(dz, dx) + 0.4f;
            Axis(SDL_CONTROLLER_AXIS_LEFTX, std::cos(a));
            Axis(SDL_CONTROLLER_AXIS_LEFTY, std::sin(a));
            const int beat = frame % 40;
            Button(SDL_CONTROLLER_BUTTON_A, beat == 0 || beat == 1 || beat == 12 || beat == 13);
            return StageCleared != 0 || GameState == StateMiss || PlayerCharacterWorks[1]->health <= 0.0f ||
                   (PlayerCharacterWorks[0]->powerFlags & PlayerPowerDead) != 0;
        },
        3600);
    Button(SDL_CONTROLLER_BUTTON_A, false);
    Axis(SDL_CONTROLLER_AXIS_LEFTX, 0.0f);
    Axis(SDL_CONTROLLER_AXIS_LEFTY, 0.0f);
    EXPECT_TRUE(outcome) << "the battle decided within 60 seconds; the rival's least health " << leastHealth;
    EXPECT_TRUE(phases.count(Stg19Circle)) << "it circled player 1";
    EXPECT_TRUE(phases.count(Stg19FirstJump)) << "it jumped";
    EXPECT_LT(farthest, 131.0f) << "the arena kept it in";
    // The keeper runs before the players move: a landing may sink a little for
    // one update before the keeper lifts it again.
    EXPECT_GE(lowest, -5.0f) << "never below the floor";
    EXPECT_LT(leastHealth, Stg19OpponentHealth) << "player 1's attacks hurt it";
    // Beaten, the rival lies defeated and the stage is cleared for player 1,
    // who looks at it meanwhile.
    if (PlayerCharacterWorks[1] && PlayerCharacterWorks[1]->health <= 0.0f) {
        EXPECT_TRUE(FramesUntil([] { return StageCleared != 0; }, 600)) << "the defeat clears the stage";
        EXPECT_EQ(Phase(), Stg19Idle);
    }
}

} // namespace
} // namespace headlessstage19
