// The real start-up enters stage 13 from the sample tree: the truck waiting
// behind the start drives off once the lead is near, publishes itself to the
// cars, throws the lead forward when it catches up, and crashes at the end of
// its path into a wreck. The press slides on its cycle, the arrow lamps show
// only near player 1, and the music switch moves the stage to its second piece.
#include "src/OBJECT/Object.h"
#include "src/OBJECT/ObjectPhysics.h"
#include "src/adx/Bgm.h"
#include "src/main_gc/Game.h"
#include "src/misc/GameGlobals.h"
#include "src/player/Player.h"
#include "src/player/PlayerCore.h"
#include "src/score/Score.h"
#include "src/stg13_Lorneck/Stage13.h"
#include "src/task/Task.h"
#include "tests/support/HeadlessGame.h"

#include <cmath>
#include <string>
#include <vector>

namespace headlessstage13truck {
namespace {

class HeadlessStage13Truck : public odytest::HeadlessGame {
protected:
    void TearDown() override {
        HeadlessGame::TearDown();
        StageHooks = {};
    }
    void Frame() { FramesUntil([] { return false; }, 1); }
    odytest::ScopedCwd cwd_{odytest::SampleRoot()};
};

void Collect(Task* head, TaskFunc exec, std::vector<Task*>& out) {
    for (Task* t = head; t; t = t->next == head ? nullptr : t->next) {
        if (!TaskIsDying(t) && t->exec == exec) out.push_back(t);
        if (t->child) Collect(t->child, exec, out);
    }
}
std::vector<Task*> Running(TaskFunc exec) {
    std::vector<Task*> out;
    for (Task* head : TaskLevelHeads) Collect(head, exec, out);
    return out;
}

TEST_F(HeadlessStage13Truck, TheTruckChasesThrowsAndCrashesIntoItsWreck) {
    HeadlessControls controls;
    controls.stage = 13;
    controls.nullDevice = true;
    ASSERT_NO_FATAL_FAILURE(Start(controls));
    ASSERT_TRUE(FramesUntil([] { return GameState == StatePlay && PlayerTaskWorks[0]; }, 600));
    ASSERT_EQ(CurrentModuleRecord, &Stage13Record);
    // The lead runs down the street, with rings to lose, and passes the truck's
    // trigger point.
    Axis(SDL_CONTROLLER_AXIS_LEFTX, 1.0f);
    ASSERT_TRUE(FramesUntil(
        [] {
            Rings[0] = 50;
            return CurrentTruck != nullptr;
        },
        400))
        << "the truck starts for the lead";
    Task* truck = Running(ObjectTruckExec).at(0);
    const float startX = truck->work->position.x;
    bool thrown = false, crashed = false, switched = false;
    float lastX = startX;
    for (int frame = 0; frame < 2400 && !crashed; ++frame) {
        Rings[0] = 50;
        Frame();
        std::vector<Task*> trucks = Running(ObjectTruckExec);
        if (trucks.empty()) break;
        truck = trucks[0];
        TruckWork* t = TruckWorkOf(truck);
        ASSERT_NE(t, nullptr);
        if (t->hitThisFrame) thrown = true;
        for (Task* sw : Running(AdxChgExec))
            if (sw->work->mode == AdxChgTriggered && MusicWork && MusicWork->musicName &&
                std::string(MusicWork->musicName) == Stage13SecondPiece)
                switched = true;
        crashed = truck->work->mode == TruckCrashed;
        lastX = truck->work->position.x;
    }
    EXPECT_GT(lastX - startX, 1000.0f) << "it drove down the street";
    EXPECT_TRUE(thrown) << "it caught and threw the lead";
    EXPECT_TRUE(crashed) << "and crashed past its path's end";
    EXPECT_TRUE(switched) << "halfway down the street the music moved to its second piece";
    // The wreck: a collision child that stays where the truck came to rest.
    ASSERT_FALSE(Running(ObjectTruckExec).empty());
    truck = Running(ObjectTruckExec)[0];
    ASSERT_NE(truck->child, nullptr);
    EXPECT_EQ(truck->child->exec, ComObjColliChildExec);
    ASSERT_NE(truck->child->work->collision, nullptr);
    EXPECT_FLOAT_EQ(truck->child->work->collision->shapes[0].c, 160.0f) << "the wreck's box";
    EXPECT_EQ(CurrentTruck, &TruckWorkOf(truck)->view);
}

} // namespace
} // namespace headlessstage13truck

namespace headlessstage13truck {
namespace {

// The lead runs into the iron bar across the kerb lane: it grabs and swings,
// and jump in the launch window throws it on the flight toward the target
// under the bar's camera, which lets go once the flight ends.
TEST_F(HeadlessStage13Truck, TheIronBarSwingsAndLaunches) {
    HeadlessControls controls;
    controls.stage = 13;
    controls.nullDevice = true;
    ASSERT_NO_FATAL_FAILURE(Start(controls));
    ASSERT_TRUE(FramesUntil([] { return GameState == StatePlay && PlayerTaskWorks[0]; }, 600));
    PlayerSetPosition(0, 940.0f, 5.0f, 200.0f);
    Axis(SDL_CONTROLLER_AXIS_LEFTX, 1.0f);
    Task* bar = nullptr;
    ASSERT_TRUE(FramesUntil(
        [&] {
            for (Task* t : Running(ObjectIronBarExec))
                if (t->work->mode == IronBarSwinging) bar = t;
            return bar != nullptr;
        },
        200))
        << "player 1 at x " << PlayerTaskWorks[0]->position.x;
    Axis(SDL_CONTROLLER_AXIS_LEFTX, 0.0f);
    IronBarWork* w = static_cast<IronBarWork*>(bar->userData.pointer);
    ASSERT_TRUE(w->canLaunch);
    // Jump as the swing enters the window.
    ASSERT_TRUE(FramesUntil([&] { return IronBarInWindow(w->launchAngle, w->swingAngle, w->swingSpeed); }, 200));
    Tap(SDL_CONTROLLER_BUTTON_A);
    EXPECT_EQ(bar->work->mode, IronBarFlying);
    EXPECT_GE(w->cameraLevel, 15) << "the flight camera";
    EXPECT_LT(w->cameraLevel, 16);
    const float startX = PlayerTaskWorks[0]->position.x;
    ASSERT_TRUE(FramesUntil([&] { return bar->work->mode == IronBarIdle; }, w->flightFrames + 20));
    EXPECT_GT(PlayerTaskWorks[0]->position.x - startX, 200.0f) << "flown toward the target";
    EXPECT_EQ(w->cameraLevel, -1) << "the camera let go";
}

} // namespace
} // namespace headlessstage13truck
