// Stage 34's module: the section clip, the ambient swell, the corridor lights,
// the turning wall, the frame arrays' bounds and the music watcher.
#include "tests/stg34/src/stg34_BastrelTavik/BastrelTestSupport.h"

namespace {

using bastreltest::BastrelWorld;

TEST(Stage34Sections, EachCameraPlaceGivesExactlyOneSection) {
    struct Case {
        float x, z;
        std::uint32_t bits;
    };
    const Case cases[] = {
        {0.0f, 0.0f, 0x0002},       {0.0f, -1250.0f, 0x0002},   {0.0f, -1250.5f, 0x0004},
        {-350.0f, -2150.0f, 0x0008}, {-350.5f, -2150.0f, 0x0010}, {-350.0f, -2150.5f, 0x0020},
        {0.0f, -2940.0f, 0x0080},   {0.0f, -3750.0f, 0x0100},   {0.0f, -6700.0f, 0x0800},
        {0.0f, -8700.0f, 0x1000},   {0.0f, -8700.5f, 0x2000},   {0.0f, -20000.0f, 0x2000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "x " << c.x << " z " << c.z);
        EXPECT_EQ(Stage34SectionBits(c.x, c.z), c.bits);
    }
}

TEST(Stage34Ambient, TheDeepLoopSwellsBetweenMinusTenAndThirtyOver480Frames) {
    EXPECT_EQ(Stage34AmbientVolume(0), 10);
    // 480 x 136.5333 falls just short of a whole turn.
    EXPECT_EQ(Stage34AmbientVolume(480), 9);
    // Frames 120 and 360 are the quarter turns, where a swing of 20 around 10 reaches 30 and -10.
    // The angle falls just short of them, so the whole-number volume may miss the extreme by one.
    const std::int32_t top = Stage34AmbientVolume(120), bottom = Stage34AmbientVolume(360);
    EXPECT_GE(top, 29);
    EXPECT_LE(top, 30);
    EXPECT_GE(bottom, -10);
    EXPECT_LE(bottom, -9);
}

// An alpha of -1 means that the phase gives no fade value. The fades move 17 a frame for 15
// frames: frame 67 is 7 x 17 = 119 on the way up, and frame 239 is 255 - 14 x 17 = 17 on the way
// down. Frames 330 to 389 are lit again, but flickering.
TEST(Stage34Lights, TheCorridorLightsFadeBurnFlickerAndGoDark) {
    struct Case {
        std::uint32_t t;
        bool lit, flicker;
        std::int32_t alpha;
    };
    const Case cases[] = {
        {0, false, false, -1},  {59, false, false, -1}, {60, true, false, 0},    {67, true, false, 119},
        {75, true, false, -1},  {224, true, false, -1}, {225, true, false, 255}, {239, true, false, 17},
        {240, false, false, -1}, {329, false, false, -1}, {330, true, true, -1},  {389, true, true, -1},
        {390, false, false, -1}, {419, false, false, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.t);
        const Stage34LightLook look = Stage34LightPhase(c.t);
        EXPECT_EQ(look.lit, c.lit);
        EXPECT_EQ(look.flicker, c.flicker);
        EXPECT_EQ(look.alpha, c.alpha);
    }
    // The lamps have a window of their own, lit from frame 40 up to but not including 80.
    EXPECT_FALSE(Stage34LampsLit(39));
    EXPECT_TRUE(Stage34LampsLit(40));
    EXPECT_TRUE(Stage34LampsLit(79));
    EXPECT_FALSE(Stage34LampsLit(80));
}

// The cases fit a step of (whole part of random x 16, minus 8) x 8192, where 65536 is a full turn.
// Random 0.2 gives 3 - 8 = -5 eighths, or -40960; 0.5 gives 8 - 8 = 0, which still runs through
// the turning state.
TEST(Stage34Wall, TheWallLandsExactlyOnItsEighthAtFrameFortyAndRests) {
    struct Case {
        const char* what;
        float random;
        std::int32_t step;
    };
    const Case cases[] = {
        {"r 0: eight eighths back", 0.0f, -65536},
        {"r -8: no turn, yet turning", 0.5f, 0},
        {"r -15: seven eighths on", 0.99f, 57344},
        {"r -3: a three-eighths step back", 0.2f, -5 * 8192},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Stage34Wall wall = {};
        // Starting at 1000 instead of 0 shows that the step is added to the angle the wall already
        // had.
        wall.angle = 1000;
        for (int f = 0; f <= 39; ++f) {
            // The random value counts only on frame 0. Were it read again during the turn, 0.7
            // would give 11 - 8 = 3 eighths and the step check below would fail.
            Stage34WallStep(wall, f == 0 ? c.random : 0.7f);
            EXPECT_EQ(wall.state, 1);
        }
        Stage34WallStep(wall, 0.7f);  // frame 40
        EXPECT_EQ(wall.state, 0);
        EXPECT_EQ(wall.step, c.step);
        // The match is exact although a fortieth of the step need not be whole: -65536 / 40 is
        // -1638.4, and forty truncated parts would end 16 units short.
        EXPECT_EQ(wall.angle, 1000 + c.step);
        // Frames 41 to 59 are the rest, in which neither the angle nor the state may change.
        for (int f = 41; f < 60; ++f) Stage34WallStep(wall, 0.7f);
        EXPECT_EQ(wall.angle, 1000 + c.step);
        EXPECT_EQ(wall.state, 0);
        Stage34WallStep(wall, 0.0f);  // frame 60 starts the next turn
        EXPECT_EQ(wall.state, 1);
    }
}

// The lift follows a cosine with a period of 120 frames. Frame 250 is 10 frames into its third
// period, a twelfth of a turn, and the cosine of 30 degrees is 0.866.
TEST(Stage34Water, SectionFoursWaterSwellsOneUnitOver120Frames) {
    const struct {
        std::uint32_t frame;
        float lift;
    } cases[] = {{0, 1.0f}, {30, 0.0f}, {60, -1.0f}, {90, 0.0f}, {120, 1.0f}, {250, 0.866f}};
    for (const auto& c : cases) EXPECT_NEAR(Stage34WaterSwell(c.frame), c.lift, 0.01f) << c.frame;
}

TEST_F(BastrelWorld, TheStageMotionsFillOnlyEmptySlotsAndTakeBackOnlyTheirOwn) {
    KwMotion earlier = {nullptr, 5, 0, 0, 0};
    // Slot 202 is already taken when the stage registers and slot 200 is empty, so one call shows
    // both the filling and the leaving alone.
    PlayerMotionTable[202] = {202, 7, &earlier};
    PlayerMotionTable[200] = {200, 0, nullptr};
    BastrelMotionsRegister();
    ASSERT_NE(PlayerMotionTable[200].motion, nullptr);
    EXPECT_EQ(PlayerMotionTable[200].motion->frameCount, 16u);
    EXPECT_EQ(PlayerMotionTable[200].nodeCount, 62);
    EXPECT_EQ(PlayerMotionTable[202].motion, &earlier);
    BastrelMotionsUnregister();
    EXPECT_EQ(PlayerMotionTable[200].motion, nullptr);
    EXPECT_EQ(PlayerMotionTable[202].motion, &earlier);
    // The slot points at a local of this test, so it must be emptied before the function returns
    // or the table would keep a dangling pointer.
    PlayerMotionTable[202] = {202, 0, nullptr};
}

// An index below the count comes back unchanged and any other gives -1. The last valid entry of 16
// is 15, and an array of no frames has no valid entry, not even 0.
TEST(Stage34Frames, AFrameEntryPastTheArrayIsLeftOut) {
    EXPECT_EQ(Stage34FrameEntry(0, 16), 0);
    EXPECT_EQ(Stage34FrameEntry(15, 16), 15);
    EXPECT_EQ(Stage34FrameEntry(16, 16), -1);
    EXPECT_EQ(Stage34FrameEntry(29, 8), -1);
    EXPECT_EQ(Stage34FrameEntry(0, 0), -1);
}

TEST_F(BastrelWorld, TheMusicWatcherComesAndGoesAcrossTheLastPartUntilTheLastMusic) {
    Task* p1 = bastreltest::Player(0, {0.0f, -500.0f, -3000.0f});
    ASSERT_NE(p1, nullptr);
    // One frame is the stage's own step followed by every task level. The checks after a single
    // call depend on both having run.
    auto frame = [] {
        Stage34Frame();
        TaskRunLevels();
    };
    frame();
    EXPECT_EQ(Stage34WatcherMarker, 0);
    p1->work->position.z = -3600.0f;
    frame();
    // The marker holds 0 for no watcher, -1 once the last music has begun, and otherwise the
    // watcher task's address. Both special values must be ruled out before the cast below.
    ASSERT_NE(Stage34WatcherMarker, 0);
    ASSERT_NE(Stage34WatcherMarker, -1);
    auto* watcher = reinterpret_cast<Task*>(Stage34WatcherMarker);
    EXPECT_EQ(watcher->work->subMode, 1);  // below -3500 the music stopped
    EXPECT_EQ(watcher->work->id, 0);       // not entered in a dive: control stays
    // Back above -3400: the watcher goes and can come again.
    p1->work->position.z = -3300.0f;
    frame();
    EXPECT_EQ(Stage34WatcherMarker, 0);
    p1->work->position.z = -3600.0f;
    frame();
    ASSERT_NE(Stage34WatcherMarker, 0);
    // On the floor of the final shaft: the last music, and the marker stays -1.
    p1->work->position.y = -800.0f;
    // The player stands 5 above this ground height, which is near enough to count as being on the
    // floor.
    PlayerCharacterWorks[0]->groundHeight = -805.0f;
    frame();
    EXPECT_EQ(Stage34WatcherMarker, -1);
    EXPECT_EQ(PlayerControl[0], 1);
    // The same way out and back in made a new watcher earlier; with the marker at -1 it makes
    // none.
    p1->work->position.z = -3000.0f;
    frame();
    p1->work->position.z = -3600.0f;
    frame();
    EXPECT_EQ(Stage34WatcherMarker, -1);
}

TEST_F(BastrelWorld, APlayerDivingIntoTheLastPartHasNoInputUntilTheFloor) {
    Task* p1 = bastreltest::Player(0, {0.0f, -500.0f, -3600.0f});
    ASSERT_NE(p1, nullptr);
    // Mode 72 and a speed toward -z are set before the first frame, so the player enters the last
    // part diving. The ground at -2000 lies far below y -500, which keeps the landing from
    // happening during the three frames.
    p1->work->mode = 72;
    PlayerVelocityOf(PlayerVelocityWorks[0])->velocity.z = -3.0f;
    PlayerControl[0] = 1;
    PlayerCharacterWorks[0]->groundHeight = -2000.0f;
    for (int f = 0; f < 3; ++f) {
        Stage34Frame();
        TaskRunLevels();
    }
    EXPECT_EQ(PlayerControl[0], 0);
    // Position and ground height now agree, so one more frame gives control back and starts the
    // last music.
    p1->work->position.y = -800.0f;
    PlayerCharacterWorks[0]->groundHeight = -800.0f;
    Stage34Frame();
    TaskRunLevels();
    EXPECT_EQ(PlayerControl[0], 1);
    EXPECT_EQ(Stage34WatcherMarker, -1);
}

TEST_F(BastrelWorld, SectionCollidersEnterTheListsOnlyInTheirSections) {
    Stage34CollidersCreate();
    // The input lock holds player 1 without control from the first frame.
    EXPECT_EQ(PlayerControl[0], 0);
    VisibleBlockBits = 0x0002;
    // The count is zeroed before each run so that it covers one frame only. The number found
    // outside the section serves as the base, since other colliders may enter the same list in
    // both runs.
    ColliListCount[4] = 0;
    TaskRunLevels();
    const int outside = ColliListCount[4];
    VisibleBlockBits = 0x0040;
    ColliListCount[4] = 0;
    TaskRunLevels();
    EXPECT_EQ(ColliListCount[4], outside + 1);  // the beam bar of sections 0x60
    ColliListsClear();
}

} // namespace
