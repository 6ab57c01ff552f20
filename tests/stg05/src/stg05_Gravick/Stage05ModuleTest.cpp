// Stage 05's module: the fall rescue's numbers and states, the land size
// classes, and the object list as the placement files number it.
#include "tests/stg05/src/stg05_Gravick/Stage05TestSupport.h"

#include "graphics/kw/KwLibrary.h"
#include "src/OBJECT/Object.h"
#include "src/OBJECT/ObjectEffects.h"
#include "src/StageModule/StageModule.h"
#include "src/figure/grumbols/Grumbols.h"
#include "src/figure/grumbols/Hunt.h"
#include "src/misc/GameGlobals.h"
#include "src/player/PlayerCore.h"

#include "tests/support/TestSupport.h"

#include <cstring>

namespace {

using stage05test::Stage05World;

// The lift is 25 divided by the height above -1600, with that distance never taken below 1. At
// -1500 it is 25 / 100 = 0.25 and at -1482 it is 25 / 118, while -1599 and all that lies deeper
// get the full 25.
TEST(Stage05Rescue, LiftShrinksAsThePlayerRises) {
    const struct {
        float height, lift;
    } cases[] = {{-1700.0f, 25.0f}, {-1599.0f, 25.0f}, {-1500.0f, 0.25f}, {-1482.0f, 25.0f / 118.0f}};
    for (const auto& c : cases) EXPECT_NEAR(RescueLift(c.height), c.lift, 1e-5f) << c.height;
}

// Starts each test with player 0 at -1490, low enough to be caught, and a manager that has already
// run once. The rescue is therefore in its lifting state before the test body begins, and one
// lifting frame has been used.
class Rescue : public Stage05World {
protected:
    Task* player = nullptr;
    void SetUp() override {
        Stage05World::SetUp();
        // The player must exist before Stage05Exec, whose new manager looks for players to catch
        // in its first run.
        player = stage42test::Player(0, {0.0f, -1490.0f, 0.0f});
        ASSERT_NE(player, nullptr);
        ASSERT_EQ(Stage05Exec(), 0);
        ASSERT_NE(ObjSetManTask, nullptr);
    }
    // Frames of lifting until the rescue is spent, the player's vertical speed
    // set to `up` before each.
    int LiftFrames(float up) {
        // Returns how many manager runs it took to reach RescueSpent. The cap of 200 lies above
        // the longest expected lift of 120, so a rescue that never ends shows up as a wrong count
        // rather than a hang.
        int frames = 0;
        for (int i = 0; i < 200 && RescueState(ObjSetManTask, 0) != RescueSpent; ++i) {
            // Written again before every run, because the manager changes the speed itself and the
            // length of the lift depends on whether the player is rising or falling.
            PlayerVelocityOf(PlayerVelocityWorks[0])->velocity.y = up;
            ObjSetManExec(ObjSetManTask);
            ++frames;
        }
        return frames;
    }
};

TEST_F(Rescue, ArmedBelowTheLineItStopsThePlayerAndLiftsTenToOneTwentyFrames) {
    PlayerVelocityOf(PlayerVelocityWorks[0])->velocity = {3.0f, -8.0f, 1.0f};
    // The manager ran once at its creation: the player was caught at once.
    EXPECT_EQ(RescueState(ObjSetManTask, 0), 2);
    EXPECT_EQ(RescueState(ObjSetManTask, 1), 0) << "no second player";
    // Nine here plus the run made at creation gives the ten.
    EXPECT_EQ(LiftFrames(-1.0f), 9) << "falling again ends it after ten frames in all";
    // Back to armed. This time the catching frame falls inside LiftFrames, so the full 120 are
    // counted and none has to be added.
    RescueStateSet(ObjSetManTask, 0, 0);
    EXPECT_EQ(LiftFrames(0.5f), 120) << "rising it lifts 120 frames";
}

// A spent rescue must not catch the player again in mid-air. The cases take both edges of the
// range, 58 and 59, 77 and 78, and the neighbours of action 1.
TEST_F(Rescue, SpentItWaitsForAStandOrOneOfActionsFiftyNineToSeventySeven) {
    const struct {
        std::uint8_t action;
        bool rearmed;
    } cases[] = {{0, false}, {1, true}, {2, false}, {58, false}, {59, true}, {77, true}, {78, false}};
    for (const auto& c : cases) {
        // Set for each case, since the one before may have armed the rescue again.
        RescueStateSet(ObjSetManTask, 0, RescueSpent);
        player->work->mode = c.action;
        // Well above the rescue line, so a rescue armed again stays at 0; down at -1490 it could
        // go straight on to catching and hide the change.
        player->work->position.y = 0.0f;
        ObjSetManExec(ObjSetManTask);
        EXPECT_EQ(RescueState(ObjSetManTask, 0), c.rearmed ? 0 : RescueSpent) << int(c.action);
    }
}

TEST_F(Rescue, AfterTheStageIsClearedNothingHappens) {
    // Armed, with the player still at -1490, where an ordinary run would catch at once. A state
    // left at 0 therefore shows that the cleared stage stopped it.
    RescueStateSet(ObjSetManTask, 0, 0);
    StageCleared = 1;
    ObjSetManExec(ObjSetManTask);
    EXPECT_EQ(RescueState(ObjSetManTask, 0), 0);
}

TEST_F(Rescue, OneManagerForTheStageAndItsPointerGoesWithIt) {
    Task* manager = ObjSetManTask;
    // Stage05Exec runs again and again during the stage, so it has to keep the manager it finds.
    // Freeing that manager must clear the global, or the next run would take a dangling pointer
    // for a live one.
    Stage05Exec();
    EXPECT_EQ(ObjSetManTask, manager);
    TaskFree(manager);
    EXPECT_EQ(ObjSetManTask, nullptr);
}

// The class is stored in bits 29 and 30, growing as the piece shrinks. The bounds belong to the
// smaller class: 20.0 is already 0x20000000 while 20.01 is still 0, and the same holds at 10 and
// 3.
TEST(Stage05Land, SmallPiecesTakeTheNarrowSizeClasses) {
    const struct {
        float radius;
        std::uint32_t flags;
    } cases[] = {{25.0f, 0}, {20.01f, 0}, {20.0f, 0x20000000u}, {10.01f, 0x20000000u}, {10.0f, 0x40000000u},
                 {3.01f, 0x40000000u}, {3.0f, 0x60000000u}, {0.0f, 0x60000000u}};
    for (const auto& c : cases) EXPECT_EQ(LandSizeClass(c.radius, LandSizeNarrow), c.flags) << c.radius;
}

TEST(Stage05List, RowsAsThePlacementFilesNumberThem) {
    // Placements name an object by its row number, so a row added or removed in the middle would
    // turn every later placement into a different object.
    ASSERT_EQ(Stage05ObjectList.count, 88);
    const struct {
        int row;
        const char* name;
        std::uint8_t work;
        std::uint16_t clip;
        // The square of the spawn distance: 360000 is 600 units, 4000000 is 2000 and 90000 is 300.
        float distance;
    } cases[] = {{0, "RING   ", 0x02, 0x0011, 360000.0f},     {4, "SAVEPOINT", 0x0e, 0x0001, 360000.0f},
                 {15, "GEM", 0x02, 0x0085, 360000.0f},         {33, "GRBDAI", 0x02, 0x0001, 810000.0f},
                 {35, "DRMCN", 0x02, 0x0001, 360000.0f},       {36, "GSTRAIN", 0x06, 0x0002, 4000000.0f},
                 {42, "TERMINAL", 0x06, 0x0002, 4000000.0f},   {52, "PICKOR1", 0x03, 0x0001, 360000.0f},
                 {58, "KDASIBA", 0x06, 0x0001, 640000.0f},     {76, "SGRING", 0x02, 0x0011, 90000.0f},
                 {79, "GEM_F", 0x02, 0x0085, 1000000.0f},      {83, "E GOLD", 0x02, 0x0005, 0.0f},
                 {85, "KORWALL_S", 0x06, 0x0001, 640000.0f},   {87, "FENCES_S", 0x02, 0x0001, 360000.0f}};
    for (const auto& c : cases) {
        const ObjectListRow& r = Stage05ObjectList.rows[c.row];
        EXPECT_STREQ(r.name, c.name) << c.row;
        EXPECT_EQ(r.workFlags, c.work) << c.row;
        EXPECT_EQ(r.clipFlags, c.clip) << c.row;
        EXPECT_EQ(r.spawnDistSq, c.distance) << c.row;
        EXPECT_EQ(r.level, 2) << c.row;
    }
    // Rows sharing an init: the two walls, the gem pieces, the short-range variants.
    EXPECT_EQ(Stage05ObjectList.rows[49].init, Stage05ObjectList.rows[51].init);
    EXPECT_EQ(Stage05ObjectList.rows[85].init, Stage05ObjectList.rows[49].init);
    // The same code spawned from farther away: row 79 reaches 1000 units, row 15 only 600.
    EXPECT_EQ(Stage05ObjectList.rows[79].init, Stage05ObjectList.rows[15].init);
    EXPECT_EQ(Stage05ObjectList.rows[86].init, Stage05ObjectList.rows[45].init);
    EXPECT_EQ(Stage05ObjectList.rows[87].init, Stage05ObjectList.rows[46].init);
}

} // namespace

