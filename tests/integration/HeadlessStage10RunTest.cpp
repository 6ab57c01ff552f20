// The real start-up enters stage 10 from the sample tree: the start leaves
// its background task (sea and wave sheet), fall zone, stage motions and
// hooks; the truck and containers run. The scripted player rides the truck,
// runs to the missile, grabs its upper handle as the countdown runs, rides it
// up through the clouds, lets go with the jump button and lands on the deck,
// and the second track starts. A player who only waits beside the missile is
// lost when it leaves alone. On the GL device the countdown's red digits show
// at the top of the picture over the player and the quay.
#include "src/OBJECT/Object.h"
#include "src/OBJECT/ObjectFramework.h"
#include "src/OBJECT/StageObjects.h"
#include "src/adx/Bgm.h"
#include "src/main_gc/DataRecords.h"
#include "src/c_colli/Collision.h"
#include "src/main_gc/Game.h"
#include "src/misc/GameGlobals.h"
#include "src/player/Player.h"
#include "src/player/PlayerCore.h"
#include "src/score/Score.h"
#include "src/set/SetObject.h"
#include "src/stg10_Fenquay/Stage10.h"
#include "src/task/Task.h"
#include "tests/support/HeadlessGame.h"

#include <stb/stb_image.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace headlessstage10 {
namespace {

class HeadlessStage10Run : public odytest::HeadlessGame {
protected:
    void TearDown() override {
        HeadlessGame::TearDown();
        StageHooks = {};
    }
    void Frames(int n) { FramesUntil([] { return false; }, n); }
    // Entered and brought to the launch quay, the player starts the countdown.
    Task* CountdownStarted() {
        if (!FramesUntil([] { return GameState == StatePlay && PlayerTaskWorks[0]; }, 600)) return nullptr;
        PlayerSetPosition(0, 4840.0f, -240.0f, -10290.0f);
        if (!FramesUntil([] { return FenquayMissile && FenquayMissile->work->mode == FqCountdown; }, 60))
            return nullptr;
        return FenquayMissile;
    }
    odytest::ScopedCwd cwd_{odytest::SampleRoot()};
};

void Collect(Task* head, const char* name, std::vector<Task*>& out) {
    for (Task* t = head; t; t = t->next == head ? nullptr : t->next) {
        if (!TaskIsDying(t) && t->name && std::string(t->name) == name) out.push_back(t);
        if (t->child) Collect(t->child, name, out);
    }
}
std::vector<Task*> Named(const char* name) {
    std::vector<Task*> out;
    for (Task* head : TaskLevelHeads) Collect(head, name, out);
    return out;
}
Task* One(const char* name) {
    const auto all = Named(name);
    return all.empty() ? nullptr : all.front();
}

bool MusicIs(const char* name) {
    return MusicWork && MusicWork->musicName && std::string(MusicWork->musicName) == name;
}

// The world point of the missile's handle shape (1 lower, 2 upper).
KwVector HandleAt(Task* missile, int shape) {
    KwVector at{};
    ColliShapeWorldPos(missile->work, shape, &at);
    return at;
}

TEST_F(HeadlessStage10Run, TheRiderCatchesTheMissileAndLandsOnTheDeck) {
    HeadlessControls controls;
    controls.stage = 10;
    controls.nullDevice = true;
    ASSERT_NO_FATAL_FAILURE(Start(controls));
    ASSERT_TRUE(FramesUntil([] { return GameState == StatePlay && PlayerTaskWorks[0]; }, 600));
    ASSERT_EQ(CurrentModuleRecord, &Stage10Record);
    ASSERT_NE(LandCurrentTable, nullptr) << "the sample harbour";
    Task* bg = CurrentStageState.background;
    ASSERT_NE(bg, nullptr);
    EXPECT_EQ(bg->exec, FenquayBgExec);
    EXPECT_EQ(bg->display, FenquayBgDisp);
    EXPECT_EQ(bg->displaySorted, FenquayBgDispSorted);
    EXPECT_NE(KillZoneWatcherTask, nullptr);
    EXPECT_NE(PlayerMotionTable[121].motion, nullptr) << "the board motions of header_stg10";
    Frames(30);
    // The truck runs along +x; stood on it, the player rides along.
    PlayerSetPosition(0, 400.0f, 10.0f, 60.0f);
    ASSERT_TRUE(FramesUntil([] { return One("TRUCK") && One("FQCONT") && One("KAMOME"); }, 60));
    Task* truck = One("TRUCK");
    Frames(20);
    const KwVector deck = FqRailWorkOf(truck)->land.position;
    PlayerSetPosition(0, deck.x, deck.y + 16.0f, deck.z);
    Frames(10);
    const float riderStart = PlayerTaskWorks[0]->position.x;
    const float truckStart = FqRailWorkOf(truck)->land.position.x;
    Frames(40);
    const float truckMoved = FqRailWorkOf(truck)->land.position.x - truckStart;
    const float riderMoved = PlayerTaskWorks[0]->position.x - riderStart;
    ASSERT_GT(std::fabs(truckMoved), 3.0f);
    EXPECT_NEAR(riderMoved, truckMoved, 0.5f * std::fabs(truckMoved)) << "carried along";

    // On the launch quay the player runs to the missile: the countdown starts.
    PlayerSetPosition(0, 4400.0f, -240.0f, -10100.0f);
    ASSERT_TRUE(FramesUntil([] { return FenquayMissile != nullptr; }, 60));
    Task* missile = FenquayMissile;
    PlayerSetPosition(0, 4840.0f, -240.0f, -10290.0f);
    FramesUntil([missile] { return missile->work->mode == FqCountdown; }, 60);
    ASSERT_EQ(missile->work->mode, FqCountdown);

    // Up at the upper handle: grabbed.
    for (int i = 0; i < 60 && missile->work->mode == FqCountdown; ++i) {
        const KwVector h = HandleAt(missile, 2);
        PlayerSetPosition(0, h.x, h.y - 5.0f, h.z);
        Frames(1);
    }
    ASSERT_EQ(missile->work->mode, FqGrabbed);
    EXPECT_EQ(missile->work->subMode, 1) << "the upper handle";

    // It rises with the rider; above 2800 the jump button lets go.
    ASSERT_TRUE(FramesUntil([missile] { return missile->work->mode == FqRising; }, 60));
    // The lift-off smoke is the big slow exhaust, a little see-through.
    Frames(5);
    bool tinted = false;
    for (const Particle* p = ThrustBigKind.particles; p; p = p->next) tinted = tinted || p->colour == 0xA0FFFFFFu;
    EXPECT_TRUE(tinted) << "the launch smoke tinted";
    // The flame scrolls down its picture: its first coordinate's v moves on.
    const std::int16_t vAt = FenquayFlameUv()->keys[2] + 1;
    const std::uint16_t v = FenquayFlame()->polygonList[vAt];
    Frames(2);
    EXPECT_NE(FenquayFlame()->polygonList[vAt], v) << "the flame's picture scrolls";
    ASSERT_TRUE(FramesUntil([] { return PlayerTaskWorks[0]->position.y > 2850.0f; }, 2400))
        << PlayerTaskWorks[0]->position.y;
    Tap(SDL_CONTROLLER_BUTTON_A);
    Frames(2);
    EXPECT_EQ(missile->work->mode, FqFreeRise);
    const bool landed = FramesUntil(
        [] { return (PlayerTaskWorks[0]->flags & PlayerStatusGround) && PlayerTaskWorks[0]->position.y > 2200.0f; },
        900);
    EXPECT_TRUE(landed);
    EXPECT_TRUE(FramesUntil([] { return MusicIs(FenquayMusic2); }, 900)) << "the second track";
    EXPECT_TRUE(FramesUntil([] { return FenquayMissile == nullptr; }, 120)) << "the missile is gone";
    Frames(5);
    EXPECT_TRUE(MusicIs(FenquayMusic2)) << "the second track stays";
}

TEST_F(HeadlessStage10Run, AMissileThatLeavesAloneLosesThePlayerBesideIt) {
    HeadlessControls controls;
    controls.stage = 10;
    controls.nullDevice = true;
    ASSERT_NO_FATAL_FAILURE(Start(controls));
    Task* missile = CountdownStarted();
    ASSERT_NE(missile, nullptr);
    const std::int16_t lives = Lives[0];
    ASSERT_TRUE(FramesUntil([missile] { return missile->work->mode == FqLeaving; }, 960)) << "the countdown ran out";
    EXPECT_TRUE(FramesUntil([lives] { return Lives[0] < lives || GameState == StateMiss; }, 400))
        << "lives " << Lives[0];
    EXPECT_FALSE(MusicIs(FenquayMusic2));
}

// On the GL device the countdown's red digits stand at the top of the
// picture, over the quay and the player.
TEST_F(HeadlessStage10Run, TheCountdownShowsRedDigitsAtTheTop) {
    HeadlessControls controls;
    controls.stage = 10;
    ASSERT_NO_FATAL_FAILURE(Start(controls));
    ASSERT_NE(CountdownStarted(), nullptr);
    Frames(20);
    odytest::TempDir dir;
    const std::string path = (dir.path() / "stage10.png").string();
    ScreenshotRequestPath = path;
    Frames(1);
    int w = 0, h = 0, n = 0;
    unsigned char* pixels = stbi_load(path.c_str(), &w, &h, &n, 3);
    ASSERT_NE(pixels, nullptr) << path;
    int red = 0, other = 0;
    for (int y = 0; y < h / 6; ++y)
        for (int x = w / 4; x < w * 3 / 5; ++x) {
            const unsigned char* p = pixels + 3 * (y * w + x);
            if (p[0] > 160 && p[1] < 90 && p[2] < 90) ++red;
        }
    // Below the digits: the quay, the player and the sea, not one flat colour.
    const unsigned char* first = pixels + 3 * ((h / 2) * w);
    for (int y = h / 3; y < h; y += 7)
        for (int x = 0; x < w; x += 7) {
            const unsigned char* p = pixels + 3 * (y * w + x);
            if (std::abs(p[0] - first[0]) + std::abs(p[1] - first[1]) + std::abs(p[2] - first[2]) > 30) ++other;
        }
    EXPECT_GT(red, 30) << "red digits at the top";
    EXPECT_GT(other, 20) << "more than one colour below";
    if (const char* keep = std::getenv("ODYSSA2_KEEP_PICTURES"))
        std::filesystem::copy_file(path, std::filesystem::path(keep) / "stage10.png",
                                   std::filesystem::copy_options::overwrite_existing);
    stbi_image_free(pixels);
}

} // namespace
} // namespace headlessstage10
