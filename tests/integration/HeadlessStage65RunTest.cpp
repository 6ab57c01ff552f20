// The real start-up enters stage 65, the first last boss's liquid arena, and
// the lead fights the creature: it waits through the entrance, runs at the
// body and is pushed off it with a shield flash; at each glide the boss lays
// out it jumps onto the rail, grinds up it and, off its top, lands a homing
// attack on the weak point (three strikes while the attack rows glide). The
// later rows lay out no glide to the top: the lead climbs the egg pods the
// boss spits, bouncing from pod to pod by homing attacks, and strikes the
// weak point from the top of the climb (three strikes, the last from the
// pods of the spit with the back platform). Five knock-backs, then the death
// and the clear. On the GL device the picture shows the lead, the boss and
// the liquid with a shield flash.
#include "graphics/kw/KwMotionCtrl.h"
#include "src/OBJECT/Object.h"
#include "src/Camera/Camera.h"
#include "src/BossLast1/BossLast1.h"
#include "src/boss/BossWork.h"
#include "src/boss/RivalBattle.h"
#include "src/c_colli/Collision.h"
#include "src/land/Land.h"
#include "src/main_gc/DataDll.h"
#include "src/main_gc/Game.h"
#include "src/misc/GameGlobals.h"
#include "src/player/Player.h"
#include "src/player/PlayerCore.h"
#include "src/score/Score.h"
#include "src/task/Task.h"
#include "tests/support/HeadlessGame.h"

#include <stb/stb_image.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

