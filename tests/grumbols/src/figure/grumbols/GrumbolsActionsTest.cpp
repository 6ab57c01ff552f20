// The treasure hunters' action machine on the test land: the jump and the
// landing, the held jump that starts the glide, the forced-action door in
// both columns, the context icons in the garden, the slope, the throw and the
// victory pose.
#include "tests/grumbols/src/figure/grumbols/GrumbolsFixture.h"

#include "graphics/kw/KwVectorMath.h"

#include <cmath>

namespace grumbolstest {
namespace {

class GrumbolsActionsTest : public GrumbolsFixture {
protected:
    void SetUp() override {
        GrumbolsFixture::SetUp();
        ASSERT_NO_FATAL_FAILURE(LoadGrumbolStanding());
        ASSERT_EQ(w_->mode, 0);
    }
    void Actions() { GrumbolActions(w_, task_->velocityWork, gw_); }
    void Force(int code, std::uint32_t param = 0) {
        w_->flags |= PlayerStatusForced;
        w_->subMode = static_cast<std::uint8_t>(code);
        gw_->forcedActionParam = param;
    }
};

TEST_F(GrumbolsActionsTest, JumpsRisesWhileHeldAndLands) {
    JumpPressed[0] = 1;
    JumpHeld[0] = 1;
    Update();
    EXPECT_EQ(w_->mode, 6);
    EXPECT_EQ(gw_->motion.requestedRow, 65);
    EXPECT_TRUE(w_->flags & 0x400);
    const float startY = w_->position.y;
    float top = startY;
    for (int i = 0; i < 200 && w_->mode == 6; ++i) {
        Update();
        top = std::max(top, w_->position.y);
    }
    JumpHeld[0] = 0;
    EXPECT_GT(top, startY + 5.0f);
    EXPECT_NE(w_->mode, 6);
    EXPECT_FALSE(w_->flags & 0x500);
}

// A jump held past 60 frames of a fall opens the glide.
TEST_F(GrumbolsActionsTest, AJumpHeldWhileFallingGlides) {
    w_->position.y += 3000.0f;
    w_->flags &= static_cast<std::uint16_t>(~0x3u);
    w_->mode = 10;
    gw_->motion.requestedRow = 15;
    gw_->actionTimer = 0;
    JumpHeld[0] = 1;
    int frames = 0;
    while (w_->mode == 10 && frames < 80) {
        Update();
        ++frames;
    }
    EXPECT_EQ(w_->mode, 59);
    EXPECT_EQ(frames, 61);
    EXPECT_EQ(gw_->motion.requestedRow, 105);
    EXPECT_TRUE(w_->flags & 0x400);
    JumpHeld[0] = 0;
}

TEST_F(GrumbolsActionsTest, ForcedActionsByCodeAndHolding) {
    struct Case {
        int code;
        std::uint32_t param;
        bool holding;
        int action, row;
    };
    const Case cases[] = {
        {1, 0, false, 2, 8},    {4, 0, false, 7, 13},   {5, 0, false, 10, 74},  {6, 0, false, 8, 13},
        {8, 0, false, 10, 23},  {10, 0, false, 18, 11}, {20, 77, false, 51, 77}, {22, 0, false, 38, 55},
        {25, 0, false, 53, 56}, {27, 0, false, 55, 57}, {35, 0, false, 52, 23}, {37, 0, false, 57, 59},
        {4, 0, true, 30, 45},   {6, 0, true, 31, 45},   {8, 0, true, 28, 47},   {15, 0, true, 21, 35},
        {5, 0, true, 0, -1},    {35, 0, true, 0, -1},   {30, 0, false, 0, -1}, // not taken
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "code " << c.code << (c.holding ? " holding" : ""));
        w_->mode = 0;
        gw_->motion.requestedRow = 0;
        w_->flags = static_cast<std::uint16_t>((w_->flags & ~0x3F00u) | (c.holding ? PlayerStatusHolding : 0));
        Force(c.code, c.param);
        Actions();
        EXPECT_EQ(w_->mode, c.action);
        if (c.row >= 0) {
            EXPECT_EQ(gw_->motion.requestedRow, c.row);
        }
        if (c.code == 22) {
            EXPECT_EQ(gw_->actionTimer, 180);
        }
    }
}

// Code 17 changes flags but is not taken: the stand's own checks run on, and
// the victory pose ends only through code 15.
TEST_F(GrumbolsActionsTest, UntakenCodesLeaveTheActionItsOwnChecks) {
    Force(17);
    JumpPressed[0] = 1;
    Actions();
    EXPECT_EQ(w_->mode, 6);

    w_->mode = 54;
    Force(22);
    Actions();
    EXPECT_EQ(w_->mode, 54);
    Force(15);
    Actions();
    EXPECT_EQ(w_->mode, 0);
}

// In the garden a first code of a punch is not taken on the action button;
// elsewhere the punch starts.
TEST_F(GrumbolsActionsTest, GardenLeavesAQueuedPunchUntaken) {
    for (const auto& [stage, taken] : {std::pair{90, -1}, std::pair{3, 71}}) {
        SCOPED_TRACE(stage);
        SetStageNumber(static_cast<std::uint16_t>(stage));
        w_->flags &= static_cast<std::uint16_t>(~PlayerStatusForced);
        w_->mode = 0;
        gw_->takenIcon = -1;
        gw_->actionIcon = 0;
        gw_->actionQueueCount = 2;
        gw_->actionQueue[0] = 71;
        gw_->actionQueue[1] = 3;
        ActionPressed[0] = 1;
        Actions();
        ActionPressed[0] = 0;
        EXPECT_EQ(gw_->takenIcon, taken);
        EXPECT_EQ(w_->mode, taken < 0 ? 0 : taken);
    }
}

TEST_F(GrumbolsActionsTest, OnlyASteepFastStandSlides) {
    struct Case {
        float up, speed;
        int action;
    };
    const Case cases[] = {{0.7f, 0.0f, 0}, {0.9f, 5.0f, 0}, {0.7f, 5.0f, 17}};
    ASSERT_LT(gw_->physics.slideSpeed, 5.0f);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.up << " " << c.speed);
        w_->mode = 0;
        w_->flags = static_cast<std::uint16_t>((w_->flags & ~PlayerStatusForced) | 0x1);
        gw_->groundNormal = {0.0f, c.up, std::sqrt(1.0f - c.up * c.up)};
        gw_->localVelocity = {c.speed, 0.0f, 0.0f};
        Actions();
        EXPECT_EQ(w_->mode, c.action);
    }
}

