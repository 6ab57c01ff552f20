// The hunter's fists: the stick circle that earns the spiral, the three
// punches in rhythm ending in the uppercut, the combo that ends at its first
// wrap without a press, and the attack spheres and body levels by action.
#include "tests/grumbols/src/figure/grumbols/GrumbolsFixture.h"

#include "src/c_colli/Collision.h"
#include "src/figure/grumbols/GrumbolsInternal.h"

#include <array>

namespace grumbolstest {
namespace {

// A ring of samples: `count` of them, starting at byte `from`, each `step`
// further, the newest at index count - 1; the rest of the ring zero.
std::array<std::uint8_t, 64> Ring(int from, int step, int count) {
    std::array<std::uint8_t, 64> ring{};
    for (int i = 0; i < count; ++i) ring[i & 63] = static_cast<std::uint8_t>(from + step * i);
    return ring;
}

TEST(GrumbolStickCircle, AFullTurnWithinSixtyFourSamplesEarnsTheSpiral) {
    struct Case {
        const char* what;
        std::array<std::uint8_t, 64> ring;
        int newest;
        bool circled;
    };
    std::array<std::uint8_t, 64> reversed = Ring(10, 6, 64);
    for (int i = 32; i < 64; ++i) reversed[i] = static_cast<std::uint8_t>(reversed[31] - 6 * (i - 31));
    std::array<std::uint8_t, 64> jumpy = Ring(0, 6, 64);
    jumpy[40] = static_cast<std::uint8_t>(jumpy[40] + 70);  // more than a quarter turn in one step
    const Case cases[] = {
        {"a turn and a bit, one way", Ring(3, 5, 60), 59, true},
        {"the other way round", Ring(200, -5, 60), 59, true},
        {"most of a turn", Ring(3, 5, 45), 44, false},
        {"reversed half-way", reversed, 63, false},
        {"a jump of more than a quarter", jumpy, 63, false},
        {"still", Ring(40, 0, 64), 63, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(GrumbolStickCircled(c.ring.data(), c.newest), c.circled);
    }
}

class GrumbolPunchTest : public GrumbolsFixture {
protected:
    void SetUp() override {
        GrumbolsFixture::SetUp();
        ASSERT_NO_FATAL_FAILURE(LoadGrumbolStanding());
        ASSERT_EQ(w_->mode, 0);
    }
    // Updates until the action changes (at most `limit`); the updates taken.
    int UntilActionChanges(int limit, bool pressEachUpdate) {
        const int from = w_->mode;
        int n = 0;
        while (w_->mode == from && n < limit) {
            if (pressEachUpdate) ActionPressed[0] = ActionHeld[0] = 1;
            Update();
            ++n;
        }
        ActionHeld[0] = 0;
        return n;
    }
};

// A circle of the stick earns the spiral icon for 60 frames.
TEST_F(GrumbolPunchTest, CirclingTheStickOffersTheSpiral) {
    Angle heading = 0;
    int frames = 0;
    for (; frames < 60 && gw_->spiralOfferTimer == 0; ++frames) {
        Update(0.3f, heading);
        heading = static_cast<Angle>((heading + 0x700) & 0xFFFF);
        w_->mode = 0;
    }
    ASSERT_EQ(gw_->spiralOfferTimer, 60);
    EXPECT_EQ(frames, 38) << "the first sample past a full turn of 7/256 steps";
    gw_->actionQueueCount = 0;
    Update();
    EXPECT_EQ(gw_->spiralOfferTimer, 59);
    EXPECT_EQ(gw_->actionQueue[0], 77);
}

TEST_F(GrumbolPunchTest, ThreePressesInRhythmGiveTwoPunchesAndTheUppercut) {
    ActionPressed[0] = 1;
    Update();
    ASSERT_EQ(w_->mode, 71);
    EXPECT_EQ(gw_->motion.requestedRow, 109);
    UntilActionChanges(400, true);
    ASSERT_EQ(w_->mode, 72);
    EXPECT_EQ(gw_->motion.requestedRow, 110);
    UntilActionChanges(400, true);
    ASSERT_EQ(w_->mode, 73);
    EXPECT_NEAR(gw_->localVelocity.y, 2.4f, 0.1f) << "2.4, less one update of gravity";
    UntilActionChanges(400, false);
    EXPECT_NE(w_->mode, 73);
    EXPECT_FALSE(w_->flags & 0x400);
}

TEST_F(GrumbolPunchTest, WithoutASecondPressTheComboEndsAtTheFirstWrap) {
    ActionPressed[0] = 1;
    Update();
    ASSERT_EQ(w_->mode, 71);
    UntilActionChanges(400, false);
    EXPECT_EQ(w_->mode, 1);
    EXPECT_EQ(gw_->actionTimer, 0);
}

TEST_F(GrumbolPunchTest, AttackSpheresAndBodyLevelsFollowTheActionAndRow) {
    struct Case {
        int action, row;
        bool invincible;
        int levels;      // attack | guard << 2
        int shapes;      // bit n: attack sphere n switched on
        float radius;    // of the first of them
    };
    const Case cases[] = {
        {0, 0, false, 0x0, 0, 0.0f},     {77, 127, false, 0xD, 0x10, 15.0f}, {76, 114, false, 0x5, 0x2, 8.0f},
        {78, 115, false, 0x6, 0, 0.0f},  {71, 109, false, 0x5, 0x2, 8.0f},   {72, 110, false, 0x5, 0x2, 8.0f},
        {59, 105, false, 0xC, 0xC, 4.5f}, {0, 0, true, 0xF, 0, 0.0f},        {71, 109, true, 0xF, 0x2, 8.0f},
    };
    CollisionShape* s = w_->collision->shapes;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "action " << c.action << (c.invincible ? " invincible" : ""));
        w_->mode = static_cast<std::uint8_t>(c.action);
        gw_->motion.requestedRow = static_cast<std::uint16_t>(c.row);
        w_->flags = static_cast<std::uint16_t>((w_->flags & ~0x0500u) | (c.action == 71 || c.action == 72 ? 0x400 : 0));
        gw_->powerFlags = static_cast<std::uint16_t>(c.invincible ? PlayerPowerInvincible : 0);
        GrumbolAttackShapes(w_, gw_);
        EXPECT_EQ(s[0].attack & 0xF, c.levels);
        int first = 0;
        for (int i = 4; i >= 1; --i) {
            const bool on = (s[i].flags & ColliShapeDisabled) == 0;
            EXPECT_EQ(on, (c.shapes >> i) & 1) << "shape " << i;
            if (on) first = i;
        }
        if (first) {
            EXPECT_FLOAT_EQ(s[first].a, c.radius);
        }
        EXPECT_EQ((s[0].flags & 0x4000) != 0, c.action == 78) << "the dive's body marker";
        EXPECT_GT(w_->collision->radius, 0.0f);
    }
    gw_->powerFlags = 0;
}

} // namespace
} // namespace grumbolstest
