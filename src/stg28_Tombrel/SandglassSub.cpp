/*
 * Keeps a table of live sandglass tasks and supplies the motion, timing and drawing that they
 * share. The lookup by id walks the table and compares each task's mode and counter, so it sees
 * their current state without being told of changes. The flip moves a task through its velocity
 * record and, on landing, leaves a request in the head record instead of changing the mode itself.
 * The sand drawing turns a frame number into matrix scales, while the see-through and
 * constant-colour draws change global draw state and put the control flags and blend word back
 * before returning.
 */
#include "src/stg28_Tombrel/SandglassSub.h"

#include "graphics/kw/KwChunkDraw.h"
#include "graphics/kw/KwDrawState.h"
#include "graphics/kw/KwLibrary.h"
#include "graphics/kw/KwMisc.h"
#include "src/OBJECT/ObjectFramework.h"
#include "src/main_gc/GameMemory.h"
#include "src/misc/Diagnostic.h"
#include "src/player/Player.h"
#include "src/player/PlayerCore.h"
#include "src/stg16_Gorrack/Stage16.h"
#include "src/stg28_Tombrel/Stage28.h"
#include "src/task/Task.h"

#include <algorithm>
#include <cmath>
#include <cstring>

SandglassRegistryTable* SandglassRegistry = nullptr;
std::int32_t SandglassRegistryCount = 0;

SandglassMotion* SandglassMotionOf(Task* task) {
    return task && task->velocityWork ? TaskWorkView<SandglassMotion>(task->velocityWork) : nullptr;
}

SandglassHead* SandglassHeadOf(const Task* task) {
    return task ? reinterpret_cast<SandglassHead*>(task->auxWork) : nullptr;
}

// A real id is 0 to 255, so -1 marks a task without work and cannot equal one.
int SandglassId(const Task* task) { return task && task->work ? task->work->rotation[2] & 0xFF : -1; }

namespace {
// Relies on the count matching the filled slots: if it reached 0 early, a table still holding
// tasks would be freed.
void SandglassRegistryFreeWhenEmpty() {
    if (SandglassRegistry && SandglassRegistryCount == 0) {
        MemFree(SandglassRegistry, "o_tr_sandglass_sub", 130);
        SandglassRegistry = nullptr;
    }
}
} // namespace

Task** SandglassRegister(Task* task) {
    if (!SandglassRegistry) {
        SandglassRegistry = static_cast<SandglassRegistryTable*>(MemAlloc(sizeof(SandglassRegistryTable), "o_tr_sandglass_sub", 111));
        if (!SandglassRegistry) return nullptr;
        // Null marks a free slot, so new memory must be cleared before the search below.
        std::memset(SandglassRegistry, 0, sizeof(SandglassRegistryTable));
    }
    if (task)
        for (Task*& slot : SandglassRegistry->slots)
            if (!slot) {
                slot = task;
                ++SandglassRegistryCount;
                // The address points into the table and is valid only until the table is freed.
                return &slot;
            }
    if (task) {
        static bool told = false;
        if (!told) {
            told = true;
            RuntimeDiagnostic("Sandglass: all %d registry slots are taken; this one runs unseen by its doors.\n",
                              SandglassSlots);
        }
    }
    // A null task also gets here, perhaps having just caused the allocation; an empty table is not
    // kept.
    SandglassRegistryFreeWhenEmpty();
    return nullptr;
}

void SandglassUnregister(Task* task) {
    if (!SandglassRegistry) return;
    // Free slots hold null as well, so the match also demands a non-null task; otherwise a null
    // argument would lower the count.
    for (Task*& slot : SandglassRegistry->slots)
        if (slot == task && task) {
            slot = nullptr;
            --SandglassRegistryCount;
            break;
        }
    SandglassRegistryFreeWhenEmpty();
}

Task* SandglassGoverning(int id) {
    if (!SandglassRegistry) return nullptr;
    Task* pick = nullptr;
    for (Task* t : SandglassRegistry->slots) {
        if (!t || !t->work || SandglassId(t) != id) continue;
        if (!pick) {
            pick = t;
            continue;
        }
        if (t->work->mode != SandglassStateRunning) continue;
        const SandglassHead* h = SandglassHeadOf(t);
        const SandglassHead* p = SandglassHeadOf(pick);
        // With an idle glass, one running at 200 and one running at 50, the pick moves from the
        // first to the second, then to the third. Equal counters keep the earlier slot.
        if (pick->work->mode != SandglassStateRunning || (h && p && h->counter < p->counter)) pick = t;
    }
    return pick;
}

