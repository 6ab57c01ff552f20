// The real start-up enters stage 11 from the sample tree with the lead as player
// 1 and plays a scripted round: a security shutter drops in front of him and
// four hits on its locks blow it out; breaking the alarm shutter starts the
// siren and the turning warning lights; in the silo bay the large shutters
// close under the camera cut, a hit on the silo's release part sends the
// missile through the large shutter; an elevator carries him up. On the GL
// device the picture shows the player, his lamp and the red alarm light.
#include "src/OBJECT/Object.h"
#include "src/OBJECT/StageGimmicks.h"
#include "src/main_gc/Game.h"
#include "src/misc/GameGlobals.h"
#include "src/player/Player.h"
#include "src/player/PlayerCore.h"
#include "src/score/Score.h"
#include "src/stg11_Stockane/Stage11.h"
#include "src/stg55/LightBomb.h"
#include "src/task/Task.h"
#include "tests/support/HeadlessGame.h"
#include "tools/mksample/Stage11Files.h"

#include <stb/stb_image.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace headlessstage11 {
namespace {

namespace s11 = mksample::stage11;

class HeadlessStage11Run : public odytest::HeadlessGame {
protected:
    void TearDown() override {
        HeadlessGame::TearDown();
        StageHooks = {};
    }
    void Frames(int n) { FramesUntil([] { return false; }, n); }
    // The player stands at the point facing along +x (0) or -x (0x8000).
    void Stand(float x, float y, float z, std::int32_t yaw = 0) {
        PlayerSetPosition(0, x, y, z);
        PlayerTaskWorks[0]->rotation[1] = yaw;
        if (auto* v = PlayerVelocityOf(PlayerVelocityWorks[0])) v->angles[1] = yaw;
    }
    // Attacks from in front of the shutter until it is broken (or the tries run out).
    bool BreakLocks(Task* shutter, int tries) {
        for (int i = 0; i < tries && shutter->work->mode != 4; ++i) {
            Stand(shutter->work->position.x - 30.0f, 2.0f, shutter->work->position.z + (i % 2 ? 12.0f : -12.0f));
            Tap(SDL_CONTROLLER_BUTTON_B);
            Frames(4);
        }
        return shutter->work->mode == 4;
    }
    odytest::ScopedCwd cwd_{odytest::SampleRoot()};
};

Task* Named(const char* name, float x, float z) {
    Task* head = TaskLevelHeads[2];
    for (Task* t = head; t; t = t->next == head ? nullptr : t->next)
        if (!TaskIsDying(t) && t->name && std::string(t->name) == name && t->work &&
            std::fabs(t->work->position.x - x) < 1.0f && std::fabs(t->work->position.z - z) < 1.0f)
            return t;
    return nullptr;
}

Task* FirstNamed(const char* name) {
    Task* head = TaskLevelHeads[2];
    for (Task* t = head; t; t = t->next == head ? nullptr : t->next)
        if (!TaskIsDying(t) && t->name && std::string(t->name) == name) return t;
    return nullptr;
}

TEST_F(HeadlessStage11Run, ShuttersAlarmLargeShuttersMissileAndElevator) {
    HeadlessControls controls;
    controls.stage = 11;
    controls.nullDevice = true;
    ASSERT_NO_FATAL_FAILURE(Start(controls));
    ASSERT_TRUE(FramesUntil([] { return GameState == StatePlay && PlayerTaskWorks[0]; }, 600));
    ASSERT_EQ(CurrentModuleRecord, &Stage11Record);
    ASSERT_NE(LandCurrentTable, nullptr) << "the sample land";
    ASSERT_NE(StockaneBgTask, nullptr) << "the background task with the head lamp";
    EXPECT_EQ(StockaneSpecialLighting, 1u);

    // A shutter drops when the player comes near, then slams shut.
    Task* first = Named("SHELTV", s11::FirstShutterX, 0.0f);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->work->mode, 0);
    Stand(s11::FirstShutterX - 80.0f, 2.0f, 0.0f);
    ASSERT_TRUE(FramesUntil([first] { return first->work->mode == 3; }, 200)) << "shut";
    Frames(30);
    const std::uint32_t score = Score;
    ASSERT_TRUE(BreakLocks(first, 200)) << "the four locks broke; mask " << int(first->work->subMode);
    EXPECT_GE(Score, score + 20u);

    // The alarm shutter (group 0, kind 1) starts the alarm of zone A.
    Task* alarm = Named("SHELTV", s11::AlarmShutterX, 0.0f);
    ASSERT_NE(alarm, nullptr);
    Stand(s11::AlarmShutterX - 80.0f, 2.0f, 0.0f);
    ASSERT_TRUE(FramesUntil([alarm] { return alarm->work->mode == 3; }, 200));
    Frames(30);
    EXPECT_FALSE(StockaneAlarmSounding(*ShutterFlagsWord()));
    ASSERT_TRUE(BreakLocks(alarm, 200));
    Frames(2);
    EXPECT_TRUE(StockaneAlarmSounding(*ShutterFlagsWord())) << "the siren sounds";
    EXPECT_TRUE((*ShutterFlagsWord() >> 1) & 1u) << "group 0's voice played";

