// The alarm eyes: when a guard raises the alarm, up to four eyes appear at
// free spots of a ring round player 1, turn to the player, fire one laser
// beam each and spin away. The beam is what hurts in the stealth game: its
// shape carries attack strength 2. The guard's alarm lasts until the last
// eye is gone.
#include "src/stg26_Nestrun/Stage26Internal.h"

#include "graphics/kw/KwChunkDraw.h"
#include "graphics/kw/KwLibrary.h"
#include "src/Camera/Camera.h"
#include "src/OBJECT/ObjectFramework.h"
#include "src/c_colli/Collision.h"
#include "src/land/Land.h"
#include "src/main_gc/GameMemory.h"
#include "src/misc/Misc.h"
#include "src/player/Player.h"
#include "src/sound/SeSlot.h"
#include "src/stg23_Cloakrin/ModelDrawScaled.h"

#include <cmath>

// Numbers of the free ring spots. Only the first NestrunEyeSpotCount entries are valid;
// EyeSpotsFind fills them and ObjectEyeCreate takes them out.
std::int32_t NestrunEyeSpots[12] = {};

namespace {

const char EyeSource[] = "o_nr_eye";

// The first shape is the eye, the second the beam, which starts with no length and is stretched by
// EyeFire. BeamShape relies on this order, and the beam's offset matches the point where
// ObjectEyeDisplay draws it.
constexpr CollisionShape EyeShapes[2] = {
    {0, ColliFormSphere, 0x77, 0x0C, 0, {0.0f, 0.0f, 0.0f}, 5.0f, 0.0f, 0.0f, 0, 0, 0, 0},
    {0, ColliFormOrientedCylinder, 0x70, 0x22, ColliShapeDamageable | ColliShapeAltRotation, {0.0f, 1.728f, -3.206f},
     2.5f, 0.0f, 0.0f, 0, 0x4000, 0, 0}};

// Whether land stands between the player and a spot: a sphere of the spot's
// reach moved there meets a face turned against the move (a floor the move
// runs along does not count).
bool SpotBlocked(const KwVector& from, const KwVector& offset) {
    LandSweep sweep{};
    sweep.previous = from;
    sweep.wanted = {from.x + offset.x, from.y + offset.y, from.z + offset.z};
    // The spots lie 25 out and 20 up, and 25 squared plus 20 squared is 1025, so the radius equals
    // the length of the move, about 32.
    sweep.radius = std::sqrt(1025.0f);
    if (!LandSphereSweep(&sweep)) return false;
    // A floor with normal (0, 1, 0) gives +20 against the upward offset and does not block; a wall
    // facing back at the player gives a negative product and does.
    const float dot = sweep.normal.x * offset.x + sweep.normal.y * offset.y + sweep.normal.z * offset.z;
    return dot < 0.0f;
}

CollisionShape* BeamShape(Task* task) {
    CollisionRecord* rec = task->work ? task->work->collision : nullptr;
    return rec && rec->shapeCount >= 2 ? &rec->shapes[1] : nullptr;
}

void EyePlace(Task* task, const EyeWork* e) {
    const TaskWork* p = PlayerTaskWorks[0];
    if (!p) return;
    const KwVector o = EyeSpotOffset(e->spot);
    TaskWork* w = task->work;
    w->position = {p->position.x + o.x, p->position.y + o.y, p->position.z + o.z};
    Angle y = 0, x = 0;
    // The angles are taken from the vector player to eye, the same direction EyeFire uses, so the
    // eye does not jump when it starts aiming.
    VectorToAnglesYX(o.x, o.y, o.z, &y, &x);
    w->rotation[0] = x;
    w->rotation[1] = y;
    w->rotation[2] = 0;
}

// Runs once on entering a state, before that state's first step. Entering state 2 takes the beam's
// length back to 0, so the vanishing eye, which still registers its collision, no longer reaches
// the player with it.
void EyeStateInit(Task* task, EyeWork* e) {
    if (e->state == 1) {
        SeRequest(6, task, 1, 0);
        SeSetVolume(task, -1, 25);
    } else if (e->state == 2) {
        e->beamLength = 0.0f;
        if (CollisionShape* s = BeamShape(task)) {
            s->b = 0.0f;
            ColliCalcRadius(task);
        }
        e->spinSpeed = 0x400;
        e->scaleXSpeed = -0.015f;
        e->scaleYSpeed = 0.04f;
        e->fadeSpeed = -0.01f;
    }
}

// In phase 0 the eye follows the player and the beam grows by a quarter of the distance per frame:
// at a distance of 40 it reaches the player at frame 4 and is 200 long at frame 20. Phase 1 then
// freezes aim and length and moves the drawn beam 10 further on each frame, until frame 30 asks
// for the vanish.
void EyeFire(Task* task, EyeWork* e) {
    TaskWork* w = task->work;
    if (e->phase == 0) {
        if (const TaskWork* p = PlayerTaskWorks[0]) {
            const float dx = w->position.x - p->position.x, dy = w->position.y - p->position.y,
                        dz = w->position.z - p->position.z;
            Angle y = 0, x = 0;
            VectorToAnglesYX(dx, dy, dz, &y, &x);
            w->rotation[0] = x;
            w->rotation[1] = y;
            const float d = std::sqrt(dx * dx + dy * dy + dz * dz);
            e->beamLength = EyeBeamLength(d, e->frames);
            // The record's reach grows with the beam, or the pass would never
            // bring the beam and the player together.
            if (CollisionShape* s = BeamShape(task)) {
                s->b = e->beamLength;
                ColliCalcRadius(task);
            }
            if (e->frames == 20) {
                e->phase = 1;
                e->beamTravel = d * 0.25f;
            }
        }
    } else {
        e->beamOffset -= e->beamTravel;
    }
    if (e->frames == 30) e->nextState = 2;
}

// The speeds are raised before they are used, so every step is larger than the last. The width
// reaches 0 on the 23rd run and is clamped, or the eye would turn inside out; the fade drops below
// 0 on the 25th and ends the task.
void EyeVanish(Task* task, EyeWork* e) {
    e->spinSpeed += 0x100;
    e->scaleXSpeed -= 0.0025f;
    e->scaleYSpeed += 0.01f;
    e->fadeSpeed -= 0.0025f;
    e->spinAngle += e->spinSpeed;
    e->scaleX += e->scaleXSpeed;
    e->scaleY += e->scaleYSpeed;
    e->fade += e->fadeSpeed;
    if (e->scaleX < 0.0f) e->scaleX = 0.0f;
    if (e->fade < 0.0f) {
        e->fade = 0.0f;
        // Marked rather than freed at once, since ObjectEyeExec still uses the work after this
        // returns.
        TaskMarkFree(task);
    }
}

void ObjectEyeDisplay(Task* task) {
    const EyeWork* e = EyeWorkOf(task);
    if (!e) return;
    const TaskWork* w = task->work;
    NestrunModelSet& m = NestrunModels();
    kwPushMatrixStack();
    KwMatrix* cur = kwGetCurrentMatrix();
    kwTranslateMatrix(cur, w->position.x, w->position.y, w->position.z);
    if (e->state == 2) {
        // The aim is applied last and so acts on the model first; the squeeze and the spin then
        // work about the upright axis however the eye is tilted.
        kwRotateMatrixY(cur, e->spinAngle);
        kwScaleCurrentMatrix(e->scaleX, e->scaleY, e->scaleX);
        kwRotateMatrixY(cur, w->rotation[1]);
        kwRotateMatrixX(cur, w->rotation[0]);
        // The same value fills all four bytes, so colour and opacity sink together: a fade of 0.5
        // gives 127, or 0x7F7F7F7F.
        const auto a = static_cast<std::uint32_t>(e->fade * 255.0f) & 0xFFu;
        CnkModelDrawTint(a << 24 | a << 16 | a << 8 | a, &m.eye.model);
    } else {
        kwRotateMatrixY(cur, w->rotation[1]);
        kwRotateMatrixX(cur, w->rotation[0]);
        kwDrawChunkModel(&m.eye.model);
        if (e->state == 1 && e->beamLength > 0.0f) {
            kwTranslateMatrix(cur, 0.0f, 1.7276f, e->beamOffset - 3.2056f);
            const KwVector scale = {1.0f, 1.0f, e->beamLength};
            DrawChunkModelScaledXYZ(&m.beam.model, &scale);
        }
    }
    kwPopMatrixStack();
}

void ObjectEyeDestructor(Task* task) {
    // Read straight from the task and not through EyeWorkOf, so the clean-up does not depend on
    // the exec. Clearing the pointer keeps the live count from being lowered twice for one eye.
    auto* e = static_cast<EyeWork*>(task->userData.pointer);
    if (!e) return;
    MemFree(e, EyeSource, 461);
    task->userData.pointer = nullptr;
    --NestrunLiveEyes;
}

} // namespace

