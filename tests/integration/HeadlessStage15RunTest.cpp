// The real start-up enters stage 15, the walkers' arena on stage 12's yard,
// with two players: its own land and the same placement files as in
// one-player play, a broken-down smoke for each player, and the battle track
// held through the start poses until the second pose's frame 29. On the GL
// device the sea below the arena is drawn from its wave grid, and one ripple
// of stage 12's list whitens the part of it that it raises.
#include "src/OBJECT/Object.h"
#include "src/OBJECT/ObjectEffects.h"
#include "src/adx/Bgm.h"
#include "src/land/Land.h"
#include "src/main_gc/DataDll.h"
#include "src/main_gc/Game.h"
#include "src/misc/GameGlobals.h"
#include "src/player/Player.h"
#include "src/player/PlayerCore.h"
#include "src/set/SetObject.h"
#include "src/stg12_Armorith/Stage12.h"
#include "src/stg15/Stage15.h"
#include "src/stg51/Stage51.h"
#include "src/task/Task.h"
#include "tests/support/HeadlessGame.h"

#include <string>

namespace headlessstage15 {
namespace {

class HeadlessStage15Run : public odytest::HeadlessGame {
protected:
    void TearDown() override {
        HeadlessGame::TearDown();
        StageHooks = {};
        TwoPlayerMode = 0;
        SplitScreen = 0;
        PlayerCharacter[1] = 0;
        for (SeaRipple& r : SeaRipples) r = {};
    }
    void Enter() {
        TwoPlayerMode = 1;
        SplitScreen = 1;
        PlayerCharacter[1] = 1;
        HeadlessControls controls;
        controls.stage = 15;
        controls.nullDevice = true;
        ASSERT_NO_FATAL_FAILURE(Start(controls));
        ASSERT_TRUE(FramesUntil(
            [] { return CurrentModuleRecord == &Stage15Record && GameState == StatePlay && PlayerTaskWorks[1]; }, 600));
    }
    odytest::ScopedCwd cwd_{odytest::SampleRoot()};
};

bool Playing(const char* name) {
    return MusicWork && MusicWork->musicName && std::string(MusicWork->musicName) == name;
}

TEST_F(HeadlessStage15Run, TwoWalkersOnTheYardAndTheTrackAtTheSecondPosesFrame29) {
    ASSERT_NO_FATAL_FAILURE(Enter());
    ASSERT_NE(LandCurrentTable, nullptr);
    // The queued form keeps the drawn half of the table's entries.
    ASSERT_NE(DataDllLookupLandTable("objLandTable0015"), nullptr);
    EXPECT_EQ(2 * LandCurrentTable->entryCount, DataDllLookupLandTable("objLandTable0015")->entryCount);
    EXPECT_NE(BrokenDownSmokeTasks[0], nullptr);
    EXPECT_NE(BrokenDownSmokeTasks[1], nullptr) << "player 2's";
    bool ring = false;
    Task* head = TaskLevelHeads[2];
    for (Task* t = head; t; t = t->next == head ? nullptr : t->next)
        if (!TaskIsDying(t) && t->setStatus && t->work && t->work->position.z == -80.0f) ring = true;
    EXPECT_TRUE(ring) << "set0015_s.bin in two-player play too";
    EXPECT_EQ(SetObjectListCurrent, &Stage15ObjectList) << "the arena's own list, not stage 12's";
    EXPECT_FALSE(Playing(Stage51Music));
    CreatePoseEffect2PStart();
    int phase = -1, frame = -1;
    for (int i = 0; i < 900 && phase < 0; ++i) {
        const int seenPhase = TwoPlayerStartState, seenFrame = TwoPlayerStartCounter;
        FramesUntil([] { return false; }, 1);
        if (Playing(Stage51Music)) {
            phase = seenPhase;
            frame = seenFrame;
        }
    }
    EXPECT_EQ(phase, 1);
    EXPECT_EQ(frame, 29);
}

} // namespace
} // namespace headlessstage15
