#include "src/Enemy/vorra/Vorra.h"

#include "src/Enemy/Laser/EnemyLaser.h"
#include "src/Enemy/path/PathEnemy.h"
#include "src/set/SetStatus.h"
#include "tests/support/EnemyWeaponFixture.h"

#include <cmath>

namespace {

using weapontest::WeaponTest;

class PathVorraTest : public WeaponTest {
public:
    // A path Vorra as the placement makes it: beam speed, options and path in
    // rotation X, firing stretch in rotation Z, trigger radius, start point
    // and path speed in the fractions of the scale.
    static Task* Place(std::int32_t rotX, std::int32_t rotZ, KwVector scale, SetStatus* status = nullptr) {
        Task* t = TaskCreateWithWork(2, "E PATHVORRA", PathVorraExec, TaskWithWork);
        if (!t) return nullptr;
        t->setStatus = status;
        t->work->rotation[0] = rotX;
        t->work->rotation[2] = rotZ;
        t->work->scale = {scale.x, scale.y, scale.z};
        PathVorraExec(t);
        return t;
    }
};

TEST_F(PathVorraTest, BeamPairsFlyAtTheBeamSpeedOnlyOverTheFiringStretch) {
    struct Case {
        std::int32_t rotX;  // beam speed in the low nibble
        std::int32_t rotZ;  // firing stretch: from point (high byte) to point (low byte)
        bool fires;
    };
    const Case cases[] = {{0x0004, 0x0008, true}, {0x0000, 0x0008, true}, {0x0004, 0x0A0C, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rotX);
        SCOPED_TRACE(c.rotZ);
        Reset();
        player_ = odytest::MakePlayer(0);
        player_->work->position = {0.0f, 0.0f, 0.0f};
        Task* t = Place(c.rotX, c.rotZ, {0.05f, 0.0f, 0.5f});
        Step();
        // Triggered at home; then near its path (which starts far out), so that its shots live.
        player_->work->position = {t->work->position.x - 60.0f, 0.0f, t->work->position.z};
        Step(29);
        ASSERT_EQ(t->work->mode, PathEnemyOnPath);
        const std::vector<Task*> lasers = Tasks(EnemyLaserExecutor);
        EXPECT_EQ(lasers.size(), c.fires ? 2u : 0u);
        for (Task* l : lasers) {
            EXPECT_EQ(l->parent, t);
            const float* v = EnemyWorkOf(l)->velocity;
            EXPECT_NEAR(std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]), static_cast<float>(c.rotX & 0xF), 1e-3f);
        }
    }
}

TEST_F(PathVorraTest, APathSpeedOfZeroKeepsItAtItsStartAndATriggeredOneNeverComesBack) {
    SetStatus status{};
    status.flags = SetStatusActive | SetStatusAlive;
    player_->work->position = {0.0f, 0.0f, 0.0f};
    Task* t = Place(0x0004, 0, {0.05f, 0.0f, 0.0f}, &status);
    Step();
    ASSERT_EQ(t->work->mode, PathEnemyOnPath);
    EXPECT_EQ(status.flags & (SetStatusActive | SetStatusAlive), 0);
    const TaskVector start = t->work->position;
    Step(100);
    EXPECT_EQ(t->work->mode, PathEnemyOnPath);
    EXPECT_FLOAT_EQ(t->work->position.x, start.x);
    EXPECT_FLOAT_EQ(t->work->position.z, start.z);
    EXPECT_LE(std::fabs(t->work->position.y - start.y), 6.0f) << "bobbing";
    t->setStatus = nullptr;
}

TEST_F(PathVorraTest, AHitBreaksItAndScores) {
    player_->work->position = {0.0f, 0.0f, 0.0f};
    Task* t = Place(0x0004, 0, {0.05f, 0.0f, 0.5f});
    Step();
    const std::uint32_t before = Score;
    t->work->flags |= 0x4;
    Step();
    EXPECT_EQ(Score - before, VorraPoints);
    Step();
    EXPECT_TRUE(Tasks(PathVorraExec).empty());
}

} // namespace
