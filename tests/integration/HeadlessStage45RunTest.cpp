// The real start-up enters stage 45, the desert arena, for two players on two
// virtual pads: the arena's music starts at the start pose's phase 0, frame 2;
// then player 1 stands on the turning platform and is carried round it
// while player 2 runs about. The picture shows both screens under the sky.
#include "src/OBJECT/Object.h"
#include "src/StageModule/BgmStart.h"
#include "src/adx/Bgm.h"
#include "src/main_gc/Game.h"
#include "src/misc/GameGlobals.h"
#include "src/player/Player.h"
#include "src/player/PlayerCore.h"
#include "src/score/Score.h"
#include "src/stg21_Dunavel/Stage21.h"
#include "src/stg45_Dunavel2P/Stage45.h"
#include "src/task/Task.h"
#include "tests/support/HeadlessGame.h"
#include "tools/mksample/Stage45Files.h"

#include <stb/stb_image.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace headlessstage45 {
namespace {

namespace s45 = mksample::stage45;

// Both tests share this entry path: a second virtual pad is attached, the two-player globals are
// set, and the game runs until both player tasks exist. Teardown undoes all of it.
class HeadlessStage45Run : public odytest::HeadlessGame {
protected:
    void TearDown() override {
        // The guards cover a run that failed before the pad was attached or opened, when the
        // handle is still null or the index negative.
        if (pad2Joystick_) SDL_JoystickClose(pad2Joystick_);
        if (pad2_ >= 0) SDL_JoystickDetachVirtual(pad2_);
        HeadlessGame::TearDown();
        // These globals outlive the fixture, so values left here would reach the next test in the
        // same process.
        StageHooks = {};
        TwoPlayerMode = 0;
        SplitScreen = 0;
        PlayerCharacter[1] = 0;
    }
    // The condition never holds, so the whole count of frames runs.
    void Frames(int n) { FramesUntil([] { return false; }, n); }
    void SecondPad() {
        SDL_VirtualJoystickDesc desc = odytest::VirtualPadDesc("headless second pad");
        pad2_ = SDL_JoystickAttachVirtualEx(&desc);
        ASSERT_GE(pad2_, 0) << SDL_GetError();
        pad2Joystick_ = SDL_JoystickOpen(pad2_);
        ASSERT_NE(pad2Joystick_, nullptr);
    }
    // Amount must stay within -1 to 1: 1 gives 32767 and -1 gives -32767, while more would not fit
    // the Sint16. The update call makes SDL take in the new value.
    void Axis2(SDL_GameControllerAxis axis, float amount) {
        SDL_JoystickSetVirtualAxis(pad2Joystick_, axis, static_cast<Sint16>(32767 * amount));
        SDL_JoystickUpdate();
    }
    // The pad and the globals come before Start, so start-up already finds two players. A failed
    // ASSERT only leaves this helper, so callers wrap it in ASSERT_NO_FATAL_FAILURE.
    void EnterForTwo(bool nullDevice) {
        ASSERT_NO_FATAL_FAILURE(SecondPad());
        TwoPlayerMode = 1;
        SplitScreen = 1;
        PlayerCharacter[1] = 6;
        HeadlessControls controls;
        controls.stage = 45;
        controls.character = 6;
        controls.nullDevice = nullDevice;
        ASSERT_NO_FATAL_FAILURE(Start(controls));
        ASSERT_TRUE(FramesUntil(
            [] { return GameState == StatePlay && PlayerTaskWorks[0] && PlayerTaskWorks[1]; }, 900));
        ASSERT_EQ(CurrentModuleRecord, &Stage45Record);
    }
    int pad2_ = -1;
    SDL_Joystick* pad2Joystick_ = nullptr;
    odytest::ScopedCwd cwd_{odytest::SampleRoot()};
};

TEST_F(HeadlessStage45Run, TheMusicStartsAtItsCueAndPlayerOneRidesTheTurningPlatform) {
    ASSERT_NO_FATAL_FAILURE(EnterForTwo(true));
    ASSERT_NE(LandCurrentTable, nullptr) << "objLandTable0045";
    ASSERT_NE(StageMusicTask, nullptr);
    CreatePoseEffect2PStart();
    int phase = -1, frame = -1;
    bool started = false;
    for (int i = 0; i < 900 && !started; ++i) {
        // The pose counters are read before the step, because the frame that starts the music may
        // also advance them.
        const int seenPhase = TwoPlayerStartState, seenFrame = TwoPlayerStartCounter;
        Frames(1);
        started = MusicWork && MusicWork->musicName && std::string(MusicWork->musicName) == "btl_dn.adx";
        if (started) {
            phase = seenPhase;
            frame = seenFrame;
        }
    }
    ASSERT_TRUE(started);
    EXPECT_EQ(phase, 0);
    EXPECT_EQ(frame, 2);
    ASSERT_TRUE(FramesUntil([] { return PlayerTaskWorks[0]->mode != 54 && PlayerTaskWorks[1]->mode != 54; }, 900));

    // Player 1 stands on the platform's arm 100 out from its axis and is carried round.
    Task* kaiten = nullptr;
    // The task list is a ring, so the walk ends when next is the head again; an empty level skips
    // the loop. With several live matches the last one wins.
    for (Task* head = TaskLevelHeads[2], *t = head; t; t = t->next == head ? nullptr : t->next)
        if (!TaskIsDying(t) && t->name && std::string(t->name) == "KAITEN") kaiten = t;
    ASSERT_NE(kaiten, nullptr);
    // A full turn is 65536 units. The added 0x100 is one frame's turn at the rate counted on
    // below. A sum of 0x4000 is a quarter turn, which puts the player 100 towards negative z.
    const float arm = static_cast<float>(DnLandWorkOf(kaiten)->angle + 0x100) * 6.2831853f / 65536.0f;
    PlayerSetPosition(0, s45::KaitenX + 100.0f * std::cos(arm), 25.0f, s45::KaitenZ - 100.0f * std::sin(arm));
    // Leftover speed could carry the player off the arm.
    if (VelocityWork* v = PlayerVelocityWorks[0]) PlayerVelocityOf(v)->velocity = {0, 0, 0};
    Frames(1);
    // Here z counts positive, against the arm's minus sine, so this angle runs the other way; the
    // check compares only its size.
    auto angleOf = [] {
        const TaskWork* p = PlayerTaskWorks[0];
        return std::atan2(p->position.z - s45::KaitenZ, p->position.x - s45::KaitenX);
    };
    auto radiusOf = [] {
        const TaskWork* p = PlayerTaskWorks[0];
        return std::hypot(p->position.z - s45::KaitenZ, p->position.x - s45::KaitenX);
    };
    // Remainder later wraps the difference: from 3.0 to -2.5 is -5.5, which becomes about 0.78.
    // The expected eighth turn is 0.785, well over the limit of 0.5.
    const float startAngle = angleOf(), startRadius = radiusOf();
    Axis2(SDL_CONTROLLER_AXIS_LEFTX, 1.0f);
    const float start1 = PlayerTaskWorks[1]->position.x;
    Frames(32);
    Axis2(SDL_CONTROLLER_AXIS_LEFTX, 0.0f);
    // 32 frames of 256 angle units: an eighth of a turn.
    EXPECT_GT(std::fabs(std::remainder(angleOf() - startAngle, 6.2831853f)), 0.5f) << "carried round the axis";
    EXPECT_NEAR(radiusOf(), startRadius, 8.0f) << "at the same distance";
    EXPECT_GT(std::fabs(PlayerTaskWorks[1]->position.x - start1), 10.0f) << "player 2's pad moves it";
    // Fifteen seconds in all.
    Frames(300);
    EXPECT_EQ(CurrentModuleRecord, &Stage45Record);
}

TEST_F(HeadlessStage45Run, ThePictureShowsBothScreensOfTheArenaUnderTheSky) {
    ASSERT_NO_FATAL_FAILURE(EnterForTwo(false));
    CreatePoseEffect2PStart();
    ASSERT_TRUE(FramesUntil([] { return PlayerTaskWorks[0]->mode != 54 && PlayerTaskWorks[1]->mode != 54; }, 900));
    Frames(10);
    odytest::TempDir dir;
    const std::string path = (dir.path() / "stage45.png").string();
    // The path must be set before the frame that writes the picture.
    ScreenshotRequestPath = path;
    Frames(1);
    int w = 0, h = 0, n = 0;
    // The final 3 forces RGB, so the pixel step below holds whatever channels the file has.
    unsigned char* pixels = stbi_load(path.c_str(), &w, &h, &n, 3);
    ASSERT_NE(pixels, nullptr) << path;
    int sand[2] = {}, sky[2] = {};
    // One pixel in sixteen is sampled, so 100 hits stand for about 1600 pixels.
    for (int y = 0; y < h; y += 4)
        for (int x = 0; x < w; x += 4) {
            const unsigned char* p = pixels + 3 * (y * w + x);
            const int half = x < w / 2 ? 0 : 1;
            // The two tests cannot both hold: sand needs red above 150, sky red below 100. For
            // example 200, 160, 100 is sand and 40, 60, 100 is sky.
            if (p[0] > 150 && p[1] > 120 && p[2] < 140) ++sand[half];
            if (p[2] > p[0] + 20 && p[2] < 120) ++sky[half];
        }
    for (int s = 0; s < 2; ++s) {
        EXPECT_GT(sand[s], 100) << "the sand on screen " << s;
        EXPECT_GT(sky[s], 50) << "the sky on screen " << s;
    }
    // EXPECT failures do not stop the test, so a failing picture is kept too. The target directory
    // must exist, or copy_file throws.
    if (const char* keep = std::getenv("ODYSSA2_KEEP_PICTURES"))
        std::filesystem::copy_file(path, std::filesystem::path(keep) / "stage45.png",
                                   std::filesystem::copy_options::overwrite_existing);
    stbi_image_free(pixels);
}

} // namespace
} // namespace headlessstage45
