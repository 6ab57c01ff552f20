// Collision records: creation, registration, reset, free and the shape setters.
#include "src/c_colli/ColliMathInternal.h"
#include "src/c_colli/Collision.h"
#include "src/main_gc/GameMemory.h"
#include "src/task/Task.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// Attaches a collision record to a task's work, keeps it current and queues the task in a per-kind
// list. Both creation calls go through one helper that fills the record, clears its hit state and
// derives a bounding radius; registration then appends the task to the list of its kind.
// Registration also clears the hits of the previous round, so results must be read before it runs
// again. Every other call finds the record through the task, so a task without one is ignored or
// answered with a null, zero or -1 result.
const char ColliRecordSource[] = "..\\..\\src\\c_colli.c";

Task* ColliListKind0[16];
Task* ColliListKind1[128];
Task* ColliListKind2[128];
Task* ColliListKind3[128];
Task* ColliListKind4[511];
Task* ColliListKind5[128];
Task* ColliListKind6[128];
Task* ColliListKind7[128];
Task* ColliListKind8[256];
Task* ColliListKind9[16];

// Null covers a missing task, missing work and a record not attached yet, so callers need a single
// test.
CollisionRecord* ColliRecordOf(Task* task) {
    return (task && task->work) ? task->work->collision : nullptr;
}

// With shapeCount 3, n from 0 to 2 gives a pointer into the live array, while -1 or 3 gives null.
CollisionShape* ColliShapeAt(Task* task, int n) {
    CollisionRecord* rec = ColliRecordOf(task);
    if (!rec || !rec->shapes || n < 0 || n >= rec->shapeCount) return nullptr;
    return &rec->shapes[n];
}

// Returns 0 and leaves the task unchanged on bad input or a failed allocation. With copy the
// record owns a clone of the shapes; without it the caller's array must outlive the record. An
// earlier record is replaced, not released, so ColliFree has to come first.
int ColliCreate(Task* task, CollisionShape* shapes, int count, int kind, bool copy) {
    // The upper limit is what the 16-bit shapeCount can hold; 65536 would be stored as 0.
    if (!task || !task->work || count < 0 || count > 0xFFFF) return 0;
    auto* rec = static_cast<CollisionRecord*>(MemCalloc(1, sizeof(CollisionRecord), ColliRecordSource, 60));
    if (!rec) return 0;
    CollisionShape* own = shapes;
    if (copy) {
        // At least one element is requested, so an empty set does not turn into a zero-size
        // allocation whose null result would look like a failure.
        own = static_cast<CollisionShape*>(
            MemCalloc(count > 0 ? count : 1, sizeof(CollisionShape), ColliRecordSource, 66));
        if (!own) {
            MemFree(rec, ColliRecordSource, 68);
            return 0;
        }
        if (count > 0 && shapes) std::memcpy(own, shapes, sizeof(CollisionShape) * count);
        rec->flags = ColliRecOwnsShapes;
    }
    // OR rather than assignment, because the ownership bit may already be set.
    if (kind == 2 || kind == 3 || kind == 7) rec->flags |= ColliRecTarget;
    rec->kind = static_cast<std::uint16_t>(kind);
    // A null source gives count 0 even when count was positive, so no loop walks shapes that were
    // never supplied.
    rec->shapeCount = static_cast<std::uint16_t>(shapes ? count : 0);
    rec->shapes = own;
    rec->owner = task;
    task->work->collision = rec;
    // Must follow the attachment above, since both calls look the record up through the task. The
    // zeroed memory is not yet an empty hit list: free slots are marked with -1.
    ColliResetHits(task);
    ColliCalcRadius(task);
    return 1;
}

} // namespace

Task** const ColliLists[ColliKindCount] = {ColliListKind0, ColliListKind1, ColliListKind2, ColliListKind3,
                                           ColliListKind4, ColliListKind5, ColliListKind6, ColliListKind7,
                                           ColliListKind8, ColliListKind9};
// Indexed by kind like ColliLists; each number must equal the length of that kind's array, as
// ColliRegister relies on it for its bounds.
const std::uint16_t ColliListCapacity[ColliKindCount] = {16, 128, 128, 128, 511, 128, 128, 128, 256, 16};
std::uint16_t ColliListCount[ColliKindCount] = {};
std::uint16_t ColliEnemyCountSaved[2] = {};

