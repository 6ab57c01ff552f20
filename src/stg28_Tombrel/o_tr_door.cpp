// Stage 28's sandglass doors: a panel that springs open within 12 counts of
// its sandglass's sand, rattles, then sinks back in sixteen steps as the sand
// runs out and slams when it stops. TrUpright panels rise; hatches slide.
#include "src/stg28_Tombrel/Stage28.h"

#include "graphics/kw/KwChunkDraw.h"
#include "graphics/kw/KwDrawState.h"
#include "graphics/kw/KwLibrary.h"
#include "graphics/kw/KwMisc.h"
#include "graphics/kw/KwObject.h"
#include "src/BossTitanox/TitanoxDraw.h"
#include "src/OBJECT/ObjectEffects.h"
#include "src/c_colli/Collision.h"
#include "src/land/Land.h"
#include "src/misc/Diagnostic.h"
#include "src/misc/GameRand.h"
#include "src/player/PlayerCore.h"
#include "src/sound/SeSlot.h"
#include "src/stg23_Cloakrin/ModelDrawScaled.h"
#include "src/stg25_Cryptel/SandglassDoor.h"
#include "src/stg28_Tombrel/SandglassSub.h"

#include <algorithm>
#include <cmath>

namespace {

void TrThud(Task* door) {
    const float at[3] = {door->work->position.x, door->work->position.y, door->work->position.z};
    SeRequestAt(2, at, nullptr, 0, 100);
}

void TrSinking(Task* door, int steps) {
    const TaskWork* w = door->work;
    const float at[3] = {w->position.x, w->position.y, w->position.z};
    // The time given is the steps left but at least 10: 16 steps pass 16, while 4 steps pass 10.
    // The owner is the door's address plus one, which differs from the task's own address.
    SeRequestAtTimed(0x1016, at, reinterpret_cast<const char*>(door) + 1, 1, 125, std::max(steps, 10));
}

// Only the upright panels have a collision child: its post and its panel.
int TrChildShapes(int kind, CollisionShape out[2]) {
    // A hatch returns 0 and leaves `out` unwritten, so the caller must go by the count.
    if (!SandglassDoorUpright(kind)) return 0;
    out[0] = {0, ColliFormOrientedCylinder, 0xFF, 0x0C, 0x2000, {0.0f, 5.0f, 5.0f}, 5.0f, 30.0f, 0.0f, 0, 0, 0, 0x4000};
    out[1] = {0, ColliFormBox, 0xFF, 0x0C, 0x2000, {0.0f, 25.0f, 5.0f}, 25.0f, 20.0f, 5.0f, 0, 0, 0, 0};
    return 2;
}

// This one record goes to each shared sandglass door routine below, so set-up, step, dust and
// drawing agree on timing, sounds and shapes.
const SandglassDoorStyle TombrelDoors = {"Stage 28 DOOR", TombrelDoorTiming, 5, TrThud, TrSinking, KeyDoorShake,
                                         TrChildShapes};

} // namespace

int TombrelDoorKind(const TaskWork* w) { return SandglassDoorKind(w, TombrelDoors); }

// A door without a record counts as not moved at all.
float TombrelDoorOffset(const Task* task) {
    const SandglassDoorRecord* d = SandglassDoorRecordOf(task);
    return d ? d->offset : 0.0f;
}

// Null for a null task or one with no velocity work yet, so callers must test the result.
TombrelDoorWork* TombrelDoorWorkOf(Task* task) {
    return task && task->velocityWork ? TaskWorkView<TombrelDoorWork>(task->velocityWork) : nullptr;
}

Task* TombrelDoorSandglass(int id) { return SandglassGoverning(id); }

void DOOR(Task* task) {
    // The range test comes before set-up, so a door that fails it gets no record and no task
    // functions in this call.
    if (ObjectRangeCheckDefault(task)) return;
    SandglassDoorSetUp(task, TombrelDoors, TombrelDoorExec, TombrelDoorDisplay, TombrelDoorLateDisplay);
}

void TombrelDoorExec(Task* task) {
    // When the test ends the call the door does not step, and nothing below touches the task.
    if (ObjectRangeCheckDefault(task)) return;
    SandglassDoorStep(task, TombrelDoors);
}

void TombrelDoorDust(Task* door, float drop) { SandglassDoorDustRing(door, drop, TombrelDoors); }

void TombrelDoorDisplay(Task* task) { SandglassDoorDraw(task, TombrelDoors); }

void TombrelDoorLateDisplay(Task* task) { SandglassDoorLateDraw(task, TombrelDoors); }
