// Invisible shapes and trigger zones (sized by their placement), timed link
// chains with their rewards, and hidden animal spots.
#include "tests/stageobj/src/OBJECT/StageObjectTestSupport.h"

#include "src/OBJECT/ObjectPhysics.h"
#include "src/OBJECT/StageZones.h"
#include "src/misc/Misc.h"
#include "src/player/PlayerCore.h"

#include <gtest/gtest.h>

namespace {

using namespace stageobjtest;

// Places invisible shapes, trigger zones, link zones and animal spots, then steps frames with a
// player at chosen points and reads what the objects made of their placement. Scale sets the
// sizes, while the rotations also carry parameters such as form, number, reward and time limit.
// Objects set themselves up in their first frame, so a test has to step at least once before it
// reads a collision record. Link zones work together through the global CurrentLinkNumber, where
// -1 means that no chain runs, and the fixture restores that value around each test.
class ZoneShapeTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetWorld();
        // This comes after ResetWorld because the number is shared by all link zones, and a value
        // left by an earlier chain would change what zone 0 and its followers do.
        CurrentLinkNumber = -1;
    }
    void TearDown() override {
        ResetWorld();
        CurrentLinkNumber = -1;
    }
    // The collision record must exist already, so callers step a frame and assert it first.
    static const CollisionShape& Shape(Task* t) { return t->work->collision->shapes[0]; }
};

TEST_F(ZoneShapeTest, InvisibleShapesTakeTheirExtentsFromTheScale) {
    struct Case {
        const char* what;
        TaskFunc exec;
        TaskVector scale;
        int form, kind;
        float a, b, c;
    };
    // Each extent is 10 plus the matching scale component: the cylinder's {5, 20, 0} gives 15, 30
    // and 10, and the circle's -9 gives 1.
    const Case cases[] = {
        {"sphere of radius 10", ColliSphereExec, {0, 0, 0}, ColliFormSphere, 4, 10, 10, 10},
        {"cylinder", ColliCylinderExec, {5, 20, 0}, ColliFormCylinder, 4, 15, 30, 10},
        {"box", ColliCubeExec, {30, 0, 5}, ColliFormBox, 4, 40, 10, 15},
        {"wall", ColliWallExec, {1, 2, 3}, ColliFormWall, 8, 11, 12, 13},
        {"circle", ColliCircleExec, {50, -9, 0}, 10, 8, 60, 1, 10},
    };
    for (const Case& k : cases) {
        ResetWorld();
        Player(0, {0, 0, 0});
        Task* t = Place(k.exec, {0, 0, 0}, k.scale);
        // An ASSERT leaves the whole test, so the cases after a failed one do not run; the
        // streamed name tells which case it was.
        ASSERT_TRUE(t) << k.what;
        Frame();
        ASSERT_TRUE(t->work->collision) << k.what;
        EXPECT_EQ(t->work->mode, 1) << k.what;
        EXPECT_EQ(t->work->collision->kind, k.kind) << k.what;
        EXPECT_EQ(Shape(t).form, k.form) << k.what;
        EXPECT_EQ(Shape(t).solidMask, 0x77) << k.what;
        EXPECT_EQ(Shape(t).attack, 0xE0) << k.what;
        EXPECT_FLOAT_EQ(Shape(t).a, k.a) << k.what;
        EXPECT_FLOAT_EQ(Shape(t).b, k.b) << k.what;
        EXPECT_FLOAT_EQ(Shape(t).c, k.c) << k.what;
        EXPECT_GT(t->work->collision->radius, 0.0f) << k.what;
    }
}

TEST_F(ZoneShapeTest, ACircleStaysSpawnedFarWhereOtherShapesGo) {
    // This is far beyond the usual 410 units, so one frame is enough to tell the two range rules
    // apart.
    Player(0, {2900, 0, 0});
    Task* circle = Place(ColliCircleExec, {0, 0, 0});
    Task* sphere = Place(ColliSphereExec, {0, 0, 0});
    Frame();
    EXPECT_NE(circle->exec, TaskFree) << "2,900 units: the circle stays";
    EXPECT_EQ(sphere->exec, TaskFree) << "the sphere keeps the usual 410 units";
}

