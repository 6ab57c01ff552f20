// Head tracking: the head leads into turns, follows a look target to its
// limits with the eyes going further, and comes back when a timed look ends
// or its target is freed.
#include "tests/playercore/src/player/PlayerTestSupport.h"

namespace {

using namespace playertest;

class PlayerHeadTest : public OnePlayerTest {
protected:
    void SetUp() override {
        OnePlayerTest::SetUp();
        head_.angles[0] = 100;
        eye1_.angles[1] = 10;
        head_.flags = eye1_.flags = eye2_.flags = 0x2;
        track_ = CreatePlayerHeadTrack(0, &head_, &eye1_, &eye2_);
        ASSERT_NE(track_, nullptr);
    }
    // One update of the player's children (the tracking task).
    void Step(int n = 1) {
        for (int i = 0; i < n; ++i) TaskRunChildren(task_);
    }
    int HeadYaw() const { return static_cast<std::int16_t>(head_.angles[0] - 100); }
    KwObject head_{}, eye1_{}, eye2_{};
    Task* track_ = nullptr;
};

TEST_F(PlayerHeadTest, WithoutALookTheHeadLeadsATurnByAtMost0x2000) {
    EXPECT_EQ(head_.flags & 0x2u, 0u) << "the node's own rotation is applied";
    w_->rotation[1] = 0;
    v_->angles[1] = 0x3000;  // turning: the head leads
    Step();
    EXPECT_EQ(HeadYaw(), -0x1000);
    Step(3);
    EXPECT_EQ(HeadYaw(), -0x2000) << "held at the limit";
    v_->angles[1] = static_cast<Angle>(-0x0800 & 0xFFFF);
    Step();
    EXPECT_EQ(HeadYaw(), -0x1000);
    Step();
    EXPECT_EQ(HeadYaw(), 0x0000);
    Step();
    EXPECT_EQ(HeadYaw(), 0x0800) << "within one step it takes the target";
}

TEST_F(PlayerHeadTest, ALookAtATargetBehindTurnsHeadAndEyesToTheirLimits) {
    Task* target = TaskCreateWithWork(2, "Target", EmptyFunc, TaskWithWork);
    target->work->position = {-100.0f, cw_->physics.eyeHeight, 0.0f};
    cw_->lookAt = {};
    cw_->lookAt.kind = 1;
    cw_->lookAt.time = -1;
    cw_->lookAt.target = target;
    Step(8);
    EXPECT_EQ(std::abs(HeadYaw()), 0x2000);
    const int eye1 = static_cast<std::int16_t>(eye1_.angles[1] - 10);
    const int eye2 = static_cast<std::int16_t>(eye2_.angles[1]);
    EXPECT_TRUE(eye1 == 6912 || eye1 == -512) << eye1;
    EXPECT_TRUE(eye2 == 512 || eye2 == -6912) << eye2;

    // Freeing the target ends the look on the next frame.
    TaskFree(target);
    Step();
    EXPECT_EQ(cw_->lookAt.kind, 0);
}

TEST_F(PlayerHeadTest, ATimedLookEndsAndTheHeadReturnsAt0x1000PerFrame) {
    cw_->lookAt = {};
    cw_->lookAt.kind = 3;
    cw_->lookAt.time = 30;
    cw_->lookAt.angles[0] = static_cast<Angle>(-0x3000 & 0xFFFF);  // head yaw target +0x3000, held at 0x2000
    Step(30);
    EXPECT_EQ(cw_->lookAt.kind, 3);
    EXPECT_EQ(HeadYaw(), 0x2000);
    Step();  // the time has run out
    EXPECT_EQ(cw_->lookAt.kind, 0);
    Step();
    EXPECT_EQ(HeadYaw(), 0x1000);
    Step();
    EXPECT_EQ(HeadYaw(), 0);
}

TEST_F(PlayerHeadTest, TheTrackingEndsWithItsPlayer) {
    TaskFree(task_);
    task_ = nullptr;
    EXPECT_EQ(MemGuardWord(track_), GuardFreed) << "a child goes with its player";
}

} // namespace
