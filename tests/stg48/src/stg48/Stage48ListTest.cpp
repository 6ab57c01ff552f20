// Stage 48's own object list (stage 23's rows, rings where the arena leaves
// enemies, small animals and the cat out, the arena's clip flags and
// distances) and its far billboard's sixty-model animation.
#include "src/stg48/Stage48.h"

#include "src/stg23_Cloakrin/Stage23.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

namespace {

// Checks selected rows of the stage 48 object table against literal clip flags and distances, with
// work flags borrowed from stage 23's table, then checks how the billboard picks a model from a
// frame number. Row names pass through this helper, which drops trailing spaces and turns a null
// name into an empty string. The two tests share no state and only read.
std::string Trimmed(const char* name) {
    std::string s = name ? name : "";
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}

TEST(Stage48List, RowsAreStage23sWithRingsAndTheArenasDistances) {
    ASSERT_EQ(Stage48ObjectList.count, 89u);
    struct Case {
        int row;
        const char* name;
        std::uint8_t work;  // 0: stage 23's
        std::uint16_t clip;
        float distance;
    };
    const Case cases[] = {
        {0, "RING", 0, 0x10, 0.0f},          {33, "RING", 0, 0x10, 0.0f},        {61, "RING", 0, 0x10, 0.0f},
        {77, "RING", 0, 0x10, 0.0f},         {85, "RING", 0, 0x10, 0.0f},        {18, "DYNAMITE", 0, 0x1, 4410000.0f},
        {56, "E YOLM", 0, 0x4, 0.0f},        {71, "UGOKIDAI", 0xE, 0x1, 1000000.0f}, {76, "OIL", 0, 0x1, 9000000.0f},
        {82, "E GOLD", 0, 0x4, 0.0f},        {84, "G LIGHT SW", 0, 0x1, 1000000.0f}, {88, "SOLIDBOX", 0, 0x0, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row);
        const ObjectListRow& r = Stage48ObjectList.rows[c.row];
        EXPECT_EQ(Trimmed(r.name), c.name);
        // A RING row borrows its expected work flags from row 0 of stage 23, whatever its own
        // index: row 33 is compared with donor 0, while row 18 is compared with row 18.
        const int donor = std::string(c.name) == "RING" ? 0 : c.row;
        // A nonzero work value replaces the donor's flags, as 0xE does for row 71. Zero means "ask
        // the donor", so a case cannot demand literal zero flags.
        EXPECT_EQ(r.workFlags, c.work ? c.work : Stage23ObjectList.rows[donor].workFlags);
        EXPECT_EQ(r.clipFlags, c.clip);
        EXPECT_EQ(r.spawnDistSq, c.distance);
        EXPECT_NE(r.init, nullptr);
    }
}

TEST(Stage48Billboard, SixtyModelsTwoFramesEach) {
    std::set<const KwModel*> seen;
    // The even frames 0 to 118 give 60 samples, and f + 1 covers the odd ones, so frames 0 to 119
    // are all looked at.
    for (std::uint32_t f = 0; f < 120; f += 2) {
        EXPECT_EQ(Stage48BillboardModel(f), Stage48BillboardModel(f + 1)) << f;
        seen.insert(Stage48BillboardModel(f));
    }
    // The set merges equal pointers, so a model shown at two different steps would make the size
    // fall short.
    EXPECT_EQ(seen.size(), static_cast<std::size_t>(Stage48BillboardFrames));
    EXPECT_EQ(Stage48BillboardModel(120), Stage48BillboardModel(0)) << "frame 120 starts again";
    EXPECT_NE(Stage48BillboardModel(2), Stage48BillboardModel(0));
}

} // namespace
