#pragma once
// The shared gravity state, the hold-class marker and the simple physics step of
// loose objects (dropped items, small props): fall, slide, land along the ground
// and register the collision record.
#include "graphics/kw/KwMatrix.h"

#include <cstdint>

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

// Words of state shared by the objects of several stages, and words of a few
// common objects and stage modules; cleared at stage start and restart.
extern std::uint32_t ObjectSharedWords[8];
extern std::uint32_t ObjectCommonWords[9];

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
// The two word groups above and the low byte of StageOnceFlags (GameGlobals.h; kept in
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
