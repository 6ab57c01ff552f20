// Stage 22's UV record rows from the sample library: the keyed band steps to
// its second key through the second half of each 15-frame cycle (time 4 x
// frame over a period of 60); the flipped band takes the UV flip offsets of
// (timer / 53) mod 4.
#include "src/stg22_Whirlix/Stage22.h"

#include "src/main_gc/DataDll.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

namespace {

TEST(Stage22UvRows, TheKeyedBandStepsAndTheFlippedBandFlips) {
    odytest::ScopedCwd cwd(odytest::SampleRoot());
    ASSERT_EQ(DataDllLoad(), 1);
    const std::int32_t* count = DataDllLookupInt32("uvcdCount_stg22");
    ASSERT_NE(count, nullptr);
    ASSERT_EQ(*count, 2);
    DataUvAnimRow* rows = DataDllLookupUvAnimRows("uvcd_stg22", 2);
    ASSERT_NE(rows, nullptr);
    auto* keyed = static_cast<KwModel*>(kwNodeConsoleModel(rows[0].object));
    auto* flipped = static_cast<KwModel*>(kwNodeConsoleModel(rows[1].object));
    ASSERT_TRUE(keyed && flipped);
    struct Case {
        std::uint32_t timer, frame;
        std::uint16_t keyedV0;      // vertex 0's v: key 0 gives 0, key 1 gives 255
        std::uint16_t flipU0, flipV0;
    };
    for (const Case c : {Case{0, 0, 0, 0, 0}, Case{52, 7, 0, 0, 0}, Case{53, 8, 255, 128, 0}, Case{106, 14, 255, 0, 128},
                         Case{159, 15, 0, 128, 128}, Case{212, 22, 0, 0, 0}}) {
        EXPECT_EQ(WhirlixUvStep(rows, 2, c.timer, c.frame), 2);
        EXPECT_EQ(keyed->polygonList[14], c.keyedV0) << "frame " << c.frame;
        EXPECT_EQ(flipped->polygonList[13], c.flipU0) << "timer " << c.timer;
        EXPECT_EQ(flipped->polygonList[14], c.flipV0) << "timer " << c.timer;
    }
    DataDllRelease();
}

} // namespace
