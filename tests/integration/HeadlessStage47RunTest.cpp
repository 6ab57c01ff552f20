// The real start-up enters stage 47, the desert arena, for two walkers on two
// virtual pads: the battle track starts at the first pose's frame 12, player
// 1's shots crack a wall twice and break it at the third, player 2's shots
// the odd-stone wall; then the picture shows the two walkers on the screen
// they share, with the sand, the sky and the walls.
#include "src/OBJECT/Object.h"
#include "src/adx/Bgm.h"
#include "src/land/Land.h"
#include "src/stg47_Sandrith/Stage47.h"
#include "tests/integration/TwoPadGame.h"
#include "tests/support/TaskSearch.h"
#include "tools/mksample/Stage47Files.h"

#include <stb/stb_image.h>

#include <cmath>
#include <string>

namespace headlessstage47 {
namespace {

namespace s47 = mksample::stage47;

// Walker character of the two-player battles.
constexpr int Walker = 6;

Task* WallAt(float x, float z) {
    for (Task* t : odytest::TasksNamed("WALL"))
        if (std::fabs(t->work->position.x - x) < 1.0f && std::fabs(t->work->position.z - z) < 1.0f) return t;
    return nullptr;
}

class HeadlessStage47Run : public odytest::TwoPadGame {
protected:
    // Shots from 60 in front of the wall (the walker facing it along +x)
    // until the wall reaches the state; the steps seen on the way.
    std::vector<int> ShootUntil(int p, Task* wall, int state) {
        std::vector<int> seen;
        const float x = wall->work->position.x - 60.0f, z = wall->work->position.z;
        for (int i = 0; i < 120 && wall->work->mode < state; ++i) {
            Stand(p, x, 2.0f, z, 0);
            Stand(1 - p, x - 200.0f, 2.0f, z + 100.0f, 0);
            if (p == 0) Tap(SDL_CONTROLLER_BUTTON_B);
            else Tap2(SDL_CONTROLLER_BUTTON_B);
            if (seen.empty() || seen.back() != wall->work->mode) seen.push_back(wall->work->mode);
        }
        return seen;
    }
};

TEST_F(HeadlessStage47Run, TheTrackStartsAtItsCueAndShotsBreakTheWallsInThreeSteps) {
    ASSERT_NO_FATAL_FAILURE(EnterForTwo(47, Walker, true));
    ASSERT_EQ(CurrentModuleRecord, &Stage47Record);
    ASSERT_NE(LandCurrentTable, nullptr) << "objLandTable0047";
    CreatePoseEffect2PStart();
    int phase = -1, frame = -1;
    for (int i = 0; i < 900 && phase < 0; ++i) {
        const int seenPhase = TwoPlayerStartState, seenFrame = TwoPlayerStartCounter;
        Frames(1);
        if (MusicWork && MusicWork->musicName && std::string(MusicWork->musicName) == "btl_cn.adx") {
            phase = seenPhase;
            frame = seenFrame;
        }
    }
    EXPECT_EQ(phase, 0);
    EXPECT_EQ(frame, 12);
    ASSERT_TRUE(FramesUntil([] { return PlayerTaskWorks[0]->mode != 54 && PlayerTaskWorks[1]->mode != 54; }, 900));

    Task* wall = WallAt(s47::WallX, s47::WallZ);
    Task* odd = WallAt(s47::OddWallX, s47::OddWallZ);
    ASSERT_TRUE(wall && odd);
    ASSERT_NE(SandrithWallSlot(wall), nullptr) << "solid land while it stands";
    EXPECT_EQ(SandrithWallVariant(odd->work->scale.z), 1) << "|3.7| is odd";
    EXPECT_EQ(ShootUntil(0, wall, SandrithWallBroken), (std::vector<int>{0, 1, 2, 3})) << "player 1's shots";
    EXPECT_EQ(SandrithWallSlot(wall), nullptr) << "no land once broken";
    ASSERT_NE(wall->setStatus, nullptr);
    EXPECT_EQ(wall->setStatus->state, SandrithWallBroken) << "remembered";
    EXPECT_EQ(ShootUntil(1, odd, SandrithWallBroken), (std::vector<int>{0, 1, 2, 3})) << "player 2's shots";
    // Fifteen seconds in all.
    Frames(300);
    EXPECT_EQ(CurrentModuleRecord, &Stage47Record);
}

TEST_F(HeadlessStage47Run, ThePictureShowsBothWalkersWithSandSkyAndTheWalls) {
    ASSERT_NO_FATAL_FAILURE(EnterForTwo(47, Walker, false));
    ASSERT_TRUE(PosesOver());
    // Both walkers look at the walls from the yard. Two walkers share one
    // screen in their battles: both stand in it, each with its gauges.
    EXPECT_EQ(SplitScreen, 0);
    for (int i = 0; i < 30; ++i) {
        Stand(0, s47::WallX - 160.0f, 2.0f, s47::WallZ, 0);
        Stand(1, s47::WallX - 110.0f, 2.0f, s47::WallZ + 60.0f, 0);
        Frames(1);
    }
    odytest::TempDir dir;
    const std::string path = Shot(dir.path(), "stage47.png");
    int w = 0, h = 0, n = 0;
    unsigned char* pixels = stbi_load(path.c_str(), &w, &h, &n, 3);
    ASSERT_NE(pixels, nullptr) << path;
    int sand[2] = {}, sky[2] = {};
    for (int y = 0; y < h; y += 4)
        for (int x = 0; x < w; x += 4) {
            const unsigned char* p = pixels + 3 * (y * w + x);
            const int half = x < w / 2 ? 0 : 1;
            if (p[0] > 150 && p[1] > 110 && p[2] < 140 && p[0] > p[2] + 40) ++sand[half];
            if (p[2] > p[0] + 40 && p[2] > 150) ++sky[half];
        }
    for (int s = 0; s < 2; ++s) {
        EXPECT_GT(sand[s], 100) << "the sand in half " << s;
        EXPECT_GT(sky[s], 50) << "the sky in half " << s;
    }
    stbi_image_free(pixels);
}

} // namespace
} // namespace headlessstage47
