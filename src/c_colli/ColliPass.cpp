// The collision pass, the players' target lists and the contact queries.
#include "src/c_colli/ColliInternal.h"
#include "src/c_colli/Collision.h"
#include "src/player/Player.h"

#include <cmath>
#include <initializer_list>

// Runs the collision pass over the per-kind task lists and answers questions about the contacts
// recorded on each task. ColliUpdate empties the target lists, walks chosen pairs of kinds, and
// for each pair notes lock-on targets, compares bounding radii and sends shape pairs to their
// test. It then clears the lists, so tasks must register again before the next pass. The queries
// read the hit slots of a task's record, and many share one cursor, so repeated calls step through
// the matches.
ColliTarget ColliTargetGeneral[2][ColliTargetGeneralCapacity + 1];
ColliTarget ColliTargetRing[2][ColliTargetRingCapacity + 1];
std::uint16_t ColliTargetGeneralCount[2];
std::uint16_t ColliTargetRingCount[2];

namespace {

// Indexed by a task's kind: the flag bits which, on the other task's shape, make the pair skip
// that shape. A 0 ignores nothing, as for kinds 1 and 8.
const std::uint32_t ColliPassShapeIgnore[ColliKindCount] = {0x40000,  0,        0x80000,  0x80000,  0x100000,
                                                            0x100000, 0x200000, 0x200000, 0,        0x400000};

// The iteration cursor of the queries.
enum ColliQuery : int {
    ColliQueryNone = -1,
    ColliQueryPlayer = 1,
    ColliQueryKind1,
    ColliQueryEnemy,
    ColliQueryObject,
    ColliQueryPlayerOnShape,
    ColliQueryShapeCode,
    ColliQueryStand,
    ColliQueryStoodOn,
};
// Remembers which task and query ran last and the slot reached. There is one cursor for all tasks,
// so a query of another type or on another task starts over at slot 0.
struct ColliCursor {
    Task* task;
    int query;
    int index;
    int code;
};
ColliCursor ColliHitCursor{nullptr, ColliQueryNone, -1, -1};

CollisionRecord* ColliPassRecord(Task* task) { return (task && task->work) ? task->work->collision : nullptr; }

// Keeps the list ended by a null work pointer. The arrays have one element more than the capacity,
// so the end mark fits even when the list is full; further targets are dropped.
void ColliTargetAppend(ColliTarget* list, std::uint16_t& count, int capacity, TaskWork* work, float distSq) {
    if (count >= capacity) return;
    list[count].work = work;
    list[count].distSq = distSq;
    ++count;
    list[count].work = nullptr;
}

// Looks at a as the player and b as the target, not the other way round. The limit is on the
// squared distance, so targets under 100 units count.
void ColliTargetRule(Task* a, Task* b, float d2) {
    CollisionRecord* ra = a->work->collision;
    CollisionRecord* rb = b->work->collision;
    if (ra->kind != 0 || !(rb->flags & ColliRecTarget) || !(d2 < 10000.0f)) return;
    for (int p = 0; p < 2; ++p) {
        TaskWork* pw = PlayerTaskWorks[p];
        if (!pw || pw != a->work) continue;
        // Class 17 goes to the ring list, everything else to the general list, so neither can use
        // up the other's slots.
        if (b->work->objectClass == 17)
            ColliTargetAppend(ColliTargetRing[p], ColliTargetRingCount[p], ColliTargetRingCapacity, b->work, d2);
        else
            ColliTargetAppend(ColliTargetGeneral[p], ColliTargetGeneralCount[p], ColliTargetGeneralCapacity, b->work,
                              d2);
    }
}

// Radii are compared first to spare the shape tests. With radii 80 and 10 the reach is 90, and the
// shapes are tested when the squared distance is below 8100.
void ColliTestTaskPair(Task* a, Task* b) {
    CollisionRecord* ra = ColliPassRecord(a);
    CollisionRecord* rb = ColliPassRecord(b);
    // A task freed after it registered has lost its work record; it takes no part.
    if (!ra || !rb) return;
    const float dx = a->work->position.x - b->work->position.x;
    const float dy = a->work->position.y - b->work->position.y;
    const float dz = a->work->position.z - b->work->position.z;
    const float d2 = dx * dx + dy * dy + dz * dz;
    const float reach = ra->radius + rb->radius;
    const float s = reach * reach;
    // Must come before the reach test: a target can be up to 100 units away while the two radii do
    // not meet.
    ColliTargetRule(a, b, d2);
    if (!(s > d2)) return;
    // The kind is checked against the table size, so an unlisted kind ignores nothing instead of
    // reading past the table.
    const std::uint32_t ignoreForA = ra->kind < ColliKindCount ? ColliPassShapeIgnore[ra->kind] : 0;
    const std::uint32_t ignoreForB = rb->kind < ColliKindCount ? ColliPassShapeIgnore[rb->kind] : 0;
    for (int i = 0; i < ra->shapeCount; ++i) {
        for (int j = 0; j < rb->shapeCount; ++j) {
            // The tests may move, free nothing, but re-read the records each time.
            CollisionRecord* ra2 = ColliPassRecord(a);
            CollisionRecord* rb2 = ColliPassRecord(b);
            if (!ra2 || !rb2) return;
            CollisionShape* sa = &ra2->shapes[i];
            CollisionShape* sb = &rb2->shapes[j];
            // The masks cross over: a's kind decides which of b's shapes are skipped, and the next
            // line does the reverse.
            if (sb->flags & ignoreForA) continue;
            if (sa->flags & ignoreForB) continue;
            if ((sa->flags | sb->flags) & ColliShapeDisabled) continue;
            ColliDispatchShapes(a, sa, b, sb);
        }
    }
}

// j starts after i, so a task is not paired with itself and no two list positions meet twice.
void ColliTestListPairs(int kind) {
    const int n = ColliListCount[kind];
    for (int i = 0; i < n; ++i)
        for (int j = i + 1; j < n; ++j) ColliTestTaskPair(ColliLists[kind][i], ColliLists[kind][j]);
}

// Tasks from kindA are passed as the first side, which matters to the target rule and to the shape
// dispatch.
void ColliTestListAgainst(int kindA, std::initializer_list<int> kindsB) {
    for (int i = 0; i < ColliListCount[kindA]; ++i) {
        Task* a = ColliLists[kindA][i];
        for (int kindB : kindsB)
            for (int j = 0; j < ColliListCount[kindB]; ++j) ColliTestTaskPair(a, ColliLists[kindB][j]);
    }
}

// Resetting the counts and the first end mark is enough; older entries behind it are overwritten
// as the lists refill.
void ColliTargetListsEmpty() {
    for (int p = 0; p < 2; ++p) {
        ColliTargetGeneral[p][0].work = nullptr;
        ColliTargetRing[p][0].work = nullptr;
        ColliTargetGeneralCount[p] = 0;
        ColliTargetRingCount[p] = 0;
    }
}

// One step of an iterating query: the next entry from the cursor on that `match` accepts.
template <class Match>
CollisionHit* ColliIterate(Task* task, int query, Match match) {
    // The slot after the last match is where the next call begins. With matches in slots 0 and 2,
    // the first call returns slot 0, the second starts at 1 and returns slot 2, and the third
    // starts at 3.
    CollisionRecord* rec = ColliPassRecord(task);
    if (!rec) return nullptr;
    int start = 0;
    if (ColliHitCursor.task == task && ColliHitCursor.query == query) {
        start = ColliHitCursor.index + 1;
    } else {
        ColliHitCursor.task = task;
        ColliHitCursor.query = query;
    }
    // Keeps the stored index from growing past the slot count when a caller goes on asking after
    // the end.
    if (start > ColliHitSlots) start = ColliHitSlots;
    ColliHitCursor.index = start;
    for (int i = start; i < ColliHitSlots; ++i) {
        CollisionHit& hit = rec->hits[i];
        // An otherShape of -1 marks the end of the used slots.
        if (hit.otherShape == -1) return nullptr;
        Task* other = hit.other;
        // The other task may have lost its work since the contact was recorded; such a slot is
        // passed over and the search goes on.
        if (!other || !other->work || !other->work->collision) continue;
        if (match(hit, *other->work->collision)) {
            ColliHitCursor.index = i;
            return &hit;
        }
    }
    return nullptr;
}

bool ColliKindIs(const CollisionRecord& r, int a, int b) { return r.kind == a || r.kind == b; }

// Returns -1 when the recorded shape number does not fit the other task's present shapes, which
// avoids reading outside its array.
int ColliOtherCode(const CollisionHit& hit, const CollisionRecord& other) {
    if (hit.otherShape < 0 || hit.otherShape >= other.shapeCount) return -1;
    return other.shapes[hit.otherShape].code;
}

// Searches the contacts recorded on the task, not all tasks. On equal distances the earlier slot
// wins, and null means that none was accepted within the angle.
template <class Accept>
Task* ColliNearestAhead(Task* task, Angle angle, Accept accept) {
    CollisionRecord* rec = ColliPassRecord(task);
    if (!rec) return nullptr;
    const KwVector me = colli::Pos(task->work);
    Task* best = nullptr;
    float bestDist = 1000000.0f;
    for (const CollisionHit& hit : rec->hits) {
        Task* other = hit.other;
        if (!other) break;
        if (!other->work || !other->work->collision || !accept(hit, *other->work->collision)) continue;
        const KwVector there = colli::Pos(other->work);
        // x is passed before z, so a heading of 0 points along +z, as in the yaw angles.
        const double heading = std::atan2(static_cast<double>(there.x - me.x), static_cast<double>(there.z - me.z));
        const int h = static_cast<int>(heading * kKwAnglePerRadian);
        // The 16-bit wrap gives the shortest difference across zero: heading 100 against angle
        // 65436 gives 200, not -65336.
        const int diff = static_cast<std::int16_t>(static_cast<std::uint16_t>(h - angle));
        // 8192 is an eighth of a turn, so the accepted sector reaches 45 degrees to either side.
        if (diff > 8192 || diff < -8192) continue;
        const float dist = colmath::PointDistance(there, me);
        if (dist < bestDist) {
            bestDist = dist;
            best = other;
        }
    }
    return best;
}

} // namespace