// The const_cast leads to no write: with copy set, the source is only read by memcpy.
int ColliInit(Task* task, const CollisionShape* shapes, int count, int kind) {
    return ColliCreate(task, const_cast<CollisionShape*>(shapes), count, kind, true);
}

// Resets and setters write straight into the caller's array, so tasks given the same array also
// share attack bits and flags.
int ColliInitShared(Task* task, CollisionShape* shapes, int count, int kind) {
    return ColliCreate(task, shapes, count, kind, false);
}

// Returns 1 only when the task was appended. Duplicates are not looked for: a second call adds a
// second entry. A full list still leaves the hits cleared, whereas a dying owner is turned away
// before the reset.
int ColliRegister(Task* task) {
    CollisionRecord* rec = ColliRecordOf(task);
    if (!rec) return 0;
    if (rec->owner && TaskIsDying(rec->owner)) return 0;
    ColliResetHits(task);
    if (rec->kind >= ColliKindCount) return 0;
    std::uint16_t& count = ColliListCount[rec->kind];
    // Kind 0 takes entries 0 to 15; with count at 16 the next task is refused and the count stays.
    if (count >= ColliListCapacity[rec->kind]) return 0;
    ColliLists[rec->kind][count++] = task;
    return 1;
}

void ColliResetHits(Task* task) {
    CollisionRecord* rec = ColliRecordOf(task);
    if (!rec) return;
    rec->hitCount = 0;
    // Only the low six bits are cleared, so 0x0143 becomes 0x0140 and the lasting properties above
    // them survive.
    rec->flags = static_cast<std::uint16_t>(rec->flags & ~0x003F);
    rec->lastMyShape = -1;
    rec->lastOtherShape = -1;
    rec->lastOther = nullptr;
    // Drops the struck mark set by ColliExchangeDamage but keeps the attack and defence levels in
    // bits 0 to 3.
    for (int i = 0; i < rec->shapeCount; ++i) rec->shapes[i].attack &= static_cast<std::uint8_t>(~0x10);
    for (CollisionHit& hit : rec->hits) {
        hit.myShape = -1;
        // ColliRecordOneSide takes -1 here as the sign of a free slot.
        hit.otherShape = -1;
        hit.flags = static_cast<std::uint16_t>(hit.flags & ~0x3);
        hit.other = nullptr;
    }
}

void ColliFree(Task* task) {
    CollisionRecord* rec = ColliRecordOf(task);
    if (!rec) return;
    // A shared array is left to its owner; only a cloned one is released.
    if ((rec->flags & ColliRecOwnsShapes) && rec->shapes) MemFree(rec->shapes, ColliRecordSource, 140);
    MemFree(rec, ColliRecordSource, 142);
    // Clearing the pointer makes later lookups yield null, so a repeated call returns early.
    task->work->collision = nullptr;
}

// Finds a radius around the owner's origin that reaches past each shape: centre distance plus the
// shape's own extent, largest wins. A sphere of radius 5 centred at (3, 4, 0) gives 5 + 5 = 10,
// stored as 10.1.
void ColliCalcRadius(Task* task) {
    CollisionRecord* rec = ColliRecordOf(task);
    if (!rec) return;
    float largest = 0.0f;
    for (int i = 0; i < rec->shapeCount; ++i) {
        const CollisionShape& s = rec->shapes[i];
        float extent;
        // The extent is the farthest point from the shape's centre. For a = 3 and b = 4 a cylinder
        // reaches its rim at 5, a capsule its tip at 7; the default takes the half diagonal of a
        // box.
        switch (s.form) {
        case ColliFormSphere: extent = s.a; break;
        case ColliFormCylinder:
        case ColliFormOrientedCylinder: extent = std::sqrt(s.a * s.a + s.b * s.b); break;
        case ColliFormCapsule: extent = s.a + s.b; break;
        default: extent = std::sqrt(s.a * s.a + s.b * s.b + s.c * s.c); break;
        }
        largest = std::max(largest, VecLength(s.centre) + extent);
    }
    // No shapes, or only tiny ones, fall back to 25; otherwise 1% is added as margin.
    rec->radius = largest < 0.1f ? 25.0f : 1.01f * largest;
}

