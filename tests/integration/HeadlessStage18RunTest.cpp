// The real start-up enters stage 18, the lagoon, from the sample tree with a
// treasure hunter as player 1 and plays a scripted round: the hunt's tables
// are in, the far background rises on the first update and the fog manager
// on the second; the hunter crosses the shore, the terrace and the deep basin
// (the block mask and the water height follow the camera, and under the deep
// water the fog and the flecks come on); an updraft lifts him, a side wind
// pushes him along, and digging into the warp hole takes him to the terrace
// through the fade. On the GL device the pictures show the hunter by the sea
// basin's sheet seen from above, and the deep basin's floor under its water.
#include "src/OBJECT/Object.h"
#include "src/Camera/Camera.h"
#include "src/OBJECT/FogTask.h"
#include "src/OBJECT/StageHuntObjects.h"
#include "src/figure/grumbols/Grumbols.h"
#include "src/land/Land.h"
#include "src/main_gc/Game.h"
#include "src/misc/GameGlobals.h"
#include "src/misc/Misc.h"
#include "src/player/Player.h"
#include "src/player/PlayerCore.h"
#include "src/score/Score.h"
#include "src/stg18_Saltmere/SaltmereObjects.h"
#include "src/stg18_Saltmere/Stage18.h"
#include "src/OBJECT/ObjectPhysics.h"
#include "src/stg46_Saltmere2P/Butterfly.h"
#include "src/task/Task.h"
#include "tests/support/HeadlessGame.h"
#include "tools/mksample/Stage18Files.h"

