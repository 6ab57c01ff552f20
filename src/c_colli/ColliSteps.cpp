// The contact steps every shape-pair test shares and the small geometry helpers.
#include "src/c_colli/ColliInternal.h"
#include "src/c_colli/Collision.h"
#include "src/player/Player.h"

namespace {

// Per-kind tables: the kind bit a pusher's solid mask must share, the pusher
// bits a moved shape may refuse, and the bit an attacker needs to damage.
const std::uint8_t ColliKindBit[ColliKindCount] = {0x01, 0x00, 0x02, 0x02, 0x04, 0x04, 0x08, 0x08, 0xFF, 0x01};
// Indexed by the pusher's kind and tested against the moved shape's solidMask. The 0x00 for kind 8
// means such a pusher cannot be refused this way.
const std::uint8_t ColliIgnoredPusherBits[ColliKindCount] = {0x10, 0xFF, 0x20, 0x20, 0x40,
                                                             0x40, 0x80, 0x80, 0x00, 0x10};
// Indexed by the victim's kind; with 0x00, as for kinds 1, 6, 7 and 8, no attacker bit can match
// and no damage is dealt.
const std::uint8_t ColliDamageBit[ColliKindCount] = {0x20, 0x00, 0x40, 0x40, 0x80, 0x80, 0x00, 0x00, 0x00, 0x20};

// Pointer subtraction, so the shape must lie in this record's own array.
int ColliShapeIndex(const CollisionRecord* rec, const CollisionShape* shape) {
    return static_cast<int>(shape - rec->shapes);
}

// Fills the first free slot. When none is free the hit is not stored or counted, but the touched
// flag and the last-contact fields still take it, so those describe the newest contact.
void ColliRecordOneSide(CollisionRecord* rec, int mine, Task* otherTask, CollisionRecord* otherRec, int others) {
    rec->flags |= ColliRecTouched;
    for (CollisionHit& hit : rec->hits) {
        if (hit.otherShape != -1) continue;
        ++rec->hitCount;
        hit.myShape = static_cast<std::int8_t>(mine);
        hit.otherShape = static_cast<std::int8_t>(others);
        hit.other = otherTask;
        break;
    }
    rec->lastOther = otherRec;
    rec->lastOtherShape = static_cast<std::int16_t>(others);
    rec->lastMyShape = static_cast<std::int16_t>(mine);
}

// Damage needs a damageable victim, an attack level above the defence level and the damage bit for
// the victim's kind. Attack 0x22 against defence bits 0x04 on kind 0 passes: 2 > 1 and bit 0x20 is
// present. Equal levels do nothing.
bool ColliDamages(const CollisionShape& victim, const CollisionRecord& victimRec, const CollisionShape& attacker) {
    if (!(victim.flags & ColliShapeDamageable)) return false;
    if ((attacker.attack & 3) <= ((victim.attack >> 2) & 3)) return false;
    // An unknown kind is read as 1, whose table entry is 0, so it takes no damage.
    const int kind = victimRec.kind < ColliKindCount ? victimRec.kind : 1;
    return (attacker.attack & ColliDamageBit[kind]) != 0;
}

} // namespace

// Each side is recorded on its own terms: a shape can keep the hit from its own record or from its
// partner's. Both tasks must have a record, as neither pointer is tested.
void ColliRecordHit(Task* t1, CollisionShape* s1, Task* t2, CollisionShape* s2) {
    CollisionRecord* r1 = t1->work->collision;
    CollisionRecord* r2 = t2->work->collision;
    const int i1 = ColliShapeIndex(r1, s1);
    const int i2 = ColliShapeIndex(r2, s2);
    if (!(s1->flags & ColliShapeNoReportSelf) && !(s2->flags & ColliShapeNoReportOther))
        ColliRecordOneSide(r1, i1, t2, r2, i2);
    if (!(s2->flags & ColliShapeNoReportSelf) && !(s1->flags & ColliShapeNoReportOther))
        ColliRecordOneSide(r2, i2, t1, r1, i1);
}

void ColliExchangeDamage(Task* t1, CollisionShape* s1, Task* t2, CollisionShape* s2) {
    CollisionRecord* r1 = t1->work->collision;
    CollisionRecord* r2 = t2->work->collision;
    // Both directions are judged on the values from before either.
    const bool hurt2 = ColliDamages(*s2, *r2, *s1);
    const bool hurt1 = ColliDamages(*s1, *r1, *s2);
    if (hurt2) {
        r2->flags |= ColliRecDamaged;
        // The mark stays until ColliResetHits; ColliMayMove reads it, so damage has to be
        // exchanged before movement is asked about.
        s2->attack |= 0x10;
        t2->work->flags |= 0x0004;
    }
    if (hurt1) {
        r1->flags |= ColliRecDamaged;
        s1->attack |= 0x10;
        t1->work->flags |= 0x0004;
    }
}

