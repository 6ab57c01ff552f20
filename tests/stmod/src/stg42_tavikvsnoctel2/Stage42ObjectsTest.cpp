// The pedestals laid ahead of the players, their crumbling, and the fireballs.
#include "tests/stmod/src/stg42_tavikvsnoctel2/Stage42TestSupport.h"

#include <algorithm>

namespace {

using stage42test::TasksNamed;

// The generator and its pedestals are not run through their task level. Each direct call is one
// update, so a test decides exactly how many frames the generator or a single pedestal has lived.
class Pedestals : public stage42test::Stage42World {
protected:
    Task* gen = nullptr;
    void SetUp() override {
        Stage42World::SetUp();
        gen = TaskCreateWithWork(2, "DodaiGen", ObjectTN2DodaiGen, TaskWithWork);
        ASSERT_NE(gen, nullptr);
    }
    // Sorted by x, so back() is the pedestal furthest ahead, whatever the order of creation.
    std::vector<float> LaidX() {
        std::vector<float> xs;
        for (Task* t : TasksNamed(2, "ObjectTN2Dodai")) xs.push_back(t->work->position.x);
        std::sort(xs.begin(), xs.end());
        return xs;
    }
};

TEST_F(Pedestals, LaidEveryThreeHundredUpToTwentyOneHundredAhead) {
    Task* p1 = stage42test::Player(0, {0.0f, 0.0f, 0.0f});
    ASSERT_NE(p1, nullptr);
    ObjectTN2DodaiGen(gen);
    // The row stops short of 2100 ahead: from 0 the last one is at 1800, and 2100 itself is not
    // laid yet.
    EXPECT_EQ(LaidX(), (std::vector<float>{0, 300, 600, 900, 1200, 1500, 1800}));
    // 650 + 2100 = 2750, so the last multiple of 300 below that is 2700. In the same way a player
    // at 1500 gives 3600, and 3300 is the last.
    p1->work->position.x = 650.0f;
    ObjectTN2DodaiGen(gen);
    EXPECT_EQ(LaidX().back(), 2700.0f);
    // A second player further on pulls the row on too.
    ASSERT_NE(stage42test::Player(1, {1500.0f, 0.0f, 0.0f}), nullptr);
    ObjectTN2DodaiGen(gen);
    EXPECT_EQ(LaidX().back(), 3300.0f);
    // Laid ahead, the fall timer starts far from 900: 300 ahead gives -120.
    for (Task* t : TasksNamed(2, "ObjectTN2Dodai")) {
        if (t->work->position.x == 300.0f) {
            // The low 16 bits are read as a signed number; -120 is held there as 0xFF88.
            EXPECT_EQ(static_cast<std::int16_t>(t->work->timer), -120);
        }
    }
}

TEST_F(Pedestals, AfterThirtySixThousandFramesNewOnesFallOnTheirSecondFrame) {
    Task* p1 = stage42test::Player(0, {0.0f, 0.0f, 0.0f});
    ASSERT_NE(p1, nullptr);
    ObjectTN2DodaiGen(gen);
    // One call short of 36000, so the next one sets the late flag.
    gen->work->timer = 35999;
    ObjectTN2DodaiGen(gen);
    EXPECT_NE(gen->work->flags & DodaiGenLate, 0);
    // The early pedestals are removed so that the search below finds only what is laid after the
    // flag. TasksNamed returns a copy of the list, which makes freeing inside the loop possible.
    for (Task* t : TasksNamed(2, "ObjectTN2Dodai")) TaskFree(t);
    ObjectTN2DodaiGen(gen);  // nothing new: the row reaches 2100 ahead already
    // The limit moves from 2100 to 2400, which makes room for exactly one more pedestal, at 2100.
    p1->work->position.x = 300.0f;
    ObjectTN2DodaiGen(gen);
    std::vector<Task*> laid = TasksNamed(2, "ObjectTN2Dodai");
    ASSERT_EQ(laid.size(), 1u);
    Task* late = laid[0];
    ObjectTN2Dodai(late);
    EXPECT_EQ(late->work->mode, 1);
    ObjectTN2Dodai(late);
    EXPECT_EQ(late->work->mode, 2);
}

TEST_F(Pedestals, OnlyAStoodOnPedestalCrumblesAfterOneEightyFrames) {
    Task* p1 = stage42test::Player(0, {0.0f, 0.0f, 0.0f});
    ASSERT_NE(p1, nullptr);
    ObjectTN2DodaiGen(gen);
    std::vector<Task*> laid = TasksNamed(2, "ObjectTN2Dodai");
    Task* under = nullptr;
    Task* other = nullptr;
    for (Task* t : laid) {
        if (t->work->position.x == 0.0f) under = t;
        if (t->work->position.x == 600.0f) other = t;
    }
    ASSERT_TRUE(under && other);
    ObjectTN2Dodai(under);  // set-up
    ObjectTN2Dodai(other);
    // Set by hand, since no collision runs here to notice the player standing on it.
    CharacterWorkOf(p1)->groundObject = under;
    int frames = 0;
    // The count includes the update that first sees the player: 1 + 181 = 182. The other pedestal
    // gets just as many updates, so its staying in mode 1 shows that passing frames alone did not
    // bring it down.
    while (under->work->mode == 1 && frames < 1000) {
        ObjectTN2Dodai(under);
        ObjectTN2Dodai(other);
        ++frames;
    }
    // Stood on in the first update (timer 720), it starts falling 181 updates later.
    EXPECT_EQ(frames, 182);
    EXPECT_EQ(other->work->mode, 1);
    // It sinks, then tumbles below -100.
    const float before = under->work->position.y;
    ObjectTN2Dodai(under);
    EXPECT_LT(under->work->position.y, before);
}

TEST_F(Pedestals, OnceTheStageIsClearedOneSafePedestalAtMinusThreeHundred) {
    ASSERT_NE(stage42test::Player(0, {0.0f, 0.0f, 0.0f}), nullptr);
    // Set before the generator's first call, so the usual row is not laid at all. As a signed
    // 16-bit number the timer's 0x8000 is -32768, the furthest it can be below 900.
    StageCleared = 1;
    ObjectTN2DodaiGen(gen);
    std::vector<Task*> laid = TasksNamed(2, "ObjectTN2Dodai");
    ASSERT_EQ(laid.size(), 1u);
    EXPECT_EQ(laid[0]->work->position.x, -300.0f);
    EXPECT_EQ(laid[0]->work->timer, 0x8000);
    EXPECT_EQ(gen->work->mode, 2);
}

class FireBalls : public stage42test::Stage42World {};

TEST_F(FireBalls, AnUntouchedFuseBurstsOnItsSixtyFirstFrameForGood) {
    Task* p1 = stage42test::Player(0, {0.0f, 0.0f, 0.0f});
    ASSERT_NE(p1, nullptr);
    SetStatus status = {};
    status.flags = SetStatusActive | SetStatusAlive;
    Task* ball = TaskCreateWithWork(2, "FIREBALL", ObjectTN2FireBall, TaskWithWork);
    ASSERT_NE(ball, nullptr);
    ball->setStatus = &status;
    status.task = ball;
    status.rangeSq = 1000000.0f;
    ball->work->position = {100.0f, 10.0f, 0.0f};
    ball->work->scale.x = 80.0f;  // the fuse starts within 110
    ball->exec(ball);              // init
    ball->exec(ball);              // player 1 is 100 away: the fuse starts
    ASSERT_EQ(ball->work->timer, 1);
    int frames = 0;
    // Counting starts after the call that lit the fuse and left the timer at 1, so the burst comes
    // 61 calls later.
    while (!TaskIsDying(ball) && frames < 100) {
        ball->exec(ball);
        ++frames;
    }
    EXPECT_EQ(frames, 61);
    EXPECT_EQ(ball->work->subMode, 1);
    EXPECT_EQ(status.flags & (SetStatusActive | SetStatusAlive), 0);
    // The ball points to the local status, so it is freed here; the fixture's TearDown would come
    // only after status is gone.
    TaskFree(ball);
}

TEST_F(FireBalls, NoFuseWhileNobodyIsNear) {
    ASSERT_NE(stage42test::Player(0, {0.0f, 0.0f, 0.0f}), nullptr);
    Task* ball = TaskCreateWithWork(2, "FIREBALL", ObjectTN2FireBall, TaskWithWork);
    ASSERT_NE(ball, nullptr);
    // 200 away is outside the 110 at which the other test's fuse starts. The first of the ten
    // calls is the init, the other nine look for a player.
    ball->work->position = {200.0f, 0.0f, 0.0f};
    for (int i = 0; i < 10; ++i) ball->exec(ball);
    EXPECT_EQ(ball->work->timer, 0);
    EXPECT_FALSE(TaskIsDying(ball));
}

} // namespace
