// Triggered ring groups: the wave delays by distance, the rings appearing in
// order once the pedestal link or the switch fires, and the collected rings
// remembered until the group ends for good.
#include "tests/stageobj/src/OBJECT/StageObjectTestSupport.h"

#include "src/OBJECT/StageHuntObjects.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using namespace stageobjtest;

class RingGroupTriggerTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetWorld();
        StageOnceFlags = 0;
        stage = StageNumber;
    }
    void TearDown() override {
        ResetWorld();
        StageOnceFlags = 0;
        StageNumber = stage;
    }
    // One frame with the rings (level 1) running too.
    static void RingFrame() {
        for (int p = 0; p < 2; ++p)
            if (PlayerTasks[p]) ColliRegister(PlayerTasks[p]);
        TaskRunLevel(1);
        TaskRunLevel(2);
        ColliUpdate();
    }
    static int RingsOut(Task* group) {
        int n = 0;
        for (const RingGroupSlot& s : TriggeredRingWorkOf(group)->slots) n += s.ring ? 1 : 0;
        return n;
    }
    std::uint16_t stage = 0;
};

TEST_F(RingGroupTriggerTest, DelaysByDistanceAndKind) {
    using K = TriggeredRingKind;
    struct Case {
        K kind;
        float distance;
        std::uint16_t stage;
        std::uint16_t delay;
    };
    const Case cases[] = {
        {K::PedestalLine, 300, 3, 160},  {K::PedestalLine, 100, 3, 80},    {K::PedestalLine, 300, 34, 0},
        {K::PedestalCircle, 300, 3, 240}, {K::PedestalCircle, 20000, 3, 10000}, {K::SwitchLine, 300, 3, 60},
        {K::SwitchCircle, 99, 34, 19},
    };
    for (const Case& c : cases) {
        StageNumber = c.stage;
        EXPECT_EQ(TriggeredRingDelay(c.kind, c.distance), c.delay) << static_cast<int>(c.kind) << " " << c.distance;
    }
}

TEST_F(RingGroupTriggerTest, CountAndCircleLayout) {
    for (const auto& [scaleZ, count] : {std::pair{0.0f, 1}, std::pair{-3.0f, 1}, std::pair{12.7f, 8}}) {
        ResetWorld();
        Player(0, {0, 0, 100}, false);
        Task* g = Place(GdRingLineInit, {0, 0, 0}, {0, 0, scaleZ});
        Frame();
        EXPECT_EQ(g->work->id, count) << scaleZ;
    }
    ResetWorld();
    Player(0, {0, 0, 100}, false);
    Task* circle = Place(GdRingCircleInit, {0, 0, 0}, {0, 0, 8});
    Frame();
    // Eight rings over a whole turn, radius 10: the eighth stands at 315 degrees.
    const KwVector& last = TriggeredRingWorkOf(circle)->points[7];
    EXPECT_NEAR(last.y, -7.0710678f, 1e-2f);
    EXPECT_NEAR(last.z, 7.0710678f, 1e-2f);
    EXPECT_EQ(RingsOut(circle), 0) << "no ring before the trigger";
}

TEST_F(RingGroupTriggerTest, ThePedestalWaveRunsOutwardAndCollectedRingsEndTheGroup) {
    SetStatus status = {};
    status.flags = SetStatusActive | SetStatusAlive;
    // Three rings 20 apart toward -z from (0, 0, 100); link 4 in rotation z.
    Task* group = Place(GdRingLineInit, {0, 0, 100}, {10, 0, 3}, 0, 0, 4);
    group->setStatus = &status;
    Task* player = Player(0, {0, 0, 200}, false);
    RingFrame();
    StageOnceFlags = 1u << 4;  // the source is then the origin: distances 100, 80, 60
    int seen[3] = {-1, -1, -1};
    for (int f = 1; f <= 90; ++f) {
        RingFrame();
        for (int i = 0; i < 3; ++i)
            if (seen[i] < 0 && TriggeredRingWorkOf(group)->slots[i].ring) seen[i] = group->work->timer;
    }
    EXPECT_EQ(seen[2], 48);
    EXPECT_EQ(seen[1], 64);
    EXPECT_EQ(seen[0], 80);
    EXPECT_EQ(group->work->mode, 2) << "all present";
    // Collecting every ring ends the group and keeps the collected bits.
    for (int i = 0; i < 3; ++i) {
        player->work->position = {0, 0, 100.0f - 20.0f * i};
        for (int f = 0; f < 3; ++f) RingFrame();
    }
    EXPECT_EQ(Rings[0], 3);
    EXPECT_FALSE(status.flags & SetStatusAlive) << "ended for good";
    RingFrame();  // the group frees itself
    EXPECT_EQ(status.state, 0xE0);
    // Respawned with every bit set: it ends at its first run.
    status.flags = SetStatusActive | SetStatusAlive;
    Task* back = Place(GdRingLineInit, {0, 0, 100}, {10, 0, 3}, 0, 0, 4);
    back->setStatus = &status;
    RingFrame();
    RingFrame();
    EXPECT_FALSE(status.flags & SetStatusAlive);
    back->setStatus = nullptr;
}

TEST_F(RingGroupTriggerTest, ASwitchGroupWavesFromTheNearestPlayer) {
    Task* group = Place(SwRingLineInit, {0, 0, 0}, {10, 0, 2}, 0, 0, 0x15);  // switch 5
    Player(0, {0, 0, 100}, false);
    RingFrame();
    RingFrame();
    EXPECT_EQ(group->work->mode, 0);
    SwitchTable[5] = 1;
    RingFrame();
    EXPECT_EQ(group->work->mode, 1);
    EXPECT_FLOAT_EQ(TriggeredRingWorkOf(group)->source.z, 100.0f);
    // Distances 100 and 120 from the player: 20 and 24 frames at 0.2.
    SwitchTable[5] = 0;  // switching off again changes nothing
    for (int f = 0; f < 19; ++f) RingFrame();
    EXPECT_EQ(RingsOut(group), 1);
    for (int f = 0; f < 4; ++f) RingFrame();
    EXPECT_EQ(RingsOut(group), 2);
    EXPECT_EQ(group->work->mode, 2);
}

} // namespace
