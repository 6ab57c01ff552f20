// The lagoon's water effects (the flecks are stage 07's debris, drawn with the
// lagoon's own fleck texture): the bubbles that rise through an updraft, the specks that
// stream along a side wind, and the turtle's splash. The bubbles and specks
// are shown, and move, only while the camera is under the deep basin's water
// away from the spring pools.
#include "src/stg18_Saltmere/Stage18Internal.h"

#include "graphics/kw/KwChunkDraw.h"
#include "graphics/kw/KwDrawState.h"
#include "graphics/kw/KwLibrary.h"
#include "src/Camera/Camera.h"
#include "src/OBJECT/ObjectFramework.h"
#include "src/land/Land.h"
#include "src/main_gc/GameMemory.h"
#include "src/player/Player.h"
#include "src/stg07_Sulvane/Stage07.h"
#include "src/stg23_Cloakrin/ModelDrawScaled.h"
#include "src/stg38_BastrelGrumbols/CylinderRandomPoint.h"

#include <cmath>

namespace {

const char SmEffectSource[] = "ef_sm_mizugomi";

// The particle record of a bubble or swirl child, in its second work record:
// the slot of its owner, the points and, for the swirl, the distances travelled.
struct SmParticles {
    // Points at the owner's own variable for this child, not at the task. Null when no slot was
    // given or after SaltmereParticlesForget.
    Task** slot;
    // Relative to the child's work position, which SmSpritesDraw puts on the matrix; moving that
    // position moves all the points.
    KwVector* points;
    // Signed distance along the wind, running from zero downwards. Stays null for the bubbles.
    float* travelled;
    std::int32_t count;
    float height;   // the bubbles' column height, the swirl's length
    float radius;
};

SmParticles* SmParticlesOf(Task* task) {
    return task && task->velocityWork ? TaskWorkView<SmParticles>(task->velocityWork) : nullptr;
}

constexpr std::uint32_t SmSpeckColour = 0xFF809050u;

// The bubbles' and specks' sprites: the first texture of the stage's object list.
void SmSpritesDraw(const TaskWork* w, const KwVector* points, int count, float size) {
    // Fog is off just for these sprites and is switched on afterwards whatever it was before, so a
    // caller that wants it off must set it again.
    KwFogSettings& fog = kwFogSettings();
    fog.enable = 0;
    kwRefreshFog();
    kwPushMatrixStack();
    kwTranslateMatrix(kwGetCurrentMatrix(), w->position.x, w->position.y, w->position.z);
    kwMaterialBlendWord = (kwMaterialBlendWord & 0x03FFFFFFu) | 0x84000000u;
    KwTexList speck = {SaltmereObjectTexListEntry()->textures, 1};
    kwSetTextureList(&speck);
    kwSetTextureIndex(0);
    SpriteRenderStateSet(1);
    SpriteChainDraw(points, count, 0.0f, size, size, SmSpeckColour);
    kwPopMatrixStack();
    kwMaterialBlendWord = (kwMaterialBlendWord & 0x03FFFFFFu) | 0x94000000u;
    fog.enable = 1;
    kwRefreshFog();
}

// Clears the owner's slot only while it still names this task, so a newer child stored there is
// left alone. Both arrays are tested one by one because SmParticlesCreate installs this destructor
// before it checks the allocations.
void SmParticlesDestruct(Task* task) {
    SmParticles* r = SmParticlesOf(task);
    if (!r) return;
    if (r->slot && *r->slot == task) *r->slot = nullptr;
    if (r->points) MemFree(r->points, SmEffectSource, 383);
    if (r->travelled) MemFree(r->travelled, SmEffectSource, 387);
    *r = {};
}

// Draws both kinds: SmParticlesCreate installs it for bubbles and swirl alike. Mode 1, set by
// either exec while the effect is out of view, suppresses it.
void WindBubblesDisp(Task* task) {
    SmParticles* r = SmParticlesOf(task);
    if (!r || !r->points || task->work->mode != 0) return;
    SmSpritesDraw(task->work, r->points, r->count, 0.15f);
}

void WindBubblesExec(Task* task) {
    SmParticles* r = SmParticlesOf(task);
    if (!r || !r->points) return;
    if (!SaltmereUnderwaterFxVisible()) {
        task->work->mode = 1;
        return;
    }
    task->work->mode = 0;
    for (int i = 0; i < r->count; ++i) {
        KwVector& b = r->points[i];
        b.y += SaltmereRandom() * 0.6f + 0.6f;
        // Above the column top a bubble has a one in twenty chance per step of restarting at the
        // bottom, and 25 units higher it must. With a height of 100, one at 110 restarts on a draw
        // below 0.05, one at 126 at once. Its x and z are kept.
        if (b.y > r->height + 25.0f || (b.y > r->height && SaltmereRandom() < 0.05f)) b.y = 0.0f;
    }
}

// One speck of a side wind: a point of the cross-section moved back along the wind.
void SideWindSwirlSeed(SmParticles* r, int i, Angle ry) {
    const Angle a = static_cast<Angle>(static_cast<std::int32_t>(SaltmereRandom() * 65536.0f));
    const float u = SaltmereRandom() * kwGetCosine(a) * r->radius * 0.8f;
    const float v = SaltmereRandom() * kwGetSine(a) * r->radius * 0.8f;
    const float t = -SaltmereRandom() * r->height;
    const float s = kwGetSine(ry), c = kwGetCosine(ry);
    // Turns the local point (u, v, t) about the y axis by the wind's heading: at ry 0 it stays (u,
    // v, t), a quarter turn on it becomes (t, v, -u).
    r->points[i] = {u * c + t * s, v, -u * s + t * c};
    // Must equal the offset put into the point, as SideWindSwirlExec later subtracts the travelled
    // distance to get back to the cross-section.
    r->travelled[i] = t;
}

void SideWindSwirlExec(Task* task) {
    SmParticles* r = SmParticlesOf(task);
    if (!r || !r->points || !r->travelled) return;
    if (!SaltmereUnderwaterFxVisible()) {
        task->work->mode = 1;
        return;
    }
    task->work->mode = 0;
    const Angle ry = static_cast<Angle>(task->work->rotation[1]);
    const float s = kwGetSine(ry), c = kwGetCosine(ry);
    for (int i = 0; i < r->count; ++i) {
        const float step = -(SaltmereRandom() + 1.0f);
        float& d = r->travelled[i];
        KwVector& p = r->points[i];
        d += step;
        p.x += step * s;
        p.z += step * c;
        const float far = std::fabs(d);
        if ((far > r->height && SaltmereRandom() < 0.05f) || far > r->height + 25.0f) {
            // Taking off the whole signed distance leaves the speck's own u and v: at ry 0 with d
            // at -126, z goes from -126 to 0. This holds while rotation[1] keeps the value used
            // for seeding.
            p.x -= d * s;
            p.z -= d * c;
            d = 0.0f;
        }
    }
}

// Makes either child from the owner's work: position and heading are copied once, scale.y gives
// the length and scale.x the radius. Returns null for an owner without work, a count of zero or
// less, or a failed allocation, and the slot is then left untouched.
Task* SmParticlesCreate(Task* owner, int count, Task** slot, TaskFunc exec, bool swirl) {
    if (!owner || !owner->work || count <= 0) return nullptr;
    Task* child = TaskCreateChild(TaskWithWork | TaskWithVelocityWork, exec, owner);
    if (!child) return nullptr;
    if (!child->work || !child->velocityWork) {
        TaskFree(child);
        return nullptr;
    }
    SmParticles* r = SmParticlesOf(child);
    *r = {};
    r->points = static_cast<KwVector*>(MemCalloc(count, sizeof(KwVector), SmEffectSource, 425));
    if (swirl) r->travelled = static_cast<float*>(MemCalloc(count, sizeof(float), SmEffectSource, 587));
    child->destructor = SmParticlesDestruct;
    if (!r->points || (swirl && !r->travelled)) {
        TaskFree(child);
        return nullptr;
    }
    const TaskWork* ow = owner->work;
    child->work->position = ow->position;
    child->work->rotation[1] = ow->rotation[1];
    child->work->mode = 0;
    child->display = WindBubblesDisp;
    r->count = count;
    r->height = ow->scale.y;
    r->radius = ow->scale.x;
    for (int i = 0; i < count; ++i) {
        if (swirl) SideWindSwirlSeed(r, i, static_cast<Angle>(ow->rotation[1]));
        else CylinderRandomPoint(&r->points[i], ow->scale.y, ow->scale.x);
    }
    r->slot = slot;
    if (slot) *slot = child;
    return child;
}

void EffectShibukiDisp(Task* task) {
    const TaskWork* w = task->work;
    const int frame = static_cast<int>(w->timer) & 31;
    const int screen = CameraCurrentScreen >= 0 && CameraCurrentScreen < CameraBlockCount ? CameraCurrentScreen : 0;
    const CameraView* view = CameraViews[screen];
    kwPushMatrixStack();
    kwTranslateMatrix(kwGetCurrentMatrix(), w->position.x, w->position.y, w->position.z);
    // Facing the camera.
    if (view && static_cast<Angle>(view->ang[1]) != 0) kwRotateMatrixY(kwGetCurrentMatrix(), static_cast<Angle>(view->ang[1]));
    kwSetTextureList(SaltmereSplashTexList(frame));
    DrawChunkModelScaled(SaltmereSplashModel(frame), w->scale.x);
    kwPopMatrixStack();
}

} // namespace

