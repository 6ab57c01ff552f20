// The blast hatches HATCH_A (a floor hatch) and HATCH_B (a wall hatch), wired
// to a dynamite group: once no charge of the group is left the door blows
// off, the hatch hisses, air streams into it (HatchAirExec) and it becomes a
// force field that draws players to the opening, pushes them through and
// loses them beyond it.
#include "src/stg24_Turbane/Stage24.h"
#include "src/stg24_Turbane/Stage24Internal.h"

#include "graphics/kw/KwDrawState.h"
#include "graphics/kw/KwLibrary.h"
#include "graphics/kw/KwMatrix.h"
#include "src/OBJECT/ObjectEffects.h"
#include "src/OBJECT/ObjectFramework.h"
#include "src/OBJECT/StageGimmicks.h"
#include "src/land/Land.h"
#include "src/main_gc/GameMemory.h"
#include "src/misc/GameRand.h"
#include "src/player/Player.h"
#include "src/sound/SeSlot.h"

#include <algorithm>
#include <cmath>

namespace {

// Tag handed to the allocator with a small number for the place of the call: 1 and 2 take and free
// the hatch record, 3 and 4 the air record.
const char HatchSource[] = "..\\..\\src\\stg24_Turbane\\o_tb_hatch.c";
constexpr int AirCount = 35;

// ---- Hatch air -------------------------------------------------------------------------------------

struct AirWork {
    // Kept in the air task's own frame, with z along the stream. AirDisplay applies the task's
    // position and rotation, so a moved or turned task needs no change here.
    KwVector points[AirCount];
    // Exec steps left before the point of the same index is put back at the far end.
    std::uint16_t counters[AirCount];
    std::int32_t count;
    // The first value scales the spawn distance of the points and is not a velocity. At 80 a point
    // starts between 5.6 and 85.6 units out.
    float speed, spread;
};

AirWork* AirOf(const Task* t) { return t ? static_cast<AirWork*>(t->userData.pointer) : nullptr; }

// Places a point at distance s inside a cone and gives it a life of as many steps as s needs to
// shrink to e at a factor of 0.96. The first fill uses the whole depth so the points do not arrive
// as one shell; later respawns start in the outer fifth. At speed 80, e is 5.6, and a point at
// 85.6 gets 66 steps.
void AirSpawn(AirWork* a, int i, bool spread) {
    const float r = TbRand01();
    const float e = 0.07f * a->speed;
    const float s = (spread ? r : 0.8f + 0.2f * r) * a->speed + e;
    KwMatrix m = kwIdentityMatrix();
    // 182.04444 is 65536 / 360, so 45 degrees become 8192 angle units. The cast to a signed
    // integer comes first because the value may be negative.
    kwRotateMatrixY(&m, static_cast<Angle>(static_cast<std::int32_t>((TbRand01() * 90.0f - 45.0f) * 182.04444f)));
    kwRotateMatrixX(&m, static_cast<Angle>(static_cast<std::int32_t>((TbRand01() * 80.0f - 40.0f) * 182.04444f)));
    const KwVector local = {0.0f, 0.0f, s};
    kwTransformPoint(&m, &a->points[i], &local, 0);
    const float n = std::log(e / s) / std::log(0.96f);
    // With speed 0 both lengths are 0 and the quotient is not a number, which becomes a life of 1.
    // The upper bound keeps the value inside 16 bits.
    a->counters[i] = static_cast<std::uint16_t>(std::clamp(std::isfinite(n) ? n : 1.0f, 1.0f, 65000.0f));
}

void AirExec(Task* task) {
    AirWork* a = AirOf(task);
    // AirDisplay counts undrawn frames in id. From the fourth one on the points stand still, and
    // they resume where they were once a draw resets the count.
    if (!a || task->work->id >= 4) return;
    KwMatrix r = kwIdentityMatrix();
    kwRotateMatrixZ(&r, 0xAC);
    for (int i = 0; i < a->count; ++i) {
        // z shrinks by 4% a step but x and y by 1.5%, so the points rush towards the opening while
        // the turn of 0xAC units winds them into a swirl.
        const KwVector d = {a->points[i].x * 0.985f, a->points[i].y * 0.985f, a->points[i].z * 0.96f};
        kwTransformPoint(&r, &a->points[i], &d, 0);
        if (a->counters[i] == 0) AirSpawn(a, i, false);
        else --a->counters[i];
    }
}

void AirDisplay(Task* task) {
    AirWork* a = AirOf(task);
    TaskWork* w = task->work;
    const KwVector at = {w->position.x, w->position.y, w->position.z};
    if (!a || !ViewDepthInRange(&at, -100.0f, 300.0f)) {
        // Stops at 255, since a wrap to 0 would wake AirExec while the air is still out of view.
        if (w->id < 255) ++w->id;
        return;
    }
    w->id = 0;
    kwSetFogEnable(0);
    kwPushMatrixStack();
    KwMatrix* m = kwGetCurrentMatrix();
    kwTranslateMatrix(m, at.x, at.y, at.z);
    kwRotateMatrixZ(m, static_cast<Angle>(w->rotation[2]));
    kwRotateMatrixY(m, static_cast<Angle>(w->rotation[1]));
    kwRotateMatrixX(m, static_cast<Angle>(w->rotation[0]));
    if (WpHolePointTexList) kwSetTextureList(WpHolePointTexList);
    const std::uint32_t blendWas = kwMaterialBlendWord;
    kwMaterialBlendWord = (blendWas & 0x03FFFFFFu) | 0x84000000u;
    SpriteChainDraw(a->points, a->count, 0.0f, 1.5f, 1.5f, 0xFFDFDFDFu);
    // Draws the same points again in full white, turned by the angle AirExec applies in one step,
    // which thickens the swirl without more points.
    kwRotateMatrixZ(kwGetCurrentMatrix(), 0xAC);
    SpriteChainDraw(a->points, a->count, 0.0f, 1.5f, 1.5f, 0xFFFFFFFFu);
    kwMaterialBlendWord = (blendWas & 0x03FFFFFFu) | 0x94000000u;
    kwPopMatrixStack();
    kwSetFogEnable(1);
}

void AirDestruct(Task* task) {
    if (AirWork* a = AirOf(task)) MemFree(a, HatchSource, 4);
    task->userData.pointer = nullptr;
}

// With a parent the air is its child and goes when the children are freed; without one it is a
// task of its own. Returns null when the task, its work or the record can't be had.
Task* AirCreate(const KwVector& at, std::int32_t ax, std::int32_t ay, std::int32_t az, float speed, float spread,
                Task* parent) {
    Task* t = parent ? TaskCreateChild(TaskWithWork, AirExec, parent)
                     : TaskCreateWithWork(2, "HatchAirExec", AirExec, TaskWithWork);
    if (!t) return nullptr;
    auto* a = static_cast<AirWork*>(MemCalloc(1, sizeof(AirWork), HatchSource, 3));
    if (!t->work || !a) {
        if (a) MemFree(a, HatchSource, 4);
        // The destructor is not set yet, so the record is freed by hand above and the half-made
        // task is left to free itself on its next run.
        t->exec = TaskFree;
        return nullptr;
    }
    t->userData.pointer = a;
    t->displaySorted = AirDisplay;
    t->destructor = AirDestruct;
    t->work->position = {at.x, at.y, at.z};
    t->work->rotation[0] = ax;
    t->work->rotation[1] = ay;
    t->work->rotation[2] = az;
    a->count = AirCount;
    a->speed = speed;
    a->spread = spread;
    // Must come after speed is set, because AirSpawn derives both distance and life from it.
    for (int i = 0; i < AirCount; ++i) AirSpawn(a, i, true);
    return t;
}

// ---- Hatch -----------------------------------------------------------------------------------------

bool IsOpen(const Task* task) { return task->work->mode == 1; }

// Closed and open states are decided afresh from the dynamite count on each run. The step that
// finds the group empty fires the burst once, and from then on TurbaneHatchOpenStep moves the door
// while an air child is kept alive.
void HatchExec(Task* task) {
    if (ObjectRangeCheckDefault(task)) return;
    TurbaneHatchRecord* h = TurbaneHatchOf(task);
    if (!h) return;
    TaskWork* w = task->work;
    const KwVector at = {w->position.x, w->position.y, w->position.z};
    if ((w->mode == 0 || h->opening < 25.0f) && PlayerInSphere(&at, 100.0f)) w->flags |= 0x100u;
    else w->flags &= static_cast<std::uint16_t>(~0x100u);
    // The low byte of the X rotation is the dynamite group, not a tilt. Group 0 means no group,
    // and such a hatch stays closed.
    const std::uint32_t group = static_cast<std::uint32_t>(w->rotation[0]) & 0xFFu;
    if (group == 0 || DynamiteGroupCount(group) > 0) {
        w->mode = 0;
        h->spinA = h->spinB = 0;
        h->speed = h->opening = h->flap = h->flapSpeed = 0.0f;
        if (h->wall && task->child) TaskFreeChildren(task);
        return;
    }
    if (w->mode == 0) {
        const KwVector p = TbTurnY(h->wall ? KwVector{5.0f, 15.0f, 0.0f} : KwVector{0.0f, -5.0f, 0.0f}, w->rotation[1]);
        const KwVector v = TbTurnY(h->wall ? KwVector{2.0f, 0.0f, 0.0f} : KwVector{0.0f, 2.0f, 0.0f}, w->rotation[1]);
        const KwVector puff = {at.x + p.x, at.y + p.y, at.z + p.z};
        BombPtclCreate(&puff, &v, 18.0f);
        // A negative start draws the door inwards first. opening falls to about -9.4, turns
        // positive on the 28th step and passes 25 on the 41st, when the force field starts.
        h->speed = -1.5f;
        h->flap = h->flapSpeed = 0.0f;
        w->mode = 1;
    }
    SeRequestAtTimed(9, &at.x, task, 1, 0, 10);
    TurbaneHatchOpenStep(*h);
    // Testing for a child instead of the mode change lets a failed AirCreate be tried again on a
    // later run.
    if (!task->child) {
        if (h->wall) {
            const KwVector o = TbTurnY({-30.0f, 12.0f, 0.0f}, w->rotation[1]);
            // The quarter turn lays the stream's z axis along the hatch's local x axis, the one
            // the wall force pushes along. The floor hatch pitches it onto y instead.
            AirCreate({at.x + o.x, at.y + o.y, at.z + o.z}, 0, w->rotation[1] + 0x4000, 0, 80.0f, 0.5f, task);
        } else {
            const KwVector o = TbTurnY({0.0f, -20.0f, 0.0f}, w->rotation[1]);
            AirCreate({at.x + o.x, at.y + o.y, at.z + o.z}, -0x4000, 0, 0, 80.0f, 0.5f, task);
        }
    }
}

void HatchDisplay(Task* task) {
    const TurbaneHatchRecord* h = TurbaneHatchOf(task);
    if (!h) return;
    const TaskWork* w = task->work;
    const std::uint32_t c = ColorLerp(0xFF101010u, 0xFFFFFFFFu, BlinkFadeRatio(38, 6, 20));
    const bool open = IsOpen(task);
    // The door creeps at a fifth of opening up to 25, then follows it one to one. Both branches
    // give 5 at 25, so there is no jump: 10 gives 2 and 40 gives 20.
    const float g = h->opening < 25.0f ? h->opening * 0.2f : h->opening - 25.0f + 5.0f;
    kwSetTextureList(TurbaneObjTexList());
    kwPushMatrixStack();
    KwMatrix* m = kwGetCurrentMatrix();
    kwTranslateMatrix(m, w->position.x, w->position.y, w->position.z);
    kwRotateMatrixY(m, static_cast<Angle>(w->rotation[1]));
    EpDrawModel(TurbaneModel(TbHatchFrame));
    EpDrawModelColor(TurbaneModel(TbHatchLamp), open ? c : ColorLerp(0xFF101010u, 0xFFFFFFFFu, 0.5f));
    kwPushMatrixStack();
    // opening is negative during the first steps, and this test keeps the door in its frame until
    // it turns positive.
    if (open && h->opening > 0.0f) {
        if (h->wall) kwTranslateMatrix(kwGetCurrentMatrix(), -g, -0.6f * g, 0.25f * g);
        else kwTranslateMatrix(kwGetCurrentMatrix(), 0.0f, -g, 0.0f);
    }
    EpDrawModel(TurbaneModel(TbHatchDoor));
    kwPopMatrixStack();
    kwTranslateMatrix(kwGetCurrentMatrix(), 0.0f, h->flap, 0.0f);
    EpDrawModel(TurbaneModel(TbHatchFlap));
    kwPopMatrixStack();
}

void HatchDestruct(Task* task) {
    // Read directly and not through TurbaneHatchOf, which returns null once exec is no longer
    // HatchExec; the record would then leak.
    auto* h = static_cast<TurbaneHatchRecord*>(task->userData.pointer);
    ForceFieldRemove(task);
    if (!h) return;
    // The land entry lives inside the record and was registered by address, so it has to be
    // removed before the record is freed.
    if (h->registered) DynamicLandRemove(task, &h->land);
    MemFree(h, HatchSource, 2);
    task->userData.pointer = nullptr;
}

void HatchInit(Task* task, bool wall) {
    if (ObjectRangeCheckDefault(task)) return;
    auto* h = static_cast<TurbaneHatchRecord*>(MemCalloc(1, sizeof(TurbaneHatchRecord), HatchSource, 1));
    if (!h) return;
    // The record in the task's pointer-sized owner word.
    task->userData.pointer = h;
    task->display = HatchDisplay;
    task->displaySorted = EmptyFunc;
    task->exec = HatchExec;
    task->destructor = HatchDestruct;
    TaskWork* w = task->work;
    w->mode = 0;
    h->wall = wall;
    // Each hatch needs its own copy because flags, angles and position are changed below. The X
    // and Z angles are cleared since the X rotation carries the group number.
    h->land = *TurbaneHatchLand();
    h->land.flags &= ~0x3u;
    h->land.angles[0] = h->land.angles[2] = 0;
    h->land.angles[1] = static_cast<Angle>(w->rotation[1]);
    h->land.position = {w->position.x, w->position.y, w->position.z};
    DynamicLandAdd(0x00000001u | LandSizeClass(TurbaneLandRadius(TurbaneHatchLand()) + 15.0f, LandSizeWide), &h->land,
                   task);
    h->registered = true;
    ForceFieldAdd(task, TurbaneHatchForce);
}

} // namespace

