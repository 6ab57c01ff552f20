#pragma once
// Loose objects and the common stage objects built on them: the physics
// record of objects that fall, bounce, roll, stack and are carried
// (ComObjWork, ComObjPhysMove, the land step ComObjLandStep), the child parts
// (collision, solid land, box and hit children), the stack list and the
// switch pressers, the switches with their table, the solid stack box, the
// wooden container and the freed small animals.
//
// ObjectPhysicsConnect (program start) gives the stage flow the small
// animals' load and release and the stage end's clearing of the shared lists.
// Main thread only.
#include "graphics/kw/KwChunkDraw.h"
#include "graphics/kw/KwGcModel.h"
#include "graphics/kw/KwMatrix.h"
#include "src/OBJECT/ObjectEffects.h"
#include "src/c_colli/Collision.h"
#include "src/land/Land.h"
#include "src/task/Task.h"

#include <cstddef>
#include <cstdint>

struct KwTexList;
struct KwMotion;

void ObjectPhysicsConnect();

// ---- Common object record and physics -------------------------------------------------------

// The physics record of a loose object, its own allocation hung in the task's
// third work slot (ComObjWorkOf).
struct ComObjWork {
    KwMatrix orientation;   // rolling orientation, applied about the model's centre
    KwMatrix rollStep;      // added to the orientation at the end of each step
    std::uint32_t flags;    // ComObj... bits
    KwVector probeOffset;   // land step: probe point in the object's frame
    float topHeight;        // above the probe point
    float wallRadius;
    float bottomOffset;     // relative to the probe point
    float ledgeReach;
    float wallBounce;
    float groundBounce;
    float groundFriction;
    float spareFactor;
    std::int32_t wallTurn;  // Angle a wall bounce turns the yaw by
    KwVector previousPosition;
    KwVector groundNormal;
    GroundQuery probe;
    KwVector rotatedProbeOffset;
    std::uint16_t savedFlags; // TaskWork flags at the end of the last step, 0x8000 = touched
    // The display's model and texture list (ComObjPhysSetup), or null.
    KwGcModel* model;
    KwTexList* texList;
};

enum : std::uint32_t {
    ComObjLedgeStop = 0x1,
    ComObjRolling = 0x2,
    ComObjLeanToGround = 0x4,
    ComObjTwoSidedWalls = 0x8,
    ComObjMayRest = 0x10,
    ComObjCeiling = 0x20,
    ComObjOnGround = 0x40,
    ComObjWall = 0x80,
    ComObjAtLedge = 0x100,
    ComObjDefaultBit = 0x400,
    ComObjProbeAll = 0x2000,
    ComObjProbeHitExtra = 0x4000,
    ComObjNoGravity = 0x8000,
    ComObjSlowMotion = 0x10000,
    ComObjCarriedInTimeStop = 0x80000000u,
};

// TaskWork flag of a carried object (set and cleared by the players' carrying code).
inline constexpr std::uint16_t ComObjCarried = 0x8000;

// ComObjPhysSetup modes (the TaskWork mode byte).
enum : std::uint8_t {
    ComObjModeDespawn = 0x4,
    ComObjModeSecondTable = 0x8,
    ComObjModeRolling = 0x10,
    ComObjModeBouncy = 0x20,
    ComObjModeNoPresser = 0x40,
};

inline ComObjWork* ComObjWorkOf(Task* task) {
    return task ? reinterpret_cast<ComObjWork*>(task->extraWork) : nullptr;
}

ComObjWork* ComObjWorkAlloc(const KwVector* position);
void ComObjWorkAttach(Task* task);
void ComObjWorkFree(Task* task);
void ComObjPhysMove(Task* task);
void ComObjPhysSetup(Task* task, KwTexList* texList, KwGcModel* model, std::uint32_t carryWord, std::uint8_t mode);
void ComObjPhysExec(Task* task);
void ComObjPhysExecNoMark(Task* task);
void ComObjPhysDisplay(Task* task);
void ComObjPhysDestruct(Task* task);
int ComObjHeldByPlayer(Task* task);
// True when the object has no collision record or something collided with it this frame.
bool ComObjTouched(const Task* task);

// The stack list of stackable objects; the stack level of a placed object is
// byte 1 (state) of its placement status.
inline constexpr int ComObjStackSize = 256;
extern Task* ComObjStackList[ComObjStackSize];
int ComObjStackRegister(Task* task);
void ComObjStackLower(const KwVector* point);
void ComObjStackUnregister(Task* task);

// The positions of objects heavy enough to press switches.
inline constexpr int SwitchPresserCount = 16;
extern const TaskVector* SwitchPresserList[SwitchPresserCount];
int SwitchPresserAdd(const TaskVector* position);
void SwitchPresserRemove(const TaskVector* position);

// The stack and presser lists cleared (stage end).
void ComObjListsClear();

