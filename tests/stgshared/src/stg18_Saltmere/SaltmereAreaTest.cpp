// The lagoon's areas: the eleven ordered tests with their exact boundaries,
// the water height of each area, and the block mask of the two screens.
#include "src/stg18_Saltmere/SaltmereArea.h"

#include "src/Camera/Camera.h"
#include "src/land/Land.h"

#include <gtest/gtest.h>

namespace {

// Each row is one point and the area it must fall in, with neighbouring rows placed on either side
// of a boundary so that a change from < to <= shows up. At z 459, x 611 gives the reef and x 610
// the outlet. At z 1300, the point x 200, y 190 gives the terrace while y 189.9 gives the inner
// area.
TEST(SaltmereArea, OrderedTestsWithTheirBoundaries) {
    struct Case {
        float x, y, z;
        std::uint32_t want;
        const char* what;
    };
    const Case cases[] = {
        {611.0f, 0.0f, 459.0f, SaltmereAreaReef, "z 459, x 611: the reef"},
        {610.0f, 0.0f, 459.0f, SaltmereAreaOutlet, "z 459, x 610: the sea basin"},
        {611.0f, 150.0f, 460.0f, SaltmereAreaTerrace, "z 460: neither, later steps decide"},
        {-250.1f, 300.0f, 800.0f, SaltmereAreaWest, "west of -250"},
        {-250.0f, 300.0f, 800.0f, SaltmereAreaDeep, "x -250 is not west: x < 137 and z < 1100"},
        {750.1f, 300.0f, 800.0f, SaltmereAreaEast, "east of 750"},
        {137.0f, 150.0f, 1100.0f, SaltmereAreaTerrace, "x 137 exactly, z >= 1100, y >= 120: step 7"},
        {136.9f, 150.0f, 1000.0f, SaltmereAreaDeep, "x 136.9, z 1000: step 5"},
        {200.0f, 119.9f, 1300.0f, SaltmereAreaDeep, "below 120"},
        {263.0f, 150.0f, 1300.0f, SaltmereAreaTerrace, "x 263 inclusive"},
        {200.0f, 150.0f, 1453.0f, SaltmereAreaTerrace, "z 1453 inclusive"},
        {200.0f, 300.0f, 1199.9f, SaltmereAreaInner, "z below 1200"},
        {200.0f, 190.0f, 1300.0f, SaltmereAreaTerrace, "y 190"},
        {200.0f, 189.9f, 1300.0f, SaltmereAreaInner, "y 189.9"},
    };
    // The row's text is printed on failure, because the raw area bits alone would not tell which
    // boundary moved.
    for (const Case& c : cases) EXPECT_EQ(SaltmereAreaAt(c.x, c.y, c.z), c.want) << c.what;
}

// The table pairs every area bit named here with its level. The sweep then asks for the area at a
// grid of points, with steps of 37, 23 and 41 so that the samples don't keep landing on round
// boundary values. ASSERT_NE stops at the first point that gives the spare area.
TEST(SaltmereArea, WaterLevelsAndNoCameraMakesTheSpareBit) {
    struct Case {
        std::uint32_t area;
        float level;
    };
    const Case cases[] = {{SaltmereAreaOutlet, 0.0f},  {SaltmereAreaReef, 0.0f},    {SaltmereAreaTerrace, 180.0f},
                          {SaltmereAreaSpare, 180.0f}, {SaltmereAreaDeep, 180.0f},  {SaltmereAreaInner, 180.0f},
                          {SaltmereAreaWest, 245.0f},  {SaltmereAreaEast, 245.0f}};
    for (const Case& c : cases) EXPECT_EQ(SaltmereAreaWaterLevel(c.area), c.level) << std::hex << c.area;
    // A coarse sweep over the whole lagoon never lands in the spare area.
    for (float x = -1000.0f; x <= 1500.0f; x += 37.0f)
        for (float y = -100.0f; y <= 400.0f; y += 23.0f)
            for (float z = -500.0f; z <= 2000.0f; z += 41.0f) ASSERT_NE(SaltmereAreaAt(x, y, z), SaltmereAreaSpare);
}

TEST(SaltmereArea, EachScreenWritesItsOwnMaskOnly) {
    // The camera pointers and block masks are globals, so the old values are kept here and put
    // back at the end. Without that, the pointers would still refer to v0 and v1 after this
    // function returns.
    CameraView* was[2] = {CameraViews[0], CameraViews[1]};
    const std::uint32_t masksWere[2] = {LandBlockMask[0], LandBlockMask[1]};
    CameraView v0 = {}, v1 = {};
    // The two cameras stand in different areas, so a mask written from the wrong camera is
    // noticed. The first has z 0 and x 0, which is in the outlet; the second has x -400, west of
    // -250.
    v0.pos = {0.0f, 10.0f, 0.0f};
    v1.pos = {-400.0f, 300.0f, 900.0f};
    CameraViews[0] = &v0;
    CameraViews[1] = &v1;
    // Both masks start at 0, which is neither expected value, so a call that writes nothing fails
    // the checks below.
    LandBlockMask[0] = LandBlockMask[1] = 0;
    SaltmereSetBlockMask(0);
    SaltmereSetBlockMask(1);
    SaltmereSetBlockMask(2);  // no such screen: ignored
    EXPECT_EQ(LandBlockMask[0], SaltmereAreaOutlet);
    EXPECT_EQ(LandBlockMask[1], SaltmereAreaWest);
    // The level follows from the second camera's area: west gives 245, where the first camera's
    // outlet would give 0.
    EXPECT_EQ(SaltmereWaterLevel(1), 245.0f);
    CameraViews[0] = was[0];
    CameraViews[1] = was[1];
    LandBlockMask[0] = masksWere[0];
    LandBlockMask[1] = masksWere[1];
}

} // namespace
