#include "src/Enemy/uni/Uni.h"

#include "src/Enemy/qev/Qev.h"
#include "tests/support/EnemyWeaponFixture.h"

#include <cmath>

namespace {

using weapontest::WeaponTest;

class UniTest : public WeaponTest {
public:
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
    EXPECT_FLOAT_EQ(e->nearRangeSq, 6400.0f);
    EXPECT_FLOAT_EQ(e->sightRangeSq, 6400.0f);
    for (int i = 0; i < 200; ++i) {
        QevNewWanderTarget(t->work, e);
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
        t->work->flags |= UniBurst;
        Step(2);
        EXPECT_EQ(Satellites(), 0);
        TaskFree(t);
        Step();
    }
}

TEST_F(UniTest, GhorasRingWidensWhileItChases) {
    Task* body = Parent({300.0f, 0.0f, 0.0f});
    body->work->mode = UniChase;
    UniSatellitesCreate(body, UniKindGhora);
    const auto fire = Tasks(UniFireballExec);
    ASSERT_EQ(fire.size(), 4u);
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
    const Case cases[] = {{0.0f, 8, 0.08f}, {6.95f, 8, 0.03f}, {0.5f, 1, 0.0f}, {1e9f, 2, 0.0f}, {0.0f, 0, 0.0f}};
    for (const Case& c : cases) EXPECT_NEAR(UniSpikeFrameStep(c.frame, c.frames), c.next, 1e-3f) << c.frame;
}

} // namespace