void ComObjPlaySe(int kind, const float* position);

// ---- Land contact -----------------------------------------------------------------------
void ComObjLandStep(ComObjWork* w, KwVector* velocity, std::int32_t* rotation, KwVector* position);
void ComObjLandProbe(ComObjWork* w, const KwVector* position, const std::int32_t* rotation);
void ComObjHitCeiling(ComObjWork* w, KwVector* velocity, KwVector* position);
void ComObjHitFloor(ComObjWork* w, KwVector* velocity, KwVector* position, std::int32_t* rotation);
void ComObjHitWall(ComObjWork* w, KwVector* position, std::int32_t* rotation, KwVector* velocity);

// ---- Child parts ------------------------------------------------------------------------
int ComObjColliChildSetup(Task* task, std::uint8_t mode, KwTexList* texList, KwGcModel* model,
                          CollisionShape* shapes, int count);
Task* ComObjColliChildCreate(Task* parent, CollisionShape* shapes, int count, std::uint8_t mode);
void ComObjColliChildExec(Task* task);
void ComObjColliChildDisplayGc(Task* task);
void ComObjColliChildDisplayGcY(Task* task);

// The solid model's record, in the task's fourth work slot.
struct ComObjLandRecord {
    KwObject object;         // the land entry's node: a copy of the template at the task's place
    KwVector centre;         // world centre of the collision model
    KwTexList* texList;      // of the display, or null
    KwGcModel* displayModel; // or null
    std::uint32_t landFlags;
    // Whether the land entry is registered now: an object whose mode has 0x80
    // keeps it only while a player is within reach of the model.
    std::uint32_t entered;
};
inline ComObjLandRecord* ComObjLandRecordOf(Task* task) {
    return task ? reinterpret_cast<ComObjLandRecord*>(task->auxWork) : nullptr;
}
// Size class of a collision model radius (its land flags bits 29-30).
std::uint32_t ComObjLandSizeClass(float radius);
int ComObjLandSetup(Task* task, const KwObject* object, std::uint8_t mode);
int ComObjLandSetupEx(Task* task, const KwObject* object, std::uint8_t mode, std::uint32_t extraFlags);
int ComObjLandObjSetup(Task* task, KwTexList* texList, KwGcModel* displayModel, CollisionShape* shapes, int count,
                       const KwObject* object, std::uint8_t mode);
Task* ComObjLandChildCreate(Task* parent, const KwObject* object, std::uint32_t extraFlags);
Task* ComObjLandChildCreate2(Task* parent, const KwObject* object, std::uint8_t mode);
// The same child at that place and turn (the parent's scale), mode 1.
Task* ComObjLandChildCreateAt(Task* parent, const KwObject* object, const KwVector* position,
                              const std::int32_t* rotation);
void ComObjLandExec(Task* task);
void ComObjLandDestruct(Task* task);
void ComObjLandObjDestruct(Task* task);
void ComObjLandObjDisplay(Task* task);
void ComObjLandObjDisplayY(Task* task);

Task* ComObjColliBoxChildCreate(Task* parent, const std::int32_t* angles, const float* halfSizes);
void ComObjBoxChildSetup(Task* task, float a, float b, float c);
void ComObjBoxChildExec(Task* task);

Task* ComObjHitChildCreate(Task* parent, const KwVector* position);
Task* ComObjHitChildCreate2(Task* parent, const KwVector* position);
Task* ComObjHitChildCreateIdx(Task* parent, const KwVector* position, int index, CollisionShape* shape);
void ComObjHitChildInit(Task* task);
void ComObjHitChildExec(Task* task);

// ---- Switches ----------------------------------------------------------------------------
// SwitchTable (32 bytes, one per id) lives with the world's shared object state
// (src/c_colli/Collision.h) so that every stage start and restart clears it.
enum : std::uint8_t { SwitchOn = 0x1, SwitchChanged = 0x2 };
void SwitchTurnOn(int id);
void SwitchTurnOff(int id);

struct SwitchRecord {
    std::uint8_t pressLatch;
    std::uint8_t glow;
    std::uint16_t blinkCountdown;
    std::uint16_t kind;
    std::uint16_t switchId;
    std::int32_t stemAngleX;
    std::int32_t stemAngleZ;
    std::uint32_t moving;
    std::uint32_t pressed;
    KwVector tipOffset;
    KwVector tipVelocity;
};
inline SwitchRecord* SwitchRecordOf(Task* task) {
    return task ? reinterpret_cast<SwitchRecord*>(task->auxWork) : nullptr;
}
KwVector SwitchTipPush(const KwVector& p, const KwVector& q, float r);
void SwitchTipStep(Task* task);
void ObjectSwitch(Task* task);       // "SWITCH": placement init and exec
void ObjectSwitchDisplay(Task* task);
void ObjectSwitchDestruct(Task* task);