namespace headlessstage65 {
namespace {

class HeadlessStage65Run : public odytest::HeadlessGame {
protected:
    void TearDown() override {
        HeadlessGame::TearDown();
        StageHooks = {};
    }
    void Frames(int n) { FramesUntil([] { return false; }, n); }
    void Enter(bool nullDevice) {
        HeadlessControls controls;
        controls.stage = 65;
        controls.nullDevice = nullDevice;
        ASSERT_NO_FATAL_FAILURE(Start(controls));
        ASSERT_TRUE(FramesUntil([] { return GameState == StatePlay && BL1BossTask; }, 900));
        ASSERT_EQ(CurrentModuleRecord, &BossLast1ModuleRecord);
        ASSERT_NE(LandCurrentTable, nullptr) << "the sample arena";
    }
    odytest::ScopedCwd cwd_{odytest::SampleRoot()};
};

TEST_F(HeadlessStage65Run, TheLeadIsPushedOffRidesTheGlideAndBeatsTheBoss) {
    ASSERT_NO_FATAL_FAILURE(Enter(true));
    Task* boss = BL1BossTask;
    BossWork* b = BossWorkOf(boss);
    BL1BossWork* e = BL1BossWorkOf(boss);
    ASSERT_NE(b, nullptr);
    EXPECT_FLOAT_EQ(b->health, 6.0f);
    EXPECT_EQ(boss->work->mode, LB1Intro);
    EXPECT_EQ(PlayerControl[0], 0) << "the entrance holds the lead";
    const TaskWork* p = PlayerTaskWorks[0];
    ASSERT_NE(p, nullptr);
    EXPECT_NEAR(std::hypot(p->position.x, p->position.z), 265.0f, 2.0f) << "on the circle of 265";
    // The fight's five archives are loaded into the lists the data library
    // names, and the title card shows the boss's name plate.
    for (const char* name : {"texlist_efftex_bosslast1", "texlist_efftex2_bosslast1", "texlist_modeltex_bosslast1",
                             "texlist_watertex_bosslast1", "texlist_titletex_bosslast1"}) {
        const KwTexList* list = DataDllLookupTexList(name);
        ASSERT_NE(list, nullptr) << name;
        ASSERT_GT(list->count, 0u) << name;
        EXPECT_NE(list->textures[0].memEntry, nullptr) << name;
    }
    EXPECT_NE(BossTitleTask, nullptr) << "the title card";
    // The feed tube's two placed pieces stand behind the body and draw.
    int tubes = 0;
    for (Task* head : TaskLevelHeads)
        for (Task* t = head; t; t = t->next == head ? nullptr : t->next)
            if (!TaskIsDying(t) && t->name && std::string(t->name) == "ENESPARK" && t->display) ++tubes;
    EXPECT_EQ(tubes, 2) << "the tube pieces";

    std::set<int> modes;
    int flashes = 0, knockBacks = 0, frame = 0, clearAt = -1, deathAt = -1;
    bool flashSeen = false, rode = false, lost = false, deathCamera = false;
    float highest = 0.0f;
    Task* lastFlash = nullptr;
    int lastMode = -1;
    watch_ = [&] {
        ++frame;
        if (BL1BossTask != boss || (PlayerTaskWorks[0] && PlayerTaskWorks[0]->mode == 0x39)) {
            lost = true;
            return;
        }
        const int mode = boss->work->mode;
        modes.insert(mode);
        if (mode == LB1Damage && lastMode != LB1Damage) ++knockBacks;
        if (mode == LB1Death && deathAt < 0) deathAt = frame;
        if (CameraMotionPlaying(0) == BL1CameraEventMotionRecord(1)) deathCamera = true;
        lastMode = mode;
        if (BL1DefendGuard && BL1DefendGuard != lastFlash) {
            ++flashes;
            lastFlash = BL1DefendGuard;
            flashSeen = true;
        }
        if (PlayerTaskWorks[0] && (PlayerTaskWorks[0]->flags & 0x2000) && BL1GlideFirst) rode = true;
        if (PlayerTaskWorks[0]) highest = std::fmax(highest, PlayerTaskWorks[0]->position.y);
        if (StageCleared && clearAt < 0) clearAt = frame;
    };
    // The entrance: 490 frames, then the first attack row (walk, then glide).
    ASSERT_TRUE(FramesUntil([boss] { return boss->work->mode == LB1Walk; }, 700));
    EXPECT_EQ(PlayerControl[0], 1) << "free after the entrance";
    EXPECT_EQ(e->attackCode, 0);
    // The lead runs at the body and is pushed back off it. The stick leads
    // by the camera's view: the lead tries a direction for a while and turns
    // the stick a quarter whenever it does not close on the centre.
    int quarter = 0;
    float lastDistance = 1e9f;
    const auto steer = [&] {
        const float d = std::hypot(PlayerTaskWorks[0]->position.x, PlayerTaskWorks[0]->position.z);
        if (frame % 20 == 0) {
            if (d > lastDistance - 10.0f) quarter = (quarter + 1) % 4;
            lastDistance = d;
        }
        static constexpr float X[4] = {0.0f, 1.0f, 0.0f, -1.0f}, Y[4] = {-1.0f, 0.0f, 1.0f, 0.0f};
        // A jump every second: the lead meets the body in the air.
        if (frame % 60 == 0) Button(SDL_CONTROLLER_BUTTON_A, true);
        if (frame % 60 == 10) Button(SDL_CONTROLLER_BUTTON_A, false);
        Axis(SDL_CONTROLLER_AXIS_LEFTX, X[quarter]);
        Axis(SDL_CONTROLLER_AXIS_LEFTY, Y[quarter]);
    };
    const auto watch = watch_;
    watch_ = [&] {
        watch();
        steer();
    };
    ASSERT_TRUE(FramesUntil([&] { return flashSeen; }, 600)) << "a shield flash where the lead touched the body";
    watch_ = watch;
    Axis(SDL_CONTROLLER_AXIS_LEFTX, 0.0f);
    Axis(SDL_CONTROLLER_AXIS_LEFTY, 0.0f);
    Frames(30);
    EXPECT_GT(std::hypot(PlayerTaskWorks[0]->position.x, PlayerTaskWorks[0]->position.z), 100.0f)
        << "pushed off the body";
    // The fight: whenever the boss lays out a glide, the lead runs to its
    // foot, lands on it and grinds up it (the boss pushes him along); off its
    // top he jumps and homes in on the weak point. Each strike knocks him back
    // down to the liquid, and he waits for the next glide.
    int rides = 0, homings = 0;
    bool riding = false, offRail = false;
    const auto stick = [&](float x, float y) {
        Axis(SDL_CONTROLLER_AXIS_LEFTX, x);
        Axis(SDL_CONTROLLER_AXIS_LEFTY, y);
    };
    const auto drive = [&] {
        TaskWork* lead = PlayerTaskWorks[0];
        if (!lead || BL1BossTask != boss) return;
        const bool onRail = lead->mode == 71;
        if (onRail && !riding) ++rides;
        if (!onRail && riding) offRail = true;
        riding = onRail;
        if (onRail) {
            rode = true;
            stick(0.0f, 0.0f);
            // Near the top: a jump off the rail toward the weak point.
            const PathData* path = BL1GlideRider;
            Button(SDL_CONTROLLER_BUTTON_A, path && PlayerCharacterWorks[0] &&
                                                PlayerCharacterWorks[0]->pathDistance > path->totalLength - 40.0f);
            return;
        }
        const bool air = lead->mode == 6 || lead->mode == 10 || lead->mode == 13;
        if (lead->mode == 13 && frame % 2 == 0) ++homings;
        // Off the rail, in the air: every press homes in on the nearest target.
        if (offRail && air) {
            Button(SDL_CONTROLLER_BUTTON_A, frame % 6 < 3);
            return;
        }
        if (!air) offRail = false;
        // On the liquid: run under the foot of the glide, if there is one,
        // and jump onto it from close by.
        const PathData* path = BL1GlideRider;
        if (!path) {
            Button(SDL_CONTROLLER_BUTTON_A, false);
            stick(0.0f, 0.0f);
            return;
        }
        const auto* points = static_cast<const PathPoint1*>(path->points);
        const float near = std::hypot(points[1].x - lead->position.x, points[1].z - lead->position.z);
        // Up in the jump he faces up the path, so that he grinds up it.
        const PathPoint1& aim = points[lead->mode == 6 ? 4 : 1];
        float dx = aim.x - lead->position.x, dz = aim.z - lead->position.z;
        // Round the rim, clear of the body, until the foot is near.
        const double own = std::atan2(lead->position.z, lead->position.x), goal = std::atan2(aim.z, aim.x);
        double turn = std::remainder(goal - own, 6.283185307179586);
        if (std::fabs(turn) > 0.3) {
            turn = turn > 0.0 ? 0.3 : -0.3;
            dx = static_cast<float>(std::cos(own + turn) * 290.0) - lead->position.x;
            dz = static_cast<float>(std::sin(own + turn) * 290.0) - lead->position.z;
        }
        Button(SDL_CONTROLLER_BUTTON_A, lead->mode == 6 || (near < 8.0f && !air));
        if (near < 3.0f && lead->mode != 6) {
            stick(0.0f, 0.0f);
            return;
        }
        // The stick's world heading is its own angle less the camera's yaw.
        std::uint32_t yaw = 0;
        CameraRelativeYaw(0, &yaw);
        const double heading = std::atan2(dz, dx) + static_cast<double>(yaw) * 6.283185307179586 / 65536.0;
        const float strength = near < 20.0f ? 0.6f : 1.0f;
        stick(strength * static_cast<float>(std::cos(heading)), strength * static_cast<float>(std::sin(heading)));
    };
    watch_ = [&] {
        watch();
        drive();
    };
    // The rows of health 6, 5 and 4 each lay out a glide: three strikes,
    // each landed by the lead's homing attack from the top of a ride.
    for (int hit = 0; hit < 3 && !lost; ++hit) {
        const float before = b->health;
        ASSERT_TRUE(FramesUntil([&] { return b->health < before || lost; }, 6000))
            << "strike " << hit << ": mode " << int(boss->work->mode) << " rides " << rides;
        EXPECT_FLOAT_EQ(b->health, 5.0f - static_cast<float>(hit)) << "hit " << hit;
        EXPECT_EQ(rides, hit + 1) << "each strike from a ride of its own";
    }
    // The rows of health 3, 2 and 1 lay out no glide to the top: the lead
    // climbs the egg pods the boss spits (codes 6, then 7 with its back
    // platform). From the liquid he jumps through a low pod, which bounces
    // him up; holding the jump he rises, and past the top of each rise he
    // homes down onto a pod higher up (a protected touch bursts the pod and
    // bounces him up again), until the weak point lies below him within a
    // homing attack's reach. Between the spits he waits on the liquid.
    int bounces = 0;
    bool held = false;
    std::vector<int> strikeCodes;
    float climbTop = 0.0f;
    const auto climb = [&] {
        TaskWork* lead = PlayerTaskWorks[0];
        if (!lead || BL1BossTask != boss || !e->weakPointTask || !e->weakPointTask->work) return;
        const KwVector v = PlayerVelocityOf(PlayerVelocityWorks[0])->velocity;
        if (lead->mode == 6 && v.y == 3.5f && v.x == 0.0f && v.z == 0.0f) ++bounces;
        if (boss->work->mode == LB1Spit) climbTop = std::fmax(climbTop, lead->position.y);
        const TaskWork* weak = e->weakPointTask->work;
        const KwVector w = {weak->position.x, weak->position.y, weak->position.z};
        const bool air = lead->position.y > 2.0f || lead->mode == 6 || lead->mode == 10 || lead->mode == 13;
        // The next pod: from the liquid a low one, in the air one below him
        // and within reach; the one nearest the weak point.
        const float fromWeak = std::hypot(w.x - lead->position.x, w.z - lead->position.z);
        const TaskWork* next = nullptr;
        float best = 1e9f;
        for (Task* t : BL1IkuraTable) {
            if (!t || !t->work || t->work->mode != 1) continue;
            const TaskWork* q = t->work;
            const float dy = q->position.y - lead->position.y;
            const float along = std::hypot(q->position.x - lead->position.x, q->position.z - lead->position.z);
            const float toWeak = std::hypot(q->position.x - w.x, q->position.z - w.z);
            if (air ? dy < -2.0f && dy > -70.0f && along < 80.0f && toWeak < fromWeak + 20.0f : q->position.y < 40.0f) {
                const float score = toWeak + along * 0.5f;
                if (score < best) {
                    best = score;
                    next = q;
                }
            }
        }
        // An egg the boss let go flies at him: on the liquid he meets it in a
        // jump, which bursts it.
        bool eggNear = false;
        if (Task* spit = e->spawnTask; spit && spit->child)
            for (Task* t = spit->child;; t = t->next) {
                if (t->work && t->work->mode >= 2 && t->work->mode <= 3 &&
                    std::hypot(t->work->position.x - lead->position.x, t->work->position.z - lead->position.z) < 60.0f)
                    eggNear = true;
                if (t->next == spit->child) break;
            }
        const auto toward = [&](float x, float z, float strength) {
            std::uint32_t yaw = 0;
            CameraRelativeYaw(0, &yaw);
            const double heading = std::atan2(z - lead->position.z, x - lead->position.x) +
                                   static_cast<double>(yaw) * 6.283185307179586 / 65536.0;
            stick(strength * static_cast<float>(std::cos(heading)), strength * static_cast<float>(std::sin(heading)));
        };
        if (!air) {
            held = eggNear;
            if (next) {
                const float along = std::hypot(next->position.x - lead->position.x, next->position.z - lead->position.z);
                toward(next->position.x, next->position.z, along < 20.0f ? 0.4f : 1.0f);
                held = held || along < 25.0f;
            } else {
                stick(0.0f, 0.0f);
            }
            Button(SDL_CONTROLLER_BUTTON_A, held);
            return;
        }
        // Rising: the jump stays as it is (held, it carries him higher); near
        // the top he leans toward the weak point.
        if (v.y > 0.2f) {
            if (next && lead->position.y < w.y - 60.0f) toward(next->position.x, next->position.z, 0.6f);
            else toward(w.x, w.z, 0.6f);
            Button(SDL_CONTROLLER_BUTTON_A, held);
            return;
        }
        const bool weakBelow = w.y < lead->position.y - 2.0f && fromWeak < 90.0f;
        const bool drift = w.y < lead->position.y - 10.0f && fromWeak < 160.0f;
        if (weakBelow || (next && !drift)) {
            const KwVector aim = weakBelow ? w : KwVector{next->position.x, next->position.y, next->position.z};
            toward(aim.x, aim.z, 1.0f);
            // A fresh press homes in; he holds it through the bounce.
            if (lead->mode != 13) held = !held;
        } else if (drift) {
            toward(w.x, w.z, 1.0f);
        } else {
            held = false;
            stick(0.0f, 0.0f);
        }
        Button(SDL_CONTROLLER_BUTTON_A, held);
    };
    int previous = boss->work->mode;
    watch_ = [&] {
        watch();
        climb();
        const int now = boss->work->mode;
        if (previous == LB1Spit && (now == LB1Damage || now == LB1Death)) strikeCodes.push_back(e->attackCode);
        previous = now;
    };
    for (int hit = 3; hit < 6 && !lost; ++hit) {
        const float before = b->health;
        climbTop = 0.0f;
        ASSERT_TRUE(FramesUntil([&] { return b->health < before || lost; }, 9000))
            << "strike " << hit << ": mode " << int(boss->work->mode) << " bounces " << bounces;
        EXPECT_FLOAT_EQ(b->health, 5.0f - static_cast<float>(hit)) << "hit " << hit;
        EXPECT_GT(climbTop, 150.0f) << "strike " << hit << " from the top of a climb";
    }
    watch_ = watch;
    Button(SDL_CONTROLLER_BUTTON_A, false);
    stick(0.0f, 0.0f);
    EXPECT_EQ(strikeCodes, (std::vector<int>{6, 6, 7})) << "each struck from a climb of the spit's pods";
    EXPECT_GE(bounces, 9) << "three pods or more a climb";
    EXPECT_TRUE(rode) << "carried along the glide";
    EXPECT_GT(highest, 15.0f) << "up on the glide, above the liquid";
    EXPECT_GT(homings, 0) << "the strikes are homing attacks";
    ASSERT_TRUE(FramesUntil([&] { return clearAt >= 0 || lost; }, 2000));
    ASSERT_FALSE(lost);
    EXPECT_EQ(knockBacks, 5) << "five knock-backs";
    EXPECT_GE(deathAt, 0) << "the sixth starts the death";
    EXPECT_TRUE(deathCamera) << "the death's event motion";
    EXPECT_TRUE(modes.count(LB1Walk) && modes.count(LB1Glide) && modes.count(LB1Damage) && modes.count(LB1Death));
    EXPECT_GE(flashes, 1);
    EXPECT_FLOAT_EQ(b->health, 0.0f);
    // The clear freezes the boss's motion.
    Frames(5);
    EXPECT_FLOAT_EQ(b->motion->speed, 0.0f);
}

TEST_F(HeadlessStage65Run, LaterRowsBreatheEnergyAndSpitEggs) {
    ASSERT_NO_FATAL_FAILURE(Enter(true));
    Task* boss = BL1BossTask;
    BossWork* b = BossWorkOf(boss);
    BL1BossWork* e = BL1BossWorkOf(boss);
    ASSERT_TRUE(FramesUntil([boss] { return boss->work->mode == LB1Walk; }, 700));
    // At health 3 the row is walk, energy variant 2, egg spit.
    b->health = 3.0f;
    LastBoss1SetMode(boss, LB1Energy);
    e->attackCode = 5;
    e->patternIndex = 1;
    int balls = 0;
    watch_ = [&] {
        if (e->spawnTask && e->spawnTask->child && BL1EnergyCount(e->spawnTask) < 8) balls = std::max(balls, 8 - BL1EnergyCount(e->spawnTask));
    };
    ASSERT_TRUE(FramesUntil([boss] { return boss->work->mode == LB1Spit; }, 6000)) << "mode " << int(boss->work->mode);
    EXPECT_GT(balls, 0) << "the volley breathed its balls";
    ASSERT_TRUE(FramesUntil([e] { return e->spawnTask != nullptr; }, 600));
    Frames(200);
    int eggs = 0;
    for (Task* t : BL1IkuraTable) eggs += t ? 1 : 0;
    EXPECT_GT(eggs, 0) << "the eggs scattered";
}

// On the GL device, once the boss walks: the lead stands lit on the liquid
// with a shield flash over it, the boss's body rises beyond.
TEST_F(HeadlessStage65Run, ThePictureShowsTheLeadTheBossTheLiquidAndAFlash) {
    ASSERT_NO_FATAL_FAILURE(Enter(false));
    ASSERT_TRUE(FramesUntil([] { return BL1BossTask->work->mode == LB1Walk; }, 700));
    Frames(20);
    const TaskWork* lead = PlayerTaskWorks[0];
    // The flash on the body's side, 80 in from the lead toward the centre.
    const float d = std::fmax(1.0f, std::hypot(lead->position.x, lead->position.z));
    const KwVector p = {lead->position.x * (1.0f - 80.0f / d), 30.0f, lead->position.z * (1.0f - 80.0f / d)};
    const KwVector v = {-lead->position.x / d, 0.0f, -lead->position.z / d};
    ASSERT_NE(BL1DefendCtlCreate(&p, &v), nullptr);
    Frames(6);
    ASSERT_NE(BL1DefendGuard, nullptr) << "the flash's shell shows";
    odytest::TempDir dir;
    const std::string path = (dir.path() / "stage65.png").string();
    ScreenshotRequestPath = path;
    Frames(1);
    ScreenshotRequestPath.clear();
    int w = 0, h = 0, n = 0;
    unsigned char* pixels = stbi_load(path.c_str(), &w, &h, &n, 3);
    ASSERT_NE(pixels, nullptr) << path;
    int liquid = 0, body = 0, leadPixels = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const unsigned char* q = pixels + 3 * (y * w + x);
            const int r = q[0], g = q[1], bl = q[2];
            // The liquid's surface fills the lower half.
            if (y > h / 2) liquid += r + g + bl > 60 && bl >= r ? 1 : 0;
            // The body: light grey, above the horizon.
            if (y < h / 3) body += std::abs(r - g) < 16 && std::abs(g - bl) < 16 && r > 120 ? 1 : 0;
            // The lead in the middle of the picture: the dark grey rival lit
            // from above, lighter than the ambient alone leaves its body.
            if (y > h / 3 && y < h * 2 / 3 && x > w / 3 && x < w * 2 / 3)
                leadPixels += std::abs(r - g) < 6 && std::abs(g - bl) < 6 && r >= 0x20 && r < 0x70 ? 1 : 0;
        }
    if (const char* keep = std::getenv("ODYSSA2_KEEP_PICTURES"))
        std::filesystem::copy_file(path, std::filesystem::path(keep) / "stage65.png",
                                   std::filesystem::copy_options::overwrite_existing);
    stbi_image_free(pixels);
    EXPECT_GT(liquid, w * h / 4) << "the liquid";
    EXPECT_GT(body, 2000) << "the boss's body";
    EXPECT_GT(leadPixels, 1000) << "the lead";
}

} // namespace
} // namespace headlessstage65
