// Stage 25's sandglass doors, the door lights beside them and the wall map.
// A door opens while the sandglass of its id runs, rattles, sinks back in
// sixteen steps as the sand runs out and slams when it stops.
#include "src/stg25_Cryptel/CryptelSandglass.h"

#include "graphics/kw/KwChunkDraw.h"
#include "graphics/kw/KwLibrary.h"
#include "graphics/kw/KwMisc.h"
#include "graphics/kw/KwObject.h"
#include "src/BossTitanox/TitanoxDraw.h"
#include "src/OBJECT/ObjectEffects.h"
#include "src/c_colli/Collision.h"
#include "src/land/Land.h"
#include "src/misc/Diagnostic.h"
#include "src/misc/GameGlobals.h"
#include "src/misc/GameRand.h"
#include "src/player/PlayerCore.h"
#include "src/set/SetObject.h"
#include "src/stg23_Cloakrin/ModelDrawScaled.h"
#include "src/stg25_Cryptel/AdditiveModelDraw.h"
#include "src/stg25_Cryptel/SandglassDoor.h"
#include "src/stg25_Cryptel/Stage25.h"
#include "src/stg28_Tombrel/SandglassSub.h"
#include "src/stg28_Tombrel/Stage28.h"
#include "src/task/Task.h"

#include <algorithm>
#include <cmath>

