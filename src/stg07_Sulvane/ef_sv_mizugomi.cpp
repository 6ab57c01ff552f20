// Under water the viewer swims through a cloud of flecks: 1,270 particles in a
// sphere of 100 around the point halfway between player 1 and the camera. They
// stay put in the world while that point moves, drift on a wobbling current,
// and are thrown back onto the sphere's shell when they leave it.
#include "src/stg07_Sulvane/Stage07Internal.h"

#include "graphics/kw/KwDrawState.h"
#include "graphics/kw/KwLibrary.h"
#include "src/Camera/Camera.h"
#include "src/OBJECT/ObjectFramework.h"
#include "src/main_gc/GameMemory.h"
#include "src/misc/GameRand.h"
#include "src/player/Player.h"
#include "src/score/Score.h"
#include "src/stg18_Saltmere/RandomSpherePoint.h"

#include <cmath>
#include <cstdlib>

namespace {

// The debris record, in the task's second work area (the particle array is the
// task's own allocation, freed by its destructor).
struct MizugomiRecord {
    // Offsets from the task's position, not world positions; MizugomiDisplay adds the centre
    // through the matrix.
    KwVector* particles;
    std::int32_t count;
    // The creator's own pointer to this task, or null. The destructor clears it so that the
    // creator sees the cloud is gone.
    Task** slot;
    KwTexList* texture;  // its first texture is the fleck's ("miu32_mi001")
};
// Null when the second work area is missing, so callers can test for a task that was only half
// built.
MizugomiRecord* MizugomiOf(Task* task) {
    return task && task->velocityWork ? TaskWorkView<MizugomiRecord>(task->velocityWork) : nullptr;
}

struct MizugomiWaveRow {
    std::int32_t step;
    float amplitude;
};
// Steps are angle units a frame, with 65,536 to a turn: 368 comes round in about 178 frames, 176
// in about 372 and 21 in about 3,121. The amplitudes add up to 0.44, the most the wobble can
// reach.
constexpr MizugomiWaveRow MizugomiWaves[3] = {{368, 0.06f}, {176, 0.08f}, {21, 0.3f}};

float MizugomiSin(std::uint32_t angle) {
    return std::sin(static_cast<float>(angle & 0xFFFFu) * (6.2831853f / 65536.0f));
}

} // namespace

void MizugomiDestructor(Task* task) {
    MizugomiRecord* r = MizugomiOf(task);
    if (!r) return;
    // Cleared only while it still names this task, since the slot may hold a newer one by now.
    if (r->slot && *r->slot == task) *r->slot = nullptr;
    if (r->particles) MemFree(r->particles, "ef_sv_mizugomi", 1);
    r->particles = nullptr;
    r->count = 0;
    r->slot = nullptr;
    r->texture = nullptr;
}

void MizugomiDisplay(Task* task) {
    TaskWork* w = task->work;
    MizugomiRecord* r = MizugomiOf(task);
    // A nonzero mode or a null texture, as MizugomiTextureSet can leave, hides the cloud without
    // ending the task.
    if (w->mode != 0 || !r || !r->particles || !r->texture) return;
    KwFogSettings& fog = kwFogSettings();
    // Fog is off only for the flecks; every path from here on reaches the lines that turn it on
    // again.
    fog.enable = 0;
    kwRefreshFog();
    kwPushMatrixStack();
    kwTranslateMatrix(kwGetCurrentMatrix(), w->position.x, w->position.y, w->position.z);
    // Only the top six bits are replaced. After the draw they are set to a fixed value, not to
    // what they were before.
    kwMaterialBlendWord = (kwMaterialBlendWord & 0x03FFFFFFu) | 0x84000000u;
    KwTexList debris = {r->texture->textures, 1};
    kwSetTextureList(&debris);
    kwSetTextureIndex(0);
    // The flecks: one chain of small camera-facing sprites, all points at once.
    SpriteRenderStateSet(1);
    SpriteChainDraw(r->particles, r->count, 0.0f, MizugomiSpriteSize, MizugomiSpriteSize, MizugomiColour);
    kwPopMatrixStack();
    kwMaterialBlendWord = (kwMaterialBlendWord & 0x03FFFFFFu) | 0x94000000u;
    fog.enable = 1;
    kwRefreshFog();
}

void MizugomiTextureSet(Task* task, KwTexList* list) {
    // The exec pointer shows that the task is really a fleck cloud, and so that its second work
    // area holds this record.
    if (!task || task->exec != MizugomiExec) return;
    if (MizugomiRecord* r = MizugomiOf(task)) r->texture = list;
}

// Without player 1 `out` is left untouched, so callers zero it first. Without a camera the
// player's own position serves.
void CalcPlayerCameraMidpoint(KwVector* out) {
    const TaskWork* p = PlayerTaskWorks[0];
    if (!out || !p) return;
    const KwVector player = {p->position.x, p->position.y, p->position.z};
    const CameraView* camera = CameraViews[0];
    if (!camera) {
        *out = player;
        return;
    }
    *out = {(player.x + camera->pos.x) * 0.5f, (player.y + camera->pos.y) * 0.5f, (player.z + camera->pos.z) * 0.5f};
}

