// Stage 22's placed objects that are not switches or tubes: the sliding boxes
// and containers, the poison panels, the grind rails rebuilt for each gravity,
// the cages, and the machines, lamps and decorations.
#include "src/stg22_Whirlix/Stage22.h"

#include "graphics/kw/KwChunkDraw.h"
#include "graphics/kw/KwLibrary.h"
#include "graphics/kw/KwMatrix.h"
#include "src/Camera/Camera.h"
#include "src/OBJECT/ObjectEffects.h"
#include "src/OBJECT/ObjectFramework.h"
#include "src/OBJECT/ObjectPhysics.h"
#include "src/OBJECT/PoisonBubble.h"
#include "src/OBJECT/StageGimmicks.h"
#include "src/c_colli/Collision.h"
#include "src/land/Land.h"
#include "src/main_gc/GameMemory.h"
#include "src/misc/GameRand.h"
#include "src/misc/Misc.h"
#include "src/player/Player.h"
#include "src/player/PlayerCore.h"
#include "src/score/Score.h"
#include "src/set/SetStatus.h"
#include "src/sound/SeSlot.h"
#include "src/stg17_Dorvick/RangeCheckOnly.h"
#include "src/stg17_Dorvick/RobjExec.h"
#include "src/stg22_Whirlix/KazDecor.h"
#include "src/stg27_Driftel/PlacementInt.h"

#include <algorithm>
#include <cmath>

