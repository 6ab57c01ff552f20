// The real start-up enters stage 25, the tomb, from the sample tree with a
// treasure hunter as player 1 and plays a scripted round: he digs into the
// floor warp and arrives on the chamber's north side, smashes the shrine and
// the chest (both stay broken), lifts the lion head (its animal chance is
// spent), brushes the fire pot's flame and is hurt, dives into the basin
// where the underwater fog comes, and walks under the bats, which take off.
// Then stage 26 for a short round: a coffin breaks under his attack and the
// warp trigger carries him. On the GL device the picture of the sunken hall
// shows the floor tiles at their bright phase brighter than at their dim one.
#include "graphics/kw/KwLibrary.h"
#include "src/OBJECT/Object.h"
#include "src/Camera/Camera.h"
#include "src/OBJECT/ObjectEffects.h"
#include "src/figure/grumbols/Grumbols.h"
#include "src/land/Land.h"
#include "src/main_gc/Game.h"
#include "src/misc/GameGlobals.h"
#include "src/misc/Misc.h"
#include "src/player/Player.h"
#include "src/player/PlayerCore.h"
#include "src/score/Score.h"
#include "src/set/SetStatus.h"
#include "src/stg25_Cryptel/Stage25.h"
#include "src/stg26_Nestrun/Stage26.h"
#include "src/task/Task.h"
#include "tests/support/HeadlessGame.h"
#include "tools/mksample/Stage25Files.h"

#include <stb/stb_image.h>

