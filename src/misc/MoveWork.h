#pragma once
// Move work: a generic movement record for objects that walk, fall, bounce off
// the ground and slide along walls without the player's physics.
//
// Each update the owner sets acceleration or velocity and calls
//   MoveWorkStep(task);       // integrate
//   MoveLandCollide(task);    // probe the land in six directions, answer ground and walls
// and turns toward targets with the turning functions. MoveWorkAlloc puts the
// record in the task's velocityWork field (it is freed with the task).
#include "src/land/LandCollision.h"
#include "src/task/Task.h"

#include <cstdint>

struct MoveWork {
    KwVector velocity;
    KwVector acceleration;       // added to velocity by the next step, then cleared
    std::uint32_t owner0;
    Angle wantedYaw;
    std::uint32_t owner1[2];
    Angle turnLimit;             // for MoveTurnYawToTarget
    std::uint32_t owner2[5];
    std::uint16_t flags;
    std::uint16_t contact;       // cleared by every MoveLandCollide
    std::uint32_t owner3;
    float gravity;               // added to acceleration y by every step
    std::uint32_t owner4[2];
    KwVector target;
    std::uint32_t owner5[12];
    float wallPlane[6];          // point and normal of the wall faced (flag 0x4000)
    std::uint32_t owner6;
    float probeHeight;
    std::uint32_t owner7;
    float ownerValue0;
    float wallRadius;
    float bottomOffset;
    float ownerValue1;
    float wallBounce;
    float groundBounce;
    float ownerValue2;
    float groundFriction;
    std::uint32_t owner8[2];
    float waterHeight;           // -2,000,000 when none
    GroundQuery probe;           // blocks -x, +x, -y, +y, -z, +z
    LandSurfaceHit probeStart[6];
};

enum : std::uint16_t {
    MoveReflectSlope = 0x0004,
    MoveAutoStop = 0x0008,
    MoveStopped = 0x0010,
    MoveOnGround = 0x0400,
    MoveAtWall = 0x0800,
    MoveInWater = 0x2000,
    MoveFacingWall = 0x4000,
};

MoveWork* MoveWorkAlloc(Task* task);
void MoveWorkStep(Task* task);
void MoveSetGravity(Task* task, float g);
float MoveDistToTarget(Task* task);
Angle MoveTurnToTarget(Task* task, Angle maxStep);
Angle MoveAngleToPlayer(Task* task, int player);
Angle MoveTurnToPlayer(Task* task, int player, Angle maxStep);
Angle MoveTurnYawToTarget(Task* task);
void MoveLandCollide(Task* task);
void MoveLandQuery(Task* task);
void MoveHitGround(Task* task);
void MoveHitWall(Task* task);

// The move work that MoveWorkAlloc put in the task's velocityWork field.
inline MoveWork* MoveWorkOf(Task* task) {
    return task ? reinterpret_cast<MoveWork*>(task->velocityWork) : nullptr;
}