namespace {

// Sets up, updates and draws a stage's placed objects; a set-up function usually installs the
// update and draw functions on its task, with a destructor where something must be undone.
// Placement angles and scales often serve as settings or running state, and small values are kept
// in the bytes of task pointers, so what a field means depends on the object. Gravity is shared:
// boxes fall along it, and rails end when its angles change. Panels and cages watch a link slot
// and break once it is non-null.
const char ObjSource[] = "..\\..\\src\\stg22_Whirlix\\o_wx_objects.c";

// Callers treat the result as a fraction from 0 up to 1, so 7 + 3 * Rho() stands for 7 to 10.
float Rho() { return static_cast<float>(GameRand()) / 32768.0f; }

KwVector At(const TaskWork* w) { return {w->position.x, w->position.y, w->position.z}; }

// Leaves one matrix level pushed, which the caller must pop. Without zyx only the Y turn is
// applied, because boxes, panels and cages keep settings in angles X or Z that must not tilt the
// model.
void PushPlaced(const TaskWork* w, bool zyx) {
    kwPushMatrixStack();
    KwMatrix* m = kwGetCurrentMatrix();
    kwTranslateMatrix(m, w->position.x, w->position.y, w->position.z);
    if (zyx && w->rotation[2]) kwRotateMatrixZ(m, static_cast<Angle>(w->rotation[2]));
    if (w->rotation[1]) kwRotateMatrixY(m, static_cast<Angle>(w->rotation[1]));
    if (zyx && w->rotation[0]) kwRotateMatrixX(m, static_cast<Angle>(w->rotation[0]));
}

// The object hides while the viewer and it are on different sides of the room's walls.
bool RoomHidden(const TaskWork* w) {
    const CameraView* v = CameraViews[0];
    if (!v) return false;
    return WhirlixRoomBoxTest(v->pos) != WhirlixRoomBoxTest(At(w));
}

// The end of an object gone for good.
void EndForGood(Task* task) {
    if (task->setStatus) ObjectDeletePermanent(task);
    else task->exec = TaskFree;
}

// ---- Sliding boxes ----------------------------------------------------------------------------

enum class BoxKind { Solid, Wood, Iron };
// Indexed by BoxKind, so the rows must keep its order. The centre is 10 up with half sizes of 10,
// so a box stands on its position and reaches 20 above it. Bit 0x4000 in the last two rows is the
// one MaskRule sets and clears.
const CollisionShape BoxShapes[3] = {
    {0, ColliFormAlignedBox, 0x77, 0, 0x400, {0, 10.0f, 0}, 10.0f, 10.0f, 10.0f, 0, 0, 0, 0},
    {0, ColliFormAlignedBox, 0x77, 0, 0x4400, {0, 10.0f, 0}, 10.0f, 10.0f, 10.0f, 0, 0, 0, 0},
    {0, ColliFormAlignedBox, 0x77, 0, 0x4400, {0, 10.0f, 0}, 10.0f, 10.0f, 10.0f, 0, 0, 0, 0}};

BoxKind KindOf(const Task* t) { return static_cast<BoxKind>(t->userData.word & 3); }
// The bounce factor lives in the bytes of the extraWork pointer itself, so for a box that field
// must not be followed or freed as a pointer.
float& Bounce(Task* t) { return *reinterpret_cast<float*>(&t->extraWork); }

// Wood needs any one of its bits. Iron needs one of the two bits in 0x8001000, or bit 0x10
// together with one of the two in 0x40008: 0x18 passes, 0x8 alone does not.
bool MaskBitWanted(BoxKind k) {
    const CharacterWork* cw = PlayerCharacterWorks[0];
    if (!cw) return false;
    const std::uint32_t u = cw->upgradeBits;
    if (k == BoxKind::Wood) return (u & 0x2000410u) != 0;
    if (k == BoxKind::Iron) return (u & 0x8001000u) != 0 || ((u & 0x10u) && (u & 0x40008u));
    return false;
}

// Reads the first player's upgrades on each call, so one gained while the box is active takes
// effect without a new set-up.
void MaskRule(Task* task) {
    CollisionRecord* r = task->work->collision;
    if (!r || !r->shapes) return;
    if (MaskBitWanted(KindOf(task))) r->shapes[0].flags |= 0x4000u;
    else r->shapes[0].flags &= ~0x4000u;
}

void Impact(Task* task) {
    const TaskWork* w = task->work;
    const KwVector g = Gravity.direction;
    // The middle of the face that gravity pulls towards: up 10 to the centre, then a half size
    // along gravity. Gravity (0, -1, 0) gives the position itself, and (1, 0, 0) gives the
    // position plus (10, 10, 0).
    const KwVector q = {w->position.x + g.x * 10.0f, w->position.y + 10.0f + g.y * 10.0f, w->position.z + g.z * 10.0f};
    const float at[3] = {q.x, q.y, q.z};
    SeRequestAtTimed(16, at, task, 1, 50, 80);
    const Angle angles[3] = {Gravity.angleX, 0, Gravity.angleZ};
    DustPtclBoxRingFast(&q, 10.0f, 10.0f, angles, 8.0f, 1.2f, 0.5f);
    const KwVector p = At(w);
    if (const int near = PlayerInSphere(&p, 150.0f)) VibRequest(near - 1, 3, 0, 3);
}

// Goes through the hits from last to first and stops at the first that breaks the box. Wood gives
// way to any attack hit; iron needs the result to be exactly 1 and a player able to break iron.
// Solid boxes are refused at once, so they stay in mode 0.
bool BreakTest(Task* task) {
    const BoxKind k = KindOf(task);
    if (k == BoxKind::Solid) return false;
    for (int i = ColliHitCount(task) - 1; i >= 0; --i) {
        const CollisionHit* hit = ColliGetHit(task, i);
        Task* other = hit ? hit->other : nullptr;
        if (!other || !PlayerAttackHit(task, other)) continue;
        if (k == BoxKind::Iron && (PlayerAttackHit(task, other) != 1 || !PlayerCanBreakIron(other))) continue;
        const int p = PlayerIndexOfTask(other);
        if (k == BoxKind::Wood && p >= 0 && p < 2 && other->work) {
            const CharacterWork* cw = PlayerCharacterWorks[p];
            // Breaking wood stops the player, except character 0 in mode 0x45, who keeps the
            // velocity.
            const bool keeps = other->work->mode == 0x45 && cw && cw->characterId == 0;
            if (!keeps) PlayerSetVelocity(p, 0, 0, 0);
        }
        return true;
    }
    return false;
}

void BoxBreak(Task* task) {
    TaskWork* w = task->work;
    const KwVector at = {w->position.x, w->position.y + 10.0f, w->position.z};
    for (int i = 0; i < 14; ++i) DustPtclBurst(&at, 7.0f + 3.0f * Rho(), 1.0f + Rho(), 7.0f + 3.0f * Rho());
    // BoxExec counts from here: the fragments fly on the fourth update after this one, and the
    // update after that removes the box.
    w->timer = 0;
    w->mode = 1;
    const float p[3] = {w->position.x, w->position.y, w->position.z};
    SeRequestAtTimed(KindOf(task) == BoxKind::Wood ? 0x1010 : 0x1011, p, task, 1, 127, 80);
}

void BoxFragments(Task* task) {
    const TaskWork* w = task->work;
    const KwVector at = {w->position.x, w->position.y + 10.0f, w->position.z};
    const KwVector spread = {10.0f, 10.0f, 10.0f};
    // Iron keeps this far-off value. Wood replaces it with the coordinate of its face towards
    // gravity, on the axis gravity mainly follows: with gravity (0, -1, 0) and a box at y 50, at.y
    // is 60 and the floor 50. A slanting gravity with no part over 0.9 leaves the value alone.
    float floor = -1000000.0f;
    if (KindOf(task) == BoxKind::Wood) {
        const KwVector g = Gravity.direction;
        if (std::fabs(g.x) > 0.9f) floor = at.x + 10.0f * g.x;
        else if (std::fabs(g.y) > 0.9f) floor = at.y + 10.0f * g.y;
        else if (std::fabs(g.z) > 0.9f) floor = at.z + 10.0f * g.z;
    }
    const int counts[3] = {16, 4, 4};
    for (int row = 0; row < 3; ++row)
        for (int i = 0; i < counts[row]; ++i)
            EfCrash3DPiece(&at, 1, &spread, 0x4000, 0.7f + 1.2f * Rho(), floor, WhirlixModel(WxFragment), nullptr, EfCrashGcModel);
}

// Moves first and corrects afterwards: each axis takes its velocity, then WxBoxSlideAxis holds it
// between home and home plus scale. Gravity is added last, so it acts from the next update.
void BoxSlide(Task* task) {
    TaskWork* w = task->work;
    WxBoxWork* b = WxBoxWorkOf(task);
    const float bounce = Bounce(task);
    float* p[3] = {&w->position.x, &w->position.y, &w->position.z};
    float* v[3] = {&b->velocity.x, &b->velocity.y, &b->velocity.z};
    const float h[3] = {b->home.x, b->home.y, b->home.z};
    const float s[3] = {w->scale.x, w->scale.y, w->scale.z};
    bool impact = false;
    for (int a = 0; a < 3; ++a) {
        *p[a] += *v[a];
        // A scale may be negative, so the ends are sorted: home 0 with scale -60 gives -60 to 0. A
        // scale of 0 pins the box on that axis.
        const float lo = std::min(h[a], h[a] + s[a]), hi = std::max(h[a], h[a] + s[a]);
        impact |= WxBoxSlideAxis(*p[a], *v[a], lo, hi, bounce) != 0;
    }
    if (impact) Impact(task);
    const KwVector g = Gravity.direction;
    // Keeping 0.99 of the speed and adding 0.056 makes it level off near 5.6 along full gravity,
    // which is 0.056 / 0.01.
    b->velocity = {b->velocity.x * 0.99f + g.x * 0.056f, b->velocity.y * 0.99f + g.y * 0.056f,
                   b->velocity.z * 0.99f + g.z * 0.056f};
}

void BoxExec(Task* task) {
    if (ObjectRangeCheckDefault(task)) return;
    TaskWork* w = task->work;
    const BoxKind k = KindOf(task);
    switch (w->mode) {
    case 0:
        // A box that breaks is not registered in this update, but it still slides after the
        // switch.
        if (BreakTest(task)) {
            BoxBreak(task);
            break;
        }
        ++w->timer;
        if (k != BoxKind::Solid) MaskRule(task);
        if (w->collision) ColliRegister(task);
        break;
    case 1:
        ++w->timer;
        if (w->timer > 3) {
            BoxFragments(task);
            w->mode = 2;
        }
        // The mask is brought up to date first, because a breaking box with shapes is registered
        // only while bit 0x4000 is clear.
        MaskRule(task);
        if (w->collision && !(w->collision->shapes && (w->collision->shapes[0].flags & 0x4000u))) ColliRegister(task);
        break;
    default:
        // id is the low byte of angle Z, stored by BoxInit. Its upper four bits go to
        // MinimalPopOut: id 0x35 passes 3.
        if (WxBoxFreesAnimal(w->id, Rho())) MinimalPopOut(w->id >> 4, w->position.x, w->position.y + 10.0f, w->position.z);
        EndForGood(task);
        return;
    }
    BoxSlide(task);
}

void BoxDisplay(Task* task) {
    const TaskWork* w = task->work;
    if (RoomHidden(w)) return;
    static constexpr WhirlixModelId Models[3] = {WxSolidBox, WxWoodBox, WxIronBox};
    PushPlaced(w, false);
    const KwVector at = At(w);
    const KwAngles angles = {0, static_cast<Angle>(w->rotation[1]), 0};
    PointLightPick(&at, 14.142135620117188f);
    PointLightApply(&at, &angles);
    EpDrawModel(WhirlixModel(Models[static_cast<int>(KindOf(task))]));
    PointLightEnd();
    kwPopMatrixStack();
}

void BoxDestruct(Task* task) {
    if (task->velocityWork) MemFree(task->velocityWork, ObjSource, 2);
    task->velocityWork = nullptr;
    // This held the bounce factor and not an allocation, so it is cleared and not freed.
    task->extraWork = nullptr;
}

void BoxInit(Task* task, BoxKind k) {
    if (ObjectRangeCheckDefault(task)) return;
    auto* b = static_cast<WxBoxWork*>(MemCalloc(1, sizeof(WxBoxWork), ObjSource, 1));
    if (!b) return;
    // The data is kept behind a VelocityWork pointer and must not grow past that type's size.
    static_assert(sizeof(WxBoxWork) <= sizeof(VelocityWork));
    task->velocityWork = reinterpret_cast<VelocityWork*>(b);
    task->userData.word = static_cast<std::intptr_t>(k);
    task->exec = BoxExec;
    task->display = BoxDisplay;
    task->destructor = BoxDestruct;
    TaskWork* w = task->work;
    w->mode = 0;
    ColliInit(task, &BoxShapes[static_cast<int>(k)], 1, 4);
    if (k != BoxKind::Solid) w->id = static_cast<std::uint8_t>(w->rotation[2] & 0xFF);
    // Taken before the position is overwritten below, since home is the fixed end of the slide
    // range.
    b->home = At(w);
    const KwVector g = Gravity.direction;
    const float h[3] = {b->home.x, b->home.y, b->home.z}, s[3] = {w->scale.x, w->scale.y, w->scale.z};
    // Puts the box at the end gravity pulls towards: 1000 along gravity, cut back to the slide
    // range. Home y 0 with scale y 60 starts at 0 under gravity (0, -1, 0) and at 60 under (0, 1,
    // 0); an axis without gravity stays at home.
    float start[3] = {h[0] + g.x * 1000.0f, h[1] + g.y * 1000.0f, h[2] + g.z * 1000.0f};
    for (int a = 0; a < 3; ++a) start[a] = std::clamp(start[a], std::min(h[a], h[a] + s[a]), std::max(h[a], h[a] + s[a]));
    w->position = {start[0], start[1], start[2]};
    Bounce(task) = 0.1f + 0.02f * Rho();
}

// ---- Poison panels ----------------------------------------------------------------------------

const CollisionShape PoisonShape = {0, ColliFormBox, 0x77, 0, 0, {0, 30.0f, 0}, 70.0f, 30.0f, 8.0f, 0, 0, 0, 0};

// The allocation holds a single pointer, and ObjLinkAdd is given the address of that slot. The
// memory must therefore stay in place until PoisonDestruct removes the link.
const KwVector** PoisonLink(Task* t) { return reinterpret_cast<const KwVector**>(t->velocityWork); }

// Mode 0 is the whole panel. Mode 1 with id 0 is a panel broken through its link, which fades and
// is then removed for good; mode 1 with id 1 is one that has killed, which fades but stays
// registered and is kept.
void PoisonExec(Task* task) {
    if (ObjectRangeCheckDefault(task)) return;
    TaskWork* w = task->work;
    const float at[3] = {w->position.x, w->position.y, w->position.z};
    if (w->mode == 0) {
        if (*PoisonLink(task)) {
            w->mode = 1;
            w->timer = 0;
            const KwVector p = At(w);
            const KwVector spread = {20.0f, 20.0f, 5.0f};
            for (int i = 0; i < 5; ++i)
                EfCrash3DPiece(&p, 1, &spread, static_cast<Angle>(w->rotation[1]), 0.5f + 0.8f * Rho(), -1000000.0f,
                               WhirlixModel(WxFragment), nullptr, EfCrashGcModel);
            SeRequestAt(0x1022, at, task, 0, 100);
        } else {
            SeRequestAtTimed(21, at, task, 0, 0, 20);
            ColliHitCursorReset();
            if (ColliFindPlayerHit(task)) {
                // The kill is only taken for one once it took effect: a player
                // who survived it keeps the panel deadly.
                PlayerKill(0);
                if (const CharacterWork* cw = PlayerCharacterWorks[0]; cw && (cw->powerFlags & PlayerPowerDead)) {
                    w->mode = 1;
                    w->id = 1;
                    w->timer = 0;
                }
            }
            if (w->collision) ColliRegister(task);
        }
        return;
    }
    // Stops at 121 so that a kept panel's timer cannot run on and wrap. A broken panel ends on
    // reaching it, one past the 120 that PoisonDisplay takes to fade out.
    if (w->timer < 121) ++w->timer;
    if (w->timer >= 121 && w->id == 0) {
        EndForGood(task);
        return;
    }
    const TaskWork* p1 = PlayerTaskWorks[0];
    // Bubbles rise from the first player on about half of the updates while the timer is below 60.
    if (w->id == 1 && p1 && w->timer < 60 && (GameRand() & 1)) {
        const KwVector p = At(p1);
        const KwVector v = {(Rho() - 0.5f) * 0.7f, Rho() * 0.35f + 0.5f, (Rho() - 0.5f) * 0.7f};
        PoisonBubbleCreate(&p, 1.0f + 3.0f * Rho(), 6.0f, &v);
    }
    if (w->id == 1 && w->collision) ColliRegister(task);
}

void PoisonDisplay(Task* task) {
    const TaskWork* w = task->work;
    PushPlaced(w, false);
    EpDrawModel(WhirlixModel(WxPoisonFrame));
    // Full while the timer is 0, then fading: at timer 60, a is 0.5 and alpha 127. Once alpha is 0
    // only the frame is drawn.
    const float a = std::clamp(1.0f - static_cast<float>(w->timer) / 120.0f, 0.0f, 1.0f);
    const auto alpha = static_cast<std::uint32_t>(a * 255.0f);
    if (alpha) EpDrawModelColor(WhirlixModel(WxPoisonSurface), alpha << 24 | 0x60E040u);
    kwPopMatrixStack();
}

void PoisonDestruct(Task* task) {
    if (task->velocityWork) {
        // The slot lies inside the memory freed next, so it must leave the link list first.
        ObjLinkRemove(PoisonLink(task));
        MemFree(task->velocityWork, ObjSource, 4);
    }
    task->velocityWork = nullptr;
}

// ---- Grind rails ------------------------------------------------------------------------------

const PathPoint1 RailTemplate[2] = {{0, 0, 20.0f, -10.0f, 2.0f, 0.0f}, {0, 0, 20.0f, 10.0f, 2.0f, 0.0f}};

PathData* RailOf(const Task* t) { return t ? reinterpret_cast<PathData*>(t->auxWork) : nullptr; }

// Packs both angles into one word that can be compared at once. Each is cut to 16 bits first, or a
// negative Z angle would spread its sign over the X half: X 0x4000 and Z -0x4000 give 0x4000C000.
std::uint32_t AnglesWord() {
    return static_cast<std::uint32_t>(static_cast<std::uint16_t>(Gravity.angleX)) << 16 |
           static_cast<std::uint16_t>(Gravity.angleZ);
}

void GlindExec(Task* task) {
    if (ObjectRangeCheckDefault(task)) return;
    // The path points are fixed for one gravity, so a rail whose angles no longer match ends
    // instead of keeping a stale path. Both sides are compared as 32 bits, whatever the width of
    // userData.word.
    if (static_cast<std::uint32_t>(task->userData.word) != AnglesWord()) task->exec = TaskFree;
}

void GlindDisplay(Task* task) {
    const TaskWork* w = task->work;
    // The same scale x + 1 as in GlindPathBuild; changing only one would part the drawn rail from
    // its path.
    const float s = w->scale.x + 1.0f;
    PushPlaced(w, false);
    kwPushMatrixStack();
    kwScaleCurrentMatrix(s, 1.0f, 1.0f);
    EpDrawModel(WhirlixModel(WxRail));
    kwPopMatrixStack();
    kwPopMatrixStack();
}

// The rail owns the path; the control child's record only points at it.
void GlindDestruct(Task* task) {
    GlindPathFree(RailOf(task));
    task->auxWork = nullptr;
}

// ---- Cages ------------------------------------------------------------------------------------

CollisionShape OriShape = {0, ColliFormBox, 0x77, 0, 0, {0, 10.0f, 0}, 13.0f, 10.0f, 13.0f, 0, 0, 0, 0};

// The slot is the task's own userData field, so nothing is allocated, but the link must be removed
// before the task goes.
const KwVector** OriLink(Task* t) { return static_cast<const KwVector**>(static_cast<void*>(&t->userData.pointer)); }
std::int32_t& OriDelay(Task* t) { return *reinterpret_cast<std::int32_t*>(&t->extraWork); }

// Mode 0 falls and waits, mode 1 counts down and breaks, mode 2 ends the task. The range check is
// limited to mode 0 so that it cannot cut a break short.
void OriExec(Task* task) {
    TaskWork* w = task->work;
    if (w->mode == 0 && ObjectRangeCheckDefault(task)) return;
    StackBoxFallStep(task, &OriShape);
    const KwVector at = At(w);
    switch (w->mode) {
    case 0:
        if (const KwVector* rocket = *OriLink(task)) {
            const float dx = rocket->x - at.x, dy = rocket->y - at.y, dz = rocket->z - at.z;
            // The delay is worked out once from the distance to the linked point. The slot is
            // removed straight after, and mode 1 does not look at it again, so one strike counts
            // and scores once.
            OriDelay(task) = OriBreakDelay(std::sqrt(dx * dx + dy * dy + dz * dz));
            ObjLinkRemove(OriLink(task));
            const KwVector up = {at.x, at.y + 8.0f, at.z};
            for (int i = 0; i < 14; ++i) DustPtclBurst(&up, 7.0f + 3.0f * Rho(), 1.0f + Rho(), 7.0f + 3.0f * Rho());
            w->timer = 0;
            w->mode = 1;
            ScoreAdd(20);
        } else {
            ++w->timer;
            StackBoxFindGround(task);
        }
        ColliRegister(task);
        break;
    case 1:
        // The delay runs down by one per update with the cage still registered; the breaking step
        // starts only when it has reached 0.
        if (w->timer == 0 && OriDelay(task) > 0) {
            --OriDelay(task);
            ColliRegister(task);
            break;
        }
        if (StackBoxBreakingStep(task)) {
            const StackBoxWork* s = StackBoxWorkOf(task);
            // Pieces land on the ground found for the cage, or at its own height when there is
            // none. Bit 0 of angle X puts the floor far below instead.
            float floor = s && s->ground != LandNoGround ? s->ground : at.y;
            if (w->rotation[0] & 1) floor = -1000000.0f;
            const KwVector from = {at.x, at.y + 10.0f, at.z}, spread = {10.0f, 10.0f, 10.0f};
            for (int i = 0; i < 24; ++i)
                EfCrash3DPiece(&from, 1, &spread, 0x4000, 0.7f + 1.2f * Rho(), floor, WhirlixModel(WxFragment), nullptr, EfCrashGcModel);
            w->mode = 2;
        }
        ColliRegister(task);
        break;
    default:
        if (task->setStatus) task->setStatus->flags &= static_cast<std::uint16_t>(~(0x8000u | 1u));
        task->exec = TaskFree;
        break;
    }
}

void OriDisplay(Task* task) {
    const TaskWork* w = task->work;
    PushPlaced(w, false);
    EpDrawModel(WhirlixModel(WxCage));
    kwPopMatrixStack();
}

void OriDestruct(Task* task) {
    // A cage freed before it was struck is still linked at this point, and its slot goes away with
    // the task.
    ObjLinkRemove(OriLink(task));
    task->extraWork = nullptr;
    ComObjStackUnregister(task);
}

// ---- Machines, lamps, decorations -------------------------------------------------------------

struct MechaWork {
    // Distance per update, drawn once for each piston from 0.5 up to 1.5.
    float speed[6];
    float offset[6];
};

// Each piston runs back and forth on its own, and its bit in subMode is set while it moves out.
// Passing an end puts it exactly on that end and flips the bit: 19.5 at speed 1 becomes 20, then
// 19.
void MechaExec(Task* task) {
    if (ObjectRangeCheckDefault(task)) return;
    auto* m = reinterpret_cast<MechaWork*>(task->velocityWork);
    TaskWork* w = task->work;
    for (int i = 0; i < 6; ++i) {
        const std::uint8_t bit = static_cast<std::uint8_t>(1u << i);
        if (w->subMode & bit) {
            m->offset[i] += m->speed[i];
            if (m->offset[i] > 20.0f) {
                m->offset[i] = 20.0f;
                w->subMode &= static_cast<std::uint8_t>(~bit);
            }
        } else {
            m->offset[i] -= m->speed[i];
            if (m->offset[i] < 0.0f) {
                m->offset[i] = 0.0f;
                w->subMode |= bit;
            }
        }
    }
}

void MechaDisplay(Task* task) {
    const TaskWork* w = task->work;
    if (RoomHidden(w)) return;
    const auto* m = reinterpret_cast<const MechaWork*>(task->velocityWork);
    PushPlaced(w, true);
    EpDrawModel(WhirlixModel(WxMechaBody));
    for (int i = 0; i < 6; ++i) {
        kwPushMatrixStack();
        const float x = -20.0f + 20.0f * static_cast<float>(i % 3);
        // Pistons 0 to 2 stand on the +z side and 3 to 5 mirror them on -z with a half turn; i % 3
        // spreads each trio over x -20, 0 and 20.
        kwTranslateMatrix(kwGetCurrentMatrix(), x, 20.0f, i < 3 ? m->offset[i] + 25.0f : -m->offset[i] - 25.0f);
        if (i >= 3) kwRotateMatrixY(kwGetCurrentMatrix(), 0x8000);
        EpDrawModel(WhirlixModel(WxPiston));
        kwPopMatrixStack();
    }
    kwPopMatrixStack();
}

void MechaDestruct(Task* task) {
    if (task->velocityWork) MemFree(task->velocityWork, ObjSource, 5);
    task->velocityWork = nullptr;
}

// The placement's scale x and y are overwritten as the plates' running offsets, so they must not
// be read as sizes for this object.
float& PlateA(TaskWork* w) { return w->scale.x; }
float& PlateB(TaskWork* w) { return w->scale.y; }

void DitchExec(Task* task) {
    if (ObjectRangeCheckDefault(task)) return;
    TaskWork* w = task->work;
    // Eleven updates only count, so the plates step on every twelfth.
    if (w->timer < 11) {
        ++w->timer;
        return;
    }
    w->timer = 0;
    bool a = (w->subMode & 1) != 0, b = (w->subMode & 2) != 0;
    DitchPlateStep(PlateA(w), a);
    DitchPlateStep(PlateB(w), b);
    w->subMode = static_cast<std::uint8_t>((a ? 1 : 0) | (b ? 2 : 0));
}

void DitchDisplay(Task* task) {
    TaskWork* w = task->work;
    // Plate A is brightest just after a step and dark from count 5 on: count 2 gives 0.6.
    const float t = std::clamp(1.0f - 2.0f * (static_cast<float>(w->timer) / 10.0f), 0.0f, 1.0f);
    PushPlaced(w, true);
    kwTranslateMatrix(kwGetCurrentMatrix(), 0.0f, -0.2f, 0.0f);
    EpDrawModel(WhirlixModel(WxDitchBase));
    kwPushMatrixStack();
    kwTranslateMatrix(kwGetCurrentMatrix(), 20.0f, 0.0f, PlateB(w));
    EpDrawModel(WhirlixModel(WxDitchPlate));
    kwPopMatrixStack();
    kwPushMatrixStack();
    kwTranslateMatrix(kwGetCurrentMatrix(), -20.0f, 0.0f, PlateA(w));
    EpDrawModelColor(WhirlixModel(WxDitchPlate), ColorLerp(0xFF000000u, 0xFFFFFFFFu, t));
    kwPopMatrixStack();
    kwPopMatrixStack();
}

// Shared by both kinds of light. Class 1 rereads its variant from scale x on each update, while
// the shade number in id, drawn anew every third update, is used by LightADisplay alone.
void LightExec(Task* task) {
    if (ObjectRangeCheckDefault(task)) return;
    TaskWork* w = task->work;
    if (task->display != nullptr && w->objectClass == 1) w->subMode = static_cast<std::uint8_t>(LightBcdeVariant(w->scale.x));
    if (w->timer < 2) {
        ++w->timer;
        return;
    }
    w->timer = 0;
    w->id = static_cast<std::uint8_t>(static_cast<int>(Rho() * 100.0f) % 3);
}

void LightADisplay(Task* task) {
    const TaskWork* w = task->work;
    PushPlaced(w, true);
    kwScaleCurrentMatrix(w->scale.x + 1.0f, w->scale.y + 1.0f, 1.0f);
    static constexpr std::uint32_t Flicker[3] = {0xFFFFFFFFu, 0xFFE0E0C0u, 0xFFC0C0A0u};
    EpDrawModelColor(WhirlixModel(WxLamp), Flicker[w->id % 3]);
    kwPopMatrixStack();
}

constexpr int BcdeLamps[4] = {4, 2, 2, 4};

// The light walks from the last lamp to the first, 30 frames each. The new lamp brightens over 8
// frames while the one before it dims: with n = 4 and c = 34, k is 1 and q is 4, so lamps 2 and 3
// both stand at 0.5. The remainder in (n - k) % n joins the start of the cycle to its end.
void LightBcdeDisplay(Task* task) {
    const TaskWork* w = task->work;
    const int n = BcdeLamps[w->subMode & 3];
    PushPlaced(w, true);
    const std::uint32_t c = ClockFrameCount % static_cast<std::uint32_t>(30 * n);
    const int k = static_cast<int>(c / 30), q = static_cast<int>(c) - 30 * k;
    for (int i = 0; i < n; ++i) {
        float t = 0.0f;
        if (i == n - k - 1) t = q >= 8 ? 1.0f : static_cast<float>(q) * 0.125f;
        else if (i == (n - k) % n && q < 8) t = static_cast<float>(8 - q) * 0.125f;
        if (!(t > 0.001f)) continue;
        kwPushMatrixStack();
        kwTranslateMatrix(kwGetCurrentMatrix(), 10.0f * static_cast<float>(i), 0.0f, 0.0f);
        EpDrawModelColor(WhirlixModel(WxLamp), ColorLerp(0xFF000000u, 0xFFFFFFFFu, t));
        kwPopMatrixStack();
    }
    kwPopMatrixStack();
}

// Two capsules climb from 0 to 180 half a period apart: with p = 100 and frame 30 they stand at
// 144 and 54. The remainders need p to be at least 1, which CapsulePeriod ensures.
void CapsuleDisplay(Task* task) {
    const TaskWork* w = task->work;
    const std::int32_t p = CapsulePeriod(w->scale.x);
    PushPlaced(w, false);
    const std::uint32_t f = ClockFrameCount;
    const float up[2] = {static_cast<float>((static_cast<std::uint32_t>(p / 2) + f) % static_cast<std::uint32_t>(p)),
                         static_cast<float>(f % static_cast<std::uint32_t>(p))};
    for (float u : up) {
        kwPushMatrixStack();
        kwTranslateMatrix(kwGetCurrentMatrix(), 0.0f, u / static_cast<float>(p) * 180.0f, 0.0f);
        EpDrawModel(WhirlixModel(WxCapsule));
        kwPopMatrixStack();
    }
    kwPopMatrixStack();
}

void KazDisplay(Task* task) {
    const DecorRow* row = DecorRowOf(task);
    if (!row) return;
    const TaskWork* w = task->work;
    kwPushMatrixStack();
    KwMatrix* m = kwGetCurrentMatrix();
    kwTranslateMatrix(m, w->position.x, w->position.y, w->position.z);
    // The turns go Z, X, Y here and not Z, Y, X, so PushPlaced cannot take the place of these
    // lines.
    if (w->rotation[2]) kwRotateMatrixZ(m, static_cast<Angle>(w->rotation[2]));
    if (w->rotation[0]) kwRotateMatrixX(m, static_cast<Angle>(w->rotation[0]));
    if (w->rotation[1]) kwRotateMatrixY(m, static_cast<Angle>(w->rotation[1]));
    if (!(row->flags & DecorNotDrawn) && row->object && row->object->model)
        EpDrawModel(static_cast<KwGcModel*>(row->object->model));
    kwPopMatrixStack();
}

// row points at node and table points at row, so an instance must stay where it was built; a copy
// would still point into the first one.
struct KazRows {
    KwObject node{};
    DecorRow row{};
    DecorTable table{};
    KazRows() {
        node.model = WhirlixModel(WxKaz);
        node.scale = {1.0f, 1.0f, 1.0f};
        row = {5u, nullptr, &node, nullptr, 0, KazDisplay, nullptr, 0, {0, 0}};
        table = {&row, 1};
    }
};

const DecorTable& KazTable() {
    static KazRows rows;
    return rows.table;
}

} // namespace

