// Stage 24's UV record row from the sample library: the keyed band beside the
// start steps to its second key through the second half of each 15-frame
// cycle (time 4 x frame over a period of 60).
#include "src/stg24_Turbane/Stage24.h"

#include "src/main_gc/DataDll.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

namespace {

TEST(Stage24UvRows, TheKeyedBandStepsWithTheFrames) {
    odytest::ScopedCwd cwd(odytest::SampleRoot());
    ASSERT_EQ(DataDllLoad(), 1);
    const std::int32_t* count = DataDllLookupInt32("uvcdCount_stg24");
    ASSERT_NE(count, nullptr);
    ASSERT_EQ(*count, 1);
    DataUvAnimRow* rows = DataDllLookupUvAnimRows("uvcd_stg24", 1);
    ASSERT_NE(rows, nullptr);
    auto* keyed = static_cast<KwModel*>(kwNodeConsoleModel(rows[0].object));
    ASSERT_NE(keyed, nullptr);
    struct Case {
        std::uint32_t frame;
        std::uint16_t v0;  // vertex 0's v: key 0 gives 0, key 1 gives 255
    };
    for (const Case c : {Case{0, 0}, Case{7, 0}, Case{8, 255}, Case{14, 255}, Case{15, 0}}) {
        EXPECT_EQ(TurbaneUvStep(rows, 1, c.frame), 1);
        EXPECT_EQ(keyed->polygonList[14], c.v0) << "frame " << c.frame;
    }
    EXPECT_EQ(TurbaneUvStep(nullptr, 1, 0), 0);
    DataDllRelease();
}

} // namespace
