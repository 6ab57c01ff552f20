// The rival's facing test: the attacker's action and where the rival looks.
#include "src/boss/RivalBattle.h"

#include "tests/support/TestSupport.h"

namespace {

// The rival's y rotation is held against the bearing to the attacker, in units of 0x10000 per
// turn. The rival faces it while the two differ by less than 0x5000 either way.
TEST(Stg19Facing, TheRivalFacesAnAttackerWithinItsReach) {
    struct Case {
        const char* what;
        std::uint8_t action;
        float ax, az;        // the attacker; the rival stands at the origin
        std::int32_t rotation;  // the rival's y rotation
        bool faces;
    };
    // At bearing 0 (+x) a rotation of 0x4FFF still passes and 0x5000 fails. +z is bearing 0x4000,
    // so 0xC000 is half a turn off it. The action is read as a signed byte: 0x90 is -112, below
    // 69, and so counts as an attack.
    const Case cases[] = {
        {"head on, attacker at +x", 61, 10.0f, 0.0f, 0, true},
        {"back turned", 61, 10.0f, 0.0f, 0x8000, false},
        {"just inside the reach", 61, 10.0f, 0.0f, 0x4FFF, true},
        {"at the reach", 61, 10.0f, 0.0f, 0x5000, false},
        {"just inside on the other side", 61, 10.0f, 0.0f, -0x4FFF, true},
        {"at the reach on the other side", 61, 10.0f, 0.0f, -0x5000, false},
        {"attacker at +z", 61, 0.0f, 10.0f, 0x4000, true},
        {"attacker at +z, looking away", 61, 0.0f, 10.0f, 0xC000, false},
        {"a full turn more", 61, 10.0f, 0.0f, 0x10000, true},
        {"the last attacking action", 68, 10.0f, 0.0f, 0, true},
        {"an action past the attacks", 69, 10.0f, 0.0f, 0, false},
        {"a negative action (signed byte)", 0x90, 10.0f, 0.0f, 0, true},
        {"a negative action, back turned", 0x90, 10.0f, 0.0f, 0x8000, false},
    };
    for (const Case& c : cases) {
        TaskWork a = {}, b = {};
        a.mode = c.action;
        // The attacker stands 5 higher in each case, so a difference in height must not spoil a
        // facing.
        a.position = {c.ax, 5.0f, c.az};
        b.rotation[1] = c.rotation;
        EXPECT_EQ(Stg19FacesAttacker(&a, &b), c.faces) << c.what;
    }
    TaskWork w = {};
    EXPECT_FALSE(Stg19FacesAttacker(nullptr, &w));
    EXPECT_FALSE(Stg19FacesAttacker(&w, nullptr));
}

} // namespace
