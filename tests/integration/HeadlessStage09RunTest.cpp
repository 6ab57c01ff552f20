// The real start-up enters stage 09 from the sample tree with the lead as player
// 1 and plays a scripted round: the cages of unguarded groups open at once
// while the guarded one stays shut; a ride on the elevator drops the wall gate
// and calls the bridge back across the channel; the lead's kick breaks the
// tank's low valve and sets it pulsing, his kicks beat the guard and the
// guarded cage opens; the lift rises under its rider.
#include "src/Enemy/Enemy.h"
#include "src/OBJECT/Object.h"
#include "src/main_gc/Game.h"
#include "src/misc/GameGlobals.h"
#include "src/player/Player.h"
#include "src/player/PlayerCore.h"
#include "src/score/Score.h"
#include "src/set/SetObject.h"
#include "src/stg09_Kelmoor/Stage09.h"
#include "src/task/Task.h"
#include "tests/support/HeadlessGame.h"
#include "tools/mksample/Stage09Files.h"

#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace headlessstage09 {
namespace {

namespace s9 = mksample::stage09;

class HeadlessStage09Run : public odytest::HeadlessGame {
protected:
    void TearDown() override {
        HeadlessGame::TearDown();
        StageHooks = {};
    }
    void Frame() { FramesUntil([] { return false; }, 1); }
    void Frames(int n) { FramesUntil([] { return false; }, n); }
    // The lead stands at the point facing along +x (0) or -x (0x8000).
    static void Stand(float x, float y, float z, std::int32_t yaw) {
        PlayerSetPosition(0, x, y, z);
        PlayerTaskWorks[0]->rotation[1] = yaw;
        if (auto* v = PlayerVelocityOf(PlayerVelocityWorks[0])) {
            v->angles[1] = yaw;
            v->velocity = {0, 0, 0};
        }
    }
    // Kicks from beside the point (on the side the yaw faces from) until done
    // (or the tries run out).
    bool KickUntil(const std::function<bool()>& done, const std::function<KwVector()>& at, std::int32_t yaw, int tries) {
        const float side = yaw == 0 ? -1.0f : 1.0f;
        for (int i = 0; i < tries && !done(); ++i) {
            const KwVector p = at();
            Stand(p.x + side * 14.0f, 2.0f, p.z + (i % 2 ? 3.0f : -3.0f), yaw);
            Frames(3);
            Tap(SDL_CONTROLLER_BUTTON_B);
            Frames(6);
        }
        return done();
    }
    odytest::ScopedCwd cwd_{odytest::SampleRoot()};
};

Task* FirstNamed(const char* name) {
    Task* head = TaskLevelHeads[2];
    for (Task* t = head; t; t = t->next == head ? nullptr : t->next)
        if (!TaskIsDying(t) && t->name && std::string(t->name) == name) return t;
    return nullptr;
}

TEST_F(HeadlessStage09Run, CagesOpenTheElevatorCallsTheBridgeAndTheLiftRises) {
    HeadlessControls controls;
    controls.stage = 9;
    controls.nullDevice = true;
    ASSERT_NO_FATAL_FAILURE(Start(controls));
    ASSERT_TRUE(FramesUntil([] { return GameState == StatePlay && PlayerTaskWorks[0]; }, 600));
    ASSERT_EQ(CurrentModuleRecord, &Stage09Record);
    ASSERT_NE(LandCurrentTable, nullptr) << "the sample land";
    Frame();
    // The unguarded cages open at once; the guarded one waits for its guard.
    ASSERT_TRUE(FramesUntil([] { return FirstNamed("CAGE") && FirstNamed("CAGE")->work->mode == 2; }, 120));
    Task* cageB = FirstNamed("CAGEB");
    ASSERT_NE(cageB, nullptr);
    EXPECT_EQ(cageB->work->mode, 0) << "the guard stands";
    ASSERT_EQ(EnemyGroupCounts[s9::CageBGroup], 1);
    // The elevator: its railing B sinks, then a rider sends it up; the wall drops.
    Task* elv = FirstNamed("ELV");
    Task* wall = FirstNamed("WALL");
    Task* bridge = FirstNamed("BRIDGE");
    ASSERT_TRUE(elv && wall && bridge);
    EXPECT_EQ(wall->work->mode, 0) << "held open by the waiting elevator";
    // The bridge, called over by the waiting elevator, rests at the far station
    // long enough to answer the next call.
    ASSERT_TRUE(FramesUntil([bridge] {
        return bridge->work->mode == 2 && bridge->work->subMode == 0 && bridge->work->id >= 120;
    }, 400));
    PlayerSetPosition(0, s9::ElvX, 2.0f, s9::ElvZ);
    ASSERT_TRUE(FramesUntil([elv] { return elv->work->subMode == 1; }, 400)) << "the ride starts";
    EXPECT_TRUE(FramesUntil([wall] { return wall->work->mode != 0; }, 5)) << "the wall drops";
    bool crossedBack = false;
    ASSERT_TRUE(FramesUntil([&] {
        crossedBack = crossedBack || (bridge->work->mode == 2 && bridge->work->subMode == 1);
        return elv->work->mode == 2;
    }, 600)) << "the elevator arrives";
    EXPECT_TRUE(crossedBack) << "the ride called the bridge";
    EXPECT_NEAR(PlayerTaskWorks[0]->position.y, s9::ElvRise, 3.0f) << "carried up";

    // The tank stands whole with its two valves; the lead's kick breaks the
    // low one and the tank starts to pulse.
    Task* tank = FirstNamed("TANK");
    ASSERT_NE(tank, nullptr);
    EXPECT_NE(KelmoorTankValve(tank, 0), nullptr);
    EXPECT_NE(KelmoorTankValve(tank, 1), nullptr);
    EXPECT_EQ(KelmoorTankTint(tank), 0xFFFFFFFFu);
    KwVector valve = {};
    TankValvePoint(tank, 0, &valve, nullptr);
    ASSERT_TRUE(KickUntil([tank] { return KelmoorTankValve(tank, 0) == nullptr; }, [valve] { return valve; }, 0x8000, 8))
        << "the low valve breaks";
    EXPECT_EQ(tank->work->subMode & 1, 1);
    EXPECT_TRUE(FramesUntil([tank] { return KelmoorTankTint(tank) != 0xFFFFFFFFu; }, 30)) << "pulsing";

    // The guard by the guarded cage falls to the lead's kicks and the cage opens.
    const auto guardAt = [] {
        Task* guard = FirstNamed("E ZUVEK");
        return guard ? KwVector{guard->work->position.x, 0.0f, guard->work->position.z} : KwVector{s9::GuardX, 0.0f, s9::GuardZ};
    };
    ASSERT_TRUE(KickUntil([] { return EnemyGroupCounts[s9::CageBGroup] == 0; }, guardAt, 0, 10))
        << "the guard is beaten";
    EXPECT_TRUE(FramesUntil([] { return FirstNamed("CAGEB") && FirstNamed("CAGEB")->work->mode == 2; }, 120))
        << "the cage opens";

    // The lift rises under its rider.
    PlayerSetPosition(0, s9::LiftX, 2.0f, s9::LiftZ - 60.0f);
    ASSERT_TRUE(FramesUntil([] { return FirstNamed("MLIFT") != nullptr; }, 60)) << "spawned again near the player";
    Frame();
    Task* lift = FirstNamed("MLIFT");
    PlayerSetPosition(0, s9::LiftX, s9::LiftY + 6.0f, s9::LiftZ);
    EXPECT_TRUE(FramesUntil([lift] { return lift->work->mode == 2; }, 300)) << "the lift reaches the top";
    EXPECT_GT(PlayerTaskWorks[0]->position.y, s9::LiftScale + 15.0f) << "carried up";
    for (const char* name : {"CAGEC", "CAGED"}) {
        Task* cage = FirstNamed(name);
        ASSERT_NE(cage, nullptr) << name;
        EXPECT_EQ(cage->work->mode, 2) << name << ": its group has no guard";
    }
}

} // namespace
} // namespace headlessstage09
