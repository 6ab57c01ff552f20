// The real start-up enters stage 62, the third guard robot's arena, and the
// lead fights Morvask, which never lands: it waits through the intro, keeps
// moving through the passes, the air racks and salvos, the hovers and the
// energy gun, whose cursor chases it and whose shot bursts into a bomb, and
// strikes the weak point (the strike reaches the weak point's record, which
// the robot carries out of any run's reach) in its first pass, while it
// hovers and after its energy gun has fired. At 0 the robot falls to the floor at 8.5 and the stage clears; it
// holds its result pose. On the GL device the picture shows the charge ball
// at full radius with the lead, the robot and the arena under the arena's tint.
#include "src/OBJECT/Object.h"
#include "src/BossWardmech/BossWardmech.h"
#include "src/boss/BossWork.h"
#include "src/boss/Wmech.h"
#include "src/c_colli/Collision.h"
#include "src/land/Land.h"
#include "src/main_gc/Game.h"
#include "src/misc/GameGlobals.h"
#include "src/player/Player.h"
#include "src/player/PlayerCore.h"
#include "src/score/Score.h"
#include "src/task/Task.h"
#include "tests/support/HeadlessGame.h"

#include <stb/stb_image.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>

namespace headlessstage62 {
namespace {

class HeadlessStage62Run : public odytest::HeadlessGame {
protected:
    void TearDown() override {
        HeadlessGame::TearDown();
        StageHooks = {};
    }
    void Frames(int n) { FramesUntil([] { return false; }, n); }
    void Enter(bool nullDevice) {
        HeadlessControls controls;
        controls.stage = 62;
        controls.nullDevice = nullDevice;
        ASSERT_NO_FATAL_FAILURE(Start(controls));
        ASSERT_TRUE(FramesUntil([] { return GameState == StatePlay && Boss(); }, 900));
        ASSERT_EQ(CurrentModuleRecord, &MorvaskModuleRecord);
        ASSERT_NE(LandCurrentTable, nullptr) << "the sample arena";
    }
    void Move(int frame, const TaskWork* robot) {
        const TaskWork* p = PlayerTaskWorks[0];
        if (!p || !robot) return;
        const float dx = p->position.x - robot->position.x, dz = p->position.z - robot->position.z;
        // The boss camera looks past the lead at the robot: the stick's sides
        // circle round it at full speed, its back and front keep the distance.
        const float d = std::sqrt(dx * dx + dz * dz);
        Axis(SDL_CONTROLLER_AXIS_LEFTX, (frame / 240) % 2 ? 1.0f : -1.0f);
        Axis(SDL_CONTROLLER_AXIS_LEFTY, d < 80.0f ? 0.5f : d > 150.0f ? -0.4f : 0.0f);
    }
    static Task* Boss() {
        Task* head = TaskLevelHeads[2];
        for (Task* t = head; t; t = t->next == head ? nullptr : t->next)
            if (!TaskIsDying(t) && t->exec == BossMorvaskExec) return t;
        return nullptr;
    }
    static bool BombOut() {
        Task* head = TaskLevelHeads[3];
        for (Task* t = head; t; t = t->next == head ? nullptr : t->next)
            if (t->name && std::strcmp(t->name, "BossWmechEBombExec") == 0 && !TaskIsDying(t)) return true;
        return false;
    }
    static void Strike(Task* boss) {
        MorvaskWork* mw = MorvaskWorkOf(boss);
        if (mw && mw->pit && mw->pit->work->collision) mw->pit->work->collision->flags |= ColliRecDamaged;
    }
    odytest::ScopedCwd cwd_{odytest::SampleRoot()};
};

TEST_F(HeadlessStage62Run, MorvaskIsFoughtToItsFallAndTheStageClears) {
    ASSERT_NO_FATAL_FAILURE(Enter(true));
    Task* boss = Boss();
    BossWork* b = BossWorkOf(boss);
    ASSERT_NE(b, nullptr);
    EXPECT_FLOAT_EQ(b->health, 5.0f);
    ASSERT_TRUE(FramesUntil([boss] { return boss->work->mode == MorvaskChoice || boss->work->mode == MorvaskPass; }, 600));
    EXPECT_EQ(PlayerControl[0], 1);

    std::set<int> modes;
    std::set<int> racks;
    int frame = 0, defeatAt = -1, clearAt = -1, cursorFrames = 0, bombFrames = 0;
    float lowest = 1e9f, widest = 0.0f;
    bool lost = false, struck = false;
    int lastMode = 0;
    watch_ = [&] {
        ++frame;
        if (Boss() != boss) {
            lost = true;
            return;
        }
        TaskWork* w = boss->work;
        if (w->mode == MorvaskSalvo && lastMode != MorvaskSalvo) racks.insert(b->bytes[1]);
        lastMode = w->mode;
        modes.insert(w->mode);
        lowest = std::fmin(lowest, w->position.y);
        widest = std::fmax(widest, std::fabs(w->position.z));
        if (WmechTargetTask) ++cursorFrames;
        if (BombOut()) ++bombFrames;
        if (w->mode == MorvaskDefeat && defeatAt < 0) defeatAt = frame;
        if (StageCleared && clearAt < 0) clearAt = frame;
        // While the energy gun tracks, the lead waits for its cursor and
        // runs once it comes near.
        bool waiting = false;
        if (w->mode == MorvaskEnergyGun && WmechTargetTask) {
            const TaskWork* p = PlayerTaskWorks[0];
            const float cx = p->position.x - WmechTargetTask->work->position.x,
                        cz = p->position.z - WmechTargetTask->work->position.z;
            waiting = std::sqrt(cx * cx + cz * cz) > 40.0f;
        }
        if (waiting) {
            Axis(SDL_CONTROLLER_AXIS_LEFTX, 0.0f);
            Axis(SDL_CONTROLLER_AXIS_LEFTY, 0.0f);
        } else if (PlayerControl[0]) {
            Move(frame, w);
        }
        if (w->flags & MorvaskHurt) struck = false;
        // A strike in its first pass, then as it hovers after a salvo, then
        // each time its energy gun has fired; the last as its gun opens.
        const bool first = w->mode == MorvaskPass && b->health >= 5.0f && w->subMode == 2;
        const bool hovering = w->mode == MorvaskHover && w->subMode >= 1;
        const bool fired = w->mode == MorvaskEnergyGun && w->subMode == 4 && bombFrames > 0;
        const bool last = w->mode == MorvaskEnergyGun && w->subMode == 1 && b->health <= 1.0f;
        if ((first || hovering || fired || last) && !struck) {
            Strike(boss);
            struck = true;
        }
    };
    ASSERT_TRUE(FramesUntil([&] { return clearAt >= 0 || lost; }, 20000));
    ASSERT_FALSE(lost) << "the fight went on to the end; restarts " << RestartCount << " at frame " << frame;
    ASSERT_GE(defeatAt, 0);
    EXPECT_EQ(clearAt - defeatAt, 241) << "a frame to stop, then 240 of the fall";
    for (int m : {MorvaskChoice, MorvaskPass, MorvaskTurn, MorvaskAirRack, MorvaskSalvo, MorvaskHover,
                  MorvaskEnergyGun, MorvaskHurtMode, MorvaskDefeat})
        EXPECT_TRUE(modes.count(m)) << "mode " << m;
    EXPECT_TRUE(racks.count(12)) << "air racks of twelve";
    EXPECT_GT(cursorFrames, 300);
    EXPECT_GT(bombFrames, 30);
    EXPECT_GE(lowest, MorvaskFloor - 1e-3f) << "never below 8.5";
    EXPECT_LE(widest, 125.0f) << "never beyond z = 125";
    EXPECT_TRUE(boss->work->flags & MorvaskOnFoot) << "the wreck struck the floor";
    EXPECT_EQ(WmechTargetTask, nullptr);
    ASSERT_TRUE(FramesUntil([] { return ResultRunning == 1; }, 600));
    Frames(3);
    ASSERT_EQ(Boss(), boss);
    EXPECT_FLOAT_EQ(boss->work->position.x, -85.0f);
    EXPECT_FLOAT_EQ(boss->work->position.z, -40.0f);
    EXPECT_EQ(boss->work->rotation[1] & 0xFFFF, 0xA000);
}

// The energy gun's charge at its full radius under the tint: the lead
// (unlit, dark under the tint), the robot's body, the ball's cyan glow and the floor.
TEST_F(HeadlessStage62Run, TheChargeBallGlowsUnderTheTint) {
    ASSERT_NO_FATAL_FAILURE(Enter(false));
    Task* boss = Boss();
    BossWork* b = BossWorkOf(boss);
    boss->work->timer = 1;
    ASSERT_TRUE(FramesUntil([boss] { return boss->work->mode == MorvaskChoice; }, 60));
    b->health = 3.0f;  // the attack choice starts with the energy gun
    MorvaskWork* mw = MorvaskWorkOf(boss);
    ASSERT_TRUE(FramesUntil([&] { return mw->egun && WmechEgunCharge(mw->egun) &&
                                         WmechEgunCharge(mw->egun)->work->scale.x >= 3.0f; }, 400));
    EXPECT_EQ(boss->work->mode, MorvaskEnergyGun);
    // The gun keeps tracking (the charge stays full) while the lead stands
    // off and the wide camera settles.
    boss->work->timer = 200;
    // The robot brought down to the lead's camera, its cursor held at its
    // feet, the lead standing off toward the arena's centre.
    boss->work->position.y = MorvaskFloor;
    ASSERT_NE(mw->target, nullptr);
    WmechTargetWorkOf(mw->target)->speed = 0.0f;
    const float bx = boss->work->position.x, bz = boss->work->position.z;
    mw->target->work->position = {bx, 0.0f, bz};
    const float len = std::fmax(1.0f, std::sqrt(bx * bx + bz * bz));
    PlayerSetPosition(0, bx - 120.0f * bx / len, 0.0f, bz - 120.0f * bz / len);
    Frames(60);
    ASSERT_GE(WmechEgunCharge(mw->egun)->work->scale.x, 3.0f);
    // The tint pulses with the game's frame counter, whatever phase this run
    // meets it at: the picture is taken near its reddest.
    const auto red = [](std::uint32_t frame) { return (MorvaskTintColour(frame) >> 24) >= 0x2Cu; };
    ASSERT_TRUE(FramesUntil([&] { return red(GameFrameCount) && red(GameFrameCount + 1) && red(GameFrameCount + 2); }, 80));
    odytest::TempDir dir;
    const std::string path = (dir.path() / "stage62.png").string();
    ScreenshotRequestPath = path;
    Frames(1);
    int w = 0, h = 0, n = 0;
    unsigned char* pixels = stbi_load(path.c_str(), &w, &h, &n, 3);
    ASSERT_NE(pixels, nullptr) << path;
    // Under the red tint the lead is a brown figure in the middle of the
    // screen, where the pink floor around him keeps its blue; the robot's
    // green turns olive; the ball keeps its blue glow where the tint reddens
    // everything else.
    int lead = 0, body = 0, glow = 0, floor = 0, floorRow = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const unsigned char* p = pixels + 3 * (y * w + x);
            const int r = p[0], g = p[1], bl = p[2];
            lead += y > h / 3 && y < h * 2 / 3 && std::abs(x - w / 2) < 40 && r > 90 && g < r - 30 && bl < 60 ? 1 : 0;
            body += r > 85 && g > 80 && bl < 90 && std::abs(r - g) < 25 ? 1 : 0;
            glow += bl >= r + 10 && g > 140 && bl > 170 ? 1 : 0;
            if (y > h * 9 / 10) {
                ++floorRow;
                floor += r + g + bl > 150 ? 1 : 0;
            }
        }
    if (const char* keep = std::getenv("ODYSSA2_KEEP_PICTURES"))
        std::filesystem::copy_file(path, std::filesystem::path(keep) / "stage62.png",
                                   std::filesystem::copy_options::overwrite_existing);
    stbi_image_free(pixels);
    EXPECT_GT(lead, 200) << "the lead";
    // The charge's sparks fly over part of the body; their glow lets the rest show.
    EXPECT_GT(body, 2000) << "the robot's body";
    EXPECT_GT(glow, 150) << "the charge ball";
    EXPECT_GT(floor, floorRow / 3) << "the arena's floor";
}

} // namespace
} // namespace headlessstage62