// Decides whether other may push self, for one direction only; callers ask again with the
// arguments swapped for the other owner. It also writes flags: touched is set even on refusal,
// moved only on consent.
int ColliMayMove(CollisionRecord* self, CollisionRecord* other, const CollisionShape* selfShape,
                 const CollisionShape* otherShape) {
    self->flags |= ColliRecTouched;
    // Kind 1 stands in for an unknown kind, and its kind bit of 0 means the owner is never moved.
    const int selfKind = self->kind < ColliKindCount ? self->kind : 1;
    const int otherKind = other->kind < ColliKindCount ? other->kind : 1;
    // A kind 2 owner, for example, is pushed only by a shape whose solidMask contains 0x02.
    if (!(otherShape->solidMask & ColliKindBit[selfKind])) return 0;
    // Between two marked shapes, one that has just been struck no longer pushes.
    if ((selfShape->flags & ColliShapeSolidMarker) && (otherShape->flags & ColliShapeSolidMarker) &&
        (otherShape->attack & 0x10))
        return 0;
    // The moved shape may opt out: bit 0x10 in its solidMask refuses pushers of kinds 0 and 9.
    if (selfShape->solidMask & ColliIgnoredPusherBits[otherKind]) return 0;
    self->flags |= ColliRecMoved;
    return 1;
}

// Call it right after ColliRecordHit for the same pair, because it looks only at the newest stored
// hit of each record. An upper record without hits ends the whole call, so the lower one is not
// marked either.
void ColliMarkStanding(Task* low, CollisionShape* lowShape, Task* top, CollisionShape* topShape) {
    CollisionRecord* rtop = top->work->collision;
    CollisionRecord* rlow = low->work->collision;
    if (rtop->hitCount < 1) return;
    const int iTop = ColliShapeIndex(rtop, topShape);
    const int iLow = ColliShapeIndex(rlow, lowShape);
    if (!(topShape->flags & ColliShapeNoReportSelf) && !(lowShape->flags & ColliShapeNoReportOther) &&
        rtop->hitCount <= ColliHitSlots) {
        CollisionHit& hit = rtop->hits[rtop->hitCount - 1];
        // With full slots the pair may not have been stored; comparing task and both indexes keeps
        // the mark off an unrelated contact. The upper side gets 0x1, the lower 0x2.
        if (hit.other == low && hit.myShape == iTop && hit.otherShape == iLow) hit.flags |= 0x1;
    }
    if (rlow->hitCount >= 1 && rlow->hitCount <= ColliHitSlots && !(topShape->flags & ColliShapeNoReportOther) &&
        !(lowShape->flags & ColliShapeNoReportSelf)) {
        CollisionHit& hit = rlow->hits[rlow->hitCount - 1];
        if (hit.other == top && hit.myShape == iLow && hit.otherShape == iTop) hit.flags |= 0x2;
    }
}

// The owner's position is the body's foot, so the centre lies b further along the up axis: y 10
// with b 8 gives 18 when +y is up.
void ColliBodyCentre(const KwVector* position, const CollisionShape* shape, KwVector* out) {
    KwVector c = *position;
    const float b = shape->b;
    switch (CollisionUpAxis) {
    case 0: c.x -= b; break;
    case 1: c.x += b; break;
    case 2: c.y -= b; break;
    case 4: c.z -= b; break;
    case 5: c.z += b; break;
    default: c.y += b; break; // +y, also for a code that names no axis
    }
    *out = c;
}

// Turns the unit y vector by the owner's rotation and the shape's own angles, giving the direction
// from the middle of the shape toward its e1 end in the axis tests.
void ColliShapeAxis(const TaskWork* work, const CollisionShape* shape, KwVector* out) {
    KwMatrix m = kwIdentityMatrix();
    // Shapes fixed in the world or exempt from owner rotation use their own angles alone.
    const bool withOwner = !(shape->flags & (ColliShapeAbsolute | ColliShapeNoRotation));
    if (shape->flags & ColliShapeAltRotation) {
        if (withOwner) {
            kwRotateMatrixY(&m, work->rotation[1]);
            kwRotateMatrixZ(&m, work->rotation[2]);
            kwRotateMatrixX(&m, work->rotation[0]);
        }
        kwRotateMatrixY(&m, shape->angY);
        kwRotateMatrixZ(&m, shape->angZ);
        kwRotateMatrixX(&m, shape->angX);
    } else {
        if (withOwner) {
            kwRotateMatrixZ(&m, work->rotation[2]);
            kwRotateMatrixX(&m, work->rotation[0]);
            kwRotateMatrixY(&m, work->rotation[1]);
        }
        kwRotateMatrixZ(&m, shape->angZ);
        kwRotateMatrixX(&m, shape->angX);
        kwRotateMatrixY(&m, shape->angY);
    }
    const KwVector up{0.0f, 1.0f, 0.0f};
    kwTransformPoint(&m, out, &up, 1);
}