    // The silo bay: the large shutters close all together under the camera cut.
    Stand(s11::LargeX - 300.0f, s11::BayY + 2.0f, s11::LargeZ);
    ASSERT_TRUE(FramesUntil([] { return FirstNamed("LSHELTV") && FirstNamed("MISSILE"); }, 60));
    Frames(2);
    Task* large = FirstNamed("LSHELTV");
    Task* largeH = FirstNamed("LSHELTH");
    Task* silo = FirstNamed("MISSILE");
    ASSERT_TRUE(large && largeH && silo);
    EXPECT_EQ(silo->work->mode, 3) << "armed: a shutter of its id stands open";
    Stand(s11::LargeX - 80.0f, s11::BayY + 2.0f, s11::LargeZ);
    ASSERT_TRUE(FramesUntil([large] { return large->work->mode == 1; }, 30));
    Frames(1);
    EXPECT_NE(largeH->work->mode, 0) << "the other large shutter closes too";
    EXPECT_EQ(ShutterCameraHandle, large);
    EXPECT_EQ(PlayerControl[0], 0) << "the camera cut takes the control";
    ASSERT_TRUE(FramesUntil([] { return PlayerControl[0] == 1; }, 200)) << "and gives it back after 161 frames";
    ASSERT_TRUE(FramesUntil([large] { return large->work->mode == 3; }, 200));
    ASSERT_TRUE(FramesUntil([silo] { return silo->work->mode == 5; }, 400)) << "the missile rose";
    // A hit on the release part by the hatch sends it off.
    const KwVector release = StockaneFramePoint(silo->work, {-14.7f, 19.7f, 34.6f});
    for (int i = 0; i < 120 && silo->work->mode == 5; ++i) {
        Stand(release.x - 25.0f, s11::BayY + 2.0f, release.z);
        Tap(SDL_CONTROLLER_BUTTON_B);
        Frames(3);
    }
    ASSERT_GE(silo->work->mode, 6) << "the release part was hit";
    bool bomb = false;
    watch_ = [&] { bomb = bomb || !LightBombSlotFree(3) || !LightBombSlotFree(4); };
    ASSERT_TRUE(FramesUntil([silo] { return silo->work->mode == 7; }, 600)) << "the missile exploded";
    ASSERT_TRUE(FramesUntil([large] { return large->work->mode == 4; }, 60)) << "the blast blew it open";
    watch_ = nullptr;
    EXPECT_TRUE(bomb) << "the blast left a light bomb";

    // The elevator carries the player up by the bridge.
    Stand(s11::ElvX - 100.0f, 2.0f, s11::ElvZ);
    ASSERT_TRUE(FramesUntil([] { return FirstNamed("ELV") != nullptr; }, 60));
    Task* elv = FirstNamed("ELV");
    Frames(2);
    Stand(s11::ElvX, 2.0f, s11::ElvZ);
    ASSERT_TRUE(FramesUntil([elv] { return elv->work->subMode == 1; }, 200)) << "the ride starts";
    ASSERT_TRUE(FramesUntil([elv] { return elv->work->mode == 2; }, 600)) << "the elevator arrives";
    EXPECT_NEAR(PlayerTaskWorks[0]->position.y, s11::ElvRise, 3.0f) << "carried up";
}

// On the GL device: the lead stands in the dark corridor, lit by his head
// lamp; once the alarm sounds its red lights sweep the corridor around him.
TEST_F(HeadlessStage11Run, ThePictureShowsThePlayerHisLampAndTheRedAlarmLight) {
    HeadlessControls controls;
    controls.stage = 11;
    ASSERT_NO_FATAL_FAILURE(Start(controls));
    ASSERT_TRUE(FramesUntil([] { return GameState == StatePlay && PlayerTaskWorks[0]; }, 600));
    Frames(10);
    odytest::TempDir dir;
    struct Counts {
        int red = 0, player = 0, lamp = 0;
    };
    const auto shot = [&](const std::string& name) {
        const std::string path = (dir.path() / name).string();
        ScreenshotRequestPath = path;
        Frames(1);
        Counts c;
        int w = 0, h = 0, n = 0;
        unsigned char* pixels = stbi_load(path.c_str(), &w, &h, &n, 3);
        EXPECT_NE(pixels, nullptr) << path;
        if (!pixels) return std::make_pair(c, path);
        for (int y = h / 8; y < h; y += 4)
            for (int x = 0; x < w; x += 4) {
                const unsigned char* p = pixels + 3 * (y * w + x);
                const bool middle = x > w / 3 && x < 2 * w / 3 && y > h / 2;
                // The player in the lower middle: a dark red body.
                if (middle && p[0] > 40 && p[0] > p[1] + 25 && p[0] > p[2] + 25) ++c.player;
                // The red light on the walls and floor around him.
                if (!middle && p[0] > 70 && p[0] > p[1] + 45 && p[0] > p[2] + 10) ++c.red;
                // The lamp's pool on the floor below the middle.
                if (middle && p[0] > 60 && std::abs(p[0] - p[2]) < 25 && std::abs(p[1] - p[2]) < 25) ++c.lamp;
            }
        stbi_image_free(pixels);
        return std::make_pair(c, path);
    };
    const Counts quiet = shot("stage11_quiet.png").first;
    EXPECT_GT(quiet.player, 40) << "the player";
    EXPECT_GT(quiet.lamp, 40) << "the lamp's pool ahead of him";
    ShutManSet(ShutBitZoneAOn);
    Frames(20);
    int best = -1;
    std::string bestPath;
    for (int i = 0; i < 4; ++i) {
        const auto [c, path] = shot("stage11_alarm" + std::to_string(i) + ".png");
        if (c.red > best) {
            best = c.red;
            bestPath = path;
        }
        Frames(10);
    }
    EXPECT_GT(best, quiet.red + 100) << "the alarm's red light; without it " << quiet.red;
    if (const char* keep = std::getenv("ODYSSA2_KEEP_PICTURES"))
        std::filesystem::copy_file(bestPath, std::filesystem::path(keep) / "stage11.png",
                                   std::filesystem::copy_options::overwrite_existing);
}

} // namespace
} // namespace headlessstage11
