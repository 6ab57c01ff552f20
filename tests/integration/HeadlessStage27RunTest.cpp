// The real start-up enters stage 27 from the sample tree: the start leaves
// its background task ("BgInit"), fall zones, light-bomb hook and the fog
// blend between its two records; the steps bob and shuttle on the stage
// clock; the player rides the shuttle over the pit and a LASTSTEP lift (held
// between its panels, set down at the top), breaks a capsule bomb, whose
// blast brightens the glow and lights a light bomb, opens a switch door and a
// proximity door, knocks a security camera's head off, drops the dynamite
// bridge, touches a laser fence, and falls into the pit.
// The stage gives the walker.
// On the GL device the picture shows the player in the dark hall and his
// lives icon.
#include "graphics/kw/KwTexTable.h"
#include "graphics/kw/texconv/KwTexSurface.h"
#include "src/OBJECT/Object.h"
#include "src/OBJECT/ObjectEffects.h"
#include "src/OBJECT/ObjectFramework.h"
#include "src/c_colli/Collision.h"
#include "src/main_gc/Game.h"
#include "src/misc/GameGlobals.h"
#include "src/player/Player.h"
#include "src/player/PlayerCore.h"
#include "src/score/Score.h"
#include "src/set/SetObject.h"
#include "src/stg27_Driftel/Stage27.h"
#include "src/stg27_Driftel/StepPlatform.h"
#include "src/stg55/LightBomb.h"
#include "src/task/Task.h"
#include "tests/support/DrawRecording.h"
#include "tests/support/HeadlessGame.h"
#include "tests/support/TaskSearch.h"

#include <stb/stb_image.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