// Holds until the next ColliCalcRadius, which overwrites it.
void ColliSetRadius(Task* task, float radius) {
    if (CollisionRecord* rec = ColliRecordOf(task)) rec->radius = radius;
}

void ColliShapeWorldPos(const TaskWork* work, const CollisionShape* shape, KwVector* out) {
    if (shape->flags & ColliShapeAbsolute) {
        *out = shape->centre;
        return;
    }
    const KwVector pos{work->position.x, work->position.y, work->position.z};
    if (shape->flags & ColliShapeNoRotation) {
        *out = VecAdd(pos, shape->centre);
        return;
    }
    KwMatrix m = kwIdentityMatrix();
    // Rotation order matters here and must stay the same as in ColliShapeAxis, or a shape's centre
    // and its axis would turn differently.
    if (shape->flags & ColliShapeAltRotation) {
        kwRotateMatrixY(&m, work->rotation[1]);
        kwRotateMatrixZ(&m, work->rotation[2]);
        kwRotateMatrixX(&m, work->rotation[0]);
    } else {
        kwRotateMatrixZ(&m, work->rotation[2]);
        kwRotateMatrixX(&m, work->rotation[0]);
        kwRotateMatrixY(&m, work->rotation[1]);
    }
    KwVector turned;
    kwTransformPoint(&m, &turned, &shape->centre, 1);
    *out = VecAdd(pos, turned);
}

// A bad index or missing record yields the owner's position; with null work, out is left
// untouched.
void ColliShapeWorldPos(const TaskWork* work, int n, KwVector* out) {
    const CollisionRecord* rec = work ? work->collision : nullptr;
    if (!rec || !rec->shapes || n < 0 || n >= rec->shapeCount) {
        if (work) *out = {work->position.x, work->position.y, work->position.z};
        return;
    }
    ColliShapeWorldPos(work, &rec->shapes[n], out);
}

// Returns the address of the live flags word, or null for a bad index.
std::uint32_t* ColliShapeEnable(Task* task, int n) {
    CollisionShape* s = ColliShapeAt(task, n);
    if (!s) return nullptr;
    s->flags &= ~std::uint32_t{ColliShapeDisabled};
    return &s->flags;
}

std::uint32_t* ColliShapeDisable(Task* task, int n) {
    CollisionShape* s = ColliShapeAt(task, n);
    if (!s) return nullptr;
    s->flags |= ColliShapeDisabled;
    return &s->flags;
}

// Bits 0 and 1 hold the attack level that ColliDamages compares with the victim's defence. Setting
// 3 on 0x24 gives 0x27.
void ColliShapeSetAttack(Task* task, int n, int value) {
    if (CollisionShape* s = ColliShapeAt(task, n)) s->attack = static_cast<std::uint8_t>((s->attack & ~0x03) | (value & 3));
}

// The defence level sits in bits 2 and 3: value 2 is stored as 0x08, and 5 is cut to 1.
void ColliShapeSetDefence(Task* task, int n, int value) {
    if (CollisionShape* s = ColliShapeAt(task, n))
        s->attack = static_cast<std::uint8_t>((s->attack & ~0x0C) | ((value & 3) << 2));
}

// The record's radius is not recomputed, so a centre moved outward needs ColliCalcRadius
// afterwards.
void ColliShapeSetCentre(Task* task, int n, const KwVector* centre) {
    CollisionShape* s = ColliShapeAt(task, n);
    if (s && centre) s->centre = *centre;
}

int ColliGetKind(Task* task) {
    CollisionRecord* rec = ColliRecordOf(task);
    return rec ? rec->kind : -1;
}

// The vector counts only while the side contact flag is set. A null out just asks the question,
// and on 0 out keeps its old value.
int ColliGetPushVector(const TaskWork* work, KwVector* out) {
    if (!work || !work->collision || !(work->collision->flags & ColliRecSideContact)) return 0;
    if (out) *out = work->collision->pushVector;
    return 1;
}