void ColliHitCursorReset() { ColliHitCursor = {nullptr, ColliQueryNone, -1, -1}; }

// The counts of kinds 2 and 3 are saved before the zeroing, because ColliEnemyCountLast reports
// them after the pass. Task pointers stay in the lists, but a count of 0 hides them.
void ColliListsClear() {
    ColliEnemyCountSaved[0] = ColliListCount[2];
    ColliEnemyCountSaved[1] = ColliListCount[3];
    for (std::uint16_t& count : ColliListCount) count = 0;
}

// Zeroes the lists directly instead of calling ColliListsClear, which would save the old counts
// again.
void ColliStageInit() {
    ColliHitCursorReset();
    ColliTargetListsEmpty();
    for (std::uint16_t& count : ColliListCount) count = 0;
    // The last pass's enemies belong to the stage before: nothing reads them now.
    ColliEnemyCountSaved[0] = ColliEnemyCountSaved[1] = 0;
    CollisionUpAxis = 3;
}

// The order of the calls is the order in which contacts are resolved, and the tests can move
// tasks, so later pairs see the moved positions.
void ColliUpdate() {
    ColliHitCursorReset();
    ColliTargetListsEmpty();
    // The tests build their rotations in matrices of their own; the stack is left as it is.
    ColliTestListPairs(0);
    // Kind 1 is absent here because the next line tests it against kind 0; listing it in both
    // would test those pairs twice.
    ColliTestListAgainst(0, {2, 3, 4, 5, 6, 7, 8, 9});
    ColliTestListAgainst(1, {0, 2, 3, 4, 5, 9});
    ColliTestListPairs(9);
    // Kind 8 is left out here as well, so it meets nothing but kind 0.
    ColliTestListAgainst(9, {2, 3, 4, 5, 6, 7});
    ColliTestListPairs(3);
    ColliTestListAgainst(3, {4, 5});
    ColliTestListAgainst(4, {5});
    ColliTestListPairs(5);
    // Comes last: the lists are needed until here, and registrations for the next pass must start
    // from empty lists.
    ColliListsClear();
}

