// Stage 09's props: the camera that respawns broken, the lamp's flicker, the
// siren's turn and the crate that does not come back.
#include "tests/stg09/src/stg09_Kelmoor/KelmoorTestSupport.h"

#include "src/stg11_Stockane/StockaneShared.h"

#include <algorithm>

namespace {

using stage09test::KelmoorWorld;
using stage09test::Object;
using stage09test::Step;

// Steps the camera, lamp, siren and crate by hand and checks what each leaves in its work fields,
// the score and its placement status. The camera and its lens are separate tasks, so a hit is
// marked on the lens and both are stepped for it to reach the camera. Camera and crate write their
// state to the SetStatus when freed, and a new object on the same status reads it back.
constexpr std::uint8_t PropW = TaskWithWork;

class Props : public KelmoorWorld {};

TEST_F(Props, AShotLensBreaksTheCameraForTwentyPointsAndItRespawnsBroken) {
    ASSERT_NE(stage09test::Player(0, {0, 0, 100}), nullptr);
    SetStatus* status = PlacedStatus();
    Task* cam = Object(ObjectKmCam, PropW, {0, 40, 0}, status);
    Task* lens = KelmoorCamLens(cam);
    ASSERT_NE(lens, nullptr);
    lens->work->flags |= 0x0004;  // the collision pass marks a struck target so
    // The lens goes first so that the hit is handled there before the camera's update looks for
    // it.
    Step(lens);
    Step(cam);
    EXPECT_EQ(cam->work->mode, 1);
    EXPECT_EQ(Score, 20u);
    TaskFree(cam);
    EXPECT_EQ(status->state, 1) << "remembered broken";
    Task* again = Object(ObjectKmCam, PropW, {0, 40, 0}, status);
    EXPECT_EQ(again->work->mode, 1) << "respawns broken";
    Task* newLens = KelmoorCamLens(again);
    ASSERT_NE(newLens, nullptr) << "with a new lens";
    newLens->work->flags |= 0x0004;
    Step(newLens);
    Step(again);
    // Score still holds the 20 from the first camera, so an unchanged total means the second hit
    // added nothing.
    EXPECT_EQ(Score, 20u) << "a puff and a flash, no points";
    TaskFree(again);
}

TEST_F(Props, TheCameraTurnsToANearPlayerAtMost128AnUpdate) {
    ASSERT_NE(stage09test::Player(0, {100, 0, 0}), nullptr);
    Task* cam = Object(ObjectKmCam, PropW, {0, 0, 0}, PlacedStatus());
    EXPECT_EQ(cam->work->timer, 0);
    Step(cam);
    EXPECT_EQ(cam->work->timer, 128);
    // A quarter turn is 0x4000, or 16384, which takes 128 updates at 128 each. The remaining 73
    // check that it stops there without swinging past.
    Step(cam, 200);
    EXPECT_EQ(cam->work->timer, 0x4000) << "facing the player";
    TaskFree(cam);
}

TEST_F(Props, TheLampIsDarkAtMostTwoUpdatesAndLitOneToAHundred) {
    ASSERT_NE(stage09test::Player(0, {0, 0, 0}), nullptr);
    Task* fluo = Object(ObjectKmFluo, PropW, {0, 0, 0}, PlacedStatus());
    int run = 0, longestDark = 0, longestLit = 0;
    std::uint8_t last = fluo->work->mode;
    for (int i = 0; i < 5000; ++i) {
        Step(fluo);
        // run counts updates in a row with the same mode, and a run is measured only when the mode
        // changes. A nonzero mode is dark, so last tells which maximum the finished run belongs
        // to.
        if (fluo->work->mode == last) {
            ++run;
        } else {
            (last ? longestDark : longestLit) = std::max(last ? longestDark : longestLit, run);
            run = 1;
            last = fluo->work->mode;
        }
        EXPECT_GE(fluo->work->scale.z, 0.0f);
        EXPECT_LE(fluo->work->scale.z, 1.0f);
    }
    EXPECT_LE(longestDark, 3) << "the timer's 1 or 2, and the update that turns it";
    EXPECT_LE(longestLit, 101);
    // Guards against a lamp that meets the upper limits merely by switching all the time.
    EXPECT_GT(longestLit, 10);
    TaskFree(fluo);
}

TEST_F(Props, TheSirenTurns0x460AnUpdate) {
    ASSERT_NE(stage09test::Player(0, {0, 0, 0}), nullptr);
    Task* siren = Object(ObjectKmSiren, PropW, {0, 0, 0}, PlacedStatus());
    const std::uint16_t start = siren->work->timer;
    Step(siren, 3);
    // The cast keeps the difference right when the 16-bit angle wraps: from 0xFF00, three turns
    // end at 0x0C20, and the subtraction still gives 0xD20.
    EXPECT_EQ(static_cast<std::uint16_t>(siren->work->timer - start), 3 * 0x460);
    TaskFree(siren);
}

TEST_F(Props, TheCrateKeepsItsSubModeAcrossRespawns) {
    ASSERT_NE(stage09test::Player(0, {0, 0, 0}), nullptr);
    SetStatus* status = PlacedStatus(5);
    Task* crate = Object(ObjectKmBombe, PropW, {0, 0, 0}, status);
    EXPECT_EQ(crate->work->subMode, 5);
    // A value other than the saved 5 proves that freeing the crate writes the status rather than
    // leaving it as it was.
    crate->work->subMode = 6;
    TaskFree(crate);
    EXPECT_EQ(status->state, 6);
}

} // namespace
