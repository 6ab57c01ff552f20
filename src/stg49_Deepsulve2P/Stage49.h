#pragma once
// Stage 49: the flooded mine of stage 07 as a two-player treasure hunt. All it
// runs is stage 07's: objects, background, water surface, floating debris and
// motions; its own are the module, the object list with the short-range rows,
// and the fog task that switches the underwater fog per screen.
#include "src/main_gc/Game.h"
#include "src/set/SetObject.h"
#include "src/task/Task.h"

#include <cstdint>

struct FogFile;
struct HintFile;
struct KwVector;

extern ModuleRecord Stage49Record;
// Enters the module into the module table under "stg49" (the built-in list calls it).
void Stage49Register();
void Stage49Select();
void Stage49Start();
void Stage49End();
std::int32_t Stage49Exec();
// The 111-row object list.
extern const ObjectList Stage49ObjectList;

// The stage's fog record ("stg49_fog.bin"), applied under water.
extern FogFile Stage49FogRecord;
// The stage's task handles (each cleared by its task's destructor).
extern Task* Stage49FogTask;
extern Task* Stage49DebrisTask;
extern HintFile* Stage49HuntHints;

// The display of the fog task, per drawn screen: under water (the camera below
// the surface under it) the stage fog and the debris, fog changes unlocked;
// above water fog off and locked, no debris. Byte 1 of the task's work says
// which (1 under water).
void DeepsulveFogDisp(Task* task);
// The choice alone: true when a camera at `eye` is under water.
bool DeepsulveCameraUnderWater(const KwVector& eye);