// ---- Public rules ------------------------------------------------------------------------------

WxBoxWork* WxBoxWorkOf(const Task* task) { return task ? reinterpret_cast<WxBoxWork*>(task->velocityWork) : nullptr; }

// Holds one axis within lo and hi and sends the speed back inwards, scaled by b. Returns 1 only
// for a strike faster than 2: with b = 0.1, v = -5 at lo becomes 0.5 and counts, while the small
// repeated touches of a resting box do not. Taking the absolute value means a box already moving
// inwards is not sent out again.
int WxBoxSlideAxis(float& p, float& v, float lo, float hi, float b) {
    int impact = 0;
    if (p <= lo) {
        p = lo;
        if (v < -2.0f) impact = 1;
        v = std::fabs(v) * b;
    } else if (p >= hi) {
        p = hi;
        if (v > 2.0f) impact = 1;
        v = -std::fabs(v) * b;
    }
    return impact;
}

void ObjectWxSolidBox(Task* task) { BoxInit(task, BoxKind::Solid); }
void ObjectWxContWood(Task* task) { BoxInit(task, BoxKind::Wood); }
void ObjectWxContIron(Task* task) { BoxInit(task, BoxKind::Iron); }

void ObjectWxPoison(Task* task) {
    if (ObjectRangeCheckDefault(task)) return;
    auto* link = static_cast<const KwVector**>(MemCalloc(1, sizeof(const KwVector*), ObjSource, 3));
    // Cleared memory matters here: a non-null slot would read as a broken panel on the first
    // update.
    if (!link) return;
    task->velocityWork = reinterpret_cast<VelocityWork*>(link);
    task->exec = PoisonExec;
    task->display = PoisonDisplay;
    task->destructor = PoisonDestruct;
    ColliInit(task, &PoisonShape, 1, 4);
    ObjLinkAdd(task->work->rotation[2] & 0x1F, link);
}

