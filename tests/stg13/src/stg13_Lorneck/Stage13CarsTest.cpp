// Stage 13's road cars: the hit test, the wreck's spin, the columns kept across
// spawns and the placement values read as route and kind.
#include "src/stg13_Lorneck/Stage13.h"

#include "src/misc/GameRand.h"
#include "src/player/PlayerCore.h"
#include "src/set/SetStatus.h"
#include "tests/stgshared/src/StageSharedTestSupport.h"

#include <cmath>
#include <cstdlib>

namespace {

using stagesharedtest::SharedWorld;

// The car's own shape, with code 0 and radius 10. The shape below has code 7 and is given to the
// things that hit the car.
const CollisionShape CarTestShape = {0, ColliFormSphere, 0, 0, 0, {0, 0, 0}, 10.0f, 0, 0, 0, 0, 0, 0};
const CollisionShape CodeSevenShape = {7, ColliFormSphere, 0, 0, 0, {0, 0, 0}, 5.0f, 0, 0, 0, 0, 0, 0};

// A car whose record holds one hit of `other` from the last pass.
Task* HitCar(Task* other) {
    Task* car = TaskCreateWithWork(2, "car", EmptyFunc, TaskWithWork);
    ColliInit(car, &CarTestShape, 1, 4);
    CollisionRecord* rec = car->work->collision;
    // Empties all hit slots with -1 and null, so that the one written below is the single hit the
    // test can find.
    for (CollisionHit& h : rec->hits) h = {-1, -1, 0, nullptr};
    if (other) {
        rec->hits[0] = {0, 0, 0, other};
        // The touched flag goes with the hit, as a record that really was hit would have both.
        rec->flags |= ColliRecTouched;
    }
    // The cursor is not tied to a task, so it is reset for each new car; otherwise a search could
    // go on from the position left by the car before.
    ColliHitCursorReset();
    return car;
}

TEST_F(SharedWorld, CarHitTestNamesThePlayerAndTheKindOfItsAttack) {
    Task* player = stagesharedtest::Player(0, {0, 0, 0});
    ASSERT_NE(player, nullptr);
    CharacterWork* cw = CharacterWorkOf(player);
    const struct {
        const char* what;
        int action;
        std::uint16_t flags;
        int characterId;
        int kind;
    } cases[] = {
        {"a spin attack", 61, 0, 0, 1},        {"the last attack action", 68, 0, 1, 1},
        {"an attack with 0x8 set", 64, 0x8, 0, 2}, {"action 4", 4, 0, 0, 0},
        {"a plain run", 10, 0, 0, -1},          {"an attack by another character", 61, 0, 3, -1},
    };
    // The returned player number is 0 in all cases, even where the kind is -1. Who touched the car
    // and whether it was an attack are separate answers, and a caller has to look at both.
    for (const auto& c : cases) {
        player->work->mode = static_cast<std::uint8_t>(c.action);
        player->work->flags = c.flags;
        cw->characterId = static_cast<std::int8_t>(c.characterId);
        Task* car = HitCar(player);
        // 99 is no valid kind, so an output that was left unwritten shows up.
        int kind = 99;
        EXPECT_EQ(CarHitTest(car, &kind), 0) << c.what;
        EXPECT_EQ(kind, c.kind) << c.what;
        TaskFree(car);
    }
    cw->characterId = 0;
}

TEST_F(SharedWorld, CarHitTestWithoutAPlayer) {
    // No hit at all; then the car's own flag 4.
    Task* car = HitCar(nullptr);
    int kind = 99;
    EXPECT_EQ(CarHitTest(car, &kind), -1);
    EXPECT_EQ(kind, -1);
    // The flag alone gives kind 1 while the player stays -1, so a kind of 0 or more does not
    // promise a player number that can be used as an index.
    car->work->flags = 4;
    EXPECT_EQ(CarHitTest(car, &kind), -1);
    EXPECT_EQ(kind, 1);
    TaskFree(car);
    // A record of list kind 1.
    Task* thing = TaskCreateWithWork(2, "thing", EmptyFunc, TaskWithWork);
    // The last argument puts this record in list kind 1, while the cars use 4. Such a hit gives
    // kind 0 and no player.
    ColliInit(thing, &CodeSevenShape, 1, 1);
    car = HitCar(thing);
    EXPECT_EQ(CarHitTest(car, &kind), -1);
    EXPECT_EQ(kind, 0);
    TaskFree(car);
    TaskFree(thing);
}

TEST_F(SharedWorld, ACarHitByAnotherTaskTakesOnlyPlayersZeroAndOne) {
    // A class-5 task names its player by a byte of its own: out of range is no player.
    Task* shot = TaskCreateWithWork(2, "shot", EmptyFunc, TaskWithWork);
    ColliInit(shot, &CodeSevenShape, 1, 0);
    shot->work->objectClass = 5;
    // 1 is the last valid player number and 2 the first invalid one. 200 shows that a large byte
    // is refused too and not passed on as an index.
    for (const int byte : {0, 1, 2, 200}) {
        shot->work->subMode = static_cast<std::uint8_t>(byte);
        Task* car = HitCar(shot);
        int kind = 99;
        EXPECT_EQ(CarHitTest(car, &kind), byte <= 1 ? byte : -1) << byte;
        TaskFree(car);
    }
    TaskFree(shot);
}

// The half-turns a spin makes over the flight, read back from the steps.
int HalfTurns(std::int32_t step, int frames) {
    return static_cast<int>(std::lround((static_cast<double>(step) * frames + 2389.0) / 32768.0));
}

TEST_F(SharedWorld, CarCrashSpinLandsTheWreckTurnedOver) {
    for (std::uint32_t seed = 1; seed < 40; ++seed) {
        // A fixed seed for each round makes the random choice of spin repeatable, and the message
        // names the seed that failed.
        GameRandSeed(seed);
        CarCrashSpinWork w = {{0.0f, 2.0f, 0.0f}, {0, 0, 0}, {0, 0, 0}};
        const int frames = CarCrashSpin(&w, 1, 0);
        ASSERT_EQ(frames, 40);
        const int nx = std::abs(HalfTurns(w.spin[0], frames)), nz = std::abs(HalfTurns(w.spin[2], frames));
        // A half turn about x or about z puts the wreck on its roof, and two of them put it back
        // on its wheels. The sum must therefore be odd: 1 and 0 will do, 1 and 1 will not.
        EXPECT_EQ((nx + nz) % 2, 1) << "seed " << seed;
    }
    // A large vehicle rolls once; a count of 0 only rolls.
    CarCrashSpinWork large = {{0.0f, 2.0f, 0.0f}, {0, 0, 0}, {0, 0, 0}};
    CarCrashSpin(&large, 1, CarKindLarge);
    EXPECT_EQ(std::abs(HalfTurns(large.spin[2], 40)), 1);
    CarCrashSpinWork roll = {{0.0f, 2.0f, 0.0f}, {0, 0, 0}, {0, 0, 0}};
    CarCrashSpin(&roll, 0, 0);
    EXPECT_EQ(roll.spin[0], 0);
    // Half a turn spread over 40 frames is 819 a frame in whole numbers. The sign is random, so
    // the size alone is compared.
    EXPECT_EQ(std::abs(roll.spin[2]), 32768 / 40);
    // Tilted a quarter turn, gravity has nothing along y: one frame, no division by 0.
    CarCrashSpinWork side = {{0.0f, 2.0f, 0.0f}, {16384, 0, 0}, {0, 0, 0}};
    EXPECT_GE(CarCrashSpin(&side, 1, 0), 1);
}

TEST_F(SharedWorld, NegativePlacementValuesPickRoutesAndKindsInsideTheTables) {
    // The rows fit 13 routes and 30 kinds. 13 wraps to route 0 but is still kind 13. Negative
    // values fit value + 1 counted back from the end: -2 becomes -1, which is route 12 and kind
    // 29, and -1 becomes 0.
    const struct {
        float value;
        int route, kind;
    } cases[] = {{0.0f, 0, 0}, {12.0f, 12, 12}, {13.0f, 0, 13}, {-1.0f, 0, 0}, {-2.0f, 12, 29}, {-14.0f, 0, 17},
                 {1e20f, CarRouteOf(1e20f), CarKindOf(1e20f)}, {std::nanf(""), 0, 0}};
    // The row for 1e20 takes its expected values from the functions themselves, so for it the
    // range checks below are the real test. NaN has to give 0, since it has no whole-number value.
    for (const auto& c : cases) {
        EXPECT_EQ(CarRouteOf(c.value), c.route) << c.value;
        EXPECT_EQ(CarKindOf(c.value), c.kind) << c.value;
        EXPECT_GE(CarRouteOf(c.value), 0);
        EXPECT_LT(CarRouteOf(c.value), CarRouteCount);
        EXPECT_GE(CarKindOf(c.value), 0);
        EXPECT_LT(CarKindOf(c.value), CarKindCount);
    }
}

int LiveChildren(Task* task) {
    int n = 0;
    // The children form a ring whose last next points to the head again, so the loop ends there
    // and not at a null pointer. A task without children gives 0.
    Task* head = task->child;
    for (Task* c = head; c; c = c->next == head ? nullptr : c->next) ++n;
    return n;
}

TEST_F(SharedWorld, AColumnKeepsItsSurvivorsAcrossSpawns) {
    SetStatus status = {};
    status.flags = SetStatusActive;
    Task* man = stagesharedtest::Placed(CARMAN, {0, 0, 0}, {2.0f, 5.0f, 0.0f});
    ASSERT_NE(man, nullptr);
    man->setStatus = &status;
    CARMAN(man);
    ASSERT_EQ(LiveChildren(man), 5);
    // Two destroyed: the next spawn makes three.
    TaskFree(man->child);
    // child names the head of the ring, so freeing it twice removes two different cars.
    TaskFree(man->child);
    // Stores the number of living children in the placement status, which outlives the task; the
    // next spawn reads it from there.
    CarManDestructor(man);
    EXPECT_EQ(status.state, 3);
    // Takes the status away before the free, so that ending the task cannot change the stored 3.
    man->setStatus = nullptr;
    TaskFree(man);
    Task* again = stagesharedtest::Placed(CARMAN, {0, 0, 0}, {2.0f, 5.0f, 0.0f});
    again->setStatus = &status;
    CARMAN(again);
    EXPECT_EQ(LiveChildren(again), 3);
    // All destroyed: none come back (a stored 0 is not "nothing stored").
    while (again->child) TaskFree(again->child);
    // The first spawn met an empty status and made five cars. What is stored for no survivors must
    // therefore differ from a fresh status, or the whole column would return.
    CarManDestructor(again);
    again->setStatus = nullptr;
    TaskFree(again);
    Task* last = stagesharedtest::Placed(CARMAN, {0, 0, 0}, {2.0f, 5.0f, 0.0f});
    last->setStatus = &status;
    CARMAN(last);
    EXPECT_EQ(LiveChildren(last), 0);
    CarManDestructor(last);
    last->setStatus = nullptr;
    TaskFree(last);
}

TEST_F(SharedWorld, CarAngleStepsAreCapped) {
    std::int32_t ground[3] = {0, 0, 0};
    // The first two differences run into the caps, which are not the same for each axis. The third
    // is small enough to show the plain fraction: 300 / 8 = 37 on the ground and 300 / 18 = 16 in
    // the air, cut to whole numbers.
    const std::int32_t target[3] = {30000, -30000, 300};
    CarAngleStepGround(ground, target);
    EXPECT_EQ(ground[0], 1456);
    EXPECT_EQ(ground[1], -546);
    EXPECT_EQ(ground[2], 300 / 8);
    std::int32_t air[3] = {0, 0, 0};
    CarAngleStepAir(air, target);
    EXPECT_EQ(air[0], 109);
    EXPECT_EQ(air[1], -91);
    EXPECT_EQ(air[2], 300 / 18);
}

TEST_F(SharedWorld, RouteLengthSkipsZeroLengthSegments) {
    // The segments measure 0.1, 10 and 0. The expected 10.0 shows that the short 0.1 is skipped as
    // well; with it the length would be 10.1.
    const PathPoint0 p[4] = {{0, 0, 0}, {0, 0, 0.1f}, {0, 0, 10.1f}, {0, 0, 10.1f}};
    const PathData route = {0, 4, 0.0f, p, nullptr};
    EXPECT_NEAR(RouteLength(&route), 10.0f, 1e-4f);
}

TEST_F(SharedWorld, DecorationKindsWrapAndAreStoredBack) {
    EXPECT_EQ(DecoKindOf(9, 8), 1);
    EXPECT_EQ(DecoKindOf(0x105, 8), 5) << "only the low byte";
    // -1 has the low byte 255, and 255 is 15 * 17, so the kind is 0. Taking the byte first keeps a
    // negative value from giving a negative index.
    EXPECT_EQ(DecoKindOf(-1, 17), 255 % 17);
    DecoKindTablesBind();
    int rows = 0;
    for (const DecoKindTable& t : DecoKindTables) rows += t.count;
    EXPECT_EQ(rows, 34);
    ASSERT_NE(stagesharedtest::Player(0, {0, 0, 0}), nullptr);
    Task* sign = stagesharedtest::Placed(SIGNS, {0, 0, 0});
    // With eight kinds, 9 wraps to 1. The wrapped value is written back to the placement angle, so
    // later code reads a valid kind from there.
    sign->work->rotation[0] = 9;
    SIGNS(sign);
    EXPECT_EQ(sign->work->rotation[0], 1);
    EXPECT_EQ(sign->display, DecoDisplayObject);
    TaskFree(sign);
}

} // namespace

namespace {

TEST(LorneckRigidInverse, TakesAPointBackThroughATurnAndMove) {
    // Built from turns and a move without scaling, as a rigid inverse requires. The large x shift
    // would show an inverse that undoes the move before it is turned back.
    KwMatrix m = kwIdentityMatrix();
    kwTranslateMatrix(&m, 1200.0f, 5.0f, -30.0f);
    kwRotateMatrixY(&m, 16384);
    kwRotateMatrixX(&m, 1000);
    const KwMatrix back = LorneckRigidInverse(m);
    const KwVector p = {3.0f, 4.0f, -24.0f};
    KwVector world, local;
    kwTransformPoint(&m, &world, &p, 0);
    kwTransformPoint(&back, &local, &world, 0);
    // The tolerance allows for float rounding: at about 1200 neighbouring floats are already some
    // 0.0001 apart.
    EXPECT_NEAR(local.x, p.x, 1e-3f);
    EXPECT_NEAR(local.y, p.y, 1e-3f);
    EXPECT_NEAR(local.z, p.z, 1e-3f);
}

} // namespace
