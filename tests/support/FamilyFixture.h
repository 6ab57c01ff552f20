#pragma once
// What the character families' fixtures share: a player test on the sample
// tree and the sample data library's test land, stepped as a stage steps it.
#include "tests/playercore/src/player/PlayerTestSupport.h"

#include "src/c_colli/Collision.h"
#include "src/land/Land.h"
#include "src/main_gc/DataDll.h"
#include "src/main_gc/PadRecords.h"

namespace familytest {

class FamilyFixture : public playertest::PlayerTest {
protected:
    // The data library and its test land (area 1); wrap in ASSERT_NO_FATAL_FAILURE.
    static void LoadTestLand() {
        odytest::ScopedCwd cwd(odytest::SampleRoot());
        ASSERT_EQ(DataDllLoad(), 1);
        LandBuffersAlloc();
        LandPolyReset();
        ASSERT_EQ(LandManagerInit(LandTableLookup(1)), 1);
    }
    // Frees every task, then the land and the data library.
    static void FreeTestLand() {
        TaskFreeAll();
        LandBuffersFree();
        MemDeferredRelease(1);
        DataDllRelease();
    }
    static void ClearButtons() {
        for (int p = 0; p < 2; ++p) {
            JumpPressed[p] = JumpHeld[p] = JumpReleased[p] = 0;
            ActionPressed[p] = ActionHeld[p] = ActionReleased[p] = 0;
            PadStates[p].held = PadStates[p].pressed = 0;
        }
    }
    // One logic update (tasks, collision pass, land) with the first stick at
    // `strength` toward `angle` (0: +x).
    static void StepWorld(float strength, Angle angle) {
        StickAngle[0] = static_cast<std::uint32_t>(angle & 0xFFFF);
        StickStrength[0] = strength;
        TaskRunLevels();
        ColliUpdate();
        LandPolyBuild();
    }
};

} // namespace familytest
