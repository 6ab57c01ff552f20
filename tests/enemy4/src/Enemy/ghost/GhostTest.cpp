/*
 * Checks the ghost enemy in its seven variants, from the placement values through the modes to the
 * removal of its task. Place packs the values and runs GhostExec once, which picks the variant,
 * parts, collision shapes and first mode; the tests then step the world with the player set near,
 * far or high above. Modes, the disabled flag on the collision spheres and the presence of
 * GhostExec tasks are the main results read back. Some tests set the timer or the hit flag
 * directly to reach a late state quickly.
 */
#include "src/Enemy/ghost/Ghost.h"

#include "graphics/kw/KwMisc.h"
#include "src/set/SetStatus.h"
#include "tests/support/EnemyWeaponFixture.h"

#include <cmath>

namespace {

using weapontest::WeaponTest;

class GhostTest : public WeaponTest {
public:
    // A ghost as the placement makes it: variant in scale X, player range - 50
    // in scale Y, territory and circling radius - 100 in scale Z.
    static Task* Place(float variant, float range, float territory, KwVector at = {0.0f, 0.0f, 0.0f},
                       Angle heading = 0, SetStatus* status = nullptr) {
        Task* t = TaskCreateWithWork(2, "E GHOST", GhostExec, TaskWithWork);
        if (!t) return nullptr;
        // Attached before the first GhostExec, so that the ghost has its placement record from the
        // set-up on.
        t->setStatus = status;
        // The low byte is always 0xFF, the value for no hunt group, so only the high byte of the
        // heading counts: 0x4000 becomes 0x40FF.
        t->work->rotation[1] = heading | 0xFF;
        t->work->scale = {variant, range, territory};
        t->work->position = {at.x, at.y, at.z};
        GhostExec(t);
        return t;
    }
    static EnemyWork* E(Task* t) { return EnemyWorkOf(t); }
    // Needs a ghost with a collision record. The hidden variant has none, so it must not be asked.
    static bool ShapeOn(Task* t, int n) { return !(t->work->collision->shapes[n].flags & ColliShapeDisabled); }
};

TEST_F(GhostTest, TheVariantPicksItsPartsCollisionAndFirstMode) {
    struct Case {
        float variant;
        std::uint8_t expect, mode;
        int shapes;       // 0: no collision record
        int listKind;
        int deformers;
        std::int8_t expression;
    };
    // Variant 7 is past the last one and becomes a circler. The big ghost has three shapes, one
    // for each form, but a single deformer; the trapper is alone in using list kind 3.
    const Case cases[] = {
        {0.0f, GhostCircler, GhostCircle, 1, 2, 3, 0},   {1.0f, GhostHidden, GhostHide, 0, 0, 3, 0},
        {2.0f, GhostChaser, GhostFloatHome, 1, 2, 3, 2}, {3.0f, GhostGrabber, GhostFloatHome, 1, 2, 3, 0},
        {4.0f, GhostBig, GhostBigFloat, 3, 2, 1, 0},     {5.0f, GhostTurning, GhostTurner, 1, 2, 3, 0},
        {6.0f, GhostTrapper, GhostTrap, 1, 3, 3, 0},     {7.0f, GhostCircler, GhostCircle, 1, 2, 3, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.variant);
        Task* t = Place(c.variant, 100.0f, 50.0f);
        ASSERT_NE(E(t), nullptr);
        const GhostWork* g = GhostWorkOf(t);
        ASSERT_NE(g, nullptr);
        EXPECT_EQ(t->work->subMode, c.expect);
        EXPECT_EQ(t->work->mode, c.mode);
        EXPECT_EQ(E(t)->motion.request, c.expression);
        if (c.shapes == 0) {
            EXPECT_EQ(t->work->collision, nullptr);
        } else {
            ASSERT_NE(t->work->collision, nullptr);
            EXPECT_EQ(t->work->collision->shapeCount, c.shapes);
            EXPECT_EQ(t->work->collision->kind, c.listKind);
        }
        int deformers = 0;
        // Each filled slot adds 1 and each null slot 0.
        for (const VertexDeformerWork* d : g->deformers) deformers += d != nullptr;
        EXPECT_EQ(deformers, c.deformers);
        if (c.deformers == 3) {
            // Drawn as one tree: part 1 under part 0, part 2 beside part 1.
            EXPECT_EQ(g->parts[0].object->child, g->parts[1].object);
            EXPECT_EQ(g->parts[1].object->sibling, g->parts[2].object);
        }
        // The placed range of 100 plus the fixed 50, squared.
        EXPECT_FLOAT_EQ(E(t)->nearRangeSq, 150.0f * 150.0f);
        // Scale carried the placement values, so it must be back at 1 once they have been read.
        EXPECT_FLOAT_EQ(t->work->scale.x, 1.0f);
        EXPECT_FLOAT_EQ(t->work->scale.y, 1.0f);
        // The ghost is drawn through the late display call alone, with the normal one left empty.
        EXPECT_EQ(t->displayLate, GhostDisplay);
        EXPECT_EQ(t->display, nullptr);
        TaskFree(t);
    }
}

TEST_F(GhostTest, TheBigGhostTakesThreeHitsSixtyFramesApart) {
    player_->work->position = {400.0f, 0.0f, 0.0f};
    Task* t = Place(4.0f, 50.0f, 100.0f);
    std::vector<int> stages;  // frames on which a hit changed its form
    std::uint8_t last = t->work->mode;
    // The comparison relies on GhostFadeOut coming after the modes of the three forms. The limit
    // of 200 leaves room for three changes sixty frames apart.
    for (int frame = 1; frame <= 200 && t->work->mode < GhostFadeOut; ++frame) {
        t->work->flags |= 0x4;  // hit every frame
        Step();
        if (t->work->mode != last) stages.push_back(frame);
        last = t->work->mode;
    }
    ASSERT_EQ(stages.size(), 3u);
    // With a hit on each frame, the gap between changes is exactly the time in which hits are
    // ignored: a first change on frame n is followed by n + 60 and n + 120.
    EXPECT_EQ(stages[1] - stages[0], GhostShrinkGuard);
    EXPECT_EQ(stages[2] - stages[1], GhostShrinkGuard);
    EXPECT_EQ(t->work->mode, GhostFadeOut);
    // Each form has its own sphere.
    EXPECT_FALSE(ShapeOn(t, 0));
    EXPECT_FALSE(ShapeOn(t, 1));
    EXPECT_FALSE(ShapeOn(t, 2));
    Step(60);
    EXPECT_TRUE(Tasks(GhostExec).empty());
}

TEST_F(GhostTest, TheBigGhostsFormsSwitchSpheres) {
    player_->work->position = {400.0f, 0.0f, 0.0f};
    Task* t = Place(4.0f, 50.0f, 100.0f);
    struct Expect {
        bool s0, s1, s2;
    };
    const Expect forms[3] = {{true, false, false}, {false, true, false}, {false, false, true}};
    for (int form = 0; form < 3; ++form) {
        SCOPED_TRACE(form);
        EXPECT_EQ(ShapeOn(t, 0), forms[form].s0);
        EXPECT_EQ(ShapeOn(t, 1), forms[form].s1);
        EXPECT_EQ(ShapeOn(t, 2), forms[form].s2);
        t->work->flags |= 0x4;
        // One step more than the sixty guarded frames, so the next single hit counts again.
        Step(61);
    }
}

TEST_F(GhostTest, TheCirclerAndHiderSeeByTheirSightTheOthersByThePlainRange) {
    struct Case {
        float variant;
        bool seen;
    };
    // The player high above the ghost: out of sight (a 3D reach), in the plain
    // range (measured across the ground).
    for (const Case& c : {Case{0.0f, false}, Case{1.0f, false}, Case{5.0f, true}}) {
        SCOPED_TRACE(c.variant);
        Reset();
        player_ = odytest::MakePlayer(0);
        player_->work->position = {20.0f, 200.0f, 0.0f};
        Task* t = Place(c.variant, 100.0f, -100.0f);
        Step();
        EXPECT_EQ((t->work->flags & GhostSeen) != 0, c.seen);
        EXPECT_NE(t->work->mode, GhostScaredRush);
    }
}

TEST_F(GhostTest, AnOrbitOfRadiusZeroStandsStill) {
    player_->work->position = {400.0f, 0.0f, 0.0f};
    // The radius is -100 + 100 = 0, so the orbit shrinks to its centre and the ghost must stay
    // where it was placed.
    Task* t = Place(0.0f, 10.0f, -100.0f, {5.0f, 0.0f, 7.0f});
    Step(20);
    EXPECT_FLOAT_EQ(t->work->position.x, 5.0f);
    EXPECT_FLOAT_EQ(t->work->position.z, 7.0f);
}

TEST_F(GhostTest, AHiderScaresThenFadesAndIsNeverPlacedAgain) {
    // Declared before the ghost, which holds a pointer to it, and kept alive until the task has
    // gone.
    SetStatus status{};
    status.flags = SetStatusActive | SetStatusAlive;
    player_->work->position = {40.0f, 0.0f, 0.0f};
    Task* t = Place(1.0f, 100.0f, 50.0f, {0.0f, 0.0f, 0.0f}, 0, &status);
    Step();
    EXPECT_EQ(t->work->mode, GhostScaredRush);
    EXPECT_EQ(E(t)->motion.request, 3);
    // Gives the first frame without a ghost, or -1 if it never goes, which also fails the check
    // for more than 20. The lower limit shows that it fades and does not vanish at once.
    const int gone = [&] {
        for (int i = 1; i <= 200; ++i) {
            Step();
            if (Tasks(GhostExec).empty()) return i;
        }
        return -1;
    }();
    EXPECT_GT(gone, 20);
    // The task is marked to go; let it go while its placement record still lives.
    Step();
    // Both bits must be cleared, as this is what keeps the placement from making the ghost again.
    EXPECT_EQ(status.flags & (SetStatusActive | SetStatusAlive), 0);
}

TEST_F(GhostTest, AChaserGivesUpAfterSixHundredFramesAndCannotBeTouchedWhileFading) {
    // High above: in the plain range, out of touch.
    player_->work->position = {30.0f, 200.0f, 0.0f};
    Task* t = Place(2.0f, 100.0f, 500.0f);
    Step();
    ASSERT_EQ(t->work->mode, GhostChase);
    // Skips most of the chase. The next step is still a normal one with the sphere on, and the
    // step after it begins the fade.
    t->work->timer = 599;
    Step();
    EXPECT_TRUE(ShapeOn(t, 0));
    Step();
    EXPECT_FALSE(ShapeOn(t, 0)) << "fading: its sphere is off";
    EXPECT_LT(GhostAlpha(E(t)), 0.0f);
    // Waits until the fade has taken the ghost home, with -1 if this does not happen within 100
    // frames.
    const int home = [&] {
        for (int i = 1; i <= 100; ++i) {
            Step();
            if (t->work->mode == GhostFloatHome) return i;
        }
        return -1;
    }();
    ASSERT_GT(home, 0);
    EXPECT_FLOAT_EQ(t->work->position.x, 0.0f);
    // Back home and still see-through: it neither turns nor can be touched.
    player_->work->position = {120.0f, 200.0f, 120.0f};
    const Angle heading = t->work->rotation[1];
    Step();
    EXPECT_EQ(t->work->rotation[1], heading);
    EXPECT_FALSE(ShapeOn(t, 0));
    // Time enough for the ghost to become solid again, which is when its sphere returns.
    Step(60);
    EXPECT_TRUE(ShapeOn(t, 0)) << "shown again";
}

TEST_F(GhostTest, AGrabberClingsToThePlayerItTouches) {
    player_->work->position = {6.0f, 0.0f, 0.0f};
    // The player's body for the pass (the test player keeps no record of its own).
    const CollisionShape body = {0, ColliFormSphere, 0x07, 0x00, 0x400u, {0.0f, 5.0f, 0.0f}, 5.0f, 0.0f, 0.0f, 0, 0, 0, 0};
    ColliInit(player_, &body, 1, 0);
    Task* t = Place(3.0f, 100.0f, 500.0f);
    const int grabbed = [&] {
        for (int i = 1; i <= 30; ++i) {
            // The body is entered again before each step, so that the collision pass can pair it
            // with the ghost's sphere.
            ColliRegister(player_);
            Step();
            // The loop stops at the first sign of a grab, and a ghost that has already let go also
            // counts as one that grabbed.
            if (t->work->mode == GhostHold || t->work->mode == GhostReleased) return i;
        }
        return -1;
    }();
    ASSERT_GT(grabbed, 0);
    EXPECT_EQ(t->work->id, 0);
    // Once it has hold of the player its own sphere is off, so the same touch cannot register
    // again.
    EXPECT_FALSE(ShapeOn(t, 0));
}

} // namespace
