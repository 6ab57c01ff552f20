// The real start-up enters stage 57, the two-player race on stage 10's
// harbour, with two players: its own land and two-player placement, stage
// 10's motions, no small animals and no path enemy (their rows only check
// their range); the battle track stays silent through the start poses until
// they have run 185 updates, where it starts once; the background follows
// stage 10's missile: the sea reaches 800, then 2000 with the sky hidden in
// the missile's late phase.
#include "src/OBJECT/FogTask.h"
#include "src/OBJECT/Object.h"
#include "src/adx/Bgm.h"
#include "src/land/Land.h"
#include "src/main_gc/DataDll.h"
#include "src/main_gc/Game.h"
#include "src/misc/GameGlobals.h"
#include "src/player/Player.h"
#include "src/player/PlayerCore.h"
#include "src/stg10_Fenquay/Stage10.h"
#include "src/stg17_Dorvick/RangeCheckOnly.h"
#include "src/stg57/Stage57.h"
#include "src/task/Task.h"
#include "tests/support/HeadlessGame.h"

#include <cstring>
#include <string>

namespace headlessstage57 {
namespace {

class HeadlessStage57Run : public odytest::HeadlessGame {
protected:
    void TearDown() override {
        HeadlessGame::TearDown();
        StageHooks = {};
        TwoPlayerMode = 0;
        SplitScreen = 0;
        PlayerCharacter[1] = 0;
        FenquayMissile = nullptr;
        FenquayWaveCap = 0.0f;
    }
    void Enter() {
        TwoPlayerMode = 1;
        SplitScreen = 1;
        PlayerCharacter[1] = 1;
        HeadlessControls controls;
        controls.stage = 57;
        controls.nullDevice = true;
        ASSERT_NO_FATAL_FAILURE(Start(controls));
        ASSERT_TRUE(FramesUntil(
            [] { return CurrentModuleRecord == &Stage57Record && GameState == StatePlay && PlayerTaskWorks[1]; }, 600));
    }
    odytest::ScopedCwd cwd_{odytest::SampleRoot()};
};

bool Playing(const char* name) {
    return MusicWork && MusicWork->musicName && std::string(MusicWork->musicName) == name;
}

TEST_F(HeadlessStage57Run, TheRailsAreControlledAndTheBattleTrackWaitsForCounter185) {
    ASSERT_NO_FATAL_FAILURE(Enter());
    ASSERT_NE(LandCurrentTable, nullptr);
    EXPECT_EQ(LandCurrentTable->entryCount, DataDllLookupLandTable("objLandTable0057")->entryCount);
    EXPECT_NE(FogManagerTask, nullptr) << "made by the per-frame function";
    // Its eight rails: three long, one middle, four short, the short ones fast.
    PathData** paths = DataDllLookupPathList("pathList0057");
    ASSERT_NE(paths, nullptr);
    constexpr int points[8] = {50, 50, 50, 20, 16, 16, 16, 16};
    int rails = 0;
    for (; paths[rails]; ++rails) {
        ASSERT_LT(rails, 8);
        SCOPED_TRACE(rails);
        EXPECT_EQ(PathKind(paths[rails]), 1);
        EXPECT_EQ(paths[rails]->pointCount, points[rails]);
        EXPECT_EQ(paths[rails]->control, rails < 4 ? &PathCtrlNearPoint : &PathCtrlNearPointFast);
    }
    EXPECT_EQ(rails, 8);
    ASSERT_NE(StageMusicTask, nullptr) << "made in every mode";
    EXPECT_FALSE(Playing(Stage57Music)) << "no music from the start";
    CreatePoseEffect2PStart();
    // The music task runs before the pose manager: it counts the updates
    // after the one in which both players took their poses.
    int posing = -1, counter = -1;
    for (int i = 0; i < 900 && counter < 0; ++i) {
        const bool both = PlayerTaskWorks[0]->mode == 54 && PlayerTaskWorks[1]->mode == 54;
        FramesUntil([] { return false; }, 1);
        if (both) ++posing;
        if (Playing(Stage57Music)) counter = posing;
    }
    EXPECT_EQ(counter, 185);
}

TEST_F(HeadlessStage57Run, NoSmallAnimalsNoPathEnemyAndTheSeaFollowsTheMissile) {
    for (std::uint32_t i = 0; i < Stage57ObjectList.count; ++i) {
        const ObjectListRow& row = Stage57ObjectList.rows[i];
        const std::string name = row.name;
        if (name == "MINIMAL" || name == "E PATH") {
            EXPECT_EQ(row.init, RangeCheckOnlyObject) << name;
        }
        if (name == "FQMISSILE") {
            EXPECT_EQ(row.init, ObjectFqMissile);
        }
    }
    ASSERT_NO_FATAL_FAILURE(Enter());
    Task* bg = TaskCreateWithWork(1, "test bg", EmptyFunc, TaskWithWork);
    Task* missile = TaskCreateWithWork(2, "test missile", EmptyFunc, TaskWithWork);
    ASSERT_TRUE(bg && missile);
    FenquayMissile = missile;
    struct Case {
        std::uint8_t mode;
        std::uint16_t timer;
        float cap;
        std::uint8_t flags;
    };
    for (const Case& c : {Case{FqWaiting, 0, 0.0f, 0}, Case{FqRising, 100, 800.0f, FqBgFreezeAsked},
                          Case{FqRising, 241, 2000.0f, FqBgAboveClouds}, Case{FqFreeRise, 300, 2000.0f, FqBgAboveClouds},
                          Case{FqWaiting, 0, 0.0f, 0}}) {
        missile->work->mode = c.mode;
        missile->work->timer = c.timer;
        Fenquay2PBgExec(bg);
        EXPECT_EQ(FenquayWaveCap, c.cap) << int(c.mode) << " " << c.timer;
        EXPECT_EQ(bg->work->subMode, c.flags) << int(c.mode) << " " << c.timer;
    }
    FenquayMissile = nullptr;
    TaskFree(missile);
    TaskFree(bg);
}

} // namespace
} // namespace headlessstage57