// Keeping 16 bits of the frame count stops the product from overflowing, at most 368 * 65,535. The
// wave has no jump when t wraps, because 65,536 times any step is a whole number of turns.
float MizugomiWobble(std::uint32_t t) {
    float sum = 0.0f;
    for (const MizugomiWaveRow& row : MizugomiWaves)
        sum += row.amplitude * MizugomiSin(static_cast<std::uint32_t>(row.step) * (t & 0xFFFFu));
    return sum;
}

KwVector* MizugomiParticles(Task* task) {
    if (!task || task->exec != MizugomiExec) return nullptr;
    MizugomiRecord* r = MizugomiOf(task);
    return r ? r->particles : nullptr;
}

// Returns null with the slot untouched when player 1, the task or any of its memory is missing.
// `slot` itself may be null.
Task* MizugomiCreate(Task** slot) {
    if (!PlayerTaskWorks[0]) return nullptr;
    Task* task = TaskCreate(1, MizugomiExec, "MizugomiExec");
    if (!task) return nullptr;
    task->work = TaskAllocData1();
    task->velocityWork = task->work ? TaskAllocData2() : nullptr;
    if (!task->work || !task->velocityWork) {
        TaskFree(task);
        return nullptr;
    }
    KwVector centre = {};
    CalcPlayerCameraMidpoint(&centre);
    task->work->position = {centre.x, centre.y, centre.z};
    // The index of the player whose work MizugomiExec needs in order to live on.
    task->work->id = 0;
    MizugomiRecord* r = MizugomiOf(task);
    r->particles = static_cast<KwVector*>(MemCalloc(MizugomiCount, sizeof(KwVector), "ef_sv_mizugomi", 2));
    if (!r->particles) {
        TaskFree(task);
        return nullptr;
    }
    // The callbacks are attached only once the particles exist; the early exits above free the
    // task before this destructor is set.
    task->displayLate = MizugomiDisplay;
    task->destructor = MizugomiDestructor;
    r->count = MizugomiCount;
    for (int i = 0; i < r->count; ++i) RandomSpherePoint(&r->particles[i], MizugomiRadius, 0);
    r->slot = slot;
    r->texture = SulvaneObjectTexList();
    if (slot) *slot = task;
    return task;
}

void MizugomiExec(Task* task) {
    TaskWork* w = task->work;
    MizugomiRecord* r = MizugomiOf(task);
    if (!PlayerTaskWorks[w->id] || !r || !r->particles) {
        TaskFree(task);
        return;
    }
    KwVector m = {};
    CalcPlayerCameraMidpoint(&m);
    // Old centre minus new centre. Added to each offset, it keeps the fleck in place in the world:
    // when the centre goes from 10 to 13, an offset of 5 becomes 2, and both give 15.
    const KwVector shift = {w->position.x - m.x, w->position.y - m.y, w->position.z - m.z};
    w->position = {m.x, m.y, m.z};
    // The centre is followed even in other modes, so a return to mode 0 does not begin with one
    // huge shift that throws every fleck out at once.
    if (w->mode != 0) return;
    const std::uint32_t t = ClockFrameCount;
    const Angle a = static_cast<Angle>(static_cast<std::int32_t>(8.0f * static_cast<float>(t)));
    // The absolute value gives the length of the drift, 0 to 0.44; its direction comes from the
    // slowly turning matrix below.
    const float wave = std::fabs(MizugomiWobble(t));
    KwMatrix turn = kwIdentityMatrix();
    if (static_cast<Angle>(2 * a) != 0) kwRotateMatrixX(&turn, static_cast<Angle>(2 * a));
    if (a != 0) kwRotateMatrixZ(&turn, a);
    const KwVector up = {0.0f, wave, 0.0f};
    KwVector drift = {};
    kwTransformPoint(&turn, &drift, &up, 1);
    // One step serves all flecks, so the cloud moves as a body. The vertical drift is halved, but
    // the shift is not, or the flecks would slide when the centre rises.
    const KwVector step = {shift.x + drift.x, shift.y + 0.5f * drift.y, shift.z + drift.z};
    const float limit = MizugomiRadius * MizugomiRadius;
    for (int i = 0; i < r->count; ++i) {
        KwVector& o = r->particles[i];
        const KwVector n = {o.x + step.x, o.y + step.y, o.z + step.z};
        // Compares squares to spare a square root for each of the flecks.
        if (n.x * n.x + n.y * n.y + n.z * n.z <= limit) {
            o = n;
        } else {
            // The radius is cut by a small random amount so that a fleck returns just inside the
            // limit; exactly on it, rounding or the next step could throw it out again.
            RandomSpherePoint(&o, MizugomiRadius - SulvaneRandom(), 1);
        }
    }
}