TEST_F(ZoneShapeTest, ACircleTakesPartInThePassWithoutContacts) {
    // A player body stands in the middle of a circle of radius 60: the circle,
    // a form no contact test knows, neither records a hit nor moves anyone,
    // while the same pass meets an invisible sphere.
    Task* player = Player(0, {0, 0, 0});
    Task* circle = Place(ColliCircleExec, {0, 0, 0}, {50, -9, 0});
    // At 200 units away and with a radius of 10 it cannot reach the player yet, so an early hit on
    // the player would have to come from the circle.
    Task* sphere = Place(ColliSphereExec, {200, 0, 0});
    Frame();
    ASSERT_TRUE(circle->work->collision);
    ASSERT_EQ(circle->work->mode, 1) << "registered for the pass";
    // The circle was registered in the frame before, so these frames run the pass with the
    // player's body well within it.
    for (int i = 0; i < 3; ++i) Frame();
    EXPECT_EQ(circle->work->collision->hitCount, 0);
    EXPECT_EQ(circle->work->collision->flags & 0x3F, 0);
    EXPECT_EQ(player->work->collision->hitCount, 0) << "the body is in the circle only";
    EXPECT_EQ(player->work->position.x, 0.0f);
    EXPECT_EQ(player->work->position.y, 0.0f);
    // The same body inside the sphere makes contact: the pass did run.
    player->work->position = sphere->work->position;
    Frame();
    EXPECT_GT(sphere->work->collision->hitCount, 0);
    EXPECT_EQ(circle->work->collision->hitCount, 0);
}

TEST_F(ZoneShapeTest, ShapeFromParamsWithoutARecordDoesNothing) {
    // A zeroed work has a null collision pointer. There is nothing to compare afterwards: the test
    // passes if both calls return without touching a record.
    TaskWork none{};
    ColliShapeFromParams(&none);
    ColliShapeFromParams(nullptr);
}

TEST_F(ZoneShapeTest, TriggerZonesTakeShapeAndParametersFromThePlacement) {
    struct Case {
        const char* what;
        TaskFunc exec;
        std::int32_t rx, ry, rz;
        int form;
        // The soap zone cuts 10.75, 4.3 and 8.99 down to 10, 4 and 8, while the stop zone keeps
        // them as they are.
        float a, b, c;
        // An odd rotation z goes with subMode 1 and the sphere (0x4501), an even one with subMode
        // 0 and the box (0x4500, 0x2232). The id is the low byte of rotation y, so 0x0101 gives 1.
        std::uint8_t cls, subMode, id;
        // The box keeps only the high byte of rotation z as its angle, so 0x2232 becomes 0x2200. A
        // sphere gets 0.
        std::int32_t angZ;
    };
    const Case cases[] = {
        {"soap box truncates", SoapZoneExec, 0x1234, 0x0101, 0x4500, ColliFormSlope, 10, 4, 8, 20, 0, 1, 0x4500},
        {"soap sphere ignores rotation z", SoapZoneExec, 7, 0x0100, 0x4501, ColliFormSphere, 10, 4, 8, 20, 1, 0, 0},
        {"stop box keeps fractions", StopDashZoneExec, 9, 0x0100, 0x2232, ColliFormSlope, 10.75f, 4.3f, 8.99f, 21, 0, 0,
         0x2200},
    };
    for (const Case& k : cases) {
        ResetWorld();
        Task* t = Place(k.exec, {0, 0, 0}, {10.75f, 4.3f, 8.99f}, k.rx, k.ry, k.rz);
        // At 300 units up the player is clear of the zone but within 410 units, so the zone stays
        // and its untouched set-up can be read.
        Player(0, {0, 300, 0});
        Frame();
        ASSERT_TRUE(t->work->collision) << k.what;
        const CollisionShape& s = Shape(t);
        EXPECT_EQ(s.form, k.form) << k.what;
        EXPECT_EQ(s.solidMask, 0xF0) << k.what;
        EXPECT_EQ(s.flags, 0x382000u) << k.what;
        EXPECT_FLOAT_EQ(s.a, k.a) << k.what;
        EXPECT_FLOAT_EQ(s.b, k.b) << k.what;
        EXPECT_FLOAT_EQ(s.c, k.c) << k.what;
        EXPECT_EQ(s.angZ, k.angZ) << k.what;
        EXPECT_EQ(t->work->objectClass, k.cls) << k.what;
        EXPECT_EQ(t->work->subMode, k.subMode) << k.what;
        EXPECT_EQ(t->work->id, k.id) << k.what;
        // Rotation x is no angle here: its low 16 bits become the timer.
        EXPECT_EQ(t->work->timer, static_cast<std::uint16_t>(k.rx)) << k.what;
        EXPECT_EQ(t->work->rotation[0], 0) << k.what;
        // The low bytes held parameters, so they are cleared and only the high bytes are left as
        // rotation.
        EXPECT_EQ(t->work->rotation[1] & 0xFF, 0) << k.what;
        EXPECT_EQ(t->work->rotation[2] & 0xFF, 0) << k.what;
    }
}