void StateWordClear(Task* task) {
    if (SandglassHead* h = SandglassHeadOf(task)) h->counter = 0;
}

namespace {
// One frame of the jump and turn; true when it landed.
bool SandglassFlipFrame(Task* task, float restHeight, std::int32_t* turnDirection, float* lowerCap) {
    TaskWork* w = task->work;
    SandglassMotion* v = SandglassMotionOf(task);
    if (!w || !v) return false;
    // The pull of 0.08 comes off before the damping: a speed of 1.0 becomes 0.92 x 0.997, about
    // 0.917.
    v->vy = (v->vy - 0.08f) * 0.997f;
    // The cast cuts toward zero, so the turn dies out completely: -10 becomes -9 and -1 becomes 0.
    v->turnSpeed = static_cast<std::int32_t>(static_cast<float>(v->turnSpeed) * 0.95f);
    w->position.y += v->vy;
    w->rotation[0] += v->turnSpeed;
    // The turn runs negative. Past half a turn the angle goes back to 0 and the spin ends, while
    // the jump carries on until landing.
    if (w->rotation[0] < -32768) {
        w->rotation[0] = 0;
        v->turnSpeed = 0;
    }
    if (!(w->position.y < restHeight)) return false;
    w->position.y = restHeight;
    v->vy = 0.0f;
    w->rotation[0] = 0;
    w->rotation[1] = 0;
    if (turnDirection) *turnDirection = 0;
    if (SandglassHead* h = SandglassHeadOf(task)) {
        // Cleared together with the request, so the new run starts with no sand fallen.
        h->counter = 0;
        h->request = SandglassStateRunning;
    }
    if (lowerCap) *lowerCap = -0.285f;
    return true;
}
} // namespace

void SandglassFlip(Task* task, float restHeight, std::int32_t* turnDirection, float* lowerCap) {
    SandglassFlipFrame(task, restHeight, turnDirection, lowerCap);
}

void SandglassThrownStep(Task* task, float restHeight, std::int32_t* turnDirection, float* lowerCap,
                         std::int32_t* tickCountdown) {
    TaskWork* w = task->work;
    SandglassMotion* v = SandglassMotionOf(task);
    if (!w || !v) return;
    v->vx *= 0.997f;
    v->vz *= 0.997f;
    // The sideways move precedes the vertical step, so the landing frame still drifts once before
    // the speeds are zeroed.
    w->position.x += v->vx;
    w->position.z += v->vz;
    if (SandglassFlipFrame(task, restHeight, turnDirection, lowerCap)) {
        v->vx = v->vz = 0.0f;
        if (tickCountdown) *tickCountdown = 0;
    }
}

std::int32_t SandglassTickFrames(float runTime, std::int32_t counter) {
    const float r = std::trunc(runTime - static_cast<float>(counter)) + 15.0f;
    // Reached once the counter is 14 or more past the run time. Otherwise the gap shrinks as the
    // run nears its end: with a run time of 600, counter 0 gives 62 frames and counter 590 gives
    // 3.
    if (r <= 1.5f) return 15;
    return 1 + static_cast<std::int32_t>(0.1f * r);
}

float SandglassSandFrame(int state, std::int32_t counter, float runTime) {
    if (state == 0) return 59.0f;
    // A zero run time yields 0 instead of a division by zero. Halfway through a run of 300 the
    // frame is 29.5.
    if (state == SandglassStateRunning) return runTime != 0.0f ? static_cast<float>(counter) / runTime * 59.0f : 0.0f;
    return 59.0f;
}

// Widens over the first 15 frames and thins over the last: frame 6 gives 0.4, 30 gives 1, 51 gives
// 0.6, and 59 still leaves 1/15.
float SandglassStreamWidth(float frame) {
    if (frame < 15.0f) return frame / 15.0f;
    if (60.0f - frame < 15.0f) return (60.0f - frame) / 15.0f;
    return 1.0f;
}

bool LeadAttackAction(int character, int action, bool stopping) {
    return character == 0 && action >= 61 && action <= (stopping ? 68 : 69);
}

namespace {
int SandglassLeadAttack(const Task* task, bool stopping) {
    const int p = PlayerIndexOfTask(task);
    // The arrays are indexed only with 0 or 1; any other index counts as no attack.
    if (p < 0 || p > 1) return 0;
    const CharacterWork* cw = PlayerCharacterWorks[p];
    const TaskWork* pw = PlayerTaskWorks[p];
    return cw && pw && LeadAttackAction(cw->characterId, pw->mode, stopping) ? 1 : 0;
}
} // namespace

