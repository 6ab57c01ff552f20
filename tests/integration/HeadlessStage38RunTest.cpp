// The real start-up enters stage 38 (Bastrel, the treasure hunt in the
// flooded base) from the sample tree with the hunter the game gives the
// stage. The scripted hunter starts on the bottom of the water (the lower fog
// and the drifting debris), climbs onto the deck (the upper fog, no debris)
// and dives back, runs into switch 1 (the camera cuts to the fence, his input
// held, and the fence opens), and rides a stream along the deep basin (it
// carries him) and an upstream. On the GL device the picture under the water shows
// him among the rising light shafts.
#include "src/Camera/Camera.h"
#include "src/c_colli/Collision.h"
#include "src/OBJECT/FogTask.h"
#include "src/OBJECT/Object.h"
#include "src/land/Land.h"
#include "src/main_gc/Game.h"
#include "src/misc/GameGlobals.h"
#include "src/player/Player.h"
#include "src/player/PlayerCore.h"
#include "src/score/Score.h"
#include "src/stg38_BastrelGrumbols/Stage38.h"
#include "src/task/Task.h"
#include "tests/support/HeadlessGame.h"
#include "src/stg18_Saltmere/Stage18.h"
#include <algorithm>

#include <stb/stb_image.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace headlessstage38 {
namespace {

Task* FirstWithExec(TaskFunc exec) {
    Task* head = TaskLevelHeads[2];
    for (Task* t = head; t; t = t->next == head ? nullptr : t->next)
        if (!TaskIsDying(t) && t->exec == exec) return t;
    return nullptr;
}

class HeadlessStage38Run : public odytest::HeadlessGame {
protected:
    void TearDown() override {
        HeadlessGame::TearDown();
        StageHooks = {};
        LandBlockMask[0] = LandBlockMask[1] = 0xFFFFFFFFu;
        StageNumber = 0;
        FogCurrent = {};
    }
    void Frames(int n) { FramesUntil([] { return false; }, n); }
    static void Still() {
        if (auto* v = PlayerVelocityOf(PlayerVelocityWorks[0])) v->velocity = {0.0f, 0.0f, 0.0f};
        if (CharacterWork* cw = PlayerCharacterWorks[0]) cw->localVelocity = {0, 0, 0};
    }
    void Enter(bool nullDevice) {
        HeadlessControls controls;
        controls.stage = 38;
        controls.nullDevice = nullDevice;
        ASSERT_NO_FATAL_FAILURE(Start(controls));
        ASSERT_TRUE(FramesUntil([] { return GameState == StatePlay && PlayerTaskWorks[0]; }, 600));
        ASSERT_EQ(CurrentModuleRecord, &Stage38Record);
    }
    // Across the levels in two moves, the first along the level he is on and
    // the second straight up or down.
    void Place(float x, float y, float z) {
        if (const TaskWork* p = PlayerTaskWorks[0]) {
            PlayerSetPosition(0, x, p->position.y, z);
            Still();
            Frames(1);
        }
        PlayerSetPosition(0, x, y, z);
        Still();
    }
    // Straight up or down over where he stands.
    void Lift(float y) {
        const TaskWork* p = PlayerTaskWorks[0];
        PlayerSetPosition(0, p->position.x, y, p->position.z);
        Still();
    }
    static std::uint8_t DebrisMode() { return Stage38Debris && Stage38Debris->work ? Stage38Debris->work->mode : 255; }
    odytest::ScopedCwd cwd_{odytest::SampleRoot()};
};

TEST_F(HeadlessStage38Run, TheHunterOpensAFenceCrossesTheSurfaceAndRidesTheCurrents) {
    ASSERT_NO_FATAL_FAILURE(Enter(true));
    EXPECT_EQ(PlayerCharacter[0], 4) << "the treasure hunt";
    ASSERT_NE(LandCurrentTable, nullptr) << "objLandTable0038 from the sample data library";
    Frames(3);
    ASSERT_NE(Stage38Fences[0], nullptr);
    ASSERT_NE(Stage38Fences[1], nullptr);
    ASSERT_NE(Stage38Debris, nullptr) << "stage 07's debris";
    ASSERT_NE(FogManagerTask, nullptr) << "made by the hook's second update";

    // On the bottom of the water: the lower fog and the debris.
    Frames(30);
    EXPECT_EQ(Stage38Mask, 0x2u);
    EXPECT_EQ(Stage38FogZone, 1);
    EXPECT_EQ(FogCurrent.a, &Stage38FogLower);
    EXPECT_EQ(DebrisMode(), 0);

    // Up onto the deck over him: the upper fog, the debris hidden; and back down.
    const float x = PlayerTaskWorks[0]->position.x, z = PlayerTaskWorks[0]->position.z;
    Lift(642.0f);
    EXPECT_TRUE(FramesUntil([] { return Stage38FogZone == 2; }, 300)) << "camera at " << CameraViews[0]->pos.y;
    EXPECT_EQ(FogCurrent.a, &Stage38FogUpper);
    EXPECT_EQ(DebrisMode(), 1);
    // Off the deck's edge and down to the passage under it, then back to the start.
    Place(0.0f, 285.0f, -130.0f);
    EXPECT_TRUE(FramesUntil([] { return Stage38FogZone == 1; }, 300)) << "camera at " << CameraViews[0]->pos.y;
    EXPECT_EQ(FogCurrent.a, &Stage38FogLower);
    EXPECT_EQ(DebrisMode(), 0);
    Place(x, 2.0f, z);
    Frames(30);

    // He runs into switch 1 ahead of him: the cut to fence 1, his input held,
    // then the open fence and the camera given back.
    Axis(SDL_CONTROLLER_AXIS_LEFTY, -1.0f);
    const bool cut = FramesUntil([] { return Stage38Fences[0]->work->subMode == FenceCut; }, 240);
    Axis(SDL_CONTROLLER_AXIS_LEFTY, 0.0f);
    ASSERT_TRUE(cut) << "switch 1 pressed; the hunter at " << PlayerTaskWorks[0]->position.x << " "
                     << PlayerTaskWorks[0]->position.z;
    EXPECT_EQ(PlayerControl[0], 0);
    EXPECT_EQ(CameraGetMode(0, CameraTopLevel(0)), static_cast<std::uint32_t>(CamEasySet));
    EXPECT_TRUE(FramesUntil([] { return Stage38Fences[0]->work->subMode == FenceOpen; }, 130));
    EXPECT_EQ(PlayerControl[0], 1) << "his input back";
    EXPECT_NE(CameraGetMode(0, CameraTopLevel(0)), static_cast<std::uint32_t>(CamEasySet)) << "the camera released";
    EXPECT_EQ(Stage38Fences[1]->work->subMode, FenceClosed);

    // The stream along the deep basin, past the poison pool, carries him
    // toward -z: he travels along it, alive, in the wind action.
    Place(0.0f, 130.0f, -720.0f);
    Frames(2);
    Task* stream = FirstWithExec(StreamExec);
    ASSERT_NE(stream, nullptr) << "the placed stream";
    ASSERT_NE(CurrentParticlesOf(stream), nullptr);
    const float entered = PlayerTaskWorks[0]->position.z;
    int pushed = 0;
    for (int i = 0; i < 30; ++i) {
        Frames(1);
        if (SideWindInside(stream) && PlayerVelocityOf(PlayerVelocityWorks[0])->push.z < 0.0f) ++pushed;
    }
    EXPECT_GT(pushed, 0) << "pushed along the stream toward -z";
    EXPECT_NE(PlayerTaskWorks[0]->mode, 57) << "not killed on the way";
    EXPECT_LT(PlayerTaskWorks[0]->position.z, entered - 50.0f) << "carried along the stream";
    EXPECT_NEAR(PlayerTaskWorks[0]->position.x, 0.0f, 1.0f) << "straight down the stream";

    // The upstream lifts him.
    Place(0.0f, 102.0f, -950.0f);
    Frames(2);
    Task* up = FirstWithExec(UpstreamExec);
    ASSERT_NE(up, nullptr);
    int lifted = 0;
    for (int i = 0; i < 40; ++i) {
        Frames(1);
        if (up->work->rotation[2] == 1 && PlayerVelocityOf(PlayerVelocityWorks[0])->push.y > 0.0f) ++lifted;
    }
    EXPECT_GT(lifted, 0) << "lifted by the upstream";
    // The rest of the thirty seconds.
    Frames(900);
    EXPECT_NE(PlayerTaskWorks[0], nullptr);
}

TEST_F(HeadlessStage38Run, UnderTheWaterTheLightShaftsRiseThroughThePicture) {
    ASSERT_NO_FATAL_FAILURE(Enter(false));
    Frames(60);
    ASSERT_EQ(Stage38FogZone, 1);
    odytest::TempDir dir;
    const auto picture = [&](const char* name, std::vector<unsigned char>& out, int& w, int& h) {
        const std::string path = (dir.path() / name).string();
        ScreenshotRequestPath = path;
        Frames(1);
        ScreenshotRequestPath.clear();
        int n = 0;
        unsigned char* pixels = stbi_load(path.c_str(), &w, &h, &n, 3);
        ASSERT_NE(pixels, nullptr);
        out.assign(pixels, pixels + 3 * w * h);
        stbi_image_free(pixels);
        if (const char* keep = std::getenv("ODYSSA2_KEEP_PICTURES"))
            std::filesystem::copy_file(path, std::filesystem::path(keep) / name,
                                       std::filesystem::copy_options::overwrite_existing);
    };
    int w = 0, h = 0;
    std::vector<unsigned char> under;
    ASSERT_NO_FATAL_FAILURE(picture("stage38_under.png", under, w, h));
    // The shafts' light blue (the water textures) stands out of the green murk; the hunter is deep blue.
    const auto shaftPixels = [&](const std::vector<unsigned char>& p) {
        int n = 0;
        for (int i = 0; i < w * h; ++i) n += p[3 * i] > 90 && p[3 * i + 1] > 150 && p[3 * i + 2] > 180 ? 1 : 0;
        return n;
    };
    const int bluer = shaftPixels(under);
    EXPECT_GT(bluer, w * h / 100) << "the shafts in the picture";
}

} // namespace
} // namespace headlessstage38
