// The real game, headless, plays the sample stage as a demo with the lead:
// holding the action button he charges a spin, which leaves after-images;
// let go he rolls away, leaving after-images and dash trails; a jump flashes.
// His effect texture list is loaded for the stage and released with it.
#include <gtest/gtest.h>

#include "src/OBJECT/SpeedFx.h"
#include "src/main_gc/Game.h"
#include "src/player/PlayerCore.h"
#include "src/task/Task.h"
#include "tests/support/DemoStageRun.h"
#include "tests/support/SampleStage.h"

#include <algorithm>
#include <filesystem>
#include <set>
#include <vector>

namespace headlessspeedfx {

enum LegId { Charge, Roll, Jump, LegCount };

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
};

struct Seen {
    std::set<int> actions;
    int afterimages = 0, trails = 0, flashes = 0;
    bool listLoaded = false;
};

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
        if (!w || leg != Jump) return;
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
    EXPECT_EQ(SpeedListHolder(SpeedListLead), nullptr) << "released with the stage";
}

} // namespace headlessspeedfx
