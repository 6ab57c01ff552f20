/*
 * Flies whole OLVRAN ships from waiting along their path and on to bombing, flying off or
 * hovering. A ship waits until its trigger's bit appears in OlvranTriggerMask, which the tests
 * write directly in place of a switch; as the mask is global, it is cleared around each test and
 * before each placement in a loop. Bombers release bombs at path points, while the gunship brakes
 * at the path's end, approaches its hover point and fires from there. The player must be moved
 * along with the ship, or the range check would end the flight.
 */
#include "src/Enemy/olvran/Olvran.h"

#include "tests/support/EnemyWeaponFixture.h"

#include <cmath>

namespace {

using weapontest::WeaponTest;

class OlvranTest : public WeaponTest {
public:
    void SetUp() override {
        WeaponTest::SetUp();
        OlvranTriggerMask = 0;
    }
    void TearDown() override {
        OlvranTriggerMask = 0;
        WeaponTest::TearDown();
    }
    // An OLVRAN as the placement makes it: kind, path and first drop point in
    // rotation X, trigger number in rotation Y's low bits, spread in rotation
    // Z, the hover point in the scale.
    static Task* Place(std::int32_t rotX, int trigger, std::int32_t spread, KwVector at, KwVector hover) {
        Task* t = TaskCreateWithWork(2, "E OLVRAN", OlvranExec, TaskWithWork);
        if (!t) return nullptr;
        t->work->rotation[0] = rotX;
        t->work->rotation[1] = trigger;
        t->work->rotation[2] = spread;
        t->work->position = {at.x, at.y, at.z};
        t->work->scale = {hover.x, hover.y, hover.z};
        // Runs the set-up at once, so the ship is already waiting when it is returned and one Step
        // with its bit set starts it.
        OlvranExec(t);
        return t;
    }
    // Keeps the player near the ship so the range check lets it fly on.
    void Follow(Task* ship, int frames) {
        // Stops as soon as the ship's executor changes, since it is then no longer flying.
        for (int i = 0; i < frames && ship->exec == OlvranExec; ++i) {
            player_->work->position = {ship->work->position.x, ship->work->position.y - 60.0f, ship->work->position.z};
            Step();
        }
    }
    static int ChildBombs(Task* ship) {
        int n = 0;
        // Adds 1 for each live bomb whose parent is this ship; bombs of other ships don't count.
        for (Task* b : Tasks(EnemyOlvranBombExecutor)) n += b->parent == ship;
        return n;
    }
};

TEST_F(OlvranTest, ShipsOfOneTriggerStartTogether) {
    Task* a = Place(0x0001, 3, 0, {0.0f, 50.0f, 0.0f}, {});
    Task* b = Place(0x0002, 3, 0, {0.0f, 50.0f, 40.0f}, {});
    Task* c = Place(0x0001, 4, 0, {0.0f, 50.0f, -40.0f}, {});
    Step(3);
    EXPECT_EQ(a->work->mode, OlvranWaiting);
    // Bit 3 belongs to trigger 3, so ships a and b start and c, on trigger 4, does not.
    OlvranTriggerMask = 1u << 3;
    Step();
    EXPECT_EQ(a->work->mode, OlvranFlyingPath);
    EXPECT_EQ(b->work->mode, OlvranFlyingPath);
    EXPECT_EQ(c->work->mode, OlvranWaiting) << "another trigger's ship waits on";
    // A bit already set starts a ship placed after it on its first waiting step.
    Task* d = Place(0x0001, 3, 0, {0.0f, 50.0f, 80.0f}, {});
    Step();
    EXPECT_EQ(d->work->mode, OlvranFlyingPath);
}

TEST_F(OlvranTest, EachBomberKindDropsAtItsPoints) {
    struct Case {
        std::int32_t kind;
        std::vector<float> at;  // distances flown at which bombs appear
    };
    // First drop point 2 of the straight path: a little over 300 along it;
    // the ship reaches each point on its next step of 25.
    const Case cases[] = {{1, {325.0f, 450.0f, 600.0f}}, {2, {325.0f, 600.0f}}, {3, {450.0f}}, {0, {}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        // The bit of the previous round must be gone before the ship is placed, or it could start
        // during its set-up and shift the distances.
        OlvranTriggerMask = 0;
        Task* t = Place(0x0200 | c.kind, 1, 0, {0.0f, 100.0f, 0.0f}, {200.0f, 0.0f, 0.0f});
        OlvranTriggerMask = 1u << 1;
        Follow(t, 1);
        ASSERT_EQ(t->work->mode, OlvranFlyingPath);
        std::vector<float> seen;
        int before = 0;
        // 40 steps of 25 cover 1000, well past the last drop at 600.
        for (int i = 0; i < 40 && t->work->mode == OlvranFlyingPath; ++i) {
            Follow(t, 1);
            const int now = ChildBombs(t);
            // The distance is read after the step that made the bomb, so it is the end of that
            // step and not the exact point on the path.
            if (now > before) seen.push_back(OlvranDataOf(EnemyWorkOf(t))->flown);
            before = now;
        }
        ASSERT_EQ(seen.size(), c.at.size());
        for (std::size_t i = 0; i < seen.size(); ++i) EXPECT_FLOAT_EQ(seen[i], c.at[i]);
        TaskFreeAll();
        MemDeferredRelease(1);
        // TaskFreeAll takes the player with it, so the next round and the fixture need a new one.
        player_ = odytest::MakePlayer(0);
        ASSERT_NE(player_, nullptr);
    }
}

TEST_F(OlvranTest, ABomberLeavesAPathTooShortForItsLaterDrops) {
    struct Case {
        std::int32_t firstPoint;
        std::size_t bombs;
    };
    // The straight path's points lie about 150 apart and it is flown to a
    // little over 1500: from point 9 two of the three drops fit, from point 10
    // none (that step already runs off the path).
    const Case cases[] = {{8, 3}, {9, 2}, {10, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.firstPoint);
        OlvranTriggerMask = 0;
        // The first drop point sits above the low byte, so 9 << 8 gives 0x0900, with the kind in
        // the low bits.
        Task* t = Place((c.firstPoint << 8) | OlvranBomberThree, 1, 0, {0.0f, 100.0f, 0.0f}, {200.0f, 0.0f, 0.0f});
        OlvranTriggerMask = 1u << 1;
        // Bounds the loop if the ship never leaves its path: 200 steps of 25 are 5000, over three
        // times the path's length.
        int guard = 0;
        while (t->exec == OlvranExec && t->work->mode <= OlvranFlyingPath && guard++ < 200) Follow(t, 1);
        ASSERT_EQ(t->work->mode, OlvranFlyingOn);
        EXPECT_EQ(static_cast<std::size_t>(ChildBombs(t)), c.bombs);
        Follow(t, 3);
        EXPECT_EQ(static_cast<std::size_t>(ChildBombs(t)), c.bombs) << "nothing more once off the path";
        TaskFreeAll();
        MemDeferredRelease(1);
        player_ = odytest::MakePlayer(0);
        ASSERT_NE(player_, nullptr);
    }
}

TEST_F(OlvranTest, TheGunshipBrakesAndLandsOnItsHoverPointOnce) {
    Task* t = Place(0x0000, 2, 0, {0.0f, 100.0f, 0.0f}, {1500.0f, 120.0f, 300.0f});
    EnemyWork* e = EnemyWorkOf(t);
    OlvranTriggerMask = 1u << 2;
    Follow(t, 1);
    int guard = 0;
    while (t->work->mode == OlvranFlyingPath && guard++ < 200) Follow(t, 1);
    ASSERT_EQ(t->work->mode, OlvranBraking);
    float last = std::sqrt(e->velocity[0] * e->velocity[0] + e->velocity[1] * e->velocity[1] + e->velocity[2] * e->velocity[2]);
    // Braking from 25 at 0.2 a step takes about 124 steps, far fewer than the guard allows.
    while (t->work->mode == OlvranBraking && guard++ < 600) {
        Follow(t, 1);
        const float s = std::sqrt(e->velocity[0] * e->velocity[0] + e->velocity[1] * e->velocity[1] + e->velocity[2] * e->velocity[2]);
        // The step that ends the braking is left out, because it need not take off a full 0.2.
        if (t->work->mode == OlvranBraking) {
            EXPECT_NEAR(last - s, 0.2f, 1e-3f);
        }
        last = s;
    }
    ASSERT_EQ(t->work->mode, OlvranApproach);
    EXPECT_LT(last, 0.3f + 1e-4f);
    int landings = 0;
    for (int i = 0; i < 3000 && t->exec == OlvranExec; ++i) {
        const std::uint8_t was = t->work->mode;
        Follow(t, 1);
        // Counts changes from approach to hover, so a ship that drifted off and came back would
        // show up as a second landing.
        if (was == OlvranApproach && t->work->mode == OlvranHovering) ++landings;
        // The step that lands is not checked: it leaves this mode, and the way left to the hover
        // point can be shorter than the speed of 1.
        if (t->work->mode == OlvranApproach) {
            const float s = std::sqrt(e->velocity[0] * e->velocity[0] + e->velocity[1] * e->velocity[1] + e->velocity[2] * e->velocity[2]);
            EXPECT_NEAR(s, 1.0f, 1e-3f);
        }
    }
    EXPECT_EQ(landings, 1);
    EXPECT_EQ(t->work->mode, OlvranHovering);
    EXPECT_NEAR(t->work->position.x, 1500.0f, 1e-3f);
    EXPECT_NEAR(t->work->position.z, 300.0f, 1e-3f);
}

TEST_F(OlvranTest, HoveringItFiresTwinShotsEveryTenthStepWhileBitSixIsSet) {
    Task* t = Place(0x0000, 2, 0, {0.0f, 100.0f, 0.0f}, {0.0f, 100.0f, 0.0f});
    EnemyWork* e = EnemyWorkOf(t);
    // Put it straight into its hover.
    t->work->mode = OlvranHovering;
    t->work->timer = 0;
    e->kindWord = 0;
    player_->work->position = {150.0f, 60.0f, 0.0f};
    std::vector<int> shotSteps;
    std::size_t seen = 0;
    // Two full rounds of 128 timer steps; bit six is set in the second half of each, from 64 to
    // 127 and from 192 to 255.
    for (int i = 0; i < 256; ++i) {
        Step();
        const std::size_t now = Tasks(EnemyOlvranBulletExecutor).size();
        if (now > seen) {
            EXPECT_EQ(now - seen, 2u) << "a twin shot";
            shotSteps.push_back(t->work->timer);
        }
        seen = now;
    }
    ASSERT_FALSE(shotSteps.empty());
    for (std::size_t i = 0; i < shotSteps.size(); ++i) {
        EXPECT_TRUE(shotSteps[i] & 0x40) << shotSteps[i];
        // The timer shifted right by 7 numbers the round. The spacing of 10 is checked just within
        // a round, because the pause while the bit is clear separates the last shot of one from
        // the first of the next.
        if (i > 0 && (shotSteps[i] >> 7) == (shotSteps[i - 1] >> 7)) {
            EXPECT_EQ(shotSteps[i] - shotSteps[i - 1], 10);
        }
    }
    // No living player: it holds fire.
    PlayerTaskWorks[0] = nullptr;
    const std::size_t before = Tasks(EnemyOlvranBulletExecutor).size();
    // 0x40 sets bit six, so the firing window is open and the missing player is what holds the
    // shot back.
    t->work->timer = 0x40;
    e->kindWord = 20;
    Step();
    // At most as many as before, not exactly as many, since bullets already in flight may end
    // during this step.
    EXPECT_LE(Tasks(EnemyOlvranBulletExecutor).size(), before);
    PlayerTaskWorks[0] = player_->work;
}

TEST_F(OlvranTest, ThePlacementWordsReadAsTheKindAndPath) {
    EXPECT_EQ(OlvranKindOf(0x0003), 3);
    // 7 is not one of the kinds 0 to 3 and reads as the gunship, kind 0. It is not cut down to its
    // low two bits, which would give 3.
    EXPECT_EQ(OlvranKindOf(0x0007), 0);
    EXPECT_EQ(OlvranPathChoiceOf(0x0010), 1);
    // Bit 0x10 picks the second path; 0x20 alone has no effect on the choice.
    EXPECT_EQ(OlvranPathChoiceOf(0x0020), 0);
    for (int choice : {0, 1}) {
        const PathData* p = OlvranPath(choice);
        ASSERT_NE(p, nullptr);
        EXPECT_GT(p->totalLength, 1000.0f);
    }
}

} // namespace