// Chooses the test by the two forms. Slope, aligned box, wall and capsule have no case as the
// first shape, and a segment none as the second, so the order of the pair decides whether a test
// runs. Combinations without a case do nothing.
void ColliDispatchShapes(Task* a, CollisionShape* sa, Task* b, CollisionShape* sb) {
    switch (sa->form) {
    case ColliFormSphere:
        switch (sb->form) {
        case ColliFormSphere: ColliTestSphereSphere(a, sa, b, sb); break;
        case ColliFormCylinder: ColliTestSphereCylinder(a, sa, b, sb); break;
        case ColliFormOrientedCylinder: ColliTestSphereOrientedCylinder(a, sa, b, sb); break;
        case ColliFormBox: ColliTestSphereBox(a, sa, b, sb); break;
        case ColliFormCapsule: ColliTestSphereCapsule(a, sa, b, sb); break;
        default: break;
        }
        break;
    case ColliFormCylinder:
        switch (sb->form) {
        // The test takes the sphere first, so both tasks and shapes are swapped together; the
        // oriented cylinder and the box below do the same.
        case ColliFormSphere: ColliTestSphereCylinder(b, sb, a, sa); break;
        case ColliFormCylinder: ColliTestCylinderCylinder(a, sa, b, sb); break;
        case ColliFormBox: ColliTestCylinderBox(a, sa, b, sb); break;
        default: break;
        }
        break;
    case ColliFormOrientedCylinder:
        if (sb->form == ColliFormSphere) ColliTestSphereOrientedCylinder(b, sb, a, sa);
        break;
    case ColliFormBox:
        if (sb->form == ColliFormSphere) ColliTestSphereBox(b, sb, a, sa);
        break;
    case ColliFormBody:
        switch (sb->form) {
        case ColliFormSphere: ColliTestSphereSphere(a, sa, b, sb); break;
        case ColliFormCylinder:
            // Bit 0 of the cylinder's solidMask picks the body test; without it the body is
            // treated as a sphere.
            if (sb->solidMask & 0x01)
                ColliTestBodyCylinder(a, sa, b, sb);
            else
                ColliTestSphereCylinder(a, sa, b, sb);
            break;
        case ColliFormOrientedCylinder: ColliTestBodyOrientedCylinder(a, sa, b, sb); break;
        case ColliFormBox: ColliTestBodyBox(a, sa, b, sb); break;
        case ColliFormSlope: ColliTestBodySlope(a, sa, b, sb); break;
        case ColliFormAlignedBox: ColliTestBodyAlignedBox(a, sa, b, sb); break;
        case ColliFormCapsule: ColliTestSphereCapsule(a, sa, b, sb); break;
        case ColliFormBody: ColliTestBodyBody(a, sa, b, sb); break;
        case ColliFormWall: ColliTestBodyWall(a, sa, b, sb); break;
        default: break;
        }
        break;
    case ColliFormSegment:
        if (sb->form == ColliFormSphere || sb->form == ColliFormBody) ColliTestSegment(a, sa, b, sb);
        break;
    default: break;
    }
}

