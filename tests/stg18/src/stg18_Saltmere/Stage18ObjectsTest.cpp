// Stage 18's objects on a bare world: the updraft's band and cone, its knock
// on entry, the side wind's inside test at its ends, the wind sound level,
// the warp hole's trigger, move and restore, the flares by area, the water
// drawing before the fog manager exists, and the hunt's hint table.
#include "src/stg18_Saltmere/Stage18.h"

#include "graphics/kw/KwLibrary.h"
#include "src/OBJECT/FogTask.h"
#include "src/card/Card.h"
#include "src/OBJECT/Object.h"
#include "src/figure/grumbols/Grumbols.h"
#include "src/main_gc/Game.h"
#include "src/misc/Misc.h"
#include "src/player/PlayerCore.h"
#include "tests/stgshared/src/StageSharedTestSupport.h"

#include <cmath>

namespace {

using stagesharedtest::Placed;
using stagesharedtest::Player;

// The camera stands 500 up by default, clear of the water; tests that need another view change
// view.pos, which takes effect at once because CameraViews[0] points at this member.
class Stage18World : public stagesharedtest::SharedWorld {
protected:
    CameraView view{};
    CameraView* viewWas = nullptr;
    void SetUp() override {
        SharedWorld::SetUp();
        viewWas = CameraViews[0];
        view.pos = {0.0f, 500.0f, 0.0f};
        CameraViews[0] = &view;
        HudVisible = 1;
        PauseForbidden = 0;
    }
    // The camera pointer goes back before the base tears down, and the globals that the tests
    // write are reset after it. FogCurrent must be cleared because a test leaves it pointing at
    // the stage's fog.
    void TearDown() override {
        CameraViews[0] = viewWas;
        SharedWorld::TearDown();
        HudVisible = 1;
        PauseForbidden = 0;
        FadeColor = 0xFF000000u;
        StageHooks = {};
        FogCurrent = {};
    }
    // A cylinder (top = radius) or cone updraft at the origin.
    static Task* Wind(float radius, float height, float top) {
        // Creating the task does not run ObjectSmWind; that happens on the first run of level 2.
        // The scale set here is therefore in place when the init runs, and the tests of shape
        // alone need no run at all.
        Task* t = TaskCreateWithWork(2, "WIND", ObjectSmWind, TaskWithWork | TaskWithAuxWork);
        t->work->scale = {radius, height, top};
        return t;
    }
};

TEST_F(Stage18World, UpdraftBandEdgesBelongToTheInside) {
    Task* cyl = Wind(40.0f, 100.0f, 40.0f);
    struct Case {
        float y, d;
        bool inside;
    };
    // The band reaches 2 units past each end, so a height of 100 covers -2 to 102, both ends
    // included. The radius is different: at exactly 40 the point is already outside.
    const Case cases[] = {{-2.0f, 0.0f, true},  {-2.01f, 0.0f, false}, {102.0f, 0.0f, true},
                          {102.01f, 0.0f, false}, {50.0f, 39.9f, true}, {50.0f, 40.0f, false}};
    for (const Case& c : cases) EXPECT_EQ(WindContains(cyl, c.y, c.d), c.inside) << c.y << " " << c.d;
}

TEST_F(Stage18World, ConeRadiusRunsThroughTheBaseCircleWhereverTheBaseStands) {
    // Base radius 40, top 10, height 120: the tip stands 160 above the base.
    for (const float by : {0.0f, 200.0f}) {
        // The radius shrinks by (40 - 10) / 120 = 0.25 per unit of height, which gives 40 - 60 *
        // 0.25 = 25 halfway up. Repeating it with the base at 200 shows that the height is
        // measured from the base and not from zero.
        Task* cone = Wind(40.0f, 120.0f, 10.0f);
        cone->work->position.y = by;
        EXPECT_NEAR(WindRadiusAt(cone, by), 40.0f, 1e-3f) << by;
        EXPECT_NEAR(WindRadiusAt(cone, by + 120.0f), 10.0f, 1e-3f) << by;
        EXPECT_NEAR(WindRadiusAt(cone, by + 60.0f), 25.0f, 1e-3f) << by;
    }
}

// A request starts the port's vibration task over (counter 0): count the
// fresh starts and mark each seen.
int Knocks() {
    Task* vib = VibPortTasks[0];
    // A missing task, or a counter that is no longer 0, means that no new request has come since
    // the last look. The 99 written below is just a nonzero mark that a fresh request overwrites
    // with 0.
    if (!vib || !vib->auxWork || vib->auxWork->words[1] != 0) return 0;
    vib->auxWork->words[1] = 99;
    return 1;
}

TEST_F(Stage18World, EnteringTheUpdraftKnocksOnceAndLifts) {
    Task* p = Player(0, {0.0f, 10.0f, 0.0f});
    ASSERT_NE(p, nullptr);
    // These settings are globals, so they are fixed here to a single player with vibration on and
    // controller 0, which makes the knock arrive in slot 0, where Knocks looks.
    VibrationOn = 1;
    SaveStatus = 0;
    TwoPlayerMode = 0;
    PlayerControllerId[0] = 0;
    Task* wind = Wind(40.0f, 100.0f, 40.0f);
    TaskRunLevel(2);  // the init: inside bits cleared
    EXPECT_EQ(WindInsideBits(wind), 0u);
    int knocks = 0;
    for (int i = 0; i < 5; ++i) {
        TaskRunLevel(2);
        knocks += Knocks();
        EXPECT_EQ(WindInsideBits(wind), 1u);
    }
    EXPECT_EQ(knocks, 1) << "staying inside does not knock again";
    // The player stands on the axis, so the push has no sideways part and x must be exactly 0.
    EXPECT_GT(PlayerVelocityOf(p->velocityWork)->push.y, 0.0f) << "lifted straight up";
    EXPECT_EQ(PlayerVelocityOf(p->velocityWork)->push.x, 0.0f);
    // Out and in again: a second knock.
    p->work->position.x = 100.0f;
    // At x = 100 he is beyond the radius of 40, so this run clears his inside bit. Without it the
    // return below would count as staying inside and give no knock.
    TaskRunLevel(2);
    EXPECT_EQ(WindInsideBits(wind), 0u);
    p->work->position.x = 0.0f;
    TaskRunLevel(2);
    EXPECT_EQ(Knocks(), 1);
    // The fixture's own TearDown does not touch this switch, so the test turns it off itself.
    VibrationOn = 0;
}

TEST_F(Stage18World, SideWindInsideIsStrictAtBothEnds) {
    Task* p = Player(0, {0.0f, 0.0f, 0.0f});
    ASSERT_NE(p, nullptr);
    // Blowing toward -z (y rotation 0), length 100, radius 20, base at the origin.
    Task* wind = Placed(EmptyFunc, {0.0f, 0.0f, 0.0f}, {20.0f, 100.0f, 0.0f});
    struct Case {
        float z;
        int inside;
    };
    // Along the axis the base at 0 and the far end at -100 are both outside. The same strictness
    // holds for the radius below, where 19.9 is in and 20 is out.
    const Case cases[] = {{0.0f, 0}, {-0.5f, 1}, {-99.5f, 1}, {-100.0f, 0}};
    for (const Case& c : cases) {
        p->work->position = {0.0f, 0.0f, c.z};
        EXPECT_EQ(SideWindInside(wind), c.inside) << "z " << c.z;
    }
    p->work->position = {19.9f, 0.0f, -50.0f};
    EXPECT_EQ(SideWindInside(wind), 1);
    p->work->position = {20.0f, 0.0f, -50.0f};
    EXPECT_EQ(SideWindInside(wind), 0) << "on the radius";
    p->work->position = {0.0f, 20.01f, -50.0f};
    EXPECT_EQ(SideWindInside(wind), 0) << "above the band";
}

TEST_F(Stage18World, WindSoundIsQuieterWithTheCameraAboveTheWater) {
    struct Case {
        float e;
        bool above;
        bool heard;
        int level;
    };
    // Below the surface the level drops from 25 to -75 over 75 units, so at -10 it is 25 + 13.3,
    // cut to 38. Above the surface it starts at 0 instead, and both reach -75 at 75, the last
    // distance that is heard.
    const Case cases[] = {{0.0f, false, true, 25}, {0.0f, true, true, 0},   {75.0f, false, true, -75},
                          {75.0f, true, true, -75}, {75.1f, false, false, 0}, {-10.0f, false, true, 38}};
    for (const Case& c : cases) {
        int level = 0;
        ASSERT_EQ(WindSoundLevel(c.e, c.above, &level), c.heard) << c.e;
        if (c.heard) {
            EXPECT_EQ(level, c.level) << c.e << (c.above ? " above" : " below");
        }
    }
}

// One update: the players, the objects, the collision pass.
void Step() {
    // The collision pass follows the objects, so a warp sees the hunter's touch one step late at
    // the earliest. The loops that wait for a warp allow three steps for this.
    TaskRunLevel(1);
    TaskRunLevel(2);
    ColliUpdate();
}

// A treasure hunter in slot 0 with the family's own record.
Task* Hunter(const TaskVector& at) {
    odytest::BarePlayerConnect();
    // Registered every update, as the players' own exec does.
    Task* t = TaskCreateWithWork(1, "Hunter", [](Task* task) { ColliRegister(task); },
                                 TaskWithWork | TaskWithExtraWork | TaskWithVelocityWork);
    auto* gw = static_cast<GrumbolsWork*>(MemCalloc(1, sizeof(GrumbolsWork), __FILE__, __LINE__));
    // The cast to CharacterWork comes first so that the stored pointer is that of the base part,
    // which CharacterWorkOf hands back. The tests can then cast it down to GrumbolsWork to reach
    // digDepth.
    t->auxWork = reinterpret_cast<AuxWork*>(static_cast<CharacterWork*>(gw));
    gw->playerNumber = 0;
    gw->characterId = 4;
    if (!PlayerSetup(t, 0)) return nullptr;
    // The destructor gives back what PlayerSetup took, so freeing the task also undoes the
    // player's setup.
    t->destructor = [](Task* task) { PlayerTeardownWork(CharacterWorkOf(task)); };
    static const CollisionShape body = {0, ColliFormBody, 0x77, 0, 0, {0.0f, 1.0f, 0.0f}, 4.0f, 4.0f, 0.65f, 0, 0, 0, 0};
    ColliInit(t, &body, 1, 0);
    t->work->position = at;
    return t;
}

TEST_F(Stage18World, DiggingIntoTheWarpFadesMovesAndRestores) {
    // Actions 65 to 67 count as digging, and a depth of exactly 10 is enough. The action and the
    // depth are each broken in turn below.
    EXPECT_TRUE(WarpDigTrigger(65, 10.0f));
    EXPECT_TRUE(WarpDigTrigger(67, 12.0f));
    EXPECT_FALSE(WarpDigTrigger(64, 12.0f)) << "not digging";
    EXPECT_FALSE(WarpDigTrigger(66, 9.9f)) << "not deep enough";
    EXPECT_EQ(WarpSize(0), 60);
    // Only the low bits choose the size: 0x11 is 0x10 + 1, so it gives the 50 of kind 1. Kind 3
    // has no size of its own and gets the same 60 as kind 0.
    EXPECT_EQ(WarpSize(0x11), 50) << "bit 4 is the look";
    EXPECT_EQ(WarpSize(2), 40);
    EXPECT_EQ(WarpSize(3), 60);

    Task* hunter = Hunter({0.0f, -5.0f, 0.0f});
    ASSERT_NE(hunter, nullptr);
    // The warp keeps its destination in the scale, here (500, 190, 900), and its heading in the z
    // rotation. The init moves the heading elsewhere so that the warp itself is not drawn or
    // tested tilted.
    Task* warp = Placed(ObjectSmWarp, {0.0f, 0.0f, 0.0f}, {500.0f, 190.0f, 900.0f}, 0x2000);
    TaskRunLevel(2);
    ASSERT_EQ(warp->exec, WarpExec);
    EXPECT_EQ(warp->work->rotation[2], 0) << "the heading moved out of z";
    auto* gw = static_cast<GrumbolsWork*>(CharacterWorkOf(hunter));
    // Not digging, then not deep enough: no warp.
    hunter->work->mode = 64;
    gw->digDepth = -12.0f;
    for (int i = 0; i < 3; ++i) {
        Step();
    }
    EXPECT_EQ(WarpCounter(warp), 0);
    hunter->work->mode = 65;
    // The depth is stored as a negative number, so -9.9 is just short of the limit and -10 reaches
    // it. Three steps run each time so that the refusal is not merely a touch that has yet to be
    // noticed.
    gw->digDepth = -9.9f;
    for (int i = 0; i < 3; ++i) {
        Step();
    }
    EXPECT_EQ(WarpCounter(warp), 0);
    gw->digDepth = -10.0f;
    for (int i = 0; i < 3 && WarpCounter(warp) == 0; ++i) {
        Step();
    }
    ASSERT_EQ(WarpCounter(warp), 1);
    EXPECT_EQ(HudVisible, 0);
    EXPECT_EQ(PauseForbidden, 1);
    // The hunter is still digging in the hole during these steps, so the counter has to run on by
    // itself and not be started again by him.
    while (WarpCounter(warp) < 74) {
        Step();
        EXPECT_NE(WarpCounter(warp), 0) << "no second warp meanwhile";
    }
    EXPECT_EQ(hunter->work->position.x, 0.0f) << "not moved before 75";
    TaskRunLevel(2);
    EXPECT_EQ(WarpCounter(warp), 75);
    EXPECT_EQ(FadeColor, 0xFF000000u) << "fully dark";
    EXPECT_EQ(hunter->work->position.x, 500.0f);
    EXPECT_EQ(hunter->work->position.y, 190.0f);
    EXPECT_EQ(hunter->work->position.z, 900.0f);
    // The player's facing is 0x4000 minus the heading given at placement, which for 0x2000 is
    // 0x2000.
    EXPECT_EQ(static_cast<Angle>(hunter->work->rotation[1]), 0x4000 - 0x2000);
    while (WarpCounter(warp) != 0) TaskRunLevel(2);
    EXPECT_EQ(HudVisible, 1);
    EXPECT_EQ(PauseForbidden, 0);
}

TEST_F(Stage18World, AWarpFreedMidwayGivesTheHudAndPauseBack) {
    Task* hunter = Hunter({0.0f, -5.0f, 0.0f});
    ASSERT_NE(hunter, nullptr);
    Task* warp = Placed(ObjectSmWarp, {0.0f, 0.0f, 0.0f}, {500.0f, 190.0f, 900.0f});
    TaskRunLevel(2);
    hunter->work->mode = 66;
    static_cast<GrumbolsWork*>(CharacterWorkOf(hunter))->digDepth = -15.0f;
    for (int i = 0; i < 3 && WarpCounter(warp) == 0; ++i) {
        Step();
    }
    // The warp has to be under way with the HUD hidden before it is freed; otherwise the two
    // checks at the end would hold without the destructor doing anything.
    ASSERT_GT(WarpCounter(warp), 0);
    ASSERT_EQ(HudVisible, 0);
    TaskFree(warp);
    EXPECT_EQ(HudVisible, 1);
    EXPECT_EQ(PauseForbidden, 0);
}

TEST_F(Stage18World, FlaresAreSuppressedInTheEnclosedAreas) {
    struct Case {
        std::uint32_t mask;
        bool shown;
    };
    // Only the reef, deep and inner areas hide the flares in this table; the spare area still
    // shows them.
    const Case cases[] = {{SaltmereAreaOutlet, true},  {SaltmereAreaTerrace, true}, {SaltmereAreaWest, true},
                          {SaltmereAreaEast, true},    {SaltmereAreaReef, false},   {SaltmereAreaDeep, false},
                          {SaltmereAreaInner, false},  {SaltmereAreaSpare, true}};
    for (const Case& c : cases) EXPECT_EQ(SaltmereFlareShown(c.mask), c.shown) << std::hex << c.mask;
}

TEST_F(Stage18World, UnderWaterBeforeTheFogManagerLeavesTheFogRecordAlone) {
    ASSERT_EQ(FogManagerTask, nullptr);
    view.pos = {0.0f, -20.0f, 0.0f};  // the sea basin, under its surface at 0
    // The area mask decides which water surface applies, so it is set together with the camera
    // height: at -20 the camera is under the surface at 0, and at 10 it is above.
    LandBlockMask[0] = SaltmereAreaOutlet;
    FogCurrent = {};
    Task* bg = TaskCreateWithWork(1, "BgExec", EmptyFunc, TaskWithWork);
    ASSERT_TRUE(SaltmereCameraUnderWater());
    SaltmereWaterDraw(bg);
    EXPECT_EQ(FogCurrent.a, nullptr) << "no manager yet: nothing to point";
    FogtaskManCreateEmpty();
    ASSERT_NE(FogManagerTask, nullptr);
    SaltmereWaterDraw(bg);
    EXPECT_EQ(FogCurrent.a, &SaltmereFog);
    view.pos.y = 10.0f;
    EXPECT_FALSE(SaltmereCameraUnderWater());
    SaltmereWaterDraw(bg);
    EXPECT_EQ(kwFogSettings().lock, 1) << "suspended above";
    // The lock is a global fog setting that the fixture does not reset, so it is released here,
    // and the manager is freed because the test begins by requiring that there is none.
    kwFogSettings().lock = 0;
    FogtaskManFree();
}

TEST_F(Stage18World, SheetTexturesAnimateFromAboveAndBelow) {
    // From above the sheet uses the 14 textures 15 to 28, so frame 14 is back at 15. From below it
    // uses the 15 textures 0 to 14 and starts over one frame later.
    EXPECT_EQ(SaltmereSheetTexture(true, 0), 15);
    EXPECT_EQ(SaltmereSheetTexture(true, 13), 28);
    EXPECT_EQ(SaltmereSheetTexture(true, 14), 15);
    EXPECT_EQ(SaltmereSheetTexture(false, 14), 14);
    EXPECT_EQ(SaltmereSheetTexture(false, 15), 0);
}

TEST_F(Stage18World, TheObjectListKeepsItsRows) {
    // The rows are checked by index, so a row inserted or removed further up shows as a wrong name
    // here even if the count were put right.
    ASSERT_EQ(Stage18ObjectList.count, 98u);
    const ObjectListRow* rows = Stage18ObjectList.rows;
    EXPECT_STREQ(rows[53].name, "EFLENSF0");
    EXPECT_STREQ(rows[62].name, "WIND");
    EXPECT_EQ(rows[62].workFlags, TaskWithWork | TaskWithAuxWork);
    EXPECT_STREQ(rows[69].name, "WARP");
    // The distance is stored squared: 1000000 is 1000 units, and the 640000 of WARP_N is 800. Both
    // rows share one init, so the two differ here in name and spawn distance.
    EXPECT_EQ(rows[69].spawnDistSq, 1000000.0f);
    EXPECT_STREQ(rows[97].name, "WARP_N");
    EXPECT_EQ(rows[97].init, rows[69].init);
    EXPECT_EQ(rows[97].spawnDistSq, 640000.0f);
}

} // namespace