PathData* GlindPathBuild(const TaskWork* w, const KwVector& g, std::int32_t ax, std::int32_t az) {
    // Negating the comparison also refuses a scale that is not a number.
    if (!(w->scale.x >= 0.0001f)) return nullptr;
    const float s = w->scale.x + 1.0f;
    auto* header = static_cast<PathData*>(MemCalloc(1, sizeof(PathData), ObjSource, 5));
    auto* points = static_cast<PathPoint1*>(MemCalloc(2, sizeof(PathPoint1), ObjSource, 6));
    // Either allocation may fail alone, so the one that succeeded is freed before giving up.
    if (!header || !points) {
        if (header) MemFree(header, ObjSource, 5);
        if (points) MemFree(points, ObjSource, 6);
        return nullptr;
    }
    const bool turned = g.y <= 0.9f;
    KwMatrix m = kwIdentityMatrix();
    // Called first, so it acts on the points last, as a shift along the world axes. Gravity (0,
    // -1, 0) gives no shift, and (1, 0, 0) gives (-2, -2, 0).
    if (turned) kwTranslateMatrix(&m, -2.0f * g.x, -2.0f - 2.0f * g.y, -2.0f * g.z);
    kwTranslateMatrix(&m, w->position.x, w->position.y, w->position.z);
    if (w->rotation[1]) kwRotateMatrixY(&m, static_cast<Angle>(w->rotation[1]));
    kwScaleMatrix(&m, s, s, s);
    for (int i = 0; i < 2; ++i) {
        const PathPoint1& t = RailTemplate[i];
        points[i].angleX = static_cast<std::int16_t>(turned ? t.angleX + ax : t.angleX);
        points[i].angleY = static_cast<std::int16_t>(turned ? t.angleY + az : t.angleY);
        points[i].length = t.length * s;
        const KwVector in = {t.x, t.y, t.z};
        KwVector out;
        kwTransformPoint(&m, &out, &in, 0);
        points[i].x = out.x;
        points[i].y = out.y;
        points[i].z = out.z;
    }
    *header = {1, 2, 20.0f * s, points, nullptr};
    return header;
}

