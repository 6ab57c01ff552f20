// Stage 05's fall-out zone: a ray straight down finds it only over the pit's
// opening, so a hunter on the field around the pit is not put back, and a
// player falling in meets it below the rescue wind's reach and above the
// pit's floor.
#include "src/land/Land.h"
#include "src/stg05_Gravick/GravickModels.h"

#include <gtest/gtest.h>

namespace {

TEST(Stage05FallZone, ARayDownFindsTheZoneOnlyOverThePitsOpening) {
    struct Case {
        const char* what;
        float x, z;
        bool over;
    };
    const Case cases[] = {
        {"the pit's middle", 400.0f, 0.0f, true},
        {"just inside the opening's corner", 301.0f, -99.0f, true},
        {"the start", 0.0f, 0.0f, false},
        {"the field beside the opening", 299.0f, 0.0f, false},
        {"the field past its far side", 400.0f, 101.0f, false},
        {"the hunt's piece south of the pit", 400.0f, -250.0f, false},
        {"the far corner of the field", -900.0f, 900.0f, false},
    };
    KwObject* zone = &GravickModels().fallZone.node;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LandRayDownQuery q = {};
        q.point = {c.x, 0.0f, c.z};
        LandEntryRayDown(&q, zone);
        EXPECT_EQ(q.below.hit != 0, c.over);
        if (c.over) {
            // Under the rescue wind's floor (1600 down) and over the pit's (1700).
            EXPECT_LT(q.below.coordinate, -1600.0f);
            EXPECT_GT(q.below.coordinate, -1700.0f);
        }
    }
}

} // namespace
