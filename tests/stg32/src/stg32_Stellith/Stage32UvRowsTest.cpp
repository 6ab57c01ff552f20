// Stage 32's UV rows from the sample library.
#include "src/stg32_Stellith/Stage32.h"

#include "src/main_gc/DataDll.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

namespace {

// The UV rows of the sample library: the scroll band's texture words move by
// (speed x 35 x frame) mod 512 from its keys, the pulse band takes the pulse.
TEST(Stage32UvRows, TheBandsScrollAndPulseFromTheLibrarysRows) {
    odytest::ScopedCwd cwd(odytest::SampleRoot());
    ASSERT_EQ(DataDllLoad(), 1);
    DataUvScroll* rows = DataDllLookupUvScrolls("uvcinfo_stg32", 2);
    ASSERT_NE(rows, nullptr);
    auto* band = static_cast<KwModel*>(kwNodeConsoleModel(rows[0].object));
    auto* pulse = static_cast<KwModel*>(kwNodeConsoleModel(rows[1].object));
    ASSERT_TRUE(band && pulse);
    for (const std::uint32_t frame : {0u, 3u, 32u, 96u}) {
        EXPECT_EQ(Stage32UvStep(frame), 2);
        const auto t = static_cast<std::uint16_t>(frame * 35u);
        EXPECT_EQ(band->polygonList[13], static_cast<std::uint16_t>(3 * t) & 0x1FF) << frame;  // u speed 3, key 0
        EXPECT_EQ(band->polygonList[14], t & 0x1FF) << frame;                                  // v speed 1, key 0
        EXPECT_EQ(pulse->vertexList[5], Stage32PulseColour(frame)) << frame;                   // vertex 0's colour
    }
    DataDllRelease();
    EXPECT_EQ(Stage32UvStep(3), 0) << "no library: no rows";
}

} // namespace
