/*
 * Spawns path enemies and follows them from hidden, through the flight along one of twelve fixed
 * paths, to the end state, where they fly straight on or hover. Placing one runs its setup, which
 * unpacks all options from the rotation and scale; the next steps start the flight once a player
 * is inside the trigger radius. Most flight tests use path 6, whose simple coordinates let
 * positions be worked out by hand. The path data and the functions that turn local points into
 * world points are also checked on their own.
 */
#include "src/Enemy/path/PathEnemy.h"

#include "graphics/kw/KwMatrix.h"
#include "src/Enemy/Bomb/EnemyBomb.h"
#include "src/Enemy/Bullet/EnemyBullet.h"
#include "src/Enemy/Jet/EnemyJet.h"
#include "src/Enemy/orpel/Orpel.h"
#include "tests/support/EnemyWeaponFixture.h"

#include <cmath>

namespace {

using weapontest::WeaponTest;

// As the status is shared and cleared on each placement, a test follows one enemy at a time.
class PathEnemyTest : public WeaponTest {
public:
    // A path enemy as the placement makes it; its first step sets it up.
    // Kept alive by its placement status however far it flies from the player.
    Task* Place(std::int32_t rotX, std::int32_t rotY, std::int32_t rotZ, KwVector scale,
                KwVector at = {0.0f, 0.0f, 0.0f}) {
        Task* t = TaskCreateWithWork(2, "E PATH", PathEnemyExec, TaskWithWork);
        if (!t) return nullptr;
        status_ = {};
        status_.flags = SetStatusActive | SetStatusAlive | SetStatusKeepAlive;
        t->setStatus = &status_;
        t->work->rotation[0] = rotX;
        t->work->rotation[1] = rotY;
        t->work->rotation[2] = rotZ;
        t->work->scale = {scale.x, scale.y, scale.z};
        t->work->position = {at.x, at.y, at.z};
        // The setup consumes the packed words and leaves the enemy hidden; it does not move until
        // a later step, even with a player in range.
        PathEnemyExec(t);
        return t;
    }
    // The result starts at zero, so it stays zero if the lookup rejects the point and writes
    // nothing.
    static float Distance(const PathData* p, int point) {
        float d = 0.0f;
        PathDistanceToPoint(p, static_cast<std::uint32_t>(point), &d);
        return d;
    }
    SetStatus status_{};
    // Steps until the mode leaves `mode` (at most `limit` frames); the frames taken.
    static int StepWhile(Task* t, std::uint8_t mode, int limit) {
        int n = 0;
        while (t->work->mode == mode && n < limit) {
            Step();
            ++n;
        }
        return n;
    }
};

// Rotation X packs the path in its top digit, the options in the middle two and the kind in the
// last: 0xB113 is path 11, options 0x11, kind 3. Rotation Z holds the firing stretch, so 0x0305
// runs from point 3 to point 5. The heading keeps only the high byte of rotation Y: 0x40FF becomes
// 0x4000.
TEST_F(PathEnemyTest, ThePlacementDecodesKindPathOptionsStretchStartTriggerAndDelay) {
    struct Case {
        std::int32_t rotX, rotY, rotZ;
        KwVector scale;
        std::uint8_t kind, options;
        int path, fireFrom, fireTo, start;
        float trigger;
        Angle heading;
        std::int16_t delay;
    };
    // Only the fractions of the scale count here, without their sign. For x, 0.25 x 400 + 10 gives
    // a trigger radius of 110; for y, 0.0625 x 100 is cut to start point 6; for z, 0.125 x 100 is
    // cut to a delay of 12.
    const Case cases[] = {
        {0x6000, 0x0000, 0x0102, {0.0f, 0.0f, 0.0f}, 0, 0x00, 6, 1, 2, 0, 10.0f, 0, 0},
        {0x2012, 0x40FF, 0x0305, {1.25f, 2.0625f, 3.125f}, 2, 0x01, 2, 3, 5, 6, 110.0f, 0x4000, 12},
        {0xB113, 0xC012, 0x0000, {-0.5f, -0.125f, -0.25f}, 3, 0x11, 11, 0, 0, 12, 210.0f, 0xC000, 25},
        // Kind 5 and path 13 fall back to 0; points past the path give distance 0.
        {0xD045, 0x0000, 0x40FF, {0.0f, 0.5f, 0.0f}, 0, 0x04, 0, -1, -1, -1, 10.0f, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rotX);
        Task* t = Place(c.rotX, c.rotY, c.rotZ, c.scale, {5.0f, 6.0f, 7.0f});
        ASSERT_NE(t, nullptr);
        EnemyWork* e = EnemyWorkOf(t);
        ASSERT_NE(e, nullptr);
        const PathEnemyData* d = PathEnemyDataOf(e);
        const PathData* path = PathEnemyPath(c.path);
        EXPECT_EQ(PathEnemyPathOf(t), path);
        EXPECT_EQ(t->work->mode, PathEnemyHidden);
        EXPECT_EQ(t->work->subMode, c.kind);
        EXPECT_EQ(t->work->id, c.options);
        EXPECT_EQ(e->kindByte0, c.path);
        // The points are stored as distances along the path, so -1 in the table stands for a point
        // the path does not have and expects 0.
        EXPECT_FLOAT_EQ(d->fireStart, c.fireFrom < 0 ? 0.0f : Distance(path, c.fireFrom));
        EXPECT_FLOAT_EQ(d->fireEnd, c.fireTo < 0 ? 0.0f : Distance(path, c.fireTo));
        EXPECT_FLOAT_EQ(d->travelled, c.start < 0 ? 0.0f : Distance(path, c.start));
        EXPECT_NEAR(d->triggerRadius, c.trigger, 1e-3f);
        EXPECT_EQ(d->heading, c.heading);
        EXPECT_EQ(e->uvU, c.delay);
        EXPECT_EQ(t->work->rotation[0], 0);
        EXPECT_EQ(t->work->rotation[2], 0);
        EXPECT_FLOAT_EQ(e->home[0], 5.0f);
        EXPECT_EQ(t->destructor, EnemyDestructor);
        // The textures depend on the kind: 2 and above use one body set and lower kinds the other,
        // while kind 1 needs bombs where the rest need bullets.
        EXPECT_NE(c.kind >= 2 ? PathEnemyZuvekTexKeeper : PathEnemyYolmTexKeeper, nullptr);
        EXPECT_NE(c.kind == 1 ? EnemyBombTexKeeper : EnemyBulletTexKeeper, nullptr);
        EXPECT_NE(EnemyJetTexKeeper, nullptr);
        TaskFree(t);
    }
}

// Checks that the stored distances agree with the points themselves, because flight positions and
// firing stretches are both measured along them.
TEST_F(PathEnemyTest, TheTwelvePathsHoldTheirPointCountsAndLengths) {
    const int counts[PathEnemyPathCount] = {17, 13, 27, 16, 67, 32, 4, 11, 25, 17, 11, 27};
    const float lengths[PathEnemyPathCount] = {1762.0f, 1813.1f, 2553.7f, 1070.6f, 1793.6f, 1922.8f,
                                                1200.0f, 1375.9f, 522.0f,  1754.8f, 1371.7f, 2563.6f};
    for (int i = 0; i < PathEnemyPathCount; ++i) {
        SCOPED_TRACE(i);
        const PathData* p = PathEnemyPath(i);
        EXPECT_EQ(PathKind(p), 1);
        EXPECT_FALSE(PathIsLoop(p));
        EXPECT_EQ(p->pointCount, counts[i]);
        EXPECT_FLOAT_EQ(p->totalLength, lengths[i]);
        // The index equal to the point count, one past the last point, is still accepted and gives
        // the full length.
        EXPECT_NEAR(Distance(p, counts[i]), lengths[i], 0.01f);
        // Each segment is as long as it says.
        for (int k = 0; k + 1 < counts[i]; ++k) {
            KwVector a, b;
            PathGetPoint(p, k, &a);
            PathGetPoint(p, k + 1, &b);
            const float l = std::sqrt((b.x - a.x) * (b.x - a.x) + (b.y - a.y) * (b.y - a.y) + (b.z - a.z) * (b.z - a.z));
            EXPECT_NEAR(l, Distance(p, k + 1) - Distance(p, k), 0.01f);
        }
    }
    // An index outside the twelve falls back to path 0.
    EXPECT_EQ(PathEnemyPath(12), PathEnemyPath(0));
    KwVector first, last;
    PathGetPoint(PathEnemyPath(6), 0, &first);
    PathGetPoint(PathEnemyPath(6), 3, &last);
    // Path 6 runs from x 600 to x -600, which matches its length of 1200.
    EXPECT_FLOAT_EQ(first.x, 600.0f);
    EXPECT_FLOAT_EQ(last.x, -600.0f);
    EXPECT_FLOAT_EQ(last.z, -298.0f);
}

// Compares both functions with the same turn built step by step on the matrix stack. Rows with a
// single angle would pass in any order of rotation; only the last row, with all three set, shows
// that the order is right.
TEST_F(PathEnemyTest, BodyPointsFollowTranslateThenZThenXThenY) {
    struct Case {
        Angle x, y, z;
        KwVector local;
    };
    const Case cases[] = {
        {0, 0, 0, {10.0f, 0.0f, 0.0f}},
        {0, 0x4000, 0, {10.0f, 0.0f, 0.0f}},
        {0x1000, 0, 0, {0.0f, 5.0f, 3.0f}},
        {0, 0, 0x2000, {4.0f, 5.0f, 0.0f}},
        {0x0800, 0x9000, 0xF000, {15.6f, 11.5f, -2.0f}},
    };
    TaskWork w = {};
    w.position = {100.0f, -20.0f, 7.0f};
    for (const Case& c : cases) {
        w.rotation[0] = c.x;
        w.rotation[1] = c.y;
        w.rotation[2] = c.z;
        // The same matrix built on the stack from a unit matrix.
        ASSERT_TRUE(kwPushMatrixStack());
        KwMatrix* m = kwGetCurrentMatrix();
        *m = kwIdentityMatrix();
        kwTranslateMatrix(m, w.position.x, w.position.y, w.position.z);
        kwRotateMatrixZ(m, c.z);
        kwRotateMatrixX(m, c.x);
        kwRotateMatrixY(m, c.y);
        KwVector want;
        kwApplyCurrentMatrixToPoint(&c.local, &want);
        kwPopMatrixStack();
        KwVector point, turned;
        PathEnemyLocalToWorld(&w, &c.local, &point);
        PathEnemyTurnVector(&w, &c.local, &turned);
        EXPECT_NEAR(point.x, want.x, 1e-3f);
        EXPECT_NEAR(point.y, want.y, 1e-3f);
        EXPECT_NEAR(point.z, want.z, 1e-3f);
        // A turned vector gets the rotation without the translation, so the position is subtracted
        // from the expected point.
        EXPECT_NEAR(turned.x, want.x - w.position.x, 1e-3f);
        EXPECT_NEAR(turned.y, want.y - w.position.y, 1e-3f);
        EXPECT_NEAR(turned.z, want.z - w.position.z, 1e-3f);
    }
    // Heading only: the robots' body frame.
    w.rotation[0] = w.rotation[2] = 0;
    // A quarter turn. With X and Z at zero, the path enemy and the core's body function must place
    // the same point alike.
    w.rotation[1] = 0x4000;
    const KwVector ahead = {10.0f, 0.0f, 0.0f};
    KwVector a, b;
    PathEnemyLocalToWorld(&w, &ahead, &a);
    OrpelBodyPoint(&w, &ahead, &b);
    EXPECT_NEAR(a.x, b.x, 1e-4f);
    EXPECT_NEAR(a.z, b.z, 1e-4f);
}

// The radius is 110, so a player at 120 leaves it hidden and one at 100 starts it. Starting clears
// both the active and the alive bit of the placement, which is what keeps it from being spawned
// again.
TEST_F(PathEnemyTest, ItWaitsHiddenUntilAPlayerEntersTheTriggerSphereAndNeverComesBack) {
    player_->work->position = {0.0f, 0.0f, 120.0f};
    Task* t = Place(0x6000, 0, 0, {0.25f, 0.0f, 0.0f});  // trigger radius 110
    Step(10);
    EXPECT_EQ(t->work->mode, PathEnemyHidden);
    EXPECT_EQ(status_.flags & SetStatusActive, SetStatusActive);
    player_->work->position = {0.0f, 0.0f, 100.0f};
    Step();
    EXPECT_EQ(t->work->mode, PathEnemyOnPath);
    EXPECT_EQ(status_.flags & (SetStatusActive | SetStatusAlive), 0);
    // The first step already put it on path 6, 2.5 along.
    EXPECT_NEAR(t->work->position.x, 597.5f, 1e-3f);
    EXPECT_NEAR(t->work->position.z, -298.0f, 1e-3f);
}

// Kind 2 flies 5.0 a frame, so 40 frames take it from x 600 to 400. Option 0x10 mirrors x, and a
// heading of 0x4000 turns the point (400, -298) in x and z into (-298, -400). Option 0x01 makes it
// hover at the end.
TEST_F(PathEnemyTest, PathSixIsFlownTurnedAndMirroredThenLeftStraightOrHoveredAt) {
    struct Case {
        std::int32_t rotX, rotY;
        KwVector first;  // after 40 frames of 5.0
        std::uint8_t endMode;
        KwVector end;    // at the path's end (point 2)
    };
    const Case cases[] = {
        {0x6002, 0x0000, {400.0f, 0.0f, -298.0f}, PathEnemyStraightOn, {-400.0f, 0.0f, -298.0f}},
        {0x6102, 0x0000, {-400.0f, 0.0f, -298.0f}, PathEnemyStraightOn, {400.0f, 0.0f, -298.0f}},
        {0x6002, 0x4000, {-298.0f, 0.0f, -400.0f}, PathEnemyStraightOn, {-298.0f, 0.0f, 400.0f}},
        {0x6012, 0x0000, {400.0f, 0.0f, -298.0f}, PathEnemyHovering, {-400.0f, 0.0f, -298.0f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rotX * 65536 + c.rotY);
        Reset();
        player_ = odytest::MakePlayer(0);
        player_->work->position = {0.0f, 0.0f, 0.0f};
        Task* t = Place(c.rotX, c.rotY, 0, {0.9f, 0.0f, 0.0f});
        Step(40);
        ASSERT_EQ(t->work->mode, PathEnemyOnPath);
        EXPECT_NEAR(t->work->position.x, c.first.x, 0.05f);
        EXPECT_NEAR(t->work->position.z, c.first.z, 0.05f);
        // The path counts as finished at point 2, the second to last, 1000 along and so about 200
        // frames in; the limit of 400 leaves ample room.
        StepWhile(t, PathEnemyOnPath, 400);
        ASSERT_EQ(t->work->mode, c.endMode);
        const TaskVector end = t->work->position;
        // The flight moves in whole steps of 5.0, so the mode can change up to one step past the
        // point.
        EXPECT_NEAR(end.x, c.end.x, 5.1f);
        EXPECT_NEAR(end.z, c.end.z, 5.1f);
        Step(10);
        if (c.endMode == PathEnemyStraightOn) {
            // On at the last step's speed.
            EXPECT_NEAR(std::hypot(t->work->position.x - end.x, t->work->position.z - end.z), 50.0f, 0.1f);
        } else {
            EXPECT_NEAR(t->work->position.x, end.x, 1e-3f);
            EXPECT_NEAR(t->work->position.z, end.z, 1e-3f);
        }
    }
}

// Path 6 has points 0 to 3, so starting at 2 or 3 leaves nothing to fly and the first step goes to
// the end state; starting at 1 still leaves a run.
TEST_F(PathEnemyTest, AStartAtOrPastTheSecondToLastPointEndsThePathAtOnce) {
    struct Case {
        float startFraction;  // start point x 0.01
        std::int32_t options;
        std::uint8_t mode;
    };
    const Case cases[] = {
        {0.02f, 0x000, PathEnemyStraightOn},
        {0.03f, 0x000, PathEnemyStraightOn},
        {0.02f, 0x010, PathEnemyHovering},
        {0.01f, 0x000, PathEnemyOnPath},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.startFraction);
        Reset();
        player_ = odytest::MakePlayer(0);
        player_->work->position = {0.0f, 0.0f, 0.0f};
        // The extra 0.001 guards the cut to a whole number: 0.021 x 100 is 2.1 and gives 2, while
        // 0.02 might land just below 2 and give 1.
        Task* t = Place(0x6002 | c.options, 0, 0, {0.9f, c.startFraction + 0.001f, 0.0f});
        Step();
        EXPECT_EQ(t->work->mode, c.mode);
    }
}

// A stretch whose start lies beyond its end is never entered, so no shot falls on the path.
// Hovering does not look at the stretch, which is why the last row still fires.
TEST_F(PathEnemyTest, FiringFollowsTheStretchOnThePathAndAlwaysAtTheEnd) {
    struct Case {
        std::int32_t rotX, rotZ;
        bool firesOnPath, firesAtEnd;
    };
    const Case cases[] = {
        {0x6002, 0x0102, true, false},   // points 1 to 2: the middle run
        {0x6002, 0x0301, false, false},  // start past the end: never
        {0x6012, 0x0301, false, true},   // but hovering at the end it fires regardless
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rotZ * 16 + c.rotX);
        Reset();
        player_ = odytest::MakePlayer(0);
        player_->work->position = {0.0f, 0.0f, 0.0f};
        Task* t = Place(c.rotX, 0, c.rotZ, {0.9f, 0.0f, 0.0f});
        std::size_t onPath = 0;
        int frames = 0;
        while (frames < 400 && (t->work->mode == PathEnemyHidden || t->work->mode == PathEnemyOnPath)) {
            Step();
            ++frames;
            // Keeps the highest count seen, because bullets may end before the path does.
            onPath = std::max(onPath, Tasks(EnemyBulletExecutor).size());
        }
        EXPECT_EQ(onPath > 0, c.firesOnPath);
        player_->work->position = {-300.0f, 0.0f, -250.0f};  // near the end, in the shots' range
        // Swapping the exec function makes each bullet free itself when it next runs. Whatever is
        // left after the following steps was therefore fired after the path ended.
        for (Task* b : Tasks(EnemyBulletExecutor)) b->exec = TaskFree;
        Step(40);
        EXPECT_EQ(!Tasks(EnemyBulletExecutor).empty(), c.firesAtEnd);
    }
}

