// The real start-up enters stage 66, the second last boss in open space: both
// players fly in their transformed forms and controller 1 steers whichever is
// active. The scripted pad waits out the entrance, flies at the boss, rises
// and sinks, and dashes at the weak point with "jump" once it is near; each
// strike hands the fight to the other player, and the sixth beats the boss
// and clears the stage. On the GL device the picture shows the reddened
// planet under the overlay once the clock is past 7,200 frames.
#include "src/BossLast2/BossLast2.h"
#include "src/OBJECT/Object.h"
#include "graphics/kw/KwObject.h"
#include "src/Camera/Camera.h"
#include "src/boss/BossWork.h"
#include "src/boss/RivalBattle.h"
#include "src/main_gc/DataDll.h"
#include "src/main_gc/Game.h"
#include "src/misc/GameGlobals.h"
#include "src/player/Player.h"
#include "src/player/PlayerCore.h"
#include "src/score/Score.h"
#include "src/task/Task.h"
#include "tests/support/HeadlessGame.h"

#include <stb/stb_image.h>

#include <cmath>
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <set>
#include <string>

namespace headlessstage66 {
namespace {

class HeadlessStage66Run : public odytest::HeadlessGame {
protected:
    void TearDown() override {
        HeadlessGame::TearDown();
        StageHooks = {};
        // The game's frame counter runs from the program's start; the fight
        // reads it (the fade, the late drain), so each test puts it back.
        GameFrameCount = savedClock_;
    }
    void Frames(int n) { FramesUntil([] { return false; }, n); }
    void Enter(bool nullDevice) {
        savedClock_ = GameFrameCount;
        HeadlessControls controls;
        controls.stage = 66;
        controls.nullDevice = nullDevice;
        ASSERT_NO_FATAL_FAILURE(Start(controls));
        ASSERT_TRUE(FramesUntil([] { return GameState == StatePlay && LastBoss2BossTask; }, 900));
        ASSERT_EQ(CurrentModuleRecord, &BossLast2ModuleRecord);
    }
    odytest::ScopedCwd cwd_{odytest::SampleRoot()};
    std::uint32_t savedClock_ = 0;
};

TEST_F(HeadlessStage66Run, TheTwoTakeTurnsAtTheWeakPointAndBeatTheBoss) {
    ASSERT_NO_FATAL_FAILURE(Enter(true));
    Task* boss = LastBoss2BossTask;
    BossWork* b = BossWorkOf(boss);
    LastBoss2Work* e = LastBoss2WorkOf(boss);
    ASSERT_NE(b, nullptr);
    ASSERT_NE(e, nullptr);
    ASSERT_NE(LastBoss2PlayersManager, nullptr);
    EXPECT_FLOAT_EQ(b->health, 6.0f);
    EXPECT_NE(LastBoss2StarTask, nullptr) << "the star field";
    // The fight's four archives are loaded into the lists the data library
    // names, and the title card shows the boss's name plate.
    for (const char* name : {"texlist_modeltex_bosslast2", "texlist_efftex_bosslast2", "texlist_efftex2_bosslast1",
                             "texlist_titletex_bosslast2"}) {
        const KwTexList* list = DataDllLookupTexList(name);
        ASSERT_NE(list, nullptr) << name;
        ASSERT_GT(list->count, 0u) << name;
        EXPECT_NE(list->textures[0].memEntry, nullptr) << name;
    }
    for (int p = 0; p < 2; ++p) {
        int id = -1, kind = -1;
        ASSERT_TRUE(PlayerIdentity(p, id, kind)) << p;
        EXPECT_EQ(id, 9 + p);
        EXPECT_EQ(kind, 9 + p);
    }
    // The stage's ring slot stays as in play: a hurt hero would drop its
    // rings; the pad's flight at the weak point keeps out of the volleys and
    // beams that would cost it the rings for the turns.
    // The fight as at the program's start: the clock far from the late drain.
    GameFrameCount = 1;
    std::set<int> modes, actives;
    int frame = 0, clearAt = -1, eighth = 0;
    float lastDistance = 1e9f;
    bool lost = false, sweep = false, title = false;
    std::set<int> handOvers;
    watch_ = [&] {
        ++frame;
        title = title || BossTitleTask != nullptr;
        const KwMotion* playing = CameraMotionPlaying(0);
        sweep = sweep || (playing && (playing == BossLast2CameraMotionRecord(0) || playing == BossLast2CameraMotionRecord(1)));
        // The hand-over cameras play round the incoming player only while
        // the hand-over runs.
        for (int p = 0; p < 2; ++p)
            for (int k = 0; k < 2; ++k)
                if (playing && playing == SuperTavikHandOverCamera(p, k)) {
                    handOvers.insert(2 * p + k);
                    EXPECT_EQ(LastBoss2ActivePlayer(), p);
                    EXPECT_TRUE(LastBoss2HandingOver());
                }
        if (LastBoss2BossTask != boss) {
            lost = true;
            return;
        }
        modes.insert(boss->work->mode);
        actives.insert(LastBoss2ActivePlayer());
        if (StageCleared && clearAt < 0) clearAt = frame;
        // Controller 1 flies whoever is active at the weak point: the stick
        // up (toward the boss), "jump" tapped when near for the dash.
        const int a = LastBoss2ActivePlayer();
        const TaskWork* p = PlayerTaskWorks[a];
        Task* weak = e->weakPoint;
        if (!p || !weak || !weak->work) return;
        const KwVector at = LastBoss2WeakPosition(weak);
        const float dx = at.x - p->position.x, dy = at.y - p->position.y, dz = at.z - p->position.z;
        const float d = std::sqrt(dx * dx + dy * dy + dz * dz);
        // The stick leads by the camera's view: the pad tries a direction for
        // a while and turns it an eighth whenever the player does not close in.
        if (frame % 20 == 0) {
            if (d > lastDistance - 15.0f) eighth = (eighth + 1) % 8;
            lastDistance = d;
            // Flying over to the other player's side gives the turn away
            // without its rings: near the line the pad turns back.
            if ((a == 0 && p->position.z < -30.0f) || (a == 1 && p->position.z > 30.0f)) eighth = (eighth + 4) % 8;
        }
        const bool near = d < 190.0f && weak->work->mode == 2;
        const float angle = -1.5708f + 0.7854f * static_cast<float>(eighth);
        Axis(SDL_CONTROLLER_AXIS_LEFTX, near ? 0.0f : std::cos(angle));
        Axis(SDL_CONTROLLER_AXIS_LEFTY, near ? 0.0f : std::sin(angle));
        Button(SDL_CONTROLLER_BUTTON_A, near && frame % 8 < 4);
    };
    ASSERT_TRUE(FramesUntil([&] { return clearAt >= 0 || lost; }, 12000)) << "health " << b->health;
    ASSERT_FALSE(lost);
    EXPECT_LE(b->health, 0.0f);
    EXPECT_TRUE(modes.count(LB2Intro) && modes.count(LB2Pause) && modes.count(LB2Hurt) && modes.count(LB2Defeat));
    EXPECT_EQ(actives.size(), 2u) << "both players took turns";
    EXPECT_TRUE(sweep) << "the fight's event motion";
    EXPECT_EQ(handOvers.size(), 4u) << "both players' look and swing as they take over";
    EXPECT_TRUE(title) << "the title card";
    EXPECT_TRUE(modes.count(LB2Ikura0) || modes.count(LB2Ikura1) || modes.count(LB2Ikura2)) << "a volley";
    EXPECT_TRUE(modes.count(LB2Cannon0) || modes.count(LB2Cannon1) || modes.count(LB2Cannon2)) << "the cannon";
}

// On the GL device during the entrance: space in its own deep blue with the
// boss and the lead, and with the clock past 18,000 frames the whole picture
// takes the overlay's dark red on top.
TEST_F(HeadlessStage66Run, ThePictureReddensWhenTheClockRunsLong) {
    ASSERT_NO_FATAL_FAILURE(Enter(false));
    Frames(20);
    odytest::TempDir dir;
    const auto shoot = [&](std::uint32_t clock, const char* name, int rgb[3], int* boss) {
        GameFrameCount = clock;
        Frames(2);
        const std::string path = (dir.path() / name).string();
        ScreenshotRequestPath = path;
        Frames(1);
        ScreenshotRequestPath.clear();
        int w = 0, h = 0, n = 0;
        unsigned char* pixels = stbi_load(path.c_str(), &w, &h, &n, 3);
        ASSERT_NE(pixels, nullptr) << path;
        // The sky at the left edge, half way down; the boss's grey body in the middle.
        const unsigned char* q = pixels + 3 * ((h / 2) * w + 4);
        for (int c = 0; c < 3; ++c) rgb[c] = q[c];
        *boss = 0;
        for (int y = h / 4; y < h * 3 / 4; ++y)
            for (int x = w / 3; x < w * 2 / 3; ++x) {
                const unsigned char* p = pixels + 3 * (y * w + x);
                *boss += std::abs(p[0] - p[1]) < 20 && std::abs(p[1] - p[2]) < 20 && p[1] > 90 ? 1 : 0;
            }
        if (const char* keep = std::getenv("ODYSSA2_KEEP_PICTURES"))
            std::filesystem::copy_file(path, std::filesystem::path(keep) / name,
                                       std::filesystem::copy_options::overwrite_existing);
        stbi_image_free(pixels);
    };
    int early[3] = {}, late[3] = {}, bossEarly = 0, bossLate = 0;
    ASSERT_NO_FATAL_FAILURE(shoot(100, "stage66-early.png", early, &bossEarly));
    ASSERT_NO_FATAL_FAILURE(shoot(18000, "stage66-late.png", late, &bossLate));
    EXPECT_LT(early[0] + early[1] + early[2], 90) << "dark space";
    EXPECT_GE(early[2], early[0]) << "blue, not red, before the clock runs long";
    EXPECT_GT(bossEarly, 2000) << "the boss's body";
    EXPECT_GT(late[0] - early[0], 40) << "the overlay's red";
    EXPECT_NEAR(late[1], early[1], 8);
    EXPECT_NEAR(late[2], early[2], 8);
}

// The pictures of the fight's own effects on the GL device, the entrance
// sweep cut short: the lead's aura whitens round it when the clock runs long
// and gives way to the boost flame while it attacks, and lost it scatters its
// rings; a hand-over looks at the incoming rival from close by, and the
// rival's hands and feet glow in its motions 8 to 10.
TEST_F(HeadlessStage66Run, TheEffectsAndTheHandOverShowInThePicture) {
    ASSERT_NO_FATAL_FAILURE(Enter(false));
    // The entrance's sweep cut short: the boss's own camera frames the lead.
    Frames(2);
    CameraEndMotion(0);
    ASSERT_NE(PlayerTaskWorks[0], nullptr);
    ASSERT_NE(PlayerTaskWorks[1], nullptr);
    odytest::TempDir dir;
    // Pixels counted by a test of their colour, in the box (a picture of 640 x 480).
    struct Box {
        int x0, y0, x1, y1;
    };
    const auto shoot = [&](const char* name, const Box& box, const std::function<bool(int, int, int)>& test) {
        const std::string path = (dir.path() / name).string();
        ScreenshotRequestPath = path;
        Frames(1);
        ScreenshotRequestPath.clear();
        int w = 0, h = 0, n = 0, count = 0;
        unsigned char* pixels = stbi_load(path.c_str(), &w, &h, &n, 3);
        EXPECT_NE(pixels, nullptr) << path;
        if (!pixels) return -1;
        for (int y = std::max(0, box.y0 * h / 480); y < std::min(h, box.y1 * h / 480); ++y)
            for (int x = std::max(0, box.x0 * w / 640); x < std::min(w, box.x1 * w / 640); ++x) {
                const unsigned char* q = pixels + 3 * (y * w + x);
                count += test(q[0], q[1], q[2]) ? 1 : 0;
            }
        if (const char* keep = std::getenv("ODYSSA2_KEEP_PICTURES"))
            std::filesystem::copy_file(path, std::filesystem::path(keep) / name,
                                       std::filesystem::copy_options::overwrite_existing);
        stbi_image_free(pixels);
        return count;
    };
    // The lead waits at its start, below the middle of the picture.
    const Box lead = {220, 200, 420, 400};
    // The aura adds white onto the lead and the space round it; the flame's
    // orange adds up to yellow (the boss's grey is neither).
    const auto white = [](int r, int g, int b) { return r > 235 && g > 235 && b > 235; };
    const auto yellow = [](int r, int g, int b) { return r > 200 && g > 150 && b < 200; };
    GameFrameCount = 100;
    Frames(2);
    const int plainWhite = shoot("stage66-plain.png", lead, white);
    const int plainYellow = shoot("stage66-plain.png", lead, yellow);
    GameFrameCount = 32400;
    Frames(2);
    EXPECT_GT(shoot("stage66-aura.png", lead, white), plainWhite + 500) << "the aura whitens round the lead";
    // Attacking: the flame, and no aura.
    GameFrameCount = 100;
    PlayerTaskWorks[0]->flags |= 0x400;
    Frames(1);
    PlayerTaskWorks[0]->flags |= 0x400;
    EXPECT_GT(shoot("stage66-flame.png", lead, yellow), plainYellow + 40) << "the boost flame";
    PlayerTaskWorks[0]->flags &= static_cast<std::uint16_t>(~0x400u);
    // Lost, the lead scatters its rings a moment later: their sparkles fly
    // out round it, white dots on the dark below the boss.
    const Box below = {250, 244, 400, 330};
    const int plainDots = shoot("stage66-lead.png", below, white);
    PlayerTaskWorks[0]->subMode = 37;
    PlayerTaskWorks[0]->flags |= PlayerStatusForced;
    ASSERT_TRUE(FramesUntil([] { return PlayerTaskWorks[0] && PlayerTaskWorks[0]->mode == 57; }, 3));
    Frames(43);
    EXPECT_GT(shoot("stage66-burst.png", below, white), plainDots + 30) << "the lost lead's ring burst";
    // The hand-over: once the fade has lifted the camera looks at the rival
    // from close by, its silver-blue filling much of the picture.
    LastBoss2PlayersSwitch();
    ASSERT_TRUE(FramesUntil([] { return LastBoss2PlayersManager && LastBoss2PlayersManager->state == LB2Wait; }, 600));
    EXPECT_EQ(CameraMotionPlaying(0), SuperTavikHandOverCamera(1, 1));
    const Box all = {0, 0, 640, 480};
    const auto rival = [](int r, int g, int b) { return r > 90 && g > 110 && b > r + 25; };
    EXPECT_GT(shoot("stage66-handover.png", all, rival), 4000) << "the incoming rival, close";
    const auto cyan = [](int r, int g, int b) { return r < 140 && g > 200 && b > 200; };
    const int plainCyan = shoot("stage66-handover.png", all, cyan);
    PlayerCharacterWorks[1]->motion.requestedRow = 8;
    Frames(3);
    EXPECT_GT(shoot("stage66-jets.png", all, cyan), plainCyan + 200) << "the rival's hand and foot glows";
}

} // namespace
} // namespace headlessstage66