// For an owner whose slot variable is going away before the child: with the link cut,
// SmParticlesDestruct no longer writes through it.
void SaltmereParticlesForget(Task* child) {
    if (SmParticles* r = SmParticlesOf(child)) r->slot = nullptr;
}

// Recognises the children by their exec. For a task of another kind the result is null and count
// is not written.
KwVector* SaltmereParticlesOf(Task* task, int* count) {
    if (!task || (task->exec != WindBubblesExec && task->exec != SideWindSwirlExec)) return nullptr;
    SmParticles* r = SmParticlesOf(task);
    if (count) *count = r ? r->count : 0;
    return r ? r->points : nullptr;
}

Task* WindBubblesCreate(Task* owner, int count, Task** slot) {
    return SmParticlesCreate(owner, count, slot, WindBubblesExec, false);
}

Task* SideWindSwirlCreate(Task* owner, int count, Task** slot) {
    return SmParticlesCreate(owner, count, slot, SideWindSwirlExec, true);
}

bool SaltmereUnderwaterFxVisible() {
    const TaskWork* p = PlayerTaskWorks[0];
    if (!p || !(LandBlockMask[0] & SaltmereAreaDeep)) return false;
    const int screen = CameraCurrentScreen >= 0 && CameraCurrentScreen < CameraBlockCount ? CameraCurrentScreen : 0;
    const CameraView* view = CameraViews[screen];
    if (!view || !(view->pos.y < SaltmereWaterLevel(0))) return false;
    // The camera decides the depth, but the player's position decides the exclusions: above y 100,
    // inside either of two rectangles, the effect is off. The ranges are half open and meet at z
    // 1210, so x 200, z 1210 falls in the second alone.
    const float x = p->position.x, y = p->position.y, z = p->position.z;
    if (y > 100.0f && x >= -80.0f && x < 270.0f && z >= 860.0f && z < 1210.0f) return false;
    if (y > 100.0f && x >= 140.0f && x < 270.0f && z >= 1210.0f && z < 1450.0f) return false;
    return true;
}

Task* EffectShibukiCreate(float size, const KwVector* position) {
    if (!position) return nullptr;
    Task* task = TaskCreateWithWork(1, "EffectShibukiExec", EffectShibukiExec, TaskWithWork);
    if (!task) return nullptr;
    TaskWork* w = task->work;
    w->position = {position->x, position->y, position->z};
    w->scale = {size, size, size};
    w->timer = 0;
    task->displayLate = EffectShibukiDisp;
    task->destructor = EmptyFunc;
    return task;
}

// EffectShibukiCreate starts the timer at 0 and it goes up before the test, so the thirty-first
// call frees the task and the frame index stays below 31 while it lives.
void EffectShibukiExec(Task* task) {
    TaskWork* w = task->work;
    ++w->timer;
    if (w->timer >= 31) TaskFree(task);
}
