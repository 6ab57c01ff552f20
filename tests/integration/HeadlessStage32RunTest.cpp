// The real start-up enters stage 32, the hunt in space, from the sample tree
// with a treasure hunter as player 1 and plays a scripted round: the hunt's
// tables and hint texts are in and the hunt chooses its three targets;
// meteors fall round the camera and fireballs strike the land near him, never
// more than four and three at once; climbing onto the high platform switches
// the land's bands; he kicks the big meteor into the meteor gate, which
// opens; he breaks the wooden container and takes a piece. On the GL device
// the picture shows him on the land with the valley's animated glow beyond
// it and the container's silhouette on the ground under it.
#include "src/OBJECT/Object.h"
#include "src/Camera/Camera.h"
#include "src/figure/grumbols/Grumbols.h"
#include "src/figure/grumbols/Hunt.h"
#include "src/land/Land.h"
#include "src/main_gc/Game.h"
#include "src/misc/GameGlobals.h"
#include "src/OBJECT/StageHuntObjects.h"
#include "src/player/Player.h"
#include "src/player/PlayerCore.h"
#include "src/score/Score.h"
#include "src/stg32_Stellith/Stage32.h"
#include "src/task/Task.h"
#include "tests/support/HeadlessGame.h"
#include "tools/mksample/Stage32Files.h"

