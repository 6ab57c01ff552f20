// The collision pass: list pairs, target lists, the form dispatch and the queries.
#include "tests/support/WorldTestSupport.h"

namespace {

using namespace worldtest;

// Runs whole collision passes over small hand-placed scenes: objects are entered with
// ColliRegister, one ColliUpdate pairs them, and the contacts, target lists and enemy counts are
// then read back. The pass empties the registration lists, so a scene has to be registered again
// before a further pass can find contacts. Contacts stay in the records after the pass, which is
// what the query tests walk through. Two of those tests skip the pass and fill the records with
// ColliRecordHit, so that the order of the contacts is exactly known.
class ColliPassTest : public WorldTest {};

// In each case the two spheres have radius 2 and stand 1 apart, so they overlap and only the pair
// of kinds decides whether a contact appears.
TEST_F(ColliPassTest, OnlyTheFixedListPairsAreTested) {
    struct Case {
        int kindA, kindB;
        bool meet;
    };
    // Meeting its own kind is not a given: 0, 3, 5 and 9 do, while 1, 2, 4 and 8 do not. Some
    // pairs are written with the higher kind first, such as 1 with 0 and 9 with 7.
    const Case cases[] = {
        {0, 0, true},  {0, 2, true},  {0, 8, true},  {1, 0, true},  {1, 9, true},  {9, 9, true},  {9, 7, true},
        {3, 3, true},  {3, 5, true},  {4, 5, true},  {5, 5, true},  {4, 4, false}, {2, 3, false}, {2, 2, false},
        {1, 1, false}, {1, 6, false}, {6, 7, false}, {8, 4, false}, {8, 8, false}, {2, 4, false}, {6, 4, false},
    };
    for (const Case& c : cases) {
        Task* a = MakeObject({0, 0, 0}, {Shape(ColliFormSphere, 2)}, c.kindA);
        Task* b = MakeObject({1, 0, 0}, {Shape(ColliFormSphere, 2)}, c.kindB);
        ColliRegister(a);
        ColliRegister(b);
        ColliUpdate();
        EXPECT_EQ(ColliHitCount(a) > 0, c.meet) << c.kindA << " with " << c.kindB;
        EXPECT_EQ(ColliListCount[c.kindA], 0);
        TaskFree(a);
        TaskFree(b);
    }
}

TEST_F(ColliPassTest, PairsAreTestedInTheFixedOrder) {
    // An enemy touched by one record of each kind that meets kind 3: its contacts come in the
    // order of the pass (kind 0, kind 1, kind 9, kind 3 pairs, then kind 3 against 4 and 5),
    // whatever the order of registration.
    Task* enemy = MakeObject({0, 0, 0}, {Shape(ColliFormSphere, 3)}, 3);
    // The six neighbours sit 1 away from the enemy in different directions, well inside the reach
    // of 3 + 1, so each gives it one contact. Neighbours may touch each other too, which does not
    // matter because only the enemy's record is read.
    Task* garden = MakeObject({0, 1, 0}, {Shape(ColliFormSphere, 1)}, 5);
    Task* object = MakeObject({1, 0, 0}, {Shape(ColliFormSphere, 1)}, 4);
    Task* enemy2 = MakeObject({0, 0, 1}, {Shape(ColliFormSphere, 1)}, 3);
    Task* pet = MakeObject({-1, 0, 0}, {Shape(ColliFormSphere, 1)}, 9);
    Task* area = MakeObject({0, 0, -1}, {Shape(ColliFormSphere, 1)}, 1);
    Task* player = MakeObject({0, -1, 0}, {Shape(ColliFormSphere, 1)}, 0);
    // Registered in exactly the reverse of the expected contact order, with the enemy last, so a
    // pass that followed registration order would fail the check below.
    for (Task* t : {garden, object, enemy2, pet, area, player, enemy}) ColliRegister(t);
    ColliUpdate();
    std::vector<Task*> order;
    for (int i = 0; i < ColliHitCount(enemy); ++i) order.push_back(ColliGetHit(enemy, i)->other);
    EXPECT_EQ(order, (std::vector<Task*>{player, area, pet, enemy2, object, garden}));
}

TEST_F(ColliPassTest, DispatchIsNotSymmetric) {
    // A sphere in kind 0 against a body in kind 4: form 0 against form 7 has no test.
    Task* player = MakeObject({0, 0, 0}, {Shape(ColliFormSphere, 2)}, 0);
    // The shapes overlap in both halves of the test, so the missing contact here comes from the
    // choice of form test and not from distance.
    Task* obj = MakeObject({1, 0, 0}, {Shape(ColliFormBody, 2, 1, 1, {0, 1, 0})}, 4);
    ColliRegister(player);
    ColliRegister(obj);
    ColliUpdate();
    EXPECT_EQ(ColliHitCount(player), 0);
    TaskFree(player);
    TaskFree(obj);
    // The body in kind 0, the sphere in kind 4: tested.
    player = MakeObject({0, 0, 0}, {Shape(ColliFormBody, 2, 1, 1, {0, 1, 0})}, 0);
    obj = MakeObject({1, 0, 0}, {Shape(ColliFormSphere, 2)}, 4);
    ColliRegister(player);
    ColliRegister(obj);
    ColliUpdate();
    EXPECT_EQ(ColliHitCount(player), 1);
    EXPECT_EQ(ColliGetObjectHitTask(player), obj);
}

// The pair is a kind 0 sphere overlapping a kind 4 sphere. A flag on either one of the two shapes
// is enough to drop it.
TEST_F(ColliPassTest, ShapeIgnoreFlagsAndDisabledShapesSkipPairs) {
    struct Case {
        const char* what;
        std::uint32_t playerFlags, objectFlags;
        bool meet;
    };
    // The ignore bits are read against the kind of the other record: 0x100000 on the player covers
    // kind 4 and drops the pair, 0x200000 covers kinds 6 and 7 and so changes nothing here.
    const Case cases[] = {
        {"plain", 0, 0, true},
        {"object ignores kind 0", 0, 0x40000, false},
        {"player ignores kinds 4 and 5", 0x100000, 0, false},
        {"player ignores kinds 6 and 7 only", 0x200000, 0, true},
        {"object shape disabled", 0, ColliShapeDisabled, false},
    };
    for (const Case& c : cases) {
        Task* p = MakeObject({0, 0, 0}, {Shape(ColliFormSphere, 2, 0, 0, {}, 0, 0, c.playerFlags)}, 0);
        Task* o = MakeObject({1, 0, 0}, {Shape(ColliFormSphere, 2, 0, 0, {}, 0, 0, c.objectFlags)}, 4);
        ColliRegister(p);
        ColliRegister(o);
        ColliUpdate();
        EXPECT_EQ(ColliHitCount(p) > 0, c.meet) << c.what;
        TaskFree(p);
        TaskFree(o);
    }
}

TEST_F(ColliPassTest, TargetListsTakeNearbyTargetsWhateverTheBoundingSpheres) {
    Task* p1 = MakeObject({0, 0, 0}, {Shape(ColliFormSphere, 1)}, 0);
    EXPECT_TRUE(odytest::MakePlayerOf(p1, 0));
    // The two enemies bracket the range limit: the one at distance 99 is taken with a squared
    // distance of 99 * 99 = 9801, the one at exactly 100 is not.
    Task* enemyNear = MakeObject({99, 0, 0}, {Shape(ColliFormSphere, 1)}, 3);
    Task* enemyFar = MakeObject({0, 100, 0}, {Shape(ColliFormSphere, 1)}, 3);
    Task* ring = MakeObject({0, 0, 50}, {Shape(ColliFormSphere, 1)}, 6);
    // Class 17 sends a target to the ring list instead of the general one.
    ring->work->objectClass = 17;
    Rec(ring)->flags |= ColliRecTarget; // rings set the target flag themselves
    Task* plain = MakeObject({0, 0, 10}, {Shape(ColliFormSphere, 1)}, 4); // no target flag
    Task* other = MakeObject({5, 0, 0}, {Shape(ColliFormSphere, 1)}, 0); // a kind-0 record of no player
    for (Task* t : {p1, enemyNear, enemyFar, ring, plain, other}) ColliRegister(t);
    ColliUpdate();
    // The first index is the player number. Only the near enemy may be here: the far one is out of
    // range, the ring has its own list and the plain object lacks the target flag.
    ASSERT_EQ(ColliTargetGeneralCount[0], 1);
    EXPECT_EQ(ColliTargetGeneral[0][0].work, enemyNear->work);
    EXPECT_FLOAT_EQ(ColliTargetGeneral[0][0].distSq, 9801.0f);
    // The entry behind the last target has a null work pointer, so a reader can stop there without
    // the count.
    EXPECT_EQ(ColliTargetGeneral[0][1].work, nullptr);
    ASSERT_EQ(ColliTargetRingCount[0], 1);
    EXPECT_EQ(ColliTargetRing[0][0].work, ring->work);
    EXPECT_EQ(ColliTargetGeneralCount[1], 0);
    EXPECT_EQ(ColliHitCount(enemyNear), 0) << "bounding spheres far apart";
    // The next pass starts the lists again.
    ColliUpdate();
    // Nothing was registered again, so the second pass finds no candidates, and both the count and
    // the first entry must be reset rather than left from the pass before.
    EXPECT_EQ(ColliTargetGeneralCount[0], 0);
    EXPECT_EQ(ColliTargetGeneral[0][0].work, nullptr);
}

TEST_F(ColliPassTest, AFullTargetListTakesNoMore) {
    Task* p1 = MakeObject({0, 0, 0}, {Shape(ColliFormSphere, 1)}, 0);
    EXPECT_TRUE(odytest::MakePlayerOf(p1, 0));
    ColliRegister(p1);
    // Kind 6 and 7 lists hold 128 each: 256 rings fill the ring target list exactly;
    // a 257th (a kind-9 record of the ring class, tested after them) finds it full.
    for (int i = 0; i < 128; ++i) {
        // At distance 50 the rings are in target range of the player but far from touching it.
        Task* r = MakeObject({0, 50, 0}, {Shape(ColliFormSphere, 1)}, 6);
        r->work->objectClass = 17;
        Rec(r)->flags |= ColliRecTarget;
        ColliRegister(r);
    }
    for (int i = 0; i < 128; ++i) {
        Task* r = MakeObject({0, 50, 0}, {Shape(ColliFormSphere, 1)}, 7); // scattered rings: target flag
        r->work->objectClass = 17;
        ColliRegister(r);
    }
    Task* extra = MakeObject({0, 60, 0}, {Shape(ColliFormSphere, 1)}, 9);
    extra->work->objectClass = 17;
    Rec(extra)->flags |= ColliRecTarget;
    ColliRegister(extra);
    ColliUpdate();
    EXPECT_EQ(ColliTargetRingCount[0], 256);
    // Even a full list keeps its null entry at the end, so the array needs room for one entry more
    // than the 256 targets.
    EXPECT_EQ(ColliTargetRing[0][256].work, nullptr);
    // The refused ring does not spill over into the general list.
    EXPECT_EQ(ColliTargetGeneralCount[0], 0);
}

// The iterating queries share one cursor, which remembers the task, the query and the place
// reached. A call continues only if task and query are the same as in the call before.
TEST_F(ColliPassTest, IteratingQueriesWalkTheContactsAndRestartForAnotherTaskOrQuery) {
    Task* obj = MakeObject({0, 0, 0}, {Shape(ColliFormSphere, 3)}, 4);
    Task* p1 = MakeObject({1, 0, 0}, {Shape(ColliFormSphere, 1)}, 0);
    Task* p2 = MakeObject({-1, 0, 0}, {Shape(ColliFormSphere, 1)}, 0);
    Task* enemy = MakeObject({0, 0, 1}, {Shape(ColliFormSphere, 1)}, 3);
    for (Task* t : {obj, p1, p2, enemy}) ColliRegister(t);
    ColliUpdate();
    // Entries 0 and 1 are the players in registration order. The enemy is entry 2, because pairs
    // with kind 0 are tested before those with kind 3.
    ASSERT_EQ(ColliHitCount(obj), 3);
    EXPECT_EQ(ColliGetPlayerHitTask(obj), p1);
    EXPECT_EQ(ColliGetPlayerHitTask(obj), p2);
    EXPECT_EQ(ColliGetPlayerHitTask(obj), nullptr);
    // A finished walk stays finished: repeating the same query gives null again and does not wrap
    // round to p1.
    EXPECT_EQ(ColliGetPlayerHitTask(obj), nullptr);
    // Another query restarts at entry 0.
    EXPECT_EQ(ColliGetPlayerHitTask(obj), nullptr);
    EXPECT_EQ(ColliGetEnemyHitTask(obj), enemy);
    EXPECT_EQ(ColliGetPlayerHitTask(obj), p1);
    // A query for another task in between makes the next call start again.
    EXPECT_EQ(ColliGetObjectHitTask(p1), obj);
    EXPECT_EQ(ColliGetPlayerHitTask(obj), p1);
    EXPECT_EQ(ColliWasHit(obj), 1);
    EXPECT_EQ(ColliGetHit(obj, 2)->other, enemy);
    // Three ways to miss: 3 is just past the contacts in use, 16 is past what a record can hold,
    // and -1 is below the first entry.
    EXPECT_EQ(ColliGetHit(obj, 3), nullptr);
    EXPECT_EQ(ColliGetHit(obj, 16), nullptr);
    EXPECT_EQ(ColliGetHit(obj, -1), nullptr);
    // A contact whose other task has gone is skipped.
    TaskFree(p1);
    // The last query stopped at entry 0, so without the reset the walk would go on at entry 1 and
    // find p2 without ever passing the dead contact.
    ColliHitCursorReset();
    EXPECT_EQ(ColliGetPlayerHitTask(obj), p2);
    EXPECT_EQ(ColliHitCount(nullptr), 0);
    EXPECT_EQ(ColliFindPlayerHit(nullptr), nullptr);
}

TEST_F(ColliPassTest, CodeShapeAndStandingQueries) {
    Task* obj = MakeObject({0, 0, 0}, {Shape(ColliFormSphere, 3), Shape(ColliFormSphere, 3)}, 4);
    CollisionShape coded = Shape(ColliFormSphere, 1);
    coded.code = 146;
    Task* a = MakeObject({1, 0, 0}, {coded}, 0);
    Task* b = MakeObject({0, 0, 1}, {coded}, 0);
    // The contact on shape 1 is recorded before the one on shape 0, so the first entry overall (a)
    // differs from the first entry on shape 0 (b). That tells the search by shape apart from the
    // plain one.
    ColliRecordHit(obj, Sh(obj, 1), a, Sh(a));
    ColliRecordHit(obj, Sh(obj, 0), b, Sh(b));
    EXPECT_EQ(ColliFindHitByCode(obj, 146)->other, a);
    EXPECT_EQ(ColliFindHitByCode(obj, 146)->other, a) << "always the first";
    EXPECT_EQ(ColliFindHitByCode(obj, 7), nullptr);
    EXPECT_EQ(ColliFindHitOnShapeByCode(obj, 0, 146)->other, b);
    EXPECT_EQ(ColliFindPlayerHitOnShape(obj, 1)->other, a);
    EXPECT_EQ(ColliFindStandHit(a), nullptr) << "needs record flag 0x0008";
    // A standing contact needs two marks: the flag on the record and the value 1 in the low two
    // bits of the contact itself.
    Rec(a)->flags |= ColliRecStandsOn;
    Rec(a)->hits[0].flags |= 1;
    EXPECT_EQ(ColliFindStandHit(a)->other, obj);
    // Only a's side was marked. The matching contact in obj's record would need its own mark, the
    // value 2.
    EXPECT_EQ(ColliFindStoodOnHit(obj), nullptr);
}

TEST_F(ColliPassTest, NearestContactAheadWithin45Degrees) {
    Task* me = MakeObject({0, 0, 0}, {Shape(ColliFormSphere, 1)}, 9);
    Task* ahead = MakeObject({0, 0, 5}, {Shape(ColliFormSphere, 1)}, 9);
    Task* aheadFar = MakeObject({1, 0, 8}, {Shape(ColliFormSphere, 1)}, 9);
    Task* behind = MakeObject({0, 0, -2}, {Shape(ColliFormSphere, 1)}, 9);
    Task* notPet = MakeObject({0, 0, 1}, {Shape(ColliFormSphere, 1)}, 4);
    // The farther candidate is recorded first, so taking the first match would give the wrong
    // answer. The kind 4 object at distance 1 is nearest of all but has the wrong kind.
    for (Task* t : {aheadFar, behind, ahead, notPet}) ColliRecordHit(me, Sh(me), t, Sh(t));
    EXPECT_EQ(ColliFindNearestKind9Ahead(me, 0), ahead);
    // A half turn looks along -z, where the object at distance 2 is the only one inside the 45
    // degrees.
    EXPECT_EQ(ColliFindNearestKind9Ahead(me, 0x8000), behind);
    EXPECT_EQ(ColliFindNearestKind9Ahead(me, 0x4000), nullptr); // +x: nobody within 45 degrees
    EXPECT_EQ(ColliFindNearestCodeAhead(me, 0), nullptr);
}

TEST_F(ColliPassTest, PassClearsTheListsAndKeepsTheEnemyCounts) {
    Task* e1 = MakeObject({0, 0, 0}, {Shape(ColliFormSphere, 1)}, 2);
    Task* e2 = MakeObject({50, 0, 0}, {Shape(ColliFormSphere, 1)}, 3);
    Task* e3 = MakeObject({90, 0, 0}, {Shape(ColliFormSphere, 1)}, 3);
    for (Task* t : {e1, e2, e3}) ColliRegister(t);
    ColliUpdate();
    // Index 0 counts kind 2 and index 1 counts kind 3; another index gives -1. The counts are read
    // after the pass has emptied the lists they came from.
    EXPECT_EQ(ColliEnemyCountLast(0), 1);
    EXPECT_EQ(ColliEnemyCountLast(1), 2);
    EXPECT_EQ(ColliEnemyCountLast(2), -1);
    for (int k = 0; k < ColliKindCount; ++k) EXPECT_EQ(ColliListCount[k], 0);
    // A task freed after registering takes no part (its work record is gone).
    Task* p = MakeObject({0, 0, 0}, {Shape(ColliFormSphere, 2)}, 0);
    ColliRegister(p);
    ColliRegister(e1);
    // Freed while its record is still in the list. The two spheres share the same centre and kinds
    // 0 and 2 do meet, so only the missing work record keeps p without a contact.
    TaskFree(e1);
    ColliUpdate();
    EXPECT_EQ(ColliHitCount(p), 0);
    // A stage start empties everything and sets the up axis to +y.
    CollisionUpAxis = 2;
    // No pass follows this registration, so the list can only be emptied by the stage start.
    ColliRegister(p);
    ColliStageInit();
    EXPECT_EQ(ColliListCount[0], 0);
    EXPECT_EQ(CollisionUpAxis, 3);
}

} // namespace
