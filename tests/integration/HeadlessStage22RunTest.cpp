// The real start-up enters stage 22 from the sample tree: the start leaves
// its background task ("BgExec"), the control task with its three tube
// controllers and the fall zones. The player pulls the lever switch beside
// the start: held at the switch, then gravity turns up, the boxes slide to the
// ceiling and the grind rail is made again for the new gravity; the ring in
// the hall gives normal gravity back. He smashes the first tube's cover,
// rides the tube and is thrown out of its hatch, breaks a wooden container,
// steps onto the missile silo whose missile bursts the poison panel and the
// cage, and falls into the pit.
// On the GL device the picture shows the player in the hall.
#include "src/Camera/Camera.h"
#include "src/OBJECT/Object.h"
#include "src/OBJECT/StageGimmicks.h"
#include "src/c_colli/Collision.h"
#include "src/land/Land.h"
#include "src/land/LandBox.h"
#include "src/main_gc/DataDll.h"
#include "src/main_gc/Game.h"
#include "src/player/Player.h"
#include "src/player/PlayerCore.h"
#include "src/score/Score.h"
#include "src/set/SetObject.h"
#include "src/StageModule/StageModule.h"
#include "src/stg22_Whirlix/Stage22.h"
#include "src/task/Task.h"
#include "tests/support/HeadlessGame.h"
#include "tests/support/TaskSearch.h"

