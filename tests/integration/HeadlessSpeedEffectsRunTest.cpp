// The real game, headless, plays the sample stage as a demo with the lead:
// holding the action button he charges a spin, which leaves after-images;
// let go he rolls away, leaving after-images and dash trails; a jump flashes;
// standing in the pool he breathes out bubbles that rise and pop at the
// surface. His effect texture list is loaded for the stage and released with
// it. A treasure hunter with a glove upgrade punches and his glove sparkles.
#include <gtest/gtest.h>

#include "src/OBJECT/Mizuiki.h"
#include "src/OBJECT/SpeedFx.h"
#include "src/figure/grumbols/Grumbols.h"
#include "src/main_gc/Game.h"
#include "src/player/PlayerCore.h"
#include "src/task/Task.h"
#include "tests/support/DemoStageRun.h"
#include "tests/support/SampleStage.h"
#include "tools/land/TestLandCourse.h"

#include <algorithm>
#include <filesystem>
#include <set>
#include <vector>

namespace headlessspeedfx {

enum LegId { Charge, Roll, Jump, Swim, LegCount };

struct Leg {
    int frames;
    std::uint32_t button;
    int pressAt;
    int holdUntil;  // held on frames pressAt .. holdUntil - 1
};

const Leg Legs[LegCount] = {
    {70, PadB, 1, 70},
    {40, 0, -1, -1},
    {30, PadA, 1, 10},
    {150, 0, -1, -1},
};

// Standing on the pool's floor, the water well above his head.
constexpr KwVector PoolFloor = {(testland::PoolX0 + testland::PoolX1) * 0.5f, -testland::PoolDepth,
                                (testland::PoolZ0 + testland::PoolZ1) * 0.5f};

struct Seen {
    std::set<int> actions;
    int afterimages = 0, trails = 0, flashes = 0;
    bool listLoaded = false;
    int bubbles = 0;           // the most alive at once
    bool bubbleAboveSurface = false;
};

// The live breath bubbles of the first emitter (level 1), and whether one is at or above y 0.
int Bubbles(bool* above) {
    int n = 0;
    for (Task* t = TaskLevelHeads[1]; t; t = t->next == TaskLevelHeads[1] ? nullptr : t->next) {
        if (t->exec != MizuikiExec) continue;
        for (const MizuikiBubble* b = MizuikiBubbles(t); b; b = b->next) {
            ++n;
            if (b->position.y >= 0.0f) *above = true;
        }
        break;
    }
    return n;
}

int Running(TaskFunc exec) {
    int n = 0;
    for (Task* t = TaskLevelHeads[3]; t; t = t->next == TaskLevelHeads[3] ? nullptr : t->next)
        if (t->exec == exec) ++n;
    return n;
}

struct SpeedRun {
    static inline Seen seen[LegCount];
    static inline int leg = -1;
    static inline int legFrame = 0;
    static inline bool textured = false;

