// The real game, headless, plays the sample stage with its placed rings: the
// runner collects the line of rings on its lane, the stage's attacker hurts it
// so that its rings scatter, and it catches some of them again once they can
// be caught. Everything is drawn through the stage's draw queue.
#include <gtest/gtest.h>

#include "src/OBJECT/Object.h"
#include "src/OBJECT/ObjectFramework.h"
#include "src/player/PlayerCore.h"
#include "src/score/Score.h"
#include "tests/support/DemoStageRun.h"
#include "tests/support/SampleStage.h"
#include "tests/support/ScatteredRings.h"

#include <cmath>
#include <filesystem>
#include <vector>

namespace headlessrings {

using samplestage::PlayerProps;

struct RingRun {
    static inline int frame = 0;
    static inline int mostRings = 0;
    static inline int hitAt = -1;
    static inline int scatteredAtHit = 0;
    static inline int caughtBack = 0;
    static inline bool queueLive = false;
    static inline bool modelTaskLive = false;
    static inline bool done = false;

    static std::vector<Task*> Scattered() { return odytest::ScatteredRings(); }
    static void Frame() {
        ++frame;
        TaskWork* w = PlayerTaskWorks[0];
        if (!w || !PlayerProps::attacker) return;
        queueLive = queueLive || (EpTask && EpQueueCapacity() == 128);
        modelTaskLive = modelTaskLive || RingModelTask;
        if (hitAt < 0) {
            mostRings = std::max<int>(mostRings, Rings[0]);
            // Past the ring line, the attacker steps in.
            if (w->position.x > -75.0f && Rings[0] > 0) PlayerProps::attacker->work->position = w->position;
            if (w->timer) {
                hitAt = frame;
                PlayerProps::attacker->work->position = {0, -5000, 0};
                for (Task* t : Scattered())
                    if (t->work->position.y < 30.0f) ++scatteredAtHit;
            }
            return;
        }
        // Once the rings can be caught, the runner goes to them one by one.
        for (Task* t : Scattered()) {
            if (t->work->mode != 1 || t->work->subMode < 47) continue;
            w->position = {t->work->position.x, t->work->position.y - 4.0f, t->work->position.z};
            break;
        }
        caughtBack = Rings[0];
        if (frame > hitAt + 200) done = true;
    }
};

class HeadlessRingRun : public odytest::DemoStageRun {
protected:
    void SetUp() override {
        DemoStageRun::SetUp();
        RingRun::frame = 0;
        RingRun::mostRings = 0;
        RingRun::hitAt = -1;
        RingRun::scatteredAtHit = RingRun::caughtBack = 0;
        RingRun::queueLive = RingRun::modelTaskLive = RingRun::done = false;
        samplestage::Stage::props = true;
        samplestage::Stage::rings = true;
        samplestage::Stage::everyFrame = RingRun::Frame;
    }
    void TearDown() override {
        DemoStageRun::TearDown();
        StageHooks = {};
    }
};

TEST_F(HeadlessRingRun, CollectedScatteredAndCaughtAgain) {
    // The stick toward +x along the ring lane and on, then let go.
    std::vector<DemoRecord> records(2);
    for (int i = 0; i < 240; ++i) {
        DemoRecord r = {};
        r.strength1 = 1.0f;
        records.push_back(r);
    }
    records.resize(records.size() + 400);
    WriteDemo(records);
    for (const char* suffix : {"_s.bin", "_u.bin"}) {
        const std::string name = std::string("set0003") + suffix;
        std::filesystem::copy_file(odytest::SampleRoot() / "resource" / "gd_PC" / name,
                                   dir.path() / "resource" / "gd_PC" / name);
    }
    ASSERT_TRUE(Play([] { return RingRun::done; }, 1500));
    EXPECT_TRUE(samplestage::Stage::ringsStarted) << "the stage placed its rings";
    EXPECT_TRUE(RingRun::queueLive) << "the stage drew through its draw queue";
    EXPECT_TRUE(RingRun::modelTaskLive);
    EXPECT_GE(RingRun::mostRings, 4) << "the runner collected the lane's rings";
    ASSERT_GE(RingRun::hitAt, 0) << "the attacker hurt the runner";
    EXPECT_EQ(RingRun::scatteredAtHit, RingRun::mostRings) << "every ring scattered";
    EXPECT_GT(RingRun::caughtBack, 0) << "and some were caught again";
}

} // namespace headlessrings
