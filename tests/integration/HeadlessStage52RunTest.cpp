// The real start-up enters stage 52 with two players on two virtual pads: the
// race runs on stage 13's street with its own land table, the music waits for
// the start poses and starts at phase 1, frame 35, no fall zone catches anybody,
// and the music switch stays inert.
#include "src/OBJECT/Object.h"
#include "src/adx/Bgm.h"
#include "src/main_gc/Game.h"
#include "src/misc/GameGlobals.h"
#include "src/player/Player.h"
#include "src/player/PlayerCore.h"
#include "src/stg13_Lorneck/Stage13.h"
#include "src/stg52_Streevo/Stage52.h"
#include "src/task/Task.h"
#include "tests/support/HeadlessGame.h"

#include <string>

namespace headlessstage52 {
namespace {

class HeadlessStage52Run : public odytest::HeadlessGame {
protected:
    void TearDown() override {
        HeadlessGame::TearDown();
        StageHooks = {};
        TwoPlayerMode = 0;
        SplitScreen = 0;
        PlayerCharacter[1] = 0;
    }
    odytest::ScopedCwd cwd_{odytest::SampleRoot()};
};

bool AnyRunning(TaskFunc exec) {
    for (Task* head : TaskLevelHeads)
        for (Task* t = head; t; t = t->next == head ? nullptr : t->next)
            if (!TaskIsDying(t) && t->exec == exec) return true;
    return false;
}

TEST_F(HeadlessStage52Run, TheRaceMusicStartsAtPhaseOneFrame35) {
    TwoPlayerMode = 1;
    SplitScreen = 1;
    PlayerCharacter[1] = 1;
    HeadlessControls controls;
    controls.stage = 52;
    controls.nullDevice = true;
    ASSERT_NO_FATAL_FAILURE(Start(controls));
    ASSERT_TRUE(FramesUntil([] { return CurrentModuleRecord == &Stage52Record && PlayerTaskWorks[1]; }, 600));
    ASSERT_NE(LandCurrentTable, nullptr);
    EXPECT_FLOAT_EQ(LandCurrentTable->drawDistance, 2400.0f) << "the table's own distance";
    ASSERT_NE(StageMusicTask, nullptr) << "the music task in every mode but demo playback";
    // The battle flow that poses both players at a race's start is not part of
    // a direct stage entry: the pose manager is started as that flow does.
    CreatePoseEffect2PStart();
    int phase = -1, frame = -1;
    bool started = false;
    for (int i = 0; i < 900 && !started; ++i) {
        // The music task runs before the pose manager in an update: it sees the
        // pose as the last update left it.
        const int seenPhase = TwoPlayerStartState, seenFrame = TwoPlayerStartCounter;
        FramesUntil([] { return false; }, 1);
        started = MusicWork && MusicWork->musicName && std::string(MusicWork->musicName) == Stage52Music;
        if (started) {
            phase = seenPhase;
            frame = seenFrame;
        }
    }
    ASSERT_TRUE(started);
    EXPECT_EQ(phase, 1);
    EXPECT_EQ(frame, 35);
    EXPECT_FALSE(AnyRunning(AdxChgExec)) << "the music switch is inert here";
    EXPECT_EQ(PlayerMotionTable[298].nodeCount, 62) << "stage 13's motions";
}

} // namespace
} // namespace headlessstage52
