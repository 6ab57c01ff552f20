// The real start-up enters stage 30 from the sample tree with the lead as player
// 1 and holds the stick right for up to 20 seconds along the sample course: the
// straight rail catches the player, the rocket pad carries it to its target, the
// spinning rocks, platform and light bar stay placed, and the goal ring clears
// the stage. The background task runs its sky, meteors and fog blend meanwhile.
#include "src/OBJECT/Object.h"
#include "src/OBJECT/FogTask.h"
#include "src/OBJECT/StageGimmicks.h"
#include "src/main_gc/Game.h"
#include "src/misc/GameGlobals.h"
#include "src/player/Player.h"
#include "src/player/PlayerCore.h"
#include "src/score/Score.h"
#include "src/set/SetObject.h"
#include "src/stg30_Orbitane/Stage30.h"
#include "src/task/Task.h"
#include "tests/support/HeadlessGame.h"

#include <string>

namespace headlessstage30 {
namespace {

class HeadlessStage30Run : public odytest::HeadlessGame {
protected:
    void TearDown() override {
        HeadlessGame::TearDown();
        StageHooks = {};
        EfCrash3DTuning = EfCrashDefaultTuning;
    }
    void Frame() { FramesUntil([] { return false; }, 1); }
    odytest::ScopedCwd cwd_{odytest::SampleRoot()};
};

Task* FirstNamed(const char* name) {
    Task* head = TaskLevelHeads[2];
    for (Task* t = head; t; t = t->next == head ? nullptr : t->next)
        if (t->name && std::string(t->name) == name) return t;
    return nullptr;
}

TEST_F(HeadlessStage30Run, TheLeadGrindsRidesTheRocketAndReachesTheGoal) {
    HeadlessControls controls;
    controls.stage = 30;
    controls.nullDevice = true;
    ASSERT_NO_FATAL_FAILURE(Start(controls));
    ASSERT_TRUE(FramesUntil([] { return GameState == StatePlay && PlayerTaskWorks[0]; }, 600));
    ASSERT_EQ(CurrentModuleRecord, &Stage30Record);
    ASSERT_NE(Stage30BgTask, nullptr);
    ASSERT_NE(LandCurrentTable, nullptr) << "the sample land";
    EXPECT_FLOAT_EQ(LandCurrentTable->drawDistance, 4000.0f);
    EXPECT_EQ(EfCrash3DTuning.life, 90);

    bool railed = false, rode = false, spun = false, waited = false;
    int clearedAt = -1;
    Axis(SDL_CONTROLLER_AXIS_LEFTX, 1.0f);
    for (int frame = 0; frame < 1200 && clearedAt < 0; ++frame) {
        Frame();
        const TaskWork* p1 = PlayerTaskWorks[0];
        if (!p1) break;
        // Up to the rocket pad, slowly onto it, and wait there until its rocket
        // stands ready and takes the player.
        if (!waited && p1->position.x > 1800.0f) {
            waited = true;
            Axis(SDL_CONTROLLER_AXIS_LEFTX, 0.0f);
            FramesUntil([] { return false; }, 90);
            Axis(SDL_CONTROLLER_AXIS_LEFTX, 0.3f);
            FramesUntil([] {
                Task* pad = FirstNamed("STROCKET");
                return PlayerTaskWorks[0]->position.x > 1994.0f || (pad && RocketLauncherRides(pad) > 0);
            }, 300);
            Axis(SDL_CONTROLLER_AXIS_LEFTX, 0.0f);
            FramesUntil([] {
                Task* pad = FirstNamed("STROCKET");
                return pad && RocketLauncherRides(pad) > 0;
            }, 300);
            Axis(SDL_CONTROLLER_AXIS_LEFTX, 1.0f);
        }
        if ((p1->flags & PlayerStatusPath) && p1->position.x > 650.0f && p1->position.x < 950.0f) railed = true;
        if (Task* pad = FirstNamed("STROCKET")) rode = rode || RocketLauncherRides(pad) > 0;
        if (Task* rock = FirstNamed("METEO_MOVE")) spun = spun || rock->work->rotation[0] != 0;
        if (StageCleared) clearedAt = frame;
    }
    Axis(SDL_CONTROLLER_AXIS_LEFTX, 0.0f);
    EXPECT_TRUE(railed) << "caught by the rail";
    EXPECT_TRUE(rode) << "carried by the rocket";
    EXPECT_TRUE(spun) << "a placed rock spins";
    EXPECT_GE(clearedAt, 0) << "the goal ring cleared the stage; player 1 at x "
                            << (PlayerTaskWorks[0] ? PlayerTaskWorks[0]->position.x : 0.0f);
}

} // namespace
} // namespace headlessstage30