void GlindPathFree(PathData* path) {
    if (!path) return;
    // The points go first, because they are reached through the header that is freed next.
    MemFree(const_cast<void*>(path->points), ObjSource, 6);
    MemFree(path, ObjSource, 5);
}

void ObjectWxGlind(Task* task) {
    if (ObjectRangeCheckDefault(task)) return;
    task->exec = GlindExec;
    task->display = GlindDisplay;
    task->destructor = GlindDestruct;
    // Must record the same angles the path is built from, or GlindExec would end the rail on its
    // first update.
    task->userData.word = static_cast<std::intptr_t>(AnglesWord());
    PathData* path = GlindPathBuild(task->work, Gravity.direction, Gravity.angleX, Gravity.angleZ);
    // Without a path the rail is still drawn and updated; it only gets no control child.
    if (!path) return;
    task->auxWork = reinterpret_cast<AuxWork*>(path);
    Task* control = TaskCreateChild(0, PathCtrlOrientedUp, task);
    if (!control) return;
    auto* record = static_cast<PathCtrlWork*>(MemCalloc(1, sizeof(PathCtrlWork), ObjSource, 7));
    if (!record) {
        TaskFree(control);
        return;
    }
    record->path = path;
    control->auxWork = reinterpret_cast<AuxWork*>(record);
}

