// The real start-up enters stage 26, the guarded base, with the rival
// treasure hunter as player 1 and plays the stealth round: a guard's beam
// finds him, the radar turns red, the guard raises the alarm and the eyes'
// beams hurt him; after the guard's blind spell he waits in a dark box on the
// guards' loop, takes the hiding stand and a guard flies over him blind; then
// he dives into the wide basin, where the underwater fog and the flecks come.
// On the GL device the picture of the chase shows the radar's red over him
// and the base.
#include "src/stg26_Nestrun/Stage26.h"

#include "graphics/kw/KwLibrary.h"
#include "src/Camera/Camera.h"
#include "src/OBJECT/Object.h"
#include "src/OBJECT/StageHuntObjects.h"
#include "src/figure/grumbols/Grumbols.h"
#include "src/land/Land.h"
#include "src/main_gc/Game.h"
#include "src/misc/GameGlobals.h"
#include "src/player/Player.h"
#include "src/player/PlayerCore.h"
#include "src/score/Score.h"
#include "src/task/Task.h"
#include "tests/support/HeadlessGame.h"
#include "tools/mksample/Stage26Files.h"

#include <stb/stb_image.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace headlessstage26 {
namespace {

namespace s26 = mksample::stage26;

class HeadlessStage26Run : public odytest::HeadlessGame {
protected:
    void TearDown() override {
        HeadlessGame::TearDown();
        StageHooks = {};
    }
    void Frames(int n) { FramesUntil([] { return false; }, n); }
    static void Put(float x, float y, float z) {
        PlayerSetPosition(0, x, y, z);
        if (VelocityWork* v = PlayerVelocityWorks[0]) PlayerVelocityOf(v)->velocity = {0, 0, 0};
        if (CharacterWork* cw = PlayerCharacterWorks[0]) cw->localVelocity = {0, 0, 0};
    }
    // Player 1 on the guards' loop, `ahead` points in front of guard g.
    static void PutAhead(int g, int ahead) {
        const StagePath* path = RobotPatrolPath();
        const int n = path->count - 1;
        const int i = ((RobotTable[g]->pathPoint - ahead) % n + n) % n;
        Put(path->points[i][0], s26::FloorY + 2.0f, path->points[i][2]);
    }
    void Enter(bool nullDevice) {
        HeadlessControls controls;
        controls.stage = 26;
        controls.character = 5;
        controls.nullDevice = nullDevice;
        ASSERT_NO_FATAL_FAILURE(Start(controls));
        ASSERT_TRUE(FramesUntil([] { return GameState == StatePlay && PlayerTaskWorks[0] && RobotTable[0] && RobotTable[1]; }, 600));
        ASSERT_EQ(CurrentModuleRecord, &Stage26Record);
        ASSERT_EQ(PlayerCharacterWorks[0]->characterId, 5);
    }
    static int GuardIn(int state) {
        for (int g = 0; g < 2; ++g)
            if (RobotTable[g] && RobotTable[g]->state == state) return g;
        return -1;
    }
    std::vector<unsigned char> Picture(const char* name, int* w, int* h) {
        odytest::TempDir dir;
        const std::string path = (dir.path() / name).string();
        ScreenshotRequestPath = path;
        Frames(1);
        int n = 0;
        unsigned char* pixels = stbi_load(path.c_str(), w, h, &n, 3);
        std::vector<unsigned char> out;
        if (!pixels) return out;
        out.assign(pixels, pixels + 3 * (*w) * (*h));
        stbi_image_free(pixels);
        if (const char* keep = std::getenv("ODYSSA2_KEEP_PICTURES"))
            std::filesystem::copy_file(path, std::filesystem::path(keep) / name,
                                       std::filesystem::copy_options::overwrite_existing);
        return out;
    }
    // Mean red over green of the picture's middle (below the counters).
    static double RedOverGreen(const std::vector<unsigned char>& p, int w, int h) {
        double sum = 0.0;
        long n = 0;
        for (int y = h / 4; y < h * 3 / 4; y += 2)
            for (int x = 0; x < w; x += 3, ++n) sum += static_cast<double>(p[3 * (y * w + x)]) - p[3 * (y * w + x) + 1];
        return n ? sum / static_cast<double>(n) : 0.0;
    }
    odytest::ScopedCwd cwd_{odytest::SampleRoot()};
};

TEST_F(HeadlessStage26Run, TheHunterIsSpottedHuntedByEyesHidesInTheDarkAndDives) {
    ASSERT_NO_FATAL_FAILURE(Enter(true));
    ASSERT_NE(FogRaderTask, nullptr);
    ASSERT_NE(NestrunDebrisTask, nullptr);
    ASSERT_NE(CurrentHintFile, nullptr) << "eh0026";
    EXPECT_EQ(StageHooks.stageQuery, &NestrunHookHidingLight);
    EXPECT_LE(RobotTable[0]->pathPoint, 120) << "guard 0 starts at point 120 and patrols down";
    EXPECT_GT(RobotTable[0]->pathPoint, 100);
    Rings[0] = 30;

    // Caught in a beam: the guard watches and the radar turns red.
    PutAhead(0, 14);
    ASSERT_TRUE(FramesUntil([] { return GuardIn(2) >= 0; }, 240)) << "a beam found him";
    const int g = GuardIn(2);
    Frames(2);
    EXPECT_EQ(RadarColour, 0xA02010u);
    EXPECT_EQ(RadarOn, 1);
    // Kept in the beam for 150 updates: the alarm and its eyes.
    ASSERT_TRUE(FramesUntil([g] { return RobotTable[g]->state == 3; }, 200));
    EXPECT_EQ(NestrunAlarm, 1);
    Frames(1);
    EXPECT_GT(NestrunLiveEyes, 0) << "the eyes came";
    const int ringsBefore = Rings[0];
    ASSERT_TRUE(FramesUntil([] { return NestrunLiveEyes == 0; }, 200)) << "the eyes fired and left";
    EXPECT_LT(Rings[0], ringsBefore) << "an eye's beam hurt him";
    Frames(2);
    EXPECT_EQ(RobotTable[g]->state, 1);
    EXPECT_GT(RobotTable[g]->cooldown, 500);
    EXPECT_EQ(NestrunAlarm, 0);

    // He waits out the blind spell far from the loop.
    Put(-750.0f, s26::FloorY + 2.0f, 1300.0f);
    ASSERT_TRUE(FramesUntil([g] { return RobotTable[g]->cooldown == 0; }, 900));

    // In the dark box on the loop: hidden one update after the volume noted
    // him, in the dark light, in the hiding stand; a guard flies over blind.
    Put(s26::DarkX, s26::FloorY + 2.0f, s26::DarkZ);
    ASSERT_TRUE(FramesUntil([] { return NestrunPlayerHidden() == 1; }, 10));
    EXPECT_EQ(LightPlayer[0], NestrunDarkLight);
    Frames(5);
    EXPECT_EQ(PlayerCharacterWorks[0]->motion.requestedRow, 216) << "the hiding stand";
    bool passed = false, spotted = false;
    for (int i = 0; i < 2000 && !passed; ++i) {
        Frames(1);
        Put(s26::DarkX, s26::FloorY + 2.0f, s26::DarkZ);
        for (int k = 0; k < 2; ++k) {
            const float dx = RobotPositions[k].x - s26::DarkX, dz = RobotPositions[k].z - s26::DarkZ;
            if (dx * dx + dz * dz < 20.0f * 20.0f) passed = true;
            if (RobotTable[k]->state >= 2) spotted = true;
        }
    }
    EXPECT_TRUE(passed) << "a guard flew over the box";
    EXPECT_FALSE(spotted) << "and saw no one";

    // Out of the box the light comes back; into the wide basin.
    Put(0.0f, s26::FloorY + 30.0f, 120.0f);
    Frames(4);
    EXPECT_NE(LightPlayer[0], NestrunDarkLight);
    ASSERT_TRUE(FramesUntil([] { return NestrunDebrisTask && NestrunDebrisTask->work->mode == 0; }, 300))
        << "the camera went under the water";
    EXPECT_LT(PlayerTaskWorks[0]->position.y, 10.0f);
    EXPECT_EQ(kwFogSettings().lock, 0);

    // The end takes its hooks back and leaves fog changes free.
    StageEndRequest = EndGameOver;
    ASSERT_TRUE(FramesUntil([] { return CurrentModuleRecord != &Stage26Record || NestrunDebrisTask == nullptr; }, 900));
    ASSERT_TRUE(FramesUntil([] { return NestrunDebrisTask == nullptr && NestrunHuntHints == nullptr; }, 300));
    EXPECT_EQ(StageHooks.stageQuery, nullptr);
    EXPECT_EQ(kwFogSettings().lock, 0);
}

TEST_F(HeadlessStage26Run, TheChaseTintsTheScreenRed) {
    ASSERT_NO_FATAL_FAILURE(Enter(false));
    // Far from the guards: no tint.
    Put(-750.0f, s26::FloorY + 2.0f, -600.0f);
    ASSERT_TRUE(FramesUntil([] { return RadarOn == 0; }, 240)) << "the radar's pulse dies away";
    int w = 0, h = 0;
    Put(-100.0f, s26::FloorY + 2.0f, -40.0f);
    Frames(2);
    const std::vector<unsigned char> calm = Picture("stage26_calm.png", &w, &h);
    ASSERT_FALSE(calm.empty());
    PutAhead(0, 14);
    ASSERT_TRUE(FramesUntil([] { return GuardIn(2) >= 0; }, 240));
    // The pulse at its height.
    ASSERT_TRUE(FramesUntil([] { return FogRaderTask && FogRaderTask->work->timer >= 56; }, 60));
    const std::vector<unsigned char> chase = Picture("stage26_chase.png", &w, &h);
    ASSERT_FALSE(chase.empty());
    EXPECT_GT(RedOverGreen(chase, w, h), RedOverGreen(calm, w, h) + 6.0);

    // Into the wide basin: the water's green-blue fog.
    Put(0.0f, s26::FloorY + 30.0f, 120.0f);
    ASSERT_TRUE(FramesUntil([] { return NestrunDebrisTask && NestrunDebrisTask->work->mode == 0; }, 300));
    Frames(20);
    const std::vector<unsigned char> basin = Picture("stage26_basin.png", &w, &h);
    ASSERT_FALSE(basin.empty());
    EXPECT_LT(RedOverGreen(basin, w, h), -20.0) << "the fog is green-blue";
}

} // namespace
} // namespace headlessstage26
