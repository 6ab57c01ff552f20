// The forest's vines: the catch test, the bend functions' joint tables, the
// bungee vine's turn at 1600 (or at 2600 with the jump button held), the
// rolling vine without turns letting go only once it has slowed, and the
// entangling vine's joint count.
#include "tests/stg03/src/stg03_Tolvery/TolveryTestSupport.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

using tolverytest::BodyAt;
using tolverytest::Object;
using tolverytest::Step;
using tolverytest::TolveryWorld;

TEST_F(TolveryWorld, TheCatchTestPrefersPlayerOneAndStillFindsPlayerTwoAlone) {
    const struct {
        bool one, two;        // present
        float oneAt, twoAt;   // x of each body centre (the point is at 0)
        std::int32_t found;
    } cases[] = {
        {true, true, 3.0f, 2.0f, 0},    // both within: player 1
        {true, true, 30.0f, 2.0f, 1},   // only player 2 within
        {false, true, 0.0f, 2.0f, 1},   // no player 1: player 2 still tested
        {true, false, 10.0f, 0.0f, -1}, // exactly on the radius is outside
        {false, false, 0.0f, 0.0f, -1},
    };
    for (const auto& c : cases) {
        tolverytest::ResetWorld();
        if (c.one) {
            ASSERT_NE(tolverytest::Player(0, {0, 0, 0}), nullptr);
        }
        if (c.two) {
            ASSERT_NE(tolverytest::Player(1, {0, 0, 0}), nullptr);
        }
        if (c.one) BodyAt(0, {c.oneAt, 0, 0});
        if (c.two) BodyAt(1, {c.twoAt, 0, 0});
        const KwVector point = {0, 0, 0};
        EXPECT_EQ(PlayerWithinSquaredRadius(&point, 100.0f), c.found) << c.one << c.two << c.oneAt << c.twoAt;
    }
}

TEST(TolveryVineBend, TheJointTablesOfTheFourVines) {
    // Bungee: no wave, so each joint after the first carries a1 and the end joint undoes the sum.
    std::vector<KwObject> b(TolveryVineChain(23), TolveryVineChain(23) + 23);
    BangieVineBend(b.data(), TolveryVineChain(23), 100, 200, 300, 600, 0.0f, 2.0f);
    EXPECT_EQ(b[0].angles[2], 100);
    EXPECT_EQ(b[2].angles[1], 200);
    EXPECT_FLOAT_EQ(b[1].position.x, 2.0f * TolveryVineChain(23)[1].position.x) << "spaced";
    EXPECT_EQ(b[3].angles[1], 200) << "a1 + e of the first wave joint";
    EXPECT_EQ(b[4].angles[1], 100);
    EXPECT_EQ(b[4].angles[2], 200);
    EXPECT_EQ(b[22].angles[1], static_cast<Angle>(-(3 * 200 + 100)));
    EXPECT_EQ(b[22].angles[2], static_cast<Angle>(-300));

    // Rolling: node 0 takes only the tilt, the last node half of each.
    std::vector<KwObject> r(TolveryVineChain(8), TolveryVineChain(8) + 8);
    RolVineBend(r.data(), TolveryVineChain(8), 8, 101, 50, -41, 1.5f);
    EXPECT_EQ(r[0].angles[1], 0);
    EXPECT_EQ(r[0].angles[2], 50);
    EXPECT_EQ(r[3].angles[1], 101);
    EXPECT_EQ(r[7].angles[1], 50) << "half, truncated";
    EXPECT_EQ(r[7].angles[2], static_cast<Angle>(-20)) << "half, truncated toward zero";

    // Vertical rolling: the winding fills 60-degree joints, the rest in the next one.
    const struct {
        std::int32_t winding;
        Angle joints[9];
    } windings[] = {{0, {0, 0, 0, 0, 0, 0, 0, 0, 0}},
                    {2 * 0x2AAA + 5, {0x2AAA, 0x2AAA, 5, 0, 0, 0, 0, 0, 0}},
                    {0x18000, {0x2AAA, 0x2AAA, 0x2AAA, 0x2AAA, 0x2AAA, 0x2AAA, 0x2AAA, 0x2AAA, 0x2AAA}}};
    for (const auto& w : windings) {
        std::vector<KwObject> t(TolveryVineChain(17), TolveryVineChain(17) + 17);
        TateVineBend(t.data(), TolveryVineChain(17), w.winding, 10, 300, 1.0f, 20);
        for (int j = 0; j < 9; ++j) EXPECT_EQ(t[3 + j].angles[2], w.joints[j]) << w.winding << " joint " << j;
        EXPECT_EQ(t[0].angles[2], 100) << "a third of the rope angle";
        EXPECT_EQ(t[16].angles[1], 5);
    }

    // Entangling: mirrored, the steps turn the other way.
    std::vector<KwObject> k(TolveryVineChain(17), TolveryVineChain(17) + 17);
    KaramiVineBend(k.data(), TolveryVineChain(17), 0x4000 / 9 * 2 + 7, 0, 40, 0, 1.0f, true);
    EXPECT_EQ(k[3].angles[1], static_cast<Angle>(-(0x4000 / 9)));
    EXPECT_EQ(k[5].angles[1], static_cast<Angle>(-7));
    EXPECT_EQ(k[12].angles[1], static_cast<Angle>(-40));
}