// Strict comparisons: with ex = 5, x = 5 counts as outside.
int ColliInsideRect(const KwVector* p, float ex, float ez) {
    return (-ex < p->x && p->x < ex && -ez < p->z && p->z < ez) ? 1 : 0;
}

// Returns 0 for -x, 1 for +x, 2 for -z and 3 for +z. The sides across the longer dimension are
// tested first. With ex 10, ez 4 and p at (9, 1) the distance to +x is 1 against 3 to +z, so the
// result is 1.
int ColliNearestRectSide(const KwVector* p, float ex, float ez) {
    const float dxm = p->x + ex;
    const float dxp = ex - p->x;
    const float dzm = p->z + ez;
    const float dzp = ez - p->z;
    if (ez < ex) {
        if (dxm < dzp && dxm < dzm) return 0;
        if (dxp < dzp && dxp < dzm) return 1;
        // Neither x side is strictly nearer, so a z side is taken by sign; ties end here too.
        return p->z < 0.0f ? 2 : 3;
    }
    if (dzm < dxp && dzm < dxm) return 2;
    if (dzp < dxp && dzp < dxm) return 3;
    return p->x < 0.0f ? 0 : 1;
}

// Brings a world point into a frame centred on base; ColliTurnYFrom with the same angle takes it
// back.
void ColliTurnY(Angle angle, const KwVector* p, const KwVector* base, KwVector* out) {
    *out = colmath::RotateY(angle, VecSub(*p, *base));
}

void ColliTurnYFrom(const KwVector* base, Angle angle, const KwVector* v, KwVector* out) {
    *out = VecAdd(*base, colmath::RotateY(-angle, *v));
}

// Only kind 0 tasks with player history have a real earlier position. All others get the current
// one, so path tests see no motion for them.
void ColliPrevPosition(Task* task, KwVector* out) {
    CollisionRecord* rec = task->work ? task->work->collision : nullptr;
    if (rec && rec->kind == 0) {
        const int p = PlayerIndexOfTask(task);
        if (p >= 0 && PlayerTaskWorks[p] && PlayerGetHistory(p, 1, out, nullptr)) return;
    }
    *out = task->work ? colli::Pos(task->work) : KwVector{};
}

// Has an effect for kind 0 players only. It writes history entry 0, while ColliPrevPosition reads
// entry 1.
void ColliSetPrevPosition(Task* task, const KwVector* position) {
    CollisionRecord* rec = task->work ? task->work->collision : nullptr;
    if (!rec || rec->kind != 0) return;
    const int p = PlayerIndexOfTask(task);
    if (p >= 0) PlayerSetHistoryPosition(p, position, 0);
}

namespace colli {

// Bit 0x0010 goes to the lower owner and 0x0020 to the upper, whichever comes first. The first
// owner is marked only if it is kind 0 and ColliGetObjectHitTask finds a task for it.
void StandingFlags(const Side& first, const Side& second, bool firstUpper) {
    second.w->flags |= firstUpper ? 0x0010 : 0x0020;
    if (first.r->kind == 0 && ColliGetObjectHitTask(first.t)) first.w->flags |= firstUpper ? 0x0020 : 0x0010;
}

// For a player task without a parent the push is stored, replacing any earlier one, and the
// position stays as it is; other owners move at once.
void PlayerPushRoute(const Side& side, const KwVector& push) {
    const int p = PlayerIndexOfTask(side.t);
    if (p >= 0 && !side.t->parent) {
        if (KwVector* stored = PlayerCollisionPush(p)) *stored = push;
        return;
    }
    AddPos(side.w, push);
}

// Adds the owner's yaw to the shape's. With ownerOptional, shapes fixed in the world or exempt
// from rotation keep their own angle only.
Angle ShapeYaw(const Side& side, bool ownerOptional) {
    if (ownerOptional && (side.s->flags & (ColliShapeAbsolute | ColliShapeNoRotation))) return side.s->angY;
    return side.s->angY + side.w->rotation[1];
}

} // namespace colli
