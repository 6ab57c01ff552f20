// Stage 40's UV rows from the sample library: the scroll row writes its key
// table's pairs plus (speed x 35 x frame) mod 512 into its strip's polygon
// list; the pulse row has no record and recolours its strip.
#include "src/stg40_Pursane/Stage40.h"

#include "src/main_gc/DataDll.h"
#include "src/stg30_Orbitane/Stage30.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

namespace {

TEST(Stage40UvRows, TheScrollRowMovesItsStripsTextureWords) {
    odytest::ScopedCwd cwd(odytest::SampleRoot());
    ASSERT_EQ(DataDllLoad(), 1);
    ASSERT_EQ(Stage40ScrollRows(), 2);
    DataUvScroll* rows = DataDllLookupUvScrolls("uvcinfo_stg40", 2);
    ASSERT_NE(rows, nullptr);
    ASSERT_NE(rows[0].uvKeys, nullptr);
    auto* strip = static_cast<KwModel*>(kwNodeConsoleModel(rows[0].object));
    ASSERT_NE(strip, nullptr);
    struct Case {
        std::uint32_t frame;
        std::uint16_t u0, v0, v1;  // vertex 0's (u, v) and vertex 1's v
    };
    // u speed 2, v speed 1: t = 35 f (16 bits); the keys (0, 0) and (0, 255).
    for (const Case c : {Case{0, 0, 0, 255}, Case{3, 210, 105, 360}, Case{8, (2 * 280) & 0x1FF, 280, 535},
                         Case{2000, (2 * 70000 % 65536) & 0x1FF, (70000 % 65536) & 0x1FF,
                              static_cast<std::uint16_t>(((70000 % 65536) & 0x1FF) + 255)}}) {
        Stage30ScrollTableStep(rows, 2, c.frame);
        EXPECT_EQ(strip->polygonList[13], c.u0) << c.frame;
        EXPECT_EQ(strip->polygonList[14], c.v0) << c.frame;
        EXPECT_EQ(strip->polygonList[17], c.v1) << c.frame;
    }
    DataDllRelease();
}

} // namespace

namespace {

// The library drops the paths' control code: the stage gives every rail path
// of its list the grind-rail control, and the sample list holds its eleven.
TEST(Stage40Paths, EveryRailPathOfTheListGetsTheGrindControl) {
    PathData rail = {1, 2, 10.0f, nullptr, nullptr}, plain = {0, 2, 10.0f, nullptr, nullptr};
    PathData loop = {static_cast<std::int16_t>(0x8001), 2, 10.0f, nullptr, nullptr};
    PathData* list[] = {&rail, &plain, &loop, nullptr};
    EXPECT_EQ(Stage40PathsRailed(list), 2);
    EXPECT_EQ(rail.control, PathCtrlOrientedUp);
    EXPECT_EQ(loop.control, PathCtrlOrientedUp);
    EXPECT_EQ(plain.control, nullptr);
    EXPECT_EQ(Stage40PathsRailed(nullptr), 0);
    odytest::ScopedCwd cwd(odytest::SampleRoot());
    ASSERT_EQ(DataDllLoad(), 1);
    PathData** paths = DataDllLookupPathList("pathList0040");
    ASSERT_NE(paths, nullptr);
    EXPECT_EQ(Stage40PathsRailed(paths), 11);
    DataDllRelease();
}

} // namespace
