// Stage 09's gas tank: the colour steps, the valves broken through the
// collision pass (both at once bursts it on the next update), the respawn with
// a broken valve, and a tank without a placement status.
#include "tests/stg09/src/stg09_Kelmoor/KelmoorTestSupport.h"

#include "src/OBJECT/ObjectFramework.h"

#include <cmath>
#include <vector>

namespace {

using stage09test::KelmoorWorld;
using stage09test::Object;
using stage09test::Step;

// Checks the gas tank at two levels: the colour step alone on plain variables, and whole tank
// tasks stepped by hand inside KelmoorWorld. A world test makes a player first, then the tank,
// which brings its own valve tasks, and moves time on with Step, or with Update when a collision
// pass is needed. The bits of the tank's subMode record the broken valves, 1 for valve 0 and 3 for
// both, and the placement status carries them over to a respawn.
constexpr std::uint8_t TankW = TaskWithWork;

TEST(KelmoorTankColour, FadesToLightRedInTwentyThenPulsesThirtyDownTwentyUp) {
    std::uint8_t mode = 0;
    float phase = 0.0f;
    std::uint32_t tint = 0;
    // The first call just moves mode 0 on to 1 and leaves the tint white, so the twenty fading
    // steps count from the next call.
    KelmoorTankColourStep(mode, phase, tint);
    EXPECT_EQ(mode, 1);
    EXPECT_EQ(tint, 0xFFFFFFFFu);
    // The rows run on from one another without a reset: 19 + 1 steps to light red, 29 + 1 down to
    // dark red, 19 + 1 back up into mode 2. A tint of 0 marks a row whose in-between colour is not
    // compared.
    const struct {
        int updates;
        std::uint8_t mode;
        std::uint32_t tint;
    } steps[] = {{19, 1, 0}, {1, 2, 0xFFFF5050u}, {29, 2, 0}, {1, 3, 0xFF803838u}, {19, 3, 0}, {1, 2, 0xFFFF5050u}};
    for (const auto& s : steps) {
        for (int i = 0; i < s.updates; ++i) KelmoorTankColourStep(mode, phase, tint);
        EXPECT_EQ(mode, s.mode) << s.updates;
        if (s.tint) {
            EXPECT_EQ(tint, s.tint) << "exact ARGB bits, kept as a colour";
        }
    }
}

class Tank : public KelmoorWorld {
protected:
    // An attack that touches the point this update (a record of the players' kind
    // whose shape strikes what enemies are).
    Task* Attacker(const KwVector& at) {
        static const CollisionShape strike = {0, ColliFormSphere, 0x77, 0x41, 0, {0, 0, 0}, 3, 0, 0, 0, 0, 0, 0};
        Task* t = TaskCreateWithWork(1, "attack", EmptyFunc, TaskWithWork);
        t->work->position = {at.x, at.y, at.z};
        ColliInit(t, &strike, 1, 0);
        return t;
    }
    // One update of the tank and its valves with the collision pass between.
    static void Update(Task* tank, const std::vector<Task*>& attackers) {
        // The collision pass comes last, so a hit it finds reaches the valves on the following
        // Update at the earliest.
        Step(tank);
        for (int v = 0; v < 2; ++v)
            if (Task* valve = KelmoorTankValve(tank, v)) Step(valve);
        for (Task* a : attackers) ColliRegister(a);
        ColliUpdate();
    }
};

TEST_F(Tank, ValvesSitOnOppositeSidesTwentySevenAndAHalfApart) {
    ASSERT_NE(stage09test::Player(0, {0, 0, 0}), nullptr);
    Task* tank = Object(ObjectKmTank, TankW, {10, 0, 0}, PlacedStatus());
    tank->work->rotation[1] = 0x4000;
    KwVector v0 = {}, v1 = {};
    TankValvePoint(tank, 0, &v0, nullptr);
    TankValvePoint(tank, 1, &v1, nullptr);
    EXPECT_NEAR(v1.y - v0.y, 27.5f, 1e-4f);
    // The tank stands at x 10, so two points mirrored about it add up to 20 in x and to 0 in z.
    EXPECT_NEAR(v0.x + v1.x, 20.0f, 1e-3f) << "mirrored about the tank";
    EXPECT_NEAR(v0.z + v1.z, 0.0f, 1e-3f);
    EXPECT_NEAR(std::hypot(v0.x - 10.0f, v0.z), 15.0f, 1e-3f);
    TaskFree(tank);
}

TEST_F(Tank, BothValvesBrokenInOneUpdateBurstItOnTheNext) {
    ASSERT_NE(stage09test::Player(0, {0, 0, 0}), nullptr);
    SetStatus* status = PlacedStatus();
    Task* tank = Object(ObjectKmTank, TankW, {0, 0, 0}, status);
    ASSERT_NE(KelmoorTankValve(tank, 0), nullptr);
    ASSERT_NE(KelmoorTankValve(tank, 1), nullptr);
    KwVector v0 = {}, v1 = {};
    TankValvePoint(tank, 0, &v0, nullptr);
    TankValvePoint(tank, 1, &v1, nullptr);
    const std::vector<Task*> attackers = {Attacker(v0), Attacker(v1)};
    Update(tank, attackers);
    EXPECT_EQ(tank->work->subMode, 0) << "struck; they break on their next update";
    Update(tank, {});
    EXPECT_EQ(tank->work->subMode, 3) << "both broken at once";
    EXPECT_EQ(KelmoorTankWobbleOf(tank)->speed.y, 3.0f) << "each break wobbles it";
    const std::uint32_t before = Score;
    Step(tank);
    EXPECT_EQ(Score, before + 20);
    EXPECT_EQ(tank->exec, TaskFree) << "gone";
    EXPECT_EQ(status->flags & (SetStatusActive | SetStatusAlive), 0) << "never spawned again";
    // The burst tank has TaskFree as its exec but still exists, so the test frees it and then
    // reads state 3, both valve bits, from the status.
    TaskFree(tank);
    EXPECT_EQ(status->state, 3);
    for (Task* a : attackers) TaskFree(a);
}

TEST_F(Tank, ARespawnWithOneValveBrokenMakesOnlyTheOtherAndFadesToRedAtOnce) {
    ASSERT_NE(stage09test::Player(0, {0, 0, 0}), nullptr);
    Task* tank = Object(ObjectKmTank, TankW, {0, 0, 0}, PlacedStatus(1));
    EXPECT_EQ(KelmoorTankValve(tank, 0), nullptr);
    EXPECT_NE(KelmoorTankValve(tank, 1), nullptr);
    Step(tank);
    EXPECT_EQ(tank->work->mode, 1);
    EXPECT_EQ(KelmoorTankTint(tank), 0xFFFFFFFFu);
    // One update went into leaving mode 0, so these twenty complete the fade.
    Step(tank, 20);
    EXPECT_EQ(KelmoorTankTint(tank), 0xFFFF5050u);
    TaskFree(tank);
}

TEST_F(Tank, WithoutAPlacementStatusItStillBurstsAndTouchesNoFlags) {
    ASSERT_NE(stage09test::Player(0, {0, 0, 0}), nullptr);
    Task* tank = Object(ObjectKmTank, TankW, {0, 0, 0}, nullptr);
    tank->work->subMode = 3;
    Step(tank);
    EXPECT_EQ(tank->exec, TaskFree);
    EXPECT_EQ(Score, 20u);
    TaskFree(tank);
}

} // namespace
