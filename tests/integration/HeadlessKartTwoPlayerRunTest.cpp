// A kart race for two on two pads with the extra karts they picked: both players are set down near the line
// of their last lap, the first one crosses it, the race ends and the result
// window shows the winner on the first player's half, then asks whether to
// race again; the second pad chooses, the first confirms leaving, and the
// game leaves the stage.
#include "src/Camera/Camera.h"
#include "src/Cart/Cart.h"
#include "src/main_gc/DataDll.h"
#include "src/main_gc/PadRecords.h"
#include "tests/integration/TwoPadGame.h"
#include "tests/support/TaskSearch.h"

#include <stb/stb_image.h>

#include <string>

namespace headlesskart2p {
namespace {

class HeadlessKartTwoPlayerRun : public odytest::TwoPadGame {
protected:
    void TearDown() override {
        TwoPadGame::TearDown();
        KartMenuResults = {};
    }
    void EnterRaceForTwo() {
        SDL_VirtualJoystickDesc desc = odytest::VirtualPadDesc("headless second pad");
        pad2_ = SDL_JoystickAttachVirtualEx(&desc);
        ASSERT_GE(pad2_, 0) << SDL_GetError();
        pad2Joystick_ = SDL_JoystickOpen(pad2_);
        ASSERT_NE(pad2Joystick_, nullptr);
        TwoPlayerMode = 1;
        SplitScreen = 1;
        // The first player picked the extra kart of kind 2, the second that of kind 7.
        KartMenuResults.extraKart[0] = 0x80;
        KartMenuResults.extraKart[1] = 0x85;
        HeadlessControls controls;
        controls.stage = 71;
        controls.nullDevice = false;
        ASSERT_NO_FATAL_FAILURE(Start(controls));
        ASSERT_TRUE(FramesUntil([] { return GameState == StatePlay && CartKarts[5]; }, 600));
    }
    // A kart on the course's last straight (which runs along -z into the
    // start line at the origin), heading for the line, on its last lap.
    static void KartSetDown(int kart, int point, int laps, float z) {
        KartWork* k = KartWorkOf(CartKarts[kart]);
        TaskWork* w = CartKarts[kart]->work;
        w->position = {0.0f, 6.0f, z};
        w->rotation[1] = 0;
        k->previous = *w;
        k->coursePoint = point;
        k->laps = laps;
        k->bestLap = laps;
    }
    // Bright plate-yellow pixels of the picture inside the rectangle.
    static int Yellow(const std::string& path, int x0, int y0, int x1, int y1) {
        int w = 0, h = 0, n = 0;
        unsigned char* pixels = stbi_load(path.c_str(), &w, &h, &n, 3);
        if (!pixels) return -1;
        int count = 0;
        for (int y = y0 * h / 480; y < y1 * h / 480; ++y)
            for (int x = x0 * w / 640; x < x1 * w / 640; ++x) {
                const unsigned char* p = pixels + 3 * (y * w + x);
                if (p[0] > 220 && p[1] > 180 && p[1] < 235 && p[2] < 80) ++count;
            }
        stbi_image_free(pixels);
        return count;
    }
    std::string Shot(const char* name) { return HeadlessGame::Shot(dir_.path(), name); }
    odytest::TempDir dir_;
};

TEST_F(HeadlessKartTwoPlayerRun, TheFirstPlayerWinsAndTheResultWindowLetsThemLeave) {
    ASSERT_NO_FATAL_FAILURE(EnterRaceForTwo());
    ASSERT_TRUE(FramesUntil([] { return KartPreStart == 0; }, 700));
    ASSERT_EQ(KartWorkOf(CartKarts[1])->pad, 1);
    // Each screen follows its kart from twice as far and half as steep as one screen does.
    Frames(2);
    for (int screen = 0; screen < 2; ++screen) {
        EXPECT_FLOAT_EQ(CameraBlocks[screen].view.dist, 80.0f) << screen;
        EXPECT_EQ(CameraBlocks[screen].view.ang[0] & 0xFFFFu, 0x10000u - 910u) << screen;
    }
    // Both players drive kind 2, which the first player's pick made an extra kart.
    const auto* extra = static_cast<KwObject*>(DataDllLookupAs("exModels", DataKind::BasicObject, 6));
    ASSERT_NE(extra, nullptr);
    EXPECT_EQ(KartWorkOf(CartKarts[0])->kind, 2);
    EXPECT_EQ(KartWorkOf(CartKarts[0])->model, &extra[0]);
    EXPECT_EQ(KartWorkOf(CartKarts[0])->farModel, &extra[0]);
    EXPECT_FLOAT_EQ(KartParamRows[2].topSpeed, 16.0f) << "the extra kart's parameters";
    EXPECT_EQ(KartCueRows[7], 13) << "kind 7 takes the extra booster cues";
    // Each player's kart casts its shade through a texture of its own; the course's karts cast none.
    EXPECT_NE(KartWorkOf(CartKarts[0])->shade.texture, nullptr);
    EXPECT_NE(KartWorkOf(CartKarts[1])->shade.texture, nullptr);
    EXPECT_NE(KartWorkOf(CartKarts[0])->shade.texture, KartWorkOf(CartKarts[1])->shade.texture);
    EXPECT_EQ(KartWorkOf(CartKarts[2])->shade.texture, nullptr);
    EXPECT_EQ(CartKarts[0]->displayShade, KartShadeDisplay);
    const int n = CartCourse.pointCount;
    Button(SDL_CONTROLLER_BUTTON_A, true);
    Button2(SDL_CONTROLLER_BUTTON_A, true);
    for (int frame = 0; frame < 30; ++frame) {
        KartSetDown(0, n - 1, 2, 150.0f);
        KartSetDown(1, n - 2, 2, 450.0f);
        Frames(1);
    }
    EXPECT_EQ(KartWorkOf(CartKarts[0])->rank < KartWorkOf(CartKarts[1])->rank, true);
    Shot("kart2p-racing.png"); // the first player's sign over its kart on the second screen
    ASSERT_TRUE(FramesUntil([] { return RaceOver != 0; }, 600))
        << "point " << KartWorkOf(CartKarts[0])->coursePoint << " of " << n << " laps " << KartWorkOf(CartKarts[0])->laps;
    EXPECT_EQ(KartWorkOf(CartKarts[0])->laps, 3);
    EXPECT_EQ(RaceResultWindow, 1);
    EXPECT_EQ(PauseForbidden, 1);
    const std::vector<Task*> windows = odytest::TasksNamed("cartResultExec");
    ASSERT_EQ(windows.size(), 1u);
    const auto* window = static_cast<const CartResultWork*>(windows[0]->userData.pointer);
    ASSERT_NE(window, nullptr);
    Button(SDL_CONTROLLER_BUTTON_A, false);
    Button2(SDL_CONTROLLER_BUTTON_A, false);

    // The winner on the first player's (upper) half; the ending waits.
    Frames(100);
    const std::string winner = Shot("kart2p-winner.png");
    EXPECT_GT(Yellow(winner, 230, 145, 410, 175), 200) << "the winner picture over the first player's half";
    EXPECT_LT(Yellow(winner, 230, 305, 410, 335), 50);
    ASSERT_TRUE(FramesUntil([&] { return window->state == 1; }, 400));
    EXPECT_EQ(window->choice, 1) << "leaving is offered first";
    EXPECT_EQ(RaceEndingFrames, 199) << "the ending holds while the window is open";
    Frames(60);
    EXPECT_EQ(CurrentModuleRecord, &CartRecord);

    Tap2(SDL_CONTROLLER_BUTTON_DPAD_LEFT);
    EXPECT_EQ(window->choice, 0) << "the second pad chooses too";
    const std::string asking = Shot("kart2p-again.png");
    EXPECT_GT(Yellow(asking, 250, 225, 350, 255), 40) << "YES lit";
    Tap(SDL_CONTROLLER_BUTTON_DPAD_RIGHT);
    EXPECT_EQ(window->choice, 1);
    Tap(SDL_CONTROLLER_BUTTON_A);
    EXPECT_TRUE(odytest::TasksNamed("cartResultExec").empty()) << "leaving closes the window";
    EXPECT_EQ(RaceResultWindow, 0);
    EXPECT_EQ(PauseForbidden, 0);
    EXPECT_TRUE(FramesUntil([] { return CurrentModuleRecord != &CartRecord; }, 600)) << "the race leaves the stage";
}

} // namespace
} // namespace headlesskart2p