void ObjectWxOri(Task* task) {
    if (!task->work) return;
    if (!StackBoxStart(task, OriExec, &OriShape)) return;
    TaskWork* w = task->work;
    task->display = OriDisplay;
    task->destructor = OriDestruct;
    w->mode = 0;
    // Cuts the angles down to the settings they carry: bit 0 of X for the floor choice in OriExec,
    // and the low five bits of Z, 0 to 31, for the link.
    w->rotation[0] &= 1;
    w->rotation[2] &= 0x1F;
    // The slot must be empty before it is linked, since OriExec takes a non-null pointer for a
    // strike.
    task->userData.pointer = nullptr;
    OriDelay(task) = 0;
    ObjLinkAdd(w->rotation[2], OriLink(task));
}

void ObjectWxMecha(Task* task) {
    if (ObjectRangeCheckDefault(task)) return;
    auto* m = static_cast<MechaWork*>(MemCalloc(1, sizeof(MechaWork), ObjSource, 4));
    if (!m) return;
    static_assert(sizeof(MechaWork) <= sizeof(VelocityWork));
    task->velocityWork = reinterpret_cast<VelocityWork*>(m);
    task->exec = MechaExec;
    task->display = MechaDisplay;
    task->destructor = MechaDestruct;
    std::uint8_t bits = 0;
    // Random speeds, starts at 0, 10 or 20 and random directions keep the six pistons out of step.
    for (int i = 0; i < 6; ++i) {
        m->speed[i] = 0.5f + Rho();
        m->offset[i] = static_cast<float>(GameRand() % 3) * 10.0f;
        if (GameRand() & 1) bits |= static_cast<std::uint8_t>(1u << i);
    }
    task->work->subMode = bits;
}