namespace {

// Only its address matters: it fills the skull hook before the start, so the test can see whether
// the start or the end overwrote it.
Task* Stage05TestSkull(const KwVector*, float) { return nullptr; }

class Stage05Lifecycle : public stage05test::Stage05World {
protected:
    // A member is built before SetUp and destroyed after TearDown, so the working directory holds
    // for the whole test, including the loading done by the start.
    odytest::ScopedCwd cwd_{odytest::SampleRoot()};
    void TearDown() override {
        // The stage's end leaves hooks that others filled, so the skull hook has to be cleared
        // here or it would leak into later tests.
        StageHooks = {};
        SceneVector = {};
        stage05test::Stage05World::TearDown();
    }
};

TEST_F(Stage05Lifecycle, StartAndEndKeepWhatOthersFilledSetTheSceneAndMakeASmokeTaskPerPlayer) {
    for (int players : {1, 2}) {
        SCOPED_TRACE(players);
        TwoPlayerMode = players == 2;
        for (int p = 0; p < players; ++p) ASSERT_NE(stage42test::Player(p, {0, 0, 20.0f * p}), nullptr);
        StageHooks.skull = Stage05TestSkull;
        // Zeroed first, so that the upward vector checked below can only have come from
        // Stage05Start.
        SceneVector = {};
        Stage05Start();
        EXPECT_EQ(SceneVector.x, 0.0f);
        EXPECT_EQ(SceneVector.y, 1.0f) << "the scene vector points up";
        EXPECT_EQ(SceneVector.z, 0.0f);
        EXPECT_NE(SmokeTasks[0], nullptr);
        EXPECT_EQ(SmokeTasks[1] != nullptr, players == 2);
        EXPECT_EQ(StageHooks.skull, &Stage05TestSkull) << "a slot another filled keeps its function";
        EXPECT_NE(StageHooks.dust, nullptr);
        EXPECT_EQ(StageHooks.waterRipple, nullptr) << "slot 7 is not the stage's";
        EXPECT_EQ(GemSetNumber, 5);
        EXPECT_NE(CurrentHintTable, nullptr);
        EXPECT_EQ(kwFogSettings().enable, 0) << "fog off at the start";
        EXPECT_NE(PlayerMotionTable[86].motion, nullptr);
        // The end takes back what the start set: the dust hook, the gem set, the hints and the
        // motion entry.
        Stage05End();
        EXPECT_EQ(StageHooks.skull, &Stage05TestSkull) << "and the end leaves it";
        EXPECT_EQ(StageHooks.dust, nullptr);
        EXPECT_EQ(GemSetNumber, -1);
        EXPECT_EQ(CurrentHintTable, nullptr);
        EXPECT_EQ(PlayerMotionTable[86].motion, nullptr);
        // Renews the world between the two player counts. The calls name the base class, which
        // skips this fixture's own TearDown, and the closing SetUp leaves a live world for the
        // TearDown that the test framework runs at the end.
        stage05test::Stage05World::TearDown();
        stage05test::Stage05World::SetUp();
    }
}

} // namespace
