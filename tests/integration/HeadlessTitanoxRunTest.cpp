// The real start-up enters stage 64, the first Titanox fight, on the sample
// tree. A scripted lead skips the opening, grabs an arena lift's hook and
// lets go high up, waits by the platform ring until the boss stamps
// (platforms crack, a shock wave runs), climbs the body stairs (the lowest
// slides in under it) and from the column's top jumps and homes onto the
// weak point five times, each throw landing it on a platform, until the boss
// sinks, explodes and the stage is cleared. On the GL device the picture shows the lead, the
// boss and its ring.
#include "src/BossTitanox/BossTitanox.h"
#include "src/OBJECT/StageZones.h"
#include "src/land/Land.h"
#include "graphics/kw/KwMatrix.h"
#include "graphics/kw/KwObject.h"
#include "src/boss/BossWork.h"
#include "src/c_colli/Collision.h"
#include "src/main_gc/DataDll.h"
#include "src/main_gc/DataRecords.h"
#include "src/main_gc/Game.h"
#include "src/main_gc/PadRecords.h"
#include "src/misc/GameGlobals.h"
#include "src/player/Player.h"
#include "src/player/PlayerCore.h"
#include "src/task/Task.h"
#include "tests/support/HeadlessGame.h"

#include <stb/stb_image.h>

#include <cmath>
#include <string>
#include <vector>

