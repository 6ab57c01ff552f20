#include "src/Enemy/ghost/Ghost.h"

#include "src/Enemy/path/PathEnemy.h"
#include "src/land/Land.h"
#include "src/set/SetStatus.h"
#include "tests/support/EnemyWeaponFixture.h"

#include <cmath>

namespace {

using weapontest::WeaponTest;

class PathGhostTest : public WeaponTest {
public:
    // A path ghost as the placement makes it: path and flags in rotation X,
    // trigger offset and radius in scale X, start point in scale Y, speed in scale Z.
    static Task* Place(std::int32_t rotX, KwVector scale, SetStatus* status = nullptr) {
        Task* t = TaskCreateWithWork(2, "E PATHGHOST", PathGhostExec, TaskWithWork);
        if (!t) return nullptr;
        t->setStatus = status;
        t->work->rotation[0] = rotX;
        t->work->scale = {scale.x, scale.y, scale.z};
        PathGhostExec(t);
        return t;
    }
    void TearDown() override {
        WeaponTest::TearDown();
        status_ = {};
    }
    SetStatus status_{};
};

TEST_F(PathGhostTest, AStepIntoTheTriggerSphereStartsTheFlightForGood) {
    // Trigger centre 100 along x, radius 0.05 x 400 + 10 = 30; speed 0.5 x 10 = 5.
    status_.flags = SetStatusActive | SetStatusAlive;
    player_->work->position = {135.0f, 0.0f, 0.0f};
    Task* t = Place(0x1000, {100.05f, 0.0f, 0.5f}, &status_);
    Step(5);
    EXPECT_EQ(t->work->mode, PathGhostWait);
    EXPECT_EQ(ColliListCount[3], 0) << "waiting unseen, out of every collision";
    player_->work->position = {125.0f, 0.0f, 0.0f};
    Step();
    EXPECT_EQ(t->work->mode, PathGhostOnPath);
    EXPECT_EQ(status_.flags & (SetStatusActive | SetStatusAlive), 0) << "never placed again";
    const TaskVector before = t->work->position;
    Step();
    const float dx = t->work->position.x - before.x, dz = t->work->position.z - before.z;
    EXPECT_NEAR(std::sqrt(dx * dx + dz * dz), 5.0f, 1.5f);
    t->setStatus = nullptr;
}

TEST_F(PathGhostTest, TheStartPointAndSpeedDecideWhereTheFlightEnds) {
    struct Case {
        std::int32_t rotX;  // path index in bits 12..15, flags in 4..11
        float scaleY;       // start point in the fraction x 100
        float scaleZ;       // speed in the fraction x 10
        int frames;
        std::uint8_t mode;
    };
    const int last = PathEnemyPath(0)->pointCount - 2;
    const float atLast = static_cast<float>(last) / 100.0f + 0.001f;
    const Case cases[] = {
        {0x0000, 0.0f, 0.0f, 300, PathGhostOnPath},   // speed 0: stays at its start, bobbing
        {0x0000, atLast, 0.5f, 1, PathGhostDrift},    // from the second-to-last point: ends at once
        {0x0010, atLast, 0.5f, 1, PathGhostHover},    // and hovers with the stop flag
        {0x0000, 0.99f, 0.5f, 2, PathGhostOnPath},    // a start past the path starts at distance 0
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rotX);
        SCOPED_TRACE(c.scaleY);
        Reset();
        player_ = odytest::MakePlayer(0);
        player_->work->position = {0.0f, 0.0f, 0.0f};
        Task* t = Place(c.rotX, {0.05f, c.scaleY, c.scaleZ});
        Step(c.frames);
        EXPECT_EQ(t->work->mode, c.mode);
    }
}

TEST_F(PathGhostTest, PathFourNeverBanks) {
    for (std::int32_t path : {4, 5}) {
        SCOPED_TRACE(path);
        Reset();
        player_ = odytest::MakePlayer(0);
        Task* t = Place(path << 12, {0.05f, 0.0f, 0.8f});
        Step();
        ASSERT_EQ(t->work->mode, PathGhostOnPath);
        bool banked = false;
        for (int i = 0; i < 120 && t->work->mode == PathGhostOnPath; ++i) {
            Step();
            banked = banked || t->work->rotation[0] != 0 || t->work->rotation[2] != 0;
        }
        EXPECT_EQ(banked, path != 4);
    }
}

TEST_F(PathGhostTest, AHitFadesItOutWithPoints) {
    player_->work->position = {0.0f, 0.0f, 0.0f};
    Task* t = Place(0x1000, {0.05f, 0.0f, 0.2f});
    Step();
    ASSERT_EQ(t->work->mode, PathGhostOnPath);
    const std::uint32_t before = Score;
    t->work->flags |= 0x4;
    Step();
    EXPECT_EQ(t->work->mode, PathGhostFade);
    EXPECT_EQ(Score - before, PathGhostPoints);
    Step(60);
    EXPECT_TRUE(Tasks(PathGhostExec).empty());
}

} // namespace
