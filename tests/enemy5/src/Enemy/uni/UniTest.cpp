/*
 * Tests an enemy whose body carries four satellites, spiked balls for one kind and fireballs for
 * the other. Place builds the body from its scale values and runs it once; Step then moves the
 * tasks on and the tests count what is left by exec function. Two tests hang the satellites on a
 * bare parent instead, so its mode can be set by hand. The last two call the spike frame step and
 * the texture coordinate rewrite directly, without a task.
 */
#include "src/Enemy/uni/Uni.h"

#include "src/Enemy/EnemyModels.h"
#include "src/Enemy/e1000/EnemyAim.h"
#include "src/Enemy/qev/Qev.h"
#include "tests/support/EnemyWeaponFixture.h"

#include <cmath>

namespace {

using weapontest::WeaponTest;

class UniTest : public WeaponTest {
public:
    // Scale x picks the kind and scale z the range, so both are written before UniExec runs for
    // the first time. The result is null when no task could be made.
    static Task* Place(float kind, float range, KwVector at) {
        Task* t = TaskCreateWithWork(2, "E UNI", UniExec, TaskWithWork);
        if (!t) return nullptr;
        t->work->rotation[1] = 0xFF;
        t->work->scale = {kind, 0.0f, range};
        t->work->position = {at.x, at.y, at.z};
        UniExec(t);
        return t;
    }
    static int Satellites() {
        return static_cast<int>(Tasks(UniSpikeBallExec).size() + Tasks(UniFireballExec).size());
    }
};

TEST_F(UniTest, TheKindComesFromScaleX) {
    const std::pair<float, std::uint8_t> cases[] = {{0.0f, 0}, {1.0f, 1}, {1.7f, 1}, {2.0f, 0}, {-1.0f, 0}};
    for (const auto& [scale, kind] : cases) EXPECT_EQ(UniKindOf(scale), kind) << scale;
}

TEST_F(UniTest, ScaleZZeroSeesAndWandersWithinEighty) {
    Task* t = Place(0.0f, 0.0f, {300.0f, 0.0f, 0.0f});
    ASSERT_NE(t, nullptr);
    EnemyWork* e = EnemyWorkOf(t);
    // Ranges are kept squared: a scale z of 0 stands for 80, and 80 * 80 = 6400.
    EXPECT_FLOAT_EQ(e->nearRangeSq, 6400.0f);
    EXPECT_FLOAT_EQ(e->sightRangeSq, 6400.0f);
    for (int i = 0; i < 200; ++i) {
        QevNewWanderTarget(t->work, e);
        // The bound is 8 on x and z separately, a tenth of the 80. It is checked over 200 targets
        // because one alone would prove little.
        EXPECT_LE(std::fabs(e->target[0] - e->home[0]), 8.0f);
        EXPECT_LE(std::fabs(e->target[2] - e->home[2]), 8.0f);
    }
    EXPECT_EQ(Satellites(), 4);
}

TEST_F(UniTest, TheSatellitesBurstWithTheBody) {
    for (float kind : {0.0f, 1.0f}) {
        SCOPED_TRACE(kind);
        Task* t = Place(kind, 0.0f, {300.0f, 0.0f, 0.0f});
        Step(3);
        ASSERT_EQ(Satellites(), 4);
        t->work->flags |= 0x4;  // struck: the defeat sets the burst flag
        Step();
        EXPECT_TRUE(t->work->flags & UniBurst);
        EXPECT_EQ(Satellites(), 0) << "they burst on the defeat's own frame";
        Step(2);
        EXPECT_TRUE(Tasks(UniExec).empty()) << "the body breaks apart and goes";
    }
}

TEST_F(UniTest, ATouchedFireballGoesAndASpikedBallStays) {
    for (std::uint8_t kind : {UniKindUni, UniKindGhora}) {
        SCOPED_TRACE(kind);
        Task* body = Parent({300.0f, 0.0f, 0.0f});
        body->work->mode = UniWalk;
        UniSatellitesCreate(body, kind);
        Step();
        const TaskFunc exec = kind == UniKindGhora ? UniFireballExec : UniSpikeBallExec;
        const auto sats = Tasks(exec);
        ASSERT_EQ(sats.size(), 4u);
        // The collision pass found the first one touching something.
        ASSERT_NE(sats[0]->work->collision, nullptr);
        sats[0]->work->collision->flags |= ColliRecTouched;
        Step(2);
        EXPECT_EQ(Tasks(exec).size(), kind == UniKindGhora ? 3u : 4u);
        TaskFree(body);
        Step();
    }
}

TEST_F(UniTest, GhorasRingWidensWhileItChases) {
    Task* body = Parent({300.0f, 0.0f, 0.0f});
    body->work->mode = UniChase;
    UniSatellitesCreate(body, UniKindGhora);
    const auto fire = Tasks(UniFireballExec);
    ASSERT_EQ(fire.size(), 4u);
    // After 379 frames the ring must still be short of 50, and the next frame reaches it. The way
    // back to 12 is given 380 frames as well: 38 units, 0.1 a frame on average.
    Step(379);
    for (Task* f : fire) EXPECT_LT(f->work->scale.x, 50.0f);
    Step();
    for (Task* f : fire) EXPECT_NEAR(f->work->scale.x, 50.0f, 1e-3f);
    body->work->mode = UniWalk;
    Step(380);
    for (Task* f : fire) EXPECT_NEAR(f->work->scale.x, 12.0f, 1e-3f);
}

TEST_F(UniTest, TheSpikeFrameWrapsByRemainderAndEndsForOneFrame) {
    struct Case {
        float frame;
        std::uint32_t frames;
        float next;
    };
    // The step is 0.08 and the wrap comes at frames - 1: 6.95 + 0.08 = 7.03, less 7 leaves 0.03.
    // Counts of 1 and 0 leave nothing to divide by and must give 0.
    const Case cases[] = {{0.0f, 8, 0.08f}, {6.95f, 8, 0.03f}, {0.5f, 1, 0.0f}, {1e9f, 2, 0.0f}, {0.0f, 0, 0.0f}};
    for (const Case& c : cases) EXPECT_NEAR(UniSpikeFrameStep(c.frame, c.frames), c.next, 1e-3f) << c.frame;
}

TEST_F(UniTest, TheFlamePatternIsWrittenOverTheModelsOwnCoordinatesOnly) {
    struct Case {
        int rings, segments;
    };
    const int b = 0x40;
    const int pattern[3] = {b + 0x2F, b + 7, b + 0x97};
    for (const Case& c : {Case{1, 1}, Case{3, 6}}) {
        EnemyChunkModel fire;
        EnemyBallModelBuild(fire, 3.0f, c.rings, c.segments, true);
        const std::vector<std::uint16_t> before = fire.polygons;
        std::vector<std::uint16_t> us;
        const int written = EnemyUvURewrite(&fire.model, pattern, 3);
        ASSERT_GT(written, 0);
        EXPECT_EQ(fire.polygons.size(), before.size()) << "nothing written past the model";
        EXPECT_EQ(fire.polygons.back(), before.back());
        // Only the u words changed, and they cycle through the pattern.
        int changedV = 0, k = 0;
        for (std::size_t i = 0; i < before.size(); ++i) {
            // A u word that already held its pattern value looks untouched here, so k is held to
            // at most written, not to equality.
            if (fire.polygons[i] == before[i]) continue;
            if (fire.polygons[i] == static_cast<std::uint16_t>(pattern[k % 3])) {
                ++k;
            } else {
                ++changedV;
            }
        }
        EXPECT_EQ(changedV, 0);
        EXPECT_LE(k, written);
    }
    EXPECT_EQ(EnemyUvURewrite(nullptr, pattern, 3), 0);
}

} // namespace