KwVector EyeSpotOffset(int k) {
    // A twelfth of a turn per spot, rounded down: spot 3 is at 0x3FFF, just short of a quarter
    // turn.
    const auto a = static_cast<Angle>(k * 0x1555);
    return {25.0f * kwGetSine(a), 20.0f, 25.0f * kwGetCosine(a)};
}

float EyeBeamLength(float d, int frames) { return d * 0.25f * static_cast<float>(frames); }

// Has to run before eyes are created. The count is zeroed first, so without a player no old spots
// remain. A spot within 25 of the camera is skipped, to keep an eye from filling the view.
void EyeSpotsFind() {
    NestrunEyeSpotCount = 0;
    const TaskWork* p = PlayerTaskWorks[0];
    if (!p) return;
    const KwVector from = {p->position.x, p->position.y, p->position.z};
    const CameraView* view = CameraViews[0];
    for (int k = 0; k < 12; ++k) {
        const KwVector o = EyeSpotOffset(k);
        const KwVector at = {from.x + o.x, from.y + o.y, from.z + o.z};
        if (SpotBlocked(from, o)) continue;
        if (view) {
            const float dx = at.x - view->pos.x, dy = at.y - view->pos.y, dz = at.z - view->pos.z;
            if (dx * dx + dy * dy + dz * dz < 25.0f * 25.0f) continue;
        }
        NestrunEyeSpots[NestrunEyeSpotCount++] = k;
    }
}