TEST_F(ZoneShapeTest, SoapZoneIsMarkedPassedWhenThePlayerLeaves) {
    SetStatus status{};
    Task* zone = Place(SoapZoneExec, {0, 0, 0}, {10, 10, 10}, 0, 0, 1);
    zone->setStatus = &status;
    // This is 410 squared, the usual range, kept squared for comparing with squared distances.
    status.rangeSq = 168100.0f;
    Task* player = Player(0, {0, 0, 0});
    Frames(4);
    EXPECT_EQ(zone->work->mode, 1) << "touched";
    EXPECT_EQ(status.state, 0);
    // The player leaves the zone but stays within 410 units, so the change to mode 2 comes from
    // leaving and not from the range check.
    player->work->position = {0, 100, 0};
    Frames(3);
    EXPECT_EQ(zone->work->mode, 2);
    EXPECT_EQ(status.state, 1) << "the zone has been passed";
    // The status is a local that dies with this test, so the zone is detached before TearDown
    // clears the world.
    zone->setStatus = nullptr;
}

TEST_F(ZoneShapeTest, DummyObjectsCountTheirLiveInstances) {
    // The counter is a global, so the test compares with its starting value instead of assuming 0.
    const int before = DummyObjectCount;
    Player(0, {0, 0, 0});
    Task* a = Place(DummyObjectExec, {0, 0, 0});
    Place(DummyObjectExec, {5, 0, 0});
    Frames(2);
    EXPECT_EQ(DummyObjectCount, before + 2);
    EXPECT_FALSE(a->work->collision);
    TaskFree(a);
    // No frame is stepped in between: the count drops within TaskFree itself.
    EXPECT_EQ(DummyObjectCount, before + 1);
}

// ---- Link chains -------------------------------------------------------------------------------------

TEST_F(ZoneShapeTest, LinkZoneDecodesNumberAndReward) {
    struct Case {
        std::int32_t ry;
        std::uint8_t number, reward;
    };
    // Bits 4 to 7 of rotation y are the zone number and bits 0 to 3 the reward, so 0x1234 gives 3
    // and 4. Rewards end at 10: the 0xB in 0x2B turns into 0, while the 0xA in 0xFA is kept.
    for (const Case k : {Case{0x2B, 2, 0}, Case{0x13, 1, 3}, Case{0xFA, 15, 10}, Case{0x1234, 3, 4}}) {
        ResetWorld();
        Task* t = Place(LinkZoneExec, {0, 0, 0}, {10, 10, 10}, 0x12345, k.ry, 0x3301);
        Player(0, {0, 0, 0});
        Frame();
        EXPECT_EQ(t->work->subMode, k.number) << k.ry;
        EXPECT_EQ(t->work->id, k.reward) << k.ry;
        // The time limit keeps 16 bits of rotation x, so 0x12345 becomes 0x2345.
        EXPECT_EQ(t->work->timer, 0x2345);
        EXPECT_EQ(t->work->rotation[0], 0);
        EXPECT_EQ(t->work->rotation[2], 0x3300);
    }
    EXPECT_EQ(LinkZoneReward(0), 0);
    EXPECT_EQ(LinkZoneReward(7), 800);
    EXPECT_EQ(LinkZoneReward(10), 2000);
    // An index past the last reward pays nothing.
    EXPECT_EQ(LinkZoneReward(11), 0);
}

