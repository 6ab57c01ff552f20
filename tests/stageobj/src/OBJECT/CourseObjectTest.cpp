// Ring lines and circles, the save point and the goal ring.
#include "tests/stageobj/src/OBJECT/StageObjectTestSupport.h"

#include "src/misc/Misc.h"
#include "src/player/PlayerCore.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using namespace stageobjtest;

// Resets the shared world on both sides of each test, because tasks, ring counts and mission state
// live in globals and would otherwise carry over into the next test.
class CourseObjectTest : public ::testing::Test {
protected:
    void SetUp() override { ResetWorld(); }
    void TearDown() override { ResetWorld(); }
};

TEST_F(CourseObjectTest, RingLineLayoutAndCount) {
    struct Case {
        float scaleZ;
        int count;
    };
    // Scale z gives the ring count, held between 1 and 8: 0 still makes one ring, 5 makes five and
    // 12 stops at 8.
    for (const Case c : {Case{0.0f, 1}, Case{12.0f, 8}, Case{5.0f, 5}}) {
        ResetWorld();
        Player(0, {0, 0, 100}, false);
        Task* line = Place(RingLineInit, {0, 0, 0}, {0, 0, c.scaleZ});
        Frame();
        const RingGroupWork* g = RingGroupWorkOf(line);
        ASSERT_NE(g, nullptr);
        EXPECT_EQ(line->work->id, c.count);
        for (int i = 0; i < c.count; ++i) EXPECT_NEAR(g->positions[i].z, -10.0f * i, 1e-4f);
    }
    ResetWorld();
    Player(0, {0, 0, 100}, false);
    Task* rise = Place(RingLineInit, {0, 0, 0}, {0, 20, 4});
    Frame();
    const RingGroupWork* g = RingGroupWorkOf(rise);
    EXPECT_NEAR(g->positions[0].y, 0.0f, 1e-4f);
    // Scale y bends the line along a sine, in steps of 22.5 degrees for this line of four. Ring 3
    // is at 67.5 degrees: 20 x 0.924 = 18.48.
    EXPECT_NEAR(g->positions[3].y, 20.0f * std::sin(67.5f * 3.14159265f / 180.0f), 1e-3f);
}

TEST_F(CourseObjectTest, RingCircleHalfTurn) {
    Player(0, {0, 0, 100}, false);
    Task* circle = Place(RingCircleInit, {0, 0, 0}, {0, -0.5f, 4});
    Frame();
    const RingGroupWork* g = RingGroupWorkOf(circle);
    ASSERT_NE(g, nullptr);
    // An eighth of a turn apart over half a turn, radius 10: the last one step short of it.
    EXPECT_NEAR(g->positions[0].z, 10.0f, 1e-3f);
    EXPECT_NEAR(g->positions[2].y, 10.0f, 1e-3f);
    EXPECT_NEAR(g->positions[2].z, 0.0f, 1e-3f);
    // Ring i stands at i x 45 degrees, with z the cosine and y the sine times 10. Ring 3 is at 135
    // degrees, so z is 10 x -0.707.
    EXPECT_NEAR(g->positions[3].z, -7.0710678f, 1e-3f);
}

TEST_F(CourseObjectTest, CollectedRingsStayCollectedAcrossRespawns) {
    SetStatus status = {};
    status.flags = SetStatusActive | SetStatusAlive;
    Task* line = Place(RingLineInit, {0, 0, 0}, {10, 0, 5});
    line->setStatus = &status;
    Task* player = Player(0, {0, 0, 100}, false);
    TaskRunLevel(2);
    TaskRunLevel(1);
    Frame();
    // Collect rings 0 to 2.
    for (int i = 0; i < 3; ++i) {
        // Scale x of 10 widens the spacing from the plain 10 to 20, so this puts the player on
        // ring i.
        player->work->position = {0, 0, -20.0f * i};
        for (int f = 0; f < 3; ++f) {
            ColliRegister(player);
            TaskRunLevel(1);
            TaskRunLevel(2);
            ColliUpdate();
        }
    }
    EXPECT_EQ(Rings[0], 3);
    TaskFree(line);
    // Slot 0 is the top bit, so slots 0 to 2 give 0x80 + 0x40 + 0x20 = 0xE0.
    EXPECT_EQ(status.state, 0xE0) << "slots 0 to 2 collected, kept in the saved byte";
    Task* back = Place(RingLineInit, {0, 0, 0}, {10, 0, 5});
    back->setStatus = &status;
    TaskRunLevel(2);
    TaskRunLevel(2);
    const RingGroupWork* g = RingGroupWorkOf(back);
    int live = 0;
    for (int i = 0; i < 5; ++i) live += g->slots[i].ring != nullptr;
    EXPECT_EQ(live, 2) << "only the two uncollected rings come back";
    back->setStatus = nullptr;
}