TurbaneHatchRecord* TurbaneHatchOf(const Task* task) {
    // The exec pointer serves as the type check: userData is taken for a hatch record on a task
    // that HatchInit has set up, and other tasks give null.
    return task && task->exec == HatchExec ? static_cast<TurbaneHatchRecord*>(task->userData.pointer) : nullptr;
}

// Advances the door and flap by one step. Speed tends towards 10 and opening stops at 5000, which
// keeps the spin angles far inside 32 bits.
void TurbaneHatchOpenStep(TurbaneHatchRecord& h) {
    h.speed = 0.99f * h.speed + 0.1f;
    h.opening = std::min(h.opening + h.speed, 5000.0f);
    h.flap += h.flapSpeed;
    h.flapSpeed = 0.992f * h.flapSpeed + 0.5f * (10.0f - h.flap);
    // The flap is a spring towards 10 that bounces off its stop. From rest it goes 0, 5, then
    // 12.46, which is cut to 10 and sent back at about -3.7.
    if (h.flap > 10.0f) {
        h.flap = 10.0f;
        h.flapSpeed = -0.6f * std::fabs(h.flapSpeed);
    }
    h.spinA = static_cast<std::int32_t>(h.opening * 0.13f * 182.04444f);
    h.spinB = static_cast<std::int32_t>(h.opening * 0.11f * 182.04444f);
}