TEST(TolveryVineBend, TheEntanglingJointCountStaysWithinOneToNine) {
    const struct {
        std::int32_t tilt;
        int joints;
    } cases[] = {{0, 9}, {1, 9}, {0x100, 9}, {0x71C, 2}, {0x1555, 1}, {0x3F00, 1}, {0x4000, 1}};
    for (const auto& c : cases) EXPECT_EQ(KaramiJointCount(c.tilt), c.joints) << c.tilt;
}

class BungeeTurn : public TolveryWorld {
protected:
    // Catches player 1 on a bungee vine (2000 hidden, top margin 2000) and
    // plays until it has stretched: the longest length reached.
    float LongestDrop(bool jumpHeld) {
        EXPECT_NE(tolverytest::Player(0, {0, 1900, 0}), nullptr);
        Task* vine = Object(BANGIETUTA, TaskWithWork, {0, 0, 0}, {2000.0f, 0.0f, 2000.0f});
        Step(vine);
        BangieWork* v = BangieWorkOf(vine);
        EXPECT_NE(v, nullptr);
        if (!v) return 0.0f;
        BodyAt(0, v->tip);
        Step(vine);
        EXPECT_LT(v->catchTimer, 0) << "caught";
        if (jumpHeld) PadStates[0].held = PadA;
        float longest = 0.0f;
        for (int i = 0; i < 2000 && !vine->work->id; ++i) {
            Step(vine);
            longest = std::max(longest, v->length);
        }
        EXPECT_EQ(vine->work->id, 1) << "stretched";
        PadStates[0].held = 0;
        return longest;
    }
};

TEST_F(BungeeTurn, WithoutTheJumpButtonItTurnsPast1600) {
    const float longest = LongestDrop(false);
    EXPECT_GT(longest, BangieTurnLength);
    EXPECT_LT(longest, BangieTurnLength + 50.0f);
}

TEST_F(BungeeTurn, HoldingTheJumpButtonStretchesItTo2600) {
    EXPECT_FLOAT_EQ(LongestDrop(true), BangieFullLength);
}

TEST_F(TolveryWorld, ARollingVineWithoutTurnsLetsGoOnlyOnceSlowAndThrowsNothing) {
    ASSERT_NE(tolverytest::Player(0, {0, 0, 0}), nullptr);
    Task* vine = Object(ROLTUTA, TaskWithWork, {0, 80, 0}, {50.0f, 0.0f, 0.0f});
    Step(vine);
    RolVineWork* v = RolVineWorkOf(vine);
    ASSERT_NE(v, nullptr);
    BodyAt(0, v->tip);
    Step(vine);
    ASSERT_LT(v->catchTimer, 0);
    EXPECT_FLOAT_EQ(v->speed, 3.0f) << "a still player starts the carry at 3";
    int updates = 0;
    while (v->catchTimer < 0 && updates < 1000) {
        Step(vine);
        ++updates;
    }
    EXPECT_FLOAT_EQ(v->turned, v->limit) << "held to the limit of one turn";
    EXPECT_LT(std::fabs(v->speed), 0.1f);
    EXPECT_GT(updates, 150) << "a turn at 3, then slowing by 0.95 an update";
    EXPECT_EQ(v->latch.done, 0) << "a slow let-go is no throw";
    // Still the rider is let go, upright, into the fall action: the hang pose
    // has no way out of its own.
    const TaskWork* pw = PlayerTaskWorks[0];
    EXPECT_EQ(pw->subMode, 15);
    EXPECT_NE(pw->flags & PlayerStatusForced, 0);
    EXPECT_LT(std::abs(static_cast<std::int16_t>(pw->rotation[0])), 0x4000) << pw->rotation[0];
    EXPECT_LT(std::abs(static_cast<std::int16_t>(pw->rotation[2])), 0x4000) << pw->rotation[2];
}

TEST_F(TolveryWorld, AnEntanglingVineWithoutACarryingLimitStaysUntilted) {
    ASSERT_NE(tolverytest::Player(0, {0, 0, 0}), nullptr);
    Task* vine = Object(KARAMI, TaskWithWork | TaskWithExtraWork, {0, 0, 0}, {40.0f, 0.0f, 0.0f}, 0, 0, 0x1000);
    Step(vine, 3);
    TateVineWork* v = TateVineWorkOf(vine);
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->rope, 0) << "no tilt";
    EXPECT_TRUE(std::isfinite(v->tip.y));
}

} // namespace