#include <stb/stb_image.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace headlessstage18 {
namespace {

namespace s18 = mksample::stage18;

std::vector<Task*> Named(const char* name) {
    std::vector<Task*> out;
    Task* head = TaskLevelHeads[2];
    for (Task* t = head; t; t = t->next == head ? nullptr : t->next)
        if (!TaskIsDying(t) && t->name && std::string(t->name) == name) out.push_back(t);
    return out;
}

class HeadlessStage18Run : public odytest::HeadlessGame {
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
        HeadlessControls controls;
        controls.stage = 18;
        controls.nullDevice = nullDevice;
        ASSERT_NO_FATAL_FAILURE(Start(controls));
        SetPlayer1Character(4);
        ASSERT_TRUE(FramesUntil([] { return GameState == StatePlay && PlayerTaskWorks[0]; }, 600));
        ASSERT_EQ(CurrentModuleRecord, &Stage18Record);
        ASSERT_EQ(PlayerCharacterWorks[0]->characterId, 4);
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
    // The ferry waiting at A, or null.
    static Task* Ferry() {
        for (Task* t : Named("KAME"))
            if (KameIsFerry(t)) return t;
        return nullptr;
    }
    // The hunter steps onto the ferry's back at A, is lifted onto the shell,
    // settles and rides to B through the fade. Checks the block mask of B's
    // area on the first frame after the move.
    void RideTheFerryToB() {
        ASSERT_TRUE(FramesUntil([] { return Ferry() && KameMode(Ferry()) == 5; }, 120)) << "the ferry waits at A";
        Task* kame = Ferry();
        EXPECT_EQ(kame->work->objectClass, 25);
        Put(KamePointA.x, KamePointA.y + 26.0f, KamePointA.z);
        ASSERT_TRUE(FramesUntil([kame] { return KameSubState(kame) == 1; }, 120)) << "landed on the back: the jump";
        ASSERT_TRUE(FramesUntil([kame] { return KameSubState(kame) >= 2; }, 120)) << "settled on the shell";
        // The player core's riding action, as the button starts it.
        ASSERT_TRUE(FramesUntil(
            [kame] {
                PlayerTaskWorks[0]->mode = 86;
                return KameMode(kame) == 6;
            },
            10));
        EXPECT_EQ(HudVisible, 0);
        EXPECT_EQ(PauseForbidden, 1);
        ASSERT_TRUE(FramesUntil([kame] { return KameRideCounter(kame) == KameRideMoveFrame; }, 120));
        EXPECT_EQ(FadeLevel(), 0xFF) << "moved under full black";
        EXPECT_NEAR(kame->work->position.z, KamePointB.z, 1.0f);
        EXPECT_NE(LandBlockMask[0], SaltmereAreaOutlet) << "B's area is drawn on the first frame after the move";
        EXPECT_EQ(LandBlockMask[0], SaltmereAreaAt(PlayerTaskWorks[0]->position.x, PlayerTaskWorks[0]->position.y - 10.0f,
                                                   PlayerTaskWorks[0]->position.z + 50.0f));
        ASSERT_TRUE(FramesUntil([kame] { return KameMode(kame) == 7; }, 120)) << "waits at B";
        EXPECT_EQ(HudVisible, 1);
        EXPECT_EQ(PauseForbidden, 0);
        EXPECT_NEAR(PlayerTaskWorks[0]->position.x, KamePointB.x, 25.0f);
        EXPECT_NEAR(PlayerTaskWorks[0]->position.z, KamePointB.z, 25.0f);
    }
    odytest::ScopedCwd cwd_{odytest::SampleRoot()};
};

TEST_F(HeadlessStage18Run, TheHunterCrossesTheAreasRidesTheWindsAndDigsIntoTheWarp) {
    ASSERT_NO_FATAL_FAILURE(EnterAsHunter(true));
    // The hunt's tables and texts, the land with the mask the clip task keeps.
    ASSERT_NE(CurrentHintTable, nullptr);
    EXPECT_EQ(StagePathTable.count, SaltmereHuntPathCount);
    ASSERT_NE(CurrentHintFile, nullptr) << "eh0018";
    ASSERT_NE(LandCurrentTable, nullptr);
    EXPECT_EQ(LandBlocks.present, 1);
    ASSERT_NE(SaltmereBgTask, nullptr);
    ASSERT_NE(SaltmereDebrisTask, nullptr);
    Frames(2);
    EXPECT_NE(SaltmereBg2Task, nullptr) << "made by the first update of the hook";
    EXPECT_NE(FogManagerTask, nullptr) << "kept alive from the second";

    // Three areas: the shore, the terrace, the deep basin.
    Put(0.0f, 2.0f, 0.0f);
    ASSERT_TRUE(FramesUntil([] { return LandBlockMask[0] == SaltmereAreaOutlet; }, 120));
    EXPECT_EQ(SaltmereWaterLevel(0), 0.0f);
    EXPECT_EQ(SaltmereDebrisTask->work->mode, 1) << "above water: no flecks";
    Put(500.0f, s18::TerraceY + 2.0f, 1000.0f);
    ASSERT_TRUE(FramesUntil([] { return LandBlockMask[0] == SaltmereAreaTerrace; }, 120));
    EXPECT_EQ(SaltmereWaterLevel(0), 180.0f);
    Put(-100.0f, s18::DeepY + 2.0f, 700.0f);
    ASSERT_TRUE(FramesUntil([] { return LandBlockMask[0] == SaltmereAreaDeep; }, 120));
    ASSERT_TRUE(FramesUntil([] { return SaltmereDebrisTask && SaltmereDebrisTask->work->mode == 0; }, 120))
        << "the camera under the deep water: the flecks";
    EXPECT_EQ(FogCurrent.a, &SaltmereFog) << "and the stage's fog";

    // The side wind blows the hunter toward -x.
    Put(s18::SideX - 40.0f, s18::SideY - 35.0f, s18::SideZ);
    Frames(1);
    const float startX = PlayerTaskWorks[0]->position.x;
    Frames(40);
    EXPECT_LT(PlayerTaskWorks[0]->position.x, startX - 5.0f) << "pushed along the wind";

    // The updraft on the shore lifts him.
    Put(s18::WindX, s18::ShoreY + 2.0f, s18::WindZ);
    float highest = 0.0f;
    for (int i = 0; i < 90; ++i) {
        Frames(1);
        highest = std::max(highest, PlayerTaskWorks[0]->position.y);
    }
    EXPECT_GT(highest, s18::ShoreY + 30.0f) << "lifted";

    // Digging into the warp hole: the fade, the move, the fade back.
    Put(s18::WarpX, s18::ShoreY, s18::WarpZ);
    ASSERT_TRUE(FramesUntil([] { return !Named("WARP").empty(); }, 60));
    Task* warp = Named("WARP").front();
    ASSERT_TRUE(FramesUntil(
        [] {
            // The hunter down in the ground, as his dig leaves him.
            PlayerTaskWorks[0]->mode = 65;
            static_cast<GrumbolsWork*>(PlayerCharacterWorks[0])->digDepth = -12.0f;
            return HudVisible == 0;
        },
        60))
        << "the warp starts";
    EXPECT_GT(WarpCounter(warp), 0);
    ASSERT_TRUE(FramesUntil([warp] { return WarpCounter(warp) >= 76; }, 120));
    EXPECT_NEAR(PlayerTaskWorks[0]->position.x, s18::WarpToX, 3.0f);
    EXPECT_NEAR(PlayerTaskWorks[0]->position.z, s18::WarpToZ, 3.0f);
    ASSERT_TRUE(FramesUntil([warp] { return WarpCounter(warp) == 0; }, 60));
    EXPECT_EQ(HudVisible, 1);
    EXPECT_EQ(PauseForbidden, 0);
    EXPECT_NEAR(PlayerTaskWorks[0]->position.x, s18::WarpToX, 20.0f) << "landed at the destination";
}

TEST_F(HeadlessStage18Run, TheHunterRidesTheFerryBreaksCratesAndPotsAndMeetsTheLagoonsLife) {
    ASSERT_NO_FATAL_FAILURE(EnterAsHunter(true));
    Frames(2);
    // Every creature and piece of the sample is placed from the set file.
    for (const char* row : {"KAME", "FISH", "BUTTERFLY", "SMCONT", "TSUBO", "MINITSUBO", "POOL", "CANOE", "PALM", "CHIN",
                            "CHIN2", "CHIN3", "SHELF", "STAKE", "SASA", "FLOWER", "LEAF", "PLANT2", "PLANT3"})
        EXPECT_FALSE(Named(row).empty()) << row;
    ASSERT_NO_FATAL_FAILURE(RideTheFerryToB());
    Frames(30);

    // Back on the shore: the bottom crate of the stack breaks to his attack and
    // the two above come down a level each.
    Put(s18::CrateX - 40.0f, s18::ShoreY + 2.0f, s18::CrateZ);
    ASSERT_TRUE(FramesUntil([] { return Named("SMCONT").size() == 3; }, 60)) << "the stack is back in range";
    std::vector<Task*> crates = Named("SMCONT");
    std::sort(crates.begin(), crates.end(), [](Task* a, Task* b) { return a->work->position.y < b->work->position.y; });
    const float topWas = crates[2]->work->position.y;
    const std::uint32_t scoreWas = Score;
    Put(s18::CrateX - 9.0f, s18::ShoreY + 2.0f, s18::CrateZ);
    ASSERT_TRUE(FramesUntil(
        [&] {
            PlayerTaskWorks[0]->mode = 72;
            return Named("SMCONT").size() == 2;
        },
        60))
        << "the bottom crate broke";
    // He steps back at once, before his swing reaches the crate coming down.
    PlayerTaskWorks[0]->mode = 0;
    Put(s18::CrateX - 60.0f, s18::ShoreY + 2.0f, s18::CrateZ);
    EXPECT_EQ(Score, scoreWas + 20);
    Frames(90);
    EXPECT_NEAR(crates[2]->work->position.y, topWas - 20.0f, 0.5f) << "the top crate came down a level";

    // The large pot breaks to the hunter's attack and stays broken.
    Task* pot = Named("TSUBO").front();
    Put(s18::TsuboX - 12.0f, s18::ShoreY + 2.0f, s18::TsuboZ);
    ASSERT_TRUE(FramesUntil(
        [pot] {
            PlayerTaskWorks[0]->mode = 72;
            return pot->work->mode == 1;
        },
        60))
        << "smashed";
    ASSERT_NE(pot->setStatus, nullptr);
    EXPECT_EQ(pot->setStatus->state, 1);

    // He carries the small pot: its first pick-up is spent.
    Task* small = Named("MINITSUBO").front();
    Put(s18::MiniTsuboX - 6.0f, s18::ShoreY + 2.0f, s18::MiniTsuboZ);
    Frames(5);
    PlayerCharacterWorks[0]->heldObject = small;
    small->work->flags |= 0x8000;
    Frames(3);
    ASSERT_NE(small->setStatus, nullptr);
    EXPECT_EQ(small->setStatus->state, 1);
    PlayerCharacterWorks[0]->heldObject = nullptr;
    small->work->flags &= ~0x8000;

    // He runs through the bush: it rustles.
    Task* bush = Named("SASA").front();
    Put(s18::BushX - 6.0f, s18::ShoreY + 1.0f, s18::BushZ);
    Frames(10);
    ASSERT_TRUE(FramesUntil(
        [bush] {
            // Running along +x through it.
            TaskWork* p = PlayerTaskWorks[0];
            p->flags |= 1;
            p->rotation[1] = 0;
            PlayerVelocityOf(PlayerVelocityWorks[0])->velocity = {1.0f, 0.0f, 0.0f};
            PlayerCharacterWorks[0]->localVelocity = {1.0f, 0.0f, 0.0f};
            return bush->work->timer != 0;
        },
        30))
        << "rustles";

    // He dives into the fish school: the fish dart away.
    Task* school = Named("FISH").front();
    Put(s18::FishX, s18::FishY, s18::FishZ);
    ASSERT_TRUE(FramesUntil(
        [&] {
            int count = 0, active = 0;
            const FishRecord* fish = FishRecordsOf(school, &count, &active);
            for (int i = 0; fish && i < active; ++i) {
                const KwVector& v = fish[i].velocity;
                if (v.x * v.x + v.y * v.y + v.z * v.z > 0.3f) return true;
            }
            return false;
        },
        400))
        << "a fish flees";
    // The butterflies fly over their point.
    Task* swarm = Named("BUTTERFLY").front();
    ASSERT_NE(ButterflyListHead(swarm), nullptr);
    EXPECT_GT(ButterflyListHead(swarm)->position.y, swarm->work->position.y);
}

// On the GL device: the hunter on the shore by the sea basin's animated sheet,
// then the deep basin's floor seen from under its water.
TEST_F(HeadlessStage18Run, ThePicturesShowTheHunterByTheSheetAndTheFloorUnderWater) {
    ASSERT_NO_FATAL_FAILURE(EnterAsHunter(false));
    // Walked in from the north: the camera trails behind him and looks south,
    // over the basin's sheet.
    Put(200.0f, 2.0f, 420.0f);
    Frames(60);
    Put(200.0f, 2.0f, 70.0f);
    Frames(60);
    int w = 0, h = 0;
    std::vector<unsigned char> above = Picture("stage18_above.png", &w, &h);
    ASSERT_FALSE(above.empty());
    const auto count = [&](const std::vector<unsigned char>& pic, int y0, int y1, auto&& test) {
        int n = 0;
        for (int y = y0; y < y1; y += 4)
            for (int x = 0; x < w; x += 4)
                if (test(pic.data() + 3 * (y * w + x))) ++n;
        return n;
    };
    const int cells = (w / 4) * (h / 4);
    const int sand = count(above, 0, h, [](const unsigned char* p) {
        return p[0] > 170 && p[1] > 150 && p[2] > 100 && p[2] < 190;
    });
    const int hunter = count(above, 0, h, [](const unsigned char* p) {
        return p[0] > 120 && p[1] > 90 && p[2] < 70;
    });
    const int water = count(above, 0, h, [](const unsigned char* p) { return p[2] > p[0] + 60 && p[2] > 120; });
    EXPECT_GT(sand, cells / 10) << "the shore round the basin";
    EXPECT_GT(hunter, 20) << "the hunter";
    EXPECT_GT(water, cells / 10) << "the basin's animated sheet seen from above";

    Put(-100.0f, s18::DeepY + 2.0f, 700.0f);
    ASSERT_TRUE(FramesUntil([] { return SaltmereDebrisTask && SaltmereDebrisTask->work->mode == 0; }, 200));
    // The camera catches up with him.
    ASSERT_TRUE(FramesUntil(
        [] {
            const CameraView* v = CameraViews[0];
            const TaskWork* p = PlayerTaskWorks[0];
            const float dx = v->pos.x - p->position.x, dz = v->pos.z - p->position.z;
            return dx * dx + dz * dz < 80.0f * 80.0f;
        },
        600));
    Frames(30);
    EXPECT_NEAR(PlayerTaskWorks[0]->position.y, s18::DeepY, 3.0f) << "standing on the deep basin's floor";
    std::vector<unsigned char> below = Picture("stage18_below.png", &w, &h);
    ASSERT_FALSE(below.empty());
    const int floor = count(below, h / 2, h, [](const unsigned char* p) { return p[2] > p[0] + 30 && p[2] > 90; });
    EXPECT_GT(floor, cells / 4) << "the deep basin's floor in the underwater blue";
}

// On the GL device: the ferry turtle at B with the hunter on its back.
TEST_F(HeadlessStage18Run, ThePictureShowsTheTurtleWithTheHunterOnItsBackAtB) {
    ASSERT_NO_FATAL_FAILURE(EnterAsHunter(false));
    Frames(2);
    ASSERT_NO_FATAL_FAILURE(RideTheFerryToB());
    Frames(20);
    int w = 0, h = 0;
    std::vector<unsigned char> pic = Picture("stage18_ferry.png", &w, &h);
    ASSERT_FALSE(pic.empty());
    int shell = 0, hunter = 0;
    for (int y = 0; y < h; y += 2)
        for (int x = 0; x < w; x += 2) {
            const unsigned char* p = pic.data() + 3 * (y * w + x);
            // The shell's green-brown, and the hunter's warm body.
            if (p[1] > p[0] + 10 && p[1] > p[2] + 30 && p[1] > 60 && p[1] < 160) ++shell;
            if (p[0] > 120 && p[1] > 90 && p[2] < 70) ++hunter;
        }
    EXPECT_GT(shell, 40) << "the turtle";
    EXPECT_GT(hunter, 10) << "the hunter on its back";
}

} // namespace
} // namespace headlessstage18