// Works in the hatch's own frame and turns the push back by heading at the end. Before the opening
// the pull grows as the point nears; past it the push is constant. Flag 8 depends on position
// alone and can be set without a push.
void TurbaneHatchForceLocal(bool wall, const KwVector& L, std::int32_t heading, ForceFieldResult* r) {
    const float d = std::sqrt(L.x * L.x + L.y * L.y + L.z * L.z);
    KwVector v = {0, 0, 0};
    std::uint32_t extra = 0;
    if (wall) {
        if (L.x > 8.0f) {
            if (d <= 130.0f && d > 0.0f) {
                // The division by d makes a unit vector, so the strength is 2 * (1 - d / 130): 1
                // at a distance of 65 and 0 at the rim.
                const float k = 2.0f * (1.0f - d / 130.0f) / d;
                v = {-L.x * k, -L.y * k, -L.z * k};
            }
            if (d < 130.0f && L.y < -5.0f) r->flags |= 8u;
        } else {
            if (d <= 130.0f) v = {-3.0f, 0.0f, 0.0f}, extra = 4u;
            if (d < 130.0f && (L.x < -5.0f || L.y < -5.0f)) r->flags |= 8u;
        }
    } else {
        if (L.y > -5.0f) {
            // The target is a point 5 below the hatch centre, so the pull carries a player past
            // the plane where the constant downward push takes over.
            const KwVector to = {-L.x, -5.0f - L.y, -L.z};
            const float n = std::sqrt(to.x * to.x + to.y * to.y + to.z * to.z);
            if (d <= 130.0f && n > 0.0f) {
                const float k = 1.5f * (1.0f - d / 130.0f) / n;
                v = {to.x * k, to.y * k, to.z * k};
            }
        } else {
            if (d <= 250.0f) v = {0.0f, -2.25f, 0.0f};
            if (d < 100.0f && L.y < -20.0f) r->flags |= 8u;
        }
    }
    // A zero push leaves result's push and flag 2 as they came in, for example exactly on the rim
    // at 130.
    if (std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z) > 0.00001f) {
        r->push = TbTurnY(v, heading);
        r->flags |= 2u | extra;
    }
}

void TurbaneHatchForce(Task* source, const KwVector* point, ForceFieldResult* result) {
    const TurbaneHatchRecord* h = TurbaneHatchOf(source);
    // Nothing acts until the door has passed 25, the same limit at which HatchDisplay lets it fly
    // off at full speed.
    if (!h || !IsOpen(source) || !(h->opening > 25.0f)) return;
    const TaskWork* w = source->work;
    const KwVector rel = {point->x - w->position.x, point->y - w->position.y, point->z - w->position.z};
    TurbaneHatchForceLocal(h->wall, TbTurnY(rel, -w->rotation[1]), w->rotation[1], result);
}

void ObjectTbHatchA(Task* task) { HatchInit(task, false); }
void ObjectTbHatchB(Task* task) { HatchInit(task, true); }
