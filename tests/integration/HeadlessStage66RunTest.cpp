// The real start-up enters stage 66, the second last boss in open space: both
// players fly in their transformed forms and controller 1 steers whichever is
// active. The scripted pad waits out the entrance, flies at the boss, rises
// and sinks, and dashes at the weak point with "jump" once it is near; each
// strike hands the fight to the other player, and the sixth beats the boss
// and clears the stage. On the GL device the picture shows the reddened
// planet under the overlay once the clock is past 7,200 frames.
#include "src/BossLast2/BossLast2.h"
#include "src/boss/BossWork.h"
#include "src/main_gc/Game.h"
#include "src/misc/GameGlobals.h"
#include "src/player/Player.h"
#include "src/score/Score.h"
#include "src/task/Task.h"
#include "tests/support/HeadlessGame.h"

#include <stb/stb_image.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>

namespace headlessstage66 {
namespace {

class HeadlessStage66Run : public odytest::HeadlessGame {
protected:
    void Frames(int n) { FramesUntil([] { return false; }, n); }
    void Enter(bool nullDevice) {
        HeadlessControls controls;
        controls.stage = 66;
        controls.nullDevice = nullDevice;
        ASSERT_NO_FATAL_FAILURE(Start(controls));
        ASSERT_TRUE(FramesUntil([] { return GameState == StatePlay && LastBoss2BossTask; }, 900));
        ASSERT_EQ(CurrentModuleRecord, &BossLast2ModuleRecord);
    }
    odytest::ScopedCwd cwd_{odytest::SampleRoot()};
};

TEST_F(HeadlessStage66Run, TheTwoTakeTurnsAtTheWeakPointAndBeatTheBoss) {
    ASSERT_NO_FATAL_FAILURE(Enter(true));
    Task* boss = LastBoss2BossTask;
    BossWork* b = BossWorkOf(boss);
    LastBoss2Work* e = LastBoss2WorkOf(boss);
    ASSERT_NE(b, nullptr);
    ASSERT_NE(e, nullptr);
    ASSERT_NE(LastBoss2PlayersManager, nullptr);
    EXPECT_FLOAT_EQ(b->health, 6.0f);
    EXPECT_NE(LastBoss2StarTask, nullptr) << "the star field";
    for (int p = 0; p < 2; ++p) {
        int id = -1, kind = -1;
        ASSERT_TRUE(PlayerIdentity(p, id, kind)) << p;
        EXPECT_EQ(id, 9 + p);
        EXPECT_EQ(kind, 9 + p);
    }
    std::set<int> modes, actives;
    int frame = 0, clearAt = -1, eighth = 0;
    float lastDistance = 1e9f;
    bool lost = false;
    watch_ = [&] {
        ++frame;
        if (LastBoss2BossTask != boss) {
            lost = true;
            return;
        }
        modes.insert(boss->work->mode);
        actives.insert(LastBoss2ActivePlayer());
        if (StageCleared && clearAt < 0) clearAt = frame;
        // Controller 1 flies whoever is active at the weak point: the stick
        // up (toward the boss), "jump" tapped when near for the dash.
        const int a = LastBoss2ActivePlayer();
        const TaskWork* p = PlayerTaskWorks[a];
        Task* weak = e->weakPoint;
        if (!p || !weak || !weak->work) return;
        const KwVector at = LastBoss2WeakPosition(weak);
        const float dx = at.x - p->position.x, dy = at.y - p->position.y, dz = at.z - p->position.z;
        const float d = std::sqrt(dx * dx + dy * dy + dz * dz);
        // The stick leads by the camera's view: the pad tries a direction for
        // a while and turns it an eighth whenever the player does not close in.
        if (frame % 20 == 0) {
            if (d > lastDistance - 15.0f) eighth = (eighth + 1) % 8;
            lastDistance = d;
        }
        const bool near = d < 190.0f && weak->work->mode == 2;
        const float angle = -1.5708f + 0.7854f * static_cast<float>(eighth);
        Axis(SDL_CONTROLLER_AXIS_LEFTX, near ? 0.0f : std::cos(angle));
        Axis(SDL_CONTROLLER_AXIS_LEFTY, near ? 0.0f : std::sin(angle));
        Button(SDL_CONTROLLER_BUTTON_A, near && frame % 8 < 4);
    };
    ASSERT_TRUE(FramesUntil([&] { return clearAt >= 0 || lost; }, 12000)) << "health " << b->health;
    ASSERT_FALSE(lost);
    EXPECT_LE(b->health, 0.0f);
    EXPECT_TRUE(modes.count(LB2Intro) && modes.count(LB2Pause) && modes.count(LB2Hurt) && modes.count(LB2Defeat));
    EXPECT_EQ(actives.size(), 2u) << "both players took turns";
}

} // namespace
} // namespace headlessstage66