// A task without work or a collision record counts as having no hits.
int ColliHitCount(Task* task) {
    CollisionRecord* rec = ColliPassRecord(task);
    return rec ? rec->hitCount : 0;
}

int ColliWasHit(Task* task) {
    CollisionRecord* rec = ColliPassRecord(task);
    return (rec && (rec->flags & ColliRecTouched)) ? 1 : 0;
}

int ColliWasDamaged(Task* task) {
    CollisionRecord* rec = ColliPassRecord(task);
    return (rec && (rec->flags & ColliRecDamaged)) ? 1 : 0;
}

// Each call moves on to the next contact with a kind-0 task and returns null when none is left, so
// it can drive a loop.
CollisionHit* ColliFindPlayerHit(Task* task) {
    return ColliIterate(task, ColliQueryPlayer, [](const CollisionHit&, const CollisionRecord& o) { return o.kind == 0; });
}
// Advances the same cursor as ColliFindPlayerHit. With two player contacts, calling that function
// first and then this one yields the task of the second contact.
Task* ColliGetPlayerHitTask(Task* task) {
    CollisionHit* hit = ColliFindPlayerHit(task);
    return hit ? hit->other : nullptr;
}

CollisionHit* ColliFindKind1Hit(Task* task) {
    return ColliIterate(task, ColliQueryKind1, [](const CollisionHit&, const CollisionRecord& o) { return o.kind == 1; });
}
Task* ColliGetKind1HitTask(Task* task) {
    CollisionHit* hit = ColliFindKind1Hit(task);
    return hit ? hit->other : nullptr;
}

