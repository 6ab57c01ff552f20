// The real start-up enters stage 17 from the sample tree with the walker the
// game gives the stage: the start leaves its sky, ten fall zones, hooks 0 and
// 2 and the walker's smoke; the walker shoots a parked car into a tumbling
// wreck (20 points), breaks a signal and a box that throws paper scraps,
// blows the dynamite that holds a slab up and watches it topple; then it
// walks onto the shaking lanes over the gap, which shake, burst and drop
// away under it, and the fall below -260 is a miss. On the GL device the
// picture shows the walker on a lit lane under the glow lights.
#include "src/OBJECT/Object.h"
#include "src/OBJECT/ObjectEffects.h"
#include "src/OBJECT/StageGimmicks.h"
#include "src/OBJECT/StageObjects.h"
#include "src/main_gc/Game.h"
#include "src/misc/GameGlobals.h"
#include "src/player/Player.h"
#include "src/player/PlayerCore.h"
#include "src/score/Score.h"
#include "src/set/SetObject.h"
#include "src/stg17_Dorvick/PaperScrap.h"
#include "src/stg17_Dorvick/ShakeLane.h"
#include "src/stg17_Dorvick/Stage17.h"
#include "src/task/Task.h"
#include "tests/support/HeadlessGame.h"

#include <stb/stb_image.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace headlessstage17 {
namespace {

class HeadlessStage17Run : public odytest::HeadlessGame {
protected:
    void TearDown() override {
        HeadlessGame::TearDown();
        StageHooks = {};
    }
    void Frames(int n) { FramesUntil([] { return false; }, n); }
    // Stands 60 short of the target along -x, facing it, and fires until
    // `done` (at most `tries` shots).
    bool ShootAt(const std::function<KwVector()>& target, const std::function<bool()>& done, int tries,
                 float distance = 60.0f) {
        for (int i = 0; i < tries && !done(); ++i) {
            const KwVector t = target();
            PlayerSetPosition(0, t.x - distance, 2.0f, t.z);
            PlayerTaskWorks[0]->rotation[1] = 0;
            if (auto* v = PlayerVelocityOf(PlayerVelocityWorks[0])) v->angles[1] = 0;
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
Task* NamedWith(const char* name, float scaleX) {
    for (Task* t : Named(name))
        if (t->work && t->work->scale.x == scaleX) return t;
    return nullptr;
}
KwVector At(const Task* t) { return {t->work->position.x, t->work->position.y, t->work->position.z}; }

TEST_F(HeadlessStage17Run, TheWalkerSmashesTheStreetAndFallsWithTheLanes) {
    HeadlessControls controls;
    controls.stage = 17;
    controls.nullDevice = true;
    ASSERT_NO_FATAL_FAILURE(Start(controls));
    ASSERT_TRUE(FramesUntil([] { return GameState == StatePlay && PlayerTaskWorks[0]; }, 600));
    ASSERT_EQ(CurrentModuleRecord, &Stage17Record);
    EXPECT_GE(PlayerCharacter[0], 6) << "a walker stage";
    ASSERT_NE(LandCurrentTable, nullptr) << "the sample road";
    ASSERT_NE(CurrentStageState.background, nullptr);
    EXPECT_EQ(CurrentStageState.background->display, Stage17SkyDisplay);
    EXPECT_NE(KillZoneWatcherTask, nullptr);
    EXPECT_EQ(StageHooks.scatterRings, TobitiriCreate);
    EXPECT_EQ(StageHooks.itemPanel, ItemPanelAdd);
    EXPECT_NE(BrokenDownSmokeTasks[0], nullptr) << "the walker's smoke";
    EXPECT_NE(ShakeLaneLookSet, nullptr);

    // A parked car, shot, flies off as a wreck.
    PlayerSetPosition(0, 340.0f, 2.0f, 100.0f);
    ASSERT_TRUE(FramesUntil([] { return !Named("CARKAZ").empty(); }, 60));
    Frames(25);  // past the car's first 20 frames
    const std::uint32_t before = Score;
    Task* car = Named("CARKAZ").front();
    for (Task* c : Named("CARKAZ"))
        if (c->work->position.x < 500.0f) car = c;
    const KwVector carAt = At(car);
    EXPECT_TRUE(ShootAt([&] { return carAt; }, [] { return !Named("ObjectCarCrashExec").empty(); }, 40))
        << "the car is knocked into a crash";

    // The signal breaks, the box throws paper scraps.
    PlayerSetPosition(0, 450.0f, 2.0f, 100.0f);
    ASSERT_TRUE(FramesUntil([] { return NamedWith("ROBJ", 7.0f) && NamedWith("ROBJ", 9.0f); }, 60));
    Task* signal = NamedWith("ROBJ", 7.0f);
    EXPECT_TRUE(ShootAt([&] { return At(signal); }, [&] { return (signal->work->subMode & RoadObjBroken) != 0; }, 40))
        << "the signal breaks";
    Task* box = NamedWith("ROBJ", 9.0f);
    bool scraps = false;
    watch_ = [&] { scraps = scraps || PaperScrapList != nullptr; };
    EXPECT_TRUE(ShootAt([&] { return At(box); }, [&] { return (box->work->subMode & RoadObjBroken) != 0; }, 40));
    Frames(2);
    watch_ = nullptr;
    EXPECT_TRUE(scraps) << "paper scraps fly";
    EXPECT_GE(Score, before + 40u) << "20 points a break";

    // Onto the lanes over the gap: they shake, burst and drop; the fall misses.
    const std::int16_t lives = Lives[0];
    PlayerSetPosition(0, 1150.0f, 8.0f, 0.0f);
    ASSERT_TRUE(FramesUntil([] { return ShakeColliderAt(1) != nullptr; }, 60));
    Task* controller = ShakeColliderAt(1);
    EXPECT_TRUE(FramesUntil([&] { return controller->work->subMode == 1 && controller->work->timer > 0; }, 60))
        << "the controller notices the walker and shakes";
    bool falling = false;
    float lowest = 0.0f;
    watch_ = [&] {
        for (Task* l : Named("SLANE"))
            if (l->work->mode == LaneFalling) falling = true;
        if (PlayerTaskWorks[0]) lowest = std::min(lowest, PlayerTaskWorks[0]->position.y);
    };
    EXPECT_TRUE(FramesUntil([&] { return Lives[0] < lives || GameState == StateMiss; }, 900))
        << "lives " << Lives[0] << " at y " << (PlayerTaskWorks[0] ? PlayerTaskWorks[0]->position.y : 0.0f);
    watch_ = nullptr;
    EXPECT_TRUE(falling) << "the lanes dropped away";
    EXPECT_LT(lowest, Stage17FallOutHeight) << "the walker went down with them";

    // Back in play after the miss: the slab's dynamite goes and the slab tips.
    ASSERT_TRUE(FramesUntil([] { return GameState == StatePlay && PlayerTaskWorks[0]; }, 900));
    PlayerSetPosition(0, 1450.0f, 2.0f, 40.0f);
    ASSERT_TRUE(FramesUntil([] { return !Named("HAMMER3").empty() && !Named("DYNAMITE").empty(); }, 60));
    Task* slab = Named("HAMMER3").front();
    EXPECT_EQ(slab->work->mode, SlabWaiting);
    // From well back: the blast does not reach the walker.
    ShootAt([] { return KwVector{1650.0f, 0.0f, 40.0f}; }, [] { return DynamiteGroupCount(4) == 0; }, 60, 200.0f);
    EXPECT_TRUE(FramesUntil([&] { return slab->work->mode >= SlabTipping; }, 120)) << "it tips when its dynamite goes";

}

// On the GL device: the walker stands on a lane at the start of its shake
// under the glow lights; the picture holds the lane's lit look and the sky.
TEST_F(HeadlessStage17Run, ThePictureShowsTheWalkerOnALitLane) {
    HeadlessControls controls;
    controls.stage = 17;
    ASSERT_NO_FATAL_FAILURE(Start(controls));
    ASSERT_TRUE(FramesUntil([] { return GameState == StatePlay && PlayerTaskWorks[0]; }, 600));
    PlayerTaskWorks[0]->rotation[1] = 0;
    PlayerSetPosition(0, 1040.0f, 8.0f, 0.0f);
    ASSERT_TRUE(FramesUntil(
        [] {
            for (Task* l : Named("SLANE"))
                if (LaneLit(l->work->mode, l->userData.word)) return true;
            return false;
        },
        300));
    odytest::TempDir dir;
    const std::string path = (dir.path() / "stage17.png").string();
    ScreenshotRequestPath = path;
    Frames(1);
    int w = 0, h = 0, n = 0;
    unsigned char* pixels = stbi_load(path.c_str(), &w, &h, &n, 3);
    ASSERT_NE(pixels, nullptr) << path;
    int lit = 0, sky = 0;
    for (int y = 0; y < h; y += 4)
        for (int x = 0; x < w; x += 4) {
            const unsigned char* p = pixels + 3 * (y * w + x);
            if (p[0] > 180 && p[1] > 110 && p[1] < 200 && p[2] < 110) ++lit;       // the lit deck's amber
            if (y < h / 3 && p[2] > p[1] && p[0] > 60 && p[2] > 90) ++sky;          // the violet evening
        }
    EXPECT_GT(lit, 20) << "the lane in its lit look";
    EXPECT_GT(sky, 20) << "the sky";
    // The white glow light above the road shines as a soft round glow: round
    // its brightest point only a small heart is at full strength and the
    // rest fades, where a flat square would be bright all over.
    int bx = -1, by = -1, best = 0;
    // Away from the corner gauges: the middle third across, above the road.
    for (int y = h / 8; y < h / 2; ++y)
        for (int x = w / 3; x < 2 * w / 3; ++x) {
            const unsigned char* p = pixels + 3 * (y * w + x);
            const int sum = p[0] + p[1] + p[2];
            if (p[2] > 200 && sum > best) best = sum, bx = x, by = y;
        }
    ASSERT_GE(bx, 0) << "a glow light";
    EXPECT_GT(best, 600) << "the glow's heart";
    int heart = 0, glow = 0;
    for (int y = std::max(0, by - 20); y < std::min(h, by + 20); ++y)
        for (int x = std::max(0, bx - 20); x < std::min(w, bx + 20); ++x) {
            const unsigned char* p = pixels + 3 * (y * w + x);
            const int sum = p[0] + p[1] + p[2];
            if (sum >= best - 15) ++heart;
            if (sum >= best - 250) ++glow;
        }
    EXPECT_LT(2 * heart, glow) << "the glow fades from its heart";
    if (const char* keep = std::getenv("ODYSSA2_KEEP_PICTURES"))
        std::filesystem::copy_file(path, std::filesystem::path(keep) / "stage17.png",
                                   std::filesystem::copy_options::overwrite_existing);
    stbi_image_free(pixels);
}

// On the GL device: the small road sign by the start shows its face by
// texture (rotation x 0x103: face 5, the blue one) above the roadside.
TEST_F(HeadlessStage17Run, TheSmallSignShowsItsFaceTexture) {
    HeadlessControls controls;
    controls.stage = 17;
    ASSERT_NO_FATAL_FAILURE(Start(controls));
    ASSERT_TRUE(FramesUntil([] { return GameState == StatePlay && PlayerTaskWorks[0]; }, 600));
    for (int i = 0; i < 4; ++i) {
        PlayerSetPosition(0, 60.0f, 2.0f, -110.0f);
        PlayerTaskWorks[0]->rotation[1] = 0;
        if (auto* v = PlayerVelocityOf(PlayerVelocityWorks[0])) v->angles[1] = 0;
        Frames(20);
    }
    ASSERT_FALSE(Named("SB_S").empty());
    odytest::TempDir dir;
    const std::string path = (dir.path() / "stage17sign.png").string();
    ScreenshotRequestPath = path;
    Frames(1);
    int w = 0, h = 0, n = 0;
    unsigned char* pixels = stbi_load(path.c_str(), &w, &h, &n, 3);
    ASSERT_NE(pixels, nullptr) << path;
    int face = 0;
    // Above the road, clear of the HUD's blue mark in the top left corner.
    for (int y = h / 6; y < h / 2; ++y)
        for (int x = w / 4; x < w; ++x) {
            const unsigned char* p = pixels + 3 * (y * w + x);
            if (p[2] > p[0] + 100 && p[2] > p[1] + 60) ++face;  // the sign's blue, not the violet sky
        }
    EXPECT_GT(face, w * h / 200) << "the sign's blue face";
    if (const char* keep = std::getenv("ODYSSA2_KEEP_PICTURES"))
        std::filesystem::copy_file(path, std::filesystem::path(keep) / "stage17sign.png",
                                   std::filesystem::copy_options::overwrite_existing);
    stbi_image_free(pixels);
}

} // namespace
} // namespace headlessstage17