namespace headlesstitanox {
namespace {

class HeadlessTitanoxRun : public odytest::HeadlessGame {
protected:
    void Frames(int n) { FramesUntil([] { return false; }, n); }
    // Into the fight: the play state, the boss built on the first frame.
    void Enter(bool nullDevice) {
        HeadlessControls controls;
        controls.stage = 64;
        controls.nullDevice = nullDevice;
        ASSERT_NO_FATAL_FAILURE(Start(controls));
        ASSERT_TRUE(FramesUntil([] { return GameState == StatePlay && PlayerTaskWorks[0] && TitanoxBossTask; }, 900));
        ASSERT_EQ(CurrentModuleRecord, &TitanoxModuleRecord);
    }
    odytest::ScopedCwd cwd_{odytest::SampleRoot()};
};

bool Named(Task* head, const char* name, TaskFunc exec = nullptr) {
    for (Task* t = head; t; t = t->next == head ? nullptr : t->next) {
        if (!TaskIsDying(t) && ((t->name && std::string(t->name) == name) || (exec && t->exec == exec))) return true;
        if (t->child && Named(t->child, name, exec)) return true;
    }
    return false;
}
bool Exists(const char* name, TaskFunc exec = nullptr) {
    for (Task* head : TaskLevelHeads)
        if (Named(head, name, exec)) return true;
    return false;
}

constexpr int HomingAction = 13; // the lead's homing flight

float Horizontal(const TaskVector& p) { return std::sqrt(p.x * p.x + p.z * p.z); }

TEST_F(HeadlessTitanoxRun, TheLeadRidesDodgesClimbsAndStrikesTheWeakPointFiveTimes) {
    ASSERT_NO_FATAL_FAILURE(Enter(true));
    TitanoxWork* w = TitanoxCurrentWork;
    ASSERT_NE(w, nullptr);
    // The first frame: six lifts, twelve platforms with 2 and 10 gone, the circle.
    for (Task* lift : TitanoxLifts) EXPECT_NE(lift, nullptr);
    for (int i = 0; i < TitanoxPlatformCount; ++i) {
        ASSERT_NE(TitanoxPlatforms[i], nullptr) << i;
        EXPECT_EQ(TitanoxPlatformState(i), i == 2 || i == 10 ? 3 : 0) << i;
    }
    EXPECT_FLOAT_EQ(TitanoxArenaRadius, 233.333f);
    EXPECT_EQ(w->state, 0) << "the opening waits";
    EXPECT_EQ(PlayerControl[0], 0) << "the lead waits with it";

    bool ringDropped = false, turned = false;
    watch_ = [&ringDropped, &turned] {
        const TitanoxWork* now = TitanoxCurrentWork;
        turned = turned || (now && (now->state == 7 || now->state == 8));
        if (Exists("", TitanoxHeadBurstExec)) ringDropped = true;
    };
    // A press skips the opening: idle, the follow camera, the lead's input back.
    Tap(SDL_CONTROLLER_BUTTON_A);
    ASSERT_TRUE(FramesUntil([w] { return w->state == 1 && w->cameraMode == 1; }, 10));
    EXPECT_EQ(PlayerControl[0], 1);

    // A lift: the lead touches its hook and is pulled up.
    Task* lift = TitanoxLifts[0];
    RopeReelRecord* reel = RopeReelRecordOf(lift);
    ASSERT_NE(reel, nullptr);
    ASSERT_TRUE(FramesUntil([lift] { return lift->work->subMode == 0; }, 60)) << "waiting at its far stop";
    const TaskVector& top = lift->work->position;
    PlayerSetPosition(0, top.x, top.y + reel->handleOffset - 8.0f, top.z);
    EXPECT_TRUE(FramesUntil([lift] { return (lift->work->mode & RopeReelHolding) != 0; }, 30)) << "the hook is grabbed";
    Frames(90);
    // A jump lets go of the rope: the lift throws the lead off and is free.
    PlayerControl[0] = 1;
    Tap(SDL_CONTROLLER_BUTTON_A);
    EXPECT_TRUE(FramesUntil([lift] { return (lift->work->mode & RopeReelHolding) == 0; }, 30)) << "let go";
    FramesUntil([] { return PlayerTaskWorks[0] && (PlayerTaskWorks[0]->flags & PlayerStatusGround) != 0; }, 300);

    // On the ring, high and away from the centre, the lead waits for a stamp.
    PlayerSetPosition(0, 0.0f, 205.0f, 210.0f);
    Frames(5);
    bool waved = false;
    const bool stamped = FramesUntil(
        [&waved] {
            PlayerControl[0] = 1;
            if (Exists("", TitanoxShockWaveExec)) waved = true;
            for (int i = 0; i < TitanoxPlatformCount; ++i)
                if (i != 2 && i != 10 && TitanoxPlatformState(i) > 0) return waved;
            return false;
        },
        1500);
    ASSERT_TRUE(stamped) << "state " << w->state << " sub " << w->subState;
    EXPECT_TRUE(waved) << "a shock wave ran over the stamped platform";

    Frames(30);
    ASSERT_NE(TitanoxStairTasks[2], nullptr);

    // Five strikes at the weak point; each throw lands on a platform.
    int onLowestStep = 0;
    bool homed = false;
    for (int hit = 1; hit <= 5; ++hit) {
        const float before = w->health;
        for (int tries = 0; tries < 40 && w->health == before; ++tries) {
            if (w->hitActive) break;
            // Up the stairs (on the boss's back, away from the lead whom it
            // faces) to the column's top.
            const Angle f = static_cast<Angle>(w->facing + 0x8000);
            const float along[4] = {105.0f, 75.0f, 50.0f, 30.0f}, top[4] = {210.0f, 220.0f, 230.0f, 230.0f};
            for (int step = 0; step < 4; ++step) {
                PlayerSetPosition(0, kwGetSine(f) * along[step], top[step] + 3.0f, kwGetCosine(f) * along[step]);
                PlayerControl[0] = 1;
                FramesUntil([] { return PlayerTaskWorks[0] && (PlayerTaskWorks[0]->flags & PlayerStatusGround) != 0; }, 20);
                if (step == 0 && TitanoxStairTasks[2]) {
                    // Stood on near the centre, the lowest step slides into the body.
                    const auto* stair = static_cast<const TitanoxStairWork*>(TitanoxStairTasks[2]->userData.pointer);
                    if (FramesUntil([stair] { return stair->mode >= 2; }, 10)) ++onLowestStep;
                }
            }
            // From the column's top a held jump, and at its height a second
            // press homes onto the weak point above the lead.
            const TaskWork* lead = PlayerTaskWorks[0];
            Frames(10);
            if (!lead || !(lead->flags & PlayerStatusGround)) continue;
            Button(SDL_CONTROLLER_BUTTON_A, true);
            const float from = lead->position.y;
            float peak = from;
            FramesUntil([&peak, from] {
                const float y = PlayerTaskWorks[0]->position.y;
                if (peak > from + 1.0f && y < peak - 0.05f) return true;
                peak = std::fmax(peak, y);
                return false;
            }, 90);
            Button(SDL_CONTROLLER_BUTTON_A, false);
            Frames(1);
            Tap(SDL_CONTROLLER_BUTTON_A);
            homed = homed || PlayerTaskWorks[0]->mode == HomingAction;
            FramesUntil([w] { return w->hitActive != 0; }, 40);
            Frames(6);
        }
        ASSERT_FLOAT_EQ(w->health, 5.0f - static_cast<float>(hit)) << "hit " << hit;
        if (hit < 5) {
            ASSERT_TRUE(FramesUntil([w] { return !w->hitActive; }, 400)) << "the throw ends";
            EXPECT_EQ(PlayerControl[0], 1) << "input back after the throw";
            ASSERT_TRUE(FramesUntil([] { return PlayerTaskWorks[0] && (PlayerTaskWorks[0]->flags & PlayerStatusGround) != 0; }, 200));
            const TaskVector& p = PlayerTaskWorks[0]->position;
            EXPECT_GT(Horizontal(p), 150.0f) << "landed out on the ring, hit " << hit;
            EXPECT_GT(p.y, 150.0f) << "on a platform, hit " << hit;
        }
    }

    EXPECT_GT(onLowestStep, 0) << "the lead stood on the body stairs";
    EXPECT_TRUE(homed) << "the second press in the air homed";
    if (turned) {
        EXPECT_TRUE(ringDropped) << "a turn drops rings from the head";
    }

    // The defeat: the boss sinks, its explosion bursts, the stage is cleared.
    ASSERT_TRUE(FramesUntil([w] { return w->state == 10; }, 30));
    const float height = TitanoxBossTask->work->position.y;
    EXPECT_TRUE(FramesUntil([] { return Exists("EffectTitanoxExplosionExec"); }, 30)) << "the explosion";
    EXPECT_TRUE(FramesUntil([] { return StageCleared != 0; }, 400)) << "the clear";
    if (TitanoxBossTask) {
        EXPECT_LT(TitanoxBossTask->work->position.y, height) << "it sank";
    }
}

// On the GL device: the boss stands on its ring, the platforms and the
// pillars around it, the lead on the ring in front.
TEST_F(HeadlessTitanoxRun, ThePictureShowsTheBossOnItsRing) {
    ASSERT_NO_FATAL_FAILURE(Enter(false));
    Tap(SDL_CONTROLLER_BUTTON_A);
    FramesUntil([] { return false; }, 60);
    odytest::TempDir dir;
    const std::string path = (dir.path() / "titanox.png").string();
    ScreenshotRequestPath = path;
    Frames(1);
    int w = 0, h = 0, n = 0;
    unsigned char* pixels = stbi_load(path.c_str(), &w, &h, &n, 3);
    ASSERT_NE(pixels, nullptr) << path;
    // The boss's stone column fills the middle of the picture; the sandy
    // floor or the ring's platforms lie below the horizon.
    int stone = 0, lit = 0;
    for (int y = h / 4; y < h; y += 4)
        for (int x = w / 4; x < 3 * w / 4; x += 4) {
            const unsigned char* p = pixels + 3 * (y * w + x);
            const int r = p[0], g = p[1], b = p[2];
            if (r > 60 && r >= g && g >= b && r - b > 15 && r < 200) ++stone;
            if (r + g + b > 60) ++lit;
        }
    stbi_image_free(pixels);
    EXPECT_GT(stone, 200) << "the boss and the platforms";
    EXPECT_GT(lit, 1000) << "the arena is drawn";
}

// On the GL device: the head's ring runs its light round, its texture
// coordinates moving on as the frames pass.
TEST_F(HeadlessTitanoxRun, TheHeadRingsLightRunsRound) {
    ASSERT_NO_FATAL_FAILURE(Enter(false));
    const KwObject* ring = DataDllLookupObject("object_stand0_effectring1_effectring1");
    const auto* uv = static_cast<const UvAnim*>(DataDllLookupAs("stand0_effectring_uvcinfo", DataKind::UvAnim));
    ASSERT_TRUE(ring && ring->model && uv && uv->keys);
    const auto* model = static_cast<const KwModel*>(ring->model);
    const int at = uv->keys[2];
    Frames(2);
    const std::uint16_t before = model->polygonList[at];
    Frames(4);
    EXPECT_NE(model->polygonList[at], before) << "the ring's light moved";
}

// On the GL device: the defeat's explosion, made over the lead, glows round
// it, its two spheres wrapped in the scrolling fire.
TEST_F(HeadlessTitanoxRun, TheExplosionGlowsRoundItsPoint) {
    ASSERT_NO_FATAL_FAILURE(Enter(false));
    Tap(SDL_CONTROLLER_BUTTON_A);
    FramesUntil([] { return false; }, 60);
    odytest::TempDir dir;
    auto shot = [&dir, this](const char* name) {
        const std::string path = (dir.path() / name).string();
        ScreenshotRequestPath = path;
        Frames(1);
        int w = 0, h = 0, n = 0;
        unsigned char* pixels = stbi_load(path.c_str(), &w, &h, &n, 3);
        int fire = 0;
        // Round the lead, below the title card.
        for (int y = h / 2; pixels && y < 3 * h / 4; y += 2)
            for (int x = w / 3; x < 2 * w / 3; x += 2) {
                const unsigned char* p = pixels + 3 * (y * w + x);
                if (p[0] > 200 && p[1] > 180) ++fire;
            }
        if (pixels) stbi_image_free(pixels);
        return fire;
    };
    const int before = shot("calm.png");
    ASSERT_NE(PlayerTaskWorks[0], nullptr);
    const TaskVector& lead = PlayerTaskWorks[0]->position;
    const KwVector at = {lead.x, lead.y + 15.0f, lead.z};
    ASSERT_NE(TitanoxExplosionCreate(&at, 1.0f, 8.0f, 120.0f), nullptr);
    Frames(30);
    const int during = shot("blast.png");
    EXPECT_GT(during, before + 200) << "the blast glows round the lead";
}

} // namespace
} // namespace headlesstitanox
