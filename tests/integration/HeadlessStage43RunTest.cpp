// The real start-up enters stage 43 with a walker: on the start pad it shoots
// the turret, a lock-on target and a meteor; it steps onto cart 0, which
// boards it, runs through the speed zone with the drill ring in pursuit and
// lets it go at the rail's end, where it shoots pods off the ring; then it
// rides cart 1, whose launch arc lands it at the stage's landing point. Stage
// 53 starts for two players on two pads, without carts, its music at the
// start pose's cue. The pictures show the walkers in the world under the sky.
#include "src/OBJECT/Object.h"
#include "src/OBJECT/ObjectEffects.h"
#include "src/adx/Bgm.h"
#include "src/main_gc/Game.h"
#include "src/misc/GameGlobals.h"
#include "src/player/Player.h"
#include "src/player/PlayerCore.h"
#include "src/score/Score.h"
#include "src/stg43_Starvane/Stage43.h"
#include "src/stg53_Starvane2P/Stage53.h"
#include "src/task/Task.h"
#include "tests/support/HeadlessGame.h"

#include <stb/stb_image.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace headlessstage43 {
namespace {

// Sibling lists are rings, so the walk ends when next comes back to the head; a null head gives
// nothing. Names are compared by content, and nameless tasks are passed over. A dying task is left
// out, yet its children are still searched.
void Collect(Task* head, const char* name, std::vector<Task*>& out) {
    for (Task* t = head; t; t = t->next == head ? nullptr : t->next) {
        if (!TaskIsDying(t) && t->name && std::string(t->name) == name) out.push_back(t);
        if (t->child) Collect(t->child, name, out);
    }
}
// The result is a snapshot of raw task pointers, good only until the tasks are freed, so the tests
// ask again after running frames instead of keeping a list.
std::vector<Task*> Named(const char* name) {
    std::vector<Task*> out;
    for (Task* head : TaskLevelHeads) Collect(head, name, out);
    return out;
}
// Carts are picked out by their exec among the control task's direct children and sorted by
// subMode, so carts[0] is cart 0 whatever the order in the list. Without a control task the result
// is empty.
std::vector<Task*> Carts() {
    std::vector<Task*> out;
    if (!StarvaneControlTask) return out;
    for (Task* c = StarvaneControlTask->child; c; c = c->next == StarvaneControlTask->child ? nullptr : c->next)
        if (c->exec == PathCartExec) out.push_back(c);
    std::sort(out.begin(), out.end(), [](Task* a, Task* b) { return a->work->subMode < b->work->subMode; });
    return out;
}

class HeadlessStage43Run : public odytest::HeadlessGame {
protected:
    // The joystick is closed before its virtual device is detached, and only if SecondPad got that
    // far. The globals are reset last because they outlive the fixture: a two-player flag or stage
    // 43's crash tuning would otherwise carry over into the next test in the same process.
    void TearDown() override {
        if (pad2Joystick_) SDL_JoystickClose(pad2Joystick_);
        if (pad2_ >= 0) SDL_JoystickDetachVirtual(pad2_);
        HeadlessGame::TearDown();
        StageHooks = {};
        TwoPlayerMode = 0;
        SplitScreen = 0;
        PlayerCharacter[1] = 0;
        EfCrash3DTuning = EfCrashDefaultTuning;
    }
    // The condition is never true, so the full n frames run.
    void Frames(int n) { FramesUntil([] { return false; }, n); }
    // The walker set down at a point, facing +x, at rest.
    static void Place(float x, float y, float z, Angle heading = 0) {
        // Heading goes into both the task's rotation and the velocity work's angle so that the two
        // agree, and the velocity is zeroed so that earlier motion does not carry the walker off
        // the spot.
        PlayerSetPosition(0, x, y, z);
        PlayerTaskWorks[0]->rotation[1] = heading;
        if (auto* v = PlayerVelocityOf(PlayerVelocityWorks[0])) {
            v->velocity = {0.0f, 0.0f, 0.0f};
            v->angles[1] = heading;
        }
    }
    // Fires from 60 short of the target along -x until `done` (at most `tries` shots).
    bool ShootAt(const std::function<KwVector()>& target, const std::function<bool()>& done, int tries, float floor,
                 float from = 60.0f) {
        // The condition is tested before each shot and once more on return, so a hit by the last
        // shot still counts, and a target already gone costs no shot.
        for (int i = 0; i < tries && !done(); ++i) {
            // The target is asked for on each try because it may move, as the ring and its pods
            // do. Only x and z are used; the height comes from floor. For a target at x 250 with
            // the default distance, the walker stands at x 190, 2 above the floor.
            const KwVector t = target();
            Place(t.x - from, floor + 2.0f, t.z);
            Tap(SDL_CONTROLLER_BUTTON_B);
            // These frames give the shot time to travel before the walker is set down again. At 60
            // tries they add up to 240 frames.
            Frames(4);
        }
        return done();
    }
    // Called before Start, so the pad is already there when the game comes up. A failing ASSERT
    // leaves only this function, hence the callers' ASSERT_NO_FATAL_FAILURE around it.
    void SecondPad() {
        SDL_VirtualJoystickDesc desc = odytest::VirtualPadDesc("headless second pad");
        pad2_ = SDL_JoystickAttachVirtualEx(&desc);
        ASSERT_GE(pad2_, 0) << SDL_GetError();
        pad2Joystick_ = SDL_JoystickOpen(pad2_);
        ASSERT_NE(pad2Joystick_, nullptr);
    }
    void Axis2(SDL_GameControllerAxis axis, float amount) {
        // The amount must lie within -1 to 1: 1.0 becomes 32767 and -1.0 becomes -32767, while
        // anything larger would not fit the 16-bit axis value.
        SDL_JoystickSetVirtualAxis(pad2Joystick_, axis, static_cast<Sint16>(32767 * amount));
        // SDL applies a virtual axis value only at the next joystick update.
        SDL_JoystickUpdate();
    }
    // Does nothing unless the environment variable names a folder, which must already exist
    // because copy_file does not create it. It has to be called while the test's temporary
    // directory is still in scope.
    void Keep(const std::string& path, const char* name) {
        if (const char* keep = std::getenv("ODYSSA2_KEEP_PICTURES"))
            std::filesystem::copy_file(path, std::filesystem::path(keep) / name,
                                       std::filesystem::copy_options::overwrite_existing);
    }
    int pad2_ = -1;
    SDL_Joystick* pad2Joystick_ = nullptr;
    odytest::ScopedCwd cwd_{odytest::SampleRoot()};
};

// A target of that row name destroyed: gone from the tasks (each is removed).
bool Gone(const char* name, std::size_t before) { return Named(name).size() < before; }

TEST_F(HeadlessStage43Run, TheWalkerShootsTargetsRidesBothCartsAndLandsAtTheLaunchPoint) {
    HeadlessControls controls;
    controls.stage = 43;
    controls.nullDevice = true;
    ASSERT_NO_FATAL_FAILURE(Start(controls));
    ASSERT_TRUE(FramesUntil([] { return GameState == StatePlay && PlayerTaskWorks[0]; }, 600));
    ASSERT_EQ(CurrentModuleRecord, &Stage43Record);
    EXPECT_GE(PlayerCharacter[0], 6) << "a walker stage";
    ASSERT_NE(LandCurrentTable, nullptr) << "objLandTable0043 from the sample data library";
    EXPECT_EQ(EfCrash3DTuning.life, 90);
    // The control task needs a couple of updates before its carts can be counted.
    Frames(2);
    const std::vector<Task*> carts = Carts();
    ASSERT_EQ(carts.size(), 2u) << "the control task made both carts";
    EXPECT_EQ(CartPath(0)->pointCount, 94);
    EXPECT_EQ(CartPath(1)->pointCount, 99);

    // The targets on the start pad.
    const std::uint32_t scoreBefore = Score;
    // The table only says where to bring the walker; the point to shoot at is read from the live
    // task once it has appeared.
    const struct {
        const char* name;
        KwVector at;  // its place in the sample set file
    } targets[] = {{"VULCAN", {250, 0, 300}}, {"LOCKON", {-250, 18, 300}}, {"METEOBULLET", {-350, 24, -100}}};
    for (const auto& [name, place] : targets) {
        SCOPED_TRACE(name);
        // The walker is set down nearby first, and the target is then given 30 frames to appear.
        Place(place.x - 60.0f, 2.0f, place.z);
        ASSERT_TRUE(FramesUntil([&] { return !Named(name).empty(); }, 30));
        Task* target = Named(name).front();
        const std::size_t before = Named(name).size();
        // The position is copied because the target is freed when shot, and the aiming lambda must
        // not read it after that. The count taken before the shooting lets Gone notice the loss
        // even if others of the same name remain.
        const KwVector at = {target->work->position.x, target->work->position.y, target->work->position.z};
        EXPECT_TRUE(ShootAt([&] { return at; }, [&] { return Gone(name, before); }, 60, 0.0f)) << "shot down";
    }
    // Three targets at 20 points make 60; more is accepted, since other things may score on the
    // way.
    EXPECT_GE(Score, scoreBefore + 60) << "20 points each";

    // Cart 0: stepped on, it boards the walker and runs.
    Task* cart0 = carts[0];
    Place(cart0->work->position.x, cart0->work->position.y + 4.0f, cart0->work->position.z - 60.0f, 0x4000);
    Place(cart0->work->position.x, cart0->work->position.y + 4.0f, cart0->work->position.z);
    ASSERT_TRUE(FramesUntil([&] { return cart0->work->mode == CartRunning; }, 120)) << "boarded";
    // Bit 0 of the cart's id is set once the walker is aboard and clears again on release, which
    // is waited for after the ride.
    EXPECT_TRUE(FramesUntil([&] { return (cart0->work->id & 1) != 0; }, 70)) << "65 updates of boarding";
    bool zoned = false, gateLit = false;
    float topSpeed = 0.0f;
    // The watch latches what is true only for part of the ride, which a check at the end of the
    // rail would miss. It captures locals by reference, so it must be cleared before they go out
    // of scope.
    watch_ = [&] {
        const ZvRailWork* r = ZvRailWorkOf(cart0);
        const KwVector at = {cart0->work->position.x, cart0->work->position.y, cart0->work->position.z};
        // The zone's rotation[0] is read as flag bits here, not as an angle.
        if (const Task* zone = DrillcolFindNear(&at); zone && (zone->work->rotation[0] & 1)) zoned = true;
        if (r) topSpeed = std::max(topSpeed, r->speed);
        for (Task* g : Named("GATE"))
            if (g->work->mode) gateLit = true;
    };
    ASSERT_TRUE(FramesUntil([&] { return cart0->work->mode == CartArrived; }, 2400)) << "the end of the rail";
    EXPECT_TRUE(zoned) << "through the speed zone";
    EXPECT_TRUE(gateLit) << "the gate showed the ride";
    EXPECT_LE(topSpeed, CartSpeedMax);
    ASSERT_NE(cart0->child, nullptr) << "the drill ring followed";
    EXPECT_TRUE(FramesUntil([&] { return (cart0->work->id & 1) == 0; }, 80)) << "released after the hold";
    watch_ = nullptr;

    // Pods shot off the ring that followed: the walker steps off the rail's
    // end out of the ring's way and waits for it there.
    Task* ring = cart0->child;
    // The ring stays the cart's child after the release, so it can be followed through the same
    // pointer.
    Place(5750.0f, cart0->work->position.y + 2.0f, 3950.0f);
    // Both conditions are needed: pods to aim at, and a ring that has stopped advancing along the
    // rail. The ring uses the same mode values as the carts.
    ASSERT_TRUE(FramesUntil([&] { return ring->child != nullptr && ring->work->mode == CartLaunched; }, 900))
        << "the pods are out and the ring has reached the rail's end";
    // The rail's end is not at height zero, so the cart's height serves as the floor for the
    // shots.
    const float floor = cart0->work->position.y;
    EXPECT_TRUE(ShootAt(
        [&] {
            // The ring's first child is looked up anew for each shot, since a pod may be gone by
            // then; with none out, the ring itself is the target. The walker fires from 130 away
            // instead of 60.
            Task* pod = ring->child;
            return pod && pod->work ? KwVector{pod->work->position.x, floor, pod->work->position.z}
                                    : KwVector{ring->work->position.x, floor, ring->work->position.z};
        },
        [&] { return ring->work->subMode != 0; }, 200, floor, 130.0f))
        << "a pod shot off";

    // Cart 1 throws the walker to the landing point (once he is back on his feet).
    Place(5750.0f, floor + 2.0f, 3950.0f);
    ASSERT_TRUE(FramesUntil(
        [] { return (PlayerTaskWorks[0]->flags & PlayerStatusGround) && PlayerTaskWorks[0]->mode != 15; }, 300));
    Task* cart1 = carts[1];
    Place(cart1->work->position.x, cart1->work->position.y + 4.0f, cart1->work->position.z);
    ASSERT_TRUE(FramesUntil([&] { return cart1->work->mode == CartRunning; }, 120)) << "boarded";
    ASSERT_TRUE(FramesUntil([&] { return cart1->work->mode == CartLaunched; }, 3600)) << "the launch";
    // The jump task exists only while the arc lasts, so its disappearance marks the moment the
    // walker is let go. The position is compared right then, within 30 units.
    ASSERT_FALSE(Named("ObjectVorbJump").empty());
    ASSERT_TRUE(FramesUntil([] { return Named("ObjectVorbJump").empty(); }, 600)) << "the arc ends";
    const TaskWork* p1 = PlayerTaskWorks[0];
    EXPECT_NEAR(p1->position.x, VorbJumpTarget.x, 30.0f) << "let go at the landing point";
    EXPECT_NEAR(p1->position.y, VorbJumpTarget.y, 30.0f);
    EXPECT_NEAR(p1->position.z, VorbJumpTarget.z, 30.0f);
    // He keeps the arc's speed a while and comes to rest on the landing pad.
    Frames(60);
    EXPECT_TRUE(p1->flags & PlayerStatusGround);
    // After 60 frames the height must match within 5 because he stands on the pad, while x and z
    // get 300 because he slides on before stopping.
    EXPECT_NEAR(p1->position.y, VorbJumpTarget.y, 5.0f);
    EXPECT_NEAR(p1->position.x, VorbJumpTarget.x, 300.0f);
    EXPECT_NEAR(p1->position.z, VorbJumpTarget.z, 300.0f);
}

// The null device is left off here because the test needs drawn pixels.
TEST_F(HeadlessStage43Run, ThePictureShowsTheWalkerOnThePadUnderTheSky) {
    HeadlessControls controls;
    controls.stage = 43;
    ASSERT_NO_FATAL_FAILURE(Start(controls));
    ASSERT_TRUE(FramesUntil([] { return GameState == StatePlay && PlayerTaskWorks[0]; }, 600));
    Frames(60);
    odytest::TempDir dir;
    const std::string path = (dir.path() / "stage43.png").string();
    // The request is served during the next frame, so the file can be read only after one more has
    // run.
    ScreenshotRequestPath = path;
    Frames(1);
    int w = 0, h = 0, n = 0;
    // Asking for three channels fixes the layout at three bytes a pixel, whatever the file holds;
    // n receives the file's own count.
    unsigned char* pixels = stbi_load(path.c_str(), &w, &h, &n, 3);
    ASSERT_NE(pixels, nullptr) << path;
    int space = 0, pad = 0;
    for (int y = 0; y < h; y += 4)
        for (int x = 0; x < w; x += 4) {
            const unsigned char* p = pixels + 3 * (y * w + x);
            if (p[0] < 40 && p[1] < 40 && p[2] < 70) ++space;
            // Blue must stand out from green: (60, 80, 110) counts since 110 is above 100, while
            // (60, 95, 110) does not since 110 is below 115.
            if (p[2] > 90 && p[2] > p[1] + 20 && p[0] > 40) ++pad;
        }
    EXPECT_GT(space, 50) << "the sky";
    EXPECT_GT(pad, 50) << "the start pad";
    Keep(path, "stage43.png");
    stbi_image_free(pixels);
}

TEST_F(HeadlessStage43Run, StageFiftyThreeStartsForTwoWithoutCartsAndItsMusicAtTheCue) {
    ASSERT_NO_FATAL_FAILURE(SecondPad());
    TwoPlayerMode = 1;
    SplitScreen = 1;
    PlayerCharacter[1] = 6;
    // Set on purpose, so that the later check proves the stage's start-up clears them.
    CartRidingFlags[0] = CartRidingFlags[1] = 1;  // left by an earlier stage 43
    HeadlessControls controls;
    controls.stage = 53;
    controls.nullDevice = true;
    ASSERT_NO_FATAL_FAILURE(Start(controls));
    ASSERT_TRUE(FramesUntil([] { return CurrentModuleRecord == &Stage53Record && PlayerTaskWorks[1]; }, 600));
    ASSERT_NE(LandCurrentTable, nullptr) << "objLandTable0053";
    EXPECT_EQ(CartRidingFlags[0] | CartRidingFlags[1], 0) << "no stale rides";
    ASSERT_NE(StageMusicTask, nullptr);
    CreatePoseEffect2PStart();
    int phase = -1, frame = -1;
    bool started = false;
    for (int i = 0; i < 900 && !started; ++i) {
        // Phase and counter are read before the frame runs, so on the frame where the music
        // appears they hold the values that update started from.
        const int seenPhase = TwoPlayerStartState, seenFrame = TwoPlayerStartCounter;
        Frames(1);
        started = MusicWork && MusicWork->musicName && std::string(MusicWork->musicName) == "s_tarv.adx";
        if (started) {
            phase = seenPhase;
            frame = seenFrame;
        }
    }
    ASSERT_TRUE(started);
    EXPECT_EQ(phase, 0);
    EXPECT_EQ(frame, 14);
    // Ten seconds of play from the pose's end, both walkers on the move a second.
    ASSERT_TRUE(FramesUntil([] { return PlayerTaskWorks[0]->mode != 54 && PlayerTaskWorks[1]->mode != 54; }, 600));
    Axis(SDL_CONTROLLER_AXIS_LEFTX, 1.0f);
    Axis2(SDL_CONTROLLER_AXIS_LEFTX, -1.0f);
    // The sticks are already pushed, but no frame has run since, so these are still the positions
    // at rest.
    const float start0 = PlayerTaskWorks[0]->position.x, start1 = PlayerTaskWorks[1]->position.x;
    Frames(60);
    Axis(SDL_CONTROLLER_AXIS_LEFTX, 0.0f);
    Axis2(SDL_CONTROLLER_AXIS_LEFTX, 0.0f);
    Frames(540);
    EXPECT_EQ(StarvaneControlTask, nullptr) << "no control task";
    EXPECT_TRUE(Named("ObjSetManExec").empty());
    EXPECT_GT(std::fabs(PlayerTaskWorks[0]->position.x - start0) + std::fabs(PlayerTaskWorks[1]->position.x - start1),
              50.0f)
        << "both pads move their walkers";
    // One of the two kinds being present is enough.
    EXPECT_FALSE(Named("METEOBULLET").empty() && Named("VULCAN").empty()) << "stage 43's targets on the arena";
}

TEST_F(HeadlessStage43Run, ThePictureOfStageFiftyThreeShowsBothWalkersOnTheArena) {
    ASSERT_NO_FATAL_FAILURE(SecondPad());
    TwoPlayerMode = 1;
    SplitScreen = 1;
    PlayerCharacter[1] = 6;
    HeadlessControls controls;
    controls.stage = 53;
    ASSERT_NO_FATAL_FAILURE(Start(controls));
    ASSERT_TRUE(FramesUntil([] { return CurrentModuleRecord == &Stage53Record && PlayerTaskWorks[1]; }, 600));
    Frames(30);
    odytest::TempDir dir;
    const std::string path = (dir.path() / "stage53.png").string();
    ScreenshotRequestPath = path;
    Frames(1);
    int w = 0, h = 0, n = 0;
    unsigned char* pixels = stbi_load(path.c_str(), &w, &h, &n, 3);
    ASSERT_NE(pixels, nullptr) << path;
    int pad = 0;
    for (int y = 0; y < h; y += 4)
        for (int x = 0; x < w; x += 4) {
            const unsigned char* p = pixels + 3 * (y * w + x);
            // The same colour test as for stage 43's pad, counted over the whole picture.
            if (p[2] > 90 && p[2] > p[1] + 20 && p[0] > 40) ++pad;
        }
    EXPECT_GT(pad, 50) << "the arena on both screens";
    Keep(path, "stage53.png");
    stbi_image_free(pixels);
}

} // namespace
} // namespace headlessstage43
