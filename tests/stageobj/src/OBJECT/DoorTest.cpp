// The linked door: shut until its link is active, then its panel travels
// 55 x (scale y + 1) units at 1/12 a frame, shaking, and the door is gone for
// good; which way the panel goes; and the shake sums.
#include "tests/stageobj/src/OBJECT/StageObjectTestSupport.h"

#include "src/OBJECT/StageHuntObjects.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using namespace stageobjtest;

class DoorTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetWorld();
        StageOnceFlags = 0;
    }
    void TearDown() override {
        ResetWorld();
        StageOnceFlags = 0;
    }
};

TEST_F(DoorTest, ADoorOfScaleYOneTravels110UnitsIn1320FramesThenEnds) {
    SetStatus status = {};
    Task* door = Place(DoorInit, {0, 0, 0}, {0, 1, 0}, 2);
    door->setStatus = &status;
    status.flags = SetStatusActive | SetStatusAlive;
    Frames(30);
    ASSERT_NE(DoorRecordOf(door), nullptr);
    EXPECT_EQ(door->work->subMode, 0) << "shut while link 2 is inactive";
    StageOnceFlags = 1u << 2;
    int frames = 0;
    while (door->work->subMode != 2 && frames < 2000) {
        Frame();
        ++frames;
    }
    EXPECT_EQ(frames, 1320);
    EXPECT_NEAR(DoorRecordOf(door)->open, 110.0f, 0.01f);
    EXPECT_EQ(status.state, 1) << "opening is remembered";
    EXPECT_FALSE(status.flags & (SetStatusActive | SetStatusAlive)) << "gone for good";
    door->setStatus = nullptr;
    Frame();  // the door frees itself

    // Respawned after it opened: ends at once, without a record to draw from.
    Task* again = Place(DoorInit, {0, 0, 0}, {0, 1, 0}, 2);
    again->setStatus = &status;
    status.flags = SetStatusActive | SetStatusAlive;
    Frame();
    EXPECT_EQ(DoorRecordOf(again), nullptr);
    EXPECT_FALSE(status.flags & SetStatusAlive);
    again->setStatus = nullptr;
}

TEST_F(DoorTest, ThePanelShapeFollowsTheMovementAndTheFrameStays) {
    struct Case {
        TaskFunc init;
        std::int32_t rx;
        int axis;     // 0 x, 1 y, 2 z
        float sign;
    };
    const Case cases[] = {
        {DoorInit, 0x10A, 0, 1.0f},   // sideways toward +x, link 2
        {DoorInit, 0x302, 0, -1.0f},  // sideways toward -x
        {DoorInit, 0x002, 1, 1.0f},   // lifting
        {DoorLyingInit, 0x002, 2, 1.0f},
    };
    for (const Case& k : cases) {
        ResetWorld();
        StageOnceFlags = 1u << 2;
        Task* door = Place(k.init, {0, 0, 0}, {0, 0, 0}, k.rx);
        Player(0, {0, 0, -150});
        Frame();        // set-up
        Frames(120);    // 10 units of travel
        const CollisionRecord* rec = door->work->collision;
        ASSERT_NE(rec, nullptr);
        ASSERT_EQ(rec->shapeCount, 5);
        const float start = k.axis == 0 ? 0.0f : 27.5f;
        const float moved = (&rec->shapes[0].centre.x)[k.axis] - start;
        EXPECT_NEAR(moved, k.sign * 10.0f, 0.01f) << std::hex << k.rx;
        EXPECT_EQ(DoorLying(door), k.init == DoorLyingInit);
        // The posts do not move.
        EXPECT_FLOAT_EQ(rec->shapes[2].centre.x, 34.5f);
        EXPECT_EQ(door->work->timer, 120);
    }
}

TEST_F(DoorTest, TheShakeSumsThreeSineTermsOfTheLow16BitsOfTheTimer) {
    EXPECT_FLOAT_EQ(WaveSum3(0, DoorShakeX), 0.0f);
    // speed 0x4000 is a quarter turn per frame: sine 1 at t = 1.
    const WaveTerm quarter[3] = {{0x4000, 2.0f}, {0, 5.0f}, {0x8000, 1.0f}};
    EXPECT_NEAR(WaveSum3(1, quarter), 2.0f, 1e-5f);
    EXPECT_NEAR(WaveSum3(0x10001, quarter), 2.0f, 1e-5f) << "only the low 16 bits of t";
    float expected = 0.0f;
    for (const WaveTerm& t : DoorShakeY)
        expected += t.amplitude * std::sin(static_cast<std::uint16_t>(t.speed * 37) * 6.2831853f / 65536.0f);
    EXPECT_NEAR(WaveSum3(37, DoorShakeY), expected, 1e-5f);
}

} // namespace
