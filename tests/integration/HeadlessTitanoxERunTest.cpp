// The real start-up enters stage 67, the second Titanox fight, on the sample
// tree, with the walker the story gives it. A scripted walker skips the
// opening, rides a moving stone block and an arena lift, and fires its gun:
// at the body from above 180 and at the armour until the three weak points
// have burst open, then at their inner targets, until the boss sinks and the
// stage is cleared; the boss stamps and sends its shock waves meanwhile. The
// walker's moves between its shots are the script's. On the GL device the
// picture shows the walker, the boss and a red flash after a body hit.
#include "src/BossTitanox/BossTitanox.h"
#include "src/OBJECT/WalkerFx.h"
#include "src/OBJECT/StageZones.h"
#include "graphics/kw/KwMatrix.h"
#include "src/boss/BossWork.h"
#include "src/c_colli/Collision.h"
#include "src/land/Land.h"
#include "src/main_gc/Game.h"
#include "src/misc/GameGlobals.h"
#include "src/player/Player.h"
#include "src/player/PlayerCore.h"
#include "src/task/Task.h"
#include "tests/support/HeadlessGame.h"

#include <stb/stb_image.h>

#include <cmath>
#include <string>

namespace headlesstitanoxe {
namespace {

class HeadlessTitanoxERun : public odytest::HeadlessGame {
protected:
    void Frames(int n) { FramesUntil([] { return false; }, n); }
    void Enter(bool nullDevice) {
        HeadlessControls controls;
        controls.stage = 67;
        controls.nullDevice = nullDevice;
        ASSERT_NO_FATAL_FAILURE(Start(controls));
        ASSERT_TRUE(FramesUntil([] { return GameState == StatePlay && PlayerTaskWorks[0] && TitanoxBossTask; }, 900));
        ASSERT_EQ(CurrentModuleRecord, &TitanoxEModuleRecord);
    }
    // The walker put `back` out from the point along the line from the
    // arena's axis, its gun's height at the point's, facing it, held there
    // while its gun fires once.
    KwVector spot{};
    Angle facing = 0;
    void Hold() {
        if (!PlayerTaskWorks[0]) return;
        PlayerSetPosition(0, spot.x, spot.y, spot.z);
        PlayerSetVelocity(0, 0.0f, 0.0f, 0.0f);
        PlayerTaskWorks[0]->rotation[1] = facing;
        if (PlayerVelocityWorks[0]) PlayerVelocityOf(PlayerVelocityWorks[0])->angles[1] = facing;
    }
    void Fire(const KwVector& point, float back) {
        float dx = point.x, dz = point.z;
        const float d = std::sqrt(dx * dx + dz * dz);
        if (d > 1.0f) dx /= d, dz /= d;
        else dx = 0.0f, dz = 1.0f;
        // The gun sits Muzzle to the walker's side: the walker stands off by as much.
        spot = {point.x + dx * back + dz * Muzzle, point.y - Sight, point.z + dz * back - dx * Muzzle};
        // A player's facing 0 looks along +x.
        facing = static_cast<Angle>(std::atan2(-dz, -dx) * 65536.0f / 6.2831855f);
        Hold();
        FramesUntil([this] { Hold(); return false; }, 2);
        Button(SDL_CONTROLLER_BUTTON_B, true);
        FramesUntil([this] { Hold(); return false; }, 1);
        Button(SDL_CONTROLLER_BUTTON_B, false);
        FramesUntil([this] {
            Hold();
            return false; }, 2);
    }
    static constexpr float Sight = 14.0f, Muzzle = 5.0f;

