// The real start-up enters stage 23 from the sample tree: the clip task
// chooses the yard's area and the land keeps the stage's draw distance; the
// walker's lock-on takes both targets of a scaffold block and the blocks above
// fall onto its rubble; it fires the three charges of a pillar block and the
// segments above drop with a shake; it rides the turning cube; its shots
// break the crate, the wall and the pot; on the upper terrace the sand fall's
// frame moves on; the stage is left and entered again.
// On the GL device the picture shows the walker before the scaffold and the
// pillar on the yard.
#include "src/Camera/Camera.h"
#include "src/figure/vwalker/VWalker.h"
#include "src/land/Land.h"
#include "src/main_gc/Game.h"
#include "src/misc/GameGlobals.h"
#include "src/player/Player.h"
#include "src/player/PlayerCore.h"
#include "src/stg23_Cloakrin/CloakrinInternal.h"
#include "src/stg23_Cloakrin/Stage23.h"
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

namespace headlessstage23 {
namespace {

class HeadlessStage23Run : public odytest::HeadlessGame {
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
    // Shots at a breakable until it reaches the state (or the shots run out).
    void ShootUntil(Task* target, float x, float z, int state) {
        for (int i = 0; i < 90 && target->work->mode < state; ++i) {
            Stand(x, 0.0f, z, 0);
            Tap(SDL_CONTROLLER_BUTTON_B);
            Frames(3);
        }
    }
    odytest::ScopedCwd cwd_{odytest::SampleRoot()};
};

Task* Nearest(const char* name, float x, float z) {
    Task* best = nullptr;
    float bestD = 1e30f;
    for (Task* t : odytest::TasksNamed(name)) {
        const float dx = t->work->position.x - x, dz = t->work->position.z - z;
        if (dx * dx + dz * dz < bestD) bestD = dx * dx + dz * dz, best = t;
    }
    return best;
}

TEST_F(HeadlessStage23Run, TheWalkerBringsDownScaffoldAndPillarRidesTheCubeAndBreaksTheBase) {
    HeadlessControls controls;
    controls.stage = 23;
    controls.nullDevice = true;
    ASSERT_NO_FATAL_FAILURE(Start(controls));
    ASSERT_TRUE(FramesUntil([] { return GameState == StatePlay && PlayerTaskWorks[0]; }, 600));
    ASSERT_EQ(CurrentModuleRecord, &Stage23Record);
    ASSERT_NE(LandCurrentTable, nullptr) << "the sample base";
    EXPECT_FLOAT_EQ(LandCurrentTable->drawDistance, 5000.0f);
    EXPECT_EQ(CloakrinArea, 0x2u) << "the yard's area";
    ASSERT_NE(CurrentStageState.background, nullptr);
    EXPECT_EQ(CurrentStageState.background->exec, CloakrinBgExec);
    ASSERT_NE(PlayerCharacterWorks[0], nullptr);
    auto* walker = static_cast<WalkerWork*>(PlayerCharacterWorks[0]);
    Frames(5);

    // The scaffold behind the start: the lock-on takes targets until a block
    // is wrecked; what stood above settles on the rubble.
    Task* stack = Nearest("DAI", -200.0f, 0.0f);
    ASSERT_NE(stack, nullptr);
    ASSERT_EQ(stack->work->id, 3);
    auto wrecked = [stack] {
        for (int i = 0; i < 3; ++i)
            if (CnDaiBlock(stack, i) && CnDaiBlock(stack, i)->work->timer) return i;
        return -1;
    };
    int locked = 0;
    watch_ = [&] { locked = std::max<int>(locked, walker->lockedCount); };
    for (int round = 0; round < 6 && wrecked() < 0; ++round) {
        LockOnAndRelease(-120.0f, 0.0f, 0.0f, 0x8000);
        FramesUntil([&] { return wrecked() >= 0; }, 90);
    }
    watch_ = nullptr;
    EXPECT_GE(locked, 2) << "both targets of a block locked on";
    ASSERT_GE(wrecked(), 0) << "a block was wrecked";
    Frames(150);
    for (int i = 1; i < 3; ++i) {
        const Task* b = CnDaiBlock(stack, i);
        const Task* under = CnDaiBlock(stack, i - 1);
        const float top = under->work->position.y + (under->work->timer ? CnDaiWreckedHeight : CnDaiIntactHeight);
        EXPECT_NEAR(b->work->position.y, top, 0.01f) << "block " << i << " rests on " << i - 1;
    }

    // The pillar ahead: the lock-on fires charges until a block bursts; the
    // segments above drop by 50 with a shake.
    Task* pillar = Nearest("HASHIRA", 250.0f, -300.0f);
    ASSERT_NE(pillar, nullptr);
    ASSERT_EQ(pillar->work->id, 5);
    auto burst = [pillar] {
        for (int i = 0; i < 5; ++i)
            if (CnHashiraSegment(pillar, i)->work->timer) return i;
        return -1;
    };
    bool shaken = false;
    watch_ = [&] { shaken = shaken || CameraBlocks[0].shakeTimer == 3; };
    // From before the charges' face and from the side, in turn.
    for (int round = 0; round < 10 && burst() < 0; ++round) {
        if (round % 2) LockOnAndRelease(130.0f, 0.0f, -275.0f, 0);
        else LockOnAndRelease(250.0f, 0.0f, -175.0f, 0xC000);
        FramesUntil([&] { return burst() >= 0; }, 90);
    }
    ASSERT_GE(burst(), 0) << "a pillar block burst";
    Frames(150);
    watch_ = nullptr;
    EXPECT_TRUE(shaken) << "the drop shook the camera";
    Task* top = CnHashiraSegment(pillar, 4);
    float expected = 0.0f;
    for (int i = 0; i < 4; ++i) expected += CnHashiraSegment(pillar, i)->work->timer ? 0.0f : 50.0f;
    EXPECT_FLOAT_EQ(top->work->position.y, expected) << "dropped by 50 a burst block";

    // The turning cube carries the walker along its swing.
    Stand(-400.0f, 0.0f, 250.0f, 0);
    ASSERT_TRUE(FramesUntil([] { return Nearest("KAITEN", -400.0f, 400.0f) != nullptr; }, 60));
    Task* cube = Nearest("KAITEN", -400.0f, 400.0f);
    Stand(cube->work->position.x, cube->work->position.y + 30.0f, cube->work->position.z, 0);
    Frames(20);
    const float offset = PlayerTaskWorks[0]->position.x - cube->work->position.x;
    float lowest = cube->work->position.x, highest = lowest;
    for (int i = 0; i < 90; ++i) {
        Frames(1);
        lowest = std::min(lowest, cube->work->position.x);
        highest = std::max(highest, cube->work->position.x);
    }
    EXPECT_GT(highest - lowest, 10.0f) << "the cube swung";
    EXPECT_NEAR(PlayerTaskWorks[0]->position.x - cube->work->position.x, offset, 6.0f) << "the walker rode it";
    EXPECT_GT(PlayerTaskWorks[0]->position.y, 50.0f) << "on top of the cube";

    // Shots break the crate, the wall and the pot.
    Task* crate = Nearest("BLOCK", 80.0f, 600.0f);
    Task* wall = Nearest("WALL", 80.0f, 750.0f);
    ASSERT_TRUE(crate && wall);
    ShootUntil(crate, 30.0f, 600.0f, 3);
    EXPECT_EQ(crate->work->mode, 3) << "three counted shots";
    ShootUntil(wall, 30.0f, 750.0f, 3);
    EXPECT_EQ(wall->work->mode, 3);
    EXPECT_EQ(CnWallSlot(wall), nullptr) << "no longer land";
    ASSERT_FALSE(odytest::TasksNamed("TSUBO").empty());
    for (int i = 0; i < 60 && !odytest::TasksNamed("TSUBO").empty(); ++i) {
        Stand(30.0f, 0.0f, 900.0f, 0);
        Tap(SDL_CONTROLLER_BUTTON_B);
        Frames(3);
    }
    EXPECT_TRUE(odytest::TasksNamed("TSUBO").empty()) << "the pot broke for good";

    // On the upper terrace the camera's area is 0x400 and the sand fall
    // flows through its frames.
    Stand(-3600.0f, 905.0f, -5500.0f, 0);
    ASSERT_TRUE(FramesUntil([] { return CloakrinArea == 0x400u; }, 120)) << CloakrinArea;
    KwModel* sand = CloakrinSand(0);
    const std::uint16_t before = sand->polygonList[7];
    Frames(2);
    EXPECT_NE(sand->polygonList[7] & 0x3FFF, before & 0x3FFF) << "the next sand frame";
    // The last frame drew with the counter as it stood then, which the frame's
    // end may already have stepped on.
    const std::uint32_t shown = sand->polygonList[7] & 0x3FFFu;
    EXPECT_TRUE(shown == CloakrinSandTexture(GameFrameCount) || shown == CloakrinSandTexture(GameFrameCount - 1))
        << "frame / 2 mod 32: " << shown << " at frame " << GameFrameCount;

    // Left and entered again: the stage starts over with its objects.
    StageEndRequest = EndRestartFromStart;
    ASSERT_TRUE(FramesUntil([] { return GameState != StatePlay; }, 60));
    ASSERT_TRUE(FramesUntil([] { return GameState == StatePlay && PlayerTaskWorks[0]; }, 900));
    EXPECT_EQ(CurrentModuleRecord, &Stage23Record);
    ASSERT_TRUE(FramesUntil([] { return Nearest("DAI", -200.0f, 0.0f) != nullptr; }, 60));
    EXPECT_EQ(CloakrinArea, 0x2u);
}

// On the GL device: the walker stands on the yard before the scaffold stack
// and the pillar with its charges.
TEST_F(HeadlessStage23Run, ThePictureShowsTheWalkerOnTheYard) {
    HeadlessControls controls;
    controls.stage = 23;
    ASSERT_NO_FATAL_FAILURE(Start(controls));
    ASSERT_TRUE(FramesUntil([] { return GameState == StatePlay && PlayerTaskWorks[0]; }, 600));
    for (int i = 0; i < 60; ++i) {
        Stand(60.0f, 0.0f, -300.0f, 0);
        Frames(1);
    }
    odytest::TempDir dir;
    const std::string path = (dir.path() / "stage23.png").string();
    ScreenshotRequestPath = path;
    Frames(1);
    int w = 0, h = 0, n = 0;
    unsigned char* pixels = stbi_load(path.c_str(), &w, &h, &n, 3);
    ASSERT_NE(pixels, nullptr) << path;
    auto at = [&](int x, int y) {
        const unsigned char* p = pixels + 3 * (y * w + x);
        return std::vector<int>{p[0], p[1], p[2]};
    };
    int walkerPixels = 0, stone = 0, sand = 0;
    for (int y = 0; y < h; y += 4)
        for (int x = 0; x < w; x += 4) {
            const auto p = at(x, y);
            if (y > h / 3 && x > w / 3 && x < 2 * w / 3 && p[0] > 150 && p[1] > 90 && p[1] < 190 && p[2] < 60) ++walkerPixels;
            if (y < h / 2 && p[0] > 120 && std::abs(p[0] - p[1]) < 30 && std::abs(p[1] - p[2]) < 40 && p[2] > 90) ++stone;
            if (y > 2 * h / 3 && p[0] > 150 && p[0] > p[2] + 30) ++sand;
        }
    EXPECT_GT(walkerPixels, 20) << "the walker";
    EXPECT_GT(stone, 20) << "the pillar";
    EXPECT_GT(sand, 20) << "the yard";
    if (const char* keep = std::getenv("ODYSSA2_KEEP_PICTURES"))
        std::filesystem::copy_file(path, std::filesystem::path(keep) / "stage23.png",
                                   std::filesystem::copy_options::overwrite_existing);
    stbi_image_free(pixels);

    // On the upper terrace (area 0x400) the sand fall steps to its next
    // picture two frames later: its grains turn lighter or darker.
    Stand(-3600.0f, 905.0f, -5500.0f, 0);
    ASSERT_TRUE(FramesUntil([] { return CloakrinArea == 0x400u; }, 120)) << CloakrinArea;
    Frames(10);
    const auto shot = [&](const char* name, std::vector<unsigned char>& out) {
        const std::string at = (dir.path() / name).string();
        ScreenshotRequestPath = at;
        Frames(1);
        ScreenshotRequestPath.clear();
        int sw = 0, sh = 0, sn = 0;
        unsigned char* read = stbi_load(at.c_str(), &sw, &sh, &sn, 3);
        ASSERT_NE(read, nullptr) << at;
        ASSERT_EQ(sw * sh, w * h);
        out.assign(read, read + 3 * sw * sh);
        stbi_image_free(read);
    };
    std::vector<unsigned char> first, second;
    ASSERT_NO_FATAL_FAILURE(shot("sand_a.png", first));
    Frames(1);
    ASSERT_NO_FATAL_FAILURE(shot("sand_b.png", second));
    // The fall stands at the right of the picture, clear of the walker.
    int stepped = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 3 * w / 4; x < w; ++x) {
            const unsigned char* a = &first[3 * (y * w + x)];
            const unsigned char* b = &second[3 * (y * w + x)];
            const bool sandy = a[0] > a[2] + 30 && b[0] > b[2] + 30;
            if (sandy && std::abs(a[0] - b[0]) > 20 && std::abs(a[1] - b[1]) > 15) ++stepped;
        }
    EXPECT_GT(stepped, w * h / 200) << "the sand fall's next picture";
}

} // namespace
} // namespace headlessstage23
