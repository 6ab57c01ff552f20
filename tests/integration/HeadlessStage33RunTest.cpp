// The real start-up enters stage 33, the treasure hunters' battle on the
// floating arena, with the treasure hunter as player 1 and the rival steered
// by its control. After the opening (locks, card, intro camera) player 1
// runs round the arena gathering rings and punching now and then while the
// rival circles, punches and jumps;
// then the arena's updraft comes, lifting both hunters with its rising
// sprites, and the box keeps both on the arena.
#include "src/OBJECT/Object.h"
#include "src/Camera/Camera.h"
#include "src/boss/RivalBattle.h"
#include "src/main_gc/Game.h"
#include "src/misc/GameGlobals.h"
#include "src/player/Player.h"
#include "src/player/PlayerCore.h"
#include "src/score/Score.h"
#include "src/set/SetObject.h"
#include "src/stg33_grumbolsvszirra/Stage33.h"
#include "src/task/Task.h"
#include "tests/support/HeadlessGame.h"

#include <algorithm>
#include <cmath>
#include <set>

namespace headlessstage33 {
namespace {

class HeadlessStage33Run : public odytest::HeadlessGame {
protected:
    void TearDown() override {
        HeadlessGame::TearDown();
        StageHooks = {};
    }
    static const ZirraControlWork* W() { return Stg33ControlOf(Stg33ControlTask); }
    static int Phase() { return W() ? W()->phase : -1; }
    odytest::ScopedCwd cwd_{odytest::SampleRoot()};
};

TEST_F(HeadlessStage33Run, TheHuntersFightAndTheUpdraftLiftsThem) {
    HeadlessControls controls;
    controls.stage = 33;
    controls.character = 4;
    controls.nullDevice = true;
    ASSERT_NO_FATAL_FAILURE(Start(controls));
    ASSERT_TRUE(FramesUntil([] { return GameState == StatePlay && PlayerTaskWorks[1]; }, 600));
    ASSERT_EQ(CurrentModuleRecord, &Stg33Record);
    ASSERT_NE(Stg33ControlTask, nullptr);
    ASSERT_EQ(PlayerCharacterWorks[0]->characterId, 4) << "the treasure hunter";
    EXPECT_EQ(PlayerCharacterWorks[1]->characterId, 5) << "the rival";
    EXPECT_FLOAT_EQ(PlayerCharacterWorks[1]->health, Stg33OpponentHealth);
    ASSERT_TRUE(FramesUntil([] { return Phase() == 1; }, 600));
    EXPECT_EQ(PlayerControl[0], 0);
    EXPECT_EQ(PauseForbidden, 1);
    EXPECT_NE(BossTitleTask, nullptr) << "the rival's card";
    ASSERT_TRUE(FramesUntil([] { return Phase() != 1; }, 900));
    EXPECT_EQ(PlayerControl[0], 1);
    EXPECT_EQ(PauseForbidden, 0);

    std::set<int> phases;
    bool updraft = false, sprites = false, outside = false;
    float highest[2] = {-1e9f, -1e9f};
    int frame = 0;
    FramesUntil(
        [&] {
            ++frame;
            const TaskWork* p1 = PlayerTaskWorks[0];
            const TaskWork* p2 = PlayerTaskWorks[1];
            if (!p1 || !p2 || !W()) return true;
            phases.insert(Phase());
            if (W()->updraft) {
                updraft = true;
                sprites = sprites || (EffectSpriteGvsZManTask && EffectSpriteGvsZManTask->child);
                highest[0] = std::max(highest[0], p1->position.y);
                highest[1] = std::max(highest[1], p2->position.y);
            }
            for (const TaskWork* p : {p1, p2})
                outside = outside || std::abs(p->position.x) > 157.0f || std::abs(p->position.z) > 157.0f;
            // Round the ring of rings (radius 95), gathering them, and a punch now and then.
            const float at = std::atan2(p1->position.z, p1->position.x) + 0.5f;
            const float dx = 95.0f * std::cos(at) - p1->position.x, dz = 95.0f * std::sin(at) - p1->position.z;
            const float a = std::atan2(dz, dx);
            Axis(SDL_CONTROLLER_AXIS_LEFTX, 0.8f * std::cos(a));
            Axis(SDL_CONTROLLER_AXIS_LEFTY, 0.8f * std::sin(a));
            Button(SDL_CONTROLLER_BUTTON_X, frame % 90 < 2);
            return (updraft && !W()->updraft) || GameState != StatePlay;
        },
        4800);
    Button(SDL_CONTROLLER_BUTTON_X, false);
    Axis(SDL_CONTROLLER_AXIS_LEFTX, 0.0f);
    Axis(SDL_CONTROLLER_AXIS_LEFTY, 0.0f);
    EXPECT_TRUE(phases.count(2) || phases.count(21)) << "it approached";
    EXPECT_TRUE(updraft) << "the updraft came";
    EXPECT_TRUE(sprites) << "its sprites rose";
    EXPECT_GT(highest[0], Stg33Floor + 20.0f) << "it lifted player 1";
    EXPECT_GT(highest[1], Stg33Floor + 20.0f) << "it lifted the rival";
    EXPECT_FALSE(outside) << "the box kept both on the arena";
}

} // namespace
} // namespace headlessstage33
