// The real start-up enters stage 34 (Bastrel) from the sample tree with the lead
// as player 1. The sample tree has no start point for the stage, so player 1 is
// set down at the corridor's entrance inside the input lock, which gives control
// back at its touch; from there player 1 is moved down the corridor over 20
// seconds of frames: the sections switch behind the camera, a lift carries the
// player up, a hit on the time switch's head stops time (blocks and steps stand,
// the laser fence has no colliders) until the countdown ends, and the automatic
// shutter opens in front of the player. Along the way the scenery finds every
// piece it draws, the stage's motions and texture lists are in place, and a
// player who leaves the course over a fall zone misses.
#include "graphics/kw/KwLibrary.h"
#include "src/OBJECT/Object.h"
#include "src/land/Land.h"
#include "src/main_gc/DataDll.h"
#include "src/misc/Diagnostic.h"
#include "src/main_gc/Game.h"
#include "src/misc/GameGlobals.h"
#include "src/player/Player.h"
#include "src/player/PlayerCore.h"
#include "src/score/Score.h"
#include "src/set/SetObject.h"
#include "src/stg34_BastrelTavik/Stage34.h"
#include "src/task/Task.h"
#include "tests/support/HeadlessGame.h"

#include <set>
#include <string>

namespace headlessstage34 {
namespace {

class HeadlessStage34Run : public odytest::HeadlessGame {
protected:
    void TearDown() override {
        HeadlessGame::TearDown();
        // The run ends inside the stage: its hooks are not taken back by its end.
        StageHooks = {};
        // Nor its section mask, its fog lock and the countdown's time stop.
        GameFreeze = 0;
        LandBlockMask[0] = LandBlockMask[1] = 0xFFFFFFFFu;
        VisibleBlockBits = PreviousBlockBits = 0xFFFFFFFFu;
        kwFogSettings().lock = 0;
        CountDown = {0, 0, 1, 0, 0, 255, nullptr};
        GLightZones = {};
        Stage34WatcherMarker = 0;
        // The next run's stage is chosen afresh (stage 34 changes how water is probed).
        StageNumber = 0;
    }
    void Frame() { FramesUntil([] { return false; }, 1); }
    // Player 1 set down at a point, at rest.
    static void Place(float x, float y, float z) {
        TaskWork* p1 = PlayerTaskWorks[0];
        p1->position = {x, y, z};
        if (VelocityWork* v = PlayerVelocityWorks[0]) PlayerVelocityOf(v)->velocity = {0.0f, 0.0f, 0.0f};
    }
    odytest::ScopedCwd cwd_{odytest::SampleRoot()};
};

Task* Named(int level, const char* name) {
    Task* head = TaskLevelHeads[level];
    for (Task* t = head; t; t = t->next == head ? nullptr : t->next)
        if (t->name && std::string(t->name) == name && !TaskIsDying(t)) return t;
    return nullptr;
}

int Children(const Task* t) {
    int n = 0;
    if (Task* c = t->child)
        for (Task* w = c; w; w = w->next == c ? nullptr : w->next) n += TaskIsDying(w) ? 0 : 1;
    return n;
}

TEST_F(HeadlessStage34Run, TheCorridorIsRunWithItsSectionsLiftSwitchLaserAndShutter) {
    HeadlessControls controls;
    controls.stage = 34;
    controls.nullDevice = true;
    ASSERT_NO_FATAL_FAILURE(Start(controls));
    ASSERT_TRUE(FramesUntil([] { return GameState == StatePlay && PlayerTaskWorks[0]; }, 600));
    ASSERT_EQ(CurrentModuleRecord, &Stage34Record);
    ASSERT_NE(Named(0, "BgClip"), nullptr);
    ASSERT_NE(Named(1, "BgExec"), nullptr);
    ASSERT_NE(LandCurrentTable, nullptr) << "objLandTable0034 from the sample data library";
    ASSERT_NE(SetFileCurrent, nullptr);

    // Slots 200 and 202 hold motions (the lead's own keep theirs); the stage's 39
    // object texture lists are found.
    EXPECT_NE(PlayerMotionTable[200].motion, nullptr);
    EXPECT_NE(PlayerMotionTable[202].motion, nullptr);
    auto* lists = DataDllLookupTexLists("objTexlists_stg34");
    ASSERT_NE(lists, nullptr);
    int count = 0;
    while (lists[count]) ++count;
    EXPECT_EQ(count, 39);

    // The entrance: the input lock holds player 1 until touched.
    Place(0.0f, -499.0f, -1115.0f);
    ASSERT_TRUE(FramesUntil([] { return PlayerControl[0] == 1; }, 30)) << "the lock gives control back";

    // Down the corridor: the sections follow the camera; the scenery (machines,
    // lights, walls, beams) finds every piece it draws there.
    const unsigned diagnostics = RuntimeDiagnosticCount();
    std::set<std::uint32_t> sections;
    for (float z = -1115.0f; z > -2000.0f; z -= 6.0f) {
        Place(0.0f, -499.0f, z);
        Frame();
        sections.insert(VisibleBlockBits);
    }
    EXPECT_EQ(RuntimeDiagnosticCount(), diagnostics);
    EXPECT_TRUE(sections.count(0x0002));
    EXPECT_TRUE(sections.count(0x0004));
    EXPECT_TRUE(sections.count(0x0008));
    EXPECT_EQ(LandBlockMask[0], VisibleBlockBits) << "the land draws only the visible section";

    // The lift beside the running line carries a rider up.
    Task* lift = Named(2, "STEPB");
    ASSERT_NE(lift, nullptr);
    Place(100.0f, -470.0f, -1500.0f);
    ASSERT_TRUE(FramesUntil([] { return PlayerCharacterWorks[0]->groundObject != nullptr; }, 60));
    EXPECT_EQ(PlayerCharacterWorks[0]->groundObject, lift);
    const float riderStart = PlayerTaskWorks[0]->position.y;
    ASSERT_TRUE(FramesUntil([&] { return lift->work->subMode == 1; }, 200)) << "the lift reached its top";
    EXPECT_GT(PlayerTaskWorks[0]->position.y, riderStart + 40.0f) << "the rider went up with it";

    // The time switch: a hit on its head stops time.
    Place(0.0f, -499.0f, -1950.0f);
    Frame();
    Task* sw = Named(2, "BL SWITCH");
    Task* fence = Named(2, "LAZER");
    Task* block = Named(2, "BLOCK");
    ASSERT_NE(sw, nullptr);
    ASSERT_NE(fence, nullptr);
    ASSERT_NE(block, nullptr);
    ASSERT_TRUE(FramesUntil([&] { return Children(fence) > 0; }, 10)) << "the fence tracks the player";
    ASSERT_NE(sw->child, nullptr);
    sw->child->work->flags |= 0x4;  // an attack hit the head
    ASSERT_TRUE(FramesUntil([] { return GameFreeze == 2; }, 5));
    Frame();
    const std::uint32_t frozenAt = ClockFrameCount;
    const float blockX = block->work->position.x;
    for (int i = 0; i < 60; ++i) {
        Frame();
        ASSERT_EQ(GameFreeze, 2);
        EXPECT_EQ(Children(fence), 0) << "no laser colliders while time stands";
    }
    EXPECT_EQ(ClockFrameCount, frozenAt);
    EXPECT_FLOAT_EQ(block->work->position.x, blockX) << "the block stands";
    ASSERT_TRUE(FramesUntil([] { return GameFreeze == 0; }, 400)) << "the countdown ends";
    ASSERT_TRUE(FramesUntil([&] { return Children(fence) > 0; }, 5)) << "the colliders are back";

    // The automatic shutter opens for a player in front of it.
    Task* door = Named(2, "SHUTTER");
    ASSERT_NE(door, nullptr);
    Place(0.0f, -499.0f, -2260.0f);
    EXPECT_TRUE(FramesUntil([&] { return door->work->mode == 4; }, 200)) << "the shutter opened";

    // Fallen off the corridor's side below its fall zone: the fall-out watcher takes the player.
    Task* watcher = Named(0, "KillPlayerFallingDownStageP");
    ASSERT_NE(watcher, nullptr);
    EXPECT_EQ(Children(watcher), 0);
    Place(-400.0f, -1600.0f, -2300.0f);
    EXPECT_TRUE(FramesUntil([&] { return Children(watcher) > 0; }, 10)) << "a miss over the fall zone";
}

} // namespace
} // namespace headlessstage34
