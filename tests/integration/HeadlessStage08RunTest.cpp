// The real start-up enters stage 08, the vault, from the sample tree with a
// treasure hunter as player 1 and plays a scripted round: the hunt's tables
// and the stage's two fog records are in, the fog manager comes with the
// hook; a wall switch changes the blinking group, the hunter digs into a safe
// of that group, walks off and scores; he touches the laser, rides the
// sliding container, bursts a tank in two blows, rises in the wind lift and
// steps into the fog box. On the GL device the picture shows him on the
// lower floor with the far safes' cards in the hall.
#include "src/OBJECT/Object.h"
#include "src/Camera/Camera.h"
#include "src/OBJECT/FogTask.h"
#include "src/OBJECT/StageHuntObjects.h"
#include "src/c_colli/Collision.h"
#include "src/figure/grumbols/Grumbols.h"
#include "src/land/Land.h"
#include "src/main_gc/Game.h"
#include "src/misc/GameGlobals.h"
#include "src/player/Player.h"
#include "src/player/PlayerCore.h"
#include "src/score/Score.h"
#include "src/stg08_Vaultrin/Stage08.h"
#include "src/task/Task.h"
#include "tests/support/HeadlessGame.h"
#include "tools/mksample/Stage08Files.h"

#include <stb/stb_image.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace headlessstage08 {
namespace {

namespace s8 = mksample::stage08;

std::vector<Task*> Named(const char* name) {
    std::vector<Task*> out;
    Task* head = TaskLevelHeads[2];
    for (Task* t = head; t; t = t->next == head ? nullptr : t->next)
        if (!TaskIsDying(t) && t->name && std::string(t->name) == name) out.push_back(t);
    return out;
}

// The placed object of a row nearest the point (null when none is spawned).
Task* NearestNamed(const char* name, float x, float y, float z) {
    Task* best = nullptr;
    float bestD = 1e30f;
    for (Task* t : Named(name)) {
        const float dx = t->work->position.x - x, dy = t->work->position.y - y, dz = t->work->position.z - z;
        const float d = dx * dx + dy * dy + dz * dz;
        if (d < bestD) {
            bestD = d;
            best = t;
        }
    }
    return best;
}

class HeadlessStage08Run : public odytest::HeadlessGame {
protected:
    void TearDown() override {
        HeadlessGame::TearDown();
        // The run ends inside the stage: its hooks are not taken back by its end.
        StageHooks = {};
        HudVisible = 1;
        PauseForbidden = 0;
    }
    void Frames(int n) { FramesUntil([] { return false; }, n); }
    static void Put(float x, float y, float z) {
        PlayerSetPosition(0, x, y, z);
        if (VelocityWork* v = PlayerVelocityWorks[0]) PlayerVelocityOf(v)->velocity = {0, 0, 0};
        if (CharacterWork* cw = PlayerCharacterWorks[0]) cw->localVelocity = {0, 0, 0};
    }
    void EnterAsHunter(bool nullDevice) {
        // The safe group is kept from one entry to the next in a play: each
        // run here is a first entry.
        VaultrinActiveGroup = 0;
        HeadlessControls controls;
        controls.stage = 8;
        controls.nullDevice = nullDevice;
        ASSERT_NO_FATAL_FAILURE(Start(controls));
        SetPlayer1Character(4);
        ASSERT_TRUE(FramesUntil([] { return GameState == StatePlay && PlayerTaskWorks[0]; }, 600));
        ASSERT_EQ(CurrentModuleRecord, &Stage08Record);
        ASSERT_EQ(PlayerCharacterWorks[0]->characterId, 4);
    }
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
    odytest::ScopedCwd cwd_{odytest::SampleRoot()};
};

TEST_F(HeadlessStage08Run, TheHunterSwitchesOpensASafeAndPlaysTheVaultsObjects) {
    ASSERT_NO_FATAL_FAILURE(EnterAsHunter(true));
    ASSERT_NE(CurrentHintTable, nullptr);
    EXPECT_EQ(StagePathTable.count, VaultrinHuntPathCount);
    ASSERT_NE(CurrentHintFile, nullptr) << "eh0008";
    ASSERT_NE(LandCurrentTable, nullptr);
    ASSERT_NE(VaultrinBgTask, nullptr);
    EXPECT_GT(VaultrinFogB.farZ, 0.0f) << "stg08_fogB.bin";
    EXPECT_LT(VaultrinFogB.farZ, VaultrinFogA.farZ);
    Frames(2);
    ASSERT_NE(FogManagerTask, nullptr) << "made by the hook";
    EXPECT_EQ(FogCurrent.a, &VaultrinFogA);
    EXPECT_EQ(VaultrinActiveGroup, 0);
    const std::uint32_t scoreAtStart = Score;

    // Switch 2 makes group 1 the blinking group.
    Put(s8::SwitchX[1] + 60.0f, 2.0f, s8::SwitchZ);
    Frames(10);
    Put(s8::SwitchX[1], 25.0f, s8::SwitchZ);
    ASSERT_TRUE(FramesUntil([] { return VaultrinActiveGroup == 1; }, 120)) << "switch 2 pressed";
    EXPECT_EQ(SwitchTable[1] & 1, 0) << "switch 1 released";

    // The group 1 safe blinks now; the hunter digs into it.
    const float sx = s8::SafeX[1], sz = s8::SafeZ;
    Put(sx, 2.0f, sz + 30.0f);
    Task* safe = nullptr;
    ASSERT_TRUE(FramesUntil(
        [&] {
            safe = NearestNamed("CASHBOX", sx, 0.0f, sz);
            return safe && std::fabs(safe->work->position.x - sx) < 1.0f && safe->work->subMode == 1;
        },
        60))
        << "respawned blinking";
    ASSERT_TRUE(FramesUntil(
        [&] {
            // The hunter into the wall, as his dig leaves him.
            Put(sx, 14.0f, sz - 20.0f);
            PlayerTaskWorks[0]->mode = 62;
            static_cast<GrumbolsWork*>(PlayerCharacterWorks[0])->digDepth = -12.0f;
            return safe->work->mode != CashboxClosed;
        },
        60))
        << "the dig opens it";
    PlayerTaskWorks[0]->mode = 0;
    Put(sx, 2.0f, sz + 25.0f);
    ASSERT_TRUE(FramesUntil([&] { return safe->work->mode == CashboxOpen; }, 200)) << "dial, door, halves";
    EXPECT_EQ(Score, scoreAtStart) << "not while he stands by it";
    Put(sx, 2.0f, sz + 150.0f);
    ASSERT_TRUE(FramesUntil([&] { return Score == scoreAtStart + 20; }, 30)) << "he walked off: 20 points";
    Frames(2);
    EXPECT_EQ(NearestNamed("CASHBOX", sx, 0.0f, sz) == nullptr ||
                  NearestNamed("CASHBOX", sx, 0.0f, sz)->work->position.x != sx,
              true)
        << "gone for good";

    // The laser: the beam near him carries its collision child; a touch flashes.
    Put(s8::LazerX + 80.0f, 2.0f, s8::LazerZ);
    ASSERT_TRUE(FramesUntil([] { return !Named("LAZER").empty(); }, 30));
    Task* laser = Named("LAZER").front();
    ASSERT_NE(LazerWorkOf(laser), nullptr);
    ASSERT_TRUE(FramesUntil(
        [laser] {
            const LazerWork* l = LazerWorkOf(laser);
            Put(l->centre.x, l->centre.y - 6.0f, l->centre.z);
            return laser->work->id > 0;
        },
        90))
        << "touched: sparks counter";
    EXPECT_NE(LazerWorkOf(laser)->child, nullptr);
    Put(s8::LazerX + 150.0f, 2.0f, s8::LazerZ + 150.0f);
    ASSERT_TRUE(FramesUntil([laser] { return LazerWorkOf(laser)->child == nullptr; }, 10)) << "child dropped far away";

    // The container carries him along its rail.
    Put(s8::ContX, s8::ContY + 2.0f, s8::ContZ);
    ASSERT_TRUE(FramesUntil([] { return !Named("CONT").empty(); }, 30));
    Task* cont = NearestNamed("CONT", s8::ContX, s8::ContY, s8::ContZ);
    const ContWork* c = ContWorkOf(cont);
    ASSERT_NE(c, nullptr);
    Put(s8::ContX + c->offset.x, s8::ContY - 1.5f, s8::ContZ);  // on its top (28)
    Frames(5);
    const float contFrom = c->offset.x;
    const float riderFrom = PlayerTaskWorks[0]->position.x;
    // It swings to and fro on its rail and rests 30 frames at each end: where
    // it is depends on how long the program has run, so the farthest it gets
    // from the start over a rest and a stretch of travel is what counts.
    float farthest = 0.0f;
    for (int f = 0; f < 80; ++f) {
        Frames(1);
        farthest = std::max(farthest, std::fabs(c->offset.x - contFrom));
    }
    EXPECT_GT(farthest, 10.0f) << "the container slides";
    EXPECT_GT(PlayerTaskWorks[0]->position.y, s8::ContY - 10.0f) << "on top of it";
    EXPECT_EQ(PlayerCharacterWorks[0]->groundObject, cont) << "standing on it";
    EXPECT_NEAR(PlayerTaskWorks[0]->position.x - riderFrom, c->offset.x - contFrom, 3.0f) << "carried along";

    // The tank: the first blow cracks it, a second one some frames later
    // bursts it for 20 points.
    Put(s8::TankX - 60.0f, 2.0f, s8::TankZ);
    ASSERT_TRUE(FramesUntil([] { return !Named("TANK").empty(); }, 30));
    Task* tank = NearestNamed("TANK", s8::TankX, 0.0f, s8::TankZ);
    const std::uint32_t scoreBeforeTank = Score;
    const auto blow = [&] {
        Put(s8::TankX - 18.0f, 0.2f, s8::TankZ);
        Frames(6);  // landed beside it
        FramesUntil(
            [] {
                PlayerTaskWorks[0]->mode = 72;  // his punch
                return false;
            },
            3);
        PlayerTaskWorks[0]->mode = 0;
        Put(s8::TankX - 200.0f, 2.0f, s8::TankZ);
        Frames(8);
    };
    blow();
    ASSERT_EQ(NearestNamed("TANK", s8::TankX, 0.0f, s8::TankZ), tank);
    EXPECT_EQ(tank->work->subMode, 1) << "cracked by the first blow";
    EXPECT_EQ(Score, scoreBeforeTank);
    blow();
    EXPECT_EQ(Score, scoreBeforeTank + 20) << "burst by the second";
    const Task* left = NearestNamed("TANK", s8::TankX, 0.0f, s8::TankZ);
    EXPECT_TRUE(!left || std::fabs(left->work->position.x - s8::TankX) > 1.0f) << "gone";

    // The wind lift raises him.
    Put(s8::WindX, 2.0f, s8::WindZ);
    float highest = 0.0f;
    for (int i = 0; i < 60; ++i) {
        Frames(1);
        highest = std::max(highest, PlayerTaskWorks[0]->position.y);
    }
    EXPECT_GT(highest, 15.0f) << "lifted";

    // The fog box switches the background to fog record B.
    Put(s8::FogX, s8::FogY - 20.0f, s8::FogZ);
    ASSERT_TRUE(FramesUntil([] { return FogCurrent.a == &VaultrinFogB; }, 30)) << "fog B inside the box";
    Put(0.0f, 2.0f, 0.0f);
    ASSERT_TRUE(FramesUntil([] { return FogCurrent.a == &VaultrinFogA; }, 30)) << "fog A outside";

    // The money fountain throws banknotes.
    Put(s8::MoneyX - 60.0f, 2.0f, s8::MoneyZ);
    ASSERT_TRUE(FramesUntil([] { return VaultrinPaperManager != nullptr && VaultrinPaperHead() != nullptr; }, 60))
        << "the fountain throws notes";
}

TEST_F(HeadlessStage08Run, FromTheLowerFloorTheFarSafesShowAsCards) {
    ASSERT_NO_FATAL_FAILURE(EnterAsHunter(false));
    // He walks past the far safes of the lower hall, then back: they leave
    // their cards in the stage's table.
    Put(0.0f, s8::LowerY + 2.0f, 1400.0f);
    ASSERT_TRUE(FramesUntil([] { return Named("CASHBOX").size() >= 2; }, 60));
    Put(0.0f, s8::LowerY + 2.0f, 1000.0f);
    ASSERT_TRUE(FramesUntil([] { return VaultrinCards.count >= 2; }, 60)) << "cards of the safes out of range";
    // He stands in the lower hall, the camera behind him looking on to the far safes.
    Put(0.0f, s8::LowerY + 2.0f, 1150.0f);
    PlayerSetRotation(0, 0, 0x4000, 0);
    Frames(40);
    ASSERT_NE(CameraViews[0], nullptr);
    ASSERT_LE(CameraViews[0]->pos.y, VaultrinFloorY) << "the camera on the lower floor";
    int w = 0, h = 0;
    const std::vector<unsigned char> px = Picture("stage08_cards.png", &w, &h);
    ASSERT_FALSE(px.empty());
    // The far blue safe's card shows on the left below the HUD, and the hunter
    // (gold) in the middle.
    int cardPixels = 0, hunterPixels = 0;
    for (int y = 100; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const unsigned char* p = &px[3 * (y * w + x)];
            if (p[2] > 150 && p[0] < 100 && p[1] < 150 && x < w / 4) ++cardPixels;
            if (p[0] > 150 && p[1] > 110 && p[2] < 90 && x > w / 4 && x < 3 * w / 4) ++hunterPixels;
        }
    EXPECT_GT(cardPixels, 300) << "the card shows";
    EXPECT_GT(hunterPixels, 300) << "the hunter shows";
}

} // namespace
} // namespace headlessstage08