    odytest::ScopedCwd cwd_{odytest::SampleRoot()};
};

bool Named(Task* head, TaskFunc exec) {
    for (Task* t = head; t; t = t->next == head ? nullptr : t->next) {
        if (!TaskIsDying(t) && t->exec == exec) return true;
        if (t->child && Named(t->child, exec)) return true;
    }
    return false;
}
bool Exists(TaskFunc exec) {
    for (Task* head : TaskLevelHeads)
        if (Named(head, exec)) return true;
    return false;
}
Task* FirstOf(Task* head, TaskFunc exec) {
    for (Task* t = head; t; t = t->next == head ? nullptr : t->next) {
        if (!TaskIsDying(t) && t->exec == exec) return t;
        if (t->child)
            if (Task* c = FirstOf(t->child, exec)) return c;
    }
    return nullptr;
}

// The walker put `back` out from the point along the line from the arena's
// axis, its sight at the point's height, facing it, and its gun fired once.
KwVector ArmourPoint(Task* weak) {
    KwVector at = {0, 0, 0};
    if (weak && weak->work && weak->work->collision) ColliShapeWorldPos(weak->work, &weak->work->collision->shapes[0], &at);
    return at;
}

TEST_F(HeadlessTitanoxERun, TheWalkerShootsOpenTheWeakPointsAndDestroysThemToTheClear) {
    ASSERT_NO_FATAL_FAILURE(Enter(true));
    TitanoxWork* w = TitanoxCurrentWork;
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->fight, 1);
    EXPECT_FLOAT_EQ(w->health, 6.0f);
    ASSERT_NE(PlayerCharacterWorks[0], nullptr);
    for (Task* lift : TitanoxLifts) {
        ASSERT_NE(lift, nullptr);
        EXPECT_FLOAT_EQ(lift->work->position.y, 255.0f);
    }
    for (int i = 0; i < TitanoxPlatformCount; ++i) EXPECT_EQ(TitanoxPlatformState(i), i == 2 || i == 10 ? 3 : 0) << i;

    Tap(SDL_CONTROLLER_BUTTON_A);
    ASSERT_TRUE(FramesUntil([w] { return w->state == 1 && w->cameraMode == 1; }, 400));

    // A moving block in the gap of platform 2: the walker stands on it and rides its wave.
    Task* block = FirstOf(TaskLevelHeads[2], UgokidaiExec);
    ASSERT_NE(block, nullptr) << "the placement made the moving blocks";
    PlayerSetPosition(0, block->work->position.x, block->work->position.y + 5.0f, block->work->position.z);
    ASSERT_TRUE(FramesUntil([] { return PlayerTaskWorks[0] && (PlayerTaskWorks[0]->flags & PlayerStatusGround) != 0; }, 60));
    float low = 1e9f, high = -1e9f;
    bool carried = false;
    FramesUntil(
        [&] {
            if (!PlayerTaskWorks[0]) return true;
            const float y = PlayerTaskWorks[0]->position.y;
            low = std::min(low, y), high = std::max(high, y);
            carried = carried || (block->work->flags & 0x100u);
            return false;
        },
        200);
    EXPECT_TRUE(carried) << "the block knows its rider";
    EXPECT_GT(high - low, 3.0f) << "the walker rose and sank with it";

    // The body from above 180, and the armour, until the three points are open.
    int shots = 0, bodyHits = 0, armourHits = 0;
    while (w->hitCounter < 60 && shots < 400) {
        const int before = w->hitCounter;
        Task* weak = nullptr;
        for (Task* t : TitanoxEWeakPoints)
            if (TitanoxWeakWork* ww = TitanoxWeakWorkOf(t); ww && ww->mode == 0) {
                weak = t;
                break;
            }
        if (shots % 3 == 0 || !weak) {
            // The column's top, from above its 180 line.
            const Angle a = static_cast<Angle>(w->facing);
            Fire({kwGetSine(a) * 60.0f, 215.0f, kwGetCosine(a) * 60.0f}, 60.0f);
        } else {
            Fire(ArmourPoint(weak), 30.0f);
        }
        ASSERT_NE(PlayerTaskWorks[0], nullptr) << "shot " << shots;
        Frames(12);
        ++shots;
        if (w->hitCounter == before + 1) ++bodyHits;
        if (w->hitCounter >= before + 3) ++armourHits;
    }
    ASSERT_GE(w->hitCounter, 60);
    EXPECT_GT(bodyHits, 0);
    EXPECT_GT(armourHits, 0);
    Frames(2);
    for (Task* t : TitanoxEWeakPoints) {
        ASSERT_NE(TitanoxWeakWorkOf(t), nullptr);
        EXPECT_EQ(TitanoxWeakWorkOf(t)->mode, 1) << "open";
    }
    EXPECT_NEAR(w->health, 4.5f, 0.08f) << "0.025 a count";

    // On the ring above 180 the walker waits for the boss to stamp: a
    // platform sinks or breaks and a shock wave runs over it.
    bool waved = false;
    const bool stamped = FramesUntil(
        [&waved] {
            if (PlayerTaskWorks[0] && PlayerTaskWorks[0]->position.y < 190.0f) PlayerSetPosition(0, 0.0f, 205.0f, 215.0f);
            if (Exists(TitanoxShockWaveExec)) waved = true;
            for (int i = 0; i < TitanoxPlatformCount; ++i)
                if (i != 2 && i != 10 && TitanoxPlatformState(i) > 0) return waved;
            return false;
        },
        2400);
    EXPECT_TRUE(stamped) << "state " << w->state << " sub " << w->subState;
    EXPECT_TRUE(waved) << "a shock wave ran over the stamped platform";