namespace headlessstage27 {
namespace {

class HeadlessStage27Run : public odytest::HeadlessGame {
protected:
    void TearDown() override {
        HeadlessGame::TearDown();
        StageHooks = {};
        ObjectsFogOffFlag = 0;
    }
    void Frames(int n) { FramesUntil([] { return false; }, n); }
    odytest::ScopedCwd cwd_{odytest::SampleRoot()};
};

std::vector<Task*> Named(const char* name) { return odytest::TasksNamed(name); }

// The placed step of a mode (angle X bits 0-3) nearest to a point.
Task* StepOfMode(int mode, const char* name = "STEP") {
    for (Task* t : Named(name))
        if ((t->work->rotation[0] & 0xF) == mode && StepWorkOf(t)) return t;
    return nullptr;
}

TEST_F(HeadlessStage27Run, ThePlayerRidesBreaksACapsuleOpensDoorsAndFallsIntoThePit) {
    HeadlessControls controls;
    controls.stage = 27;
    controls.nullDevice = true;
    ASSERT_NO_FATAL_FAILURE(Start(controls));
    ASSERT_TRUE(FramesUntil([] { return GameState == StatePlay && PlayerTaskWorks[0]; }, 600));
    ASSERT_EQ(CurrentModuleRecord, &Stage27Record);
    EXPECT_EQ(ObjectsFogOffFlag, 1) << "the common objects draw without fog here";
    ASSERT_NE(LandCurrentTable, nullptr) << "the sample hall";
    Task* bg = CurrentStageState.background;
    ASSERT_NE(bg, nullptr);
    EXPECT_EQ(bg->exec, DriftelBgExec) << "BgInit handed over on its first update";
    EXPECT_EQ(bg->displaySorted, DriftelBgSortedDisplay);
    EXPECT_EQ(LightBombHook, DriftelLightBombHook);
    EXPECT_NE(KillZoneWatcherTask, nullptr);
    EXPECT_EQ(FogCurrent.a, &DriftelFogB) << "the per-frame function blends the two fog records";
    EXPECT_NE(DriftelFogB.farZ, StageFogRecord.farZ) << "two distinct records";

    // The shuttle over the pit, stood on, carries the player across.
    PlayerSetPosition(0, 0.0f, 5.0f, -1700.0f);
    ASSERT_TRUE(FramesUntil([] { return StepOfMode(2) != nullptr; }, 60));
    Task* shuttle = nullptr;
    for (Task* t : Named("STEP"))
        if ((t->work->rotation[0] & 0xF) == 2 && t->work->position.z < -1000.0f) shuttle = t;
    ASSERT_NE(shuttle, nullptr);
    // Wait for the shuttle at the hall's edge, then step on.
    ASSERT_TRUE(FramesUntil([shuttle] { return shuttle->work->position.z > -1882.0f; }, 800));
    const StepWork* s = StepWorkOf(shuttle);
    PlayerSetPosition(0, s->land.position.x, s->land.position.y + 4.0f, s->land.position.z);
    Frames(3);
    const float startZ = PlayerTaskWorks[0]->position.z;
    ASSERT_TRUE(FramesUntil([shuttle] { return shuttle->work->position.z < -2150.0f; }, 400));
    EXPECT_LT(PlayerTaskWorks[0]->position.z, startZ - 150.0f) << "carried over the pit";
    EXPECT_GT(PlayerTaskWorks[0]->position.y, -50.0f) << "on the step, not in the pit";

    // The LASTSTEP lift: stood on, the panels rise, the lift rises 120 with
    // the player held, and sets him down at the top.
    PlayerSetPosition(0, 200.0f, 8.0f, -450.0f);
    ASSERT_TRUE(FramesUntil([] { return !Named("LASTSTEP").empty(); }, 60));
    Task* lift = Named("LASTSTEP").front();
    // A landing counts once nobody has stood on the lift for more than 30 updates.
    Frames(40);
    const KwVector deck = StepWorkOf(lift)->land.position;
    PlayerSetPosition(0, deck.x, deck.y + 6.0f, deck.z);
    ASSERT_TRUE(FramesUntil([lift] { return (lift->work->subMode & StepCarrying) != 0; }, 120))
        << "the player landing on the lift starts the ride";
    ASSERT_TRUE(FramesUntil([lift] { return (lift->work->subMode & StepCarrying) == 0; }, 400));
    EXPECT_TRUE(lift->work->subMode & StepRaised);
    EXPECT_GT(PlayerTaskWorks[0]->position.y, 100.0f) << "set down at the top";

    // A capsule bomb broken by the player: fragments, the blast 21 updates
    // later, the glow and a light bomb.
    PlayerSetPosition(0, -100.0f, 5.0f, -860.0f);
    ASSERT_TRUE(FramesUntil([] { return Named("CAPSULEBOMB").size() == 3; }, 60));
    Task* capsule = nullptr;
    for (Task* t : Named("CAPSULEBOMB"))
        if (t->work->scale.x == 0.0f) capsule = t;  // the one standing still
    ASSERT_NE(capsule, nullptr);
    ASSERT_NE(CapsuleHitChildOf(capsule), nullptr) << "standing in its tube it stays hittable";
    // The walker, facing it, fires until it breaks.
    for (int i = 0; i < 60 && capsule->work->mode == 0; ++i) {
        PlayerSetPosition(0, capsule->work->position.x - 60.0f, 2.0f, capsule->work->position.z);
        PlayerTaskWorks[0]->rotation[1] = 0;
        if (auto* v = PlayerVelocityOf(PlayerVelocityWorks[0])) v->angles[1] = 0;
        Tap(SDL_CONTROLLER_BUTTON_B);
        Frames(4);
    }
    ASSERT_NE(capsule->work->mode, 0) << "the capsule broke";
    float glow = 0.0f;
    bool bomb = false;
    watch_ = [&] {
        glow = std::max(glow, SubProgramTask && SubProgramTask->work ? SubProgramTask->work->scale.y : 0.0f);
        bomb = bomb || LightBombState.busy != 0;
    };
    EXPECT_TRUE(FramesUntil([capsule] { return capsule->work->mode == 2; }, 40));
    Frames(20);
    watch_ = nullptr;
    EXPECT_GT(glow, 0.5f) << "the blast brightened the stage";
    EXPECT_TRUE(bomb) << "the explosion left a light bomb";

    // The CAMV's head, shot at, breaks off for 20 points.
    PlayerSetPosition(0, -250.0f, 2.0f, -200.0f);
    ASSERT_TRUE(FramesUntil([] { return !Named("CAMV").empty(); }, 60));
    Task* cam = Named("CAMV").front();
    const std::uint32_t score = Score;
    for (int i = 0; i < 80 && cam->work->mode == 0; ++i) {
        PlayerSetPosition(0, cam->work->position.x + 80.0f, 2.0f, cam->work->position.z);
        PlayerTaskWorks[0]->rotation[1] = 0x8000;
        if (auto* v = PlayerVelocityOf(PlayerVelocityWorks[0])) v->angles[1] = 0x8000;
        Tap(SDL_CONTROLLER_BUTTON_B);
        Frames(4);
    }
    EXPECT_EQ(cam->work->mode, 1) << "the head broke off";
    EXPECT_GE(Score, score + 20u);

    // The switch door opens once the player stands on its switch; the
    // proximity door opens for him and closes behind him.
    auto door = [](float x) -> Task* {
        for (Task* t : Named("SHUTTER"))
            if (std::fabs(t->work->position.x - x) < 1.0f) return t;
        return nullptr;
    };
    PlayerSetPosition(0, -200.0f, 6.0f, -600.0f);
    ASSERT_TRUE(FramesUntil([] { return (SwitchTable[5] & 1) != 0; }, 120)) << "the switch is pressed";
    ASSERT_TRUE(FramesUntil([&] { return door(0.0f) != nullptr; }, 30));
    EXPECT_TRUE(FramesUntil([&] { return door(0.0f)->work->mode == 4; }, 200)) << "the switch door opened";
    PlayerSetPosition(0, 250.0f, 4.0f, -1240.0f);
    ASSERT_TRUE(FramesUntil([&] { return door(250.0f) != nullptr; }, 30));
    EXPECT_TRUE(FramesUntil([&] { return door(250.0f)->work->mode == 4; }, 200)) << "the proximity door opened";
    EXPECT_EQ(door(-250.0f)->work->mode, 0) << "the dynamite door stays shut";
    PlayerSetPosition(0, 250.0f, 4.0f, -900.0f);
    EXPECT_TRUE(FramesUntil([&] { return door(250.0f)->work->mode == 5; }, 10)) << "and closes once left";

    // The dynamite of group 4 shot: its bridge blows loose and falls.
    PlayerSetPosition(0, -300.0f, 2.0f, -1650.0f);
    ASSERT_TRUE(FramesUntil([] { return !Named("BRIDGE_DYNA").empty(); }, 60));
    Task* bridge = Named("BRIDGE_DYNA").front();
    EXPECT_EQ(bridge->work->mode, 0) << "held while its charge is left";
    for (int i = 0; i < 60 && bridge->work->mode == 0; ++i) {
        PlayerSetPosition(0, -380.0f, 2.0f, -1750.0f);
        PlayerTaskWorks[0]->rotation[1] = 0;
        if (auto* v = PlayerVelocityOf(PlayerVelocityWorks[0])) v->angles[1] = 0;
        Tap(SDL_CONTROLLER_BUTTON_B);
        Frames(4);
    }
    EXPECT_EQ(bridge->work->mode, 1) << "the bridge blew loose";
    Frames(90);
    EXPECT_LT(BridgeWorkOf(bridge)->fallVelocity.y, 0.0f) << "thrown up by the blast, it falls";

    // The harmful laser fence: a touch sphere for the player, kept on the
    // fence nearest him, hits him when he walks into the beams.
    PlayerSetPosition(0, 250.0f, 2.0f, -960.0f);
    ASSERT_TRUE(FramesUntil([] { return !Named("LAZER").empty(); }, 60));
    Task* fence = nullptr;
    for (Task* t : Named("LAZER"))
        if (t->work->position.x > 0.0f) fence = t;
    ASSERT_NE(fence, nullptr);
    ASSERT_TRUE(FramesUntil([fence] { return fence->child != nullptr; }, 10));
    Frames(2);
    EXPECT_NEAR(fence->child->work->position.x, PlayerTaskWorks[0]->position.x, 1.0f);
    EXPECT_NEAR(fence->child->work->position.z, -1000.0f, 0.5f) << "on the fence's plane";
    bool touched = false;
    watch_ = [&] {
        if (fence->child && fence->child->work && fence->child->work->collision) {
            ColliHitCursorReset();
            touched = touched || ColliFindPlayerHit(fence->child) != nullptr;
        }
    };
    for (int i = 0; i < 30 && !touched; ++i) {
        PlayerSetPosition(0, 250.0f, 4.0f, -1000.0f);
        Frames(1);
    }
    watch_ = nullptr;
    EXPECT_TRUE(touched) << "the player touched the beams";

    // Into the pit beside the shuttle: a miss.
    const std::int16_t lives = Lives[0];
    PlayerSetPosition(0, 150.0f, 20.0f, -2050.0f);
    EXPECT_TRUE(FramesUntil([lives] { return Lives[0] < lives || GameState == StateMiss; }, 600))
        << "lives " << Lives[0] << " at y " << PlayerTaskWorks[0]->position.y;
}

// On the GL device: the player, lit by his lamp, stands out from the dark hall,
// and the HUD shows his lives icon in his colour.
TEST_F(HeadlessStage27Run, ThePictureShowsThePlayerInTheDarkHall) {
    HeadlessControls controls;
    controls.stage = 27;
    ASSERT_NO_FATAL_FAILURE(Start(controls));
    ASSERT_TRUE(FramesUntil([] { return GameState == StatePlay && PlayerTaskWorks[0]; }, 600));
    Frames(30);
    odytest::TempDir dir;
    const std::string path = (dir.path() / "stage27.png").string();
    ScreenshotRequestPath = path;
    odytest::DrawRecording recording;
    Frames(1);
    // The HUD's lives icon of the walker: his two pictures, side by side.
    std::vector<huddraw::DrawRecord> icons;
    for (const huddraw::DrawRecord& r : huddraw::DrawLog)
        if (r.kind == huddraw::DrawKind::Icon && r.list == huddraw::DrawList::LifeIcon) icons.push_back(r);
    ASSERT_EQ(icons.size(), 2u);
    const KwTexList* iconList = huddraw::HudLifeIconList(PlayerCharacterWorks[0]->modelKind);
    ASSERT_NE(iconList, nullptr);
    ASSERT_EQ(iconList->count, 2u);
    for (std::uint32_t i = 0; i < iconList->count; ++i)
        EXPECT_NE(iconList->textures[i].memEntry, nullptr) << iconList->textures[i].name;
    int w = 0, h = 0, n = 0;
    unsigned char* pixels = stbi_load(path.c_str(), &w, &h, &n, 3);
    ASSERT_NE(pixels, nullptr) << path;
    auto at = [&](int x, int y) {
        const unsigned char* p = pixels + 3 * (y * w + x);
        return std::vector<int>{p[0], p[1], p[2]};
    };
    // The dark sky and hall above, the player (red) in the lower middle.
    const auto sky = at(w / 2, h / 5);
    EXPECT_LT(sky[0] + sky[1] + sky[2], 120) << "dark " << sky[0] << " " << sky[1] << " " << sky[2];
    int red = 0;
    for (int y = h / 2; y < h; y += 4)
        for (int x = w / 3; x < 2 * w / 3; x += 4) {
            const auto p = at(x, y);
            if (p[0] > 120 && p[0] > p[1] + 60) ++red;
        }
    EXPECT_GT(red, 20) << "the player";
    // The icon shows his red, not a blank white block over the lives count.
    for (const huddraw::DrawRecord& r : icons) {
        const auto p = at(static_cast<int>(r.x0) + 4, static_cast<int>((r.y0 + r.y1) * 0.5f));
        EXPECT_TRUE(p[0] > 150 && p[1] < 110 && p[2] < 110)
            << "icon " << r.texture << ": " << p[0] << " " << p[1] << " " << p[2];
    }
    if (const char* keep = std::getenv("ODYSSA2_KEEP_PICTURES"))
        std::filesystem::copy_file(path, std::filesystem::path(keep) / "stage27.png",
                                   std::filesystem::copy_options::overwrite_existing);
    stbi_image_free(pixels);
}

// A second start-up in the same run (the game quit in the middle of the
// stage first) loads the walker's lives icon again: its two entries hold his
// own pictures, not whatever took their places in the emptied tables.
TEST_F(HeadlessStage27Run, ALaterStartUpLoadsTheLivesIconAgain) {
    HeadlessControls controls;
    controls.stage = 27;
    controls.nullDevice = true;
    std::int32_t first[2] = {-1, -1};
    for (int run = 0; run < 2; ++run) {
        if (run == 1) {
            AppShutdown();
            started_ = false;
        }
        ASSERT_NO_FATAL_FAILURE(Start(controls));
        ASSERT_TRUE(FramesUntil([] { return GameState == StatePlay && PlayerTaskWorks[0]; }, 600)) << run;
        const KwTexList* icons = huddraw::HudLifeIconList(PlayerCharacterWorks[0]->modelKind);
        ASSERT_NE(icons, nullptr);
        ASSERT_EQ(icons->count, 2u);
        for (std::uint32_t i = 0; i < 2; ++i) {
            const KwTexMemEntry* entry = icons->textures[i].memEntry;
            ASSERT_NE(entry, nullptr) << run << " " << icons->textures[i].name;
            ASSERT_NE(entry->surface, nullptr) << run << " " << icons->textures[i].name;
            if (run == 0) first[i] = entry->surface->globalIndex;
            EXPECT_EQ(entry->surface->globalIndex, first[i]) << "start-up " << run << ": " << icons->textures[i].name;
        }
    }
    EXPECT_GE(first[0], 0);
    EXPECT_NE(first[0], first[1]) << "two pictures";
}

} // namespace
} // namespace headlessstage27