void DitchPlateStep(float& plate, bool& down) {
    // The direction bit is set while the plate moves up.
    if (!down) {
        plate -= 9.4f;
        if (plate < -50.0f) {
            plate = -37.6f;
            down = true;
        }
    } else {
        plate += 9.4f;
        if (plate > 0.1f) {
            plate = -9.4f;
            down = false;
        }
    }
}

void ObjectWxDitch(Task* task) {
    if (ObjectRangeCheckDefault(task)) return;
    task->exec = DitchExec;
    task->display = DitchDisplay;
    TaskWork* w = task->work;
    PlateA(w) = 0.0f;
    PlateB(w) = -9.4f;
    w->subMode = 0;
    w->timer = 0;
}

// Keeps the variant a valid index into BcdeLamps: 5 becomes 3 and -2 becomes 0.
std::int32_t LightBcdeVariant(float scaleX) { return std::clamp(PlacementTrunc(scaleX), 0, 3); }

void ObjectWxLightA(Task* task) {
    if (ObjectRangeCheckDefault(task)) return;
    task->exec = LightExec;
    task->displaySorted = LightADisplay;
    task->work->objectClass = 0;
}

void ObjectWxLightBcde(Task* task) {
    if (ObjectRangeCheckDefault(task)) return;
    task->exec = LightExec;
    task->display = LightBcdeDisplay;
    task->work->objectClass = 1;
    task->work->subMode = static_cast<std::uint8_t>(LightBcdeVariant(task->work->scale.x));
}

