// The real start-up enters stage 03 from the sample tree with the lead as
// player 1 and plays a scripted round: the bungee vine drops, springs back and
// hands the player to the scripted jump, which lands at its target; the cliff
// path sinks under the player; a lift and a wind raise it; the rolling vine
// carries and throws it. On the GL device the picture shows the sky and
// the water moving on; with two players the music waits for its cue.
#include "src/OBJECT/Object.h"
#include "src/OBJECT/ObjectEffects.h"
#include "src/adx/Bgm.h"
#include "src/c_colli/Collision.h"
#include "src/land/Land.h"
#include "src/main_gc/Game.h"
#include "src/misc/GameGlobals.h"
#include "src/player/Player.h"
#include "src/player/PlayerCore.h"
#include "src/set/SetObject.h"
#include "src/stg03_Tolvery/Olvranu.h"
#include "src/stg03_Tolvery/Stage03.h"
#include "src/task/Task.h"
#include "tests/support/HeadlessGame.h"
#include "tools/mksample/Stage03Files.h"
#include <stb/stb_image.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

namespace headlessstage03 {
namespace {

namespace s3 = mksample::stage03;

class HeadlessStage03Run : public odytest::HeadlessGame {
protected:
    void TearDown() override {
        HeadlessGame::TearDown();
        StageHooks = {};
    }
    void Frames(int n) { FramesUntil([] { return false; }, n); }
    odytest::ScopedCwd cwd_{odytest::SampleRoot()};
};

Task* FirstNamed(const char* name) {
    for (int level = 1; level <= 2; ++level) {
        Task* head = TaskLevelHeads[level];
        for (Task* t = head; t; t = t->next == head ? nullptr : t->next)
            if (!TaskIsDying(t) && t->name && std::string(t->name) == name) return t;
    }
    return nullptr;
}

// Puts player 1 so that the centre of its body shape (which the vines test) is at the point.
void BodyAt(const KwVector& point) {
    const TaskWork* w = PlayerTaskWorks[0];
    KwVector centre = {};
    ColliShapeWorldPos(w, 0, &centre);
    PlayerSetPosition(0, point.x - (centre.x - w->position.x), point.y - (centre.y - w->position.y),
                      point.z - (centre.z - w->position.z));
}

float PlayerY() { return PlayerTaskWorks[0]->position.y; }

TEST_F(HeadlessStage03Run, VinesJumpCliffLiftAndWindCarryThePlayer) {
    HeadlessControls controls;
    controls.stage = 3;
    controls.nullDevice = true;
    ASSERT_NO_FATAL_FAILURE(Start(controls));
    ASSERT_TRUE(FramesUntil([] { return GameState == StatePlay && PlayerTaskWorks[0]; }, 600));
    ASSERT_EQ(CurrentModuleRecord, &TolveryRecord);
    ASSERT_NE(LandCurrentTable, nullptr) << "the sample land";
    ASSERT_NE(TolveryHosiTasks[0], nullptr) << "player 1's light points";
    EXPECT_EQ(TolveryHosiTasks[1], nullptr);
    EXPECT_EQ(HosiRecordOf(TolveryHosiTasks[0])->perGroup, 180) << "1800 points in one-player play";
    EXPECT_NE(PlayerMotionTable[185].motion, nullptr) << "the vine motions are lent";
    EXPECT_NE(FirstNamed("BgExec"), nullptr);
    Frames(2);

    // The bungee vine over the river: caught, rests, drops, springs back and hands over to the jump.
    Task* bungee = FirstNamed("BANGIETUTA");
    ASSERT_NE(bungee, nullptr);
    BangieWork* bv = BangieWorkOf(bungee);
    ASSERT_NE(bv, nullptr);
    // It moves (and finds its tip) only with a player within 4000.
    PlayerSetPosition(0, s3::BangieX + 100.0f, s3::LedgeY + 5.0f, s3::BangieZ + 100.0f);
    Frames(3);
    BodyAt(bv->tip);
    ASSERT_TRUE(FramesUntil([bv] { return bv->catchTimer < 0; }, 5)) << "caught at the tip";
    float longest = 0.0f;
    ASSERT_TRUE(FramesUntil([&] {
        longest = std::max(longest, bv->length);
        return FirstNamed("ObjectTavikJump") != nullptr;
    }, 900)) << "the release hands the player to the jump";
    EXPECT_GT(longest, BangieTurnLength) << "it dropped past the turn";
    EXPECT_LT(longest, BangieFullLength) << "without the jump button it turns at 1600";
    KwVector last = {};
    ASSERT_TRUE(FramesUntil([&] {
        if (Task* jump = FirstNamed("ObjectTavikJump")) {
            if (TavikJumpWorkOf(jump)) last = TavikJumpPoint[0];
        }
        return FirstNamed("ObjectTavikJump") == nullptr;
    }, 900)) << "the jump ends";
    EXPECT_NEAR(last.x, TavikJumpTarget.x, 40.0f) << "the arc ends over the target";
    EXPECT_NEAR(last.z, TavikJumpTarget.z, 40.0f);
    Frames(30);
    EXPECT_EQ(FirstNamed("BANGIETUTA"), nullptr) << "the vine that threw its player is gone";
    const TaskWork* pw = PlayerTaskWorks[0];
    // Landed on the ground at the target, sliding on with the arc's speed.
    EXPECT_NEAR(pw->position.x, TavikJumpTarget.x, 150.0f);
    EXPECT_NEAR(pw->position.z, TavikJumpTarget.z, 150.0f);
    EXPECT_NEAR(pw->position.y, TavikJumpTarget.y, 30.0f) << "landed on the ground at the target";

    // The cliff path sinks under the player standing on its first piece.
    PlayerSetPosition(0, s3::GakeX, s3::GakeY + 502.0f, s3::GakeZ);
    ASSERT_TRUE(FramesUntil([] { return FirstNamed("GAKE") != nullptr; }, 30)) << "spawned near the player";
    Task* cliff = FirstNamed("GAKE");
    ASSERT_TRUE(FramesUntil([cliff] { return cliff->work->mode == 1; }, 30)) << "triggered";
    const float top = PlayerY();
    EXPECT_TRUE(GakeRumbleZone({PlayerTaskWorks[0]->position.x, 0, PlayerTaskWorks[0]->position.z},
                               {cliff->work->position.x, 0, cliff->work->position.z}));
    Frames(200);
    GakeBlock* block = GakeBlockOf(cliff);
    ASSERT_NE(block, nullptr);
    EXPECT_LT(block->pieces[0].drop, -20.0f) << "the first piece falls after its 90 updates of shaking";
    EXPECT_LT(PlayerY(), top - 20.0f) << "the player rides down with it";

    // A lift raises the player standing on it.
    PlayerSetPosition(0, s3::LiftX, 40.0f, s3::LiftZ);
    ASSERT_TRUE(FramesUntil([] { return FirstNamed("OLVRANU") != nullptr; }, 30));
    Task* lift = FirstNamed("OLVRANU");
    ASSERT_TRUE(FramesUntil([lift] { return OlvranuOffset(lift) < 5.0f; }, 400)) << "the lift comes down";
    PlayerSetPosition(0, s3::LiftX, OlvranuOffset(lift) + 2.0f, s3::LiftZ);
    float highest = PlayerY();
    FramesUntil([&] {
        highest = std::max(highest, PlayerY());
        return false;
    }, 330);
    EXPECT_GT(highest, 150.0f) << "carried up most of the lift's travel of 200";

    // The wind column lifts the player off the yard.
    PlayerSetPosition(0, s3::WindX, 2.0f, s3::WindZ);
    ASSERT_TRUE(FramesUntil([] { return FirstNamed("WIND") != nullptr; }, 30));
    float raised = PlayerY();
    FramesUntil([&] {
        raised = std::max(raised, PlayerY());
        return false;
    }, 120);
    EXPECT_GT(raised, 30.0f) << "pushed up by the wind";

    // The rolling vine catches the player at its tip, carries it half round and throws it.
    Task* roll = FirstNamed("ROLTUTA");
    ASSERT_NE(roll, nullptr);
    RolVineWork* rv = RolVineWorkOf(roll);
    ASSERT_NE(rv, nullptr);
    BodyAt(rv->tip);
    ASSERT_TRUE(FramesUntil([rv] { return rv->catchTimer < 0; }, 5)) << "caught at the tip";
    ASSERT_TRUE(FramesUntil([rv] { return rv->latch.done != 0; }, 400)) << "thrown after half a turn";
    EXPECT_GE(rv->turned, rv->release);
    const KwVector thrownAt = {PlayerTaskWorks[0]->position.x, PlayerY(), PlayerTaskWorks[0]->position.z};
    Frames(10);
    const float dx = PlayerTaskWorks[0]->position.x - thrownAt.x, dz = PlayerTaskWorks[0]->position.z - thrownAt.z;
    EXPECT_GT(std::sqrt(dx * dx + dz * dz), 5.0f) << "flung away from the vine";
}

// On the GL device: the player stands in the clearing above the water, whose
// texture follows the background's counter; the clearing's ground is drawn.
TEST_F(HeadlessStage03Run, ThePictureShowsThePlayerOnTheClearing) {
    HeadlessControls controls;
    controls.stage = 3;
    ASSERT_NO_FATAL_FAILURE(Start(controls));
    ASSERT_TRUE(FramesUntil([] { return GameState == StatePlay && PlayerTaskWorks[0]; }, 600));
    Frames(30);
    odytest::TempDir dir;
    std::vector<unsigned char> shots[2];
    int w = 0, h = 0;
    for (int i = 0; i < 2; ++i) {
        const std::string path = (dir.path() / ("stage03_" + std::to_string(i) + ".png")).string();
        ScreenshotRequestPath = path;
        Frames(1);
        int n = 0;
        unsigned char* pixels = stbi_load(path.c_str(), &w, &h, &n, 3);
        ASSERT_NE(pixels, nullptr) << path;
        shots[i].assign(pixels, pixels + 3 * w * h);
        stbi_image_free(pixels);
        if (const char* keep = std::getenv("ODYSSA2_KEEP_PICTURES"))
            std::filesystem::copy_file(path, std::filesystem::path(keep) / ("stage03_" + std::to_string(i) + ".png"),
                                       std::filesystem::copy_options::overwrite_existing);
    }
    auto at = [&](int i, int x, int y) {
        const unsigned char* p = shots[i].data() + 3 * (y * w + x);
        return std::vector<int>{p[0], p[1], p[2]};
    };
    // The player stands out of the water around it.
    EXPECT_NE(at(0, w / 2, h * 45 / 100), at(0, w * 7 / 8, h * 3 / 4)) << "the player in the picture";
    EXPECT_EQ(TolveryWaterTexture(), FirstNamed("BgExec")->work->timer) << "the water draws the counter's frame";
    // The clearing's grass (land the sorted list draws) fills the picture's lower
    // right, away from the HUD: the water runs below it, out of this view.
    const auto grass = at(0, w * 7 / 8, h * 3 / 4);
    EXPECT_GT(grass[1], grass[0] + 20) << "green ground " << grass[0] << " " << grass[1] << " " << grass[2];
    EXPECT_GT(grass[1], grass[2] + 20) << "green ground " << grass[0] << " " << grass[1] << " " << grass[2];
}

// Two players: no music at the start; the music task starts "t_olver.adx" at
// frame 118 of the start poses' step kind 1 and keeps it stopped before.
class HeadlessStage03TwoPlayers : public HeadlessStage03Run {
protected:
    void TearDown() override {
        HeadlessStage03Run::TearDown();
        TwoPlayerMode = 0;
        SplitScreen = 0;
        PlayerCharacter[1] = 0;
    }
};

TEST_F(HeadlessStage03TwoPlayers, TheMusicStartsAtFrame118OfTheSecondPose) {
    TwoPlayerMode = 1;
    SplitScreen = 1;
    PlayerCharacter[1] = 1;
    HeadlessControls controls;
    controls.stage = 3;
    controls.nullDevice = true;
    ASSERT_NO_FATAL_FAILURE(Start(controls));
    struct Seen {
        int phase = -1, frame = -1;
        int lastPhase = -1, lastFrame = -1;
    } seen;
    auto playing = [] { return MusicWork && MusicWork->musicName && std::string(MusicWork->musicName) == TolveryMusic; };
    watch_ = [&] {
        if (seen.phase < 0 && playing()) {
            seen.phase = seen.lastPhase;
            seen.frame = seen.lastFrame;
        }
        seen.lastPhase = TwoPlayerStartState;
        seen.lastFrame = TwoPlayerStartCounter;
    };
    ASSERT_TRUE(FramesUntil([] { return GameState == StatePlay && PlayerTaskWorks[1]; }, 600));
    ASSERT_EQ(CurrentModuleRecord, &TolveryRecord);
    EXPECT_FALSE(playing()) << "silent through the fade-in";
    ASSERT_NE(TolveryHosiTasks[1], nullptr) << "player 2's light points";
    EXPECT_EQ(HosiRecordOf(TolveryHosiTasks[0])->perGroup, 100) << "1000 points each in two-player play";
    // The test starts the start poses as the flow's two-player start will.
    CreatePoseEffect2PStart();
    ASSERT_NE(StageMusicTask, nullptr) << "the music task";
    FramesUntil([&] { return seen.phase >= 0; }, 900);
    watch_ = nullptr;
    EXPECT_EQ(seen.phase, 1);
    EXPECT_EQ(seen.frame, TolveryMusicStepFrame);
}

} // namespace
} // namespace headlessstage03