#include <stb/stb_image.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace headlessstage32 {
namespace {

namespace s32 = mksample::stage32;

// The placed wooden container standing at x (null once it is gone).
Task* ContainerAt(float x);

std::vector<Task*> Named(const char* name) {
    std::vector<Task*> out;
    Task* head = TaskLevelHeads[2];
    for (Task* t = head; t; t = t->next == head ? nullptr : t->next)
        if (!TaskIsDying(t) && t->name && std::string(t->name) == name) out.push_back(t);
    return out;
}

Task* ContainerAt(float x) {
    for (Task* t : Named("SLCONTWOOD"))
        if (std::fabs(t->work->position.x - x) < 1.0f) return t;
    return nullptr;
}

class HeadlessStage32Run : public odytest::HeadlessGame {
protected:
    void TearDown() override {
        HeadlessGame::TearDown();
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
        controls.stage = 32;
        controls.nullDevice = nullDevice;
        ASSERT_NO_FATAL_FAILURE(Start(controls));
        SetPlayer1Character(4);
        ASSERT_TRUE(FramesUntil([] { return GameState == StatePlay && PlayerTaskWorks[0]; }, 600));
        ASSERT_EQ(CurrentModuleRecord, &Stage32Record);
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

// The first collided entry of the land whose centre lies above or below 200
// and that carries a size class.
LandEntry* BandedEntry(bool high) {
    LandTable* t = LandCurrentTable;
    if (!t) return nullptr;
    for (int i = 0; i < t->entryCount; ++i) {
        LandEntry& e = t->entries[i];
        if ((e.flags & 0x60000000u) && ((e.centre.y > 200.0f) == high)) return &e;
    }
    return nullptr;
}

TEST_F(HeadlessStage32Run, TheHunterPlaysTheHuntAmongMeteorsAndFireballs) {
    ASSERT_NO_FATAL_FAILURE(EnterAsHunter(true));
    ASSERT_NE(CurrentHintTable, nullptr);
    EXPECT_EQ(StagePathTable.count, Stage32HuntPathCount);
    ASSERT_NE(CurrentHintFile, nullptr) << "eh0032";
    ASSERT_NE(Stage32BgTask, nullptr);
    ASSERT_TRUE(FramesUntil(
        [] {
            if (!CurrentHunt || CurrentHunt->state < 4) return false;
            int chosen = 0;
            for (const HuntTarget& t : CurrentHunt->targets) chosen += t.kind <= 10;
            return chosen == 3;
        },
        300))
        << "the hunt chose its three targets";

    // Meteors and fireballs while he waits near the start.
    int meteors = 0, fires = 0;
    for (int i = 0; i < 400; ++i) {
        Frames(1);
        meteors = std::max(meteors, Stage32MeteorCount);
        fires = std::max(fires, Stage32FireBallCount);
        ASSERT_LE(Stage32MeteorCount, Stage32MeteorCap);
        ASSERT_LE(Stage32FireBallCount, Stage32FireBallCap);
    }
    EXPECT_GT(meteors, 0) << "meteors fell";
    EXPECT_GT(fires, 0) << "fireballs struck";

    // The bands: low, the low tiles are solid and the platform is not; on
    // the platform, the other way round.
    LandEntry* low = BandedEntry(false);
    LandEntry* high = BandedEntry(true);
    ASSERT_TRUE(low && high);
    Put(0.0f, s32::GroundY + 2.0f, -300.0f);
    Frames(2);
    EXPECT_TRUE(low->flags & LandFlagSolid);
    EXPECT_FALSE(high->flags & LandFlagSolid);
    Put(-400.0f, s32::HighY + 2.0f, 0.0f);
    Frames(2);
    EXPECT_FALSE(low->flags & LandFlagSolid);
    EXPECT_TRUE(high->flags & LandFlagSolid);
    Frames(30);
    EXPECT_NEAR(PlayerTaskWorks[0]->position.y, s32::HighY, 3.0f) << "standing on the platform";

    // The big meteor kicked into the gate opens it.
    // (The rock waits, shapeless, while a player is within 180.)
    Put(s32::MeteoBigX, s32::GroundY + 2.0f, s32::MeteoBigZ - 250.0f);
    ASSERT_TRUE(FramesUntil(
        [] {
            const auto rock = Named("METEOBIG");
            return !rock.empty() && rock.front()->work->collision && !Named("METEOSHUT").empty();
        },
        120));
    Task* gate = Named("METEOSHUT").front();
    Task* rock = Named("METEOBIG").front();
    // The hunter leaps at the rock in his attack: it rolls off along his run
    // and strikes the gate.
    Put(s32::MeteoBigX, 30.0f, s32::MeteoBigZ - 20.0f);
    ASSERT_TRUE(FramesUntil(
        [rock] {
            if (TaskIsDying(rock) || rock->work->position.x > s32::MeteoBigX + 20.0f) return true;
            PlayerTaskWorks[0]->mode = 72;
            PlayerTaskWorks[0]->position.z += 1.5f;
            return false;
        },
        40))
        << "the kick";
    ASSERT_TRUE(FramesUntil([gate] { return gate->work->subMode == 1 || TaskIsDying(gate); }, 200))
        << "the gate opens to the big meteor's strike";
    EXPECT_EQ(gate->work->subMode, 1);

    // The wooden container breaks to his attack; a piece is found.
    Put(s32::ContWoodX, s32::GroundY + 2.0f, s32::ContWoodZ + 30.0f);
    ASSERT_TRUE(FramesUntil([] { return ContainerAt(s32::ContWoodX) != nullptr; }, 60));
    const int scoreBefore = static_cast<int>(Score);
    ASSERT_TRUE(FramesUntil(
        [] {
            TaskWork* w = PlayerTaskWorks[0];
            w->mode = 72;
            w->position.z -= 2.0f;
            return ContainerAt(s32::ContWoodX) == nullptr;
        },
        120))
        << "the container breaks";
    EXPECT_GT(static_cast<int>(Score), scoreBefore);
    Put(s32::GemX, s32::GroundY + 2.0f, s32::GemZ);
    EXPECT_TRUE(FramesUntil([] { return HuntFoundBy(0) >= 1; }, 120)) << "a piece is found";
}

// On the GL device: the hunter on the land, the valley's glow beyond its edge
// and the container's silhouette under it.
TEST_F(HeadlessStage32Run, ThePictureShowsTheHunterTheValleyAndASilhouette) {
    ASSERT_NO_FATAL_FAILURE(EnterAsHunter(false));
    Put(s32::ShadeBoxX, s32::GroundY + 2.0f, s32::ShadeBoxZ - 200.0f);
    Frames(60);
    Put(s32::ShadeBoxX, s32::GroundY + 2.0f, s32::ShadeBoxZ - 140.0f);
    Frames(60);
    // The near container casts its silhouette: its child renders the top view.
    Task* shaded = ContainerAt(s32::ShadeBoxX);
    ASSERT_NE(shaded, nullptr);
    ASSERT_NE(shaded->child, nullptr) << "the silhouette child while the hunter is near";
    EXPECT_NE(shaded->child->displayShade, nullptr);
    int w = 0, h = 0;
    std::vector<unsigned char> pic = Picture("stage32.png", &w, &h);
    ASSERT_FALSE(pic.empty());
    const auto count = [&](const std::vector<unsigned char>& p, auto&& test) {
        int n = 0;
        for (int y = 0; y < h; y += 4)
            for (int x = 0; x < w; x += 4)
                if (test(p.data() + 3 * (y * w + x))) ++n;
        return n;
    };
    const int cells = (w / 4) * (h / 4);
    const int hunter = count(pic, [](const unsigned char* p) { return p[0] > 150 && p[1] > 120 && p[2] < 80; });
    const int ground = count(pic, [](const unsigned char* p) {
        return p[0] > 90 && p[0] < 170 && p[1] > 90 && p[2] > 90 && std::abs(p[0] - p[2]) < 30;
    });
    const auto valley = [](const unsigned char* p) { return p[2] > p[0] + 60 && p[2] > 120; };
    EXPECT_GT(hunter, 20) << "the hunter";
    EXPECT_GT(ground, cells / 10) << "the land";
    EXPECT_GT(count(pic, valley), cells / 20) << "the valley beyond the land's edge";
    // Two frames on, the valley shows its next texture: its glow changed.
    std::vector<unsigned char> next = Picture("stage32_next.png", &w, &h);
    ASSERT_FALSE(next.empty());
    long sumA = 0, sumB = 0;
    for (int y = 0; y < h; y += 4)
        for (int x = 0; x < w; x += 4) {
            const unsigned char* a = pic.data() + 3 * (y * w + x);
            const unsigned char* b = next.data() + 3 * (y * w + x);
            if (valley(a) && valley(b)) {
                sumA += a[2];
                sumB += b[2];
            }
        }
    EXPECT_NE(sumA, sumB) << "the valley's texture animates";
}

} // namespace
} // namespace headlessstage32
