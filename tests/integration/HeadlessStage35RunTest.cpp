// The real start-up enters stage 35 (Bastrel, the machine base) from the
// sample tree with the walker the game gives the stage. The scripted walker
// goes down the base: the areas change the visible-block mask as he passes,
// the first guide text shows at the start and the second on the step into
// the last area; the lift carries him up to the ledge; his shots burst the
// capsule bomb, which explodes, and twelve hits bring the goal door down
// through its damage states, after which the stage is cleared. On the GL
// device the picture shows the walker before the lamp ring and its panels.
#include "src/OBJECT/Object.h"
#include "src/Camera/Camera.h"
#include "src/c_colli/Collision.h"
#include "src/land/Land.h"
#include "src/main_gc/Game.h"
#include "src/misc/GameGlobals.h"
#include "src/player/Player.h"
#include "src/player/PlayerCore.h"
#include "src/score/Score.h"
#include "src/set/SetObject.h"
#include "src/stg34_BastrelTavik/BastrelFinal.h"
#include "src/stg35_BastrelVorbex/Stage35.h"
#include "src/task/Task.h"
#include "tests/support/HeadlessGame.h"

#include <stb/stb_image.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>

namespace headlessstage35 {
namespace {

class HeadlessStage35Run : public odytest::HeadlessGame {
protected:
    void TearDown() override {
        HeadlessGame::TearDown();
        StageHooks = {};
        LandBlockMask[0] = LandBlockMask[1] = 0xFFFFFFFFu;
        Stage35Mask = Stage35PreviousMask = 0;
        StageNumber = 0;
    }
    void Frames(int n) { FramesUntil([] { return false; }, n); }
    // The walker set down at a point, facing +x, at rest.
    static void Place(float x, float y, float z) {
        PlayerSetPosition(0, x, y, z);
        PlayerTaskWorks[0]->rotation[1] = 0;
        if (auto* v = PlayerVelocityOf(PlayerVelocityWorks[0])) {
            v->velocity = {0.0f, 0.0f, 0.0f};
            v->angles[1] = 0;
        }
    }
    // Fires from 60 short of the target along -x until `done` (at most `tries` shots).
    bool ShootAt(const std::function<KwVector()>& target, const std::function<bool()>& done, int tries) {
        for (int i = 0; i < tries && !done(); ++i) {
            const KwVector t = target();
            Place(t.x - 60.0f, 2.0f, t.z);
            Tap(SDL_CONTROLLER_BUTTON_B);
            Frames(4);
        }
        return done();
    }
    odytest::ScopedCwd cwd_{odytest::SampleRoot()};
};

void Collect(Task* head, const char* name, std::vector<Task*>& out) {
    for (Task* t = head; t; t = t->next == head ? nullptr : t->next) {
        if (!TaskIsDying(t) && t->name && std::string(t->name) == name) out.push_back(t);
        if (t->child) Collect(t->child, name, out);
    }
}
std::vector<Task*> Named(const char* name) {
    std::vector<Task*> out;
    for (Task* head : TaskLevelHeads) Collect(head, name, out);
    return out;
}
Task* LiftOf(int kind) {
    for (Task* t : Named("LASTSTEP"))
        if (LastStepKind(t->work->rotation[0]) == kind) return t;
    return nullptr;
}

TEST_F(HeadlessStage35Run, TheWalkerCrossesTheBaseRidesTheLiftBurstsTheCapsuleAndBreaksTheDoor) {
    HeadlessControls controls;
    controls.stage = 35;
    controls.nullDevice = true;
    ASSERT_NO_FATAL_FAILURE(Start(controls));
    ASSERT_TRUE(FramesUntil([] { return GameState == StatePlay && PlayerTaskWorks[0]; }, 600));
    ASSERT_EQ(CurrentModuleRecord, &Stage35Record);
    EXPECT_GE(PlayerCharacter[0], 6) << "a walker stage";
    ASSERT_NE(LandCurrentTable, nullptr) << "objLandTable0035 from the sample data library";
    Frames(2);
    EXPECT_EQ(Named("BgColi").size(), 7u) << "the seven pens";
    EXPECT_EQ(Stage35Mask, 0x2u) << "the start area";
    EXPECT_EQ(Stage35GuideShown & 1, 1) << "guide text 21 at the start";
    EXPECT_EQ(LandBlockMask[0], Stage35Mask) << "the land draws the area's entries";

    // Down the base: each stretch is its own area; the last step shows text 22.
    const struct {
        float x, z;
        std::uint32_t area;
    } legs[] = {{0, -300, 0x2},        {0, -700, 0x4},         {0, -950, 0x80},        {-100, -1400, 0x400},
                {200, -1400, 0x800},   {300, -2000, 0x8000},   {300, -2500, 0x20000},  {300, -2900, 0x40000},
                {300, -3150, 0x80000}};
    for (const auto& leg : legs) {
        Place(leg.x, 2.0f, leg.z);
        Frames(2);
        EXPECT_EQ(Stage35Mask, leg.area) << "at z " << leg.z;
    }
    EXPECT_EQ(Stage35GuideShown & 2, 2) << "guide text 22 on entering the last area";
    ASSERT_NE(Stage35GlowRecord(), nullptr) << "the floor glow was probed in the start and cross halls";

    // The lift carries the walker up to the ledge; it starts for a rider who
    // boards after it has stood free for 30 frames.
    Place(380.0f, -28.0f, -1450.0f);
    ASSERT_TRUE(FramesUntil([] { return LiftOf(4) != nullptr; }, 10));
    Task* lift = LiftOf(4);
    const float bottom = lift->work->position.y;
    Frames(40);
    Place(450.0f, -16.0f, -1450.0f);
    ASSERT_TRUE(FramesUntil([&] { return PlayerCharacterWorks[0]->groundObject == lift; }, 60)) << "aboard";
    EXPECT_TRUE(FramesUntil([&] { return (lift->work->subMode & LastStepFarEnd) != 0; }, 400)) << "the lift arrived";
    EXPECT_GT(lift->work->position.y, bottom + 50.0f);
    EXPECT_GT(PlayerTaskWorks[0]->position.y, bottom + 40.0f) << "the rider went up with it";

    // The capsule bomb: shot while it rides, it shatters and explodes.
    Place(300.0f, 2.0f, -2300.0f);
    ASSERT_TRUE(FramesUntil([] { return !Named("CAPSULEBOMB").empty(); }, 10));
    Task* capsule = Named("CAPSULEBOMB").front();
    bool blast = false;
    watch_ = [&] { blast = blast || !Named("DmgColExec").empty(); };
    EXPECT_TRUE(ShootAt([&] { return KwVector{capsule->work->position.x, 0.0f, capsule->work->position.z}; },
                        [&] { return capsule->work->mode != CapsuleTravelling; }, 120))
        << "a shot burst the capsule";
    EXPECT_TRUE(FramesUntil([&] { return capsule->work->mode == CapsuleBurst; }, 40));
    Frames(2);
    watch_ = nullptr;
    EXPECT_TRUE(blast) << "the growing damage sphere";

    // The goal door: three series of four hits, then the stage is cleared.
    Place(200.0f, 2.0f, -3300.0f);
    ASSERT_TRUE(FramesUntil([] { return !Named("GOALDOOR").empty(); }, 10));
    Task* door = Named("GOALDOOR").front();
    std::set<int> states;
    watch_ = [&] { states.insert(door->work->mode); };
    EXPECT_TRUE(ShootAt([&] { return KwVector{door->work->position.x, 0.0f, door->work->position.z}; },
                        [&] { return door->work->mode == 3; }, 200))
        << "the door fell";
    watch_ = nullptr;
    EXPECT_TRUE(states.count(1) && states.count(2)) << "through both damage states";
    EXPECT_FALSE(Named("DoorDebris").empty()) << "its debris flies";
    EXPECT_TRUE(FramesUntil([] { return StageCleared != 0; }, 200)) << "cleared 120 frames after the fall";
}

// On the GL device: the walker in the cross hall before the lamp half ring,
// whose lamps and panels the travelling rings light in the colour wheel's hues.
TEST_F(HeadlessStage35Run, ThePictureShowsTheWalkerBeforeTheLampRing) {
    HeadlessControls controls;
    controls.stage = 35;
    ASSERT_NO_FATAL_FAILURE(Start(controls));
    ASSERT_TRUE(FramesUntil([] { return GameState == StatePlay && PlayerTaskWorks[0]; }, 600));
    PlayerSetPosition(0, -110.0f, -28.0f, -1300.0f);
    PlayerTaskWorks[0]->rotation[1] = 0x8000;
    if (auto* v = PlayerVelocityOf(PlayerVelocityWorks[0])) v->angles[1] = 0x8000;
    CameraResetToPlayer(0, {-110.0f, -28.0f, -1300.0f});
    Frames(90);

    ASSERT_EQ(Stage35Mask, 0x400u);
    odytest::TempDir dir;
    const std::string path = (dir.path() / "stage35.png").string();
    ScreenshotRequestPath = path;
    Frames(1);
    int w = 0, h = 0, n = 0;
    unsigned char* pixels = stbi_load(path.c_str(), &w, &h, &n, 3);
    ASSERT_NE(pixels, nullptr) << path;
    int walker = 0, lit = 0;
    for (int y = 0; y < h; y += 2)
        for (int x = 0; x < w; x += 2) {
            const unsigned char* p = pixels + 3 * (y * w + x);
            const bool hud = (y < 110 && x < 200) || y > 400;
            if (hud) continue;
            if (p[0] > 70 && p[1] < 40 && p[2] < 40) ++walker;  // the villain's walker, dark red
            const int hi = std::max({p[0], p[1], p[2]}), lo = std::min({p[0], p[1], p[2]});
            if (hi > 150 && hi - lo > 50) ++lit;  // a lamp or a panel in a ring's hue
        }
    EXPECT_GT(walker, 40) << "the walker";
    EXPECT_GT(lit, 40) << "the lamps and panels lit by the rings";
    if (const char* keep = std::getenv("ODYSSA2_KEEP_PICTURES"))
        std::filesystem::copy_file(path, std::filesystem::path(keep) / "stage35.png",
                                   std::filesystem::copy_options::overwrite_existing);
    stbi_image_free(pixels);
}

} // namespace
} // namespace headlessstage35
