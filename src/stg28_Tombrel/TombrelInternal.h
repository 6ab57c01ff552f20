#pragma once
// What stage 28's object files share among themselves: the one land-prop
// routine every standable object goes through, and the small draw steps they
// all take.
#include "src/stg28_Tombrel/Stage28.h"

#include <cstdint>

struct MovableLandSlot;
struct TaskWork;

// A movable land node from the stage's template `id`: flags less
// `clearBits`, turned by the angles, scaled, at `at`, registered as dynamic
// land with `entryFlags`. When all nodes are taken the object stands without
// land (drawn only) and one diagnostic per template names it: null then.
MovableLandSlot* TombrelLandClaim(Task* task, TombrelLandId id, std::uint32_t clearBits, const Angle angles[3],
                                  const KwVector& scale, const KwVector& at, std::uint32_t entryFlags);

// A standable object's record (the task's user pointer): its land node and
// one word of its own (a windmill's vane angle, a block's counter).
struct LandProp {
    MovableLandSlot* land;
    std::int32_t word;
    float nearRadius;  // for LandPropExec
};
LandProp* LandPropOf(const Task* task);
// The record allocated, the land claimed as above and the destructor set to
// free both; null (the object stays inert) when there is no memory.
LandProp* LandPropStart(Task* task, TombrelLandId id, std::uint32_t clearBits, const Angle angles[3],
                        const KwVector& scale, const KwVector& at, std::uint32_t entryFlags);
// The land's live flag (TaskWork flag 0x100) while a player is within
// `radius` of the node.
void LandPropNear(Task* task, float radius);
void LandPropFree(Task* task);
// The exec of a prop that only stands: the range test, then its land woken
// within its near radius.
void LandPropExec(Task* task);

// The angles (0, rotation y, 0) of an object turned by its heading only.
void HeadingAngles(const TaskWork* w, Angle out[3]);
KwVector PosOf(const TaskWork* w);
// Push, move to the object and turn by its heading (not popped).
void PushAtHeading(const TaskWork* w);
// The model drawn at the object, turned by its heading.
void DrawAtHeading(const TaskWork* w, KwModel* model);
// The current matrix keeps only its translation: what is drawn next faces the camera.
void FaceCameraMatrix();