namespace {

// Scales one GameRand draw by 32768, so a draw of 16384 gives 0.5. The map's timers rely on the
// result staying below 1 for their upper limits.
float CtRandom01() { return static_cast<float>(GameRand()) / 32768.0f; }
constexpr float CtLoudRange = 500.0f;

void CtThud(Task* door) { LoudnessSe(door, CtLoudRange); }

// The key is the door's address plus one, used as a number and not read through. It differs from
// the door's own address, so this sound can be told apart from one keyed on the door itself. Short
// sinks are raised to 15: 6 steps ask for 15, 40 ask for 40.
void CtSinking(Task* door, int steps) {
    LoudnessSeTimed(door, reinterpret_cast<const char*>(door) + 1, std::max(steps, 15), CtLoudRange);
}

// Only in one-player play does a hard stop shake the camera.
void CtShake(Task* door) {
    if (!TwoPlayerMode) DoorShake(door);
}

// One collision shape for every door: along the sill of an upright panel,
// behind a hatch.
int CtChildShapes(int kind, CollisionShape out[2]) {
    // Only the centre and the first size differ between the two cases: {0, 5, 5} with 5 for an
    // upright panel, {0, 0, -15} with 10 for a hatch.
    out[0] = SandglassDoorUpright(kind)
                 ? CollisionShape{0, ColliFormOrientedCylinder, 0xFF, 0x0C, 0x2000, {0.0f, 5.0f, 5.0f}, 5.0f, 25.0f, 0.0f, 0, 0, 0, 0x4000}
                 : CollisionShape{0, ColliFormOrientedCylinder, 0xFF, 0x0C, 0x2000, {0.0f, 0.0f, -15.0f}, 10.0f, 25.0f, 0.0f, 0, 0, 0, 0x4000};
    // The count tells the caller how much of out is filled. Only out[0] is written, so out[1] must
    // not be read.
    return 1;
}

// Every door function below passes this one record, so set-up, step, dust and both draws agree on
// timing, sounds and shapes. The last four entries are callbacks.
const SandglassDoorStyle CryptelDoors = {"Stage 25 DOOR", CryptelDoorTiming, 4, CtThud, CtSinking, CtShake, CtChildShapes};

// Changes the current matrix in place and does not push, so a caller must push before and pop
// after. The move comes before the turn, which makes the panel turn about its own position.
void CtPanelTransform(const TaskWork* w) {
    KwMatrix* m = kwGetCurrentMatrix();
    kwTranslateMatrix(m, w->position.x, w->position.y, w->position.z);
    if (w->rotation[1]) kwRotateMatrixY(m, static_cast<Angle>(w->rotation[1]));
}

// The result is dropped because nothing follows the check; an object with this exec has no state
// to step.
void CtRangeOnlyExec(Task* task) { ObjectRangeCheckDefault(task); }

// ---- Map ------------------------------------------------------------------------------------

struct CtMapWork {
    std::uint16_t stateA;
    std::int16_t timerA;
    std::uint16_t offsetA;
    std::uint16_t stateB;
    std::int16_t timerB;
    std::uint16_t offsetB;
};
// The struct is a view of existing memory, so a field that pushed it past AuxWork would write
// beyond the block.
static_assert(sizeof(CtMapWork) <= sizeof(AuxWork));

// Gives null for a missing task or a missing aux block, so every caller tests the result before
// using it.
CtMapWork* CtMapOf(Task* task) { return task && task->auxWork ? TaskWorkView<CtMapWork>(task->auxWork) : nullptr; }
// From 40 up to 119 after truncation; a random value of 0.5 gives 80.
std::int16_t CtScrollTime() { return static_cast<std::int16_t>(80.0f * CtRandom01() + 40.0f); }
// From 15 up to 29 after truncation; a random value of 0.5 gives 22.
std::int16_t CtPauseTime() { return static_cast<std::int16_t>(15.0f * CtRandom01() + 15.0f); }

const CollisionShape CtMapShape = {0, ColliFormBox, 0x77, 0x0C, 0x2000, {0.0f, 0.0f, 0.0f}, 20.05f, 15.05f, 6.0f, 0, 0, 0, 0};

// Moves the offsets and counts the timers down, but never changes a strip's state. That happens in
// CtMapDisplay, so the two functions must stay installed together.
void CtMapExec(Task* task) {
    if (ObjectRangeCheckDefault(task)) return;
    ColliRegister(task);
    CtMapWork* m = CtMapOf(task);
    if (!m) return;
    // Starting from 0 in steps of 2, the offset runs 0 to 254 and wraps at 256, one pass in 128
    // scrolling steps. A paused strip keeps its offset and goes on from the same place.
    if (m->stateA == 0) m->offsetA = static_cast<std::uint16_t>((m->offsetA + 2) % 256);
    if (m->stateB == 0) m->offsetB = static_cast<std::uint16_t>((m->offsetB + 2) % 256);
    --m->timerA;
    --m->timerB;
}

// A strip's state at its draw: scrolling until its timer runs out, then paused.
void CtStripStep(std::uint16_t& state, std::int16_t& timer) {
    if (state == 0) {
        // Below 1 rather than equal to 0, because the timer is counted in the exec and tested only
        // at a draw, and may already have passed zero.
        if (timer < 1) {
            state = 1;
            timer = CtPauseTime();
        }
    } else if (timer < 1) {
        state = 0;
        timer = CtScrollTime();
    }
}

void CtMapDisplay(Task* task) {
    CtMapWork* m = CtMapOf(task);
    if (!m) return;
    const TaskWork* w = task->work;
    kwPushMatrixStack();
    CtPanelTransform(w);
    // The flags are saved and put back so that the two extra bits affect the board alone and not
    // the strips or the dot.
    const std::uint32_t control = kwDrawControlFlags;
    kwDrawControlFlags |= 0x2400u;
    KwModel* board = TombrelModel(TrKeyDoorFrame);
    kwPushMatrixStack();
    kwTranslateMatrix(kwGetCurrentMatrix(), 0.0f, -15.0f, -3.0f);
    DrawChunkModelScaled(board, 0.6f);
    kwPopMatrixStack();
    kwDrawControlFlags = control;
    // The lettering strips: bars slid along by their scroll offsets.
    for (int strip = 0; strip < 2; ++strip) {
        std::uint16_t& state = strip ? m->stateB : m->stateA;
        std::int16_t& timer = strip ? m->timerB : m->timerA;
        const float offset = static_cast<float>(strip ? m->offsetB : m->offsetA);
        // The references lead into the map's work, so this draw updates the state and timer that
        // the next exec uses. The offset is not touched here.
        CtStripStep(state, timer);
        kwPushMatrixStack();
        // Offset 0 puts the bar at x = -15 and 254 puts it at about 14.9. Strip A runs at y = 8
        // and strip B at y = -8.
        kwTranslateMatrix(kwGetCurrentMatrix(), -15.0f + offset / 255.0f * 30.0f, strip ? -8.0f : 8.0f, 3.5f);
        kwScaleCurrentMatrix(0.5f, 0.4f, 0.2f);
        AdditiveModelDraw(TombrelModel(TrLamp), AdditiveNoTint);
        kwPopMatrixStack();
    }
    kwSetFogEnable(0);
    // The placed scale's x and y are not a size here but the dot's position on the map. Its z of
    // 4.1 lies beyond the strips' 3.5.
    kwTranslateMatrix(kwGetCurrentMatrix(), w->scale.x, w->scale.y, 4.1f);
    kwScaleCurrentMatrix(7.0f / 8.0f, 7.0f / 8.0f, 0.125f);
    const std::uint32_t g = cryptel::MapDotLevel(GameFrameCount);
    AdditiveModelDraw(TombrelModel(TrLamp), g << 24 | g << 16 | g << 8 | g);
    kwSetFogEnable(1);
    kwPopMatrixStack();
}

} // namespace

