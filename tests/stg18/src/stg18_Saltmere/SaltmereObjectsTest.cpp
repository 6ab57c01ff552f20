// Stage 18's creatures and scenery on a bare world: the turtle's path walk and
// jump, the ferry's start, respawn and ride, the fish school's thinning and
// flight, the butterflies' band, the crate stack, the pots' chances, the
// well's rim, the land pieces' near flag and the plants' steps.
#include "src/stg18_Saltmere/SaltmereObjects.h"

#include "src/OBJECT/ObjectPhysics.h"
#include "src/main_gc/Game.h"
#include "src/misc/Misc.h"
#include "src/player/PlayerCore.h"
#include "src/stg25_Cryptel/Lionhead.h"
#include "src/stg26_Nestrun/HunterAttackTouch.h"
#include "src/stg46_Saltmere2P/Butterfly.h"
#include "tests/stgshared/src/StageSharedTestSupport.h"

#include <cmath>

namespace saltmereobjectstest {
namespace {

using stagesharedtest::Placed;
using stagesharedtest::Player;

// Objects run after the players and the collision pass comes last, so a contact found in one step
// can be acted on by the tasks only in the next one. That is why the tests below often step twice
// before they check.
void Step() {
    TaskRunLevel(1);
    TaskRunLevel(2);
    ColliUpdate();
    ++ClockFrameCount;
}

// The camera pointer, gravity and frame clock are globals shared with other tests, so the fixture
// keeps their old values in the Was members and puts them back at the end.
class SaltmereObjects : public stagesharedtest::SharedWorld {
protected:
    CameraView view{};
    CameraView* viewWas = nullptr;
    GravityRecord gravityWas{};
    std::uint32_t clockWas = 0;
    void SetUp() override {
        SharedWorld::SetUp();
        viewWas = CameraViews[0];
        view.pos = {0.0f, 50.0f, 0.0f};
        CameraViews[0] = &view;
        gravityWas = Gravity;
        Gravity.direction = {0.0f, -1.0f, 0.0f};
        clockWas = ClockFrameCount;
        HudVisible = 1;
        PauseForbidden = 0;
    }
    // The base tears down first, while the test's camera and gravity are still in place. The
    // pointer in CameraViews[0] must then be put back, because view dies with the fixture and
    // would leave it dangling.
    void TearDown() override {
        SharedWorld::TearDown();
        CameraViews[0] = viewWas;
        Gravity = gravityWas;
        ClockFrameCount = clockWas;
        HudVisible = 1;
        PauseForbidden = 0;
        FadeColor = 0xFF000000u;
    }
};

// A square loop of side 10 (the fifth point is the unused closing one).
const KwVector SquarePoints[5] = {{0, 0, 0}, {10, 0, 0}, {10, 0, 10}, {0, 0, 10}, {0, 0, 0}};

TEST(KamePath, StepsForwardAndBackwardAcrossTheLoopsEnd) {
    const KamePath square = {0, 5, 40.0f, SquarePoints};
    struct Case {
        std::int32_t segment;
        float fraction, distance;
        std::int32_t segmentAfter;
        float fractionAfter;
        KwVector at;
        int wrapped;
    };
    // Each side is 10 long, so 3 units from the start of side 0 give fraction 0.3. From the middle
    // of side 3, 10 units use up the 5 left there and go 5 into side 0, which ends at fraction 0.5
    // and reports the wrap. The third row is the same walk in reverse.
    const Case cases[] = {
        {0, 0.0f, 3.0f, 0, 0.3f, {3, 0, 0}, 0},
        {3, 0.5f, 10.0f, 0, 0.5f, {5, 0, 0}, 1},    // forward over the end
        {0, 0.5f, -10.0f, 3, 0.5f, {0, 0, 5}, 1},   // backward over the start
        {1, 0.5f, -2.0f, 1, 0.3f, {10, 0, 3}, 0},
        {2, 0.0f, 0.0f, 2, 0.0f, {10, 0, 10}, 0},   // zero goes the backward way and stays
    };
    for (const Case& c : cases) {
        std::int32_t seg = c.segment;
        float frac = c.fraction;
        KwVector at{};
        Angle ax = 0, ay = 0;
        EXPECT_EQ(KamePathStep(square, &seg, &frac, c.distance, &at, &ax, &ay), c.wrapped) << c.segment << " " << c.distance;
        EXPECT_EQ(seg, c.segmentAfter) << c.segment << " " << c.distance;
        EXPECT_NEAR(frac, c.fractionAfter, 1e-4f) << c.segment << " " << c.distance;
        EXPECT_NEAR(at.x, c.at.x, 1e-3f);
        EXPECT_NEAR(at.z, c.at.z, 1e-3f);
    }
    // Paths that cannot be walked move nothing and end.
    const KwVector zero[5] = {};
    // The three cases are a path whose first field is 1, one with a single point, and one whose
    // points all coincide so that no side has a length. Each must return 0 and leave the segment
    // and the position as they were, which the odd start values 1 and 7 make visible.
    const KamePath still[] = {{1, 5, 40.0f, SquarePoints}, {0, 1, 0.0f, SquarePoints}, {0, 5, 0.0f, zero}};
    for (const KamePath& p : still) {
        std::int32_t seg = 1;
        float frac = 0.25f;
        KwVector at = {7, 7, 7};
        Angle ax = 0, ay = 0;
        EXPECT_EQ(KamePathStep(p, &seg, &frac, 5.0f, &at, &ax, &ay), 0);
        EXPECT_EQ(seg, 1);
        EXPECT_EQ(at.x, 7.0f);
    }
    EXPECT_EQ(KameStagePath().count, 141);
}

TEST(KamePath, JumpOntoTheBackLandsOnTheShellForAnyGravity) {
    const KwVector turtle = {0, 0, 0}, start = {0, 0, 10};
    struct Case {
        float g;
        int rise, duration;
    };
    // Stronger gravity shortens the jump: four times the pull, from 0.1 to 0.4, halves the
    // duration from 28 to 14 frames. The frame counts are whole numbers, so a change in rounding
    // shows up here as well.
    const Case cases[] = {{0.1f, 21, 28}, {0.2f, 15, 20}, {0.4f, 10, 14}};
    for (const Case& c : cases) {
        KameJump jump{};
        ASSERT_TRUE(KameJumpArc(turtle, 0, start, c.g, &jump)) << c.g;
        EXPECT_EQ(jump.riseFrames, c.rise) << c.g;
        EXPECT_EQ(jump.duration, c.duration) << c.g;
        // Just short of the untruncated end it stands over the shell point (0, 21, -2).
        const KwVector end = KameJumpPoint(jump, c.g, jump.duration);
        // The whole-frame duration may stop short of the real end by up to one frame of travel.
        // The jump covers 12 units in z, from 10 to -2, so at 28 frames the allowance is 12 / 28,
        // about 0.43, plus a little for float error.
        EXPECT_NEAR(end.z, -2.0f, 12.0f / static_cast<float>(c.duration) + 0.01f) << c.g;
        EXPECT_NEAR(end.y, 21.0f, 3.5f) << c.g;
    }
    KameJump none{};
    EXPECT_FALSE(KameJumpArc(turtle, 0, start, 0.0f, &none)) << "without gravity the jump would never end";
}

TEST(KamePath, ARespawnedFerryWaitsWhereItsSavedModeLeftIt) {
    struct Case {
        int saved, mode;
        bool upper, placed;
    };
    // Saved modes 4, 5 and 8 come back as 5 at point A, while 6 and 7 come back as 7 at point B.
    // Mode 6 is the ride itself, so a ride cut short resumes as already arrived. The other saved
    // values give mode 3 and report that no place was set, so the position is not checked for
    // them.
    const Case cases[] = {{4, 5, false, true}, {5, 5, false, true}, {6, 7, true, true},
                          {7, 7, true, true},  {8, 5, false, true}, {3, 3, false, false}, {0, 3, false, false}};
    for (const Case& c : cases) {
        int mode = 0;
        KwVector at{};
        Angle heading = 1;
        EXPECT_EQ(KameRespawnMode(c.saved, &mode, &at, &heading), c.placed) << c.saved;
        EXPECT_EQ(mode, c.mode) << c.saved;
        if (c.placed) {
            EXPECT_EQ(at.y, c.upper ? KamePointB.y : KamePointA.y) << c.saved;
        }
    }
}

// Puts player 1 on the ferry's back and settles him there; returns the turtle.
Task* FerryWithRider(Task** player) {
    // The rider starts 21 above point A, the height of the shell point in the jump test, and 8
    // units off in z, so a jump is still needed to bring him to his place.
    Task* p = Player(0, {KamePointA.x, KamePointA.y + 21.0f, KamePointA.z + 8.0f});
    Task* kame = TaskCreateWithWork(2, "KAME", ObjectSmKame, TaskWithWork | TaskWithExtraWork);
    kame->work->rotation[2] = 1;
    Step();
    Step();
    EXPECT_EQ(KameMode(kame), 5) << "the ferry goes to point A";
    EXPECT_EQ(kame->work->objectClass, 25);
    CharacterWork* cw = PlayerCharacterWorks[0];
    cw->physics.weight = 0.2f;
    // The landing is set by hand: the ground object names the ferry and the status flag says he
    // stands on something. With both in place before the step, the ferry finds its rider in that
    // step and goes to sub-state 1.
    cw->groundObject = kame;
    p->work->flags |= PlayerStatusGround;
    Step();
    EXPECT_EQ(KameSubState(kame), 1) << "the jump onto the back";
    // The limit of 40 steps keeps a jump that does not finish from hanging the test; the check
    // below then fails instead. The jump table's 0.2 case takes 20 frames.
    for (int i = 0; i < 40 && KameSubState(kame) == 1; ++i) Step();
    EXPECT_EQ(KameSubState(kame), 2);
    *player = p;
    return kame;
}

TEST_F(SaltmereObjects, TheFerryRideMovesAtNinetyAndFreesTheRiderAtOneEighty) {
    Task* p = nullptr;
    Task* kame = FerryWithRider(&p);
    p->work->mode = 86;
    // One step lets the request be made and the next lets the ride begin, so the mode is checked
    // only after both.
    Step();
    Step();
    ASSERT_EQ(KameMode(kame), 6) << "the ride is asked for, then starts";
    p->work->mode = 15;  // the riding action is over once it started
    EXPECT_EQ(HudVisible, 0);
    EXPECT_EQ(PauseForbidden, 1);
    while (KameRideCounter(kame) < KameRideMoveFrame - 1) Step();
    // The ferry sinks 0.25 a frame, so one frame before the move it is 0.25 * 89 = 22.25 below
    // point A.
    EXPECT_NEAR(kame->work->position.y, KamePointA.y - 0.25f * 89.0f, 1e-3f) << "sunk";
    Step();
    EXPECT_EQ(KameRideCounter(kame), KameRideMoveFrame);
    EXPECT_NEAR(kame->work->position.z, KamePointB.z, 1e-3f);
    // It appears at point B as deep as it had sunk, 0.25 * 90 = 22.5, and comes up from there to
    // the height of B by the end of the ride. The fade is full on this same frame, which covers
    // the change of place.
    EXPECT_NEAR(kame->work->position.y, KamePointB.y - 22.5f, 1e-3f);
    EXPECT_EQ(FadeLevel(), 0xFF);
    // The rider is moved along with the ferry but need not stand at its centre, so the check
    // leaves 40 units of room.
    EXPECT_NEAR(p->work->position.z, KamePointB.z, 40.0f) << "the rider went with it";
    while (KameMode(kame) == 6) Step();
    EXPECT_EQ(KameMode(kame), 7);
    EXPECT_NEAR(kame->work->position.y, KamePointB.y, 1e-3f);
    EXPECT_EQ(HudVisible, 1);
    EXPECT_EQ(PauseForbidden, 0);
}

TEST_F(SaltmereObjects, AFerryFreedDuringTheRideGivesTheHudAndPauseBack) {
    Task* p = nullptr;
    Task* kame = FerryWithRider(&p);
    p->work->mode = 86;
    // Thirty steps are enough to start the ride but well short of the move at 90, so the ferry is
    // freed in the middle of it.
    for (int i = 0; i < 30; ++i) Step();
    // Without this the checks after the free would prove nothing, since a ride that had not
    // started would also leave the HUD visible.
    ASSERT_EQ(HudVisible, 0);
    TaskFree(kame);
    EXPECT_EQ(HudVisible, 1);
    EXPECT_EQ(PauseForbidden, 0);
}

TEST(FishSchool, ThinsOutWithTheCamerasDistance) {
    struct Case {
        int count;
        float radius, d;
        int active;
    };
    // For a school of 30 with radius 50, the full count is kept up to at least 155, has fallen to
    // 9 at 355 and is zero from 450 on. The count must not go negative far beyond that, which the
    // 900 case covers.
    const Case cases[] = {{30, 50, 155, 30}, {30, 50, 100, 30}, {30, 50, 355, 9}, {30, 50, 450, 0}, {30, 50, 900, 0}};
    for (const Case& c : cases) EXPECT_EQ(FishActiveCount(c.count, c.radius, c.d), c.active) << c.d;
}

TEST_F(SaltmereObjects, FishFleeThePlayerAndASchoolOfNoneStaysIdle) {
    Player(0, {0, 0, 0});
    // The last argument is the size of the school. With 0 the init makes no records and does not
    // hand over to another exec, so the task still points at ObjectSmFish afterwards.
    Task* none = Placed(ObjectSmFish, {0, 0, 0}, {40, 10, 40}, 0);
    Step();
    EXPECT_EQ(FishRecordsOf(none, nullptr, nullptr), nullptr);
    EXPECT_EQ(none->exec, ObjectSmFish);

    FishRecord f{};
    f.position = {10, 0, 0};
    f.flags = 1;
    const KwVector player = {0, 0, 0}, camera = {0, 0, 0}, box = {40, 10, 40};
    FishStep(&f, 0, player, camera, box);
    // The length of the velocity is compared, not its parts, because only the fleeing speed of
    // about 0.7 is fixed; the direction is tested separately through the sign and size of x.
    EXPECT_NEAR(std::sqrt(f.velocity.x * f.velocity.x + f.velocity.y * f.velocity.y + f.velocity.z * f.velocity.z), 0.7f, 0.03f);
    EXPECT_GT(f.velocity.x, 0.5f) << "away from the player";
    EXPECT_LT(f.timer, 100);
    // At the box's face a fish turns back and stays inside.
    FishRecord edge{};
    edge.position = {39.5f, 0, 0};
    edge.velocity = {0.5f, 0, 0};
    edge.timer = 5;
    // The player is put 100 away so that he does not frighten this fish. Its next move, 39.5 +
    // 0.5, would reach the face at 40, so the move is not made and only the velocity turns round.
    FishStep(&edge, 1, {100, 0, 0}, camera, box);
    EXPECT_EQ(edge.position.x, 39.5f);
    EXPECT_LT(edge.velocity.x, 0.0f);

    Task* school = Placed(ObjectSmFish, {0, 0, 0}, {40, 10, 40}, 12);
    school->auxWork = TaskAllocWork4();
    Step();
    Step();
    int count = 0, active = 0;
    ASSERT_NE(FishRecordsOf(school, &count, &active), nullptr);
    EXPECT_EQ(count, 12);
    // The camera stands 50 above the school, near enough that no fish is thinned out and the
    // active count equals the full one.
    EXPECT_EQ(active, 12);
}

TEST_F(SaltmereObjects, ButterfliesWithoutSwayRiseAndFallStraightAboveTheirPoint) {
    Player(0, {0, 0, 0});
    Task* swarm = Placed(ObjectSmButterfly, {10, 5, 20}, {30, 0, 0}, 6);
    Step();
    for (int i = 0; i < 200; ++i) {
        Step();
        for (ButterflyRecord* b = ButterflyListHead(swarm); b; b = b->next) {
            EXPECT_NEAR(b->position.x, 10.0f, 1e-3f);
            EXPECT_NEAR(b->position.z, 20.0f, 1e-3f);
            // The first scale value is the height of the band, 30. The lower edge is 0.334 * 30 =
            // 10.02 above the point, so with the point at 5 the butterflies stay between 15.02 and
            // 35. The 0.05 is for float error.
            EXPECT_GE(b->position.y, 5.0f + 0.334f * 30.0f - 0.05f);
            EXPECT_LE(b->position.y, 5.0f + 30.0f + 0.05f);
            EXPECT_GE(b->size, 1.0f);
            EXPECT_LE(b->size, 1.25f);
        }
    }
    int n = 0;
    // The loop above checks nothing if the list is empty, so the count of 6 is what shows that the
    // butterflies were there and that none was lost in 200 updates.
    for (ButterflyRecord* b = ButterflyListHead(swarm); b; b = b->next) ++n;
    EXPECT_EQ(n, 6);
}

TEST_F(SaltmereObjects, BreakingTheBottomCrateLowersTheStackTwice) {
    Player(0, {100, 0, 0});
    Task* crates[3];
    // The crates are stacked 20 apart, at heights 0, 20 and 40, and the player stands 100 away so
    // that he does not touch them.
    for (int i = 0; i < 3; ++i) crates[i] = Placed(ObjectSmCont, {0, 20.0f * static_cast<float>(i), 0}, {0, 0, 0});
    Step();
    // The bottom crate breaks, then the one that has come down in its place.
    for (int round = 0; round < 2; ++round) {
        Task* bottom = crates[round];
        // Sub-mode 1 with the timer at zero starts the breaking directly, without an attack. The
        // 200 steps then leave time for it to end and for the crates above to come down before the
        // next round.
        bottom->work->subMode = 1;
        bottom->work->timer = 0;
        for (int i = 0; i < 200; ++i) Step();
    }
    // The top crate goes from 40 to 20 in the first round and to 0 in the second. Its sub-mode
    // must still be 0, since being lowered must not break it.
    EXPECT_NEAR(crates[2]->work->position.y, 0.0f, 0.01f) << "lowered twice by 20";
    EXPECT_EQ(crates[2]->work->subMode, 0);

    struct Case {
        int n;
        float draw;
        bool freed;
    };
    // The draw has to lie below a chance that grows with n. At n = 5 a draw of 0.04 frees an
    // animal and 0.05 does not, so the limit itself is outside. At n = 0 even a draw of 0 frees
    // nothing.
    const Case cases[] = {{0, 0.0f, false}, {5, 0.04f, true}, {5, 0.05f, false}, {10, 0.99f, true}, {15, 0.999f, true}};
    for (const Case& c : cases) EXPECT_EQ(SmContAnimalFreed(c.n, c.draw), c.freed) << c.n;
}

TEST(SaltmerePots, SmallPotChanceAndTheHuntersAttack) {
    struct Case {
        int n;
        float draw;
        bool freed;
    };
    // These pots have their own chances: at n = 9 the limit lies between 0.94 and 0.96, and at n =
    // 1 a draw of 0.1 is already enough.
    const Case cases[] = {{0, 0.0f, false}, {9, 0.94f, true}, {9, 0.96f, false}, {1, 0.1f, true}};
    for (const Case& c : cases) EXPECT_EQ(LionheadAnimalFreed(c.n, c.draw), c.freed) << c.n << " " << c.draw;
    struct Attack {
        int character, action;
        bool hits;
    };
    // Both the character and the action count. Characters 4 and 5 have hitting actions, with 78
    // still a hit for character 4 and 79 not, while character 0 does not hit with action 72.
    const Attack attacks[] = {{4, 59, true}, {5, 71, true}, {4, 78, true}, {4, 79, false}, {0, 72, false}, {4, 1, false}};
    for (const Attack& a : attacks) EXPECT_EQ(HunterAttackAction(a.character, a.action), a.hits) << a.character << " " << a.action;
    EXPECT_EQ(HunterAttackTouch(nullptr), 0);
}

TEST(SaltmerePool, RimScalesInWidthOnlyAndTheNearFlagNeedsTheFloorsHeight) {
    CollisionShape rim[4];
    PoolRimShapes(2.0f, rim);
    EXPECT_EQ(rim[0].centre.z, 50.0f);
    EXPECT_EQ(rim[1].centre.z, -50.0f);
    EXPECT_EQ(rim[2].centre.x, 40.0f);
    EXPECT_EQ(rim[3].centre.x, -40.0f);
    EXPECT_EQ(rim[0].a, 50.0f);
    EXPECT_EQ(rim[2].c, 60.0f);
    EXPECT_EQ(rim[0].b, 4.5f) << "heights stay";
    EXPECT_EQ(rim[0].centre.y, 4.5f);
    struct Case {
        float d, floorY, playerY;
        bool near;
    };
    // At scale 2 the distance must be below 110 and the height difference below 20, up or down,
    // with both limits outside. The height test keeps a player on another level directly above or
    // below from counting as near.
    const Case cases[] = {{0, 0, 0, true}, {109.9f, 0, 0, true}, {110, 0, 0, false}, {0, 0, 20, false}, {0, 0, -20, false},
                          {0, 0, 19.9f, true}};
    for (const Case& c : cases) EXPECT_EQ(PoolNear(2.0f, c.d, c.floorY, c.playerY), c.near) << c.d << " " << c.playerY;
}

TEST_F(SaltmereObjects, ACanoeSetsItsNearFlagInsideTwoHundredThirty) {
    EXPECT_EQ(SmPieceNearRadius("CANOE", 2.0f), 230.0f);
    EXPECT_EQ(SmPieceNearRadius("CHIN2", 1.0f), 55.0f);
    // A canoe placed with 1 as its first scale value switches between 229 and 231, which is the
    // radius SmPieceNearRadius gives for the value 2 above.
    Task* canoe = Placed(ObjectSmCanoe, {0, 0, 0}, {1, 0, 0});
    Task* p = Player(0, {229.0f, -1.0f, 0});
    Step();
    Step();
    EXPECT_TRUE(canoe->work->flags & 0x100);
    p->work->position.x = 231.0f;
    Step();
    // The flag has to go away in the very next step, so it is worked out again on each update and
    // does not stay set after one visit.
    EXPECT_FALSE(canoe->work->flags & 0x100);
}

TEST(SaltmerePlants, RustleRunsItsTwentyFramesAndSwaySteps) {
    int frame = PlantRustleStep(0, true);
    EXPECT_EQ(frame, 1);
    // The first call is already counted, so the total of 20 includes the start and the call that
    // returns to 0. The touch stays true throughout, which would show up as an endless loop if it
    // restarted the rustle.
    int frames = 1;
    while (frame != 0) {
        frame = PlantRustleStep(frame, true);
        ++frames;
    }
    EXPECT_EQ(frames, 20) << "no restart while rustling";
    EXPECT_EQ(PlantRustleStep(0, true), 1) << "again on the next update";
    EXPECT_EQ(PlantRustleStep(0, false), 0);
    // The lower limit of the first value, -15, belongs to the inside, while the limit of 4 on the
    // second value does not.
    EXPECT_TRUE(PlantPlayerInside(-15.0f, 0.0f, 1.0f, 14.0f, 4.0f));
    EXPECT_FALSE(PlantPlayerInside(-15.1f, 0.0f, 1.0f, 14.0f, 4.0f));
    EXPECT_FALSE(PlantPlayerInside(0.0f, 4.0f, 1.0f, 14.0f, 4.0f));
    struct Case {
        float frame, scaleY, after;
    };
    // The results fit a step of 1 + scaleY frames: -1 stands still and 1 moves on by two. From 18
    // that step passes the end and comes round to 1, and the huge step for 40 falls back to 0 so
    // the frame stays in range.
    const Case sway[] = {{0, -1, 0}, {5, -1, 5}, {0, 1, 2}, {18, 1, 1}, {0, 40, 0}};
    for (const Case& c : sway) EXPECT_EQ(PlantSwayStep(c.frame, c.scaleY), c.after) << c.frame << " " << c.scaleY;
}

} // namespace
} // namespace saltmereobjectstest