TEST_F(ZoneShapeTest, AChainRunsFromZoneZeroAndPaysTheLastZoneReached) {
    // Zone 0 (limit 30, reward 2), zone 1 (limit 20, reward 5), 100 units apart.
    Task* z0 = Place(LinkZoneExec, {0, 0, 0}, {10, 10, 10}, 30, 0x02, 1);
    Task* z1 = Place(LinkZoneExec, {100, 0, 0}, {10, 10, 10}, 20, 0x15, 1);
    // The player starts inside zone 1 while no chain runs, which must leave both the zone and the
    // link number as they were.
    Task* player = Player(0, {100, 0, 0});
    Frames(5);
    EXPECT_EQ(CurrentLinkNumber, -1) << "a chain starts only at zone 0";
    EXPECT_EQ(z1->work->mode, 0);
    player->work->position = {0, 0, 0};
    Frames(3);
    EXPECT_EQ(CurrentLinkNumber, 0);
    EXPECT_EQ(z0->work->mode, 1);
    player->work->position = {100, 0, 0};
    Frames(3);
    EXPECT_EQ(CurrentLinkNumber, 1);
    EXPECT_EQ(z0->exec, TaskFree) << "a passed zone ends once the chain moves on";
    // Read only after the chain has moved on to zone 1, so the one popup counted below belongs to
    // that zone's end.
    const std::uint8_t popups = PopupCount;
    // The player is now outside both zones but only 200 units from zone 1, so that zone ends by
    // its clock and not by range.
    player->work->position = {300, 0, 0};
    int frames = 0;
    while (CurrentLinkNumber == 1 && frames < 100) {
        Frame();
        ++frames;
    }
    EXPECT_EQ(CurrentLinkNumber, -1);
    // The bound is 18 and not 20 because the clock may already have been running during the three
    // frames stepped above.
    EXPECT_GE(frames, 18) << "zone 1's clock ran its 20 frames";
    EXPECT_EQ(PopupCount, popups + 1) << "zone 1's reward shown";
}

TEST_F(ZoneShapeTest, AZoneWithLimitZeroEndsTheFrameAfterItIsPassed) {
    // Rotation x of 0 is the time limit, and 0x0A in rotation y means zone 0 with reward 10.
    Task* z0 = Place(LinkZoneExec, {0, 0, 0}, {10, 10, 10}, 0, 0x0A, 1);
    Player(0, {0, 0, 0});
    const std::uint8_t popups = PopupCount;
    int frames = 0;
    // Waits for the very frame in which the zone is passed, because the next single frame has to
    // end the chain.
    while (CurrentLinkNumber != 0 && frames < 10) {
        Frame();
        ++frames;
    }
    ASSERT_EQ(CurrentLinkNumber, 0);
    Frame();
    EXPECT_EQ(CurrentLinkNumber, -1);
    EXPECT_EQ(z0->exec, TaskFree);
    EXPECT_EQ(PopupCount, popups + 1);
}

TEST_F(ZoneShapeTest, ARunningZoneKeepsItsClockFarAwayAndResetsTheChainWhenFreed) {
    SetStatus status{};
    status.rangeSq = 168100.0f;
    // A limit of 500 cannot run out in the few frames stepped here, so the chain's end at the
    // bottom can only come from freeing the zone.
    Task* z0 = Place(LinkZoneExec, {0, 0, 0}, {10, 10, 10}, 500, 0x00, 1);
    z0->setStatus = &status;
    Task* player = Player(0, {0, 0, 0});
    Frames(3);
    ASSERT_EQ(CurrentLinkNumber, 0);
    player->work->position = {5000, 0, 0};
    Frames(3);
    EXPECT_NE(z0->exec, TaskFree) << "mode 1 skips the range check";
    z0->setStatus = nullptr;
    // Freeing the zone resets the chain at once, without a frame. Otherwise the number would stay
    // at 0 with no zone left to count it down.
    TaskFree(z0);
    EXPECT_EQ(CurrentLinkNumber, -1);
}

