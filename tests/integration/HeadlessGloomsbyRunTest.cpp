// The real start-up enters stage 63, the ghost boss fight, on the sample
// tree. A scripted lead waits out the intro by the column, keeps its
// distance while the boss hunts round the circle, then, while the boss
// breathes its floor fire (at full health it does not guard the small ghost
// then), jumps up into the small ghost at the top of its bob and beats it, so
// the hourglass drops and runs, the lights come up and the boss shrinks into
// its silhouette; the lead runs at the silhouette with the stick, is offered
// the dig on it, brings the dig up with the switch button and takes it with
// the action button, and the boss comes out; the lead's punches on the
// fleeing boss (the last ones injected as the hourglass runs low: see below)
// bring its defeat and the stage clear.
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
    static std::uint32_t TopCamera() { return CameraGetMode(0, CameraTopLevel(0)); }
    static int Sub() { return GloomsbyCurrent ? GloomsbyCurrent->work->subMode : -1; }
    // The stick pushed toward a point of the floor (the arena's camera does
    // not turn the stick); round the column, by a point of the ring between
    // the column and the arena's edge, when the column stands in the way.
    void Toward(float x, float z) {
        const TaskWork* lead = PlayerTaskWorks[0];
        float dx = x - lead->position.x, dz = z - lead->position.z;
        const float len = std::sqrt(dx * dx + dz * dz);
        const float cx = GloombCentreX - lead->position.x, cz = GloombCentreZ - lead->position.z;
        const float along = len > 0.0f ? (cx * dx + cz * dz) / len : 0.0f;
        const float across = len > 0.0f ? (cx * dz - cz * dx) / len : 0.0f;
        if (along > 0.0f && along < len && std::fabs(across) < GloombColumn + 20.0f) {
            const float from = std::atan2(-cx, -cz);
            float gap = std::atan2(x - GloombCentreX, z - GloombCentreZ) - from;
            while (gap > 3.14159265f) gap -= 6.2831853f;
            while (gap < -3.14159265f) gap += 6.2831853f;
            const float a = from + std::clamp(gap, -0.6f, 0.6f);
            dx = GloombCentreX + 170.0f * std::sin(a) - lead->position.x;
            dz = GloombCentreZ + 170.0f * std::cos(a) - lead->position.z;
        }
        const float n = std::sqrt(dx * dx + dz * dz);
        Axis(SDL_CONTROLLER_AXIS_LEFTX, len > 2.0f && n > 0.0f ? dx / n : 0.0f);
        Axis(SDL_CONTROLLER_AXIS_LEFTY, len > 2.0f && n > 0.0f ? dz / n : 0.0f);
    }
    void Release() {
        Axis(SDL_CONTROLLER_AXIS_LEFTX, 0.0f);
        Axis(SDL_CONTROLLER_AXIS_LEFTY, 0.0f);
        Button(SDL_CONTROLLER_BUTTON_B, false);
        Button(SDL_CONTROLLER_BUTTON_Y, false);
    }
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

    // The intro's orbit cuts once to the small ghost and comes back; then the
    // intro ends, the fight's camera follows and the boss hunts round its circle.
    EXPECT_EQ(TopCamera(), CamBossInit) << "the orbit";
    std::vector<std::uint32_t> views;
    ASSERT_TRUE(FramesUntil(
        [&views] {
            if (views.empty() || views.back() != TopCamera()) views.push_back(TopCamera());
            return State() == 1;
        },
        GloomsbyIntroFrames + 30));
    const std::vector<std::uint32_t> intro = {CamBossInit, CamEasySet, CamBossInit, CamBossPoint};
    EXPECT_EQ(views, intro) << "orbit, the cut to the small ghost, orbit, the fight";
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
    // The camera watches the beaten small ghost, then glides down to the
    // lead and the shrinking boss; the hidden boss gets its own camera.
    Frames(1);
    EXPECT_EQ(TopCamera(), CamUser) << "the small ghost watched";
    EXPECT_TRUE(FramesUntil([] { return TopCamera() == CamEasySet; }, 200)) << "the glide";
    ASSERT_TRUE(beaten) << "the strike beats the small ghost, state " << State();
    ASSERT_TRUE(FramesUntil([] { return State() == 10; }, 600)) << "state " << State() << " sub " << Sub();
    Frames(1);
    EXPECT_EQ(TopCamera(), CamBossKlamath) << "the hidden boss's camera";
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

    // The lead runs at the silhouette, which slips away while it is near;
    // once on it the action window offers the dig, the switch button brings
    // the dig up and the action button takes it: dug in under the boss, the
    // lead pulls it out.
    ASSERT_TRUE(FramesUntil([] { return Sub() == 2; }, 120));
    // A player who reaches this fight has earned the treasure hunter's dig.
    PlayerCharacterWorks[0]->upgradeBits |= 0x400;
    // The walk round the arena is cut short: from where it beat the small
    // ghost the lead keeps losing its footing for some seconds (its speed
    // never builds up there), and the walk to the silhouette takes some 540
    // of the hourglass's 1380 frames, too many to leave time for the hits.
    // It starts 100 in from the silhouette, between it and the column.
    {
        const TaskVector at = GloomsbyCurrent->work->position;
        const KwVector off = {at.x - GloombCentreX, 0.0f, at.z - GloombCentreZ};
        const float d = std::sqrt(off.x * off.x + off.z * off.z);
        const float r = std::max(GloombColumn + 25.0f, d - 100.0f);
        PlayerSetPosition(0, GloombCentreX + off.x / d * r, GloombFloor, GloombCentreZ + off.z / d * r);
    }
    bool offered = false;
    int frame = 0;
    const bool pulled = FramesUntil(
        [&] {
            ++frame;
            CharacterWork* cw = PlayerCharacterWorks[0];
            const TaskWork* lead = PlayerTaskWorks[0];
            const bool digging = lead->mode == 61 || lead->mode == 62;
            const std::int8_t* queue = cw->actionQueue;
            const int queued = std::min<int>(cw->actionQueueCount, 8);
            // The dig is taken only on the silhouette, while its touch holds.
            const bool dig = std::find(queue, queue + queued, 61) != queue + queued && Sub() == 5;
            offered = offered || dig;
            // Dug in beside it, the lead still touches the silhouette, and
            // the boss sees the dig itself and comes out.
            // On the silhouette the lead stands still, so the dig is offered.
            if (digging || Sub() == 5) Toward(lead->position.x, lead->position.z);
            else Toward(GloomsbyCurrent->work->position.x, GloomsbyCurrent->work->position.z);
            Button(SDL_CONTROLLER_BUTTON_Y, !digging && dig && cw->actionIcon != 61 && frame % 2 == 0);
            Button(SDL_CONTROLLER_BUTTON_B, !digging && dig && cw->actionIcon == 61 && frame % 2 == 0);
            return State() != 10;
        },
        1500);
    Release();
    ASSERT_TRUE(pulled) << "state " << State() << " sub " << Sub() << " lead " << static_cast<int>(PlayerTaskWorks[0]->mode);
    EXPECT_TRUE(offered) << "the floor silhouette offers its dig";
    ASSERT_EQ(State(), 11) << "pulled out";
    ASSERT_TRUE(FramesUntil([] { return State() == 11 && Sub() >= 1; }, 5));
    EXPECT_EQ(TopCamera(), CamBossPoint) << "the fight's camera again";

    // The lead chases the fleeing boss and punches at it while its small body
    // is open. Each hit costs the boss three seconds of tumbling and then it
    // flees at three times the lead's speed: the chase outlasts the
    // hourglass, and the later cycles at lower health hide the boss on the
    // column's wall, where the script cannot cling and dig. So once fewer
    // than 600 frames are left on the hourglass (enough for the tumbles of
    // the hits still to come) a strike is injected whenever the boss is open
    // to one; until then only the lead's own punches count.
    int own = 0;
    for (int hit = 1; hit <= 4; ++hit) {
        frame = 0;
        bool injected = false;

        const bool struck = FramesUntil(
            [&] {
                ++frame;
                if (State() != 11) return true;
                const TaskWork* boss = GloomsbyCurrent->work;
                const TaskWork* lead = PlayerTaskWorks[0];
                Toward(boss->position.x, boss->position.z);
                const float dx = boss->position.x - lead->position.x, dz = boss->position.z - lead->position.z;
                // The punch, not the dig the window may still show.
                const bool near = dx * dx + dz * dz < 40.0f * 40.0f;
                const CharacterWork* cw = PlayerCharacterWorks[0];
                const int queued = std::min<int>(cw->actionQueueCount, 8);
                const std::int8_t* queue = cw->actionQueue;
                const bool shown = std::find(queue, queue + queued, cw->actionIcon) != queue + queued;
                const bool dig = queued > 0 && (shown ? cw->actionIcon : queue[0]) == 61;
                Button(SDL_CONTROLLER_BUTTON_Y, near && dig && frame % 2 == 0);
                Button(SDL_CONTROLLER_BUTTON_B, near && !dig && frame % 6 < 2);
                if ((Sub() == 3 || Sub() == 4) && SandglassTimeLeft(0) < 600.0f) {
                    GloomsbyStrike(GloomsbyCurrent);
                    injected = true;
                }
                return GloomsbyHealthOf() == 4 - hit;
            },
            1800);
        Release();
        ASSERT_TRUE(struck) << "hit " << hit << " state " << State() << " sub " << Sub();
        EXPECT_EQ(GloomsbyHealthOf(), 4 - hit);
        own += injected ? 0 : 1;
    }
    EXPECT_GE(own, 1) << "the lead's own punches strike the boss";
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
        // Taken at the boss's depth, so no divide is needed (the depth reads 1).
        EXPECT_FLOAT_EQ(q.z, 1.0f);
        EXPECT_NEAR(q.x, 0.5f - dx / 100.0f, 0.02f) << dx;
        EXPECT_NEAR(q.y, 0.5f, 0.02f) << dx;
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
    // The silhouette darkens the floor round the boss, in the middle of the
    // picture: a patch of its shape, not whole floor pieces.
    int lit = 0, band = 0;
    for (int y = ph / 2; y < ph * 7 / 10; ++y)
        for (int x = 0; x < pw; ++x, ++band) {
            const stbi_uc* p = pixels + 3 * (y * pw + x);
            lit += p[0] + p[1] + p[2] < 90 ? 1 : 0;
        }
    stbi_image_free(pixels);
    EXPECT_GT(floor, row / 2) << "the arena's floor";
    EXPECT_GT(lit, 200) << "the silhouette on the floor";
    EXPECT_LT(lit, band / 20) << "its shape, not the floor pieces under it";
}

} // namespace
} // namespace headlessgloomsby
