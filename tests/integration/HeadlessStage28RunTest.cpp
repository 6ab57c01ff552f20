// The real start-up enters stage 28 from the sample tree with the lead
// character and plays a scripted round: the clip follows him from zone to
// zone; he drops onto a sandglass's top cap, it turns, lands and runs; its
// door springs open, rattles, sinks step by step and slams when the sand
// stops; the key set down on its keyhole flies in and sinks, the keyhole's
// platform sinks with it and the key door rises and stands open. Then stage
// 25: a treasure hunter's attack turns its sandglass and the door of its id
// opens.
#include "src/OBJECT/Object.h"
#include "src/land/Land.h"
#include "src/main_gc/Game.h"
#include "src/misc/Misc.h"
#include "src/misc/GameGlobals.h"
#include "src/player/Player.h"
#include "src/player/PlayerCore.h"
#include "src/stg25_Cryptel/CryptelSandglass.h"
#include "src/stg25_Cryptel/SandglassDoor.h"
#include "src/stg25_Cryptel/Stage25.h"
#include "src/stg28_Tombrel/SandglassSub.h"
#include "src/stg28_Tombrel/Stage28.h"
#include "src/stg13_Lorneck/Stage13.h"
#include "src/Camera/Camera.h"
#include "src/score/Score.h"
#include "src/task/Task.h"
#include "tests/support/HeadlessGame.h"
#include "tests/support/TaskSearch.h"
#include "tools/mksample/Stage25Files.h"

