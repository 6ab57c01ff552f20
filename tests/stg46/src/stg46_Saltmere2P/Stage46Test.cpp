// Stage 46: each screen's fog and water layers follow its own camera, the
// waterfall is heard from the screens that count, and the twelve shared
// motions fill only empty slots.
#include "src/stg46_Saltmere2P/Stage46.h"

#include "graphics/kw/KwLibrary.h"
#include "graphics/kw/KwObject.h"
#include "src/Camera/Camera.h"
#include "src/OBJECT/FogTask.h"
#include "src/StageModule/StageModule.h"
#include "src/player/PlayerCore.h"
#include "src/stg18_Saltmere/SaltmereArea.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Both conditions must hold: the camera strictly higher than the level, and the near plane not
// below it. A camera at 182 over water at 180 still counts as under when its near plane dips in.
TEST(Stage46Fog, ACameraSeesFromAboveOnlyStrictlyOverTheWaterWithItsViewOverIt) {
    const struct {
        float cameraY, level;
        bool nearPlaneBelow, above;
    } cases[] = {
        {181.0f, 180.0f, false, true},
        {180.0f, 180.0f, false, false},  // exactly at the level: under
        {179.0f, 180.0f, false, false},
        {182.0f, 180.0f, true, false},   // the view dips below
        {1.0f, 0.0f, false, true},
        {-5.0f, 0.0f, false, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Saltmere2PViewAbove(c.cameraY, c.level, c.nearPlaneBelow), c.above)
            << c.cameraY << " over " << c.level << " near plane below " << c.nearPlaneBelow;
}

// Fog settings, camera views and the current screen are globals, so the fixture saves them, points
// both screens at views of its own and puts everything back.
class Stage46FogScreens : public ::testing::Test {
protected:
    void SetUp() override {
        fogWas_ = kwFogSettings();
        for (int s = 0; s < 2; ++s) viewsWas_[s] = CameraViews[s];
        screenWas_ = CameraCurrentScreen;
        // Screen 0 on the terrace over the water (180), screen 1 under it.
        views_[0].pos = {500.0f, 260.0f, 1300.0f};
        views_[1].pos = {500.0f, 150.0f, 1300.0f};
        CameraViews[0] = &views_[0];
        CameraViews[1] = &views_[1];
        // The far distance of 500 is what the tests look for to tell that the stage's record has
        // been applied.
        Stage46FogRecord = {};
        Stage46FogRecord.farZ = 500.0f;
        Stage46FogRecord.nearZ = 20.0f;
        Stage46FogRecord.flags = 2;
        // Starts with the fog unlocked, so a lock seen later was taken by the display or set by
        // the test itself.
        kwFogSettings().lock = 0;
    }
    void TearDown() override {
        // Comes before the saved settings return, so that giving up a lock still held can't change
        // the restored lock value. It also keeps the held state from leaking into the next test.
        Saltmere2PFogLockRelease();
        kwFogSettings() = fogWas_;
        kwRefreshFog();
        // The views belong to the fixture; left in place, these pointers would dangle once it is
        // destroyed.
        for (int s = 0; s < 2; ++s) CameraViews[s] = viewsWas_[s];
        CameraCurrentScreen = screenWas_;
        Stage46FogRecord = {};
    }
    // The display finds its camera through CameraCurrentScreen, so the screen has to be set before
    // the call.
    static void Draw(int screen) {
        CameraCurrentScreen = screen;
        Saltmere2PFogDisplay(nullptr);
    }
    KwFogSettings fogWas_{};
    CameraView* viewsWas_[2] = {};
    std::int32_t screenWas_ = 0;
    CameraView views_[2] = {};
};

TEST_F(Stage46FogScreens, AboveSuspendsTheFogAndUnderAppliesTheRecordOnEachScreenAlone) {
    // The two camera heights, 260 and 150, only stand for above and under while the level is 180.
    ASSERT_EQ(SaltmereWaterLevel(0), 180.0f);
    Draw(0);
    EXPECT_EQ(kwFogSettings().lock, 1) << "suspended above the water";
    EXPECT_TRUE(Saltmere2PFogLockHeld());
    // Both screens share one lock. Screen 0 leaves it taken, so screen 1 has to release it before
    // its own fog can apply, and screen 0 must then take it again.
    Draw(1);
    EXPECT_EQ(kwFogSettings().lock, 0) << "its own lock released under the water";
    EXPECT_FALSE(Saltmere2PFogLockHeld());
    EXPECT_EQ(kwFogSettings().enable, 1);
    EXPECT_EQ(kwFogSettings().farZ, 500.0f) << "the stage's fog record";
    Draw(0);
    EXPECT_EQ(kwFogSettings().lock, 1) << "screen 0 suspends it again on the next frame";
}

// The lock value is 1 whoever took it; Saltmere2PFogLockHeld is what tells the stage's own lock
// from a foreign one. The second pass checks that the first left no false claim of ownership
// behind.
TEST_F(Stage46FogScreens, ALockTakenByAnotherOwnerIsNeverReleased) {
    kwFogSettings().lock = 1;  // a cut scene holds the fog
    kwFogSettings().farZ = 900.0f;
    for (int frame = 0; frame < 2; ++frame) {
        Draw(0);
        Draw(1);
        EXPECT_EQ(kwFogSettings().lock, 1);
        EXPECT_FALSE(Saltmere2PFogLockHeld());
        EXPECT_EQ(kwFogSettings().farZ, 900.0f) << "nor its fog replaced";
    }
}

TEST(Stage46Water, EachAreaDrawsItsLayersFromItsSideOfTheWater) {
    constexpr std::uint32_t P = Saltmere2PSurfaceP, Q = Saltmere2PSurfaceQ, R = Saltmere2PSurfaceR,
                            U = Saltmere2PSurfaceU, V = Saltmere2PSurfaceV, Pool = Saltmere2PPool;
    // P, Q and R appear only in rows seen from above, and U only in the east seen from under. V
    // and Pool don't depend on the side: the terrace goes from P, Q, R, V and Pool above to V and
    // Pool under. The outlet and the reef draw nothing.
    const struct {
        std::uint32_t mask;
        bool above;
        std::uint32_t layers;
    } cases[] = {
        {SaltmereAreaTerrace, true, P | Q | R | V | Pool},
        {SaltmereAreaTerrace, false, V | Pool},
        {SaltmereAreaEast, true, P | R | V},
        {SaltmereAreaEast, false, U | V},
        {SaltmereAreaWest, true, P | Q | V},
        {SaltmereAreaWest, false, V},
        {SaltmereAreaDeep, true, V | Pool},
        {SaltmereAreaDeep, false, V | Pool},
        {SaltmereAreaInner, false, V},
        {SaltmereAreaOutlet, true, 0},
        {SaltmereAreaReef, false, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Saltmere2PLayers(c.mask, c.above), c.layers) << std::hex << c.mask << " above " << c.above;
}

TEST(Stage46Water, TheSurfacesStepThroughTheirHalvesOfTheWaterList) {
    // The halves differ in length: 14 textures from above (15 to 28) and 15 from under (0 to 14).
    // They therefore wrap at different frames, 14 and 15, and 209 is the last frame before both
    // wrap together at 210. The largest counter value checks that the range holds there too.
    for (std::uint32_t frame : {0u, 1u, 13u, 14u, 15u, 209u, 0xFFFFFFFFu}) {
        const int above = Saltmere2PSurfaceTexture(true, frame), below = Saltmere2PSurfaceTexture(false, frame);
        EXPECT_GE(above, 15);
        EXPECT_LE(above, 28);
        EXPECT_GE(below, 0);
        EXPECT_LE(below, 14);
    }
    EXPECT_EQ(Saltmere2PSurfaceTexture(true, 14), 15);
    EXPECT_EQ(Saltmere2PSurfaceTexture(false, 15), 0);
}

// The segment runs 50 units down from the top, from y 320 to 270, and distance is measured to its
// nearest point. The level falls by 0.7 per unit from 100: at 100 units it is 100 - 70 = 30, at
// 250 it is 100 - 175 = -75. Exactly 250 is still heard; 251 is not.
TEST(Stage46Water, TheWaterfallIsLoudestOnItsSegmentAndSilentBeyond250) {
    const KwVector top = {-500.0f, 320.0f, 1450.0f};
    const struct {
        KwVector eye;
        bool heard;
        int level;
    } cases[] = {
        {{-500.0f, 300.0f, 1450.0f}, true, 100},   // on the segment
        {{-500.0f, 270.0f, 1450.0f}, true, 100},   // its lower end
        {{-250.0f, 300.0f, 1450.0f}, true, -75},   // 250 to the side
        {{-500.0f, 20.0f, 1450.0f}, true, -75},    // 250 under its lower end
        {{-249.0f, 300.0f, 1450.0f}, false, 0},
        {{-500.0f, 420.0f, 1450.0f}, true, 30},    // 100 over the top
    };
    for (const auto& c : cases) {
        // A value no case expects, so a call that reports the fall as heard without writing a
        // level fails.
        int level = 12345;
        EXPECT_EQ(Saltmere2PWaterfallLevel(top, c.eye, &level), c.heard) << c.eye.x << "," << c.eye.y;
        if (c.heard) {
            EXPECT_EQ(level, c.level) << c.eye.x << "," << c.eye.y;
        }
    }
}

// The near eye lies on the segment and gives 100; the far one is 500 to the side and out of range.
// With screen 1 near, the fall is heard only if two-player play is on and that screen has its
// player.
TEST(Stage46Water, OnlyScreenZerosCameraCountsOutsideTwoPlayerPlay) {
    const KwVector top = {-500.0f, 320.0f, 1450.0f};
    const KwVector far = {0.0f, 300.0f, 1450.0f}, near = {-500.0f, 300.0f, 1450.0f};
    const struct {
        // An entry may be null; that screen is skipped and the other one can still be heard.
        const KwVector* eyes[2];
        bool players[2];
        bool twoPlayer;
        bool heard;
        int level;
    } cases[] = {
        {{&far, &near}, {true, true}, false, false, 0},
        {{&far, &near}, {true, true}, true, true, 100},
        {{&near, &far}, {true, true}, false, true, 100},
        {{&far, &near}, {true, false}, true, false, 0},  // screen 1 without its player
        {{nullptr, &near}, {true, true}, true, true, 100},
    };
    for (const auto& c : cases) {
        int level = 0;
        EXPECT_EQ(Saltmere2PWaterfallVolume(top, c.eyes, c.players, c.twoPlayer, &level), c.heard);
        if (c.heard) {
            EXPECT_EQ(level, c.level);
        }
    }
}

TEST(Stage46Motions, OnlyEmptySlotsAreFilledAndOnlyTheStagesAreEmptied) {
    // The motion table is global, so the whole of it is saved and copied back at the end.
    PlayerMotionSlot saved[PlayerMotionSlots];
    std::copy(std::begin(PlayerMotionTable), std::end(PlayerMotionTable), std::begin(saved));
    // Registration skips slots in use, so the stage's slots are emptied first to make sure it has
    // something to fill.
    for (int i = 0; i < Stage46MotionCount; ++i) PlayerMotionTable[Stage46MotionSlots[i]] = {};
    // Slot 118 already holds another owner's motion.
    KwMotion other{};
    // The 40 nodes differ from the 62 of the stage's own motions, so an overwrite would show in
    // the count as well as in the pointer.
    PlayerMotionTable[118] = {118, 40, &other};
    StageMotionsRegister46();
    EXPECT_EQ(PlayerMotionTable[118].motion, &other);
    EXPECT_EQ(PlayerMotionTable[118].nodeCount, 40);
    for (int i = 0; i < Stage46MotionCount; ++i) {
        const int slot = Stage46MotionSlots[i];
        if (slot != 118) {
            EXPECT_EQ(PlayerMotionTable[slot].nodeCount, 62) << slot;
        }
    }
    // A second registration finds the slots filled and must change nothing. The comparison covers
    // the whole table, so a write outside the stage's slots would show too.
    PlayerMotionSlot afterFirst[PlayerMotionSlots];
    std::copy(std::begin(PlayerMotionTable), std::end(PlayerMotionTable), std::begin(afterFirst));
    StageMotionsRegister46();  // stage 49 after stage 46
    for (int s = 0; s < PlayerMotionSlots; ++s) {
        EXPECT_EQ(PlayerMotionTable[s].motion, afterFirst[s].motion) << s;
        EXPECT_EQ(PlayerMotionTable[s].nodeCount, afterFirst[s].nodeCount) << s;
    }
    // Release goes by whose motion is in the slot, not by slot number alone: 117 is emptied while
    // 118 keeps the other motion.
    StageMotionsRelease46();
    EXPECT_EQ(PlayerMotionTable[118].motion, &other) << "another owner's slot is left alone";
    EXPECT_EQ(PlayerMotionTable[117].nodeCount, 0);
    // Slot 118 still points at a local variable, so the table must be restored before the test
    // returns. The checks above are EXPECTs, which don't leave early and skip this.
    std::copy(std::begin(saved), std::end(saved), std::begin(PlayerMotionTable));
}

TEST(Stage46List, TheRowsStandWhereTheLagoonAndTheButterfliesWant) {
    // A wrong count ends the test here, before the rows below are read by index.
    ASSERT_EQ(Stage46ObjectList.count, static_cast<std::uint32_t>(Stage46ObjectRows));
    const struct {
        int row;
        const char* name;
        std::uint8_t clip;
        // Squared distances again: 90000 is 300 units, 360000 is 600 and 1000000 is 1000. In these
        // rows a distance goes with clip flag 0x1; the others have 0.
        float distance;
    } rows[] = {{0, "RING", 0x10, 0.0f},          {25, "RING", 0x10, 0.0f},     {62, "WIND", 0x0, 0.0f},
                {82, "BUTTERFLY", 0x1, 90000.0f}, {96, "G LIGHT SW", 0x1, 1000000.0f},
                {97, "WARP_N", 0x0, 0.0f},        {98, "LIGHTING", 0x0, 0.0f}, {99, "BUTTERFLY_F", 0x1, 360000.0f}};
    for (const auto& r : rows) {
        const ObjectListRow& row = Stage46ObjectList.rows[r.row];
        EXPECT_EQ(std::string(row.name), r.name) << r.row;
        EXPECT_EQ(row.clipFlags, r.clip) << r.row;
        EXPECT_EQ(row.spawnDistSq, r.distance) << r.row;
    }
    // The two butterfly rows differ in name and distance but share one init function, so a change
    // to it affects both.
    EXPECT_EQ(Stage46ObjectList.rows[82].init, Stage46ObjectList.rows[99].init) << "one swarm init for both rows";
}

} // namespace
