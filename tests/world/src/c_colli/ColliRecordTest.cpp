// Collision records, registration lists and the shared contact steps.
#include "tests/support/WorldTestSupport.h"

namespace {

using namespace worldtest;

// Checks the building blocks of the collision system one call at a time, without running a pass.
// MakeObject gives each task a work record and a collision record; the tests then set fields of
// the record or its shapes by hand and call a single step, such as registering, recording a
// contact, exchanging damage or deciding who may move. Hand-set values have to come after creation
// or registration, because both reset part of the state. The last tests cover the plain geometry
// helpers, with results small enough to work out by hand.
class ColliRecordTest : public WorldTest {};

// The radius is the reach of the shape plus the distance of its centre from the owner, enlarged by
// one per cent: a sphere of radius 3 centred 4 up gives (3 + 4) * 1.01 = 7.07.
TEST_F(ColliRecordTest, RadiusCoversEveryShapeAndFallsBackFor25ForEmptyShapes) {
    struct Case {
        const char* what;
        CollisionShape shape;
        float radius;
    };
    // The reach depends on the form. Both cylinders use sqrt(3 * 3 + 4 * 4) = 5, and the 9 in the
    // oriented one does not count. The capsule adds its lengths, 2 + 3 + 4 = 9, and the box takes
    // its half diagonal, sqrt(4 + 9 + 36) = 7. The fallback of 25 is used as it stands, without
    // the one per cent.
    const Case cases[] = {
        {"sphere", Shape(ColliFormSphere, 3, 0, 0, {0, 4, 0}), 1.01f * 7},
        {"cylinder", Shape(ColliFormCylinder, 3, 4), 1.01f * 5},
        {"oriented cylinder", Shape(ColliFormOrientedCylinder, 3, 4, 9), 1.01f * 5},
        {"capsule a 2 b 3 at (0,4,0)", Shape(ColliFormCapsule, 2, 3, 0, {0, 4, 0}), 9.09f},
        {"box", Shape(ColliFormBox, 2, 3, 6), 1.01f * 7},
        {"all zero", Shape(ColliFormSphere, 0), 25.0f},
    };
    for (const Case& c : cases) {
        Task* t = MakeObject({}, {c.shape}, 4);
        EXPECT_NEAR(Rec(t)->radius, c.radius, 1e-4f) << c.what;
        TaskFree(t);
    }
}

TEST_F(ColliRecordTest, InitCopiesOrSharesAndSetsTheTargetFlagForKinds2_3_7) {
    for (int kind = 0; kind < ColliKindCount; ++kind) {
        const CollisionShape s = Shape(ColliFormSphere, 1);
        Task* t = MakeObject({}, {s}, kind);
        // These kinds become targets through creation alone; a record of another kind needs the
        // flag set by hand.
        const bool target = kind == 2 || kind == 3 || kind == 7;
        EXPECT_EQ((Rec(t)->flags & ColliRecTarget) != 0, target) << kind;
        EXPECT_TRUE(Rec(t)->flags & ColliRecOwnsShapes);
        EXPECT_EQ(Rec(t)->owner, t);
        EXPECT_EQ(ColliGetKind(t), kind);
        TaskFree(t);
    }
    // A shared table: disabling a shape of one object disables it for all of them.
    CollisionShape table[2] = {Shape(ColliFormSphere, 1), Shape(ColliFormSphere, 2)};
    // Created without shapes, so that ColliInitShared can attach the same table to both.
    Task* a = MakeObject({}, {}, 4);
    Task* b = MakeObject({}, {}, 4);
    ASSERT_EQ(ColliInitShared(a, table, 2, 4), 1);
    ASSERT_EQ(ColliInitShared(b, table, 2, 4), 1);
    EXPECT_FALSE(Rec(a)->flags & ColliRecOwnsShapes);
    // The flag is written into the table itself, so it shows through b's record and in the local
    // array alike.
    ASSERT_NE(ColliShapeDisable(a, 1), nullptr);
    EXPECT_TRUE(Rec(b)->shapes[1].flags & ColliShapeDisabled);
    EXPECT_TRUE(table[1].flags & ColliShapeDisabled);
    // Freeing a sharing record leaves the table alone.
    TaskFree(a);
    EXPECT_EQ(table[0].a, 1.0f);
    // Without a TaskWork there is no record.
    Task* bare = TaskCreate(2, EmptyFunc, "BARE");
    EXPECT_EQ(ColliInit(bare, table, 1, 4), 0);
    // The answer for a missing record is -1 because 0 is a valid kind.
    EXPECT_EQ(ColliGetKind(bare), -1);
    EXPECT_EQ(ColliGetKind(nullptr), -1);
}

TEST_F(ColliRecordTest, ShapeSettersRefuseIndicesAtOrAboveTheShapeCount) {
    Task* t = MakeObject({}, {Shape(ColliFormSphere, 1), Shape(ColliFormSphere, 2)}, 4);
    EXPECT_EQ(ColliShapeDisable(t, 2), nullptr);
    EXPECT_EQ(ColliShapeEnable(t, -1), nullptr);
    const KwVector c{1, 2, 3};
    // The record has two shapes, so index 2 is the first one refused and 5 lies well beyond.
    ColliShapeSetCentre(t, 5, &c);
    ColliShapeSetAttack(t, 2, 3);
    ColliShapeSetDefence(t, 2, 3);
    // In-range setters act on bits 0-1 and 2-3 only.
    Sh(t, 1)->attack = 0xF0;
    ColliShapeSetAttack(t, 1, 7);
    ColliShapeSetDefence(t, 1, 6);
    EXPECT_EQ(Sh(t, 1)->attack, 0xF0 | 0x3 | 0x8);
    ColliShapeSetCentre(t, 1, &c);
    ExpectVec(Sh(t, 1)->centre, 1, 2, 3);
    // The returned pointer leads to the live flags word of the shape, so the later
    // ColliShapeEnable can be seen through it.
    std::uint32_t* flags = ColliShapeDisable(t, 0);
    ASSERT_NE(flags, nullptr);
    EXPECT_EQ(*flags & ColliShapeDisabled, ColliShapeDisabled);
    ColliShapeEnable(t, 0);
    EXPECT_EQ(*flags & ColliShapeDisabled, 0u);
}

TEST_F(ColliRecordTest, RegisterResetsHitsAndOnly511Kind4RecordsFit) {
    Task* t = MakeObject({}, {Shape(ColliFormSphere, 1)}, 4);
    CollisionRecord* r = Rec(t);
    // Leaves the record as a busy pass might: three contacts, the low six flags set, a used first
    // entry and the damaged mark 0x10 in the attack byte.
    r->hitCount = 3;
    r->flags |= 0x3F;
    r->hits[0] = {0, 0, 3, t};
    Sh(t)->attack = 0x1F;
    EXPECT_EQ(ColliRegister(t), 1);
    EXPECT_EQ(r->hitCount, 0);
    EXPECT_EQ(r->flags & 0x3F, 0);
    EXPECT_EQ(r->hits[0].otherShape, -1);
    EXPECT_EQ(r->hits[0].other, nullptr);
    EXPECT_EQ(r->hits[0].flags & 3, 0);
    // Only the damaged mark 0x10 is dropped. Strength and defence in the low four bits are
    // settings of the shape and must survive from pass to pass.
    EXPECT_EQ(Sh(t)->attack, 0x0F);
    EXPECT_EQ(r->lastOther, nullptr);
    // Nothing stops a record from being entered repeatedly, which lets one task fill the list: the
    // first call plus these 510 make 511.
    for (int i = 1; i < 511; ++i) EXPECT_EQ(ColliRegister(t), 1);
    EXPECT_EQ(ColliRegister(t), 0) << "the 512th kind-4 registration";
    EXPECT_EQ(ColliListCount[4], 511);
    // With the list empty again, the refusals below can only come from the record or its owner and
    // not from a lack of room.
    ColliListsClear();
    // A dying owner and a kind above 9 are never entered.
    TaskMarkFree(t);
    EXPECT_EQ(ColliRegister(t), 0);
    Task* odd = MakeObject({}, {Shape(ColliFormSphere, 1)}, 10);
    EXPECT_EQ(ColliRegister(odd), 0);
    EXPECT_EQ(ColliRegister(nullptr), 0);
}

TEST_F(ColliRecordTest, ShapeWorldPositionFollowsTheFlagsAndRotationOrder) {
    Task* t = MakeObject({10, 20, 30}, {Shape(ColliFormSphere, 1, 0, 0, {0, 0, 5})}, 4);
    t->work->rotation[1] = 0x4000; // a quarter turn about y: +z goes to +x
    KwVector out;
    ColliShapeWorldPos(t->work, Sh(t), &out);
    ExpectVec(out, 15, 20, 30);
    // The flags are assigned as a whole, so one mode replaces the other. Without rotation the
    // centre is just added to the position: 30 + 5 = 35 along z.
    Sh(t)->flags = ColliShapeNoRotation;
    ColliShapeWorldPos(t->work, Sh(t), &out);
    ExpectVec(out, 10, 20, 35);
    // An absolute centre is already a world position, so neither the owner's position nor its
    // rotation enters.
    Sh(t)->flags = ColliShapeAbsolute;
    ColliShapeWorldPos(t->work, Sh(t), &out);
    ExpectVec(out, 0, 0, 5);
    ColliShapeWorldPos(t->work, 0, &out); // by index
    ExpectVec(out, 0, 0, 5);
    ColliShapeWorldPos(t->work, 1, &out); // no such shape: the owner's position
    ExpectVec(out, 10, 20, 30);
    // Y first then X (default) against X first then Y (flag 0x200).
    t->work->rotation[0] = 0x4000; // a quarter turn about x: +y goes to +z, +z to -y
    Sh(t)->flags = 0;
    ColliShapeWorldPos(t->work, Sh(t), &out); // Ry: (0,0,5)->(5,0,0); Rx leaves x
    ExpectVec(out, 15, 20, 30);
    Sh(t)->flags = ColliShapeAltRotation;
    ColliShapeWorldPos(t->work, Sh(t), &out); // Rx: (0,0,5)->(0,-5,0); Ry leaves y
    ExpectVec(out, 10, 15, 30);
}

TEST_F(ColliRecordTest, RecordHitFillsBothSidesUnlessSuppressedAndKeepsTheLastContactWhenFull) {
    Task* a = MakeObject({}, {Shape(ColliFormSphere, 1), Shape(ColliFormSphere, 1)}, 4);
    Task* b = MakeObject({}, {Shape(ColliFormSphere, 1), Shape(ColliFormSphere, 1, 0, 0, {}, 0, 0, 0x8)}, 0);
    ColliRecordHit(a, Sh(a, 1), b, Sh(b, 0));
    EXPECT_EQ(Rec(a)->hitCount, 1);
    // The calls pass shape pointers, while the contact stores indices: shape 1 of a met shape 0 of
    // b. In b's record the two are swapped.
    EXPECT_EQ(Rec(a)->hits[0].myShape, 1);
    EXPECT_EQ(Rec(a)->hits[0].otherShape, 0);
    EXPECT_EQ(Rec(a)->hits[0].other, b);
    EXPECT_EQ(Rec(b)->hits[0].myShape, 0);
    EXPECT_EQ(Rec(b)->hits[0].other, a);
    // The last contact names the other side's record, whereas an entry in hits names its task.
    EXPECT_EQ(Rec(b)->lastOther, Rec(a));
    // b's shape 1 has flag 0x8: its own record hears nothing, a still does.
    ColliRecordHit(a, Sh(a, 0), b, Sh(b, 1));
    EXPECT_EQ(Rec(a)->hitCount, 2);
    EXPECT_EQ(Rec(b)->hitCount, 1);
    // Both flags 0x8: neither record; standing marks nothing.
    Task* c = MakeObject({}, {Shape(ColliFormSphere, 1, 0, 0, {}, 0, 0, 0x8)}, 4);
    Task* d = MakeObject({}, {Shape(ColliFormSphere, 1, 0, 0, {}, 0, 0, 0x8)}, 4);
    ColliRecordHit(c, Sh(c), d, Sh(d));
    // No contact was recorded for this pair, so there is no newest entry that could be marked as
    // standing.
    ColliMarkStanding(c, Sh(c), d, Sh(d));
    EXPECT_EQ(Rec(c)->hitCount, 0);
    EXPECT_EQ(Rec(d)->hitCount, 0);
    EXPECT_FALSE(Rec(c)->flags & ColliRecTouched);
    // Sixteen contacts fill the record; the seventeenth still sets the last fields.
    for (int i = 2; i < 16; ++i) ColliRecordHit(a, Sh(a, 0), b, Sh(b, 0));
    EXPECT_EQ(Rec(a)->hitCount, 16);
    // The quiet flag on c's shape only silences c's own record, so a still takes note of the
    // contact. With its sixteen entries used up, a keeps just the last fields: c's record, its own
    // shape 1 and c's shape 0.
    ColliRecordHit(a, Sh(a, 1), c, Sh(c));
    EXPECT_EQ(Rec(a)->hitCount, 16);
    EXPECT_EQ(Rec(a)->lastOther, Rec(c));
    EXPECT_EQ(Rec(a)->lastMyShape, 1);
    EXPECT_EQ(Rec(a)->lastOtherShape, 0);
}

TEST_F(ColliRecordTest, MarkStandingMarksTheNewestContactOfBothRecords) {
    Task* low = MakeObject({}, {Shape(ColliFormCylinder, 1, 1)}, 4);
    Task* top = MakeObject({}, {Shape(ColliFormSphere, 1)}, 0);
    ColliRecordHit(top, Sh(top), low, Sh(low));
    // The lower object comes first and the one on top second. The contact has to be recorded
    // beforehand, because the call marks the newest entry of each record.
    ColliMarkStanding(low, Sh(low), top, Sh(top));
    // The value 1 means that the record's owner stands on the other, 2 that the other stands on
    // it.
    EXPECT_EQ(Rec(top)->hits[0].flags & 3, 1);
    EXPECT_EQ(Rec(low)->hits[0].flags & 3, 2);
}

TEST_F(ColliRecordTest, DamageNeedsDamageableShapeStrongerAttackAndTheKindsDamageBit) {
    struct Case {
        const char* what;
        std::uint8_t attack;   // attacker's attack byte
        std::uint8_t defence;  // victim's attack byte (defence in bits 2-3)
        std::uint32_t vflags;  // victim's shape flags
        int victimKind;
        bool damaged;
    };
    // One byte holds both sides of the rule: strength in bits 0-1, defence in bits 2-3, and the
    // upper three bits select which kinds can be hurt. Strength must exceed defence, so 3 beats 2
    // but 2 against 2 does nothing. The attacks with 0xE0 carry all three kind bits at full
    // strength, which shows that kinds 1, 6 and 8 are immune whatever the bits are.
    const Case cases[] = {
        {"strength 3 over defence 2, kind 3 bit", 0x40 | 3, 2 << 2, 0x400, 3, true},
        {"strength 2 against defence 2", 0x40 | 2, 2 << 2, 0x400, 3, false},
        {"not damageable", 0x40 | 3, 0, 0, 3, false},
        {"wrong damage bit for kind 3", 0x80 | 3, 0, 0x400, 3, false},
        {"kind 0 by 0x20", 0x20 | 1, 0, 0x400, 0, true},
        {"kind 9 by 0x20", 0x20 | 1, 0, 0x400, 9, true},
        {"kind 4 by 0x80", 0x80 | 1, 0, 0x400, 4, true},
        {"kind 1 never", 0xE0 | 3, 0, 0x400, 1, false},
        {"kind 6 never", 0xE0 | 3, 0, 0x400, 6, false},
        {"kind 8 never", 0xE0 | 3, 0, 0x400, 8, false},
    };
    for (const Case& c : cases) {
        Task* atk = MakeObject({}, {Shape(ColliFormSphere, 1, 0, 0, {}, 0, c.attack)}, 0);
        Task* vic = MakeObject({}, {Shape(ColliFormSphere, 1, 0, 0, {}, 0, c.defence, c.vflags)}, c.victimKind);
        ColliExchangeDamage(atk, Sh(atk), vic, Sh(vic));
        // Damage leaves three marks that must agree: the one behind ColliWasDamaged, bit 0x10 in
        // the attack byte of the shape that was hit, and flag 0x0004 in the victim's work record.
        EXPECT_EQ(ColliWasDamaged(vic), c.damaged ? 1 : 0) << c.what;
        EXPECT_EQ((Sh(vic)->attack & 0x10) != 0, c.damaged) << c.what;
        EXPECT_EQ((vic->work->flags & 0x0004) != 0, c.damaged) << c.what;
        // The exchange looks at both directions, but the victim's byte has no strength and no kind
        // bits, so the attacker stays unharmed.
        EXPECT_EQ(ColliWasDamaged(atk), 0) << c.what;
        TaskFree(atk);
        TaskFree(vic);
    }
}

TEST_F(ColliRecordTest, MayMoveFollowsTheKindBitsAndIgnoredPushers) {
    struct Case {
        const char* what;
        int selfKind;
        std::uint8_t selfMask;
        std::uint32_t selfFlags;
        int otherKind;
        std::uint8_t otherMask;
        std::uint32_t otherFlags;
        std::uint8_t otherAttack;
        bool moves;
    };
    // The mask is read from both sides. The pusher's low bits say whom it moves, and the upper
    // bits of the pushed shape say whose pushes it refuses, 0x40 standing for kinds 4 and 5. Kinds
    // 1 and 8 as pushers follow their own rule: the first is refused by the mask 0x01 although no
    // upper bit is set, the second is accepted even against 0xF0.
    const Case cases[] = {
        {"object pushes player", 0, 0, 0, 4, 0x01, 0, 0, true},
        {"pusher mask 0 moves nothing", 0, 0, 0, 4, 0x00, 0, 0, false},
        {"kind 1 is never moved", 1, 0, 0, 4, 0xFF, 0, 0, false},
        {"kind 8 moved by any nonzero mask", 8, 0, 0, 4, 0x02, 0, 0, true},
        {"kind-1 pusher refused by a nonzero mask", 4, 0x01, 0, 1, 0x04, 0, 0, false},
        {"kind-1 pusher with a zero mask", 4, 0x00, 0, 1, 0x04, 0, 0, true},
        {"kind-8 pusher never refused", 4, 0xF0, 0, 8, 0x04, 0, 0, true},
        {"ignores pushes of kinds 4/5", 0, 0x40, 0, 4, 0x01, 0, 0, false},
        {"solid markers, damaged pusher", 0, 0, 0x4000, 4, 0x01, 0x4000, 0x10, false},
        {"solid markers, undamaged pusher", 0, 0, 0x4000, 4, 0x01, 0x4000, 0, true},
    };
    for (const Case& c : cases) {
        Task* self = MakeObject({}, {Shape(ColliFormSphere, 1, 0, 0, {}, c.selfMask, 0, c.selfFlags)}, c.selfKind);
        Task* other = MakeObject({}, {Shape(ColliFormSphere, 1, 0, 0, {}, c.otherMask, 0, c.otherFlags)}, c.otherKind);
        Sh(other)->attack = c.otherAttack; // the damaged bit of this pass (creation resets it)
        EXPECT_EQ(ColliMayMove(Rec(self), Rec(other), Sh(self), Sh(other)), c.moves ? 1 : 0) << c.what;
        // Being touched is noted even when the answer is no; the moved flag goes along with the
        // answer 1. Asking therefore changes the record and is not a pure query.
        EXPECT_TRUE(Rec(self)->flags & ColliRecTouched) << c.what;
        EXPECT_EQ((Rec(self)->flags & ColliRecMoved) != 0, c.moves) << c.what;
        TaskFree(self);
        TaskFree(other);
    }
}

TEST_F(ColliRecordTest, NearestRectSideAndInsideRect) {
    struct Case {
        KwVector p;
        float ex, ez;
        int side;
    };
    // Sides are 0 for -x, 1 for +x, 2 for -z and 3 for +z, and the smallest distance to an edge
    // wins. From (-9, 0, 0) in a 10 x 2 rectangle the -x edge is 1 away and the z edges 2, giving
    // 0. At (-9, 0, -1) both distances are 1 and the z side wins the tie. A coordinate of 0 counts
    // as positive.
    const Case cases[] = {
        {{0, 0, 0}, 10, 2, 3},   {{0, 0, 0}, 2, 10, 1},  {{-9, 0, 0}, 10, 2, 0}, {{-9, 0, -1}, 10, 2, 2},
        {{9, 0, 0}, 10, 2, 1},   {{0, 0, -1.5f}, 10, 2, 2}, {{0, 0, -9}, 2, 10, 2}, {{-1.5f, 0, 0}, 2, 10, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ColliNearestRectSide(&c.p, c.ex, c.ez), c.side) << c.p.x << "," << c.p.z << " " << c.ex << "x" << c.ez;
    // A point exactly on the edge, x = 2 with a half size of 2, counts as outside.
    const KwVector edge{2, 0, 0}, inside{1.9f, 0, -0.9f};
    EXPECT_EQ(ColliInsideRect(&edge, 2, 1), 0);
    EXPECT_EQ(ColliInsideRect(&inside, 2, 1), 1);
}

TEST_F(ColliRecordTest, BodyCentreFollowsTheUpAxisAndCountsUnknownCodesAsUp) {
    const CollisionShape body = Shape(ColliFormBody, 1, 5);
    const KwVector origin{1, 2, 3};
    struct Case {
        int code;
        KwVector centre;
    };
    // The centre lies the body's half height of 5 from the origin along the up axis: code 0 is -x,
    // so x becomes 1 - 5 = -4. Even codes point in the negative direction and odd ones in the
    // positive, from x over y to z. Codes 6 and -1 are outside the range and act like 3.
    const Case cases[] = {{0, {-4, 2, 3}}, {1, {6, 2, 3}}, {2, {1, -3, 3}}, {3, {1, 7, 3}},
                          {4, {1, 2, -2}}, {5, {1, 2, 8}},  {6, {1, 7, 3}},  {-1, {1, 7, 3}}};
    for (const Case& c : cases) {
        CollisionUpAxis = c.code;
        // Filled with values that match no case, so an output left unwritten would be noticed.
        KwVector out{99, 99, 99};
        ColliBodyCentre(&origin, &body, &out);
        ExpectVec(out, c.centre.x, c.centre.y, c.centre.z);
    }
}

TEST_F(ColliRecordTest, ShapeAxisAndYawTurns) {
    Task* t = MakeObject({}, {Shape(ColliFormOrientedCylinder, 1, 1)}, 4);
    KwVector u;
    ColliShapeAxis(t->work, Sh(t), &u);
    ExpectVec(u, 0, 1, 0);
    Sh(t)->angZ = 0x4000; // +y turns toward -x about z
    ColliShapeAxis(t->work, Sh(t), &u);
    ExpectVec(u, -1, 0, 0);
    // The shape's own angles turn the axis first and the owner's rotation follows. The other order
    // would leave +y unchanged by the turn about y and end at -x.
    t->work->rotation[1] = 0x4000; // then the owner's quarter turn about y: -x goes to +z
    ColliShapeAxis(t->work, Sh(t), &u);
    ExpectVec(u, 0, 0, 1);
    Sh(t)->flags = ColliShapeNoRotation; // owner left out
    ColliShapeAxis(t->work, Sh(t), &u);
    ExpectVec(u, -1, 0, 0);
    const KwVector p{0, 0, 5}, base{0, 0, 0};
    KwVector out;
    ColliTurnY(0x4000, &p, &base, &out);
    ExpectVec(out, 5, 0, 0);
    // Undoes the turn above, with the same vector as input and output, so the helper must not
    // overwrite a coordinate it still has to read.
    ColliTurnYFrom(&base, 0x4000, &out, &out);
    ExpectVec(out, 0, 0, 5);
}

} // namespace
