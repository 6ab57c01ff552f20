// Stage 32's big meteor: a glowing rock the players kick along the ground,
// which bursts when anything but a player strikes it; its shape carries the
// strike code that opens the meteor gate and blows the box containers apart.
// And the flat flickering light sprite.
#include "src/stg32_Stellith/Stage32Internal.h"

#include "graphics/kw/KwChunkDraw.h"
#include "graphics/kw/KwLibrary.h"
#include "graphics/kw/KwRenderer.h"
#include "src/Kwutil/KwPrimitives.h"
#include "src/OBJECT/ObjectEffects.h"
#include "src/OBJECT/ObjectFramework.h"
#include "src/OBJECT/ObjectPhysics.h"
#include "src/OBJECT/StageObjects.h"
#include "src/c_colli/Collision.h"
#include "src/land/Land.h"
#include "src/player/Player.h"
#include "src/player/PlayerCore.h"
#include "src/score/Score.h"
#include "src/sound/SeSlot.h"

#include <cmath>

namespace {

// Strike code 0x13: what the meteor gate and the box containers answer to.
const CollisionShape MeteoBigShape = {0x13, ColliFormSphere, 0x77, 0xD2, 0x400, {0, 0, 0}, 35.0f, 0, 0, 0, 0, 0, 0};

// The task's user data holds the silhouette record, which MeteoBigDestruct frees.
SilhouetteRecord* MeteoBigShade(Task* task) { return static_cast<SilhouetteRecord*>(task->userData.pointer); }

KwVector* MeteoBigVelocity(Task* task) {
    return task->velocityWork ? TaskWorkView<KwVector>(task->velocityWork) : nullptr;
}

// While subMode is 0 the rock looks for kicks and moves by ComObjPhysMove; otherwise it bursts. A
// strike found in this frame sets subMode after the test, so the burst follows on the next run.
void MeteoBigExec(Task* task) {
    if (ObjectRangeCheckDefault(task)) return;
    TaskWork* w = task->work;
    ComObjWork* com = ComObjWorkOf(task);
    KwVector* v = MeteoBigVelocity(task);
    if (w->subMode == 0 && !(com && (com->flags & 0x80u))) {
        const CollisionRecord* r = w->collision;
        bool kicked = false;
        const Task* last = nullptr;
        // Hits are read from last to first, stopping at the first player attack. Without a kick
        // the loop reaches index 0, so the burst test below judges the other task of the first
        // hit.
        for (int i = r ? r->hitCount - 1 : -1; i >= 0; --i) {
            Task* other = r->hits[i].other;
            last = other;
            if (!other || !PlayerAttackHit(task, other)) continue;
            // Set before the speed is tested, so an attack too weak to push the rock still keeps
            // it from bursting.
            kicked = true;
            const KwVector* pv = other->velocityWork ? TaskWorkView<KwVector>(other->velocityWork) : nullptr;
            if (pv && v) {
                const float s = std::sqrt(pv->x * pv->x + pv->y * pv->y + pv->z * pv->z);
                // The push needs a player who is moving and not falling faster than 0.5; the lower
                // bound on s also keeps the divisions below away from zero.
                if (s > 0.3f && pv->y >= -0.5f) {
                    // The player's direction is scaled to length 3 and added to the rock's own
                    // velocity, with 1.3 more upwards. A player moving at (4, 0, 3) has s = 5 and
                    // adds (2.4, 1.3, 1.8).
                    v->x += pv->x * 3.0f / s;
                    v->y += pv->y * 3.0f / s + 1.3f;
                    v->z += pv->z * 3.0f / s;
                    SeRequest(4, nullptr, 0, 0);
                }
            }
            break;
        }
        // A touch by either player that isn't an attack leaves the rock whole.
        if (!kicked && r && r->hitCount > 0 && last != PlayerTasks[0] && last != PlayerTasks[1]) w->subMode = 1;
        if (v && std::sqrt(v->x * v->x + v->y * v->y + v->z * v->z) > 0.5f)
            SeRequestAtTimed(5, &w->position.x, task, 1, 0, 15);
        // The physics step registers the record.
        ComObjPhysMove(task);
        return;
    }
    // Burst.
    const float radius = MeteoBigShape.a;
    const KwVector at = {w->position.x, w->position.y, w->position.z};
    Stage32ModelSet& m = Stage32Models();
    for (int i = 0; i < 20; ++i) {
        // The spread follows the index, not chance: with radius 35, fragments start from 17.5 to
        // about 34 out, at speeds from 1 to about 2.4. The first five, which use the other piece,
        // are thus the innermost and slowest.
        const float f = static_cast<float>(i) / 20.0f;
        KwMatrix mx = kwIdentityMatrix();
        kwRotateMatrixZ(&mx, static_cast<Angle>(Stage32Degrees(Stage32Random() * 720.0f)));
        kwRotateMatrixX(&mx, static_cast<Angle>(Stage32Degrees(Stage32Random() * 720.0f)));
        const KwVector local = {0.0f, 0.5f * (1.0f + f) * radius, 0.0f};
        const KwVector dir = {0.0f, 1.0f + 1.5f * f, 0.0f};
        KwVector p, vel;
        kwTransformPoint(&mx, &p, &local, 1);
        kwTransformPoint(&mx, &vel, &dir, 1);
        p = {p.x + at.x, p.y + at.y, p.z + at.z};
        const Angle angles[3] = {0, 0, 0};
        EfCrash3DModelPiece(&p, angles, -100000.0f, &vel, nullptr, m.meteoBigPiece[i < 5 ? 0 : 1].model(), nullptr,
                            0x82000u);
    }
    // Eight times the radius of 35 gives a blast of 280.
    ExplosionBlastAdd(&at, 8.0f * radius);
    SeRequestAt(6, &w->position.x, nullptr, 0, 0);
    // The next run frees the task. Unlike MeteoExec, this doesn't call Stage32PlacementDone.
    task->exec = TaskFree;
}

void MeteoBigDisplay(Task* task) {
    LightSelect(3);
    Stage32PushPlace(task->work);
    kwDrawChunkModel(Stage32Models().meteoBig.model());
    // The glow is a second model drawn under the same matrix as the rock, its colour following the
    // blink ratio.
    EpDrawModelColor(&Stage32Models().meteoBigGlow.model, ColorLerp(0xFFFFFFFFu, 0xFF101010u, BlinkFadeRatio(14, 3, 10)));
    kwPopMatrixStack();
    LightSelect(LightObject);
}

void MeteoBigShadePass(Task* task) {
    SilhouettePass(MeteoBigShade(task), task->work, Stage32Models().meteoBig.model(), 2.8f, 1.0f);
}

void MeteoBigDestruct(Task* task) {
    // ComObjWorkFree is called only when the task has a collision record. The user data is cleared
    // after its record is freed, so no stale pointer is left behind.
    if (task->work && task->work->collision) ComObjWorkFree(task);
    SilhouetteRecordFree(MeteoBigShade(task));
    task->userData.pointer = nullptr;
}

void LightEffExec(Task* task) {
    if (ObjectRangeCheckDefault(task)) return;
    // Even frames are skipped, so each random look holds for two frames.
    if (!(ClockFrameCount & 1u)) return;
    TaskWork* w = task->work;
    // Picks one of three textures: a random 0.578 becomes 57, and 57 % 3 is 0. The mode and id
    // below are plain mirror switches for u and v.
    w->subMode = static_cast<std::uint8_t>(static_cast<int>(Stage32Random() * 100.0f) % 3);
    w->mode = Stage32Random() < 0.5f ? 1 : 0;
    w->id = Stage32Random() < 0.5f ? 1 : 0;
}

// The flat light: a textured quad of half sizes scale x and y in the local
// x-y plane, mirrored by the mode and fourth bytes, drawn unfogged.
void LightEffDisplay(Task* task) {
    const TaskWork* w = task->work;
    KwFogSettings& fog = kwFogSettings();
    // Fog is a shared setting, so its state is saved here and put back after the quad. While the
    // lock is set, the kwSetFog calls are left out and only the enable field changes.
    const std::int8_t fogWas = fog.enable;
    fog.enable = 0;
    if (!fog.lock) kwSetFog(0, fog.nearZ, fog.farZ, fog.colour);
    kwSetTextureList(Stage32ObjectTexList());
    // The three light textures follow the two prints in the stage's list.
    kwSetTextureIndex(2 + w->subMode % 3);
    Stage32PushPlace(w);
    const float sx = w->scale.x, sy = w->scale.y;
    // Mirroring swaps the two ends of the texture range: with mode 1, u runs from 1 to 0 across
    // the quad.
    const float u0 = w->mode ? 1.0f : 0.0f, u1 = 1.0f - u0;
    const float v0 = w->id ? 1.0f : 0.0f, v1 = 1.0f - v0;
    // Strip order, left edge then right edge, each from bottom to top, so four vertices make the
    // two triangles.
    const KwTexturedVertex quad[4] = {{-sx, -sy, 0.0f, u0, v0, 0xFFFFFFFFu},
                                      {-sx, sy, 0.0f, u0, v1, 0xFFFFFFFFu},
                                      {sx, -sy, 0.0f, u1, v0, 0xFFFFFFFFu},
                                      {sx, sy, 0.0f, u1, v1, 0xFFFFFFFFu}};
    kwDrawTexturedStrip(quad, 4);
    kwPopMatrixStack();
    fog.enable = fogWas;
    if (!fog.lock) kwSetFog(fog.mode, fog.nearZ, fog.farZ, fog.colour);
}

} // namespace

