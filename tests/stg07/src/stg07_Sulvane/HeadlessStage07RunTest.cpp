// The real start-up enters stage 07, the flooded mine, with a treasure hunter as
// player 1, and plays it from the sample tree: the water manager builds the top
// level's pieces and lift, the camera under the surface sees the underwater fog
// and the flecks, a switch lowers the water and another raises it again (pieces
// and lift rebuilt each time), the hunter drops onto the scaffold, which takes
// the landing and carries him; his fists open the kiln and break the cart, and
// the fire statue follows the water.
#include "graphics/kw/KwMatrix.h"
#include "src/OBJECT/Object.h"
#include "src/OBJECT/ObjectPhysics.h"
#include "src/OBJECT/StageGimmicks.h"
#include "src/land/Land.h"
#include "src/main_gc/Game.h"
#include "src/misc/GameGlobals.h"
#include "src/player/Player.h"
#include "src/player/PlayerCore.h"
#include "src/set/SetObject.h"
#include "src/score/Score.h"
#include "src/sound/SeSlot.h"
#include "src/stg05_Gravick/Stage05.h"
#include "src/stg07_Sulvane/Stage07.h"
#include "src/task/Task.h"
#include "tests/support/HeadlessGame.h"
#include "tools/mksample/Stage07Files.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace headlessstage07 {
namespace {

namespace layout = mksample::stage07;

class HeadlessStage07Run : public odytest::HeadlessGame {
protected:
    void TearDown() override {
        HeadlessGame::TearDown();
        // The run ends inside the stage: its hooks are not taken back by its end.
        StageHooks = {};
        WaterHeightHook = nullptr;
    }
    void Frames(int n) { FramesUntil([] { return false; }, n); }
    // A placed object of that row name (null when none is spawned).
    static Task* Placed(const char* name) {
        Task* head = TaskLevelHeads[2];
        for (Task* t = head; t; t = t->next == head ? nullptr : t->next)
            if (t->name && std::string(t->name) == name && !TaskIsDying(t)) return t;
        return nullptr;
    }
    static int Count(int level, const char* name) {
        int n = 0;
        Task* head = TaskLevelHeads[level];
        for (Task* t = head; t; t = t->next == head ? nullptr : t->next)
            if (t->name && std::string(t->name) == name && !TaskIsDying(t)) ++n;
        return n;
    }
    // A point local to a placed object (turned by its angles) in the world.
    static KwVector Around(const Task* object, const KwVector& local) {
        KwMatrix m = kwIdentityMatrix();
        const TaskWork* w = object->work;
        kwTranslateMatrix(&m, w->position.x, w->position.y, w->position.z);
        kwRotateMatrixZYX(static_cast<Angle>(w->rotation[2]), static_cast<Angle>(w->rotation[1]),
                          static_cast<Angle>(w->rotation[0]), &m);
        KwVector out = {};
        kwTransformPoint(&m, &out, &local, 0);
        return out;
    }
    // The heading that faces a player at `from` toward `to`.
    static std::int32_t Toward(const KwVector& from, const TaskVector& to) {
        return static_cast<std::int32_t>(std::atan2(to.z - from.z, to.x - from.x) * 32768.0 / 3.14159265358979);
    }
    static int Children(const Task* parent) {
        int n = 0;
        for (const Task* c = parent->child; c; c = c->next == parent->child ? nullptr : c->next) ++n;
        return n;
    }
    // Player 1 set down at a point, at rest, facing along the angle.
    static void PutPlayer(const KwVector& at, std::int32_t facing) {
        TaskWork* w = PlayerTaskWorks[0];
        CharacterWork* cw = PlayerCharacterWorks[0];
        w->position = {at.x, at.y, at.z};
        w->rotation[0] = w->rotation[2] = 0;
        w->rotation[1] = facing;
        PlayerVelocityOf(PlayerVelocityWorks[0])->angles[1] = facing;
        PlayerVelocityOf(PlayerVelocityWorks[0])->velocity = {0, 0, 0};
        w->mode = 0;
        cw->localVelocity = {0, 0, 0};
    }
    odytest::ScopedCwd cwd_{odytest::SampleRoot()};
};

TEST_F(HeadlessStage07Run, TheWaterRisesAndFallsTheCameraDipsAndTheScaffoldCarries) {
    HeadlessControls controls;
    controls.stage = 7;
    controls.nullDevice = true;
    ASSERT_NO_FATAL_FAILURE(Start(controls));
    SetPlayer1Character(4);
    ASSERT_TRUE(FramesUntil([] { return GameState == StatePlay && PlayerTaskWorks[0]; }, 600));
    ASSERT_EQ(CurrentModuleRecord, &Stage07Record);
    ASSERT_EQ(PlayerCharacterWorks[0]->characterId, 4);
    ASSERT_NE(SuimenManagerTask, nullptr);
    ASSERT_NE(Stage07DebrisTask, nullptr);

    // The top level: seven pieces and the lift, the hook lent to the bubbles.
    ASSERT_TRUE(FramesUntil([] { return SuimenManagerTask->child != nullptr; }, 60));
    EXPECT_EQ(WaterHeightHook, SuimenGetHeight);
    EXPECT_EQ(Children(SuimenManagerTask), 8);
    EXPECT_FLOAT_EQ(SuimenManagerTask->child->work->position.y, -24.53f);

    // The hunter on the floor under the surface at 120: the camera dips under it.
    PutPlayer({0.0f, 0.0f, 150.0f}, 0);
    ASSERT_TRUE(FramesUntil([] { return Stage07DebrisTask->work->mode == 0; }, 300)) << "the camera under the water";
    EXPECT_EQ(FogCurrent.a, &Stage07FogUnder);

    // Switch 3 lowers the water below the floor; switch 1 raises it again.
    SwitchTurnOn(3);
    ASSERT_TRUE(FramesUntil([] { return SuimenAppliedLevel(SuimenManagerTask) == 2 && SuimenManagerTask->child; }, 30));
    EXPECT_EQ(Children(SuimenManagerTask), 6);
    EXPECT_FLOAT_EQ(SuimenManagerTask->child->work->position.y, -234.53f);
    ASSERT_TRUE(FramesUntil([] { return Stage07DebrisTask->work->mode == 1; }, 30)) << "the camera above the water";
    EXPECT_EQ(FogCurrent.a, &Stage07FogAbove);
    EXPECT_EQ(SwitchTable[3] & SwitchOn, SwitchOn);
    SwitchTurnOn(1);
    ASSERT_TRUE(FramesUntil([] { return SuimenAppliedLevel(SuimenManagerTask) == 0 && SuimenManagerTask->child; }, 30));
    EXPECT_EQ(Children(SuimenManagerTask), 8);
    EXPECT_EQ(SwitchTable[3] & SwitchOn, 0) << "the other switches show off";
    EXPECT_EQ(SuimenChangeCountdown(SuimenManagerTask) > 0, true);

    // The scaffold floats near the surface; the hunter dropped onto it lands,
    // pushes it down and stands on it.
    PutPlayer({layout::ScaffoldX, 0.0f, layout::ScaffoldZ}, 0);
    ASSERT_TRUE(FramesUntil([] { return Placed("UKIASIBA") != nullptr; }, 60));
    Task* raft = Placed("UKIASIBA");
    ASSERT_TRUE(FramesUntil([raft] { return std::abs(raft->work->position.y - 117.0f) < 5.0f; }, 600));
    const float floating = raft->work->position.y;
    PutPlayer({raft->work->position.x, raft->work->position.y + 15.0f, raft->work->position.z}, 0);
    ASSERT_TRUE(FramesUntil([raft] { return PlayerCharacterWorks[0]->groundObject == raft; }, 120)) << "landed";
    float lowest = floating, carried = 0.0f;
    for (int i = 0; i < 40; ++i) {
        Frames(1);
        lowest = std::min(lowest, raft->work->position.y);
        const KwVector d = CarryRecordsOf(raft)->player[0].displacement;
        carried = std::max(carried, std::abs(d.y));
    }
    EXPECT_GT(carried, 0.01f) << "the bobbing moved the standing hunter with it";
    EXPECT_LT(lowest, floating - 0.5f) << "the landing pushed it down";
    EXPECT_EQ(PlayerCharacterWorks[0]->groundObject, raft) << "carried";
}

// The hunter's fists in the mine: the kiln opens to a strike, the cart breaks,
// the statue in the basin burns under the water without a flame and breathes
// flames once the water falls, and the pot stands ready to be lifted.
TEST_F(HeadlessStage07Run, TheHunterOpensTheKilnBreaksTheCartAndTheStatueFollowsTheWater) {
    HeadlessControls controls;
    controls.stage = 7;
    controls.nullDevice = true;
    ASSERT_NO_FATAL_FAILURE(Start(controls));
    SetPlayer1Character(4);
    ASSERT_TRUE(FramesUntil([] { return GameState == StatePlay && PlayerTaskWorks[0]; }, 600));
    ASSERT_EQ(PlayerCharacterWorks[0]->characterId, 4);
    ASSERT_TRUE(FramesUntil([] { return SuimenManagerTask->child != nullptr; }, 60));

    // The statue stands with its head under the highest water: it lights and
    // opens and its fire sounds, but no flame leaves the drowned mouth.
    PutPlayer({layout::StatueX, 0.0f, layout::StatueZ - 60.0f}, 0);
    ASSERT_TRUE(FramesUntil([] { return Placed("FIRZIZ") != nullptr; }, 60));
    Task* statue = Placed("FIRZIZ");
    ASSERT_TRUE(FramesUntil([statue] { return FireStatueRecordOf(statue)->opening == FireStatueOpen; }, 400));
    bool sounded = false;
    int puffs = 0;
    for (int i = 0; i < 60; ++i) {
        Frames(1);
        sounded = sounded || SeFindSlot(statue, 4) >= 0;
        puffs = std::max(puffs, Count(3, "JizooFireExec"));
    }
    EXPECT_EQ(statue->work->mode, 1);
    EXPECT_TRUE(sounded) << "the fire sound of a burning statue";
    EXPECT_EQ(puffs, 0) << "its mouth is under water";

    // Switch 3 drops the water below the floor: the flames come.
    SwitchTurnOn(3);
    ASSERT_TRUE(FramesUntil([] { return SuimenAppliedLevel(SuimenManagerTask) == 2; }, 30));
    ASSERT_TRUE(FramesUntil([] { return Count(3, "JizooFireExec") > 0; }, 400)) << "flames above the water";

    // The pot: placed through the list, holdable and solid.
    PutPlayer({layout::PotX, 0.0f, layout::PotZ + 40.0f}, 0);
    ASSERT_TRUE(FramesUntil([] { return Placed("PIC") != nullptr; }, 60));
    Task* pot = Placed("PIC");
    EXPECT_EQ(pot->work->objectClass, 10);
    EXPECT_NE(pot->work->collision, nullptr);

    // The kiln: the hunter stands at its door and punches until it opens.
    ASSERT_TRUE(FramesUntil([] { return Placed("MIKILN") != nullptr; }, 60));
    Task* kiln = Placed("MIKILN");
    const KwVector door = Around(kiln, {0.0f, 5.0f, 23.0f});
    PutPlayer(door, Toward(door, kiln->work->position));
    Frames(25);
    for (int i = 0; i < 30 && kiln->work->subMode == 0; ++i) Tap(SDL_CONTROLLER_BUTTON_B);
    ASSERT_NE(kiln->work->subMode, 0) << "the hunter's strike opens the kiln";
    ASSERT_TRUE(FramesUntil([kiln] { return kiln->work->timer == 0x4200; }, 120)) << "the door swings fully open";

    // The cart: the hunter punches it to pieces for 20 points, gone for good.
    ASSERT_TRUE(FramesUntil([] { return Placed("MITRUCK") != nullptr; }, 60));
    const TaskVector cartAt = Placed("MITRUCK")->work->position;
    const std::uint32_t score = Score;
    const KwVector side = {layout::CartX, 5.0f, layout::CartZ + 14.0f};
    PutPlayer(side, Toward(side, cartAt));
    Frames(25);
    EXPECT_EQ(Score, score) << "standing against it breaks nothing";
    for (int i = 0; i < 30 && Score == score; ++i) Tap(SDL_CONTROLLER_BUTTON_B);
    EXPECT_EQ(Score - score, 20u) << "the punch breaks the cart";
    EXPECT_TRUE(FramesUntil([] { return Placed("MITRUCK") == nullptr; }, 30)) << "gone for good";
}

} // namespace
} // namespace headlessstage07