namespace cryptel {

// Gives 0 for a task without a door record, so a caller cannot tell that case from a door whose
// offset is 0.
float DoorOffset(const Task* door) {
    const SandglassDoorRecord* d = SandglassDoorRecordOf(door);
    return d ? d->offset : 0.0f;
}

void DOOR(Task* task) {
    if (ObjectRangeCheckDefault(task)) return;
    SandglassDoorSetUp(task, CryptelDoors, DoorExec, DoorDisplay, DoorLateDisplay);
}

void DoorExec(Task* task) {
    if (ObjectRangeCheckDefault(task)) return;
    SandglassDoorStep(task, CryptelDoors);
}

// CryptelDoors is local to this file, so code elsewhere reaches the dust ring with the right style
// through this function.
void DoorDust(Task* door, float lowered) { SandglassDoorDustRing(door, lowered, CryptelDoors); }

void DoorDisplay(Task* task) { SandglassDoorDraw(task, CryptelDoors); }

void DoorLateDisplay(Task* task) { SandglassDoorLateDraw(task, CryptelDoors); }

// The light keeps no state of its own, since its pulse comes from the game's frame counter. Its
// exec therefore only checks the range.
void DOOR_LIGHT(Task* task) {
    if (ObjectRangeCheckDefault(task)) return;
    task->exec = CtRangeOnlyExec;
    task->display = DoorLightDisplay;
}

void DoorLightDisplay(Task* task) {
    const TaskWork* w = task->work;
    kwPushMatrixStack();
    CtPanelTransform(w);
    const std::uint32_t control = kwDrawControlFlags;
    kwDrawControlFlags |= 0x2400u;
    kwDrawChunkModel(TombrelModel(TrKeyholeLamp));
    kwDrawControlFlags = control;
    kwTranslateMatrix(kwGetCurrentMatrix(), 0.0f, 12.0f, 0.0f);
    // The phase is GameFrameCount modulo 60, the same for each light, so all the door lights pulse
    // in step.
    AdditiveModelDraw(TombrelModel(TrLamp), CryptelPulseTint(GameFrameCount % 60));
    kwPopMatrixStack();
}

// A 60-frame pulse with a quick rise and a slow fall. Frame 0 gives 51, frames 4 and 5 both give
// 255, and frame 59 is back at 51, so the loop closes without a jump and the dot never goes fully
// dark.
std::uint32_t MapDotLevel(std::uint32_t frame) {
    const std::uint32_t t = frame % 60;
    const float a = t < 5 ? 0.25f * static_cast<float>(t) : static_cast<float>(59 - t) / 54.0f;
    return static_cast<std::uint32_t>((0.8f * a + 0.2f) * 255.0f);
}

void MAP(Task* task) {
    if (ObjectRangeCheckDefault(task)) return;
    // Both strips start scrolling from offset 0, but each draws its own random time, so they soon
    // fall out of step. Without an aux block the function returns before it installs anything.
    CtMapWork* m = CtMapOf(task);
    if (!m) return;
    task->display = CtMapDisplay;
    task->exec = CtMapExec;
    task->destructor = EmptyFunc;
    *m = {0, CtScrollTime(), 0, 0, CtScrollTime(), 0};
    ColliInit(task, &CtMapShape, 1, 4);
}

} // namespace cryptel
