// The real start-up enters stage 63, the ghost boss fight, on the sample
// tree. A scripted lead waits out the intro by the column, keeps its
// distance while the boss hunts round the circle, then, while the boss
// breathes its floor fire (at full health it does not guard the small ghost
// then), jumps up into the small ghost at the top of its bob and beats it, so
// the hourglass drops and runs, the lights come up and the boss shrinks into
// its silhouette; the lead steps on the silhouette, is offered its action
// and pulls the boss out (injected: the combo needs shallow water here),
// and four strikes on the fleeing boss (injected where the lead's attack
// does not land) bring its defeat and the stage clear.
#include "src/BossGloomsby/BossGloomsby.h"
#include "src/Enemy/ghost/Ghost.h"
#include "src/boss/BossWork.h"
#include "src/Camera/Camera.h"
#include "src/land/Land.h"
#include "src/main_gc/Game.h"
#include "src/misc/GameGlobals.h"
#include "src/player/Player.h"
#include "src/player/PlayerCore.h"
#include "src/stg25_Cryptel/CryptelSandglass.h"
#include "src/task/Task.h"
#include "tests/support/HeadlessGame.h"

#include <stb_image.h>

#include <algorithm>
#include <cmath>
#include <vector>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace headlessgloomsby {
namespace {

class HeadlessGloomsbyRun : public odytest::HeadlessGame {
protected:
    void Frames(int n) { FramesUntil([] { return false; }, n); }
    void Enter(bool nullDevice = true) {
        HeadlessControls controls;
        controls.stage = 63;
        controls.nullDevice = nullDevice;
        ASSERT_NO_FATAL_FAILURE(Start(controls));
        ASSERT_TRUE(FramesUntil([] { return GameState == StatePlay && PlayerTaskWorks[0] && GloomsbyCurrent; }, 900));
        ASSERT_EQ(CurrentModuleRecord, &GloomsbyModuleRecord);
    }
    static int State() { return GloomsbyStateOf(); }
    // The arena's placed doors and hatch.
    static std::vector<Task*> Doors() {
        std::vector<Task*> doors;
        for (Task* head : TaskLevelHeads)
            for (Task* t = head; t; t = t->next == head ? nullptr : t->next)
                if (!TaskIsDying(t) && t->exec == GloombDoorExec) doors.push_back(t);
        return doors;
    }
    static int Sub() { return GloomsbyCurrent ? GloomsbyCurrent->work->subMode : -1; }
    // A probe drawn after the frame's first pass: the lights handed to the land this frame.
    static inline PointLight light{};
    static inline bool seen = false;
    static inline const void* silhouette = nullptr;
    static void Probe(Task*) {
        for (int i = 0; i < PointLightCount; ++i)
            if (PointLightList[i].texture == silhouette) {
                light = PointLightList[i];
                seen = true;
            }
    }
    odytest::ScopedCwd cwd_{odytest::SampleRoot()};
};

TEST_F(HeadlessGloomsbyRun, TheLeadBeatsTheSmallGhostDigsTheBossOutAndStrikesItFourTimes) {
    ASSERT_NO_FATAL_FAILURE(Enter());
    EXPECT_EQ(State(), 0) << "the intro";
    EXPECT_EQ(GloomsbyHealthOf(), 4);
    EXPECT_NE(SandglassFind(0), nullptr) << "the hourglass over the small ghost";
    EXPECT_EQ(PlayerControl[0], 0) << "the lead waits out the intro";

    // The intro ends; the boss hunts round its circle.
    ASSERT_TRUE(FramesUntil([] { return State() == 1; }, GloomsbyIntroFrames + 30));
    EXPECT_EQ(PlayerControl[0], 1);
    // The lead stands off by the column, away from the boss's circle, until
    // the boss has thrown its fire bowls and breathes its floor fire.
    ASSERT_TRUE(FramesUntil(
        [] {
            PlayerSetPosition(0, 200.0f, -40.0f, 60.0f);
            return State() == 6;
        },
        1800))
        << "state " << State();
    // Outside the arena the lead is put back on its edge.
    PlayerSetPosition(0, 200.0f, -40.0f, 400.0f);
    Frames(2);
    EXPECT_LE(std::abs(PlayerTaskWorks[0]->position.z), 260.5f);

    // The lead jumps up into the small ghost: the strike beats it, the
    // hourglass drops and runs, the boss shrinks and hides.
    Task* ghost = GloombSmallGhost(GloomsbyCurrent);
    ASSERT_NE(ghost, nullptr);
    EXPECT_EQ(ghost->exec, GhostExec) << "the placed ghost enemy";
    bool beaten = false;
    for (int attempt = 0; attempt < 4 && !beaten; ++attempt) {
        // At the top of its bob the lead stands beneath it and jumps up into it.
        FramesUntil([ghost] { return ghost->work->position.y > GloombFloor + 16.0f; }, 60);
        const TaskVector g = ghost->work->position;
        PlayerSetPosition(0, g.x, GloombFloor + 0.5f, g.z);
        Tap(SDL_CONTROLLER_BUTTON_A);
        beaten = FramesUntil([] { return State() == 8; }, 40);
    }
    ASSERT_TRUE(beaten) << "the strike beats the small ghost, state " << State();
    ASSERT_TRUE(FramesUntil([] { return State() == 10; }, 400)) << "state " << State() << " sub " << Sub();
    EXPECT_EQ(SandglassIsRunning(0), 1);
    EXPECT_EQ(GloomsbyWorkOf(GloomsbyCurrent)->lightMode, 1) << "the lights are up";
    // The doors follow the running hourglass: open, and by now sinking again.
    const std::vector<Task*> doors = Doors();
    ASSERT_FALSE(doors.empty()) << "the doors are placed";
    EXPECT_TRUE(FramesUntil([&doors] {
        for (Task* d : doors)
            if (d->work->mode == 0 || d->work->scale.x <= 0.0f) return false;
        return true;
    }, 30)) << "the doors are open: mode " << static_cast<int>(doors[0]->work->mode) << " h " << doors[0]->work->scale.x;

    // The lead reaches the silhouette and takes the offered action: the boss is pulled out.
    ASSERT_TRUE(FramesUntil([] { return Sub() == 2; }, 120));
    const TaskVector at = GloomsbyCurrent->work->position;
    PlayerSetPosition(0, at.x, -38.0f, at.z);
    GloomsbyTouch(GloomsbyCurrent);
    Frames(1);
    EXPECT_EQ(Sub(), 5) << "touched";
    // The pull-out is the lead's combo step on the silhouette; the script
    // cannot start the combo on dry ground, so the pull-out is injected.
    const std::int8_t* queue = PlayerCharacterWorks[0]->actionQueue;
    EXPECT_NE(std::find(queue, queue + 8, 61), queue + 8) << "the floor silhouette offers its action";
    GloomsbySetState(GloomsbyCurrent, 11);
    ASSERT_TRUE(FramesUntil([] { return State() == 11 && Sub() >= 1; }, 5));

    // Four strikes while it flees.
    for (int hit = 1; hit <= 4; ++hit) {
        ASSERT_TRUE(FramesUntil([] { return Sub() == 3 || Sub() == 4; }, 400)) << "hit " << hit << " sub " << Sub();
        GloomsbyStrike(GloomsbyCurrent);
        Frames(1);
        EXPECT_EQ(GloomsbyHealthOf(), 4 - hit);
    }
    EXPECT_EQ(State(), 12) << "the defeat";
    EXPECT_TRUE(FramesUntil([] { return StageCleared != 0; }, 900)) << "the clear, state " << State() << " sub " << Sub();
}

// On the GL device the hidden boss's silhouette, rendered from high above it
// in the frame's first pass, is handed to the land as a projected light at
// the boss, on the floor's projection; the picture shows the lead and the arena.
TEST_F(HeadlessGloomsbyRun, TheHiddenBossCastsItsSilhouetteOnTheFloor) {
    ASSERT_NO_FATAL_FAILURE(Enter(false));
    ASSERT_TRUE(FramesUntil([] { return State() == 1; }, GloomsbyIntroFrames + 30));
    // The small ghost is gone: the boss shrinks and hides.
    PlayerSetPosition(0, 200.0f, -40.0f, 60.0f);
    TaskFree(GloombSmallGhost(GloomsbyCurrent));
    ASSERT_TRUE(FramesUntil([] { return State() == 10 && Sub() == 2; }, 600)) << "state " << State();
    // The boss on the floor out at the circle, the lead behind it looking in.
    PlayerSetPosition(0, -55.0f, GloombFloor, 0.0f);
    Frames(30);
    GloomsbyCurrent->work->position = {0.0f, GloombFloor, 0.0f};
    GloomsbyCurrent->work->rotation[0] = 0;
    const GloomsbyWork* w = GloomsbyWorkOf(GloomsbyCurrent);
    ASSERT_NE(w->silhouette.target, nullptr) << "the silhouette's render target";
    silhouette = &w->silhouette.light;
    seen = false;
    Task* probe = TaskCreate(5, EmptyFunc, "GloomsbyProbe");
    ASSERT_NE(probe, nullptr);
    probe->display = Probe;
    const std::string shot = (data_.path() / "gloomsby-hidden.png").string();
    ScreenshotRequestPath = shot;
    Frames(1);
    TaskFree(probe);
    ASSERT_TRUE(seen) << "the silhouette reaches the land";
    EXPECT_EQ(light.kind, 1u);
    EXPECT_FLOAT_EQ(light.range, 30.0f);
    EXPECT_NEAR(light.position.x, GloomsbyCurrent->work->position.x, 1.0f);
    EXPECT_NEAR(light.position.z, GloomsbyCurrent->work->position.z, 1.0f);
    ASSERT_EQ(light.matrix, &w->silhouette.projection);
    // The projection puts the boss at the picture's middle and 10 to the side a tenth across.
    for (const float dx : {0.0f, 10.0f}) {
        const KwVector p = {GloomsbyCurrent->work->position.x + dx, GloombFloor, GloomsbyCurrent->work->position.z};
        KwVector q;
        kwTransformPoint(light.matrix, &q, &p, 0);
        ASSERT_GT(q.z, 0.0f);
        EXPECT_NEAR(q.x / q.z, 0.5f - dx / 100.0f, 0.02f) << dx;
        EXPECT_NEAR(q.y / q.z, 0.5f, 0.02f) << dx;
    }
    // Hidden, the boss leaves only its silhouette: no body is drawn.
    EXPECT_EQ(w->moveMode, 2);
    if (const char* keep = std::getenv("ODYSSA2_KEEP_PICTURES"))
        std::filesystem::copy_file(shot, std::filesystem::path(keep) / "gloomsby-hidden.png",
                                   std::filesystem::copy_options::overwrite_existing);
    int pw = 0, ph = 0, n = 0;
    stbi_uc* pixels = stbi_load(shot.c_str(), &pw, &ph, &n, 3);
    ASSERT_NE(pixels, nullptr);
    int floor = 0, row = 0;
    for (int y = ph * 9 / 10; y < ph; ++y)
        for (int x = 0; x < pw; ++x, ++row) {
            const stbi_uc* p = pixels + 3 * (y * pw + x);
            floor += p[0] + p[1] + p[2] > 150 && p[2] >= p[0] ? 1 : 0;
        }
    stbi_image_free(pixels);
    EXPECT_GT(floor, row / 2) << "the arena's floor";
}

} // namespace
} // namespace headlessgloomsby