// Putting down and throwing: the object leaves the hands at the row's frame,
// thrown forward, or pushed out of the player in row 53.
TEST_F(GrumbolsActionsTest, ThrowsAndPutsDownAtTheirFrames) {
    struct Case {
        int row;
        float frame;
        bool released, thrown;
    };
    const Case cases[] = {{50, 3.0f, true, true}, {49, 2.0f, false, false}, {52, 2.0f, true, true},
                          {53, 1.0f, true, false}, {53, 3.0f, false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "row " << c.row << " frame " << c.frame);
        Task* object = TaskCreateWithWork(1, "Held", EmptyFunc, TaskWithWork | TaskWithVelocityWork);
        ASSERT_NE(object, nullptr);
        object->work->flags = 0x8000;
        object->work->position = w_->position;
        gw_->heldObject = object;
        w_->flags = static_cast<std::uint16_t>((w_->flags & ~PlayerStatusForced) | PlayerStatusHolding);
        w_->mode = 20;
        gw_->motion.requestedRow = static_cast<std::uint16_t>(c.row);
        gw_->motion.currentRow = static_cast<std::int16_t>(c.row);
        gw_->motion.frame = c.frame;
        Actions();
        EXPECT_EQ(gw_->heldObject == nullptr, c.released);
        EXPECT_EQ((w_->flags & PlayerStatusHolding) == 0, c.released);
        EXPECT_EQ((object->work->flags & 0x8000) == 0, c.released);
        const float speed = VecLength(PlayerVelocityOf(object->velocityWork)->velocity);
        if (c.thrown) {
            EXPECT_NEAR(speed, std::sqrt(4.0f + 0.64f), 1e-4f);
        }
        gw_->heldObject = nullptr;
        TaskFree(object);
    }
}

} // namespace
} // namespace grumbolstest
