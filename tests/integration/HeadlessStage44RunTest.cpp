// The real start-up enters stage 44 with a treasure hunter and plays it: the
// hunt's tables are in and the control task has made the trucks and the box
// platform; he walks on the cube planetoid and steps onto its side, where his
// gravity turns toward its centre with a shake of the pad; he rides a truck
// and the box platform; he breaks an ore, a rock opens a shutter, and he
// lights a fireball's fuse and runs. Stage 50 starts for two on two pads with
// one truck and both players' gravity worked out. The pictures show the
// players in the world under the sky.
#include "src/OBJECT/Object.h"
#include "src/OBJECT/ObjectEffects.h"
#include "src/OBJECT/StageHuntObjects.h"
#include "src/c_colli/Collision.h"
#include "src/figure/grumbols/Grumbols.h"
#include "src/figure/grumbols/Hunt.h"
#include "src/set/SetObject.h"
#include "src/main_gc/Game.h"
#include "src/misc/GameGlobals.h"
#include "src/misc/Misc.h"
#include "src/player/Player.h"
#include "src/player/PlayerCore.h"
#include "src/score/Score.h"
#include "src/stg44_Warpmire/Stage44.h"
#include "src/stg50_Warpmire2P/Stage50.h"
#include "src/task/Task.h"
#include "tests/support/HeadlessGame.h"
#include "tools/mksample/Stage44Files.h"

