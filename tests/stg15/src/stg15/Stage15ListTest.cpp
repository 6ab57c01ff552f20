// Stage 15's own object list: the common rows in their places, the walkers'
// enemies and stage 12's objects with the arena's clip flags and distances.
#include "src/stg15/Stage15.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(Stage15List, RowsCarryTheArenasNamesAndDistances) {
    ASSERT_EQ(Stage15ObjectList.count, 83u);
    struct Case {
        int row;
        const char* name;
        std::uint16_t clip;
        float distance;
    };
    const Case cases[] = {
        {0, "RING", 0x10, 0.0f},           {10, "ITEMBOX", 0x30, 0.0f},       {37, "GRBDAI", 0x1, 1440000.0f},
        {57, "ITEMBOXBAL GEN", 0x0, 0.0f}, {62, "E OLVRAN", 0x5, 4000000.0f}, {64, "PLIMB THE CAT", 0x4, 640000.0f},
        {65, "FIG_AI", 0x1, 250000.0f},    {66, "FIG_ENE", 0x1, 2250000.0f},  {76, "WALL", 0x1, 2560000.0f},
        {78, "DUMMY", 0x1, 9000000.0f},    {82, "LIGHTW", 0x0, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row);
        const ObjectListRow& r = Stage15ObjectList.rows[c.row];
        ASSERT_NE(r.name, nullptr);
        EXPECT_EQ(std::string(r.name), c.name);
        EXPECT_EQ(r.clipFlags, c.clip);
        EXPECT_EQ(r.spawnDistSq, c.distance);
        EXPECT_EQ(r.level, 2);
        EXPECT_NE(r.init, nullptr);
    }
}

} // namespace