#include <stb/stb_image.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace headlessstage28 {
namespace {

namespace s25 = mksample::stage25;

Task* NearestNamed(const char* name, float x, float z) {
    Task* best = nullptr;
    float bestD = 1e30f;
    for (Task* t : odytest::TasksNamed(name)) {
        const float dx = t->work->position.x - x, dz = t->work->position.z - z;
        if (dx * dx + dz * dz < bestD) {
            bestD = dx * dx + dz * dz;
            best = t;
        }
    }
    return best;
}

class HeadlessStage28Run : public odytest::HeadlessGame {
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
    void Enter(int stage, int character, bool nullDevice = true) {
        HeadlessControls controls;
        controls.stage = stage;
        controls.character = character;
        controls.nullDevice = nullDevice;
        ASSERT_NO_FATAL_FAILURE(Start(controls));
        ASSERT_TRUE(FramesUntil([] { return GameState == StatePlay && PlayerTaskWorks[0]; }, 600));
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
    odytest::ScopedCwd cwd_{odytest::SampleRoot()};
};

TEST_F(HeadlessStage28Run, ASandglassHoldsItsDoorOpenAndTheKeyOpensTheKeyDoor) {
    ASSERT_NO_FATAL_FAILURE(Enter(28, 0));
    ASSERT_EQ(CurrentModuleRecord, &Stage28Record);
    ASSERT_NE(LandCurrentTable, nullptr) << "objLandTable0028";
    ASSERT_FALSE(odytest::TasksNamed("BgClip").empty());
    EXPECT_EQ(LandBlockMask[0], 0x2u);
    // The clip follows player 0 down the corridor.
    Put(0.0f, 5.0f, -5000.0f);
    Frames(3);
    EXPECT_EQ(LandBlockMask[0], 0x4u);
    Put(0.0f, 5.0f, -100.0f);
    Frames(3);
    EXPECT_EQ(LandBlockMask[0], 0x2u);

    // The sandglass of id 0 (run 300): dropped onto its top cap, it turns.
    Task* glass = NearestNamed("SANDGLASS", 0.0f, -200.0f);
    ASSERT_NE(glass, nullptr);
    ASSERT_NE(SandglassWorkOf(glass), nullptr);
    EXPECT_EQ(glass->work->mode, 0);
    bool flipped = false;
    for (int tries = 0; tries < 4 && !flipped; ++tries) {
        Put(0.0f, 40.0f, -200.0f);
        flipped = FramesUntil([glass] { return glass->work->mode != 0; }, 60);
    }
    ASSERT_TRUE(flipped) << "a hit on the top cap turns the sandglass";
    // Stepped aside between the sandglass and its door (both stay in range).
    Put(80.0f, 5.0f, -300.0f);
    ASSERT_TRUE(FramesUntil([glass] { return glass->work->mode == SandglassStateRunning; }, 200)) << "it lands and runs";
    EXPECT_EQ(SandglassGoverning(0), glass);

    // Its door: open by count 12, rattling, then sinking step by step, shut
    // when the sand stops.
    Task* door = NearestNamed("DOOR", 0.0f, -400.0f);
    ASSERT_NE(door, nullptr);
    ASSERT_TRUE(FramesUntil([door] { return door->work->mode == 2; }, 40)) << "opened";
    EXPECT_NEAR(TombrelDoorOffset(door), 48.0f, 0.5f);
    std::vector<float> offsets;
    bool rattled = false;
    watch_ = [&] {
        Put(80.0f, 5.0f, -300.0f);
        if (door->work->mode == 2 && std::fabs(TombrelDoorOffset(door) - 48.0f) > 0.01f) rattled = true;
        if (door->work->mode == 3) offsets.push_back(TombrelDoorOffset(door));
    };
    ASSERT_TRUE(FramesUntil([glass] { return glass->work->mode == 0; }, 400)) << "the sand runs out";
    Frames(3);
    watch_ = nullptr;
    EXPECT_TRUE(rattled);
    ASSERT_FALSE(offsets.empty());
    for (std::size_t i = 1; i < offsets.size(); ++i) EXPECT_LE(offsets[i], offsets[i - 1] + 1e-3f) << "only sinks";
    EXPECT_LT(offsets.back(), 12.0f) << "sunk most of the way before the slam";
    EXPECT_EQ(door->work->mode, 0);
    EXPECT_EQ(TombrelDoorOffset(door), 0.0f) << "slammed shut";

    // The key of id 0 set down on its keyhole: it flies in, sinks and sets;
    // the keyhole sinks 7.5 and the key door rises 50.
    Put(-400.0f, 5.0f, -950.0f);
    Frames(10);
    Task* key = nullptr;
    for (Task* t : odytest::TasksNamed("KEY"))
        if (KeySetId(t->work) == 0) key = t;
    ASSERT_NE(key, nullptr);
    ASSERT_NE(KeyholeSlots[0], nullptr);
    ASSERT_NE(KeyDoorSlots[0], nullptr);
    Task* hole = KeyholeSlots[0];
    Task* keyDoor = KeyDoorSlots[0];
    Put(-300.0f, 5.0f, -950.0f);
    key->work->position = {hole->work->position.x + 12.0f, hole->work->position.y + 10.0f, hole->work->position.z};
    ASSERT_TRUE(FramesUntil([key] { return KeyWorkOf(key)->state == 3; }, 400)) << "flies in and sinks";
    EXPECT_NEAR(key->work->position.x, hole->work->position.x, 0.01f);
    ASSERT_TRUE(FramesUntil([hole] { return KeyholeWorkOf(hole)->state == 1; }, 5));
    ASSERT_TRUE(FramesUntil([keyDoor] { return KeyDoorWorkOf(keyDoor)->state == 1; }, 5)) << "rises with the platform";
    ASSERT_TRUE(FramesUntil([keyDoor] { return KeyDoorWorkOf(keyDoor)->state == 2; }, 420));
    EXPECT_EQ(KeyholeWorkOf(hole)->offset, -7.5f);
    EXPECT_NEAR(keyDoor->work->position.y, hole->work->position.y + 50.0f, 0.01f) << "stands open";
    EXPECT_EQ(KeyDoorWorkOf(KeyDoorSlots[1])->state, 0) << "the other set is untouched";
}

TEST_F(HeadlessStage28Run, TheWarpFadesHimDownTheHallAndTheBlockBearsHim) {
    ASSERT_NO_FATAL_FAILURE(Enter(28, 0));
    // Beyond the crouch wall with the camera following on the near side, he
    // is seen through it.
    Task* wall = nullptr;
    bool seen = false;
    for (int i = 0; i < 60 && !seen; ++i) {
        Put(0.0f, 5.0f, -1350.0f);
        Frames(1);
        wall = NearestNamed("WALL", 0.0f, -1300.0f);
        seen = wall && WallSeeThrough(wall);
    }
    ASSERT_NE(wall, nullptr);
    EXPECT_TRUE(seen) << "the wall between camera and player turns see-through";
    EXPECT_FALSE(odytest::TasksNamed("BOARD").empty());

    // Past the key doors the scenery stands: lamp, plant, windmill, block, web, ship, pyramid, ring bar, eye,
    // chimneys, rail.
    Put(0.0f, 5.0f, -1700.0f);
    Frames(5);
    for (const char* name : {"NEON", "WEED", "WINDMILL", "BLOCK", "SPIDERWEB", "SHIP", "LIGHT", "PYRAMID", "HANGRING", "EYE", "CHIMNEY", "SNEAKRAIL"})
        EXPECT_FALSE(odytest::TasksNamed(name).empty()) << name;
    // The ring bar's drum turns 4 x 256 a frame.
    if (Task* ring = NearestNamed("HANGRING", 0.0f, -1750.0f)) {
        const std::int32_t before = ring->work->rotation[0];
        Frames(1);
        EXPECT_EQ(ring->work->rotation[0] - before, 1024);
    }

    // Dropped onto the block (top 100 high), he comes to stand on it.
    Put(-300.0f, 150.0f, -1800.0f);
    Frames(90);
    ASSERT_NE(PlayerTaskWorks[0], nullptr);
    EXPECT_NEAR(PlayerTaskWorks[0]->position.y, 100.0f, 3.0f) << "the block is land";
    Task* block = NearestNamed("BLOCK", -300.0f, -1800.0f);
    ASSERT_NE(block, nullptr);
    EXPECT_TRUE(block->work->flags & 0x100u) << "its land is live while he is near";

    // Into the warp box: the clock stops, the screen fades, he is moved to
    // the destination facing the arrival heading, and the clock runs again.
    Put(0.0f, 5.0f, -1400.0f);
    Task* warp = nullptr;
    ASSERT_TRUE(FramesUntil([&warp] { return (warp = NearestNamed("WARP", 0.0f, -1500.0f)) != nullptr; }, 60));
    bool started = false;
    for (int tries = 0; tries < 4 && !started; ++tries) {
        Put(0.0f, 2.0f, -1500.0f);
        started = FramesUntil([warp] { return TombrelWarpTimer(warp) > 0; }, 20);
    }
    ASSERT_TRUE(started) << "a touch starts the warp";
    EXPECT_EQ(ClockStopped, 1u);
    EXPECT_EQ(PauseForbidden, 1u);
    ASSERT_TRUE(FramesUntil([warp] { return TombrelWarpTimer(warp) == 0; }, 200)) << "the trip ends";
    EXPECT_NEAR(PlayerTaskWorks[0]->position.z, -2500.0f, 20.0f);
    EXPECT_EQ(PlayerTaskWorks[0]->rotation[1] & 0xFFFF, 0x4000) << "heading 0 faces him down the hall";
    EXPECT_EQ(ClockStopped, 0u);
    EXPECT_EQ(PauseForbidden, 0u);
}

TEST_F(HeadlessStage28Run, InTheTombAHuntersAttackTurnsTheSandglassAndItsDoorOpens) {
    ASSERT_NO_FATAL_FAILURE(Enter(25, 5));
    ASSERT_EQ(CurrentModuleRecord, &Stage25Record);
    Put(s25::SandglassX + 30.0f, 2.0f, s25::SandglassZ);
    Frames(10);
    Task* glass = NearestNamed("SANDGLASS", s25::SandglassX, s25::SandglassZ);
    ASSERT_NE(glass, nullptr);
    ASSERT_EQ(SandglassFind(2), glass);
    ASSERT_EQ(glass->work->mode, 0);
    // Beside it, facing it (-x), the attack's lunge carries him into its body.
    Put(s25::SandglassX + 10.0f, 2.0f, s25::SandglassZ);
    PlayerTaskWorks[0]->rotation[1] = 0x8000;
    if (VelocityWork* v = PlayerVelocityWorks[0]) PlayerVelocityOf(v)->angles[1] = 0x8000;
    Frames(10);
    ASSERT_TRUE(FramesUntil(
        [glass] {
            PlayerTaskWorks[0]->mode = 72;
            return glass->work->mode != 0;
        },
        60))
        << "the hunter's attack turns it";
    Put(s25::SandglassX + 60.0f, 2.0f, s25::SandglassZ + 40.0f);
    ASSERT_TRUE(FramesUntil([] { return SandglassIsRunning(2) == 1; }, 200));
    EXPECT_GT(SandglassTimeLeft(2), 250.0f);
    Task* door = NearestNamed("DOOR", s25::SandglassX - 150.0f, s25::DoorZ);
    ASSERT_NE(door, nullptr);
    ASSERT_TRUE(FramesUntil([door] { return door->work->mode == 2; }, 60)) << "opens within 20 counts";
    EXPECT_GT(door->work->position.y, 40.0f);
    EXPECT_EQ(SandglassGrab(glass, nullptr, 0), 0) << "a running sandglass is not grabbed";
}

// The burning scenery flickers through its sixteen frames, the fire pot's
// land wakes while he is near, and the iron bar catches him, swings him and,
// with jump in its window, throws him down the hall to its landing point
// under the flight camera, one level above his own.
TEST_F(HeadlessStage28Run, TheFlamesBurnAndTheIronBarThrowsHimToItsLandingPoint) {
    ASSERT_NO_FATAL_FAILURE(Enter(28, 0));
    Task* cup = NearestNamed("TORCHCUP", 160.0f, -70.0f);
    ASSERT_NE(cup, nullptr);
    const std::uint16_t before = cup->work->timer;
    Frames(1);
    EXPECT_EQ(cup->work->timer, (before + 1) % 16) << "the flame steps through its frames";
    EXPECT_NE(cup->displayLate, nullptr) << "drawn in the late pass";

    Put(-250.0f, 5.0f, -2010.0f);
    Frames(5);
    for (const char* name : {"FIREPOT", "AWNING", "SNAKEDISH", "SNAKESTATUE", "SNAKEDISH2", "SNEAKHEAD", "IRONBAR"})
        EXPECT_FALSE(odytest::TasksNamed(name).empty()) << name;
    Task* pot = NearestNamed("FIREPOT", -250.0f, -2100.0f);
    ASSERT_NE(pot, nullptr);
    EXPECT_TRUE(pot->work->flags & 0x100u) << "its land is live while he is near";

    Task* bar = NearestNamed("IRONBAR", 0.0f, -2050.0f);
    ASSERT_NE(bar, nullptr);
    auto* w = static_cast<IronBarWork*>(bar->userData.pointer);
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(w->canLaunch);
    EXPECT_EQ(bar->work->rotation[1] & 0xFFFF, 0x8000) << "placed facing away, it was turned to face its landing point";
    bool grabbed = false;
    for (int tries = 0; tries < 6 && !grabbed; ++tries) {
        Put(0.0f, 52.0f, -2050.0f);
        grabbed = FramesUntil([bar] { return bar->work->mode == IronBarSwinging; }, 10);
    }
    ASSERT_TRUE(grabbed) << "a touch grabs the bar";
    ASSERT_TRUE(FramesUntil([&] { return IronBarInWindow(w->launchAngle, w->swingAngle, w->swingSpeed); }, 200));
    const int top = CameraTopLevel(0);
    Tap(SDL_CONTROLLER_BUTTON_A);
    ASSERT_EQ(bar->work->mode, IronBarFlying);
    EXPECT_EQ(w->cameraLevel, std::min(top + 1, 15)) << "the flight camera just above his own";
    ASSERT_TRUE(FramesUntil([bar] { return bar->work->mode == IronBarIdle; }, w->flightFrames + 20));
    EXPECT_NEAR(PlayerTaskWorks[0]->position.z, -2350.0f, 30.0f) << "thrown to the landing point";
    EXPECT_NEAR(PlayerTaskWorks[0]->position.y, 5.0f, 30.0f);
    EXPECT_EQ(w->cameraLevel, -1) << "the camera let go";
}

// On the GL device: swinging on the iron bar, the release arc shows red on
// the bar only in the third of a turn before the launch angle.
TEST_F(HeadlessStage28Run, TheReleaseArcGlowsRedJustBeforeTheLaunchAngle) {
    ASSERT_NO_FATAL_FAILURE(Enter(28, 0, false));
    Put(-200.0f, 5.0f, -1960.0f);
    Frames(30);
    int w = 0, h = 0;
    Picture("stage28-burning-hall.png", &w, &h);
    Task* bar = NearestNamed("IRONBAR", 0.0f, -2050.0f);
    ASSERT_NE(bar, nullptr);
    auto* b = static_cast<IronBarWork*>(bar->userData.pointer);
    bool grabbed = false;
    for (int tries = 0; tries < 6 && !grabbed; ++tries) {
        Put(0.0f, 52.0f, -2050.0f);
        grabbed = FramesUntil([bar] { return bar->work->mode == IronBarSwinging; }, 10);
    }
    ASSERT_TRUE(grabbed);
    // Red pixels about the bar in the middle of the picture (the gauges
    // in its corners left out).
    auto redness = [&](const std::vector<unsigned char>& px) {
        long n = 0;
        for (int y = 110 * h / 480; y < 400 * h / 480; ++y)
            for (int x = 200 * w / 640; x < 440 * w / 640; ++x) {
                const unsigned char* c = &px[static_cast<std::size_t>(3 * (y * w + x))];
                if (c[0] > 140 && c[0] > c[1] + 80 && c[0] > c[2] + 80) ++n;
            }
        return n;
    };
    auto in = [&] { return IronBarInWindow(b->launchAngle, b->swingAngle, b->swingSpeed); };
    ASSERT_TRUE(FramesUntil([&] { return !in(); }, 200));
    const std::vector<unsigned char> outside = Picture("stage28-bar-swing.png", &w, &h);
    // Late in the window the arc is near its brightest.
    ASSERT_TRUE(FramesUntil([&] {
        if (!in()) return false;
        const std::int32_t d = static_cast<std::int16_t>(static_cast<std::uint16_t>(b->launchAngle - b->swingAngle));
        return b->swingSpeed >= 0.0f ? d > -0x2000 : d < 0x2000;
    }, 300));
    const std::vector<unsigned char> window = Picture("stage28-bar-arc.png", &w, &h);
    ASSERT_FALSE(outside.empty());
    ASSERT_FALSE(window.empty());
    EXPECT_GT(redness(window), redness(outside) + 20) << "the arc glows red in the window";
}

// On the GL device: with the camera behind the player on the far side of the
// doorway the sight test picks the late, see-through draw of the panel; with
// both on one side the plain one; through the see-through panel the player
// still shows.
TEST_F(HeadlessStage28Run, FromTheFarSideOfTheDoorwayThePanelTakesItsSeeThroughDraw) {
    ASSERT_NO_FATAL_FAILURE(Enter(28, 0, false));
    Task* door = NearestNamed("DOOR", 0.0f, -400.0f);
    ASSERT_NE(door, nullptr);
    auto stand = [this](float z) {
        Put(0.0f, 2.0f, z);
        PlayerTaskWorks[0]->rotation[1] = 0x8000;
        if (VelocityWork* v = PlayerVelocityWorks[0]) PlayerVelocityOf(v)->angles[1] = 0x8000;
        Frames(90);
    };
    int w = 0, h = 0;
    stand(-300.0f);
    EXPECT_EQ(DoorSightCrossesUpright(door), 0);
    const std::vector<unsigned char> plain = Picture("stage28-door-front.png", &w, &h);
    stand(-430.0f);
    EXPECT_EQ(DoorSightCrossesUpright(door), 1) << "the camera is on the far side of the door";
    const std::vector<unsigned char> through = Picture("stage28-door-through.png", &w, &h);
    ASSERT_FALSE(plain.empty());
    ASSERT_FALSE(through.empty());
    // The panel fills the view from this near; seen through it, the player
    // in the middle of the picture stays darker than the panel beside him.
    auto mean = [&](int x0, int x1, int y0, int y1) {
        double sum = 0.0;
        int n = 0;
        for (int y = y0 * h / 480; y < y1 * h / 480; y += 2)
            for (int x = x0 * w / 640; x < x1 * w / 640; x += 2, ++n)
                for (int c = 0; c < 3; ++c) sum += through[static_cast<std::size_t>(3 * (y * w + x) + c)];
        return n ? sum / (3.0 * n) : 0.0;
    };
    EXPECT_LT(mean(305, 335, 215, 280), mean(450, 520, 215, 280) - 5.0) << "the player shows through the panel";
}

} // namespace
} // namespace headlessstage28
