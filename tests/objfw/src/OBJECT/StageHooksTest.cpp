#include "src/OBJECT/Object.h"
#include "src/OBJECT/ObjectFramework.h"

#include <gtest/gtest.h>

namespace {

void FirstModuleRings(int) {}
void SecondModuleRings(int) {}

// Two stage modules that fill the same slot in turn: the first one's function
// stays through the second's start and end; the first's end clears it.
TEST(StageHooks, StartsFillEmptySlotsAndEndsClearTheirOwn) {
    StageHooks = {};
    StageHookInstall(StageHooks.scatterRings, &FirstModuleRings);
    StageHookInstall(StageHooks.scatterRings, &SecondModuleRings);
    EXPECT_EQ(StageHooks.scatterRings, &FirstModuleRings);
    StageHookRemove(StageHooks.scatterRings, &SecondModuleRings);
    EXPECT_EQ(StageHooks.scatterRings, &FirstModuleRings);
    StageHookRemove(StageHooks.scatterRings, &FirstModuleRings);
    EXPECT_EQ(StageHooks.scatterRings, nullptr);

    // The rings' own occupant of slot 0 goes in and out the same way.
    StageHookInstall(StageHooks.scatterRings, &TobitiriCreate);
    EXPECT_EQ(StageHooks.scatterRings, &TobitiriCreate);
    StageHookRemove(StageHooks.scatterRings, &TobitiriCreate);
    EXPECT_EQ(StageHooks.scatterRings, nullptr);
    EXPECT_FALSE(StageHasWaterRipple()) << "a stage without slot 7 makes no ripples";
}

} // namespace
