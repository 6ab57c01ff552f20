// Stage 45: the music cue two frames into the start pose, the flowing sand's
// frames, and the turning platform carrying its riders (with one player too).
#include "src/stg45_Dunavel2P/Stage45.h"

#include "src/adx/Bgm.h"
#include "src/land/Land.h"
#include "src/player/PlayerCore.h"
#include "src/sound/SoundHooks.h"
#include "src/stg21_Dunavel/Stage21.h"
#include "tests/stmod/src/stg42_tavikvsnoctel2/Stage42TestSupport.h"

#include <cmath>
#include <string>

namespace {

// The cue depends on these fields as a set: the run through BgmStartExec further down expects the
// name to appear at phase 0, frame 2, so a changed frame here must change that table too.
TEST(Stage45Music, TheRuleIsTheArenaTuneAtPhaseZeroFrameTwo) {
    EXPECT_EQ(std::string(Stage45MusicRule.name), "btl_dn.adx");
    EXPECT_EQ(Stage45MusicRule.updatesAfterPose, 0) << "the cue rule";
    EXPECT_EQ(Stage45MusicRule.posePhase, 0);
    EXPECT_EQ(Stage45MusicRule.poseFrame, 2);
    EXPECT_EQ(Stage45MusicRule.countdown, 0);
}

// Swaps the global BgmStoryIntroStageHook for one that returns 1 and puts the old one back
// afterwards, so the music tests don't depend on what the hook held before.
class Stage45World : public stage42test::Stage42World {
protected:
    void SetUp() override {
        Stage42World::SetUp();
        saved_ = BgmStoryIntroStageHook;
        BgmStoryIntroStageHook = [] { return 1; };
        // An empty name marks "no cue yet"; the tests detect a start by the track name turning up
        // in this global.
        BgmDeferredName[0] = '\0';
    }
    void TearDown() override {
        BgmStoryIntroStageHook = saved_;
        BgmDeferredName[0] = '\0';
        // The start phase and counter are globals that outlive the test. At -1 neither matches a
        // cue at phase 0, so a later test doesn't inherit a start pose.
        TwoPlayerStartState = -1;
        TwoPlayerStartCounter = -1;
        Stage42World::TearDown();
    }
    int (*saved_)() = nullptr;
};

TEST_F(Stage45World, TheMusicStartsAtThePosesPhaseZeroFrameTwoAndNeverInTheFadeIn) {
    Task* p0 = stage42test::Player(0, {0, 0, 0});
    Task* p1 = stage42test::Player(1, {10, 0, 0});
    ASSERT_TRUE(p0 && p1);
    Task* task = StageMusicTaskCreate(&Stage45MusicRule);
    ASSERT_NE(task, nullptr);
    // One task runs through the rows in order. Frame 1 shows that the cue isn't early, and the
    // rows after the start show that it isn't given again on the next frame, in the next phase or
    // in the fade-in.
    const struct {
        int state, phase, frame;
        bool starts;
    } steps[] = {
        {StatePlay, -1, 0, false}, {StatePlay, 0, 1, false}, {StatePlay, 0, 2, true},
        {StatePlay, 0, 3, false},  {StatePlay, 1, 2, false}, {StateFadeIn, 0, 2, false},
    };
    for (const auto& s : steps) {
        GameState = s.state;
        // Both players hold mode 54, the start pose, in every row, so only state, phase and frame
        // decide the result.
        p0->work->mode = p1->work->mode = 54;
        TwoPlayerStartState = static_cast<std::int8_t>(s.phase);
        TwoPlayerStartCounter = static_cast<std::int16_t>(s.frame);
        // Without this the name from the starting row would still be there in the rows that expect
        // silence.
        BgmDeferredName[0] = '\0';
        BgmStartExec(task);
        EXPECT_EQ(std::string(BgmDeferredName), s.starts ? "btl_dn.adx" : "")
            << "state " << s.state << " phase " << s.phase << " frame " << s.frame;
    }
    TaskFree(task);
}

// The texture is half the frame number, modulo 32: frame 63 gives 31 and frame 64 gives 32, which
// wraps to 0. The largest counter value also gives 31, so the sand runs on without a jump when the
// counter overflows to 0.
TEST(Stage45Sand, TheSandStepsThroughItsThirtyTwoFramesEveryTwoFramesKeepingTheTopBits) {
    const struct {
        std::uint32_t frame;
        int texture;
    } cases[] = {{0, 0}, {1, 0}, {2, 1}, {63, 31}, {64, 0}, {65, 0}, {66, 1}, {0xFFFFFFFFu, 31}};
    for (const auto& c : cases) {
        EXPECT_EQ(Dunavel2PSandTexture(c.frame), c.texture) << c.frame;
        // The word going in is 0xD234. Its top two bits stay and the lower fourteen are replaced,
        // not merged, so frame 2 gives 0xC001.
        EXPECT_EQ(Dunavel2PSandTextureWord(0xC000u | 0x1234u, c.frame), 0xC000u | static_cast<unsigned>(c.texture));
        EXPECT_EQ(Dunavel2PSandTextureWord(0x0013u, c.frame), static_cast<unsigned>(c.texture));
    }
}

TEST(Stage45List, TheRingsCarryNoClipFlagsAndStage21sRowsFollowTheTurningPlatform) {
    // Must stop the test on a mismatch, because the row numbers below index straight into the
    // list.
    ASSERT_EQ(Stage45ObjectList.count, static_cast<std::uint32_t>(Stage45ObjectRows));
    const struct {
        int row;
        const char* name;
        std::uint8_t work;
        std::uint16_t clip;
        // Spawn distances are squared: 1000000 is 1000 units, 360000 is 600, 25000000 is 5000 and
        // 9000000 is 3000.
        float distance;
    } rows[] = {{0, "RING", 0x2, 0x0, 0.0f},           {9, "ITEMBOX", 0x2, 0x0, 0.0f},
                {34, "RING", 0x2, 0x10, 0.0f},         {35, "KAITEN", 0x6, 0x1, 1000000.0f},
                {37, "ASHIBA", 0xE, 0x1, 360000.0f},   {38, "CHIMNEY", 0x2, 0x1, 25000000.0f},
                {42, "PILLAR4", 0x2, 0x1, 9000000.0f}, {44, "TAIMATSU", 0x2, 0x0, 0.0f}};
    for (const auto& r : rows) {
        const ObjectListRow& row = Stage45ObjectList.rows[r.row];
        EXPECT_EQ(std::string(row.name), r.name) << r.row;
        EXPECT_EQ(row.workFlags, r.work) << r.row;
        EXPECT_EQ(row.clipFlags, r.clip) << r.row;
        EXPECT_EQ(row.spawnDistSq, r.distance) << r.row;
    }
}

class Stage45Kaiten : public stage42test::Stage42World {
protected:
    // Only creates the task and fills its work; the init runs on the first TaskRunLevel(2). The
    // 256 in rotation[0] comes back as the size of the turn per update, and scale.x is the size
    // the tests vary.
    Task* Platform(float scale) {
        Task* t = TaskCreateWithWork(2, "KAITEN", ObjectDnKaiten, TaskWithWork | TaskWithExtraWork);
        if (!t) return nullptr;
        t->work->rotation[0] = 256;
        t->work->scale = {scale, 0, 0};
        t->work->position = {0, 0, 0};
        return t;
    }
};

TEST_F(Stage45Kaiten, ARiderHundredOutIsCarriedRoundAndAOnePlayerGameHasNoSecondRider) {
    ASSERT_NE(stage42test::Player(0, {100, 0, 0}), nullptr);
    ASSERT_EQ(PlayerTaskWorks[1], nullptr) << "one player: the second carry is skipped, not read";
    Task* kaiten = Platform(0.0f);
    ASSERT_NE(kaiten, nullptr);
    TaskRunLevel(2);  // the init
    TaskRunLevel(2);  // one turn step
    const CarryRecord* r = CarryRecordFor(kaiten, 0);
    ASSERT_NE(r, nullptr);
    // 256 of 65536 angle units is about 1.41 degrees. At radius 100 that moves the rider 100 * sin
    // = 2.45 sideways and 100 * (1 - cos) = 0.03 inwards, hence the small negative x.
    EXPECT_NEAR(r->displacement.x, -0.03f, 0.005f);
    EXPECT_NEAR(r->displacement.y, 0.0f, 1e-6f);
    EXPECT_NEAR(std::fabs(r->displacement.z), 2.45f, 0.01f);
    // The cast makes a turn the other way read as -256 instead of 65280. With the absolute values
    // here and on z, the test accepts either direction.
    EXPECT_EQ(std::abs(static_cast<std::int16_t>(r->rotationDelta[1])), 256);
    // The record for the second rider exists even with one player; it just has to stay at zero
    // displacement.
    const CarryRecord* second = CarryRecordFor(kaiten, 1);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->displacement.x, 0.0f);
    EXPECT_EQ(second->displacement.z, 0.0f);
}

// Bit 0x100 of the work flags tells whether the land is live. It is worked out again on later
// updates, so it clears once the player is moved away. The test samples 160 and 400, not the edge
// itself.
TEST_F(Stage45Kaiten, AtScaleZeroItsLandIsLiveWithin165) {
    Task* p0 = stage42test::Player(0, {160, 0, 0});
    ASSERT_NE(p0, nullptr);
    Task* kaiten = Platform(0.0f);
    ASSERT_NE(kaiten, nullptr);
    TaskRunLevel(2);
    TaskRunLevel(2);
    EXPECT_NE(kaiten->work->flags & 0x100, 0) << "160 out: live";
    p0->work->position = {400, 0, 0};
    TaskRunLevel(2);
    EXPECT_EQ(kaiten->work->flags & 0x100, 0) << "400 out: not live";
}

} // namespace
