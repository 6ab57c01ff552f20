// The real start-up enters stage 16, the canyon, from the sample tree with a
// treasure hunter as player 1 and plays a scripted round: the hunt's tables
// and the stage's tasks are in, the far sheet comes with the first update;
// the great shaft's wind lifts the hunter into the wind action, under the
// shaft his own light is on, he breaks a floating rock of an enemy group and
// a box (both stay broken), pushes a stone head along its groove and digs into
// a burrow hole that takes him to the upper ledge. Then two players, one in
// each half, keep both halves' objects alive. On the GL device the picture
// shows the hunter on the canyon floor with the wind columns' glow over it,
// and the HUD shows his lives icon in his colour.
#include "graphics/kw/KwTexTable.h"
#include "src/OBJECT/Object.h"
#include "src/Camera/Camera.h"
#include "src/Enemy/Enemy.h"
#include "src/figure/grumbols/Grumbols.h"
#include "src/land/Land.h"
#include "src/main_gc/Game.h"
#include "src/misc/GameGlobals.h"
#include "src/misc/Misc.h"
#include "src/player/Player.h"
#include "src/player/PlayerCore.h"
#include "src/score/Score.h"
#include "src/stg16_Gorrack/Stage16.h"
#include "src/task/Task.h"
#include "tests/support/DrawRecording.h"
#include "tests/support/HeadlessGame.h"
#include "tools/mksample/Stage16Files.h"