// The stretch 0x0003 covers the path from point 0 to point 3, so firing is allowed wherever the
// freeze catches it. After 30 frames at 5.0 it is near x 450, and the player is placed close by.
TEST_F(PathEnemyTest, TimeStopHoldsItOnThePathButItKeepsFiring) {
    Task* t = Place(0x6002, 0, 0x0003, {0.9f, 0.0f, 0.0f});
    Step(30);
    player_->work->position = {400.0f, 0.0f, -250.0f};
    ASSERT_EQ(t->work->mode, PathEnemyOnPath);
    GameFreeze = 1;
    const TaskVector at = t->work->position;
    const std::size_t before = Tasks(EnemyBulletExecutor).size();
    const int jets = static_cast<int>(Tasks(EnemyJetExecutor).size());
    Step(60);
    EXPECT_FLOAT_EQ(t->work->position.x, at.x);
    EXPECT_FLOAT_EQ(t->work->position.z, at.z);
    // A shot every 16 frames (cooldown 15), no new jet puffs.
    EXPECT_GE(Tasks(EnemyBulletExecutor).size(), before + 3);
    EXPECT_LE(static_cast<int>(Tasks(EnemyJetExecutor).size()), jets);
}

// Kind 1 stays level on path 0, where kinds 0 and 2 bank; on path 4 those two stay level as well.
TEST_F(PathEnemyTest, TheBomberAndPathFourFlyLevelWhileOthersBank) {
    struct Case {
        std::int32_t rotX;
        bool banks;
    };
    const Case cases[] = {{0x0000, true}, {0x0001, false}, {0x4000, false}, {0x4002, false}, {0x0002, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rotX);
        Reset();
        player_ = odytest::MakePlayer(0);
        player_->work->position = {0.0f, 0.0f, 0.0f};
        Task* t = Place(c.rotX, 0, 0, {0.99f, 0.0f, 0.0f});
        bool banked = false;
        // Hidden and on-path are the two lowest modes, so the loop ends as soon as the path does
        // and an end state's attitude is not counted.
        for (int i = 0; i < 200 && t->work->mode <= PathEnemyOnPath; ++i) {
            Step();
            // One banked frame is enough, because the angles can pass through zero between curves.
            if (t->work->rotation[0] != 0 || t->work->rotation[2] != 0) banked = true;
        }
        EXPECT_EQ(banked, c.banks);
    }
}

