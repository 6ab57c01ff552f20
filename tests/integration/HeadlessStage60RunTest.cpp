// The real start-up enters stage 60, the second guard robot's arena, and the
// lead fights Stompor: it waits through the intro, keeps moving round the
// arena through the passes and salvos, and whenever the robot stands runs at
// it and jumps for the weak point high on its back, pressing again in the air
// to dash in. The fourth strike on the ground wrecks it; the stage clears and
// the robot holds its result pose. A second fight ends with the robot shot
// down in the air (above any jump: that strike is reported on the weak
// point's record). On the GL device the picture shows the lead, the robot and
// the arena with the robot's dark blob on the floor, and the shade rendered
// under the hovering robot reaches the land.
#include "src/OBJECT/Object.h"
#include "src/BossWardmech/BossWardmech.h"
#include "src/stg17_Dorvick/RoadSigns.h"
#include "src/stg17_Dorvick/Stage17.h"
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
#include <filesystem>
#include <set>
#include <string>
#include <vector>

namespace headlessstage60 {
namespace {

class HeadlessStage60Run : public odytest::HeadlessGame {
protected:
    void TearDown() override {
        HeadlessGame::TearDown();
        StageHooks = {};
    }
    void Frames(int n) { FramesUntil([] { return false; }, n); }
    void Enter(bool nullDevice) {
        HeadlessControls controls;
        controls.stage = 60;
        controls.nullDevice = nullDevice;
        ASSERT_NO_FATAL_FAILURE(Start(controls));
        ASSERT_TRUE(FramesUntil([] { return GameState == StatePlay && Boss(); }, 900));
        ASSERT_EQ(CurrentModuleRecord, &StomporModuleRecord);
        ASSERT_NE(LandCurrentTable, nullptr) << "the sample arena";
    }
    // The lead keeps moving: the boss camera looks past the lead at the
    // robot, so the stick's back leads away from it and its sides circle
    // round it; the side changes every second and a half.
    void Move(int frame, const TaskWork* robot) {
        const TaskWork* p = PlayerTaskWorks[0];
        if (!p || !robot) return;
        const float dx = p->position.x - robot->position.x, dz = p->position.z - robot->position.z;
        const float near = std::sqrt(dx * dx + dz * dz) < 80.0f ? 0.6f : -0.2f;
        Axis(SDL_CONTROLLER_AXIS_LEFTX, (frame / 90) % 2 ? 0.8f : -0.8f);
        Axis(SDL_CONTROLLER_AXIS_LEFTY, near);
    }
    // The lead's own strike on the weak point, high on the standing robot's
    // back: it runs at the robot, and close by a held jump carries it up to
    // the weak point's height, where a second press in the air dashes it in.
    struct Striker {
        int phase = 0, frames = 0;
        float peak = 0.0f;
        bool homed = false;
    };
    static float Across(const TaskWork* a, const TaskWork* b) {
        const float dx = a->position.x - b->position.x, dz = a->position.z - b->position.z;
        return std::sqrt(dx * dx + dz * dz);
    }
    void StrikeStep(Striker& k, Task* boss) {
        const TaskWork* p = PlayerTaskWorks[0];
        const StomporWork* sw = StomporWorkOf(boss);
        if (!p || !sw || !sw->pit) return;
        const bool ground = (p->flags & PlayerStatusGround) != 0;
        ++k.frames;
        switch (k.phase) {
        case 0: { // toward the robot
            const TaskWork* t = sw->pit->work;
            const float a = std::atan2(t->position.z - p->position.z, t->position.x - p->position.x);
            Axis(SDL_CONTROLLER_AXIS_LEFTX, std::cos(a));
            Axis(SDL_CONTROLLER_AXIS_LEFTY, std::sin(a));
            if (ground && Across(p, sw->pit->work) < StrikeReach) {
                Axis(SDL_CONTROLLER_AXIS_LEFTY, 0.0f);
                Button(SDL_CONTROLLER_BUTTON_A, true);
                Axis(SDL_CONTROLLER_AXIS_LEFTX, 0.0f);
                k = {1, 0, p->position.y, k.homed};
            }
            break;
        }
        case 1: // the held jump to its top
            if (k.frames > 90 || (k.frames > 3 && p->position.y < k.peak - 0.05f)) {
                Button(SDL_CONTROLLER_BUTTON_A, false);
                k.phase = 2;
            }
            k.peak = std::fmax(k.peak, p->position.y);
            break;
        case 2: // the press in the air
            Button(SDL_CONTROLLER_BUTTON_A, true);
            k.phase = 3;
            k.frames = 0;
            break;
        default: // down again
            if (k.frames == 2) {
                Button(SDL_CONTROLLER_BUTTON_A, false);
                k.homed = k.homed || p->mode == HomingAction;
            }
            if (k.frames > 2 && ground) k.phase = 0;
            break;
        }
    }
    static constexpr float StrikeReach = 30.0f;
    static constexpr int HomingAction = 13;
    static Task* Boss() {
        Task* head = TaskLevelHeads[2];
        for (Task* t = head; t; t = t->next == head ? nullptr : t->next)
            if (!TaskIsDying(t) && t->exec == BossStomporExec) return t;
        return nullptr;
    }
    // A strike on the weak point: its record reports the damage of the pass.
    static void Strike(Task* boss) {
        StomporWork* sw = StomporWorkOf(boss);
        if (sw && sw->pit && sw->pit->work->collision) sw->pit->work->collision->flags |= ColliRecDamaged;
    }
    // A probe drawn after the frame's first pass: the lights handed to the
    // land this frame.
    static inline PointLight seenShade{};
    static inline bool shadeSeen = false;
    static inline const void* shadeLight = nullptr;
    static void Probe(Task*) {
        for (int i = 0; i < PointLightCount; ++i)
            if (PointLightList[i].texture == shadeLight) {
                seenShade = PointLightList[i];
                shadeSeen = true;
            }
    }
    odytest::ScopedCwd cwd_{odytest::SampleRoot()};
};

TEST_F(HeadlessStage60Run, TheLeadStrikesStomporToItsWreckAndTheStageClears) {
    ASSERT_NO_FATAL_FAILURE(Enter(true));
    Task* boss = Boss();
    BossWork* b = BossWorkOf(boss);
    ASSERT_NE(b, nullptr);
    EXPECT_FLOAT_EQ(b->health, 4.0f);
    // The intro: the lead waits, the robot stands, a strike costs nothing.
    EXPECT_EQ(PlayerControl[0], 0);
    Frames(100);
    Strike(boss);
    Frames(2);
    EXPECT_FLOAT_EQ(b->health, 4.0f) << "no damage in the intro";
    ASSERT_TRUE(FramesUntil([boss] { return boss->work->mode == StomporTakeOff; }, 400));
    EXPECT_EQ(PlayerControl[0], 1) << "the lead is free after the intro";

    std::set<int> modes;
    std::set<int> racks;
    bool sawShapeSevenOn = false;
    int frame = 0, wreckAt = -1, clearAt = -1;
    float highest = 0.0f;
    bool lost = false;
    int lastMode = 0;
    Striker striker;
    watch_ = [&] {
        ++frame;
        if (Boss() != boss) {
            lost = true;
            return;
        }
        TaskWork* w = boss->work;
        const bool modesBefore = w->mode == lastMode;
        lastMode = w->mode;
        modes.insert(w->mode);
        highest = std::fmax(highest, w->position.y);
        if (w->mode == StomporSalvo && !modesBefore) racks.insert(b->bytes[1]);
        if (w->collision && !(w->collision->shapes[7].flags & ColliShapeDisabled)) sawShapeSevenOn = true;
        if (w->mode == StomporWreck && wreckAt < 0) wreckAt = frame;
        if (StageCleared && clearAt < 0) clearAt = frame;
        // The lead strikes whenever the robot stands open to it (at full
        // health once it walks, then as it fires), and keeps moving otherwise,
        // finishing a strike it has begun.
        const bool open = (w->flags & StomporOnFoot) && !(w->flags & StomporHurt) &&
                          (w->mode == StomporWalk || (w->mode == StomporSalvo && b->health < 4.0f));
        if (PlayerControl[0] && (open || striker.phase != 0)) StrikeStep(striker, boss);
        else if (PlayerControl[0]) Move(frame, boss->work);
    };
    ASSERT_TRUE(FramesUntil([&] { return clearAt >= 0 || lost; }, 12000));
    ASSERT_FALSE(lost) << "the fight went on to the end; restarts " << RestartCount << " at frame " << frame;
    ASSERT_GE(wreckAt, 0) << "struck down where it stood";
    EXPECT_TRUE(striker.homed) << "the press in the air dashed the lead in";
    EXPECT_EQ(clearAt - wreckAt, 330) << "90 frames of explosions, 240 of collapse";
    for (int m : {StomporTakeOff, StomporPass, StomporTurn, StomporRackLanding, StomporSalvo, StomporWalk,
                  StomporHurtOnFoot, StomporWreck})
        EXPECT_TRUE(modes.count(m)) << "mode " << m;
    EXPECT_FALSE(modes.count(StomporCrash));
    EXPECT_TRUE(racks.count(8) && racks.count(12)) << "eight missiles at full health, twelve after";
    EXPECT_TRUE(sawShapeSevenOn) << "the legs' shape reaches down while landing";
    EXPECT_EQ(RestartCount, 0) << "the lead kept clear";
    EXPECT_GT(highest, 9.0f) << "it flew";
    EXPECT_EQ(PlayerControl[0], 0) << "the lead stops at the clear";
    // The results: the robot stands at (-40, y, 0) facing +x.
    ASSERT_TRUE(FramesUntil([] { return ResultRunning == 1; }, 600));
    Frames(3);
    ASSERT_EQ(Boss(), boss);
    EXPECT_FLOAT_EQ(boss->work->position.x, -40.0f);
    EXPECT_FLOAT_EQ(boss->work->position.z, 0.0f);
    EXPECT_EQ(boss->work->rotation[1] & 0xFFFF, 0x4000);
}

// The flying robot's weak point is above any jump from the floor: a strike
// there is reported on the weak point's record, where the dash would land.
TEST_F(HeadlessStage60Run, AStrikeInTheAirAtLastHealthCrashesIt) {
    ASSERT_NO_FATAL_FAILURE(Enter(true));
    Task* boss = Boss();
    BossWork* b = BossWorkOf(boss);
    ASSERT_NE(b, nullptr);
    ASSERT_TRUE(FramesUntil([boss] { return boss->work->mode == StomporTakeOff; }, 600));
    b->health = 1.0f;
    int frame = 0, crashAt = -1, clearAt = -1;
    watch_ = [&] {
        ++frame;
        if (Boss() != boss) return;
        if (boss->work->mode == StomporCrash && crashAt < 0) crashAt = frame;
        if (StageCleared && clearAt < 0) clearAt = frame;
        if (PlayerControl[0]) Move(frame, boss->work);
    };
    ASSERT_TRUE(FramesUntil([boss] { return Boss() != boss || (boss->work->mode == StomporPass && boss->work->position.y > 5.0f); }, 3000));
    ASSERT_EQ(Boss(), boss) << "restarts " << RestartCount;
    Strike(boss);
    ASSERT_TRUE(FramesUntil([&] { return clearAt >= 0; }, 600));
    ASSERT_GE(crashAt, 0) << "shot down in the air";
    EXPECT_FALSE(boss->work->mode == StomporWreck);
    EXPECT_EQ(clearAt - crashAt, 240) << "the crash lasts 240 frames";
}

// On the GL device, with the robot hovering after its take-off and the lead
// in front of it: the picture shows the lead (blue), the robot's body and
// racks and the arena's floor darkened under the robot by its blob; the
// robot's shade picture, rendered from high above it in the frame's first
// pass, is handed to the land as a point light at the robot.
// The arena's signs, lamps and road objects are real objects, not
// placeholders: the lamps are stage 17's, the signs and road parts the
// arena's own road objects.
TEST_F(HeadlessStage60Run, TheArenaPlacesItsSignsLampsAndRoadObjects) {
    ASSERT_NO_FATAL_FAILURE(Enter(true));
    const auto placed = [](void (*display)(Task*)) {
        for (int i = 0; i < SetStatusCount; ++i) {
            const SetStatus& s = SetStatusTable[i];
            if (s.entry && (s.flags & SetStatusAlive) && s.task && (s.task->display == display || s.task->displaySorted == display)) return true;
        }
        return false;
    };
    EXPECT_TRUE(placed(SbSDisplay)) << "SB_S";
    EXPECT_TRUE(placed(SignboardsDisplay)) << "SIGNBOARDS";
    EXPECT_TRUE(placed(ObjectGlowLightDisplay)) << "GLIGHT";
    EXPECT_TRUE(placed(ObjectGlowLight2Display)) << "GLIGHT2";
    EXPECT_TRUE(placed(RobjNearFadeDisplay)) << "ROBJ part 0";
    EXPECT_TRUE(placed(RobjPlainDisplay)) << "ROBJ part 7";
}

TEST_F(HeadlessStage60Run, ThePictureShowsTheLeadTheRobotAndTheArena) {
    ASSERT_NO_FATAL_FAILURE(Enter(false));
    Task* boss = Boss();
    // The intro's last frame, then the take-off to its height.
    boss->work->timer = 1;
    ASSERT_TRUE(FramesUntil([boss] { return boss->work->mode == StomporTakeOff && boss->work->subMode == 4; }, 900));
    PlayerSetPosition(0, 90.0f, 0.0f, -80.0f);
    Frames(30);
    const StomporWork* sw = StomporWorkOf(boss);
    ASSERT_NE(sw, nullptr);
    ASSERT_NE(sw->shade.target, nullptr) << "the shade's render target";
    shadeLight = &sw->shade.light;
    shadeSeen = false;
    Task* probe = TaskCreate(5, EmptyFunc, "Stage60Probe");
    ASSERT_NE(probe, nullptr);
    probe->display = Probe;
    odytest::TempDir dir;
    const std::string path = (dir.path() / "stage60.png").string();
    ScreenshotRequestPath = path;
    Frames(1);
    TaskFree(probe);
    ASSERT_TRUE(shadeSeen) << "the shade reaches the land";
    EXPECT_EQ(seenShade.kind, 4u);
    EXPECT_FLOAT_EQ(seenShade.range, 30.0f);
    EXPECT_NEAR(seenShade.position.x, boss->work->position.x, 1.0f);
    EXPECT_EQ(seenShade.matrix, &sw->shade.projection);

    int w = 0, h = 0, n = 0;
    unsigned char* pixels = stbi_load(path.c_str(), &w, &h, &n, 3);
    ASSERT_NE(pixels, nullptr) << path;
    int blue = 0, body = 0, rack = 0, floor = 0, floorRow = 0, shaded = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const unsigned char* p = pixels + 3 * (y * w + x);
            const int r = p[0], g = p[1], b = p[2];
            blue += b > r + 80 && b > g + 60 ? 1 : 0;
            body += std::abs(r - 0x5A) < 40 && std::abs(g - 0x6A) < 40 && std::abs(b - 0x80) < 40 && b > r ? 1 : 0;
            rack += r > 120 && r > g + 60 && r > b + 60 ? 1 : 0;
            // The floor darkened under the robot: its own sandy hue, well
            // below the darker tile's brightness (about 300) and not black.
            if (y > h / 2 && r >= g && g >= b && r - b <= 24 && r + g + b >= 40 && r + g + b <= 240) ++shaded;
            if (y > h * 9 / 10) {
                ++floorRow;
                floor += r + g + b > 150 && std::abs(r - b) < 40 ? 1 : 0;
            }
        }
    EXPECT_GT(blue, 4000) << "the lead";
    EXPECT_GT(body, 4000) << "the robot's body";
    EXPECT_GT(rack, 500) << "its racks";
    EXPECT_GT(floor, floorRow / 3) << "the arena's floor";
    EXPECT_GT(shaded, 300) << "the robot's dark blob on the floor";
    if (const char* keep = std::getenv("ODYSSA2_KEEP_PICTURES"))
        std::filesystem::copy_file(path, std::filesystem::path(keep) / "stage60.png",
                                   std::filesystem::copy_options::overwrite_existing);
    stbi_image_free(pixels);
}

} // namespace
} // namespace headlessstage60
