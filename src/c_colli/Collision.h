#pragma once
// Object collision and gravity, as other subsystems see them: the collision
// records, the pass and the contact queries; gravity and the simple object
// physics. Main thread only.
#include "graphics/kw/KwMatrix.h"

#include <cstdint>

// Object collision: records, shapes, registration lists, the per-update pass,
// the players' target lists and the contact queries.
//
// An object creates its record once (ColliInit / ColliInitShared), reads the
// contacts of the last pass through the queries, then calls ColliRegister in
// its exec every update it wants to collide. After task levels 0..5 the frame
// calls ColliUpdate, which tests the lists in a fixed order and empties them.
// The stage start calls ColliStageInit; TaskFree calls ColliFree.

struct Task;
struct TaskWork;

// One shape of a record; object files keep static tables of them.
struct CollisionShape {
    std::uint8_t code;      // attribute code other objects look contacts up by
    std::uint8_t form;      // ColliForm...
    std::uint8_t solidMask; // low nibble: kind groups it may move; high: groups whose pushes it ignores
    std::uint8_t attack;    // bits 0-1 strength, 2-3 defence, 4 damaged last pass, 5-7 groups it damages
    std::uint32_t flags;    // ColliShape... flags
    KwVector centre;        // offset in the owner's frame (see the flags)
    float a, b, c;          // extents (radius / half sizes / foot radius, by form)
    std::uint32_t reserved;
    std::int32_t angX, angY, angZ;
};
static_assert(sizeof(CollisionShape) == 48, "a shape is 48 bytes");

enum : std::uint8_t {
    ColliFormSphere = 0,
    ColliFormCylinder = 1,
    ColliFormOrientedCylinder = 2,
    ColliFormBox = 3,
    ColliFormSlope = 4,
    ColliFormAlignedBox = 5,
    ColliFormCapsule = 6,
    ColliFormBody = 7,
    ColliFormSegment = 8,
    ColliFormWall = 9,
};

// Shape flags.
enum : std::uint32_t {
    ColliShapeNoReportOther = 0x4,
    ColliShapeNoReportSelf = 0x8,
    ColliShapeDisabled = 0x10,
    ColliShapeAbsolute = 0x20,
    ColliShapeAltRotation = 0x200,
    ColliShapeDamageable = 0x400,
    ColliShapeSolidMarker = 0x4000,
    ColliShapeNoRotation = 0x8000,
    ColliShapeKeepPath = 0x10000, // box sides: snap along the previous path point
    ColliShapeHasPrevious = 0x40000000u,
};

// One contact as the record that holds it sees it.
struct CollisionHit {
    std::int8_t myShape;    // -1 when free
    std::int8_t otherShape; // -1 marks a free entry; searches stop there
    std::uint16_t flags;    // bit 0: this record stands on the other; bit 1: the other stands on it
    Task* other;
};

constexpr int ColliHitSlots = 16;
constexpr int ColliKindCount = 10;

struct CollisionRecord {
    std::uint16_t kind;
    std::int16_t hitCount;
    std::uint16_t flags;      // ColliRec... flags
    std::uint16_t shapeCount;
    float radius;
    CollisionShape* shapes;
    CollisionHit hits[ColliHitSlots];
    KwVector pushVector;
    Task* owner;
    std::int16_t lastMyShape;
    std::int16_t lastOtherShape;
    CollisionRecord* lastOther;
};

// Record flags (bits 0..5 cleared by every registration).
enum : std::uint16_t {
    ColliRecTouched = 0x0001,
    ColliRecStoodOn = 0x0002,
    ColliRecSideContact = 0x0004,
    ColliRecStandsOn = 0x0008,
    ColliRecMoved = 0x0010,
    ColliRecDamaged = 0x0020,
    ColliRecTarget = 0x0040,
    ColliRecOwnsShapes = 0x8000,
};

// ---- Records (the forms that take a task return their empty value without a
// TaskWork or record; a shape index at or above the shape count is refused) ----
int ColliInit(Task* task, const CollisionShape* shapes, int count, int kind);
int ColliInitShared(Task* task, CollisionShape* shapes, int count, int kind);
int ColliRegister(Task* task);
void ColliResetHits(Task* task);
void ColliFree(Task* task);
void ColliCalcRadius(Task* task);
void ColliSetRadius(Task* task, float radius);
void ColliShapeWorldPos(const TaskWork* work, const CollisionShape* shape, KwVector* out);
// The same for shape n of the work record's collision record (callers that name a shape by
// its index); without that shape, the work record's position.
void ColliShapeWorldPos(const TaskWork* work, int n, KwVector* out);
// Pointer to the shape's flags, or null for a missing record or shape.
std::uint32_t* ColliShapeEnable(Task* task, int n);
std::uint32_t* ColliShapeDisable(Task* task, int n);
void ColliShapeSetAttack(Task* task, int n, int value);
void ColliShapeSetDefence(Task* task, int n, int value);
void ColliShapeSetCentre(Task* task, int n, const KwVector* centre);
int ColliGetKind(Task* task);
int ColliGetPushVector(const TaskWork* work, KwVector* out);