    // The inner targets of each point, each shot from in front of it (out
    // of their reach: they hurt a walker that touches them).
    for (int p = 0; p < TitanoxEWeakCount; ++p) {
        Task* weak = TitanoxEWeakPoints[p];
        TitanoxWeakWork* ww = TitanoxWeakWorkOf(weak);
        ASSERT_NE(ww, nullptr);
        for (int tries = 0; tries < 40 && ww->mode == 1; ++tries) {
            ASSERT_NE(PlayerTaskWorks[0], nullptr) << "point " << p;
            Task* target = nullptr;
            for (Task* c = weak->child; c; c = c->next == weak->child ? nullptr : c->next)
                if (!TaskIsDying(c) && c->exec != TaskFree) target = c;
            if (target) Fire({target->work->position.x, target->work->position.y, target->work->position.z}, 35.0f);
            FramesUntil([this] { Hold(); return false; }, 8);
        }
        EXPECT_EQ(ww->mode, 2) << "point " << p << " destroyed";
    }
    EXPECT_LE(w->health, 0.0f);
    ASSERT_TRUE(FramesUntil([w] { return w->state == 10; }, 60));
    EXPECT_TRUE(FramesUntil([] { return StageCleared != 0; }, 600)) << "the clear";
}

} // namespace
} // namespace headlesstitanoxe

namespace headlesstitanoxe {
namespace {

// On the GL device: with the first weak point shot open, a body hit from
// above 180 flashes the boss red; the walker stands in the picture with it.
TEST_F(HeadlessTitanoxERun, ABodyHitFlashesTheBossRed) {
    ASSERT_NO_FATAL_FAILURE(Enter(false));
    TitanoxWork* w = TitanoxCurrentWork;
    Tap(SDL_CONTROLLER_BUTTON_A);
    ASSERT_TRUE(FramesUntil([w] { return w->state == 1 && w->cameraMode == 1; }, 400));
    TitanoxWeakWork* first = TitanoxWeakWorkOf(TitanoxEWeakPoints[0]);
    ASSERT_NE(first, nullptr);
    for (int shots = 0; shots < 60 && first->mode == 0; ++shots) {
        Fire(ArmourPoint(TitanoxEWeakPoints[0]), 30.0f);
        FramesUntil([this] { Hold(); return false; }, 10);
    }
    ASSERT_EQ(first->mode, 1) << "open at " << w->hitCounter;
    // The column from the ring, above 180; the picture in the frame after the hit.
    bool hit = false;
    for (int shots = 0; shots < 20 && !hit; ++shots) {
        const int before = w->hitCounter;
        const Angle a = static_cast<Angle>(w->facing);
        Fire({kwGetSine(a) * 60.0f, 215.0f, kwGetCosine(a) * 60.0f}, 150.0f);
        hit = FramesUntil([this, w, before] { Hold(); return w->hitCounter == before + 1; }, 70);
    }
    ASSERT_TRUE(hit);
    ASSERT_GT(w->hitWords[1], 3) << "the flash is fresh";
    odytest::TempDir dir;
    const std::string path = (dir.path() / "titanoxe.png").string();
    ScreenshotRequestPath = path;
    Frames(1);
    int width = 0, height = 0, n = 0;
    unsigned char* pixels = stbi_load(path.c_str(), &width, &height, &n, 3);
    ASSERT_NE(pixels, nullptr) << path;
    int red = 0, walker = 0;
    for (int y = height / 8; y < height; y += 2)
        for (int x = width / 4; x < 3 * width / 4; x += 2) {
            const unsigned char* p = pixels + 3 * (y * width + x);
            const int r = p[0], g = p[1], b = p[2];
            if (r > 50 && r > 2 * g && r > 2 * b) ++red;
            if (r + g + b < 60 && y > height / 3) ++walker;
        }
    stbi_image_free(pixels);
    EXPECT_GT(red, 400) << "the boss flashes red";
    EXPECT_GT(walker, 40) << "the dark walker in front of it";
}

} // namespace
} // namespace headlesstitanoxe
