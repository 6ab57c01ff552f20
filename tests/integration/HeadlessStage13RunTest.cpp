// The real start-up enters stage 13 from the sample tree with the lead as player
// 1 and holds the stick right along the sample street: the start voice is asked
// for once, the column of taxis drives its lane, a driving car pushes the
// player out sideways, the parked car that does not push breaks at the
// player's touch into a wreck that flies and goes, and a fall below the stage's
// fall-out height is a miss; a sign board stands by the road. With two players the music waits for the poses.
#include "src/OBJECT/Object.h"
#include "src/adx/Bgm.h"
#include "src/main_gc/Game.h"
#include "src/misc/GameGlobals.h"
#include "src/player/Player.h"
#include "src/player/PlayerCore.h"
#include "src/score/Score.h"
#include "src/set/SetObject.h"
#include "src/stg13_Lorneck/Stage13.h"
#include "src/task/Task.h"
#include "tests/support/HeadlessGame.h"

#include <cmath>
#include <string>
#include <vector>

namespace headlessstage13 {
namespace {

class HeadlessStage13Run : public odytest::HeadlessGame {
protected:
    void TearDown() override {
        HeadlessGame::TearDown();
        StageHooks = {};
    }
    void Frame() { FramesUntil([] { return false; }, 1); }
    odytest::ScopedCwd cwd_{odytest::SampleRoot()};
};

// Every task of a level (children included) whose name is `name`.
void Collect(Task* head, const char* name, std::vector<Task*>& out) {
    for (Task* t = head; t; t = t->next == head ? nullptr : t->next) {
        if (!TaskIsDying(t) && t->name && std::string(t->name) == name) out.push_back(t);
        if (t->child) Collect(t->child, name, out);
    }
}
std::vector<Task*> Named(const char* name) {
    std::vector<Task*> out;
    for (Task* head : TaskLevelHeads) Collect(head, name, out);
    return out;
}

// The driving cars: the children of the column managers.
std::vector<Task*> DrivingCars() {
    std::vector<Task*> cars;
    for (Task* man : Named("CARMAN")) {
        Task* head = man->child;
        for (Task* c = head; c; c = c->next == head ? nullptr : c->next)
            if (!TaskIsDying(c) && c->exec == RoadCarExec) cars.push_back(c);
    }
    return cars;
}

TEST_F(HeadlessStage13Run, TrafficPushesAWreckFliesAndAFallMisses) {
    HeadlessControls controls;
    controls.stage = 13;
    controls.nullDevice = true;
    ASSERT_NO_FATAL_FAILURE(Start(controls));
    int voices = 0;
    bool voiceFrame = false;
    watch_ = [&] {
        if (Stage13StartVoiceDue() && !voiceFrame) ++voices;
        voiceFrame = Stage13StartVoiceDue();
    };
    ASSERT_TRUE(FramesUntil([] { return GameState == StatePlay && PlayerTaskWorks[0]; }, 600));
    ASSERT_EQ(CurrentModuleRecord, &Stage13Record);
    ASSERT_NE(LandCurrentTable, nullptr) << "the sample street";
    EXPECT_FLOAT_EQ(LandCurrentTable->drawDistance, Stage13DrawDistance);
    EXPECT_EQ(EpBandLight, 1);
    EXPECT_EQ(StageMusicTask, nullptr) << "one player: the music plays from the start";
    EXPECT_EQ(PlayerMotionTable[298].nodeCount, 62) << "the stage's motion from \"header_stg13\"";

    // The sign board near the start is placed and drawn with its face.
    const std::vector<Task*> signs = Named("SIGNBOARD");
    ASSERT_FALSE(signs.empty()) << "a sign board by the road";
    EXPECT_EQ(signs[0]->display, SignboardDisplay);

    // The column drives: its cars move along their lane at z 150.
    ASSERT_TRUE(FramesUntil([] { return DrivingCars().size() == 3; }, 120)) << DrivingCars().size();
    const float startX = DrivingCars()[0]->work->position.x;
    FramesUntil([] { return false; }, 60);
    ASSERT_FALSE(DrivingCars().empty());
    Task* car = DrivingCars()[0];
    EXPECT_GT(std::fabs(car->work->position.x - startX), 20.0f) << "the car drove";
    EXPECT_NEAR(car->work->position.z, 150.0f, 20.0f) << "in its lane";

    // Put in the way just ahead of a car, the player is pushed out sideways.
    const TaskVector c = car->work->position;
    PlayerSetPosition(0, c.x, c.y + 5.0f, c.z + 3.0f);
    bool pushed = false;
    for (int i = 0; i < 10 && !pushed; ++i) {
        Frame();
        const TaskWork* p1 = PlayerTaskWorks[0];
        pushed = std::fabs(p1->position.z - car->work->position.z) > 12.0f;
    }
    EXPECT_TRUE(pushed) << "pushed out of the car's box";

    // Back to the start, and along the street into the parked car that breaks.
    PlayerSetPosition(0, 700.0f, 5.0f, 0.0f);
    Axis(SDL_CONTROLLER_AXIS_LEFTX, 1.0f);
    int wrecks = 0;
    bool wreckGone = false;
    for (int frame = 0; frame < 600 && !wreckGone; ++frame) {
        Frame();
        const int now = static_cast<int>(Named("ObjectCarCrashExec").size());
        if (now > wrecks) wrecks = now;
        wreckGone = wrecks > 0 && now == 0;
    }
    Axis(SDL_CONTROLLER_AXIS_LEFTX, 0.0f);
    EXPECT_GT(wrecks, 0) << "the parked car broke; player 1 at x " << PlayerTaskWorks[0]->position.x;
    EXPECT_TRUE(wreckGone) << "and its wreck went";
    EXPECT_GT(CarCrashCount, 0);
    EXPECT_EQ(voices, 1) << "the start voice, once";

    // Below the fall-out height: a miss.
    const std::int16_t lives = Lives[0];
    PlayerSetPosition(0, 1000.0f, Stage13FallOutHeight - 100.0f, 0.0f);
    EXPECT_TRUE(FramesUntil([lives] { return Lives[0] < lives || GameState == StateMiss; }, 300))
        << "lives " << Lives[0];
}

} // namespace
} // namespace headlessstage13

