// The linked warp hole: opening over 80 frames once its link is active, a
// trip from one end to the other, the cooldown that keeps an arrival from
// going straight back, and the trip cut short when the traveller is hurt.
#include "tests/stageobj/src/OBJECT/StageObjectTestSupport.h"

#include "src/OBJECT/StageHuntObjects.h"

#include <gtest/gtest.h>

namespace {

using namespace stageobjtest;

class LinkedWarpHoleTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetWorld();
        ParticleCoreCreate();
        StageOnceFlags = 0;
    }
    void TearDown() override {
        ResetWorld();
        StageOnceFlags = 0;
    }
    // A hole of link 6 from (0, 0, 0) to (200, 0, 0).
    static Task* Hole() { return Place(LinkedWarpHoleInit, {0, 0, 0}, {200, 0, 0}, 6); }
};

TEST_F(LinkedWarpHoleTest, OpensOver80FramesAndARespawnStartsOpen) {
    Player(0, {100, 0, 100});
    SetStatus status = {};
    status.flags = SetStatusActive | SetStatusAlive;
    Task* hole = Hole();
    hole->setStatus = &status;
    Frames(10);
    EXPECT_EQ(hole->work->mode, 0);
    StageOnceFlags = 1u << 6;
    Frame();
    EXPECT_EQ(hole->work->mode, 1);
    EXPECT_EQ(status.state, 1);
    int frames = 0;
    while (hole->work->mode == 1 && frames < 200) {
        Frame();
        ++frames;
    }
    EXPECT_GE(frames, 79);
    EXPECT_LE(frames, 81);
    const WarpHoleRecord* r = WarpHoleRecordOf(hole);
    EXPECT_FLOAT_EQ(r->radius, 10.0f);
    EXPECT_NE(r->swirlA, nullptr);
    EXPECT_NE(r->swirlB, nullptr);
    TaskFree(hole);

    Task* again = Hole();
    again->setStatus = &status;
    Frame();
    EXPECT_EQ(again->work->mode, 2) << "opened before: open at once";
    EXPECT_FLOAT_EQ(WarpHoleRecordOf(again)->size, 1.0f);
    again->setStatus = nullptr;
}

TEST_F(LinkedWarpHoleTest, ATripCarriesThePlayerToTheOtherEndWhereTheCooldownHoldsIt) {
    StageOnceFlags = 1u << 6;
    Task* hole = Hole();
    Task* player = Player(0, {100, 0, 100});
    Task* second = Player(1, {200, 0, 0});  // standing in end B as the first steps into A
    hole->work->mode = 2;
    Frame();
    ASSERT_EQ(hole->work->mode, 2) << "opened at set-up by hand";
    player->work->position = {6, 0, 0};
    Frame();
    const WarpHoleRecord* r = WarpHoleRecordOf(hole);
    EXPECT_EQ(r->travellerA, 0);
    EXPECT_EQ(r->travellerB, -1) << "end A's capture set the cooldown first";
    second->work->position = {200, 0, 300};
    int frames = 0;
    while (r->travellerA == 0 && frames < 400) {
        Frame();
        ++frames;
        ASSERT_LE(player->work->scale.x, 1.0f);
    }
    EXPECT_LT(frames, 400);
    EXPECT_FLOAT_EQ(player->work->position.x, 200.0f) << "out at end B";
    EXPECT_FLOAT_EQ(player->work->scale.x, 1.0f);
    // Standing in the exit keeps the cooldown full: no trip back.
    Frames(100);
    EXPECT_EQ(r->travellerB, -1);
    EXPECT_EQ(hole->work->id, WarpHoleCooldown - 1) << "refreshed, then counted once as nobody travels";
    player->work->position = {200, 0, 100};
    Frames(59);
    EXPECT_EQ(hole->work->id, 0) << "counts down once nobody is near or travelling";
}

TEST_F(LinkedWarpHoleTest, AHurtTravellerStandsWhereItIsAtFullSize) {
    StageOnceFlags = 1u << 6;
    Task* hole = Hole();
    Task* player = Player(0, {100, 0, 100});
    hole->work->mode = 2;
    Frame();
    player->work->position = {5, 0, 0};
    Frames(60);
    ASSERT_EQ(WarpHoleRecordOf(hole)->travellerA, 0);
    EXPECT_LT(player->work->scale.x, 1.0f) << "shrinking inside the last 10 units";
    player->work->mode = 15;
    Frame();
    EXPECT_EQ(WarpHoleRecordOf(hole)->travellerA, -1);
    EXPECT_FLOAT_EQ(player->work->scale.x, 1.0f);
}

} // namespace
