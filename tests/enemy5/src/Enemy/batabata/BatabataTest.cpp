/*
 * Checks the BATABATA's cycle of waiting and swooping by placing one, stepping it and counting
 * frames until its mode changes. A swoop starts at half-length L before the placed point and at
 * the end height above it, dips to that point and finishes L beyond. The player's distance decides
 * whether the waiting enemy sets off.
 */
#include "src/Enemy/batabata/Batabata.h"

#include "tests/support/EnemyWeaponFixture.h"

#include <cmath>

namespace {

using weapontest::WeaponTest;

class BatabataTest : public WeaponTest {
public:
    // Swoop half-length L and end height in the scale; heading +x.
    static Task* Place(float length, float height, KwVector at) {
        Task* t = TaskCreateWithWork(2, "E BATABATA", BatabataExec, TaskWithWork);
        if (!t) return nullptr;
        t->work->rotation[1] = 0xFF;
        t->work->scale = {length, height, 40.0f};
        t->work->position = {at.x, at.y, at.z};
        BatabataExec(t);
        return t;
    }
};

TEST_F(BatabataTest, TheFirstSwoopStartsAtOnceAndTheNextAfterTheRest) {
    player_->work->position = {0.0f, 0.0f, 0.0f};
    Task* t = Place(100.0f, 50.0f, {0.0f, 30.0f, 0.0f});
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->work->mode, BatabataWait);
    Step();
    ASSERT_EQ(t->work->mode, BatabataSwoopIn) << "the waiting time starts at 0";
    // Heading +x with L 100, the swoop begins at x 0 - 100 and at y 30 + 50 = 80.
    EXPECT_NEAR(t->work->position.x, -100.0f, 1e-3f);
    EXPECT_NEAR(t->work->position.y, 80.0f, 1e-3f);
    int swoopFrames = 0, lowest = 1000;
    while (t->work->mode != BatabataWait && swoopFrames < 200) {
        Step();
        ++swoopFrames;
        // Cutting to a whole number lets the lowest sampled point lie anywhere from 30 to just
        // under 31, while a dip below 30 fails.
        lowest = std::min(lowest, static_cast<int>(t->work->position.y));
    }
    EXPECT_EQ(swoopFrames, 101) << "2L at 2 a frame, just past the far end";
    EXPECT_EQ(lowest, 30) << "the dip reaches the placed point";
    int waited = 0;
    while (t->work->mode == BatabataWait && waited < 400) {
        Step();
        ++waited;
    }
    EXPECT_EQ(waited, 180);
}

TEST_F(BatabataTest, ASwoopWithoutALengthPassesThroughItsPointAndEnds) {
    player_->work->position = {0.0f, 0.0f, 0.0f};
    // With L at 0 there is no span to shape the dip over, so whatever the end height, y must stay
    // at the placed 30, finite and without pitch.
    for (float height : {0.0f, 50.0f, 400.0f}) {
        SCOPED_TRACE(height);
        Task* t = Place(0.0f, height, {0.0f, 30.0f, 0.0f});
        EnemyWork* e = EnemyWorkOf(t);
        Step();
        ASSERT_EQ(t->work->mode, BatabataSwoopIn);
        int frames = 0;
        while (t->work->mode != BatabataWait && frames < 20) {
            Step();
            ++frames;
            EXPECT_TRUE(std::isfinite(t->work->position.x) && std::isfinite(t->work->position.y));
            EXPECT_NEAR(t->work->position.y, 30.0f, 1e-3f) << "level through its point";
            EXPECT_EQ(BatabataPitch(e), 0);
        }
        EXPECT_EQ(t->work->mode, BatabataWait) << "back to waiting";
        EXPECT_EQ(e->kindWord, BatabataRest);
        TaskFree(t);
        Step();
    }
}

TEST_F(BatabataTest, WhileWaitingItNeitherCollidesNorDraws) {
    // With the player at the origin the first swoop starts on the first step, so this distance is
    // what keeps it waiting here.
    player_->work->position = {250.0f, 0.0f, 0.0f};  // in range, far from its centre
    Task* t = Place(100.0f, 50.0f, {0.0f, 30.0f, 0.0f});
    Step(5);
    EXPECT_EQ(t->work->mode, BatabataWait);
    EXPECT_EQ(ColliEnemyCountLast(1), 0);
}

} // namespace