// ---- Registration lists -------------------------------------------------------
extern Task** const ColliLists[ColliKindCount];
extern const std::uint16_t ColliListCapacity[ColliKindCount];
extern std::uint16_t ColliListCount[ColliKindCount];
// Registrations of kinds 2 and 3 in the last pass.
extern std::uint16_t ColliEnemyCountSaved[2];

// ---- Target lists of players 1 and 2 ---------------------------------------------
struct ColliTarget {
    TaskWork* work; // null terminates the list
    float distSq;
};
constexpr int ColliTargetGeneralCapacity = 912;
constexpr int ColliTargetRingCapacity = 256;
extern ColliTarget ColliTargetGeneral[2][ColliTargetGeneralCapacity + 1];
extern ColliTarget ColliTargetRing[2][ColliTargetRingCapacity + 1];
extern std::uint16_t ColliTargetGeneralCount[2];
extern std::uint16_t ColliTargetRingCount[2];

// ---- The pass ----------------------------------------------------------------------
// Stage start: cursor reset, target and registration lists emptied, up axis +y.
void ColliStageInit();
// Once per logic update, after task levels 0..5.
void ColliUpdate();
void ColliListsClear();
void ColliHitCursorReset();

// ---- Queries ---------------------------------------------------------------------
int ColliHitCount(Task* task);
int ColliWasHit(Task* task);
int ColliWasDamaged(Task* task);
CollisionHit* ColliFindPlayerHit(Task* task);
// 1 when the record has a hit of the last pass from player `player`'s body or
// one of its parts or attack objects, else 0 (also for a null record).
int ColliTouchedByPlayer(CollisionRecord* record, int player);
Task* ColliGetPlayerHitTask(Task* task);
CollisionHit* ColliFindKind1Hit(Task* task);
Task* ColliGetKind1HitTask(Task* task);
CollisionHit* ColliFindEnemyHit(Task* task);
Task* ColliGetEnemyHitTask(Task* task);
CollisionHit* ColliFindObjectHit(Task* task);
Task* ColliGetObjectHitTask(Task* task);
CollisionHit* ColliFindPlayerHitOnShape(Task* task, int n);
CollisionHit* ColliFindHitOnShapeByCode(Task* task, int n, int code);
CollisionHit* ColliFindHitByCode(Task* task, int code);
CollisionHit* ColliFindStandHit(Task* task);
CollisionHit* ColliFindStoodOnHit(Task* task);
CollisionHit* ColliGetHit(Task* task, int n);
Task* ColliFindNearestKind9Ahead(Task* task, Angle angle);
Task* ColliFindNearestCodeAhead(Task* task, Angle angle);
int ColliEnemyCountLast(int which);

// ---- Shared contact steps and geometry helpers --------------------------------------
void ColliRecordHit(Task* t1, CollisionShape* s1, Task* t2, CollisionShape* s2);
void ColliExchangeDamage(Task* t1, CollisionShape* s1, Task* t2, CollisionShape* s2);
int ColliMayMove(CollisionRecord* self, CollisionRecord* other, const CollisionShape* selfShape,
                 const CollisionShape* otherShape);
void ColliMarkStanding(Task* low, CollisionShape* lowShape, Task* top, CollisionShape* topShape);
// Body centre: the position moved by b along CollisionUpAxis (a code outside 0..5 counts as +y).
void ColliBodyCentre(const KwVector* position, const CollisionShape* shape, KwVector* out);
void ColliShapeAxis(const TaskWork* work, const CollisionShape* shape, KwVector* out);
int ColliInsideRect(const KwVector* p, float ex, float ez);
int ColliNearestRectSide(const KwVector* p, float ex, float ez);
// R_y(angle) x (p - base).
void ColliTurnY(Angle angle, const KwVector* p, const KwVector* base, KwVector* out);
// base + R_y(-angle) x v.
void ColliTurnYFrom(const KwVector* base, Angle angle, const KwVector* v, KwVector* out);
void ColliPrevPosition(Task* task, KwVector* out);
void ColliSetPrevPosition(Task* task, const KwVector* position);

