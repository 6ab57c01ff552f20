// The real game, headless, on the sample stage with the ghosts of the
// tool-built set file set0002_e4: a big ghost where the lead stops and a path
// ghost whose trigger sphere the lead starts in. The lead walks in and jumps
// again and again into the big ghost, which shrinks twice, at least 60
// frames apart; the path ghost flies its path.
#include <gtest/gtest.h>

#include "src/Enemy/Enemy.h"
#include "src/Enemy/ghost/Ghost.h"
#include "src/misc/GameGlobals.h"
#include "src/player/PlayerCore.h"
#include "src/score/Score.h"
#include "tests/support/DemoStageRun.h"
#include "tests/support/Enemy4Stage.h"
#include "tests/support/SampleStage.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <vector>

namespace headlessghost {

using enemy4stage::GhostObjects;

constexpr int WalkFrom = 60;
constexpr int WalkFrames = 45;
constexpr int JumpFrom = WalkFrom + WalkFrames + 1;

struct GhostRun {
    static inline int frame = 0;
    static inline bool started = false;
    static inline std::vector<int> shrinks;  // frames the big ghost changed form
    static inline std::uint8_t bigMode = 0;
    static inline bool bigSeen = false;
    static inline bool pathFlew = false;
    static inline float pathTravel = 0.0f;
    static inline TaskVector pathStart{};
    static inline bool pathStarted = false;

    static void See(Task* t) {
        if (t->exec == GhostExec && t->work && t->work->subMode == GhostBig && t->work->mode >= GhostBigFloat) {
            bigSeen = true;
            if (t->work->mode != bigMode && bigMode >= GhostBigFloat) shrinks.push_back(frame);
            bigMode = t->work->mode;
        }
        if (t->exec == PathGhostExec && t->work && t->work->mode == PathGhostOnPath) {
            if (!pathStarted) {
                pathStarted = true;
                pathStart = t->work->position;
            }
            pathFlew = true;
            const float dx = t->work->position.x - pathStart.x, dz = t->work->position.z - pathStart.z;
            pathTravel = std::max(pathTravel, std::sqrt(dx * dx + dz * dz));
        }
    }
    static void Frame() {
        ++frame;
        if (!PlayerTaskWorks[0]) return;
        if (frame == 1) enemy4stage::PlaceLead();
        Rings[0] = std::max<std::int16_t>(Rings[0], 50);
        enemy4stage::VisitAllTasks(See);
    }
};

class HeadlessGhostRun : public odytest::DemoStageRun {
protected:
    void SetUp() override {
        DemoStageRun::SetUp();
        GhostRun::frame = 0;
        GhostRun::started = GhostRun::bigSeen = GhostRun::pathFlew = GhostRun::pathStarted = false;
        GhostRun::shrinks.clear();
        GhostRun::bigMode = 0;
        GhostRun::pathTravel = 0.0f;
        samplestage::Stage::onStart = [] { GhostRun::started = GhostObjects::Start(); };
        samplestage::Stage::onEnd = GhostObjects::End;
        samplestage::Stage::everyFrame = GhostRun::Frame;
    }
};

TEST_F(HeadlessGhostRun, TheBigGhostShrinksUnderHitsAndThePathGhostFlies) {
    std::vector<DemoRecord> records(2);
    for (int i = 0; i < 1000; ++i) {
        DemoRecord r = {};
        if (i >= WalkFrom && i < WalkFrom + WalkFrames) r.strength1 = 1.0f;  // angle 0: toward +x
        // Then a jump every 40 frames into the big ghost.
        if (i >= JumpFrom && i % 40 == 0) r.held[0] = r.pressed[0] = PadA;
        if (i >= JumpFrom && i % 40 > 0 && i % 40 < 15) r.held[0] = PadA;
        records.push_back(r);
    }
    WriteDemo(records);
    for (const char* suffix : {"_s.bin", "_u.bin"}) {
        const std::string name = std::string("set0002_e4") + suffix;
        std::filesystem::copy_file(odytest::SampleRoot() / "resource" / "gd_PC" / name,
                                   dir.path() / "resource" / "gd_PC" / name);
    }
    ASSERT_TRUE(Play([] { return GhostRun::frame >= 900 || GhostRun::shrinks.size() >= 3; }, 1200));
    EXPECT_TRUE(GhostRun::started) << "the stage placed its ghosts";
    EXPECT_TRUE(GhostRun::bigSeen);
    // The small ghost chases the lead along the wall it was knocked against;
    // the third hit's rule is the unit tests' (the play here proves the first two).
    ASSERT_GE(GhostRun::shrinks.size(), 2u) << "medium, then small";
    EXPECT_GE(GhostRun::shrinks[1] - GhostRun::shrinks[0], GhostShrinkGuard);
    EXPECT_TRUE(GhostRun::bigMode == GhostSmallChase || GhostRun::bigMode >= GhostFadeOut);
    EXPECT_TRUE(GhostRun::pathFlew) << "the lead started in the path ghost's trigger";
    EXPECT_GT(GhostRun::pathTravel, 100.0f) << "and it flew along its path";
}

} // namespace headlessghost
