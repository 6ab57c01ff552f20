// The real start-up enters stage 13 from the sample tree and the lead rides the
// board lane: the start trigger puts the lead on the board, which takes the
// lead's place while the lead rides; the guidance box along the lane turns a
// slow rider toward its point; the end trigger takes the lead off and the board
// is thrown loose.
#include "src/main_gc/Game.h"
#include "src/misc/GameGlobals.h"
#include "src/player/Player.h"
#include "src/player/PlayerCore.h"
#include "src/stg10_Fenquay/ObjectBoard.h"
#include "src/stg13_Lorneck/Stage13.h"
#include "src/task/Task.h"
#include "tests/support/HeadlessGame.h"

#include <cmath>
#include <cstdio>
#include <vector>

namespace headlessstage13board {
namespace {

class HeadlessStage13Board : public odytest::HeadlessGame {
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
Task* FirstRunning(TaskFunc exec) {
    std::vector<Task*> out;
    for (Task* head : TaskLevelHeads) Collect(head, exec, out);
    return out.empty() ? nullptr : out[0];
}

int Action() { return static_cast<std::int8_t>(PlayerTaskWorks[0]->mode); }
bool Riding() { return Action() >= 76 && Action() <= 82; }

TEST_F(HeadlessStage13Board, TheLeadRidesTheBoardDownTheLaneAndStepsOff) {
    HeadlessControls controls;
    controls.stage = 13;
    controls.nullDevice = true;
    ASSERT_NO_FATAL_FAILURE(Start(controls));
    ASSERT_TRUE(FramesUntil([] { return GameState == StatePlay && PlayerTaskWorks[0]; }, 600));
    // Into the start trigger's sphere at x 1450 in the far kerb lane.
    PlayerSetPosition(0, 1440.0f, 5.0f, -200.0f);
    ASSERT_TRUE(FramesUntil(Riding, 30)) << "action " << Action();
    Task* board = nullptr;
    ASSERT_TRUE(FramesUntil(
        [&] {
            board = FirstRunning(ObjectBoardExec);
            return board && board->work->mode == 1;
        },
        30))
        << "the board takes the lead's place; motion " << BoardPlayerMotion(0);
    const int motion = BoardPlayerMotion(0);
    EXPECT_GE(motion, BoardMotionFirst);
    EXPECT_LE(motion, BoardMotionLast);
    Frame();
    EXPECT_NEAR(board->work->position.x, PlayerTaskWorks[0]->position.x, 20.0f) << "under the lead's feet";

    // Slow and without the stick inside the guidance box, the rider is turned
    // toward its point straight down the lane.
    PlayerSetPosition(0, 1700.0f, 5.0f, -200.0f);
    Frame();
    ASSERT_TRUE(Riding());
    PlayerCharacterWorks[0]->localVelocity.x = 0.5f;
    PlayerTaskWorks[0]->rotation[1] = 0x3000;
    const auto offTarget = [] {
        const float dz = -200.0f - PlayerTaskWorks[0]->position.z, dx = 2150.0f - PlayerTaskWorks[0]->position.x;
        const auto target = static_cast<std::int32_t>(std::atan2(dz, dx) * 10430.378f);
        return std::abs(static_cast<std::int16_t>(PlayerTaskWorks[0]->rotation[1] - target));
    };
    const int before = offTarget();
    Frame();
    ASSERT_TRUE(Riding());
    EXPECT_LT(offTarget(), before) << "steered toward the box's point";

    // Down the lane past the end trigger at x 2000: the lead steps off and the
    // board comes loose.
    Axis(SDL_CONTROLLER_AXIS_LEFTX, 1.0f);
    PlayerSetPosition(0, 1990.0f, 5.0f, -200.0f);
    const bool off = FramesUntil([] { return !Riding(); }, 60);
    Axis(SDL_CONTROLLER_AXIS_LEFTX, 0.0f);
    EXPECT_TRUE(off) << "action " << Action();
    EXPECT_TRUE(FramesUntil(
        [] {
            const Task* loose = FirstRunning(ObjectBoardExec);
            return loose && loose->work->mode == 2;
        },
        30))
        << "the board is thrown loose";
}

} // namespace
} // namespace headlessstage13board
