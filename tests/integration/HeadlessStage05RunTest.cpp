// The real start-up enters stage 05, Gravick, from the sample tree with a
// treasure hunter as player 1, and plays it for 20 seconds: the free train
// runs its loop, a switch turns the turntable to another line, a strike puts a
// fire statue out, a barrel breaks, and a fall into the pit is rescued.
#include "graphics/kw/KwLibrary.h"
#include "src/OBJECT/Object.h"
#include "src/OBJECT/ObjectEffects.h"
#include "src/figure/grumbols/Grumbols.h"
#include "src/figure/grumbols/Hunt.h"
#include "src/main_gc/Game.h"
#include "src/misc/GameGlobals.h"
#include "src/player/Player.h"
#include "src/player/PlayerCore.h"
#include "src/score/Score.h"
#include "src/StageModule/StageModule.h"
#include "src/set/SetObject.h"
#include "src/stg05_Gravick/Stage05.h"
#include "src/task/Task.h"
#include "tests/support/HeadlessGame.h"
#include "tools/mksample/Stage05Layout.h"

#include <cmath>
#include <string>

namespace headlessstage05 {
namespace {

using namespace stage05layout;

class HeadlessStage05Run : public odytest::HeadlessGame {
protected:
    void TearDown() override {
        // The hunt's file and tables the stage's start installed.
        HintMessageFree(CurrentHintFile);
        CurrentHintTable = nullptr;
        GemPieceSets = nullptr;
        GemSetNumber = -1;
        HeadlessGame::TearDown();
        // The run ends inside the stage: its hooks and its placement file are not
        // taken back by its end.
        StageHooks = {};
        if (CurrentStageState.placement) SetFileFree(CurrentStageState.placement);
        CurrentStageState.placement = nullptr;
    }
    void Frames(int n) { FramesUntil([] { return false; }, n); }
    // Player 1 put down at a point, standing.
    static void PlaceAt(float x, float y, float z) {
        TaskWork* w = PlayerTaskWorks[0];
        w->position = {x, y, z};
        PlayerVelocityOf(PlayerVelocityWorks[0])->velocity = {0, 0, 0};
    }
    odytest::ScopedCwd cwd_{odytest::SampleRoot()};
};

Task* FirstNamed(int level, const char* name, float nearX, float nearZ) {
    Task* head = TaskLevelHeads[level];
    Task* best = nullptr;
    float bestSq = 1e30f;
    for (Task* t = head; t; t = t->next == head ? nullptr : t->next) {
        if (!t->name || std::string(t->name) != name || TaskIsDying(t) || !t->work) continue;
        const float dx = t->work->position.x - nearX, dz = t->work->position.z - nearZ;
        if (dx * dx + dz * dz < bestSq) {
            best = t;
            bestSq = dx * dx + dz * dz;
        }
    }
    return best;
}

TEST_F(HeadlessStage05Run, TrainsSwitchesStatuesBarrelsAndTheRescueWorkForATreasureHunter) {
    HeadlessControls controls;
    controls.stage = 5;
    controls.nullDevice = true;
    ASSERT_NO_FATAL_FAILURE(Start(controls));
    SetPlayer1Character(4);
    ASSERT_TRUE(FramesUntil([] { return GameState == StatePlay && PlayerTaskWorks[0]; }, 600));
    ASSERT_EQ(CurrentModuleRecord, &Stage05Record);
    ASSERT_NE(PlayerCharacterWorks[0], nullptr);
    EXPECT_EQ(PlayerCharacterWorks[0]->characterId, 4) << "a treasure hunter";
    ASSERT_NE(SetFileCurrent, nullptr);
    EXPECT_NE(SmokeTasks[0], nullptr) << "player 1's smoke";
    EXPECT_EQ(SmokeTasks[1], nullptr) << "one player: one smoke task";
    EXPECT_EQ(kwFogSettings().enable, 1) << "the sky turns fog on again after itself";
    Frames(2);
    ASSERT_NE(ObjSetManTask, nullptr);

    // The free train runs its loop (it spawns wherever the players are).
    Task* train = TrainFindById(0);
    ASSERT_NE(train, nullptr);
    const TrainRecord* r = TrainRecordOf(train);
    const float x0 = r->centre[0], z0 = r->centre[2];
    Frames(120);
    EXPECT_GT(std::hypot(r->centre[0] - x0, r->centre[2] - z0), 20.0f) << "the train moved";

    // Switch 3 turns the table from line 1 to line 2.
    Task* table = FirstNamed(2, "TERMINAL", TerminalAt[0], TerminalAt[2]);
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->work->id, 1);
    PlaceAt(-250.0f, 5.0f, -500.0f);
    Frames(60);
    EXPECT_EQ(table->work->id, 2) << "the switch at line 2's post was stepped on";
    const std::int32_t from = TerminalRecordOf(table)->angle;
    Frames(200);
    EXPECT_NE(TerminalRecordOf(table)->angle, from) << "the table turned toward line 2";

    // A strike puts the statue out; a barrel broken by an attack pays 100.
    PlaceAt(StatueAt[0], 5.0f, StatueAt[2] - 30.0f);
    Frames(120);
    Task* statue = FirstNamed(2, "FIRZIZ", StatueAt[0], StatueAt[2]);
    ASSERT_NE(statue, nullptr);
    statue->work->flags |= 0x4;  // a strike, as the collision pass sets it
    Frames(2);
    EXPECT_EQ(statue->work->mode, 2);
    EXPECT_GT(FireStatueRecordOf(statue)->putOut, 290);
    const std::uint32_t score = Score;
    Task* drum = FirstNamed(2, "DRMCN", DrumAt[0], DrumAt[2]);
    ASSERT_NE(drum, nullptr);
    drum->work->scale.x = 1.0f;  // its link fires
    Frames(10);
    EXPECT_EQ(Score - score, 100u);
    EXPECT_EQ(FirstNamed(2, "DRMCN", DrumAt[0], DrumAt[2]), nullptr);

    // Into the pit: caught below -1482, lifted, and not killed.
    PlaceAt((PitX0 + PitX1) * 0.5f, -1400.0f, 0.0f);
    bool caught = false;
    float lowest = 0.0f;
    for (int i = 0; i < 400 && !caught; ++i) {
        Frames(1);
        lowest = std::min(lowest, PlayerTaskWorks[0]->position.y);
        caught = RescueState(ObjSetManTask, 0) != 0;
    }
    EXPECT_TRUE(caught) << "lowest " << lowest;
    Frames(30);
    EXPECT_NE(GameState, StateMiss);
}

} // namespace
} // namespace headlessstage05