int IsLeadAttackA(const Task* task) { return SandglassLeadAttack(task, false); }
int IsLeadAttackB(const Task* task) { return SandglassLeadAttack(task, true); }

void DrawModelScaledTinted(KwModel* model, float s) {
    if (!model) return;
    // This scale stays on the current matrix after the return, so a caller that draws more must
    // push and pop around the call.
    kwScaleCurrentMatrix(s, s, s);
    const float radius = model->radius;
    // The model's own field is changed for this draw and restored after it, or the next call would
    // scale an already scaled radius.
    model->radius = radius * s;
    SeeThroughDraw(model);
    model->radius = radius;
}

void SeeThroughDraw(KwModel* model) {
    if (!model) return;
    // The strips take the constant attribute masks (bit 0x800), whose blend
    // byte 0x08 turns blending on; their codes come from the material's blend
    // word (bit 0x8000): source alpha over what lies behind. The vertex
    // colours are tinted to the see-through white (alpha 0x65).
    const std::uint32_t control = kwDrawControlFlags, blend = kwMaterialBlendWord;
    SaveConstantAttrMasks();
    kwDrawControlFlags = (kwDrawControlFlags & ~0x220u) | 0x8800u;
    kwMaterialBlendWord = (kwMaterialBlendWord & 0x03FFFFFFu) | 0x94000000u;
    kwConstantAttrAndMask = 0xFFu;
    // Gives 0x08. With the AND mask at 0xFF no existing bit of that byte is dropped; this one is
    // only added.
    kwConstantAttrOrMask = (0x800u >> 8) & 0xFFu;
    CnkModelDrawTint(SeeThroughTint, model);
    RestoreConstantAttrMasks();
    kwDrawControlFlags = control;
    kwMaterialBlendWord = blend;
}

void DrawModelConstColor(KwModel* model, float a, float r, float g, float b) {
    if (!model) return;
    const std::uint32_t control = kwDrawControlFlags, blend = kwMaterialBlendWord;
    SaveConstantAttrMasks();
    SetConstantMaterialColor(a, r, g, b);
    kwDrawControlFlags = (kwDrawControlFlags & ~0x220u) | 0x10u;
    kwDrawChunkModel(model);
    SetConstantMaterialColor(0.0f, 0.0f, 0.0f, 0.0f);
    RestoreConstantAttrMasks();
    kwDrawControlFlags = control;
    kwMaterialBlendWord = blend;
}

int PointOnScreen(const KwVector* point) {
    if (!point) return 0;
    KwVector v = {};
    kwApplyCurrentMatrixToPoint(point, &v);
    float x = 0.0f, y = 0.0f;
    // A point that fails to project counts as off screen.
    if (!ViewPointProject(&v, &x, &y)) return 0;
    return std::fabs(x) < 320.0f && std::fabs(y) < 240.0f ? 1 : 0;
}

// Height is ignored: two points directly above one another are at distance 0.
float DistanceXZ(const KwVector* a, const KwVector* b) {
    const float dx = a->x - b->x, dz = a->z - b->z;
    return std::sqrt(dx * dx + dz * dz);
}

void SandglassSandDraw(int state, float frame) {
    const float run = frame / 59.0f;  // 0 at the start of a run, 1 when the sand is down
    if (state != 0) {
        kwPushMatrixStack();
        kwRotateMatrixX(kwGetCurrentMatrix(), 0x8000);
        // The floor of 0.02 keeps the heap from being scaled to zero height when the run ends. At
        // frame 29.5 both heaps stand at half height.
        kwScaleCurrentMatrix(1.0f, std::max(1.0f - run, 0.02f), 1.0f);
        kwDrawChunkModel(TombrelModel(TrSandHeap));
        kwPopMatrixStack();
    }
    kwPushMatrixStack();
    kwScaleCurrentMatrix(1.0f, std::max(run, 0.02f), 1.0f);
    kwDrawChunkModel(TombrelModel(TrSandHeap));
    kwPopMatrixStack();
    if (state == SandglassStateRunning) {
        const float width = SandglassStreamWidth(frame);
        kwPushMatrixStack();
        kwScaleCurrentMatrix(width, 7.0f, width);
        kwDrawChunkModel(TombrelModel(TrSandStream));
        kwPopMatrixStack();
    }
}
