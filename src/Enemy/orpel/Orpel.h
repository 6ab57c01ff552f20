#pragma once
// ORPEL: a hovering core that patrols around its placement on jet flames and
// carries 3, 6 or 9 pods, which it launches once per spawn when it faces a
// player; its fourth kind carries a laser battery instead. The pods fly out,
// float, home in on the nearest player and blow up.
//
// The laser aim serves the other enemies that fire from a body frame.
#include "src/Enemy/Enemy.h"

#include "src/misc/Misc.h"

#include <cstdint>
#include <vector>

// Turns a shot velocity, given as (speed, 0, 0) in the body's frame, from
// `muzzle` toward the centre of the nearest player: the heading held within
// 0x800 of the body's heading, the pitch within 0x1800 either way. False
// (velocity unchanged: hold fire) when no player is present.
bool OrpelAimLaser(const KwVector* muzzle, const TaskWork* work, float velocity[3]);
// The same aim with the pitch held within pitchDown downward and pitchUp upward.
bool OrpelAimLimited(const KwVector* muzzle, const TaskWork* work, float velocity[3], Angle pitchDown, Angle pitchUp);

// The vertical speed of a hovering body: on a floor it dies away (0.95 a
// step, nothing below 0.1), in the air it falls by 0.05 a step to -2.
inline void OrpelHoverSettle(float& vy, bool onFloor) {
    if (onFloor) {
        vy *= 0.95f;
        if (vy < 0.1f && vy > -0.1f) vy = 0.0f;
    } else {
        vy = vy - 0.05f < -2.0f ? -2.0f : vy - 0.05f;
    }
}

// A texture scroll of a textured program model (one strip chunk): the u and v
// of every vertex move by (speed x frame) with the frame = time / step.
struct OrpelUvScroll {
    std::vector<std::int16_t> keys;
    UvAnim anim{};
};
void OrpelUvScrollBuild(OrpelUvScroll& s, KwModel* model, std::int16_t uSpeed, std::int16_t vSpeed, std::uint32_t step);
void OrpelUvScrollApply(const OrpelUvScroll& s, KwModel* model, std::uint32_t time);
// The same record moved by a given offset (u and v in texture units).
void OrpelUvScrollOffset(const OrpelUvScroll& s, KwModel* model, std::int32_t u, std::int32_t v);

#include "src/set/SetObject.h"

// Core modes.
enum : std::uint8_t { OrpelInit = 0, OrpelWatch = 1, OrpelLaunch = 2, OrpelDefeated = 3, OrpelRemove = 4 };
// Core TaskWork flags (0x1000 returning home and 0x2000 a player in range
// are the robot helpers'; 0x800 is the laser's charge).
inline constexpr std::uint16_t OrpelDefeatedFlag = 0x4000;
inline constexpr std::uint16_t OrpelPodFlown = 0x8000;
// Placement status flag: the pods went in an earlier spawn.
inline constexpr std::uint16_t OrpelPodsGone = SetStatusObject4;
// The laser kind.
inline constexpr std::uint8_t OrpelLaserKind = 3;

// The patrol box of the core (its fourth work record).
struct OrpelPatrol {
    std::uint8_t box;  // 1 when a box was placed
    float xMax, xMin, yMax, yMin, zMax, zMin;
};
inline OrpelPatrol* OrpelPatrolOf(Task* task) {
    return task ? reinterpret_cast<OrpelPatrol*>(task->auxWork) : nullptr;
}

// ---- The blast steps pods and rack bombs share ------------------------------------------------
// The surface test of a bomb carried by a patrolling core: with a box (`hasBox`),
// leaving it in x or z is a wall, above its top a ceiling, below its bottom a
// floor; without one, the land.
template <class Box>
void OrpelBoxSurface(TaskWork* work, EnemyWork* e, const Box* box, bool hasBox) {
    if (!box || !hasBox) {
        EnemyLandProbe(work, e);
        EnemyHitCeiling(e, work);
        EnemyHitFloor(e, work);
        EnemyHitWall(e, work);
        return;
    }
    e->flags &= static_cast<std::uint16_t>(~(EW_HIT_CEILING | EW_ON_FLOOR | EW_HIT_WALL));
    const TaskVector& p = work->position;
    if (p.x > box->xMax || p.x < box->xMin || p.z > box->zMax || p.z < box->zMin) e->flags |= EW_HIT_WALL;
    if (p.y > box->yMax) e->flags |= EW_HIT_CEILING;
    if (p.y < box->yMin) e->flags |= EW_ON_FLOOR;
}
// The blast begins: size 5, the blast shape on and the body shape off.
void OrpelBlastStart(Task* bomb);
// The blast grows by `step` up to `top` (its shape and reach with it), then
// fades; true once it has faded out. Nothing while time is stopped.
bool OrpelBlastStep(Task* bomb, float step, float top);

// The kind of a placement's parameter x (truncated; outside 0..3 it is 0).
std::uint8_t OrpelKind(float parameterX);
// Pods a kind carries.
int OrpelPodCount(std::uint8_t kind);

void OrpelExec(Task* task);
void OrpelDisplay(Task* task);

inline constexpr ObjectListRow OrpelObjectRows[3] = {
    {TaskWithWork, 2, ObjectClipFirstPass, 0.0f, OrpelExec, "E ORPEL"},
    {TaskWithWork, 2, ObjectClipFirstPass | ObjectClipOwnDistance, 360000.0f, OrpelExec, "E ORPEL_F"},
    {TaskWithWork, 2, ObjectClipFirstPass | ObjectClipOwnDistance, 40000.0f, OrpelExec, "E ORPEL_N"},
};
// The keeper task of "E_ORPETEX" while loaded (its destructor releases the list), else null.
extern Task* OrpelTexKeeper;
extern KwTexList OrpelTexList;

// ---- The pods -----------------------------------------------------------------------------
// Pod modes.
enum : std::uint8_t {
    OrpelPodAttached = 0,
    OrpelPodFlyingOut = 1,
    OrpelPodHoming = 2,
    OrpelPodBlastLarge = 3,
    OrpelPodBlastSmall = 4,
    OrpelPodDone = 5,
};
// Creates the kind's pods as children of the core.
void OrpelPodsCreate(Task* core);
void OrpelPodExec(Task* task);
void OrpelPodDisplay(Task* task);
void OrpelPodDestructor(Task* task);
// The sound owner of the next pod sound of a core: one of three keys made of
// the core's record and a rotating count (keys only, never read through).
const void* OrpelPodSoundOwner(const TaskWork* core);