// ---- Shape-pair tests (T1 with S1 first; the pass's dispatch picks them) -------------
void ColliTestSphereSphere(Task* t1, CollisionShape* s1, Task* t2, CollisionShape* s2);
void ColliTestSphereCylinder(Task* t1, CollisionShape* s1, Task* t2, CollisionShape* s2);
void ColliTestCylinderCylinder(Task* t1, CollisionShape* s1, Task* t2, CollisionShape* s2);
void ColliTestBodyCylinder(Task* t1, CollisionShape* s1, Task* t2, CollisionShape* s2);
void ColliTestBodyBody(Task* t1, CollisionShape* s1, Task* t2, CollisionShape* s2);
void ColliTestSphereBox(Task* t1, CollisionShape* s1, Task* t2, CollisionShape* s2);
void ColliTestCylinderBox(Task* t1, CollisionShape* s1, Task* t2, CollisionShape* s2);
void ColliTestBodyBox(Task* t1, CollisionShape* s1, Task* t2, CollisionShape* s2);
void ColliTestBodyAlignedBox(Task* t1, CollisionShape* s1, Task* t2, CollisionShape* s2);
void ColliTestSphereOrientedCylinder(Task* t1, CollisionShape* s1, Task* t2, CollisionShape* s2);
void ColliTestSphereCapsule(Task* t1, CollisionShape* s1, Task* t2, CollisionShape* s2);
void ColliTestBodyOrientedCylinder(Task* t1, CollisionShape* s1, Task* t2, CollisionShape* s2);
void ColliTestBodySlope(Task* t1, CollisionShape* s1, Task* t2, CollisionShape* s2);
void ColliTestBodyWall(Task* t1, CollisionShape* s1, Task* t2, CollisionShape* s2);
void ColliTestSegment(Task* t1, CollisionShape* s1, Task* t2, CollisionShape* s2);
// The form dispatch of the pass for one shape pair (A's shape first).
void ColliDispatchShapes(Task* a, CollisionShape* sa, Task* b, CollisionShape* sb);

// The shared gravity state, the hold-class marker and the simple physics step of
// loose objects (dropped items, small props): fall, slide, land along the ground
// and register the collision record.

struct Task;
struct TaskWork;

struct GravityRecord {
    KwVector direction; // unit vector
    Angle angleX;       // tilt of the direction
    Angle angleZ;
};

extern GravityRecord Gravity;  // read by player physics, objects and the land cast
extern GravityRecord Gravity2; // the second direction a few stages and characters keep
// Which axis counts as up: 0 -x, 1 +x, 2 -y, 3 +y, 4 -z, 5 +z.
extern std::int32_t CollisionUpAxis;

// The switch table (one byte per switch id 0..31: bit 0 on, bit 1 changed),
// which doors, fences and ring groups read, and words of a few common objects
// and stage modules; cleared at stage start and restart.
inline constexpr int SwitchTableSize = 32;
extern std::uint8_t SwitchTable[SwitchTableSize];
extern std::uint32_t ObjectCommonWords[9];
// Set once the first dynamite of a stage has cleared the dynamite table; the
// reset below clears it so the next stage (or restart) starts a fresh table.
extern std::uint8_t DynamiteTableReady;

// Both records to (0, -1, 0) with angles 0; up axis +y.
// The current gravity direction (a unit vector), as the land probe compares normals with it.
KwVector GravityDirection();
void GravityReset();
// The first record from two angles.
void GravitySetAngles(Angle a, Angle b);
// 1 and the hold bits for classes 10..14, else 0 and nothing changes.
int ObjectSetHoldClass(TaskWork* work, int objectClass);
// In place: Rz x Rx x Ry of the object's rotation.
void ObjectRotateVector(const TaskWork* work, KwVector* vector);
// The switch table, the common words and the dynamite flag above, and the low byte of StageOnceFlags (GameGlobals.h; kept in
// stages 34 to 38).
void ObjectSharedStateReset();

// One physics step; each casts its sphere against the land with the graphics library's
// ProbeLandSphere and ends by registering the collision record (not while held).
void ObjectMoveWithGravity(Task* task);
void ObjectMoveWithGravityHeavy(Task* task);
void ObjectMoveWithGravityTall(Task* task);

// The velocity and acceleration at the front of the task's VelocityWork.
struct ObjectPhysicsView {
    KwVector velocity;
    KwVector acceleration;
};

// TaskWork flags the physics step reads and writes.
enum : std::uint16_t {
    ObjectOnGround = 0x0001,
    ObjectGroundLandingOnly = 0x0002,
    ObjectHoldable = 0x0040,
    ObjectHeld = 0x8000,
};
