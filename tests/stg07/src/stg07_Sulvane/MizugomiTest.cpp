// The floating debris: its creation, the midpoint it follows, the sphere's
// boundary and the respawn after a camera cut.
#include "tests/stg07/src/stg07_Sulvane/Stage07TestSupport.h"

#include <cmath>

namespace {

class Debris : public stage07test::Stage07World {
protected:
    CameraView view = {};
    CameraView* viewWas = nullptr;
    void SetUp() override {
        Stage07World::SetUp();
        viewWas = CameraViews[0];
        CameraViews[0] = nullptr;
    }
    void TearDown() override {
        CameraViews[0] = viewWas;
        Stage07World::TearDown();
    }
};

TEST_F(Debris, WithoutPlayerOneNothingIsMadeAndTheSlotStaysEmpty) {
    Task* slot = nullptr;
    EXPECT_EQ(MizugomiCreate(&slot), nullptr);
    EXPECT_EQ(slot, nullptr);
    ASSERT_NE(stage07test::Player(0, {10.0f, 20.0f, 30.0f}), nullptr);
    Task* task = MizugomiCreate(&slot);
    ASSERT_NE(task, nullptr);
    EXPECT_EQ(slot, task);
    TaskFree(task);
    EXPECT_EQ(slot, nullptr);
}

TEST_F(Debris, TheCentreIsHalfwayToTheCameraOrThePlayerWithoutOne) {
    ASSERT_NE(stage07test::Player(0, {10.0f, 20.0f, 30.0f}), nullptr);
    KwVector m = {};
    CalcPlayerCameraMidpoint(&m);
    EXPECT_FLOAT_EQ(m.x, 10.0f);
    EXPECT_FLOAT_EQ(m.z, 30.0f);
    view.pos = {30.0f, 60.0f, -10.0f};
    CameraViews[0] = &view;
    CalcPlayerCameraMidpoint(&m);
    EXPECT_FLOAT_EQ(m.x, 20.0f);
    EXPECT_FLOAT_EQ(m.y, 40.0f);
    EXPECT_FLOAT_EQ(m.z, 10.0f);
}

TEST_F(Debris, ParticlesStayInTheSphereAndACameraCutRespawnsTheLeavers) {
    Task* p1 = stage07test::Player(0, {0.0f, 0.0f, 0.0f});
    ASSERT_NE(p1, nullptr);
    Task* slot = nullptr;
    Task* task = MizugomiCreate(&slot);
    ASSERT_NE(task, nullptr);
    KwVector* particles = MizugomiParticles(task);
    ASSERT_NE(particles, nullptr);
    // One particle right on the boundary after the step stays there; one just past it goes.
    ClockFrameCount = 0;  // no drift at t = 0
    particles[0] = {100.0f, 0.0f, 0.0f};
    particles[1] = {0.0f, 0.0f, 100.01f};
    particles[2] = {10.0f, 0.0f, 0.0f};
    MizugomiExec(task);
    EXPECT_FLOAT_EQ(particles[0].x, 100.0f);
    EXPECT_LE(std::sqrt(particles[1].x * particles[1].x + particles[1].y * particles[1].y +
                        particles[1].z * particles[1].z),
              100.0f);
    // The midpoint jumps 50 along x: every particle moves back by it; those now
    // outside come back inside at once.
    const KwVector before = particles[2];
    p1->work->position.x = 50.0f;
    MizugomiExec(task);
    EXPECT_FLOAT_EQ(particles[2].x, before.x - 50.0f);
    for (int i = 0; i < MizugomiCount; ++i) {
        const KwVector& o = particles[i];
        ASSERT_LE(o.x * o.x + o.y * o.y + o.z * o.z, 10000.0f) << i;
    }
    // Inactive, the centre follows but the particles stay.
    task->work->mode = 1;
    p1->work->position.x = 80.0f;
    MizugomiExec(task);
    EXPECT_FLOAT_EQ(particles[2].x, before.x - 50.0f);
    EXPECT_FLOAT_EQ(task->work->position.x, 80.0f);
    TaskFree(task);
}

TEST_F(Debris, WithoutItsPlayerTheEffectEnds) {
    Task* p1 = stage07test::Player(0, {0.0f, 0.0f, 0.0f});
    Task* slot = nullptr;
    Task* task = MizugomiCreate(&slot);
    ASSERT_NE(task, nullptr);
    TaskFree(p1);
    MizugomiExec(task);
    EXPECT_EQ(slot, nullptr);
}

TEST(DebrisWave, SumOfTheThreeWaves) {
    EXPECT_FLOAT_EQ(MizugomiWobble(0), 0.0f);
    // At t = 1: 0.06 sin(368) + 0.08 sin(176) + 0.3 sin(21), in 16-bit angle units.
    const float k = 6.2831853f / 65536.0f;
    EXPECT_NEAR(MizugomiWobble(1), 0.06f * std::sin(368 * k) + 0.08f * std::sin(176 * k) + 0.3f * std::sin(21 * k), 1e-6);
    EXPECT_FLOAT_EQ(MizugomiWobble(0x10000), MizugomiWobble(0));
}

} // namespace
