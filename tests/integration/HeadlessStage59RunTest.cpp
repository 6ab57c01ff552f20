// The real start-up enters stage 59, the tomb's two-player treasure hunt, with
// two players: stage 59's own land and two-player placement, stage 25's tomb
// around it and its tune; the fog manager comes with the first update; the
// one-player hunt-piece look is left alone in two-player play and the look is
// the same after the stage as before it. In one-player play the tomb's look
// is set and put back by the end.
#include "src/OBJECT/FogTask.h"
#include "src/OBJECT/Object.h"
#include "src/OBJECT/StageHuntObjects.h"
#include "src/adx/Bgm.h"
#include "src/land/Land.h"
#include "src/main_gc/DataDll.h"
#include "src/main_gc/Game.h"
#include "src/misc/GameGlobals.h"
#include "src/player/Player.h"
#include "src/stg25_Cryptel/Stage25.h"
#include "src/stg59_Cryptel2P/Stage59.h"
#include "src/task/Task.h"
#include "tests/support/HeadlessGame.h"

#include <cstring>
#include <string>
#include <utility>

namespace headlessstage59 {
namespace {

class HeadlessStage59Run : public odytest::HeadlessGame {
protected:
    void TearDown() override {
        HeadlessGame::TearDown();
        StageHooks = {};
        TwoPlayerMode = 0;
        SplitScreen = 0;
        PlayerCharacter[1] = 0;
    }
    void Enter(bool twoPlayer) {
        TwoPlayerMode = twoPlayer ? 1 : 0;
        SplitScreen = twoPlayer ? 1 : 0;
        PlayerCharacter[1] = twoPlayer ? 5 : 0;
        HeadlessControls controls;
        controls.stage = 59;
        controls.nullDevice = true;
        ASSERT_NO_FATAL_FAILURE(Start(controls));
        ASSERT_TRUE(FramesUntil(
            [twoPlayer] { return CurrentModuleRecord == &Stage59Record && GameState == StatePlay && PlayerTaskWorks[0] && (!twoPlayer || PlayerTaskWorks[1]); },
            600));
    }
    odytest::ScopedCwd cwd_{odytest::SampleRoot()};
};

bool RingNear(float z) {
    Task* head = TaskLevelHeads[2];
    for (Task* t = head; t; t = t->next == head ? nullptr : t->next)
        if (!TaskIsDying(t) && t->work && t->setStatus && t->setStatus->entry &&
            (t->setStatus->entry->id & 0x7FFF) == 0 && t->work->position.z == z)
            return true;
    return false;
}

TEST_F(HeadlessStage59Run, TwoPlayersHuntOnStage59sLandInStage25sTomb) {
    const GemStyleRecord before = GemStyle;
    ASSERT_NO_FATAL_FAILURE(Enter(true));
    EXPECT_EQ(std::string(Stage59Record.name, 8), "STG25   ");
    ASSERT_NE(LandCurrentTable, nullptr);
    EXPECT_EQ(LandCurrentTable->entryCount, DataDllLookupLandTable("objLandTable0059")->entryCount)
        << "stage 59's own land";
    EXPECT_NE(CryptelBgTask, nullptr) << "stage 25's hall";
    EXPECT_NE(CryptelFloorTask, nullptr) << "and its floor";
    EXPECT_NE(FogManagerTask, nullptr) << "made by the per-frame function";
    FramesUntil([] { return false; }, 60);
    EXPECT_TRUE(RingNear(40.0f)) << "the two-player placement";
    ASSERT_NE(MusicWork, nullptr);
    ASSERT_NE(MusicWork->musicName, nullptr);
    EXPECT_EQ(std::string(MusicWork->musicName), CryptelMusic);
    EXPECT_EQ(std::memcmp(&GemStyle, &before, sizeof before), 0) << "the one-player look is left alone";
    // The hunt's sixteen paths: a piece's scale x picks one modulo the count.
    ASSERT_EQ(StagePathTable.count, Stage59HuntPaths);
    for (int i = 0; i < Stage59HuntPaths; ++i) {
        ASSERT_NE(StagePathTable.paths[i], nullptr) << i;
        EXPECT_GT(StagePathTable.paths[i]->count, 2) << i;
    }
    TaskWork piece{};
    for (const auto& [scaleX, path] : {std::pair{3.7f, 3}, {16.0f, 0}, {21.2f, 5}}) {
        piece.scale.x = scaleX;
        EXPECT_EQ(GemPathOf(&piece), StagePathTable.paths[path]) << scaleX;
    }
    ModuleUnload();
    EXPECT_EQ(std::memcmp(&GemStyle, &before, sizeof before), 0);
    EXPECT_EQ(StagePathTable.count, -1) << "no paths after the hunt";
}

TEST_F(HeadlessStage59Run, OnePlayerPlayWearsTheTombLookAndTheEndPutsItBack) {
    const GemStyleRecord before = GemStyle;
    ASSERT_NO_FATAL_FAILURE(Enter(false));
    EXPECT_FALSE(RingNear(40.0f)) << "the one-player placement";
    EXPECT_EQ(TwoPlayerMode, 0);
    EXPECT_EQ(GemStyle.spinStep, 192);
    EXPECT_EQ(GemStyle.bobAmplitude, 3.0f);
    ModuleUnload();
    EXPECT_EQ(std::memcmp(&GemStyle, &before, sizeof before), 0);
}

} // namespace
} // namespace headlessstage59