    static void Place() {
        TaskWork* w = PlayerTaskWorks[0];
        if (!w || (leg != Jump && leg != Swim)) return;
        if (leg == Swim) w->position = {PoolFloor.x, PoolFloor.y, PoolFloor.z};
        // The jump starts standing.
        PlayerVelocityOf(PlayerVelocityWorks[0])->velocity = {0, 0, 0};
        PlayerCharacterWorks[0]->localVelocity = {0, 0, 0};
        w->mode = 0;
    }
    static void Frame() {
        TaskWork* w = PlayerTaskWorks[0];
        if (w && leg >= 0 && leg < LegCount) {
            Seen& s = seen[leg];
            s.actions.insert(w->mode);
            s.afterimages = std::max(s.afterimages, Running(BallAfterimageExec));
            s.trails = std::max(s.trails, Running(DashTrailExec));
            s.flashes = std::max(s.flashes, Running(BallFlashShortExec));
            s.bubbles = std::max(s.bubbles, Bubbles(&s.bubbleAboveSurface));
            s.listLoaded = s.listLoaded || SpeedListHolder(SpeedListLead) != nullptr;
            textured = textured || SpeedList(SpeedListLead)->textures[2].memEntry != nullptr;
        }
        if (odytest::DemoLegAdvance(leg, legFrame, LegCount, [](int l) { return Legs[l].frames; })) Place();
    }
};

std::vector<DemoRecord> DemoScript() {
    return odytest::DemoLegScript(Legs, LegCount, [](const Leg& l, int i) {
        DemoRecord r = {};
        if (i == l.pressAt) r.pressed[0] = l.button;
        if (i >= l.pressAt && i < l.holdUntil) r.held[0] = l.button;
        return r;
    });
}

class HeadlessSpeedEffectsRun : public odytest::DemoStageRun {
protected:
    void SetUp() override {
        DemoStageRun::SetUp();
        SpeedEffectsConnect();  // as the program's start
        for (Seen& s : SpeedRun::seen) s = {};
        SpeedRun::leg = -1;
        SpeedRun::legFrame = 0;
        SpeedRun::textured = false;
        samplestage::Stage::everyFrame = SpeedRun::Frame;
    }
    void TearDown() override {
        DemoStageRun::TearDown();
        SpeedEffectHooks = {};
    }
};

TEST_F(HeadlessSpeedEffectsRun, TheLeadsSpinRollAndJumpLeaveTheirEffects) {
    WriteDemo(DemoScript());
    // The lead's own files and his effect archive, as the game's folder holds them.
    for (const char* file : {"TAVIKMDL.PRS", "TAVIKMTN.PRS", "TAVIKTEX.PRS", "PLCOMMTN.PRS", "T_EFFTEX.PRS"})
        std::filesystem::copy_file(odytest::SampleRoot() / "resource" / "gd_PC" / file,
                                   dir.path() / "resource" / "gd_PC" / file);
    ASSERT_TRUE(Play([] { return SpeedRun::leg >= LegCount; }, 2000));
    ASSERT_GE(SpeedRun::leg, LegCount) << "the stage ran every leg";
    const Seen* s = SpeedRun::seen;
    EXPECT_TRUE(SpeedRun::textured) << "the list's textures came from the archive";
    EXPECT_TRUE(s[Charge].listLoaded) << "the lead's effect list is loaded for the stage";
    EXPECT_TRUE(s[Charge].actions.count(3)) << "charges; actions " << ::testing::PrintToString(s[Charge].actions);
    EXPECT_GT(s[Charge].afterimages, 0) << "the spin leaves after-images";
    EXPECT_TRUE(s[Roll].actions.count(4)) << "rolls; actions " << ::testing::PrintToString(s[Roll].actions);
    EXPECT_GT(s[Roll].trails, 0) << "the roll leaves dash trails";
    EXPECT_TRUE(s[Jump].actions.count(6)) << "jumps; actions " << ::testing::PrintToString(s[Jump].actions);
    EXPECT_GT(s[Jump].flashes, 0) << "the jump flashes";
    EXPECT_GT(s[Swim].bubbles, 0) << "under water he breathes out bubbles";
    EXPECT_FALSE(s[Swim].bubbleAboveSurface) << "each pops at the surface";
    EXPECT_EQ(s[Roll].bubbles, 0) << "none on dry land";
    EXPECT_EQ(SpeedListHolder(SpeedListLead), nullptr) << "released with the stage";
}

// A treasure hunter with the glove upgrade punches on the action button; his
// glove sparkles at the hand that hits.
struct SparkleRun {
    static inline int frames = 0;
    static inline std::set<int> actions;
    static inline int sparkles = 0;
    static void Frame() {
        TaskWork* w = PlayerTaskWorks[0];
        CharacterWork* cw = PlayerCharacterWorks[0];
        if (!w || !cw) return;
        cw->upgradeBits |= 0x1000;  // the glove
        actions.insert(w->mode);
        sparkles = std::max(sparkles, Running(GloveSparkleExec));
        ++frames;
    }
};

TEST_F(HeadlessSpeedEffectsRun, AGlovedHuntersPunchesSparkle) {
    GrumbolConnect();  // as the program's start registers him after the player core
    SparkleRun::frames = 0;
    SparkleRun::actions.clear();
    SparkleRun::sparkles = 0;
    samplestage::Stage::everyFrame = SparkleRun::Frame;
    std::vector<DemoRecord> records(2);
    for (int i = 0; i < 120; ++i) {
        DemoRecord r = {};
        if (i % 20 == 10) r.held[0] = r.pressed[0] = PadB;
        records.push_back(r);
    }
    WriteDemo(records);
    const auto from = odytest::SampleRoot() / "resource" / "gd_PC";
    for (const char* name : {"GRUMBMDL.PRS", "GRUMBTEX.PRS", "GRUMBMTN.PRS", "G_EFFTEX.PRS", "GGAMETEX.PRS"})
        std::filesystem::copy_file(from / name, dir.path() / "resource" / "gd_PC" / name);
    ASSERT_TRUE(Play([] { return SparkleRun::frames >= 110; }, 2000, {}, 4));
    const bool punched = std::any_of(SparkleRun::actions.begin(), SparkleRun::actions.end(),
                                     [](int a) { return a >= 71 && a <= 76; });
    EXPECT_TRUE(punched) << "punches; actions " << ::testing::PrintToString(SparkleRun::actions);
    EXPECT_GT(SparkleRun::sparkles, 0) << "the glove sparkles";
}

} // namespace headlessspeedfx
