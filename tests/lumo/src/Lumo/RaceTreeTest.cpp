// The race tree: a call shakes it for its time, then its middle hanging fruit
// drops as a race fruit in front of it, high in the crown; its sway settles by
// itself and never runs past its limits.
#include "tests/lumo/src/Lumo/LumoTestSupport.h"
#include "src/Lumo/Race.h"

#include <cmath>

namespace {

// Puts a newly initialised tree in the garden for each test. The table is cleared before the tree
// is made and again before the garden goes, so no entry outlives the task it points to.
class RaceTree : public lumotest::Garden {
protected:
    void SetUp() override {
        Garden::SetUp();
        AL_RaceTreeTableClear();
        tree_ = lumotest::Thing(2);
        ASSERT_NE(tree_, nullptr);
        ALO_RaceTreeInit(tree_);
        ASSERT_NE(ALO_RaceTreeWorkOf(tree_), nullptr);
    }
    void TearDown() override {
        AL_RaceTreeTableClear();
        Garden::TearDown();
    }
    Task* tree_ = nullptr;
};

TEST_F(RaceTree, AShakenTreeDropsItsMiddleFruitInFrontOfItFromTheCrown) {
    struct Case {
        std::int32_t heading;
        float vx, vz;
    };
    const Case cases[] = {{0x0000, 0.0f, 0.2f}, {0x4000, 0.2f, 0.0f}, {0xC000, -0.2f, 0.0f}};
    for (const Case& c : cases) {
        // Each heading starts with a tree of its own, so entry 0 is empty again and the middle
        // fruit is back in the crown.
        SetUp();
        TaskWork* w = tree_->work;
        w->position = {10.0f, 5.0f, -20.0f};
        w->rotation[1] = c.heading;
        w->mode = 1;
        w->timer = 3;
        // A timer of 3 gives three calls that stay in mode 1; the fourth call, after the loop,
        // makes the drop and moves to mode 2.
        for (int frame = 0; frame < 3; ++frame) {
            ALO_RaceTreeExec(tree_);
            EXPECT_EQ(w->mode, 1) << "still shaking on frame " << frame;
        }
        EXPECT_EQ(AL_RaceObjects.entries[0].fruit, nullptr);
        ALO_RaceTreeExec(tree_);
        ASSERT_EQ(w->mode, 2);
        Task* fruit = AL_RaceObjects.entries[0].fruit;
        ASSERT_NE(fruit, nullptr) << "its entry holds the dropped fruit";
        EXPECT_FLOAT_EQ(fruit->work->position.x, 10.0f);
        // The tree stands at height 5, so the fruit starts 30 above its foot.
        EXPECT_FLOAT_EQ(fruit->work->position.y, 35.0f) << "from the crown";
        const MoveWork* move = MoveWorkOf(fruit);
        ASSERT_NE(move, nullptr);
        // The fruit leaves at speed 0.2 along the heading: 0 is +z, a quarter turn of 0x4000 is +x
        // and 0xC000 is -x.
        EXPECT_NEAR(move->velocity.x, c.vx, 1e-4f) << c.heading;
        EXPECT_NEAR(move->velocity.z, c.vz, 1e-4f) << c.heading;
        const ALO_RaceTreeWork* t = ALO_RaceTreeWorkOf(tree_);
        EXPECT_EQ(t->fruitSize[1], 0.0f) << "the middle fruit is gone from the crown";
        EXPECT_EQ(t->fruitSize[0], 0.85f);
        EXPECT_EQ(t->fruitSize[2], 0.85f);
        EXPECT_EQ(ALO_RaceFruitWorkOf(fruit)->bites, 4);
        EXPECT_EQ(fruit->display, ALO_RaceFruitDisp);
        TearDown();
    }
}

TEST_F(RaceTree, TheSwayStaysInItsLimitsAndSettlesOnceTheFruitHasDropped) {
    TaskWork* w = tree_->work;
    const ALO_RaceTreeWork* t = ALO_RaceTreeWorkOf(tree_);
    w->mode = 1;
    w->timer = 200;
    float highest = 0.0f;
    int rustles = 0;
    // The shake takes about the first 200 of these frames; the rest leave the sway time to die
    // down.
    for (int frame = 0; frame < 1000; ++frame) {
        const std::int32_t armed = t->rustleArmed;
        ALO_RaceTreeExec(tree_);
        // The pointer shows the live work, so the flag is read before the call and compared after
        // it. A change from armed to not armed counts as one rustle.
        rustles += armed && !t->rustleArmed;
        EXPECT_GE(t->sway, 0.0f);
        EXPECT_LE(t->sway, 1.0f);
        EXPECT_LE(t->amplitudeA, 6.0f);
        EXPECT_LE(t->amplitudeB, 14.0f);
        highest = std::fmax(highest, t->amplitudeB);
    }
    EXPECT_EQ(w->mode, 2);
    EXPECT_GT(highest, 5.0f) << "the shake swings the hanging fruits";
    EXPECT_GT(rustles, 1) << "a rustle each swing back";
    // A full turn is 0x10000, so low 16 bits of zero mean the shake ended on a whole turn.
    EXPECT_EQ(t->shakeAngle & 0xFFFF, 0) << "the shake has stopped";
    EXPECT_LT(t->amplitudeA, 0.01f);
    EXPECT_LT(t->amplitudeB, 0.01f);
}

} // namespace