namespace headlessstage13 {
namespace {

// Two players: the music task holds the music through the start poses and
// starts it ten updates after the first player leaves them.
class HeadlessStage13TwoPlayers : public HeadlessStage13Run {
protected:
    void TearDown() override {
        HeadlessStage13Run::TearDown();
        TwoPlayerMode = 0;
        SplitScreen = 0;
        PlayerCharacter[1] = 0;
    }
};

TEST_F(HeadlessStage13TwoPlayers, TheMusicStartsTenUpdatesAfterThePose) {
    TwoPlayerMode = 1;
    SplitScreen = 1;
    PlayerCharacter[1] = 1;
    HeadlessControls controls;
    controls.stage = 13;
    controls.nullDevice = true;
    ASSERT_NO_FATAL_FAILURE(Start(controls));
    ASSERT_TRUE(FramesUntil([] { return GameState == StatePlay && PlayerTaskWorks[1]; }, 600));
    ASSERT_EQ(CurrentModuleRecord, &Stage13Record);
    ASSERT_NE(StageMusicTask, nullptr) << "two players: the music task";
    // The street's music switch names the restart's piece every update of play:
    // this test watches the start's own piece, so the switch goes.
    for (Task* head : TaskLevelHeads)
        for (Task* t = head; t; t = t->next == head ? nullptr : t->next)
            if (t->exec == AdxChgExec) ObjectDeletePermanent(t);
    EXPECT_FLOAT_EQ(LandCurrentTable->drawDistance, Stage13DrawDistance * Stage13TwoPlayerFactor);
    // Count the updates from the first one in which not both players pose.
    int sinceLeft = -1, startedAt = -1;
    for (int frame = 0; frame < 900 && startedAt < 0; ++frame) {
        Frame();
        if (!StageMusicTask) break;
        const bool bothPose = PlayerTaskWorks[0]->mode == 54 && PlayerTaskWorks[1]->mode == 54;
        if (sinceLeft < 0 && !bothPose) sinceLeft = 0;
        else if (sinceLeft >= 0) ++sinceLeft;
        if (MusicWork && MusicWork->musicName && std::string(MusicWork->musicName) == Stage13Music) startedAt = sinceLeft;
    }
    EXPECT_GE(sinceLeft, 0) << "the players left the start pose";
    EXPECT_EQ(startedAt, 9) << "the tenth update after the pose (counted from the first)";
}

} // namespace
} // namespace headlessstage13