EyeWork* EyeWorkOf(Task* task) {
    // The exec serves as the type mark: for a task of any other kind the user pointer is not an
    // EyeWork.
    return task && task->exec == ObjectEyeExec ? static_cast<EyeWork*>(task->userData.pointer) : nullptr;
}

Task* ObjectEyeCreate(int) {
    if (NestrunEyeSpotCount <= 0 || !PlayerTaskWorks[0]) return nullptr;
    Task* task = TaskCreateWithWork(2, "ObjectEyeExec", ObjectEyeExec, TaskWithWork | TaskWithExtraWork);
    if (!task) return nullptr;
    auto* e = task->work && task->extraWork ? static_cast<EyeWork*>(MemAlloc(sizeof(EyeWork), EyeSource, 434)) : nullptr;
    if (!e) {
        TaskFree(task);
        return nullptr;
    }
    *e = EyeWork{};
    e->nextState = -1;
    e->scaleX = e->scaleY = e->fade = 1.0f;
    auto j = static_cast<int>(NestrunRandom() * static_cast<float>(NestrunEyeSpotCount));
    // Guards against a random value of 1, which would index one past the last valid spot.
    if (j >= NestrunEyeSpotCount) j = NestrunEyeSpotCount - 1;
    e->spot = NestrunEyeSpots[j];
    // Closes the gap so that no two eyes share a spot: with 0, 3, 5, 8 and index 1, the eye takes
    // 3 and 0, 5, 8 remain.
    for (int i = j; i + 1 < NestrunEyeSpotCount; ++i) NestrunEyeSpots[i] = NestrunEyeSpots[i + 1];
    --NestrunEyeSpotCount;
    task->userData.pointer = e;
    task->display = ObjectEyeDisplay;
    task->destructor = ObjectEyeDestructor;
    EyePlace(task, e);
    ColliInit(task, EyeShapes, 2, 4);
    ++NestrunLiveEyes;
    return task;
}

void ObjectEyeExec(Task* task) {
    EyeWork* e = EyeWorkOf(task);
    if (!e) return;
    // State changes are only requested during a run and take effect at the start of the next.
    // State 0 thus lasts a single run, and the frame count restarts at 0 for each state.
    if (e->nextState != -1) {
        e->state = e->nextState;
        e->nextState = -1;
        e->phase = 0;
        e->frames = 0;
        EyeStateInit(task, e);
    }
    switch (e->state) {
    case 0: e->nextState = 1; break;
    case 1: EyeFire(task, e); break;
    default: EyeVanish(task, e); break;
    }
    ++e->frames;
    // Once play stops, an eye that has not begun to vanish is sent to state 2 on its next run,
    // overriding any request made above, and its beam is not registered in this one.
    if (e->state == 2 || NestrunPlayRunning()) ColliRegister(task);
    else e->nextState = 2;
}
