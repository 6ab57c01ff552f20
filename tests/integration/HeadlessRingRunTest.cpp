// The real game, headless, plays the sample stage with its placed rings: the
// runner collects the line of rings on its lane, the stage's attacker hurts it
// so that its rings scatter, and it catches some of them again once they can
// be caught. Everything is drawn through the stage's draw queue.
#include <gtest/gtest.h>

#include "src/OBJECT/Object.h"
#include "src/land/Land.h"
#include "src/OBJECT/ObjectFramework.h"
#include "src/player/PlayerCore.h"
#include "src/score/Score.h"
#include "tests/support/DemoStageRun.h"
#include "tests/support/SampleStage.h"
#include "tests/support/ScatteredRings.h"

#include <cmath>
#include <filesystem>
#include <string>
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
        const std::string name = std::string("set0002") + suffix;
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

// The ring placed on the stage's sliding platform (following its ground): it
// keeps the platform's height while the platform is under it, and once the
// platform has slid from under it the ring falls off as a scattered ring,
// starting 10 below where it hung, and the placed ring is gone.
struct PlatformRing {
    static inline int frame = 0;
    static inline float groundWhileOn = 0.0f;   // the placed ring's ground height over the platform
    static inline int placedSeen = 0;            // updates the placed ring was seen
    static inline int droppedAt = -1;
    static inline KwVector droppedFrom = {};     // the placed ring's last position
    static inline KwVector scatteredAt = {};     // the scattered ring's first position
    static inline bool done = false;

    static Task* Placed() {
        Task* head = TaskLevelHeads[2];
        for (Task* t = head; t; t = t->next == head ? nullptr : t->next)
            if (t->exec == Ring && t->work && std::fabs(t->work->position.z + 300.0f) < 1.0f && !TaskIsDying(t))
                return t;
        return nullptr;
    }
    static void Frame() {
        ++frame;
        // The stage has just put the runner at its start (on the first update,
        // not before it as a stage's own start would): gather the land near it
        // again so that the rings setting up in this update find their ground.
        if (frame == 1) LandPolyBuild();
        if (done) return;
        if (droppedAt < 0) {
            if (Task* ring = Placed(); ring && ring->work->mode == 1) {
                ++placedSeen;
                if (placedSeen == 1) groundWhileOn = ring->work->scale.y;
                droppedFrom = {ring->work->position.x, ring->work->position.y, ring->work->position.z};
                return;
            }
            if (placedSeen == 0) return;
            for (Task* t : odytest::ScatteredRings()) {
                if (std::fabs(t->work->position.z + 300.0f) > 1.0f) continue;
                droppedAt = frame;
                scatteredAt = {t->work->position.x, t->work->position.y, t->work->position.z};
            }
        }
        if (droppedAt >= 0) done = true;
    }
};

class HeadlessPlatformRing : public odytest::DemoStageRun {
protected:
    void SetUp() override {
        DemoStageRun::SetUp();
        PlatformRing::frame = PlatformRing::placedSeen = 0;
        PlatformRing::droppedAt = -1;
        PlatformRing::groundWhileOn = 0.0f;
        PlatformRing::done = false;
        samplestage::Stage::rings = true;
        samplestage::Stage::platform = true;
        samplestage::Stage::everyFrame = PlatformRing::Frame;
    }
};

TEST_F(HeadlessPlatformRing, RidesItsPlatformThenFallsOffAsAScatteredRing) {
    WriteDemo(std::vector<DemoRecord>(400, DemoRecord{}));
    for (const char* suffix : {"_s.bin", "_u.bin"}) {
        const std::string name = std::string("set0002") + suffix;
        std::filesystem::copy_file(odytest::SampleRoot() / "resource" / "gd_PC" / name,
                                   dir.path() / "resource" / "gd_PC" / name);
    }
    ASSERT_TRUE(Play([] { return PlatformRing::done || PlatformRing::frame > 300; }, 1000));
    ASSERT_GT(PlatformRing::placedSeen, 0) << "the platform's ring was placed";
    EXPECT_NEAR(PlatformRing::groundWhileOn, samplestage::MovingPlatform::start[1], 0.01f)
        << "its ground is the platform";
    // The platform slides 0.25 a frame: its edge leaves the ring after 40
    // frames, and the ring finds out at its next check (every 9th frame).
    EXPECT_GE(PlatformRing::placedSeen, 40) << "it stayed while the platform was under it";
    EXPECT_LE(PlatformRing::placedSeen, 40 + 9 + 2);
    ASSERT_GE(PlatformRing::droppedAt, 0) << "and fell off once it was gone";
    EXPECT_FLOAT_EQ(PlatformRing::scatteredAt.x, PlatformRing::droppedFrom.x);
    EXPECT_FLOAT_EQ(PlatformRing::scatteredAt.z, PlatformRing::droppedFrom.z);
    EXPECT_LE(PlatformRing::scatteredAt.y, PlatformRing::droppedFrom.y)
        << "the scattered ring starts no higher than the ring it was (10 below, raised by its start)";
    EXPECT_EQ(PlatformRing::Placed(), nullptr) << "the placed ring is gone";
}

} // namespace headlessrings
