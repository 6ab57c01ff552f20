// The real start-up enters stage 04 from the sample tree with the lead as
// player 1 and plays a scripted round in the rain: the rolling vine and the
// sideways swinging vine throw it, the bungee vine bounces it and launches it
// upward, and a lift carries it up past the torch. On the GL device the picture
// shows the rain and the torch's flame; with two players each gets a rain of
// its own and the music waits for its cue.
#include "src/Camera/Camera.h"
#include "src/OBJECT/ObjLight.h"
#include "src/OBJECT/Object.h"
#include "src/main_gc/PadRecords.h"
#include "src/adx/Bgm.h"
#include "src/c_colli/Collision.h"
#include "src/land/Land.h"
#include "src/main_gc/Game.h"
#include "src/misc/GameGlobals.h"
#include "src/player/Player.h"
#include "src/player/PlayerCore.h"
#include "src/set/SetObject.h"
#include "src/stg03_Tolvery/Olvranu.h"
#include "src/stg04_Brumel/Stage04.h"
#include "src/task/Task.h"
#include "tests/support/HeadlessGame.h"
#include "tools/mksample/Stage04Files.h"
#include <stb/stb_image.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

namespace headlessstage04 {
namespace {

namespace s4 = mksample::stage04;

class HeadlessStage04Run : public odytest::HeadlessGame {
protected:
    void TearDown() override {
        HeadlessGame::TearDown();
        StageHooks = {};
    }
    void Frames(int n) { FramesUntil([] { return false; }, n); }
    odytest::ScopedCwd cwd_{odytest::SampleRoot()};
};

Task* FirstNamed(const char* name) {
    for (int level = 1; level <= 2; ++level) {
        Task* head = TaskLevelHeads[level];
        for (Task* t = head; t; t = t->next == head ? nullptr : t->next)
            if (!TaskIsDying(t) && t->name && std::string(t->name) == name) return t;
    }
    return nullptr;
}

// Puts player 1 so that the centre of its body shape (which the vines test) is at the point.
void BodyAt(const KwVector& point) {
    const TaskWork* w = PlayerTaskWorks[0];
    KwVector centre = {};
    ColliShapeWorldPos(w, 0, &centre);
    PlayerSetPosition(0, point.x - (centre.x - w->position.x), point.y - (centre.y - w->position.y),
                      point.z - (centre.z - w->position.z));
}

// The lead's buttons: a task at the first level, run after the frame's pad
// read and before the objects, holds them on player 1's pad.
std::uint32_t LeadButtons = 0;
void LeadPadExec(Task*) {
    PadStates[0].held |= LeadButtons;
    PadStates[0].notHeld &= ~LeadButtons;
}

KwVector PlayerAt() {
    const TaskWork* w = PlayerTaskWorks[0];
    return {w->position.x, w->position.y, w->position.z};
}

float Distance(const KwVector& a, const KwVector& b) {
    const float dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

TEST_F(HeadlessStage04Run, VinesBungeeAndLiftCarryThePlayerThroughTheRain) {
    HeadlessControls controls;
    controls.stage = 4;
    controls.nullDevice = true;
    ASSERT_NO_FATAL_FAILURE(Start(controls));
    ASSERT_TRUE(FramesUntil([] { return GameState == StatePlay && PlayerTaskWorks[0]; }, 600));
    ASSERT_EQ(CurrentModuleRecord, &BrumelRecord);
    ASSERT_NE(LandCurrentTable, nullptr) << "the sample forest";
    ASSERT_NE(BrumelRainTasks[0], nullptr) << "player 1's rain";
    EXPECT_EQ(BrumelRainTasks[1], nullptr);
    EXPECT_EQ(AmeBufferOf(BrumelRainTasks[0])->perBatch, 600) << "3000 drops in one-player play";
    EXPECT_NE(PlayerMotionTable[185].motion, nullptr) << "the vine motions are lent";
    EXPECT_NE(FirstNamed("BgExec"), nullptr);
    EXPECT_NE(BrumelObjLightTask, nullptr) << "the torch's light manager";
    Task* pad = TaskCreateWithWork(0, "LeadPad", LeadPadExec, TaskWithWork);
    ASSERT_NE(pad, nullptr);
    Frames(40);

    // The rolling vine catches the player at its tip, carries it half round and throws it.
    Task* roll = FirstNamed("ROLTUTA");
    ASSERT_NE(roll, nullptr);
    RolVineWork* rv = RolVineWorkOf(roll);
    ASSERT_NE(rv, nullptr);
    BodyAt(rv->tip);
    ASSERT_TRUE(FramesUntil([rv] { return rv->catchTimer < 0; }, 5)) << "caught at the tip";
    ASSERT_TRUE(FramesUntil([rv] { return rv->catchTimer >= 0; }, 400)) << "let go after half a turn";
    EXPECT_GT(rv->turned, rv->release);
    KwVector from = PlayerAt();
    Frames(10);
    EXPECT_GT(Distance(PlayerAt(), from), 5.0f) << "flung away from the vine";

    // The sideways arm catches the player at its end, swings it round and throws it.
    Frames(60);
    Task* yoko = FirstNamed("YOKOTUTA");
    ASSERT_NE(yoko, nullptr);
    SwingVineWork* sv = SwingVineWorkOf(yoko);
    ASSERT_NE(sv, nullptr);
    BodyAt(sv->grab);
    ASSERT_TRUE(FramesUntil([sv] { return sv->state < 0; }, 5)) << "grabbed the arm's end";
    ASSERT_TRUE(FramesUntil([sv] { return sv->state >= 0; }, 200)) << "thrown";
    EXPECT_GT(sv->swing, SwingVineRelease);
    from = PlayerAt();
    Frames(10);
    EXPECT_GT(Distance(PlayerAt(), from), 20.0f) << "thrown clear of the arm";

    // The bungee vine drops with the player, bounces it three times and, at the
    // lead's button near the top of the third bounce, throws it upward.
    Task* bungee = FirstNamed("BANGIETUTA");
    ASSERT_NE(bungee, nullptr);
    BangieWork* bv = BangieWorkOf(bungee);
    ASSERT_NE(bv, nullptr);
    BodyAt(bv->tip);
    ASSERT_TRUE(FramesUntil([bv] { return bv->catchTimer < 0; }, 5)) << "caught at the tip";
    int bounces = 0;
    float lowest = PlayerAt().y, lastSpeed = bv->speed;
    ASSERT_TRUE(FramesUntil([&] {
        if (lastSpeed < 0.0f && bv->speed >= 0.0f) ++bounces;  // turned down again at the top
        lastSpeed = bv->speed;
        lowest = std::min(lowest, PlayerAt().y);
        if (bounces >= 3) LeadButtons = PadA;
        return bv->catchTimer >= 0;
    }, 1500)) << "launched";
    LeadButtons = 0;
    EXPECT_EQ(bounces, 3) << "three bounces before the throw";
    EXPECT_GE(bungee->work->timer, 1) << "the first bottom hit";
    EXPECT_LT(lowest, s4::BangieY + 10.0f) << "down to the full length";
    const float released = PlayerAt().y;
    float top = released;
    FramesUntil([&] {
        top = std::max(top, PlayerAt().y);
        return false;
    }, 40);
    EXPECT_GT(top, released + 5.0f) << "thrown upward";

    // The lift carries the player up past the torch, which lights it.
    PlayerSetRotation(0, 0, static_cast<Angle>(PlayerTaskWorks[0]->rotation[1]), 0);
    PlayerSetPosition(0, s4::LiftX, 40.0f, s4::LiftZ);
    ASSERT_TRUE(FramesUntil([] { return FirstNamed("OLVRANU") != nullptr && FirstNamed("RUSMATU") != nullptr; }, 30));
    Task* lift = FirstNamed("OLVRANU");
    ASSERT_TRUE(FramesUntil([lift] { return OlvranuOffset(lift) < 5.0f; }, 400)) << "the lift comes down";
    PlayerSetPosition(0, s4::LiftX, OlvranuOffset(lift) + 2.0f, s4::LiftZ);
    Frames(1);
    EXPECT_GT(EfObjLightCount(0), 0) << "the torch lights the player beside it";
    float highest = PlayerAt().y;
    FramesUntil([&] {
        highest = std::max(highest, PlayerAt().y);
        return false;
    }, 330);
    EXPECT_GT(highest, s4::TorchY + RusmatuFlameHeight) << "carried past the flame";
    EXPECT_GT(highest, 150.0f) << "most of the lift's travel of 200";
    EXPECT_NE(BrumelRainTasks[0], nullptr) << "still raining";
    TaskFree(pad);
}

// On the GL device, beside the torch: the rain's streaks and the torch's flame
// show against the grey sky, the player stands on the forest floor.
TEST_F(HeadlessStage04Run, ThePictureShowsTheRainAndTheTorch) {
    HeadlessControls controls;
    controls.stage = 4;
    ASSERT_NO_FATAL_FAILURE(Start(controls));
    ASSERT_TRUE(FramesUntil([] { return GameState == StatePlay && PlayerTaskWorks[0]; }, 600));
    // The player stands 100 before the torch as the camera looks, so the
    // torch stands beyond it (the camera settles behind the player).
    Frames(30);
    for (int i = 0; i < 4; ++i) {
        const CameraView* view = CameraViews[0];
        ASSERT_NE(view, nullptr);
        const float dx = s4::TorchX - view->pos.x, dz = s4::TorchZ - view->pos.z, d = std::sqrt(dx * dx + dz * dz);
        ASSERT_GT(d, 1.0f);
        PlayerSetPosition(0, s4::TorchX - dx / d * 100.0f, 2.0f, s4::TorchZ - dz / d * 100.0f);
        Frames(30);
    }
    odytest::TempDir dir;
    const std::string path = (dir.path() / "stage04.png").string();
    ScreenshotRequestPath = path;
    Frames(1);
    int w = 0, h = 0, n = 0;
    unsigned char* pixels = stbi_load(path.c_str(), &w, &h, &n, 3);
    ASSERT_NE(pixels, nullptr) << path;
    std::vector<unsigned char> shot(pixels, pixels + 3 * w * h);
    stbi_image_free(pixels);
    if (const char* keep = std::getenv("ODYSSA2_KEEP_PICTURES"))
        std::filesystem::copy_file(path, std::filesystem::path(keep) / "stage04.png",
                                   std::filesystem::copy_options::overwrite_existing);
    ASSERT_NE(FirstNamed("RUSMATU"), nullptr) << "the torch is placed";
    auto at = [&](int x, int y) {
        const unsigned char* p = shot.data() + 3 * (y * w + x);
        return std::vector<int>{p[0], p[1], p[2]};
    };
    // Away from the HUD: the flame above the torch's post, whose orange is
    // added light (source alpha onto the scene), so against the grey sky it
    // burns brighter than the sky in every channel with red and green
    // saturated; the rain's streaks (blue above green over the green floor)
    // and the grey sky.
    int flame = 0, streaks = 0, floor = 0;
    for (int y = 0; y < h / 2; ++y)
        for (int x = w / 3; x < w * 58 / 100; ++x) {
            const auto c = at(x, y);
            if (c[0] > 245 && c[1] > 245 && c[2] > 230) ++flame;
        }
    for (int y = h / 5; y < h * 17 / 20; ++y)
        for (int x = w / 6; x < w * 5 / 6; ++x) {
            const auto c = at(x, y);
            if (c[2] > c[1] + 20 && c[2] > c[0] + 20) ++streaks;
            if (c[1] > c[0] + 10 && c[1] > c[2] + 10) ++floor;
        }
    EXPECT_GT(flame, 10) << "the torch's flame";
    EXPECT_GT(streaks, 50) << "the rain's streaks";
    EXPECT_GT(floor, w * h / 10) << "the forest floor";
    // The sky right of the torch, clear of the lift beside it, which rides up
    // and down with the global frame counter (a run after other tests finds it
    // elsewhere); most of the patch is light, rain streaks cross the rest.
    int skyLight = 0, skyPatch = 0;
    for (int y = h / 5; y < h / 4; ++y)
        for (int x = w * 3 / 4; x < w * 15 / 16; ++x, ++skyPatch) {
            const auto c = at(x, y);
            if (c[0] + c[1] + c[2] > 3 * 120) ++skyLight;
        }
    EXPECT_GT(skyLight, skyPatch * 3 / 4) << "the light rain sky";
    EXPECT_NE(at(w / 2, h * 6 / 10), at(w * 7 / 8, h * 3 / 4)) << "the player stands out of the floor";
}

// Two players: a rain of 300 drops each, no music at the start; the music task
// starts "btl_bu.adx" at frame 10 of the start poses' step kind 1.
class HeadlessStage04TwoPlayers : public HeadlessStage04Run {
protected:
    void TearDown() override {
        HeadlessStage04Run::TearDown();
        TwoPlayerMode = 0;
        SplitScreen = 0;
        PlayerCharacter[1] = 0;
    }
};

TEST_F(HeadlessStage04TwoPlayers, EachPlayerHasItsRainAndTheMusicStartsAtFrame10) {
    TwoPlayerMode = 1;
    SplitScreen = 1;
    PlayerCharacter[1] = 1;
    HeadlessControls controls;
    controls.stage = 4;
    controls.nullDevice = true;
    ASSERT_NO_FATAL_FAILURE(Start(controls));
    struct Seen {
        int phase = -1, frame = -1;
        int lastPhase = -1, lastFrame = -1;
    } seen;
    auto playing = [] { return MusicWork && MusicWork->musicName && std::string(MusicWork->musicName) == BrumelBattleMusic; };
    watch_ = [&] {
        if (seen.phase < 0 && playing()) {
            seen.phase = seen.lastPhase;
            seen.frame = seen.lastFrame;
        }
        seen.lastPhase = TwoPlayerStartState;
        seen.lastFrame = TwoPlayerStartCounter;
    };
    ASSERT_TRUE(FramesUntil([] { return GameState == StatePlay && PlayerTaskWorks[1]; }, 600));
    ASSERT_EQ(CurrentModuleRecord, &BrumelRecord);
    EXPECT_FALSE(playing()) << "silent through the fade-in";
    for (Task* rain : BrumelRainTasks) {
        ASSERT_NE(rain, nullptr);
        EXPECT_EQ(AmeBufferOf(rain)->perBatch, 60) << "300 drops each in two-player play";
    }
    EXPECT_NE(BrumelRainTasks[0]->work->id, BrumelRainTasks[1]->work->id) << "one for each screen";
    CreatePoseEffect2PStart();
    ASSERT_NE(StageMusicTask, nullptr) << "the music task";
    FramesUntil([&] { return seen.phase >= 0; }, 900);
    watch_ = nullptr;
    EXPECT_EQ(seen.phase, BrumelMusicStepKind);
    EXPECT_EQ(seen.frame, BrumelMusicStepFrame);
}

} // namespace
} // namespace headlessstage04
