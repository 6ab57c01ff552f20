#pragma once
// The bare player loaded as a stage loads a character, on the sample data
// library's test land, stepped as a stage steps it: the task levels, the
// collision pass, the land build.
#include "tests/playercore/src/player/PlayerTestSupport.h"

#include "src/land/Land.h"
#include "src/main_gc/DataDll.h"
#include "tests/support/BarePlayer.h"

namespace playertest {

class BarePlayerFixture : public PlayerTest {
protected:
    void SetUp() override {
        PlayerTest::SetUp();
        odytest::ScopedCwd cwd(odytest::SampleRoot());
        ASSERT_EQ(DataDllLoad(), 1);
        LandBuffersAlloc();
        LandPolyReset();
        ASSERT_EQ(LandManagerInit(LandTableLookup(1)), 1);
        PlayerCharacter[0] = 0;
        BarePlayerLoad(0, 0);
        ASSERT_NE(PlayerTasks[0], nullptr);
        task_ = PlayerTasks[0];
        w_ = task_->work;
        cw_ = CharacterWorkOf(task_);
        v_ = PlayerVelocityOf(task_->velocityWork);
    }
    void TearDown() override {
        TaskFreeAll();
        LandBuffersFree();
        MemDeferredRelease(1);
        DataDllRelease();
        PlayerTest::TearDown();
    }
    // One logic update with the stick at `strength` toward `angle` (0: +x).
    void Update(float strength, Angle angle = 0) {
        StickAngle[0] = static_cast<std::uint32_t>(angle & 0xFFFF);
        StickStrength[0] = strength;
        TaskRunLevels();
        ColliUpdate();
        LandPolyBuild();
    }

    Task* task_ = nullptr;
    TaskWork* w_ = nullptr;
    CharacterWork* cw_ = nullptr;
    PlayerVelocityView* v_ = nullptr;
};

} // namespace playertest