#include <stb/stb_image.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace headlessstage16 {
namespace {

namespace s16 = mksample::stage16;

std::vector<Task*> Named(const char* name) {
    std::vector<Task*> out;
    Task* head = TaskLevelHeads[2];
    for (Task* t = head; t; t = t->next == head ? nullptr : t->next)
        if (!TaskIsDying(t) && t->name && std::string(t->name) == name) out.push_back(t);
    return out;
}

// The placed task of the row name nearest the point (null when none).
Task* NearestNamed(const char* name, float x, float z) {
    Task* best = nullptr;
    float bestD = 1e30f;
    for (Task* t : Named(name)) {
        const float dx = t->work->position.x - x, dz = t->work->position.z - z;
        if (dx * dx + dz * dz < bestD) {
            bestD = dx * dx + dz * dz;
            best = t;
        }
    }
    return best;
}

class HeadlessStage16Run : public odytest::HeadlessGame {
protected:
    void TearDown() override {
        HeadlessGame::TearDown();
        StageHooks = {};
        HudVisible = 1;
        PauseForbidden = 0;
        ClockStopped = 0;
        TwoPlayerMode = 0;
        SplitScreen = 0;
        PlayerCharacter[1] = 0;
    }
    void Frames(int n) { FramesUntil([] { return false; }, n); }
    static void Put(int p, float x, float y, float z) {
        PlayerSetPosition(p, x, y, z);
        if (VelocityWork* v = PlayerVelocityWorks[p]) PlayerVelocityOf(v)->velocity = {0, 0, 0};
        if (CharacterWork* cw = PlayerCharacterWorks[p]) cw->localVelocity = {0, 0, 0};
    }
    void Enter(bool nullDevice) {
        HeadlessControls controls;
        controls.stage = 16;
        controls.nullDevice = nullDevice;
        ASSERT_NO_FATAL_FAILURE(Start(controls));
        SetPlayer1Character(4);
        ASSERT_TRUE(FramesUntil([] { return GameState == StatePlay && PlayerTaskWorks[0]; }, 600));
        ASSERT_EQ(CurrentModuleRecord, &Stage16Record);
    }
    // Saves the next frame's picture and returns its pixels (RGB).
    std::vector<unsigned char> Picture(const char* name, int* w, int* h) {
        odytest::TempDir dir;
        const std::string path = (dir.path() / name).string();
        ScreenshotRequestPath = path;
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
    // The hunter's attack on the ground beside the object, until it breaks.
    bool AttackUntil(Task* object, const std::function<bool()>& broken, float dx) {
        const TaskWork* w = object->work;
        // Landed first: a falling hunter's action is the fall's.
        Put(0, w->position.x + dx, 2.0f, w->position.z);
        Frames(10);
        return FramesUntil(
            [&] {
                PlayerTaskWorks[0]->mode = 72;
                return broken();
            },
            60);
    }
    odytest::ScopedCwd cwd_{odytest::SampleRoot()};
};

TEST_F(HeadlessStage16Run, TheHunterRidesTheShaftBreaksRockAndBoxPushesAHeadAndDigsToTheLedge) {
    ASSERT_NO_FATAL_FAILURE(Enter(true));
    ASSERT_EQ(PlayerCharacterWorks[0]->characterId, 4);
    ASSERT_NE(CurrentHintTable, nullptr);
    ASSERT_NE(CurrentHintFile, nullptr) << "eh0016";
    ASSERT_NE(LandCurrentTable, nullptr);
    EXPECT_EQ(LandBlocks.present, 1);
    ASSERT_NE(GorrackBgTask, nullptr);
    ASSERT_NE(GorrackLightTask, nullptr);
    Frames(2);
    EXPECT_NE(GorrackBg2Task, nullptr) << "made by the first update";

    // On the floor: the low masks; the three winds are placed and blow debris.
    Put(0, 0.0f, 2.0f, 0.0f);
    ASSERT_TRUE(FramesUntil([] { return LandBlockMask[0] == 0x1Eu; }, 30));
    EXPECT_EQ(LandBlockMask[1], 0u) << "no second player";
    ASSERT_TRUE(FramesUntil([] { return Named("WIND").size() == 3; }, 60));
    Task* cone = NearestNamed("WIND", s16::ConeX, s16::ConeZ);
    ASSERT_TRUE(FramesUntil([cone] { return GorrackWindDebrisLive(cone) > 5; }, 120)) << "debris from the cone's foot";

    // A floating rock of an enemy group breaks under the attack, defeats its member once, and stays down.
    Put(0, s16::RockX, s16::RockY, s16::RockZ + 60.0f);
    ASSERT_TRUE(FramesUntil([] { return !Named("ROCK").empty(); }, 60));
    Task* rock = Named("ROCK").front();
    SetStatus* rockStatus = rock->setStatus;
    ASSERT_NE(rockStatus, nullptr);
    ASSERT_TRUE(AttackUntil(rock, [rock] { return GorrackRockMode(rock) == 1; }, 5.0f)) << "the rock breaks";
    EXPECT_EQ(rockStatus->state, 1);
    EXPECT_EQ(EnemyGroupCounts[s16::RockGroup], 0) << "its member defeated";
    EXPECT_EQ(GameState, StatePlay);
    ASSERT_TRUE(FramesUntil([] { return Named("ROCK").empty(); }, 120)) << "gone after its fragments fade";
    EXPECT_EQ(rockStatus->flags & SetStatusActive, 0) << "never placed again";
    EXPECT_EQ(StageCleared, 0);

    // The box on the floor breaks and stays broken.
    Put(0, s16::BoxX, 2.0f, s16::BoxZ + 40.0f);
    ASSERT_TRUE(FramesUntil([] { return NearestNamed("BOX", s16::BoxX, s16::BoxZ); }, 60));
    Task* box = NearestNamed("BOX", s16::BoxX, s16::BoxZ);
    SetStatus* boxStatus = box->setStatus;
    ASSERT_TRUE(AttackUntil(box, [box] { return GorrackBoxMode(box) == 1; }, 10.0f)) << "the box breaks";
    EXPECT_EQ(boxStatus->state, 1);

    // The stone head, pushed along its groove.
    Put(0, s16::HeadX, 2.0f, s16::HeadZ + 100.0f);
    ASSERT_TRUE(FramesUntil([] { return !Named("STONEHEAD").empty() && GorrackStoneHeadOf(Named("STONEHEAD").front()); },
                            60));
    Task* placement = Named("STONEHEAD").front();
    Task* head = GorrackStoneHeadOf(placement);
    Frames(2);
    const float startX = head->work->position.x;
    // The hunter walks into it along the groove; the players' push moves it.
    float px = startX - 40.0f;
    FramesUntil(
        [head, &px] {
            px += 0.8f;
            PlayerSetPosition(0, px, 1.0f, head->work->position.z);
            PushObjectFromPlayer(head->work, PlayerTaskWorks[0], PlayerCharacterWorks[0]);
            return false;
        },
        120);
    EXPECT_GT(head->work->position.x, startX + 10.0f) << "moved along the groove";
    EXPECT_LE(head->work->position.x, s16::HeadX + 12.0f + 50.0f + 0.01f) << "never past its end";
    EXPECT_NEAR(head->work->position.z, s16::HeadZ, 0.01f) << "kept in the groove";

    // The shaft: the player light 10 under it, and its wind lifts him into the wind action.
    Put(0, 200.0f, 30.0f, 0.0f);
    PlayerVelocityOf(PlayerVelocityWorks[0])->velocity.y = 2.5f;
    bool windAction = false;  // the hunter's wind request (forced action 8)
    float highest = 0.0f;
    for (int i = 0; i < 90; ++i) {
        Frames(1);
        windAction = windAction || ((PlayerTaskWorks[0]->flags & PlayerStatusForced) && PlayerTaskWorks[0]->subMode == PlayerForceWind);
        highest = std::max(highest, PlayerTaskWorks[0]->position.y);
        if (i == 2) {
            EXPECT_EQ(LightPlayer[0], 10) << "the light under the shaft";
        }
    }
    EXPECT_TRUE(windAction) << "rising fast in the column: the wind action";
    EXPECT_GT(highest, 60.0f) << "lifted";

    // Out of the wind: the request dropped, down on the floor again.
    PlayerTaskWorks[0]->flags &= static_cast<std::uint16_t>(~PlayerStatusForced);
    PlayerTaskWorks[0]->subMode = 0;
    // The burrow: digging in, the fade, the move to the ledge, the clock back.
    Put(0, s16::WarpX, 2.0f, s16::WarpZ);
    ASSERT_TRUE(FramesUntil([] { return !Named("WARP").empty(); }, 60));
    Frames(10);
    Task* warp = Named("WARP").front();
    EXPECT_EQ(ClockStopped, 0);
    ASSERT_TRUE(FramesUntil(
        [warp] {
            PlayerTaskWorks[0]->mode = 65;
            PlayerCharacterWorks[0]->motion.frame = 12.0f;
            return GorrackWarpTimer(warp) > 0;
        },
        60))
        << "the trip starts";
    EXPECT_EQ(ClockStopped, 1);
    EXPECT_EQ(PauseForbidden, 1);
    ASSERT_TRUE(FramesUntil([warp] { return GorrackWarpTimer(warp) >= 75; }, 120));
    EXPECT_NEAR(PlayerTaskWorks[0]->position.x, s16::WarpToX, 3.0f);
    EXPECT_NEAR(PlayerTaskWorks[0]->position.y, s16::WarpToY, 3.0f);
    ASSERT_TRUE(FramesUntil([warp] { return GorrackWarpTimer(warp) == 0; }, 60));
    EXPECT_EQ(ClockStopped, 0);
    EXPECT_EQ(PauseForbidden, 0);
    EXPECT_GT(PlayerTaskWorks[0]->position.y, 600.0f) << "on the ledge";
    Frames(5);
    EXPECT_EQ(LandBlockMask[0], 0x1400u) << "the upper half's mask";
    EXPECT_EQ(LightPlayer[0], 0) << "the light back above 600";
    EXPECT_TRUE(Named("WARP").empty()) << "the floor's hole leaves with the lower half";
}

TEST_F(HeadlessStage16Run, TwoPlayersOneInEachHalfKeepBothHalvesAlive) {
    TwoPlayerMode = 1;
    SplitScreen = 1;
    PlayerCharacter[1] = 5;
    ASSERT_NO_FATAL_FAILURE(Enter(true));
    ASSERT_TRUE(FramesUntil([] { return PlayerTaskWorks[1] != nullptr; }, 60));
    Put(0, s16::BoxX, 2.0f, s16::BoxZ + 40.0f);
    Put(1, s16::LedgeBoxX, s16::LedgeY + 2.0f, s16::LedgeBoxZ + 40.0f);
    for (int i = 0; i < 600; ++i) {
        Frames(1);
        // The script holds each in its half.
        if (PlayerTaskWorks[1]->position.y < 600.0f) Put(1, s16::LedgeBoxX, s16::LedgeY + 2.0f, s16::LedgeBoxZ + 40.0f);
        if (PlayerTaskWorks[0]->position.y > 590.0f) Put(0, s16::BoxX, 2.0f, s16::BoxZ + 40.0f);
    }
    EXPECT_EQ(LandBlockMask[0], 0x1Eu);
    EXPECT_EQ(LandBlockMask[1], 0x1400u);
    EXPECT_NE(NearestNamed("BOX", s16::BoxX, s16::BoxZ), nullptr) << "the floor's box";
    EXPECT_NE(NearestNamed("BOX", s16::LedgeBoxX, s16::LedgeBoxZ), nullptr) << "the ledge's box";
    EXPECT_EQ(Named("BOX").size(), 2u);
}

TEST_F(HeadlessStage16Run, ThePictureShowsTheHunterOnTheFloorUnderTheColumnsGlow) {
    ASSERT_NO_FATAL_FAILURE(Enter(false));
    Put(0, 120.0f, 2.0f, 0.0f);
    Frames(20);
    int w = 0, h = 0;
    odytest::DrawRecording recording;
    const std::vector<unsigned char> px = Picture("stage16.png", &w, &h);
    ASSERT_FALSE(px.empty());
    // The lives icon: the hunter's own picture, loaded by its name, shows his
    // red, not a blank white block beside the lives count.
    std::vector<huddraw::DrawRecord> icons;
    for (const huddraw::DrawRecord& r : huddraw::DrawLog)
        if (r.kind == huddraw::DrawKind::Icon && r.list == huddraw::DrawList::LifeIcon) icons.push_back(r);
    ASSERT_EQ(icons.size(), 1u);
    const KwTexList* iconList = huddraw::HudLifeIconList(PlayerCharacterWorks[0]->modelKind);
    ASSERT_NE(iconList, nullptr);
    ASSERT_EQ(iconList->count, 1u);
    EXPECT_NE(iconList->textures[0].memEntry, nullptr) << iconList->textures[0].name;
    {
        // Layout units (640 x 480, centred on a wider picture) to picture pixels.
        const float scale = static_cast<float>(h) / 480.0f;
        const auto pictureX = [&](float x) { return static_cast<int>((x - 320.0f) * scale + static_cast<float>(w) / 2.0f); };
        const auto pictureY = [&](float y) { return static_cast<int>(y * scale); };
        const huddraw::DrawRecord& r = icons[0];
        int white = 0, red = 0, area = 0;
        for (int y = pictureY(r.y0 + 4.0f); y < pictureY(r.y1 - 4.0f); ++y)
            for (int x = pictureX(r.x0 + 4.0f); x < pictureX(r.x1 - 4.0f); ++x) {
                if (x < 0 || y < 0 || x >= w || y >= h) continue;
                const unsigned char* p = &px[3 * (static_cast<std::size_t>(y) * w + x)];
                ++area;
                white += p[0] > 235 && p[1] > 235 && p[2] > 235;
                red += p[0] > 150 && p[1] < 100 && p[2] < 100;
            }
        ASSERT_GT(area, 100) << "the icon on the picture";
        EXPECT_LT(white, area / 10) << "a blank white block";
        EXPECT_GT(red, area / 2) << "the hunter's red";
    }
    // The glow: the sand seen through the column, lightened toward blue-white
    // (the plain sand is far less blue, the sky far less red).
    int glow = 0, sand = 0, dark = 0;
    for (int i = 0; i < w * h; ++i) {
        const int r = px[3 * i], g = px[3 * i + 1], b = px[3 * i + 2];
        if (r > 180 && g > 150 && b > 150 && r < 250) ++glow;
        if (r > 170 && r > b + 40 && g > 110) ++sand;
        if (r < 70 && g < 70 && b < 70) ++dark;
    }
    EXPECT_GT(glow, w * h / 20) << "the columns' glow";
    EXPECT_GT(sand, w * h / 10) << "the canyon floor";
    EXPECT_GT(dark, w * h / 500) << "the hunter";
}

} // namespace
} // namespace headlessstage16