// ---- Animal spots -------------------------------------------------------------------------------------

TEST_F(ZoneShapeTest, AnimalSpotOffersTheCallAndFreesOneAnimalForGood) {
    struct Case {
        const char* what;
        // Bit 0 picks the form: 0x51 is a box and 0x50 an ellipsoid.
        std::int32_t rz;
        KwVector at;
        // For (18, 8, 18) each part is below its half size, so the box holds it. The ellipsoid sum
        // is 0.81 + 0.64 + 0.81 = 2.26, above 1, so it is outside.
        bool inside;
    };
    // Half sizes (20, 10, 20): the box holds its corner region, the ellipsoid not.
    const Case cases[] = {
        {"box corner", 0x51, {18, 8, 18}, true},
        {"ellipsoid misses the corner", 0x50, {18, 8, 18}, false},
        {"ellipsoid centre", 0x50, {0, 0, 5}, true},
        {"outside the box", 0x51, {25, 0, 0}, false},
    };
    for (const Case& k : cases) {
        ResetWorld();
        SetStatus status{};
        status.rangeSq = 168100.0f;
        Task* spot = Place(AnimalSpotExec, {0, 0, 0}, {10, 0, 10}, 0, 0, k.rz);
        spot->setStatus = &status;
        Task* player = Player(0, {k.at.x, k.at.y, k.at.z});
        CharacterWork* cw = CharacterWorkOf(player);
        Frames(2);
        EXPECT_EQ(cw->actionIcon == AnimalSpotCode, k.inside) << k.what;
        // The test plays the player accepting the offer. It does so in the outside cases too,
        // where the spot must ignore a take it did not offer.
        cw->takenIcon = AnimalSpotCode;
        Frame();
        // The flag is kept in the placement's status and not in the spot, so it outlasts the task
        // and can stop a second spot placed with the same status.
        EXPECT_EQ((status.flags & SetStatusKeepRestart) != 0, k.inside) << k.what;
        EXPECT_EQ(spot->exec == TaskFree, k.inside) << k.what;
        // The status lives for one pass of the loop only, so the spot must not keep its address.
        spot->setStatus = nullptr;
        if (!k.inside) continue;
        // Placed again after a restart: it ends at once.
        Task* again = Place(AnimalSpotExec, {0, 0, 0}, {10, 0, 10}, 0, 0, k.rz);
        again->setStatus = &status;
        Frame();
        EXPECT_EQ(again->exec, TaskFree) << k.what;
        again->setStatus = nullptr;
    }
}

TEST_F(ZoneShapeTest, AnimalSpotOfZeroSizeHoldsNobody) {
    // A scale of -10 cancels the base of 10 and leaves half sizes of 0, so even a player exactly
    // at the centre is not inside.
    Task* spot = Place(AnimalSpotExec, {0, 0, 0}, {-10, -10, -10}, 0, 0, 0x51);
    Task* player = Player(0, {0, 0, 0});
    Frames(3);
    EXPECT_NE(CharacterWorkOf(player)->actionIcon, AnimalSpotCode);
    EXPECT_NE(spot->exec, TaskFree);
}

TEST_F(ZoneShapeTest, OnlyTheNearestPlayerIsOffered) {
    Place(AnimalSpotExec, {0, 0, 0}, {10, 10, 10}, 0, 0, 0x01);
    Task* near = Player(0, {1, 0, 0});
    // With half sizes of 20 this player is inside the box as well, so only the greater distance,
    // 15 against 1, keeps the offer away.
    Task* far = Player(1, {15, 0, 0});
    Frames(2);
    EXPECT_EQ(CharacterWorkOf(near)->actionIcon, AnimalSpotCode);
    EXPECT_NE(CharacterWorkOf(far)->actionIcon, AnimalSpotCode);
}

} // namespace