// Kinds 2 and 3 both count as enemies here, the same two whose counts are saved after the pass.
CollisionHit* ColliFindEnemyHit(Task* task) {
    return ColliIterate(task, ColliQueryEnemy,
                        [](const CollisionHit&, const CollisionRecord& o) { return ColliKindIs(o, 2, 3); });
}
Task* ColliGetEnemyHitTask(Task* task) {
    CollisionHit* hit = ColliFindEnemyHit(task);
    return hit ? hit->other : nullptr;
}

CollisionHit* ColliFindObjectHit(Task* task) {
    return ColliIterate(task, ColliQueryObject,
                        [](const CollisionHit&, const CollisionRecord& o) { return ColliKindIs(o, 4, 5); });
}
Task* ColliGetObjectHitTask(Task* task) {
    CollisionHit* hit = ColliFindObjectHit(task);
    return hit ? hit->other : nullptr;
}

// n is a shape index on the queried task itself, not on the player.
CollisionHit* ColliFindPlayerHitOnShape(Task* task, int n) {
    return ColliIterate(task, ColliQueryPlayerOnShape,
                        [n](const CollisionHit& h, const CollisionRecord& o) { return h.myShape == n && o.kind == 0; });
}

CollisionHit* ColliFindHitOnShapeByCode(Task* task, int n, int code) {
    return ColliIterate(task, ColliQueryShapeCode, [n, code](const CollisionHit& h, const CollisionRecord& o) {
        return h.myShape == n && ColliOtherCode(h, o) == code;
    });
}

// Uses no cursor: it scans from slot 0 and returns the first match, so repeated calls give the
// same hit and leave a running iteration undisturbed.
CollisionHit* ColliFindHitByCode(Task* task, int code) {
    CollisionRecord* rec = ColliPassRecord(task);
    if (!rec || !(rec->flags & ColliRecTouched)) return nullptr;
    for (CollisionHit& hit : rec->hits) {
        if (hit.otherShape == -1) return nullptr;
        Task* other = hit.other;
        if (!other || !other->work || !other->work->collision) continue;
        if (ColliOtherCode(hit, *other->work->collision) == code) return &hit;
    }
    return nullptr;
}

// The record flag is checked before the iteration, so a task standing on nothing returns early
// without moving the cursor. Bit 0 of the hit flags marks the standing contacts;
// ColliFindStoodOnHit uses bit 1.
CollisionHit* ColliFindStandHit(Task* task) {
    CollisionRecord* rec = ColliPassRecord(task);
    if (!rec || !(rec->flags & ColliRecStandsOn)) return nullptr;
    return ColliIterate(task, ColliQueryStand, [](const CollisionHit& h, const CollisionRecord&) { return (h.flags & 1) != 0; });
}

CollisionHit* ColliFindStoodOnHit(Task* task) {
    CollisionRecord* rec = ColliPassRecord(task);
    if (!rec || !(rec->flags & ColliRecStoodOn)) return nullptr;
    return ColliIterate(task, ColliQueryStoodOn,
                        [](const CollisionHit& h, const CollisionRecord&) { return (h.flags & 2) != 0; });
}

// Direct access by slot number; out-of-range numbers and slots without another task give null.
CollisionHit* ColliGetHit(Task* task, int n) {
    CollisionRecord* rec = ColliPassRecord(task);
    if (!rec || n < 0 || n >= ColliHitSlots || !rec->hits[n].other) return nullptr;
    return &rec->hits[n];
}

Task* ColliFindNearestKind9Ahead(Task* task, Angle angle) {
    return ColliNearestAhead(task, angle, [](const CollisionHit&, const CollisionRecord& o) { return o.kind == 9; });
}

Task* ColliFindNearestCodeAhead(Task* task, Angle angle) {
    return ColliNearestAhead(task, angle,
                             [](const CollisionHit& h, const CollisionRecord& o) { return ColliOtherCode(h, o) == 146; });
}

// 0 reads the saved count of kind 2 and 1 that of kind 3, as they stood when the lists were last
// cleared; -1 answers an unknown index.
int ColliEnemyCountLast(int which) {
    if (which == 0) return ColliEnemyCountSaved[0];
    if (which == 1) return ColliEnemyCountSaved[1];
    return -1;
}
