// The real start-up enters stage 21 from the sample tree: the clip task
// chooses the start's area, the background keeps its wind sounding; the
// walker's lock-on destroys the two dynamites of group 1, the pillar that
// watched them topples and the walker stands on the fallen pillar; the
// walker's lock-on takes a stand's sticks and the segments above the broken
// one settle on its stump; a shot breaks the box; the walker rides the
// swaying platform and the turntable.
// On the GL device the picture shows the opaque explosion over the pillar's
// foot, the walker and the desert.
#include "src/Camera/Camera.h"
#include "src/figure/vwalker/VWalker.h"
#include "src/land/Land.h"
#include "src/main_gc/Game.h"
#include "src/misc/GameGlobals.h"
#include "src/player/Player.h"
#include "src/player/PlayerCore.h"
#include "src/score/Score.h"
#include "src/stg21_Dunavel/OpaqueExplosion.h"
#include "src/stg21_Dunavel/Stage21.h"
#include "src/task/Task.h"
#include "tests/support/HeadlessGame.h"
#include "tests/support/TaskSearch.h"

#include <stb/stb_image.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace headlessstage21 {
namespace {

class HeadlessStage21Run : public odytest::HeadlessGame {
protected:
    void Frames(int n) { FramesUntil([] { return false; }, n); }
    // The walker stood at the point, facing the angle, at rest.
    void Stand(float x, float y, float z, std::int32_t facing) {
        PlayerSetPosition(0, x, y, z);
        PlayerTaskWorks[0]->rotation[1] = facing;
        if (auto* v = PlayerVelocityOf(PlayerVelocityWorks[0])) {
            v->angles[1] = facing;
            v->velocity = {0, 0, 0};
        }
    }
    // Holds the lock-on button while the walker stays put, then lets go.
    void LockOnAndRelease(float x, float y, float z, std::int32_t facing) {
        Stand(x, y, z, facing);
        Button(SDL_CONTROLLER_BUTTON_B, true);
        for (int i = 0; i < 40; ++i) {
            Stand(x, y, z, facing);
            Frames(1);
        }
        Button(SDL_CONTROLLER_BUTTON_B, false);
    }
    odytest::ScopedCwd cwd_{odytest::SampleRoot()};
};

std::vector<Task*> Named(const char* name) { return odytest::TasksNamed(name); }

Task* Nearest(const char* name, float x, float z) {
    Task* best = nullptr;
    float bestD = 1e30f;
    for (Task* t : Named(name)) {
        const float dx = t->work->position.x - x, dz = t->work->position.z - z;
        if (dx * dx + dz * dz < bestD) bestD = dx * dx + dz * dz, best = t;
    }
    return best;
}

TEST_F(HeadlessStage21Run, TheWalkerBlowsTheDynamiteTopplesThePillarAndRidesThePlatforms) {
    HeadlessControls controls;
    controls.stage = 21;
    controls.nullDevice = true;
    ASSERT_NO_FATAL_FAILURE(Start(controls));
    ASSERT_TRUE(FramesUntil([] { return GameState == StatePlay && PlayerTaskWorks[0]; }, 600));
    ASSERT_EQ(CurrentModuleRecord, &Stage21Record);
    ASSERT_NE(LandCurrentTable, nullptr) << "the sample desert";
    EXPECT_FLOAT_EQ(LandCurrentTable->drawDistance, 5000.0f);
    EXPECT_EQ(LandBlockMask[0], 0x2u) << "the clip task's area of the start";
    ASSERT_NE(CurrentStageState.background, nullptr);
    EXPECT_EQ(CurrentStageState.background->exec, DunavelBgExec);
    ASSERT_NE(PlayerCharacterWorks[0], nullptr);
    auto* walker = static_cast<WalkerWork*>(PlayerCharacterWorks[0]);

    // The two dynamites of group 1 ahead: the lock-on takes them both.
    Frames(5);
    ASSERT_EQ(Named("DYNAMITE").size(), 2u);
    EXPECT_EQ(DunavelDynamiteGroupCount(1), 2);
    Task* pillar = Nearest("PILLAR", 350.0f, -100.0f);
    ASSERT_NE(pillar, nullptr);
    EXPECT_EQ(pillar->work->mode, 0) << "held by its dynamite";
    const std::uint32_t score = Score;
    // Far enough back that both lie within the sight's cone.
    int locked = 0;
    watch_ = [&] { locked = std::max<int>(locked, walker->lockedCount); };
    LockOnAndRelease(-60.0f, 0.0f, 0.0f, 0);
    watch_ = nullptr;
    EXPECT_EQ(locked, 2) << "both locked on";
    ASSERT_TRUE(FramesUntil([] { return DunavelDynamiteGroupCount(1) == 0; }, 300)) << "both blew up";
    EXPECT_GE(Score, score + 200u);

    // The pillar topples, its land swapped at the impact; the walker stands on it.
    ASSERT_TRUE(FramesUntil([pillar] { return pillar->work->mode == 1; }, 10));
    bool explosion = false;
    watch_ = [&] { explosion = explosion || !Named("EffectOpaqueExplosionExec").empty(); };
    ASSERT_TRUE(FramesUntil([pillar] { return pillar->work->mode == 2; }, 200));
    watch_ = nullptr;
    EXPECT_TRUE(explosion) << "the opaque explosion burst at its foot";
    EXPECT_TRUE(PillarLandFallen(pillar));
    // It lies along +x from its foot, 32 high.
    Stand(550.0f, 90.0f, -100.0f, 0);
    Frames(60);
    EXPECT_NEAR(PlayerTaskWorks[0]->position.y, 32.0f, 3.0f) << "on the fallen pillar";

    // The stand behind the start: the lock-on takes sticks until a segment
    // breaks; what stood above settles on the stump.
    Task* stand = Nearest("DAI", -200.0f, 0.0f);
    ASSERT_NE(stand, nullptr);
    ASSERT_EQ(stand->work->id, 3);
    auto broken = [stand] {
        for (int i = 0; i < 3; ++i)
            if (DaiSegment(stand, i) && DaiSegment(stand, i)->work->timer) return i;
        return -1;
    };
    for (int round = 0; round < 6 && broken() < 0; ++round) {
        LockOnAndRelease(-120.0f, 0.0f, 0.0f, 0x8000);
        FramesUntil([&] { return broken() >= 0; }, 90);
    }
    const int b = broken();
    ASSERT_GE(b, 0) << "a segment broke";
    Frames(120);
    for (int i = 1; i < 3; ++i) {
        const Task* s = DaiSegment(stand, i);
        const Task* under = DaiSegment(stand, i - 1);
        const float top = under->work->position.y + (under->work->timer ? DaiBrokenHeight : DaiIntactHeight);
        EXPECT_NEAR(s->work->position.y, top, 0.01f) << "segment " << i << " rests on " << i - 1;
    }

    // The box, shot at, breaks.
    Task* box = Nearest("HAKO", 80.0f, 250.0f);
    ASSERT_NE(box, nullptr);
    for (int i = 0; i < 60 && box->work->mode == 0; ++i) {
        Stand(30.0f, 0.0f, 250.0f, 0);
        Tap(SDL_CONTROLLER_BUTTON_B);
        Frames(3);
    }
    EXPECT_EQ(box->work->mode, 1) << "the shot broke the box";

    // The swaying platform carries the walker along x.
    Stand(-300.0f, 0.0f, -300.0f, 0);
    ASSERT_TRUE(FramesUntil([] { return Nearest("ASHIBA", -400.0f, -400.0f) != nullptr; }, 60));
    Task* ashiba = Nearest("ASHIBA", -400.0f, -400.0f);
    Stand(ashiba->work->position.x, 45.0f, ashiba->work->position.z, 0);
    Frames(10);
    float offset = PlayerTaskWorks[0]->position.x - ashiba->work->position.x;
    // The sway follows the game's frame counter, whatever phase this run
    // meets it at: its reach over five seconds, a little over a quarter of
    // its 1024-frame swing, so that even a window round a turning point sees
    // it move well over 10.
    float lowest = ashiba->work->position.x, highest = lowest;
    for (int i = 0; i < 300; ++i) {
        Frames(1);
        lowest = std::min(lowest, ashiba->work->position.x);
        highest = std::max(highest, ashiba->work->position.x);
    }
    EXPECT_GT(highest - lowest, 10.0f) << "the platform swayed";
    EXPECT_NEAR(PlayerTaskWorks[0]->position.x - ashiba->work->position.x, offset, 3.0f) << "the walker rode it";
    EXPECT_NEAR(PlayerTaskWorks[0]->position.y, 40.0f, 3.0f);

    // The turntable carries the walker round its centre.
    Stand(-300.0f, 0.0f, 300.0f, 0);
    ASSERT_TRUE(FramesUntil([] { return Nearest("KAITEN", -400.0f, 400.0f) != nullptr; }, 60));
    // On the arm, 100 from the centre: the arm points along its angle.
    Task* kaiten = Nearest("KAITEN", -400.0f, 400.0f);
    const float arm = static_cast<float>(DnLandWorkOf(kaiten)->angle + 0x100) * 6.2831853f / 65536.0f;
    Stand(-400.0f + 100.0f * std::cos(arm), 25.0f, 400.0f - 100.0f * std::sin(arm), 0);
    Frames(1);
    const float a0 = std::atan2(PlayerTaskWorks[0]->position.z - 400.0f, PlayerTaskWorks[0]->position.x + 400.0f);
    Frames(32);
    const float a1 = std::atan2(PlayerTaskWorks[0]->position.z - 400.0f, PlayerTaskWorks[0]->position.x + 400.0f);
    EXPECT_GT(std::fabs(std::remainder(a1 - a0, 6.2831853f)), 0.5f) << "carried an eighth of a turn";
    EXPECT_NEAR(std::hypot(PlayerTaskWorks[0]->position.x + 400.0f, PlayerTaskWorks[0]->position.z - 400.0f), 100.0f,
                8.0f);
}

// On the GL device: the pillar bursting at its foot stands ahead of the
// walker in the night desert.
TEST_F(HeadlessStage21Run, ThePictureShowsTheWalkerBeforeTheBurstingPillar) {
    HeadlessControls controls;
    controls.stage = 21;
    ASSERT_NO_FATAL_FAILURE(Start(controls));
    ASSERT_TRUE(FramesUntil([] { return GameState == StatePlay && PlayerTaskWorks[0]; }, 600));
    Frames(5);
    // The lock-on takes the two dynamites; the pillar that watched them
    // bursts at its foot, seen past the walker.
    Task* pillar = Nearest("PILLAR", 350.0f, -100.0f);
    ASSERT_NE(pillar, nullptr);
    LockOnAndRelease(-60.0f, 0.0f, 0.0f, 0);
    // While the missiles fly, the walker stands 200 before the pillar's foot,
    // the camera settling behind him (it looks along +z).
    for (int i = 0; i < 300 && pillar->work->mode == 0; ++i) {
        Stand(330.0f, 0.0f, -300.0f, 0);
        Frames(1);
    }
    ASSERT_EQ(pillar->work->mode, 1) << "the pillar started to fall";
    ASSERT_FALSE(Named("EffectOpaqueExplosionExec").empty());
    for (int i = 0; i < 8; ++i) {
        Stand(330.0f, 0.0f, -300.0f, 0);
        Frames(1);
    }
    odytest::TempDir dir;
    const std::string path = (dir.path() / "stage21.png").string();
    ScreenshotRequestPath = path;
    Frames(1);
    int w = 0, h = 0, n = 0;
    unsigned char* pixels = stbi_load(path.c_str(), &w, &h, &n, 3);
    ASSERT_NE(pixels, nullptr) << path;
    auto at = [&](int x, int y) {
        const unsigned char* p = pixels + 3 * (y * w + x);
        return std::vector<int>{p[0], p[1], p[2]};
    };
    // The night sky above, sand below, the walker (dark red) in the lower
    // middle, the pillar's grey stone above the horizon in the middle.
    const auto sky = at(7 * w / 8, h / 20);
    EXPECT_LT(sky[0] + sky[1], 80) << "night " << sky[0] << " " << sky[1] << " " << sky[2];
    int walkerPixels = 0, stone = 0, sand = 0;
    for (int y = 0; y < h; y += 4)
        for (int x = 0; x < w; x += 4) {
            const auto p = at(x, y);
            if (y > h / 2 && x > w / 3 && x < 2 * w / 3 && p[0] > 90 && p[0] < 170 && p[1] < 40 && p[2] < 40)
                ++walkerPixels;
            if (y < h / 4 && x > w / 3 && x < 2 * w / 3 && p[0] > 90 && p[1] > 80 && p[2] > 60 &&
                std::abs(p[0] - p[2]) < 60)
                ++stone;
            if (y > 3 * h / 4 && p[0] > 120 && p[1] > 90 && p[2] > 50 && p[0] > p[2] + 30) ++sand;
        }
    EXPECT_GT(walkerPixels, 20) << "the walker";
    EXPECT_GT(stone, 20) << "the pillar";
    EXPECT_GT(sand, 20) << "the desert floor";
    if (const char* keep = std::getenv("ODYSSA2_KEEP_PICTURES"))
        std::filesystem::copy_file(path, std::filesystem::path(keep) / "stage21.png",
                                   std::filesystem::copy_options::overwrite_existing);
    stbi_image_free(pixels);
}

} // namespace
} // namespace headlessstage21