// Gaps between shots must be longer than the cooldown of 6, which shows that the aim motion and
// not the cooldown sets the pace.
TEST_F(PathEnemyTest, TheGunnerFiresOnlyInItsAimMotionsWindowAndWithoutAPlayerHoldsFire) {
    // Started at point 2 of path 6 it hovers where it stands, with no extra delay.
    Task* t = Place(0x6010, 0, 0, {0.9f, 0.021f, 0.0f});
    Step();
    player_->work->position = {-100.0f, 0.0f, -50.0f};
    std::vector<int> shots;
    std::size_t seen = 0;
    for (int frame = 0; frame < 120; ++frame) {
        Step();
        const std::size_t now = Tasks(EnemyBulletExecutor).size();
        if (now > seen) shots.push_back(frame);
        seen = now;
    }
    ASSERT_EQ(t->work->mode, PathEnemyHovering);
    ASSERT_GE(shots.size(), 3u);
    // The aim motion takes longer than the cooldown of 6.
    for (std::size_t i = 1; i < shots.size(); ++i) EXPECT_GT(shots[i] - shots[i - 1], 6);
    // Without a player it holds fire.
    TaskWork* const lead = PlayerTaskWorks[0];
    PlayerTaskWorks[0] = nullptr;
    // The bullets already in flight are made to free themselves, so any found after the 60 steps
    // would have been fired without a player.
    for (Task* b : Tasks(EnemyBulletExecutor)) b->exec = TaskFree;
    Step(60);
    EXPECT_TRUE(Tasks(EnemyBulletExecutor).empty());
    // Restores the global slot for code that runs after this test.
    PlayerTaskWorks[0] = lead;
}

} // namespace
