// The item box and springs only a player wearing the sunglasses meets: the
// item index, the once-only extra life, and when a spring may be touched.
#include "tests/stageobj/src/OBJECT/StageObjectTestSupport.h"

#include "src/OBJECT/StageHuntObjects.h"
#include "src/figure/grumbols/Hunt.h"

#include <gtest/gtest.h>

namespace {

using namespace stageobjtest;

// Takes the sunglasses item box and the two springs through their modes and finds the frame in
// which a contact takes effect. SunglassesMask is the global that decides it: tests let a player
// stand in contact with the mask clear, then set it and expect a reaction. FramesTo() measures the
// waits, and they are compared exactly, so a change in an object's counting shows up here.
class SunglassesItemTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetWorld();
        ParticleCoreCreate();
        SunglassesMask = 0;
    }
    void TearDown() override {
        ResetWorld();
        SunglassesMask = 0;
    }
    // Frames until the object reaches the mode (at most `limit`).
    static int FramesTo(Task* t, std::uint8_t mode, int limit) {
        int n = 0;
        // An object that never gets there returns the limit, which no caller expects, so the check
        // fails instead of hanging.
        while (t->work->mode != mode && n < limit) {
            Frame();
            ++n;
        }
        return n;
    }
};

TEST_F(SunglassesItemTest, TheItemIndexOfScaleX) {
    // The fraction is cut, so 2.9 gives 2, and the result is held within 0 and 10, so 14.2 gives
    // 10 and -1 gives 0.
    for (const auto& [scale, index] : {std::pair{14.2f, 10}, std::pair{2.9f, 2}, std::pair{-1.0f, 0},
                                      std::pair{10.99f, 10}, std::pair{0.5f, 0}})
        EXPECT_EQ(SgItemIndexOfScale(scale), index) << scale;
}

TEST_F(SunglassesItemTest, OnlyAWearerTakesTheBox) {
    Task* box = Place(SgItemBoxExec, {0, 0, 0}, {4, 0, 0});  // 20 rings
    Task* player = Player(0, {0, 4, 0});
    // Nine steps of 0.11 reach 0.99 and the tenth passes 1; the set-up frame makes it 11.
    EXPECT_EQ(FramesTo(box, 2, 30), 11) << "set up, then grown in by 0.11 a frame";
    Frames(5);
    EXPECT_EQ(box->work->mode, 2) << "passed through without sunglasses";
    EXPECT_EQ(Rings[0], 0);
    // The player has been standing in the box, so the contact already exists and one frame is
    // enough.
    SunglassesMask = 1;
    Frame();
    EXPECT_EQ(box->work->mode, 3);
    EXPECT_EQ(Rings[0], 20);
    (void)player;
}

TEST_F(SunglassesItemTest, AnExtraLifeGivenBeforeLeavesAnEmptyBox) {
    SetStatus status = {};
    status.flags = SetStatusActive | SetStatusAlive | SetStatusKeepRestart;
    Player(0, {0, 0, -100});
    Task* box = Place(SgItemBoxExec, {0, 0, 0}, {2, 0, 0});
    box->setStatus = &status;
    Frame();
    EXPECT_EQ(ItemTable[SgItemBoxIndex(box)].code, 7u) << "no icon, no effect";
    // Detached because status is reused below and, being local, is gone by the time TearDown()
    // frees the box.
    box->setStatus = nullptr;
    // Taken before: gone.
    status.flags = SetStatusActive | SetStatusAlive | SetStatusObject4;
    Task* taken = Place(SgItemBoxExec, {0, 0, 0}, {2, 0, 0});
    taken->setStatus = &status;
    Frames(2);
    EXPECT_FALSE(status.flags & SetStatusAlive);
    taken->setStatus = nullptr;
}

TEST_F(SunglassesItemTest, SpringsBecomeTouchableWhenTheirCountPassesTen) {
    struct Case {
        TaskFunc exec;
        int first;  // idle frames before the first launch
        int again;  // idle frames before the next
    };
    for (const Case k : {Case{SgSpringExec, 11, 11}, Case{SgSpringBExec, 1, 6}}) {
        ResetWorld();
        SunglassesMask = 0;
        Task* spring = Place(k.exec, {0, 0, 0});
        Task* player = Player(0, {0, 0, 0});
        Frame();  // set-up
        Frames(20);
        EXPECT_EQ(spring->work->mode, 1) << "not without sunglasses";
        SunglassesMask = 1;
        // work->id is the count that must pass ten: from 0 that takes 11 frames, from 10 only one.
        spring->work->id = k.exec == SgSpringBExec ? 10 : 0;
        EXPECT_EQ(FramesTo(spring, 2, 60), k.first);
        Frame();  // the launch
        EXPECT_EQ(spring->work->mode, 1);
        player->work->position = {0, 0, 0};
        // The launch leaves a forced action pending; it is cleared by hand so that the spring can
        // launch the player again.
        TakeRequest(player);
        EXPECT_EQ(FramesTo(spring, 2, 60), k.again);
    }
}

} // namespace