std::int32_t CapsulePeriod(float scaleX) { return std::max(PlacementTrunc(scaleX), 1); }

void ObjectWxCapsule(Task* task) {
    if (ObjectRangeCheckDefault(task)) return;
    // The update moves nothing, since CapsuleDisplay works out the heights from the frame clock;
    // capsules with equal periods therefore rise together.
    task->exec = RangeCheckOnlyObject;
    task->display = CapsuleDisplay;
}

void ObjectWxKaz3(Task* task) {
    if (ObjectRangeCheckDefault(task)) return;
    const DecorTable& table = KazTable();
    // Points at the shared static table and not at memory of this task's own.
    task->velocityWork = reinterpret_cast<VelocityWork*>(const_cast<DecorTable*>(&table));
    task->exec = RobjExec;
    task->display = KazDisplay;
    task->destructor = KazDestruct;
    TaskWork* w = task->work;
    // Scale x is held to the table's range of rows. A value that is not a number is not below 0,
    // so it needs its own test.
    if (w->scale.x < 0.0f || std::isnan(w->scale.x)) w->scale.x = 0.0f;
    if (PlacementTrunc(w->scale.x) > table.count - 1) w->scale.x = static_cast<float>(table.count - 1);
    if (task->setStatus) w->subMode = task->setStatus->state;
}

void ObjectWxPic(Task* task) { ComObjPhysSetup(task, nullptr, WhirlixModel(WxPic), 512, 4); }