#include <stb/stb_image.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace headlessstage44 {
namespace {

namespace s44 = mksample::stage44;

// Searches depth first through the ring of siblings and their children, since pieces may hang
// under a control task. A dying task is not reported, though its children are still visited.
void Collect(Task* head, const char* name, std::vector<Task*>& out) {
    for (Task* t = head; t; t = t->next == head ? nullptr : t->next) {
        if (!TaskIsDying(t) && t->name && std::string(t->name) == name) out.push_back(t);
        if (t->child) Collect(t->child, name, out);
    }
}
// The pointers are valid only until their tasks are freed, so the test calls this again to learn
// whether a piece still exists.
std::vector<Task*> Named(const char* name) {
    std::vector<Task*> out;
    for (Task* head : TaskLevelHeads) Collect(head, name, out);
    return out;
}
// Direct children only, in list order, and dying ones are included. The ride steps depend on that
// order: index 0 is a truck and index 2 the box platform.
std::vector<Task*> Members(Task* control) {
    std::vector<Task*> out;
    if (!control) return out;
    for (Task* c = control->child; c; c = c->next == control->child ? nullptr : c->next) out.push_back(c);
    return out;
}
// An ore is recognised by x alone, within 1 unit; null means it has not been placed yet or has
// gone.
Task* OreAt(float x) {
    for (Task* t : Named("ORE"))
        if (std::fabs(t->work->position.x - x) < 1.0f) return t;
    return nullptr;
}

class HeadlessStage44Run : public odytest::HeadlessGame {
protected:
    // The joystick must be closed before its device is detached. The globals are put back
    // afterwards because they outlive the fixture and would otherwise shape the next test's start.
    void TearDown() override {
        if (pad2Joystick_) SDL_JoystickClose(pad2Joystick_);
        if (pad2_ >= 0) SDL_JoystickDetachVirtual(pad2_);
        HeadlessGame::TearDown();
        StageHooks = {};
        TwoPlayerMode = 0;
        SplitScreen = 0;
        PlayerCharacter[1] = 0;
        HudVisible = 1;
        PauseForbidden = 0;
    }
    void Frames(int n) { FramesUntil([] { return false; }, n); }
    // Clears both the world velocity and the character's local velocity; with either left, he
    // would drift off the spot he was put on. His heading is kept, and the null checks allow for
    // works that do not exist yet.
    static void Put(float x, float y, float z) {
        PlayerSetPosition(0, x, y, z);
        if (VelocityWork* v = PlayerVelocityWorks[0]) PlayerVelocityOf(v)->velocity = {0, 0, 0};
        if (CharacterWork* cw = PlayerCharacterWorks[0]) cw->localVelocity = {0, 0, 0};
    }
    // Returns a copy, so a position taken before some frames can be compared with one taken after
    // them. The player's task must exist.
    static KwVector P(int p) {
        const TaskWork* w = PlayerTaskWorks[p];
        return {w->position.x, w->position.y, w->position.z};
    }
    static KwVector At(const Task* t) { return {t->work->position.x, t->work->position.y, t->work->position.z}; }
    static KwVector P1() { const TaskWork* w = PlayerTaskWorks[0]; return {w->position.x, w->position.y, w->position.z}; }
    // The character is chosen after Start but before any frame runs, so that the player task is
    // created as character 4, which the last check confirms. A failing ASSERT leaves only this
    // helper, so callers wrap it in ASSERT_NO_FATAL_FAILURE.
    void EnterAsHunter(bool nullDevice) {
        HeadlessControls controls;
        controls.stage = 44;
        controls.nullDevice = nullDevice;
        ASSERT_NO_FATAL_FAILURE(Start(controls));
        SetPlayer1Character(4);
        ASSERT_TRUE(FramesUntil([] { return GameState == StatePlay && PlayerTaskWorks[0]; }, 600));
        ASSERT_EQ(CurrentModuleRecord, &Stage44Record);
        ASSERT_EQ(PlayerCharacterWorks[0]->characterId, 4);
    }
    // Stands the hunter on a member of a pair and says how far it carried him in the updates.
    float Ride(Task* member, float above, int updates) {
        const KwVector m = At(member);
        Put(m.x, m.y + above, m.z);
        // He is dropped from slightly above and gets 20 frames to land, so the fall is not counted
        // as being carried.
        Frames(20);
        const KwVector start = P1();
        const KwVector memberStart = At(member);
        Frames(updates);
        const KwVector end = P1(), memberEnd = At(member);
        // This is the straight distance between start and end, not the length of the path, so a
        // member that came back round to its start would give nearly 0.
        const float moved = std::hypot(end.x - start.x, end.z - start.z);
        const float gap = std::hypot(end.x - memberEnd.x, end.z - memberEnd.z);
        (void)memberStart;
        // Ending 60 or more from the member means he fell off, and -1 fails any distance check.
        // Moved 150 and 20 from the member gives 150; moved 150 but 90 away gives -1.
        return gap < 60.0f ? moved : -1.0f;
    }
    void SecondPad() {
        SDL_VirtualJoystickDesc desc = odytest::VirtualPadDesc("headless second pad");
        pad2_ = SDL_JoystickAttachVirtualEx(&desc);
        ASSERT_GE(pad2_, 0) << SDL_GetError();
        pad2Joystick_ = SDL_JoystickOpen(pad2_);
        ASSERT_NE(pad2Joystick_, nullptr);
    }
    // The amount must stay within -1 to 1 to fit the 16-bit axis, and SDL applies it only at the
    // update that follows.
    void Axis2(SDL_GameControllerAxis axis, float amount) {
        SDL_JoystickSetVirtualAxis(pad2Joystick_, axis, static_cast<Sint16>(32767 * amount));
        SDL_JoystickUpdate();
    }
    // The pixels are copied out as three bytes each, row by row, so the temporary file can go when
    // this returns. An empty result means the picture could not be read; the callers check for
    // that before using the size.
    std::vector<unsigned char> Picture(const char* name, int* w, int* h) {
        odytest::TempDir dir;
        const std::string path = (dir.path() / name).string();
        ScreenshotRequestPath = path;
        // The screenshot is written in the course of this frame, so the file cannot be loaded any
        // earlier.
        Frames(1);
        int n = 0;
        unsigned char* pixels = stbi_load(path.c_str(), w, h, &n, 3);
        std::vector<unsigned char> out;
        if (!pixels) return out;
        out.assign(pixels, pixels + 3 * (*w) * (*h));
        stbi_image_free(pixels);
        if (const char* keep = std::getenv("ODYSSA2_KEEP_PICTURES"))
            std::filesystem::copy_file(path, std::filesystem::path(keep) / name,
                                       std::filesystem::copy_options::overwrite_existing);
        return out;
    }
    int pad2_ = -1;
    SDL_Joystick* pad2Joystick_ = nullptr;
    odytest::ScopedCwd cwd_{odytest::SampleRoot()};
};

TEST_F(HeadlessStage44Run, TheHunterTurnsWithGravityRidesThePlatformsAndBreaksTheStagesPieces) {
    ASSERT_NO_FATAL_FAILURE(EnterAsHunter(true));
    ASSERT_NE(CurrentHintTable, nullptr);
    EXPECT_EQ(StagePathTable.count, WarpmireHuntPathCount);
    EXPECT_EQ(EfCrash3DTuning.life, WarpmireCrashTuning.life) << "the stage's fragment settings";
    ASSERT_NE(Stage44BgTask, nullptr);
    const std::vector<Task*> members = Members(WarpmireControlTask);
    ASSERT_EQ(members.size(), 3u) << "two trucks and a box platform";
    EXPECT_EQ(std::string(WarpmireControlTask->name), "ObjSetManExec");
    ASSERT_TRUE(FramesUntil(
        [] {
            // Being in state 4 is not enough: the targets are counted as well, and only those with
            // a kind up to 10 are taken as chosen.
            if (!CurrentHunt || CurrentHunt->state < 4) return false;
            int chosen = 0;
            for (const HuntTarget& t : CurrentHunt->targets) chosen += t.kind <= 10;
            return chosen == 3;
        },
        300))
        << "the hunt chose its three targets";

    // He walks on the cube's top under straight-down gravity.
    Put(0.0f, 2.0f, 0.0f);
    // Lets him land and his gravity settle before the walk is measured.
    Frames(30);
    EXPECT_NEAR(Gravity.direction.y, -1.0f, 0.05f);
    const KwVector before = P1();
    Axis(SDL_CONTROLLER_AXIS_LEFTX, 1.0f);
    Frames(60);
    Axis(SDL_CONTROLLER_AXIS_LEFTX, 0.0f);
    Frames(10);
    const KwVector after = P1();
    EXPECT_GT(std::hypot(after.x - before.x, after.z - before.z), 40.0f) << "he walks";

    // Stepping onto the cube's side: gravity turns toward its centre and the pad shakes.
    const auto vibOn = VibrationOn;
    // Vibration is forced on because the shake could not be seen with it switched off, and the
    // setting is restored right after. The five frames and the look before the step make sure that
    // a task found afterwards belongs to this turn.
    VibrationOn = 1;
    Frames(5);
    const bool shakingBefore = !Named("VibTask").empty();
    // Level with the cube's centre and 4 outside its +x face, the way to the centre is straight
    // along -x, hence the expected direction of -1 in x.
    Put(s44::CubeHalf + 4.0f, s44::CubeCentreY, 0.0f);
    Frames(1);
    const bool shook = !Named("VibTask").empty();
    VibrationOn = vibOn;
    EXPECT_NEAR(Gravity.direction.x, -1.0f, 0.05f) << "pulled toward the cube's centre";
    // Turning from straight down to -x is a quarter turn: 16384 of the 65536 units in a full
    // circle, here negative.
    EXPECT_NEAR(Gravity.angleZ, -16384, 64);
    EXPECT_FALSE(shakingBefore);
    EXPECT_TRUE(shook) << "the turn shook the pad";
    Frames(30);
    // Thirty frames later he is still near the face; under the old gravity he would have dropped
    // past it.
    EXPECT_NEAR(P1().x, s44::CubeHalf, 8.0f) << "he stays on the side";
    Put(0.0f, 2.0f, 0.0f);
    Frames(20);
    EXPECT_NEAR(Gravity.direction.y, -1.0f, 0.05f);

    // Riding: a truck's cab and the box platform carry him round their paths.
    const float onTruck = Ride(members[0], 32.0f, 120);
    EXPECT_GT(onTruck, 100.0f) << "carried by the truck";
    const float onBox = Ride(members[2], 3.0f, 120);
    EXPECT_GT(onBox, 100.0f) << "carried by the box platform";

    // A large ore breaks on its second counted hit.
    Put(s44::OreX - 30.0f, 2.0f, s44::OreZ);
    // The ore appears only once he is near, so its pointer is fetched after the move.
    ASSERT_TRUE(FramesUntil([] { return OreAt(s44::OreX) != nullptr; }, 60));
    Task* ore = OreAt(s44::OreX);
    const int scoreBefore = static_cast<int>(Score);
    // Two attacks with a pause between (a hit within the cool-down does not count).
    for (int attack = 0; attack < 6 && ore->work->subMode < 2; ++attack) {
        // He goes back to 40 short of the ore for each attack, and the 20 frames that follow let
        // the cool-down from the last hit run out.
        Put(s44::OreX - 40.0f, 2.0f, s44::OreZ);
        Frames(20);
        // The condition also drives the attack: at each test it puts him in mode 72 and pushes him
        // 2 further along x until the ore's id shows a hit. Over 20 frames that is about 40 units,
        // just the distance he starts from.
        FramesUntil(
            [ore] {
                TaskWork* w = PlayerTaskWorks[0];
                w->mode = 72;
                w->position.x += 2.0f;
                return ore->work->id != 0;
            },
            20);
        if (attack == 0) {
            EXPECT_EQ(ore->work->subMode, 1) << "the first hit wobbles it";
        }
    }
    // The broken ore's task stays alive as a stump, so its pointer can still be read here.
    ASSERT_EQ(ore->work->subMode, 2) << "the ore breaks";
    EXPECT_EQ(static_cast<int>(Score), scoreBefore + 20);
    EXPECT_TRUE(ore->work->collision->shapes[0].flags & 0x10u) << "its stump shape now";
    Put(0.0f, 2.0f, 0.0f);
    Frames(20);

    // A rock (code 0x13) strikes the shutter: it opens, 20 points.
    const std::vector<Task*> shutters = Named("SHUT");
    ASSERT_EQ(shutters.size(), 1u);
    Task* shut = shutters.front();
    static const CollisionShape rockShape = {0x13, ColliFormSphere, 0x77, 0xD2, 0x400, {0, 0, 0}, 35.0f, 0, 0, 0, 0, 0, 0};
    // The rock's exec registers its collision at each update, so it keeps taking part in the hit
    // tests until it is freed.
    Task* rock = TaskCreateWithWork(2, "rock", [](Task* t) { ColliRegister(t); }, TaskWithWork);
    ASSERT_NE(rock, nullptr);
    rock->work->position = {s44::ShutX, 40.0f, s44::ShutZ + 10.0f};
    // The shape must be attached before the next frame, when the rock's exec first registers it.
    ASSERT_TRUE(ColliInit(rock, &rockShape, 1, 3));
    const int beforeShut = static_cast<int>(Score);
    ASSERT_TRUE(FramesUntil([shut] { return shut->work->mode == 1; }, 30)) << "the shutter opens";
    EXPECT_EQ(static_cast<int>(Score), beforeShut + 20);
    // The test made the rock, so it frees it too, before it can strike anything in the later
    // steps.
    TaskFree(rock);

    // The fireball: he comes near, its fuse runs, he runs away and it bursts.
    ASSERT_FALSE(Named("FIREBALL").empty());
    Task* fire = Named("FIREBALL").front();
    Put(s44::FireX - 20.0f, 2.0f, s44::FireZ);
    ASSERT_TRUE(FramesUntil([fire] { return fire->work->timer > 0; }, 30)) << "the fuse is lit";
    Put(-150.0f, 2.0f, -100.0f);
    // Dying is tested first, so the task's work is read only while the fireball is still alive.
    ASSERT_TRUE(FramesUntil([fire] { return TaskIsDying(fire) || fire->work->subMode == 1; }, 200)) << "it bursts";
    Frames(5);
    EXPECT_TRUE(Named("FIREBALL").empty());
    // Coming back within reach would place the fireball again if it were still due, so its absence
    // after 60 frames shows that it is used up.
    Put(s44::FireX - 40.0f, 2.0f, s44::FireZ);
    Frames(60);
    EXPECT_TRUE(Named("FIREBALL").empty()) << "never placed again";

    // The meteor circles its anchor.
    ASSERT_FALSE(Named("FB2").empty());
    Put(s44::Fb2X, 2.0f, s44::Fb2Z + 60.0f);
    Frames(10);
    // The named task is the fixed anchor; the moving meteor is its child, and that is what the two
    // positions are taken from.
    Task* anchor = Named("FB2").front();
    ASSERT_NE(anchor->child, nullptr) << "the meteor";
    const KwVector m0 = At(anchor->child);
    Frames(60);
    const KwVector m1 = At(anchor->child);
    EXPECT_GT(std::hypot(m1.x - m0.x, m1.z - m0.z), 20.0f);

    // The rest of the forty seconds on the planetoid.
    Frames(2400 - 900);
    EXPECT_EQ(GameState, StatePlay);
}

TEST_F(HeadlessStage44Run, ThePictureShowsTheHunterOnThePlanetoidUnderTheSky) {
    ASSERT_NO_FATAL_FAILURE(EnterAsHunter(false));
    Put(0.0f, 2.0f, 0.0f);
    Frames(60);
    int w = 0, h = 0;
    std::vector<unsigned char> pic = Picture("stage44.png", &w, &h);
    ASSERT_FALSE(pic.empty());
    int hunter = 0, rock = 0, space = 0;
    for (int y = 0; y < h; y += 4)
        for (int x = 0; x < w; x += 4) {
            const unsigned char* p = pic.data() + 3 * (y * w + x);
            // The three colour tests exclude one another: the hunter needs red above 150 and blue
            // below 80, the rock blue above 120 and red above 80, the sky red below 50. No sample
            // is counted twice.
            if (p[0] > 150 && p[1] > 120 && p[2] < 80) ++hunter;
            if (p[2] > 120 && p[0] > 80 && p[2] > p[1] + 40) ++rock;
            if (p[0] < 50 && p[1] < 40 && p[2] < 70) ++space;
        }
    EXPECT_GT(hunter, 20) << "the hunter";
    EXPECT_GT(rock, 200) << "the planetoid";
    EXPECT_GT(space, 50) << "the sky";
}

TEST_F(HeadlessStage44Run, StageFiftyPlaysForTwoWithOneTruckAndBothPlayersGravity) {
    ASSERT_NO_FATAL_FAILURE(SecondPad());
    TwoPlayerMode = 1;
    SplitScreen = 1;
    PlayerCharacter[1] = 4;
    HeadlessControls controls;
    controls.stage = 50;
    controls.nullDevice = true;
    ASSERT_NO_FATAL_FAILURE(Start(controls));
    ASSERT_TRUE(FramesUntil([] { return CurrentModuleRecord == &Stage50Record && PlayerTaskWorks[1]; }, 600));
    ASSERT_TRUE(FramesUntil([] { return Stage50ControlTask != nullptr; }, 60));
    const std::vector<Task*> trucks = Members(Stage50ControlTask);
    ASSERT_EQ(trucks.size(), 1u) << "one truck";
    ASSERT_NE(trucks[0]->child, nullptr) << "its trailer";
    // Mode 54 has to end for both players before the sticks are tried.
    ASSERT_TRUE(FramesUntil([] { return PlayerTaskWorks[0]->mode != 54 && PlayerTaskWorks[1]->mode != 54; }, 600));
    Frames(30);
    EXPECT_EQ(StageCleared, 0);
    ASSERT_NE(CurrentHunt, nullptr);
    EXPECT_EQ(CurrentHunt->state, 4) << "the two-player hunt runs";
    // Both pads move their hunters; both gravities are worked out.
    Axis(SDL_CONTROLLER_AXIS_LEFTX, 1.0f);
    Axis2(SDL_CONTROLLER_AXIS_LEFTX, -1.0f);
    // No frame has run since the sticks were pushed, so these are still the resting positions.
    const KwVector start0 = P(0), start1 = P(1);
    Frames(60);
    Axis(SDL_CONTROLLER_AXIS_LEFTX, 0.0f);
    Axis2(SDL_CONTROLLER_AXIS_LEFTX, 0.0f);
    const float moved0 = std::hypot(P(0).x - start0.x, P(0).z - start0.z);
    const float moved1 = std::hypot(P(1).x - start1.x, P(1).z - start1.z);
    EXPECT_GT(moved0, 5.0f) << "pad 1 moves hunter 1";
    EXPECT_GT(moved1, 5.0f) << "pad 2 moves hunter 2";
    // Each hunter must pass 5 on his own, and together they must pass 20: 6 and 15 will do, 6 and
    // 6 will not.
    EXPECT_GT(moved0 + moved1, 20.0f);
    // Only player 2 is moved to the cube's side, so the two gravities must differ one frame later;
    // a shared one would fail one of the two checks.
    PlayerSetPosition(1, s44::CubeHalf + 4.0f, s44::CubeCentreY, 0.0f);
    Frames(1);
    EXPECT_NEAR(Gravity2.direction.x, -1.0f, 0.05f) << "player 2's own gravity";
    EXPECT_NEAR(Gravity.direction.y, -1.0f, 0.05f) << "player 1 keeps his";
    // The 91 are the frames run since both players left mode 54: 30, 60 and 1. The total comes to
    // 600.
    Frames(600 - 91);
    EXPECT_EQ(GameState, StatePlay);
}

TEST_F(HeadlessStage44Run, ThePictureOfStageFiftyShowsBothHuntersInTheArena) {
    ASSERT_NO_FATAL_FAILURE(SecondPad());
    TwoPlayerMode = 1;
    SplitScreen = 1;
    PlayerCharacter[1] = 4;
    HeadlessControls controls;
    controls.stage = 50;
    ASSERT_NO_FATAL_FAILURE(Start(controls));
    ASSERT_TRUE(FramesUntil([] { return CurrentModuleRecord == &Stage50Record && PlayerTaskWorks[1]; }, 600));
    Frames(30);
    int w = 0, h = 0;
    std::vector<unsigned char> pic = Picture("stage50.png", &w, &h);
    ASSERT_FALSE(pic.empty());
    int rock = 0;
    for (int y = 0; y < h; y += 4)
        for (int x = 0; x < w; x += 4) {
            const unsigned char* p = pic.data() + 3 * (y * w + x);
            // Looser than the rock test for stage 44: (70, 50, 80) counts here, but there its blue
            // would have to be above 120.
            if (p[2] > 60 && p[2] > p[1] + 20 && p[0] > p[1]) ++rock;
        }
    EXPECT_GT(rock, 200) << "the arena on both screens";
}

} // namespace
} // namespace headlessstage44