TEST_F(CourseObjectTest, SavePointBonusByRings) {
    struct Case {
        int rings;
        bool barrier;
        std::int32_t code;
    };
    // The pairs 19/20 and 39/40 pin the edges of the first steps. The barrier matters at 90 rings,
    // where holding one turns code 3 into code 6.
    for (const Case c : {Case{19, false, -1}, Case{20, false, 2}, Case{39, false, 2}, Case{40, false, 0},
                         Case{60, false, 1}, Case{80, false, 8}, Case{90, false, 3}, Case{90, true, 6},
                         Case{120, true, 6}}) {
        EXPECT_EQ(SavePointBonusCode(c.rings, c.barrier), c.code) << c.rings;
    }
    // Shown for 300 frames, hidden in frames 10-19, 30-39, ..., 110-119 after the pass.
    int hidden = 0;
    // The timer counts down, so frames since the pass are 300 - t: t = 290 is frame 10 and hidden,
    // t = 280 is frame 20 and shown. Six hidden spans of 10 frames make 60, and t = 180 is frame
    // 120, just after the last.
    for (int t = 300; t > 0; --t) hidden += !SavePointTimeShown(t);
    EXPECT_EQ(hidden, 60);
    EXPECT_TRUE(SavePointTimeShown(300));
    EXPECT_FALSE(SavePointTimeShown(290));
    EXPECT_TRUE(SavePointTimeShown(280));
    EXPECT_TRUE(SavePointTimeShown(180));
}

TEST_F(CourseObjectTest, PassingTheSavePointStoresTheCheckpointAndGivesTheBonus) {
    SetStatus status = {};
    status.flags = SetStatusActive | SetStatusAlive;
    Task* gate = Place(SavePointExec, {0, 0, 0});
    gate->setStatus = &status;
    Task* player = Player(0, {0, 6, 1}, false);
    ASSERT_TRUE(gate && player);
    Rings[0] = 45;
    StageRingTotal = 100;
    CharacterWorkOf(player)->localVelocity = {3, 0, 0};
    // Stops on the frame the gate enters mode 2, which is why the display timer below still reads
    // its full 300. The limit of 5 keeps a gate that never triggers from hanging the test.
    for (int i = 0; i < 5 && gate->work->mode != 2; ++i) Frame();
    EXPECT_EQ(gate->work->mode, 2);
    EXPECT_TRUE(status.flags & SetStatusObject40);
    EXPECT_TRUE(status.flags & SetStatusNoRearm);
    EXPECT_EQ(Rings[0], 55) << "40 to 59 rings: ten more";
    // The bonus of ten goes into the stage's total as well as the player's own count.
    EXPECT_EQ(StageRingTotal, 110);
    EXPECT_EQ(MsgerEvent[0], 3);
    EXPECT_EQ(SavePointRecordOf(gate)->displayTimer[0], 300);
    EXPECT_NE(SavePointRecordOf(gate)->spinSpeed, 0);
    // Back after despawning: upright and lit.
    gate->setStatus = nullptr;
    TaskFree(gate);
    Task* back = Place(SavePointExec, {0, 0, 0});
    back->setStatus = &status;
    // Far out of reach, so the new gate cannot be passed again and its mode 3 can only come from
    // the flags kept in status.
    player->work->position = {0, 500, 0};
    Frame();
    EXPECT_EQ(back->work->mode, 3);
    EXPECT_EQ(SavePointRecordOf(back)->headTilt, 0);
    // status is a local of this test while the task lives on until the reset afterwards, so the
    // link must be cut before the test returns.
    back->setStatus = nullptr;
    // No save point in mission 3.
    MissionNumber = 3;
    Task* none = Place(SavePointExec, {0, 0, 0});
    Frame();
    EXPECT_EQ(none->exec, TaskFree);
}

TEST_F(CourseObjectTest, GoalRingEndByMissionAndKind) {
    struct Case {
        int mission;
        std::int32_t kind;
        bool goalEnd;
    };
    // Mission 1 ends by the goal for both kinds tried, mission 2 for kind 0 alone, and missions 0
    // and 3 for none of the cases here.
    for (const Case c : {Case{0, 0, false}, Case{0, 2, false}, Case{1, 0, true}, Case{1, 2, true}, Case{2, 0, true},
                         Case{2, 1, false}, Case{2, 2, false}, Case{3, 0, false}}) {
        EXPECT_EQ(GoalRingEndsByGoalEnd(c.mission, c.kind), c.goalEnd) << c.mission << " " << c.kind;
    }
    EXPECT_EQ(GoalRingKind(4), 1);
    EXPECT_EQ(GoalRingKind(-1), 2);
}

TEST_F(CourseObjectTest, TouchingTheGoalClearsTheStage) {
    Task* goal = Place(GoalRingInit, {0, 0, 0});
    Task* player = Player(0, {0, 0, 0}, false);
    ASSERT_TRUE(goal && player);
    StageCleared = 0;
    Frames(3);
    EXPECT_EQ(goal->work->subMode, 1);
    EXPECT_EQ(StageCleared, 1);
    EXPECT_EQ(MsgerEvent[0], 2);
    int frames = 0;
    // Ends as soon as the goal marks itself free, before another frame runs, so its work can still
    // be read for the final timer.
    while (goal->exec != TaskFree && frames < 100) {
        Frame();
        ++frames;
    }
    EXPECT_EQ(goal->work->timer, 60) << "the touched ring narrows away over 60 frames";
    StageCleared = 0;
}

TEST_F(CourseObjectTest, AKindOneGoalOutsideMissionTwoIsAnExtraLifeBox) {
    Task* goal = Place(GoalRingInit, {0, 0, 0}, {0, 0, 0}, 1);
    Frame();
    // The goal does not turn into the box itself; it makes the box as its child, at scale x 2.
    ASSERT_NE(goal->child, nullptr);
    EXPECT_EQ(goal->child->exec, ItemBoxExec);
    EXPECT_EQ(goal->child->work->scale.x, 2.0f);
    EXPECT_EQ(goal->child->work->subMode, 1);
}

} // namespace