// ---- Solid stack box ("SOLIDBOX") ---------------------------------------------------------
// What a stacked box keeps in its fourth work slot.
struct StackBoxWork {
    float ground;   // height of the ground below; LandNoGround until found
};
StackBoxWork* StackBoxWorkOf(Task* task);
bool StackBoxWorkMake(Task* task);
// The set-up a crate and a solid box share: out of range, nothing; without its
// record the box ends (its placement brings it back); otherwise the record, the
// models, `exec`, the stack's destructor, no pending drop, the shape as a shared
// collision record and its place in the stack list. False when it did not start.
bool StackBoxStart(Task* task, TaskFunc exec, CollisionShape* shape);
// The fall of a stacked box by its pending drop (scale y) at its speed (scale z),
// with a collision child of `shape` at the landing spot while it falls.
void StackBoxFallStep(Task* task, CollisionShape* shape);
// Every 32nd frame until found: the ground below the box.
void StackBoxFindGround(Task* task);
// One frame of a breaking box: the boxes stacked on it drop on its second
// frame; true from its fourth, when it bursts.
bool StackBoxBreakingStep(Task* task);
void SolidBoxInit(Task* task);
void SolidBoxExec(Task* task);
void SolidBoxDisplay(Task* task);

// ---- Wooden container ("CONTWOOD") --------------------------------------------------------
void ContWoodInit(Task* task);
void ContWoodExec(Task* task);
void ContWoodDisplay(Task* task);
void ContWoodSortedDisplay(Task* task);

// ---- Freed small animals ----------------------------------------------------------------
inline constexpr int MinimalKindCount = 21;
inline constexpr int MinimalSlotCount = 5;
inline constexpr int MinimalTextureMax = 16;
struct MinimalKindRow {
    const char* name;
    float speed;
};
extern const MinimalKindRow MinimalKinds[MinimalKindCount];
// The five kinds of a stage (stages 46 and above use row 0).
const std::int32_t* MinimalStageRow(int stage);

struct MinimalSlot {
    KwTexList* texList;
    KwObject* model;
    KwMotion* motion;
    float motionSpeed;
};
extern MinimalSlot MinimalSlots[MinimalSlotCount];

// One model file unpacked: its object tree, motion and textures decoded into
// native records. 0 and one diagnostic for a file the data does not bound.
int MinimalDecode(const std::uint8_t* data, std::size_t size, MinimalSlot* slot);
void MinimalSlotRelease(MinimalSlot* slot);
void MinimalLoad();
void MinimalFree();

struct MinimalWork {
    std::int32_t mode;     // 0 circling, 1 standing, 2 hidden, 3 drifting, 4 hopping, 5 following
    std::int32_t slot;
    std::int32_t kind;
    std::int32_t circleAngle;
    float verticalSpeed;
    std::int32_t timer;
    float motionFrame;
    std::int32_t gravitySeen;
    std::int32_t spare;
};
inline MinimalWork* MinimalWorkOf(Task* task) {
    return task ? reinterpret_cast<MinimalWork*>(task->extraWork) : nullptr;
}
Task* MinimalCreate(float x, float y, float z, int slot, int mode);
Task* MinimalPopOut(int group, float x, float y, float z);
Task* MinimalPopOutUncounted(int group, float x, float y, float z);
Task* MinimalRelease(float x, float y, float z);
Task* MinimalReleaseUncounted(float x, float y, float z);
int MinimalSlotOfGroup(int group);
void MinimalObjectInit(Task* task);
void Minimal_Exec(Task* task);
void MinimalDisplay(Task* task);
void MinimalDisplaySorted(Task* task);
void MinimalDestructor(Task* task);
float MinimalLandAbove(const KwVector* point);
float MinimalLandBelow(const KwVector* point);

// The animal counter of a player, in its task's TaskWork.
struct MinimalCounter {
    std::uint8_t state;
    std::uint8_t player;
    std::uint16_t frameCount;
    std::int32_t count;
    std::int32_t maximum;
    std::int32_t blinkAngle;
    float scale;
    float opacity;
};
static_assert(sizeof(MinimalCounter) <= sizeof(TaskWork));
extern Task* MinimalCounterTasks[2];
// The count carried from one stage to the next (stage-mode start clears it).
extern std::uint8_t MinimalCarriedCount;
inline MinimalCounter* MinimalCounterOf(Task* task) {
    return task ? reinterpret_cast<MinimalCounter*>(task->work) : nullptr;
}
int MinimalCounterMaximum(int characterId);
void MinimalCounterCreate(int player);
void MinimalCounterExecutor(Task* task);
void MinimalCounterDisplay(Task* task);
void MinimalCounterDestructor(Task* task);
void MinimalCaptureEffectCreate(const KwVector* position);
