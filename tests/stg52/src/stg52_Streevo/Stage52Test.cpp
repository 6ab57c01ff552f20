// Stage 52's object list is stage 13's with two rows changed, and its music
// waits for phase 1, frame 35 of the start poses.
#include "src/stg13_Lorneck/Stage13.h"
#include "src/stg52_Streevo/Stage52.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Walks the lists of stages 52 and 13 side by side, then checks the two differing rows and the
// music rule against literal values. The counts are asserted equal first, because the loop uses
// one index for both tables and would otherwise read past the shorter one.
TEST(Stage52, StageThirteensListWithTheSliderAndTheCatChanged) {
    const ObjectList& list = Stage52ObjectList();
    ASSERT_EQ(list.count, Stage13ObjectList.count);
    for (int i = 0; i < static_cast<int>(list.count); ++i) {
        const ObjectListRow& a = list.rows[i];
        const ObjectListRow& b = Stage13ObjectList.rows[i];
        EXPECT_EQ(std::string(a.name), b.name);
        EXPECT_EQ(a.init, b.init) << a.name;
        EXPECT_EQ(a.workFlags, b.workFlags) << a.name;
        // The two changed rows have already passed the name, init and work flag checks above; only
        // their clip flags and distances may differ from stage 13's.
        if (i == Stage52SliderRow || i == Stage52CatRow) continue;
        EXPECT_EQ(a.clipFlags, b.clipFlags) << a.name;
        EXPECT_EQ(a.spawnDistSq, b.spawnDistSq) << a.name;
    }
    EXPECT_EQ(std::string(list.rows[Stage52SliderRow].name), "SLIDER");
    EXPECT_EQ(list.rows[Stage52SliderRow].clipFlags, 0x1);
    EXPECT_FLOAT_EQ(list.rows[Stage52SliderRow].spawnDistSq, 640000.0f);
    EXPECT_EQ(std::string(list.rows[Stage52CatRow].name), "PLIMB THE CAT");
    EXPECT_EQ(list.rows[Stage52CatRow].clipFlags, 0x4);
    EXPECT_EQ(Stage52MusicRule.updatesAfterPose, 0);
    EXPECT_EQ(Stage52MusicRule.posePhase, 1);
    EXPECT_EQ(Stage52MusicRule.poseFrame, 35);
    EXPECT_EQ(std::string(Stage52MusicRule.name), "btl_lk.adx");
}

} // namespace