#include <cstdlib>
#include <filesystem>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace headlessstage25 {
namespace {

namespace s25 = mksample::stage25;

std::vector<Task*> Named(const char* name) {
    std::vector<Task*> out;
    Task* head = TaskLevelHeads[2];
    for (Task* t = head; t; t = t->next == head ? nullptr : t->next)
        if (!TaskIsDying(t) && t->name && std::string(t->name) == name) out.push_back(t);
    return out;
}

Task* NearestNamed(const char* name, float x, float z) {
    Task* best = nullptr;
    float bestD = 1e30f;
    for (Task* t : Named(name)) {
        const float dx = t->work->position.x - x, dz = t->work->position.z - z;
        if (dx * dx + dz * dz < bestD) {
            bestD = dx * dx + dz * dz;
            best = t;
        }
    }
    return best;
}

class HeadlessStage25Run : public odytest::HeadlessGame {
protected:
    void TearDown() override {
        HeadlessGame::TearDown();
        StageHooks = {};
        PauseForbidden = 0;
        ClockStopped = 0;
    }
    void Frames(int n) { FramesUntil([] { return false; }, n); }
    static void Put(float x, float y, float z) {
        PlayerSetPosition(0, x, y, z);
        if (VelocityWork* v = PlayerVelocityWorks[0]) PlayerVelocityOf(v)->velocity = {0, 0, 0};
        if (CharacterWork* cw = PlayerCharacterWorks[0]) cw->localVelocity = {0, 0, 0};
    }
    void Enter(int stage, bool nullDevice) {
        HeadlessControls controls;
        controls.stage = stage;
        controls.character = 5;
        controls.nullDevice = nullDevice;
        ASSERT_NO_FATAL_FAILURE(Start(controls));
        ASSERT_TRUE(FramesUntil([] { return GameState == StatePlay && PlayerTaskWorks[0]; }, 600));
        ASSERT_EQ(PlayerCharacterWorks[0]->characterId, 5);
    }
    // The hunter's attack beside the object (or, on a standable box, on top
    // of it at height y) until `broken`.
    bool AttackUntil(float x, float z, const std::function<bool()>& broken, float dx, float y = 2.0f, bool hold = false) {
        Put(x + dx, y, z);
        Frames(10);
        return FramesUntil(
            [&] {
                // The attack's lunge would carry him off: held against the box.
                if (hold) Put(x + dx, y, z);
                PlayerTaskWorks[0]->mode = 72;
                return broken();
            },
            60);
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
    static double Mean(const std::vector<unsigned char>& p, int w, int h) {
        double sum = 0.0;
        long n = 0;
        for (int y = h / 4; y < h; y += 2)
            for (int x = 0; x < w; x += 3, ++n) sum += p[3 * (y * w + x)] + p[3 * (y * w + x) + 1] + p[3 * (y * w + x) + 2];
        return n ? sum / static_cast<double>(3 * n) : 0.0;
    }
    odytest::ScopedCwd cwd_{odytest::SampleRoot()};
};

TEST_F(HeadlessStage25Run, TheHunterWarpsBreaksLiftsBurnsDivesAndStirsTheBats) {
    ASSERT_NO_FATAL_FAILURE(Enter(25, true));
    ASSERT_EQ(CurrentModuleRecord, &Stage25Record);
    ASSERT_NE(CryptelBgTask, nullptr);
    ASSERT_NE(CryptelFogTask, nullptr);
    ASSERT_NE(CryptelFloorTask, nullptr);
    ASSERT_NE(CurrentHintFile, nullptr) << "eh0025";
    ASSERT_NE(LandCurrentTable, nullptr);
    Rings[0] = 30;

    // The floor warp: digging down on it, the fade, the move, the clock back.
    Put(s25::Warp2X, 2.0f, s25::Warp2Z);
    ASSERT_TRUE(FramesUntil([] { return !Named("WARP2").empty(); }, 60));
    Frames(10);
    Task* warp = Named("WARP2").front();
    EXPECT_EQ(LandBlockMask[0] & 0x9000u, LandBlockMask[0]) << "one block bit by the camera";
    ASSERT_TRUE(FramesUntil(
        [warp] {
            PlayerTaskWorks[0]->mode = 61;
            PlayerCharacterWorks[0]->motion.frame = 1.0f;
            return CryptelWarpTimer(warp) > 0;
        },
        60))
        << "the trip starts";
    EXPECT_EQ(ClockStopped, 1);
    ASSERT_TRUE(FramesUntil([warp] { return CryptelWarpTimer(warp) >= 75; }, 120));
    EXPECT_NEAR(PlayerTaskWorks[0]->position.x, s25::Warp2ToX, 3.0f);
    EXPECT_NEAR(PlayerTaskWorks[0]->position.z, s25::Warp2ToZ, 3.0f);
    ASSERT_TRUE(FramesUntil([warp] { return CryptelWarpTimer(warp) == 0; }, 60));
    EXPECT_EQ(ClockStopped, 0);
    EXPECT_EQ(PauseForbidden, 0);

    // The shrine and the chest break under the attack and their placements remember it.
    Put(s25::MikoshiX - 30.0f, 2.0f, s25::MikoshiZ);
    ASSERT_TRUE(FramesUntil([] { return NearestNamed("MIKOSHI", s25::MikoshiX, s25::MikoshiZ); }, 30));
    Task* shrine = NearestNamed("MIKOSHI", s25::MikoshiX, s25::MikoshiZ);
    SetStatus* shrineStatus = shrine->setStatus;
    ASSERT_NE(shrineStatus, nullptr);
    ASSERT_TRUE(AttackUntil(s25::MikoshiX, s25::MikoshiZ, [shrineStatus] { return shrineStatus->state == 1; }, 12.0f))
        << "the shrine breaks";
    EXPECT_GT(EfCrash3DCount(), 0) << "its pieces fly";
    Task* chest = NearestNamed("TREASURE", s25::ChestX, s25::ChestZ);
    ASSERT_NE(chest, nullptr);
    SetStatus* chestStatus = chest->setStatus;
    ASSERT_NE(chestStatus, nullptr);
    // The chest's shape pushes nobody and its land keeps him out: he attacks
    // pressed against its side, where his reach overlaps it.
    ASSERT_TRUE(AttackUntil(s25::ChestX, s25::ChestZ, [chestStatus] { return chestStatus->state == 1; }, 11.0f))
        << "the chest breaks";
    Frames(2);
    EXPECT_TRUE(Named("TREASURE").empty()) << "its task ended";

    // The lion head: the first lift spends its chance; it turns with the holder.
    Task* lion = NearestNamed("LIONHEAD", s25::LionX, s25::LionZ);
    ASSERT_NE(lion, nullptr);
    ASSERT_NE(lion->setStatus, nullptr);
    SetStatus* lionStatus = lion->setStatus;
    Put(s25::LionX + 8.0f, 2.0f, s25::LionZ);
    ASSERT_TRUE(FramesUntil(
        [lion, lionStatus] {
            PlayerCharacterWorks[0]->heldObject = lion;
            lion->work->flags |= 0x8000u;
            return lionStatus->state == 1;
        },
        10));
    EXPECT_EQ(static_cast<Angle>(lion->work->rotation[1]), static_cast<Angle>(0x4000 - PlayerTaskWorks[0]->rotation[1]));
    PlayerCharacterWorks[0]->heldObject = nullptr;
    lion->work->flags &= ~0x8000u;

    // The fire pot's flame burns.
    const int before = Rings[0];
    ASSERT_TRUE(FramesUntil(
        [] {
            Put(s25::FirepotX, 30.0f, s25::FirepotZ);
            return Rings[0] < 30;
        },
        90))
        << "the flame hurt him";
    EXPECT_LT(Rings[0], before);
    Frames(120);

    // Into the basin: under the water the fog comes (the lock cleared).
    Frames(2);
    EXPECT_NE(kwFogSettings().lock, 0) << "above the water the fog is off and locked";
    Put(0.5f * (s25::BasinX0 + s25::BasinX1), -40.0f, 0.5f * (s25::BasinZ0 + s25::BasinZ1));
    ASSERT_TRUE(FramesUntil([] { return kwFogSettings().lock == 0; }, 300)) << "the camera went under the water";
    EXPECT_LT(PlayerTaskWorks[0]->position.y, -10.0f);

    // Under the bats' line: they take off.
    Put(s25::BatX, 2.0f, s25::BatZ + 80.0f);
    ASSERT_TRUE(FramesUntil([] { return !Named("BAT").empty(); }, 60));
    Task* roost = Named("BAT").front();
    ASSERT_NE(CryptelBatList(roost), nullptr);
    ASSERT_TRUE(FramesUntil([roost] { return CryptelBatsFlying(roost) > 0; }, 600)) << "a bat rose";

    // The end takes its hooks back and leaves fog changes free.
    StageEndRequest = EndGameOver;
    ASSERT_TRUE(FramesUntil([] { return CurrentModuleRecord != &Stage25Record || CryptelBgTask == nullptr; }, 900));
    ASSERT_TRUE(FramesUntil([] { return CryptelBgTask == nullptr && CryptelHuntHints == nullptr; }, 300));
    EXPECT_EQ(kwFogSettings().lock, 0);
}

TEST_F(HeadlessStage25Run, OnTheBaseTheWarpTriggerCarriesTheHunter) {
    ASSERT_NO_FATAL_FAILURE(Enter(26, true));
    ASSERT_EQ(CurrentModuleRecord, &Stage26Record);
    // The tomb's objects stand down the east side.
    Put(780.0f, 2.0f, -300.0f);
    ASSERT_TRUE(FramesUntil([] { return NearestNamed("COFFIN", 800.0f, -600.0f) != nullptr; }, 60));
    EXPECT_NE(NearestNamed("SNAKEPOT", 800.0f, -20.0f), nullptr);
    // The coffin breaks under his attack against it, and its placement remembers it.
    Task* coffin = NearestNamed("COFFIN", 800.0f, -600.0f);
    SetStatus* coffinStatus = coffin->setStatus;
    ASSERT_NE(coffinStatus, nullptr);
    const float cx = coffin->work->position.x, cz = coffin->work->position.z;
    ASSERT_TRUE(AttackUntil(cx, cz, [coffinStatus] { return coffinStatus->state == 1; }, 0.0f)) << "the coffin broke";
    Frames(2);
    const Task* left = NearestNamed("COFFIN", cx, cz);
    EXPECT_TRUE(!left || std::fabs(left->work->position.x - cx) + std::fabs(left->work->position.z - cz) > 1.0f)
        << "its task ended";

    Put(800.0f, 2.0f, 300.0f);
    ASSERT_TRUE(FramesUntil([] { return NearestNamed("WARPCOLI", 800.0f, 300.0f) != nullptr; }, 60));
    Task* trigger = NearestNamed("WARPCOLI", 800.0f, 300.0f);
    ASSERT_TRUE(FramesUntil([trigger] { return WarpColiTimer(trigger) > 0; }, 60)) << "touched";
    ASSERT_TRUE(FramesUntil([trigger] { return WarpColiTimer(trigger) >= 75; }, 120));
    EXPECT_NEAR(PlayerTaskWorks[0]->position.x, -700.0f, 3.0f);
    EXPECT_NEAR(PlayerTaskWorks[0]->position.z, -600.0f, 3.0f);
    ASSERT_TRUE(FramesUntil([trigger] { return WarpColiTimer(trigger) == 0; }, 60));
    EXPECT_EQ(ClockStopped, 0);
}

TEST_F(HeadlessStage25Run, TheSunkenHallsFloorGlowsAtItsBrightPhase) {
    ASSERT_NO_FATAL_FAILURE(Enter(25, false));
    Put(0.0f, s25::HallY + 2.0f, 760.0f);
    Frames(30);
    int w = 0, h = 0;
    ASSERT_TRUE(FramesUntil([] { return ClockFrameCount % 180u == 98u; }, 400));
    const std::vector<unsigned char> dim = Picture("stage25_floor_dim.png", &w, &h);
    ASSERT_FALSE(dim.empty());
    ASSERT_TRUE(FramesUntil([] { return ClockFrameCount % 180u == 2u; }, 400));
    const std::vector<unsigned char> bright = Picture("stage25_floor_bright.png", &w, &h);
    ASSERT_FALSE(bright.empty());
    EXPECT_EQ(LandBlockMask[0], 0x200000u) << "the hall's block";
    EXPECT_GT(Mean(bright, w, h), Mean(dim, w, h) + 4.0);
}

} // namespace
} // namespace headlessstage25
