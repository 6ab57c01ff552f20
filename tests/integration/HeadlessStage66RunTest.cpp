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
#include "src/score/Score.h"
#include "src/task/Task.h"
#include "tests/support/HeadlessGame.h"

#include <stb/stb_image.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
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
    watch_ = [&] {
        ++frame;
        title = title || BossTitleTask != nullptr;
        const KwMotion* playing = CameraMotionPlaying(0);
        sweep = sweep || (playing && (playing == BossLast2CameraMotionRecord(0) || playing == BossLast2CameraMotionRecord(1)));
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

} // namespace
} // namespace headlessstage66