void ObjectMeteoBig(Task* task) {
    if (ObjectRangeCheckDefault(task)) return;
    TaskWork* w = task->work;
    const KwVector at = {w->position.x, w->position.y, w->position.z};
    // Waits, shapeless, while a player is this near (tried again every frame).
    if (PlayerInSphere(&at, 180.0f)) return;
    // Without a record nothing has been changed yet and exec is still this function, so the setup
    // is tried again.
    SilhouetteRecord* shade = SilhouetteRecordCreate();
    if (!shade) return;
    task->userData.pointer = shade;
    task->exec = MeteoBigExec;
    task->display = MeteoBigDisplay;
    task->destructor = MeteoBigDestruct;
    task->displayShade = MeteoBigShadePass;
    // Placed after the early returns, so the rock is raised by 5 once and not on every waiting
    // frame.
    w->position.y += 5.0f;
    ColliInit(task, &MeteoBigShape, 1, 9);
    ComObjWorkAttach(task);
    w->flags &= static_cast<std::uint16_t>(~0x40u);
    // MeteoBigExec also copes with a missing ComObjWork, so the setup goes on without these
    // physics values if there is none.
    if (ComObjWork* com = ComObjWorkOf(task)) {
        com->flags |= ComObjMayRest;
        com->topHeight = 0.0f;
        com->wallRadius = 75.0f;
        com->bottomOffset = 50.0f;
        com->ledgeReach = -25.0f;
        com->wallBounce = 150.0f;
        com->groundBounce = 0.5f;
    }
}

void ObjectLightEff(Task* task) {
    if (ObjectRangeCheckDefault(task)) return;
    task->exec = LightEffExec;
    // Drawn from the late display slot. Until the first odd frame the light shows its first
    // texture.
    task->displayLate = LightEffDisplay;
    task->destructor = EmptyFunc;
    task->work->subMode = 0;
}