#include <stb/stb_image.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace headlessstage22 {
namespace {

class HeadlessStage22Run : public odytest::HeadlessGame {
protected:
    void TearDown() override {
        HeadlessGame::TearDown();
        StageHooks = {};
        GravityReset();
    }
    void Frames(int n) { FramesUntil([] { return false; }, n); }
    odytest::ScopedCwd cwd_{odytest::SampleRoot()};
};

std::vector<Task*> Named(const char* name) { return odytest::TasksNamed(name); }

Task* NearestNamed(const char* name, float x, float z) {
    Task* best = nullptr;
    float bestD = 1e30f;
    for (Task* t : Named(name)) {
        if (!t->work) continue;
        const float dx = t->work->position.x - x, dz = t->work->position.z - z;
        if (dx * dx + dz * dz < bestD) {
            bestD = dx * dx + dz * dz;
            best = t;
        }
    }
    return best;
}

TEST_F(HeadlessStage22Run, ThePlayerTurnsGravityRidesATubeBreaksThingsAndFallsIntoThePit) {
    HeadlessControls controls;
    controls.stage = 22;
    controls.nullDevice = true;
    ASSERT_NO_FATAL_FAILURE(Start(controls));
    ASSERT_TRUE(FramesUntil([] { return GameState == StatePlay && PlayerTaskWorks[0]; }, 600));
    ASSERT_EQ(CurrentModuleRecord, &Stage22Record);
    ASSERT_NE(LandCurrentTable, nullptr) << "the sample hall";
    Task* bg = CurrentStageState.background;
    ASSERT_NE(bg, nullptr);
    EXPECT_EQ(bg->exec, WhirlixBgExec);
    EXPECT_NE(WhirlixFloorSpotOf(bg), nullptr);
    EXPECT_NE(KillZoneWatcherTask, nullptr);
    ASSERT_NE(WhirlixControlTask, nullptr) << "the per-frame function keeps its control task";
    EXPECT_EQ(CollisionUpAxis, 3);
    EXPECT_GT(bg->work->scale.x, 0.5f) << "the spot shows under the player on the floor";
    // The pools' poison frames take their pictures from the background archive.
    const KwTexList* frames = WhirlixPoisonTexList();
    for (std::uint32_t i = 0; i < frames->count; ++i)
        EXPECT_NE(frames->textures[i].memEntry, nullptr) << frames->textures[i].name;
    // The floor spot's pair takes its pictures from the stage's object archive.
    const KwTexList* spotList = WhirlixSpotTexList();
    ASSERT_EQ(spotList->count, 2u);
    for (std::uint32_t i = 0; i < spotList->count; ++i)
        EXPECT_NE(spotList->textures[i].memEntry, nullptr) << spotList->textures[i].name;
    // So do the two land layers: the ping-pong layer's five frames and the
    // pulsing layer's picture.
    for (const char* name : {"texlist_landtx22_uv", "texlist_landtx22_x"}) {
        const KwTexList* layer = DataDllLookupTexList(name);
        ASSERT_NE(layer, nullptr) << name;
        for (std::uint32_t i = 0; i < layer->count; ++i)
            EXPECT_NE(layer->textures[i].memEntry, nullptr) << name << " " << layer->textures[i].name;
    }
    // The lamp chains stand in the land's chunk-model entries, on the chain models.
    const KwModel* chains[2] = {DataDllLookupModel("model_whirlix_bk0607_nc_1ti"),
                                DataDllLookupModel("model_whirlix_bk0607_nc_2ti")};
    const LandTable* chainLand = DataDllLookupChunkLandTable(WhirlixChainLandName);
    ASSERT_NE(chainLand, nullptr);
    ASSERT_TRUE(chains[0] && chains[1]);
    int chainEntries[2] = {};
    for (int i = 0; i < chainLand->entryCount; ++i) {
        const LandEntry& e = chainLand->entries[i];
        ASSERT_NE(e.object, nullptr);
        EXPECT_TRUE(e.flags & LandFlagDrawn);
        for (int c = 0; c < 2; ++c) chainEntries[c] += kwNodeConsoleModel(e.object) == chains[c];
    }
    EXPECT_EQ(chainEntries[0], 1);
    EXPECT_EQ(chainEntries[1], 1);
    // The seven rails each run under a control of their own.
    int railControls = 0;
    for (Task* t : Named("exec")) {
        const auto* pc = reinterpret_cast<const PathCtrlWork*>(t->auxWork);
        for (int i = 0; pc && i < Stage22PathCount; ++i) railControls += pc->path == Stage22Paths()[i];
    }
    EXPECT_EQ(railControls, Stage22PathCount);

    // The lever beside the start.
    ASSERT_TRUE(FramesUntil([] { return !Named("GSWITCH2").empty() && !Named("SGOLID").empty() && !Named("GLIND").empty(); }, 60));
    Task* lever = NearestNamed("GSWITCH2", 100.0f, 0.0f);
    ASSERT_NE(lever, nullptr);
    Task* box = Named("SGOLID").front();
    Task* rail = Named("GLIND").front();
    EXPECT_FLOAT_EQ(box->work->position.y, 0.0f) << "resting at the floor end of its range";
    PlayerSetPosition(0, 104.0f, 2.0f, 0.0f);
    Frames(35);
    EXPECT_EQ(PlayerCharacterWorks[0]->actionIcon, 0x53) << "the action window offers the switch";
    Tap(SDL_CONTROLLER_BUTTON_B);
    bool held = false;
    watch_ = [&] { held = held || lever->work->timer != 0; };
    ASSERT_TRUE(FramesUntil([] { return Gravity.direction.y > 0.9f; }, 120)) << "mode " << int(PlayerTaskWorks[0]->mode);
    watch_ = nullptr;
    EXPECT_TRUE(held);
    EXPECT_EQ(CollisionUpAxis, 2);
    EXPECT_TRUE(FramesUntil([box] { return box->work->position.y >= 139.0f; }, 200)) << "the box slid up";
    EXPECT_TRUE(FramesUntil([rail] { return Named("GLIND").empty() || Named("GLIND").front() != rail; }, 10))
        << "the rail removed itself";
    // Through the ring: normal gravity again.
    PlayerSetPosition(0, 0.0f, 15.0f, -500.0f);
    ASSERT_TRUE(FramesUntil([] { return Gravity.direction.y < -0.9f; }, 60));
    EXPECT_EQ(CollisionUpAxis, 3);

    // The first tube: into its mouth, carried, thrown out of the hatch.
    Task* ctrl = nullptr;
    for (Task* c = WhirlixControlTask->child; c; c = c->next == WhirlixControlTask->child ? nullptr : c->next)
        if (TubeRecordOf(c) == &WhirlixTubes[0]) ctrl = c;
    ASSERT_NE(ctrl, nullptr);
    // Its cover smashed by a homing dash from the ledge: the open mouth
    // sucks him in and the tube takes him.
    Task* cover = ctrl->child && ctrl->child->child ? ctrl->child->child : nullptr;
    ASSERT_NE(cover, nullptr);
    const std::uint32_t before = Score;
    bool smashed = false, dashed = false;
    watch_ = [&] {
        smashed = smashed || cover->work->mode == 5;
        dashed = dashed || PlayerTaskWorks[0]->mode == 13;
    };
    for (int i = 0; i < 4 && !smashed; ++i) {
        PlayerSetPosition(0, -2081.0f, 481.0f, -340.0f);
        PlayerTaskWorks[0]->rotation[1] = 0xC000;  // toward the cover
        if (auto* v = PlayerVelocityOf(PlayerVelocityWorks[0])) v->angles[1] = 0xC000;
        Frames(110);  // the cover stands whole 100 updates before it can be hit
        Tap(SDL_CONTROLLER_BUTTON_A);
        Frames(6);
        Tap(SDL_CONTROLLER_BUTTON_A);
        FramesUntil([&] { return smashed; }, 40);
    }
    EXPECT_TRUE(dashed);
    ASSERT_TRUE(smashed) << "the dash smashed the cover";
    EXPECT_GE(Score, before + 20u);
    ASSERT_TRUE(FramesUntil([ctrl] { return ctrl->work->mode == 1; }, 300)) << "sucked into the mouth";
    watch_ = nullptr;
    ASSERT_TRUE(FramesUntil([ctrl] { return ctrl->work->mode == 0; }, 400)) << "thrown out";
    EXPECT_EQ(ctrl->child->work->mode, 3) << "the hatch opens";
    EXPECT_LT(PlayerTaskWorks[0]->position.y, 300.0f);
    EXPECT_NEAR(PlayerTaskWorks[0]->position.x, -2660.0f, 40.0f);

    // The wooden container, broken by the ground combo: a short press of the
    // action button, let go.
    PlayerSetPosition(0, -200.0f, 2.0f, -160.0f);
    ASSERT_TRUE(FramesUntil([] { return !Named("CGWOOD").empty(); }, 60));
    Task* wood = Named("CGWOOD").front();
    for (int i = 0; i < 6 && wood->work->mode == 0; ++i) {
        PlayerSetPosition(0, -200.0f, 2.0f, -175.0f);
        const Angle facing = 0xC000;  // toward -z
        PlayerTaskWorks[0]->rotation[1] = facing;
        if (auto* v = PlayerVelocityOf(PlayerVelocityWorks[0])) v->angles[1] = facing;
        Frames(3);
        Button(SDL_CONTROLLER_BUTTON_B, true);
        Frames(6);
        Button(SDL_CONTROLLER_BUTTON_B, false);
        FramesUntil([wood] { return wood->work->mode != 0; }, 40);
    }
    EXPECT_NE(wood->work->mode, 0) << "the container broke";

    // The missile silo: its missile bursts the poison panel and breaks the cage.
    const std::uint32_t score = Score;
    PlayerSetPosition(0, -300.0f, 2.0f, -620.0f);
    ASSERT_TRUE(FramesUntil([] { return !Named("POISON").empty() && !Named("ORI").empty() && !Named("ROCKETMISSSILE").empty(); }, 60));
    Frames(10);
    // Onto its plate, kept there while the missile rises and aims.
    Task* silo = Named("ROCKETMISSSILE").front();
    watch_ = [silo] {
        if (silo->work->mode < SiloFlying) PlayerSetPosition(0, -315.0f, 3.0f, -700.0f);
    };
    Task* poison = Named("POISON").front();
    Task* cage = Named("ORI").front();
    EXPECT_TRUE(FramesUntil([poison, cage] { return poison->work->mode == 1 && cage->work->mode != 0; }, 600))
        << "poison " << int(poison->work->mode) << " cage " << int(cage->work->mode) << " silo "
        << int(Named("ROCKETMISSSILE").front()->work->mode) << "/" << int(Named("ROCKETMISSSILE").front()->work->subMode)
        << " player " << PlayerTaskWorks[0]->position.x << " " << PlayerTaskWorks[0]->position.y << " " << PlayerTaskWorks[0]->position.z << " flags " << PlayerTaskWorks[0]->flags;
    watch_ = nullptr;
    EXPECT_GE(Score, score + 20u) << "the cage scores";

    // Into the pit: a miss.
    const std::int16_t lives = Lives[0];
    PlayerSetPosition(0, 0.0f, 20.0f, -1300.0f);
    EXPECT_TRUE(FramesUntil([lives] { return Lives[0] < lives || GameState == StateMiss; }, 600))
        << "lives " << Lives[0] << " at y " << PlayerTaskWorks[0]->position.y;
}

// On the GL device, after the lever turned gravity up: the player stands on
// the ceiling with the floor spot under his feet, the hall's floor above him.
TEST_F(HeadlessStage22Run, ThePictureShowsThePlayerOnTheCeilingOverHisSpot) {
    HeadlessControls controls;
    controls.stage = 22;
    ASSERT_NO_FATAL_FAILURE(Start(controls));
    ASSERT_TRUE(FramesUntil([] { return GameState == StatePlay && PlayerTaskWorks[0]; }, 600));
    ASSERT_TRUE(FramesUntil([] { return !Named("GSWITCH2").empty(); }, 60));
    PlayerSetPosition(0, 104.0f, 2.0f, 0.0f);
    Frames(35);
    Tap(SDL_CONTROLLER_BUTTON_B);
    ASSERT_TRUE(FramesUntil([] { return Gravity.direction.y > 0.9f; }, 120));
    ASSERT_TRUE(FramesUntil([] { return CurrentStageState.background->work->scale.x > 0.7f &&
                                        PlayerTaskWorks[0]->position.y > 150.0f; }, 200))
        << "on the ceiling, y " << PlayerTaskWorks[0]->position.y;
    Frames(20);
    odytest::TempDir dir;
    const std::string path = (dir.path() / "stage22.png").string();
    ScreenshotRequestPath = path;
    Frames(1);
    int w = 0, h = 0, n = 0;
    unsigned char* pixels = stbi_load(path.c_str(), &w, &h, &n, 3);
    ASSERT_NE(pixels, nullptr) << path;
    auto at = [&](int x, int y) {
        const unsigned char* p = pixels + 3 * (y * w + x);
        return std::vector<int>{p[0], p[1], p[2]};
    };
    int blue = 0, world = 0, spot = 0;
    for (int y = 0; y < h; y += 4)
        for (int x = 0; x < w; x += 4) {
            const auto p = at(x, y);
            if (p[2] > 90 && p[2] > p[0] + 55) ++blue;
            else if (p[0] > 45 && p[2] > p[0] && p[2] < p[0] + 50) ++world;
            if (y > h / 2 && x > w / 4 && x < 3 * w / 4 && p[0] > 110 && p[1] > 110 && p[2] > 110) ++spot;
        }
    EXPECT_GT(blue, 20) << "the player";
    EXPECT_GT(world, 500) << "the hall";
    EXPECT_GT(spot, 3) << "the spot under his feet";
    if (const char* keep = std::getenv("ODYSSA2_KEEP_PICTURES"))
        std::filesystem::copy_file(path, std::filesystem::path(keep) / "stage22.png",
                                   std::filesystem::copy_options::overwrite_existing);
    stbi_image_free(pixels);
}

// The spot's bright, nearly white pixels in a picture: how many, and how much
// higher on the screen the left half of them lies than the right half.
struct SpotPixels {
    int count = 0;
    float leftRise = 0.0f;
};
SpotPixels SpotIn(const std::string& path) {
    int w = 0, h = 0, n = 0;
    unsigned char* pixels = stbi_load(path.c_str(), &w, &h, &n, 3);
    EXPECT_NE(pixels, nullptr) << path;
    SpotPixels out;
    if (!pixels) return out;
    std::vector<std::pair<int, int>> bright;
    double meanX = 0.0;
    // Round the middle of the picture, where the camera looks at his feet.
    for (int y = h / 5; y < 3 * h / 5; ++y)
        for (int x = w / 4; x < 3 * w / 4; ++x) {
            const unsigned char* p = pixels + 3 * (y * w + x);
            if (p[0] > 110 && p[1] > 110 && p[2] > 110) {
                bright.emplace_back(x, y);
                meanX += x;
            }
        }
    stbi_image_free(pixels);
    out.count = static_cast<int>(bright.size());
    if (bright.empty()) return out;
    meanX /= static_cast<double>(bright.size());
    double yLeft = 0.0, yRight = 0.0;
    int nLeft = 0, nRight = 0;
    for (const auto& [x, y] : bright) {
        if (x < meanX) {
            yLeft += y;
            ++nLeft;
        } else {
            yRight += y;
            ++nRight;
        }
    }
    if (nLeft && nRight) out.leftRise = static_cast<float>(yRight / nRight - yLeft / nLeft);
    return out;
}

// Where the fixed camera of the sloped-ceiling picture looks: along -z from
// in front of and a little below the player's feet.
KwVector SlopeCameraTarget;
void SlopeCamera(CameraBlock*, CameraEntry*) {
    CameraWorking.target = SlopeCameraTarget;
    CameraWorking.pos = {SlopeCameraTarget.x, SlopeCameraTarget.y - 12.0f, SlopeCameraTarget.z + 60.0f};
    CameraWorking.ang[2] = 0;
    CameraWorking.calc = 0;
    CameraWorking.collide = 0;
    CameraWorking.manualAllowed = 0;
}

// On the GL device after the lever turned gravity up. Standing on the
// ceiling's gentle slope (1 in 2) the player has his spot tilted along it,
// seen from in front as an oval that rises toward the slope's high side, where
// on the flat ceiling it lies level. Below the steep slope (3 in 2) the
// probes' drop passes the limit and the spot fades out.
TEST_F(HeadlessStage22Run, OnASlopedCeilingTheSpotLiesAlongItAndATooSteepOneFadesIt) {
    HeadlessControls controls;
    controls.stage = 22;
    ASSERT_NO_FATAL_FAILURE(Start(controls));
    ASSERT_TRUE(FramesUntil([] { return GameState == StatePlay && PlayerTaskWorks[0]; }, 600));
    ASSERT_TRUE(FramesUntil([] { return !Named("GSWITCH2").empty(); }, 60));
    PlayerSetPosition(0, 104.0f, 2.0f, 0.0f);
    Frames(35);
    Tap(SDL_CONTROLLER_BUTTON_B);
    ASSERT_TRUE(FramesUntil([] { return Gravity.direction.y > 0.9f; }, 120));
    Task* bg = CurrentStageState.background;
    ASSERT_NE(bg, nullptr);
    const WhirlixFloorSpot* spot = WhirlixFloorSpotOf(bg);
    ASSERT_NE(spot, nullptr);
    odytest::TempDir dir;
    auto photo = [&](const char* name) {
        const std::string path = (dir.path() / name).string();
        ScreenshotRequestPath = path;
        Frames(1);
        if (const char* keep = std::getenv("ODYSSA2_KEEP_PICTURES"))
            std::filesystem::copy_file(path, std::filesystem::path(keep) / name,
                                       std::filesystem::copy_options::overwrite_existing);
        return SpotIn(path);
    };
    // The ceiling's height over x: flat 160 right of -200, then up 1 in 2 to
    // -300 and 3 in 2 to the wall.
    auto ceiling = [](float x) {
        return x >= -200.0f ? 160.0f : x >= -300.0f ? 160.0f + (-200.0f - x) * 0.5f : 210.0f + (-300.0f - x) * 1.5f;
    };
    // Kept at a place below the ceiling (1 below: standing on it), the camera on him.
    auto holdAt = [&](float x, float below) {
        SlopeCameraTarget = {x, ceiling(x) - 2.0f, 0.0f};
        watch_ = [x, below, ceiling] {
            PlayerSetPosition(0, x, ceiling(x) - below, 0.0f);
            if (auto* v = PlayerVelocityOf(PlayerVelocityWorks[0])) v->velocity = {0.0f, 0.0f, 0.0f};
        };
    };
    ASSERT_NE(CameraPushUserFunc(0, SlopeCamera), nullptr);

    holdAt(-100.0f, 1.0f);
    ASSERT_TRUE(FramesUntil([bg] { return bg->work->scale.x > 0.75f; }, 200)) << bg->work->scale.x;
    Frames(20);
    EXPECT_EQ(spot->axis, 3);
    EXPECT_EQ(spot->angleX, 0);
    EXPECT_EQ(spot->angleZ, 0);
    const SpotPixels flat = photo("stage22-flat.png");

    // The gentle slope: the probes nine either side along x differ by 9, so the
    // spot turns by atan(9 / 18) about z and lies at the ceiling's height
    // under the player's middle.
    holdAt(-250.0f, 1.0f);
    Frames(40);
    EXPECT_GT(bg->work->scale.x, 0.75f) << "the spot stays";
    EXPECT_EQ(spot->axis, 3);
    EXPECT_EQ(spot->angleX, 0);
    EXPECT_NEAR(spot->angleZ, static_cast<std::int32_t>(std::atan2(-9.0, 18.0) * WhirlixAnglePerRadian), 1);
    EXPECT_NEAR(spot->ground, ceiling(spot->position.x), 0.05f);
    const SpotPixels sloped = photo("stage22-slope.png");

    // Under the steep slope, 27 over 18 (past the limit of 18.9), all four
    // probes on it: the spot fades by 2% an update.
    holdAt(-350.0f, 25.0f);
    Frames(2);
    const float before = bg->work->scale.x;
    Frames(1);
    EXPECT_NEAR(bg->work->scale.x, before * 0.98f, 1e-4f) << "fading";
    Frames(200);
    EXPECT_LT(bg->work->scale.x, 0.02f);
    const SpotPixels steep = photo("stage22-steep.png");
    watch_ = nullptr;

    EXPECT_GT(flat.count, 100) << "the spot on the flat ceiling";
    EXPECT_LT(std::fabs(flat.leftRise), 3.0f) << "level on the flat ceiling";
    EXPECT_GT(sloped.count, flat.count / 2) << "the spot on the slope; flat " << flat.count;
    EXPECT_GT(sloped.leftRise, 10.0f) << "rising to the left with the slope (a level oval: about 0)";
    EXPECT_LT(steep.count, flat.count / 10) << "no spot under the steep slope; flat " << flat.count;
}

// Two slabs of floor 200 square side by side along x, their tops at y 0,
// standing in the land as an object's while their owner task lives: the sample
// hall has no floor where the stage's texture box lies. The first lies in the
// box, the second beyond its low x face. (The spot's probes take polygons with
// a corner near them, as the stage's own small ones have.)
struct SlabLand {
    LandBoxModel box;
    KwObject nodes[2]{};
    SlabLand() {
        box.Build(-100.0f, -20.0f, -100.0f, 100.0f, 0.0f, 100.0f, 145.0f);
        for (int i = 0; i < 2; ++i) {
            nodes[i] = box.node;
            nodes[i].flags &= ~3u;
            nodes[i].position = {i == 0 ? -3830.0f : -4030.0f, 0.0f, -1355.0f};
            nodes[i].scale = {1.0f, 1.0f, 1.0f};
        }
    }
};
SlabLand& Slabs() {
    static SlabLand slabs;
    return slabs;
}
void SlabsGone(Task* task) {
    for (KwObject& node : Slabs().nodes) DynamicLandRemove(task, &node);
}
Task* SlabsCreate() {
    Task* task = TaskCreateWithWork(2, "slabs", EmptyFunc, TaskWithWork);
    if (!task || !task->work) return task;
    task->work->flags |= 0x100;  // solid
    task->destructor = SlabsGone;
    for (KwObject& node : Slabs().nodes)
        DynamicLandAdd(1u | LandSizeClass(Slabs().box.model.radius + 5.0f, LandSizeWide), &node, task);
    return task;
}

// The fixed camera of the texture-box pictures: above and in front of the
// player's feet, looking down at them.
KwVector BoxCameraTarget;
void BoxCamera(CameraBlock*, CameraEntry*) {
    CameraWorking.target = BoxCameraTarget;
    CameraWorking.pos = {BoxCameraTarget.x, BoxCameraTarget.y + 45.0f, BoxCameraTarget.z + 45.0f};
    CameraWorking.ang[2] = 0;
    CameraWorking.calc = 0;
    CameraWorking.collide = 0;
    CameraWorking.manualAllowed = 0;
}

// Spot pixels of either picture round the middle of a picture: white ones
// (the plain spot) and orange ones (the texture box's).
struct SpotColours {
    int white = 0;
    int orange = 0;
};
SpotColours SpotColoursIn(const std::string& path) {
    int w = 0, h = 0, n = 0;
    unsigned char* pixels = stbi_load(path.c_str(), &w, &h, &n, 3);
    EXPECT_NE(pixels, nullptr) << path;
    SpotColours out;
    if (!pixels) return out;
    for (int y = h / 4; y < 3 * h / 4; ++y)
        for (int x = w / 4; x < 3 * w / 4; ++x) {
            const unsigned char* p = pixels + 3 * (y * w + x);
            if (p[0] > 150 && p[1] > 150 && p[2] > 150 && std::abs(p[0] - p[2]) < 40) ++out.white;
            else if (p[0] > 150 && p[0] > p[2] + 90 && p[1] > 60 && p[1] < p[0] - 60) ++out.orange;
        }
    stbi_image_free(pixels);
    return out;
}

// On the GL device, on a floor inside the stage's texture box the spot under
// the player takes its second (orange) texture; a few steps off, outside the
// box, the plain white one.
TEST_F(HeadlessStage22Run, InsideTheTextureBoxTheSpotTakesItsSecondTexture) {
    HeadlessControls controls;
    controls.stage = 22;
    ASSERT_NO_FATAL_FAILURE(Start(controls));
    ASSERT_TRUE(FramesUntil([] { return GameState == StatePlay && PlayerTaskWorks[0]; }, 600));
    Task* bg = CurrentStageState.background;
    ASSERT_NE(bg, nullptr);
    const WhirlixFloorSpot* spot = WhirlixFloorSpotOf(bg);
    ASSERT_NE(spot, nullptr);
    ASSERT_NE(SlabsCreate(), nullptr);
    ASSERT_NE(CameraPushUserFunc(0, BoxCamera), nullptr);
    odytest::TempDir dir;
    auto photo = [&](const char* name) {
        const std::string path = (dir.path() / name).string();
        ScreenshotRequestPath = path;
        Frames(1);
        if (const char* keep = std::getenv("ODYSSA2_KEEP_PICTURES"))
            std::filesystem::copy_file(path, std::filesystem::path(keep) / name,
                                       std::filesystem::copy_options::overwrite_existing);
        return SpotColoursIn(path);
    };
    // Kept standing on the slab at x, z.
    auto holdAt = [&](float x, float z) {
        BoxCameraTarget = {x, 0.0f, z};
        watch_ = [x, z] {
            PlayerSetPosition(0, x, 1.0f, z);
            if (auto* v = PlayerVelocityOf(PlayerVelocityWorks[0])) v->velocity = {0.0f, 0.0f, 0.0f};
        };
    };

    // Found once the spot's record stands at the place held.
    auto spotAt = [&](float x, float z) {
        return FramesUntil([bg, spot, x, z] {
            return std::fabs(spot->position.x - x) < 5.0f && std::fabs(spot->position.z - z) < 5.0f &&
                   bg->work->scale.x > 0.75f;
        }, 300);
    };

    holdAt(-3830.0f, -1355.0f);
    ASSERT_TRUE(spotAt(-3830.0f, -1355.0f)) << spot->position.x << " " << spot->position.z << " " << bg->work->scale.x;
    Frames(60);  // the stage's title panel gone
    EXPECT_EQ(spot->axis, 2);
    EXPECT_NEAR(spot->ground, 0.0f, 0.05f);
    const SpotColours inside = photo("stage22-texbox-inside.png");

    // Outside the box across its low x face, on the second slab.
    holdAt(-4030.0f, -1355.0f);
    EXPECT_TRUE(spotAt(-4030.0f, -1355.0f)) << spot->position.x << " " << spot->position.z;
    Frames(20);
    const SpotColours outside = photo("stage22-texbox-outside.png");
    watch_ = nullptr;

    EXPECT_GT(inside.orange, 100) << "the orange spot inside the box; white " << inside.white;
    EXPECT_LT(inside.white, inside.orange / 10) << "no white spot inside the box";
    EXPECT_GT(outside.white, 100) << "the white spot outside the box; orange " << outside.orange;
    EXPECT_LT(outside.orange, outside.white / 10) << "no orange spot outside the box";
}

} // namespace
} // namespace headlessstage22
