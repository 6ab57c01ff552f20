// The real start-up enters stage 48, the walkers' arena on stage 23's data,
// with two players: its own land copied and drawn to 10000, the fog locked
// off for the whole stage, and the battle
// track at the first pose's frame 12. The end gives the fog lock and the clip
// distances back.
#include "graphics/kw/KwLibrary.h"
#include "src/Kwutil/KwScreen.h"
#include "src/OBJECT/Object.h"
#include "src/adx/Bgm.h"
#include "src/land/Land.h"
#include "src/main_gc/DataDll.h"
#include "src/main_gc/Game.h"
#include "src/misc/GameGlobals.h"
#include "src/player/Player.h"
#include "src/player/PlayerCore.h"
#include "src/set/SetObject.h"
#include "src/stg48/Stage48.h"
#include "src/task/Task.h"
#include "tests/support/HeadlessGame.h"

#include <string>

namespace headlessstage48 {
namespace {

class HeadlessStage48Run : public odytest::HeadlessGame {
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

bool Playing(const char* name) {
    return MusicWork && MusicWork->musicName && std::string(MusicWork->musicName) == name;
}

TEST(Stage48Lamps, SwingAboutTheirRestingAngles) {
    struct Case {
        std::uint32_t frame;
        Stage48Swing swing;
    };
    // sin(0) = 0; frame 256: x 64 is a quarter turn (sin 1), x 128 half a turn (sin 0).
    for (const Case& c : {Case{0, {6371, 3640, -3640}}, Case{256, {6371 + 3640, 3640, -3640}}}) {
        const Stage48Swing s = Stage48SwingAt(c.frame);
        EXPECT_NEAR(s.pitch, c.swing.pitch, 1) << c.frame;
        EXPECT_NEAR(s.yawRight, c.swing.yawRight, 1) << c.frame;
        EXPECT_NEAR(s.yawLeft, c.swing.yawLeft, 1) << c.frame;
    }
}

TEST_F(HeadlessStage48Run, TheArenaKeepsItsFogOffAndStartsTheTrackAtFrame12) {
    TwoPlayerMode = 1;
    SplitScreen = 1;
    PlayerCharacter[1] = 1;
    HeadlessControls controls;
    controls.stage = 48;
    controls.nullDevice = true;
    ASSERT_NO_FATAL_FAILURE(Start(controls));
    ASSERT_TRUE(FramesUntil(
        [] { return CurrentModuleRecord == &Stage48Record && GameState == StatePlay && PlayerTaskWorks[1]; }, 600));
    ASSERT_NE(LandCurrentTable, nullptr);
    EXPECT_EQ(LandCurrentTable->drawDistance, Stage48DrawDistance);
    EXPECT_NE(DataDllLookupLandTable("objLandTable0048")->drawDistance, Stage48DrawDistance)
        << "the library's own table is left as it is";
    EXPECT_EQ(kwFogSettings().lock, 1) << "locked off";
    EXPECT_EQ(SetObjectListCurrent, &Stage48ObjectList) << "the arena's own list, not stage 23's";
    EXPECT_EQ(kwFogSettings().mode, 0);
    EXPECT_FALSE(Playing(Stage48Music));
    CreatePoseEffect2PStart();
    int phase = -1, frame = -1;
    for (int i = 0; i < 900 && phase < 0; ++i) {
        const int seenPhase = TwoPlayerStartState, seenFrame = TwoPlayerStartCounter;
        FramesUntil([] { return false; }, 1);
        if (Playing(Stage48Music)) {
            phase = seenPhase;
            frame = seenFrame;
        }
    }
    EXPECT_EQ(phase, 0);
    EXPECT_EQ(frame, 12);
    ModuleUnload();
    EXPECT_EQ(kwFogSettings().lock, 0) << "the end clears the lock";
    EXPECT_NE(kwViewLimits().farClip, 50000.0f) << "the clip distances the start found are back";
}

} // namespace
} // namespace headlessstage48
