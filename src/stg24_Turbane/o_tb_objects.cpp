// Stage 24's smaller objects: the gun pod MUJINGUN, the pressure tank TANK
// with its fittings and the pad pulses TaVibExec, the lamps L_BLUE and
// L_ORANGE, the stamping machine MACHINE and the updraft zones WIND and WIND2.
#include "src/stg24_Turbane/Stage24.h"
#include "src/stg24_Turbane/Stage24Internal.h"

#include "graphics/kw/KwLibrary.h"
#include "graphics/kw/KwMatrix.h"
#include "src/Enemy/Enemy.h"
#include "src/OBJECT/ObjectEffects.h"
#include "src/OBJECT/ObjectFramework.h"
#include "src/OBJECT/ObjectPhysics.h"
#include "src/c_colli/Collision.h"
#include "src/land/Land.h"
#include "src/main_gc/GameMemory.h"
#include "src/misc/GameRand.h"
#include "src/misc/Misc.h"
#include "src/player/Player.h"
#include "src/player/PlayerCore.h"
#include "src/score/Score.h"
#include "src/set/SetStatus.h"
#include "src/stg14_Skelvane/Stage14.h"
#include "src/stg27_Driftel/PlacementInt.h"

#include <algorithm>
#include <bit>
#include <cmath>

namespace {

const char ObjSource[] = "..\\..\\src\\stg24_Turbane\\o_tb_objects.c";

// Leaves the matrix pushed so the caller can draw or move further inside it. The caller has to pop
// once.
void DrawAt(const TaskWork* w, float dy, std::int32_t angleY) {
    kwPushMatrixStack();
    kwTranslateMatrix(kwGetCurrentMatrix(), w->position.x, w->position.y + dy, w->position.z);
    kwRotateMatrixY(kwGetCurrentMatrix(), static_cast<Angle>(angleY));
}

// ---- Gun pod -------------------------------------------------------------------------------------

const CollisionShape PodShape = {0, ColliFormSphere, 0x77, 0, 0, {0, 0, 0}, 10.0f, 0, 0, 0, 0, 0, 0};

// userData.word holds the bits of a float here. PodExec writes it and PodDisplay reads it back, so
// both must use the same bit cast and not a numeric conversion.
float PodBob(const Task* task) { return std::bit_cast<float>(static_cast<std::uint32_t>(task->userData.word)); }

// The bob and the collision are updated on each run in range, but aiming and firing need player 0
// inside the pod's circle. Outside it the heading stays where it was.
void PodExec(Task* task) {
    if (ObjectRangeCheckDefault(task)) return;
    TaskWork* w = task->work;
    ColliRegister(task);
    // 528 units a frame make one full swing in about 124 frames. The product may wrap, which does
    // no harm to an angle.
    const float bob = kwGetSine(static_cast<Angle>(528u * ClockFrameCount)) * 3.5f;
    task->userData.word = static_cast<std::intptr_t>(std::bit_cast<std::uint32_t>(bob));
    const TaskWork* p = PlayerTaskWorks[0];
    if (!p) return;
    const TurbanePodCircle c = TurbanePodCircleOf(w);
    const float dx = p->position.x - c.centre.x, dz = p->position.z - c.centre.z;
    // Tested on x and z alone, so a player far above or below the circle still counts as inside.
    if (!(dx * dx + dz * dz < c.radius * c.radius)) return;
    const float ax = w->position.x - p->position.x, az = w->position.z - p->position.z;
    // The vector runs from the player to the pod, and the quarter turn is taken off because the
    // barrel points along local -x, as the muzzle offset shows.
    const auto target = static_cast<std::int32_t>(std::atan2(ax, az) * 65536.0f / 6.2831855f) - 0x4000;
    w->timer = static_cast<std::uint16_t>(TurbanePodAimStep(static_cast<std::int16_t>(w->timer), target));
    // scale.x sets the chance of a shot per run: 50 gives 15%, and the cap of 100 set at creation
    // gives 30%.
    if (TbRand01() * 100.0f < 0.3f * w->scale.x) {
        const std::int32_t aim = static_cast<std::int16_t>(w->timer);
        const KwVector m = TbTurnY({-20.0f, 0.0f, 0.0f}, aim);
        // Includes the bob so that the shot leaves from the height at which the pod is drawn.
        const KwVector muzzle = {w->position.x + m.x, w->position.y + bob + m.y, w->position.z + m.z};
        const KwVector v = TbTurnY({-w->scale.y - 0.5f, 0.0f, 0.0f}, aim);
        TurbaneShotPodCreate(muzzle, v, c.centre, c.radius);
    }
}

void PodDisplay(Task* task) {
    const TaskWork* w = task->work;
    kwSetTextureList(TurbaneObjTexList());
    DrawAt(w, PodBob(task), static_cast<std::int16_t>(w->timer));
    EpDrawModel(TurbaneModel(TbPod));
    kwPopMatrixStack();
}

// ---- Tank ----------------------------------------------------------------------------------------

const CollisionShape TankShape = {0, ColliFormCapsule, 0x77, 0, 0, {0, 0, 0}, 25.0f, 15.0f, 0, 0, 0, 0, 0};
const CollisionShape FittingShape = {0x0C, ColliFormSphere, 0x77, 0, 0x8000u, {0, 0, 0}, 2.0f, 0, 0, 0, 0, 0, 0};

// Waits for bit 4 in its flags, then reports to the tank by setting the bit of its own id in the
// tank's subMode and kicking the wobble upwards. With all four bits set TankExec bursts the tank.
void FittingExec(Task* task) {
    TaskWork* w = task->work;
    Task* tank = task->parent;
    if (w->flags & 0x4u) {
        if (tank && tank->work) {
            tank->work->subMode |= static_cast<std::uint8_t>(1u << w->id);
            if (TurbaneTankWobble* wob = TurbaneTankWobbleOf(tank)) wob->velocity.y += 1.5f;
        }
        const KwVector at = TbAt(w), zero = {0, 0, 0};
        DustPtclCreate(&at, &zero, 6.0f);
        FlashManagerCreateEx(at.x, at.y, at.z, 1.0f, 3, 0.0f);
        if (task->setStatus) task->setStatus->flags &= static_cast<std::uint16_t>(~0x8001u);
        // Leaves before ColliRegister, so a broken fitting is not registered again on its way out.
        task->exec = TaskFree;
        return;
    }
    ColliRegister(task);
}

// Runs as the first exec of the child and then hands over to FittingExec. The delay matters:
// ObjectTbTank writes position and id after creating the task, and the collision is set up once
// they are in place.
void FittingSetUp(Task* task) {
    task->exec = FittingExec;
    task->destructor = EnemyDestructor;
    ColliInit(task, &FittingShape, 1, 2);
    EnemyWorkInit(task);
}

void FittingDisplay(Task* task) {
    const TaskWork* w = task->work;
    kwSetTextureList(TurbaneObjTexList());
    DrawAt(w, 0.0f, 0);
    EpDrawModel(TurbaneModel(TbTankFitting));
    kwPopMatrixStack();
}

// The tank's fifteen pieces for the burst.
EfCrash3DPart* TankPieces() {
    // Static, so the returned pointer outlives the call. All tanks share the array, and it is
    // filled again on each call.
    static EfCrash3DPart parts[15];
    for (int i = 0; i < 15; ++i) {
        // The pieces stand 24 degrees apart on a ring of radius 18, at heights that repeat as 4,
        // 12 and 20.
        const float a = static_cast<float>(i) * 6.2831853f / 15.0f;
        parts[i] = {TurbaneObjTexList(), TurbaneModel(TbTankPiece),
                    {std::cos(a) * 18.0f, 4.0f + static_cast<float>(i % 3) * 8.0f, std::sin(a) * 18.0f}, {0, 0, 0}};
    }
    return parts;
}

// subMode has one bit per broken fitting and drives everything here: the burst when all are gone,
// otherwise dust from the open holes, the colour pulse and the sound. The wobble then moves on by
// one step.
void TankExec(Task* task) {
    if (ObjectRangeCheckDefault(task)) return;
    TaskWork* w = task->work;
    TurbaneTankWobble* wob = TurbaneTankWobbleOf(task);
    if (!wob) return;
    // Equivalent to all four fitting bits being set, as subMode is loaded through a mask of 0xF
    // and the fittings add bits 0 to 3.
    if (w->subMode > 14) {
        const float floor = LandGroundHeight(w->position.x, w->position.y + 1.0f, w->position.z, nullptr);
        const KwVector at = TbAt(w), up = {0.0f, 0.8f, 0.0f};
        EfCrash3DObject(static_cast<Angle>(w->rotation[1]), &at, TankPieces(), 15, 0.9f, 0.5f, floor, &up,
                        0x8070u | EfCrashGcModel);
        ScoreAdd(20);
        ComObjPlaySe(3, &at.x);
        TaVibCreate(5, 2, 10, 55);
        if (task->setStatus) task->setStatus->flags &= static_cast<std::uint16_t>(~0x8001u);
        task->exec = TaskFree;
        return;
    }
    for (int i = 0; i < 4; ++i) {
        // Each open hole gives off dust in about 7% of the runs, which makes irregular puffs and
        // not a steady stream.
        if (!(w->subMode & (1u << i)) || !(TbRand01() < 0.07f)) continue;
        const KwVector at = TurbaneTankFittingPoint(TbAt(w), w->rotation[1], i);
        KwMatrix m = kwIdentityMatrix();
        // The same turn as in TurbaneTankFittingPoint, so the dust direction goes round with the
        // hole it leaves from.
        kwRotateMatrixZ(&m, static_cast<Angle>(i * 0x4000 + w->rotation[1]));
        const KwVector d = {0.15f, 0.24f, 0.0f};
        KwVector v;
        kwTransformPoint(&m, &v, &d, 0);
        DustPtclSink(&at, &v, 3.0f + TbRand01());
    }
    if (w->subMode != 0) {
        // scale.z stores the colour's bits, not a size. Doing float arithmetic on it would destroy
        // the colour.
        std::uint32_t colour = std::bit_cast<std::uint32_t>(w->scale.z);
        TurbaneTankColourStep(w->mode, w->scale.y, colour);
        w->scale.z = std::bit_cast<float>(colour);
    }
    ColliRegister(task);
    // id is the subMode of the previous run, so the sound plays once when a fitting breaks and not
    // on every run after.
    if (w->subMode != w->id) {
        const KwVector at = TbAt(w);
        ComObjPlaySe(2, &at.x);
    }
    w->id = w->subMode;
    KwVector& v = wob->velocity;
    KwVector& o = wob->offset;
    // The offset moves with the old velocity before the spring acts on the new offset; swapping
    // the two lines changes the motion. A kick of 1.5 in y gives offsets of 1.5, 1.77 and about
    // 0.89.
    o = {o.x + v.x, o.y + v.y, o.z + v.z};
    v = {0.82f * v.x - 0.63f * o.x, 0.8f * v.y - 0.62f * o.y, 0.82f * v.z - 0.68f * o.z};
}

void TankDisplay(Task* task) {
    const TaskWork* w = task->work;
    const TurbaneTankWobble* wob = TurbaneTankWobbleOf(task);
    if (!wob) return;
    kwSetTextureList(TurbaneObjTexList());
    DrawAt(w, 0.0f, w->rotation[1]);
    EpDrawModel(TurbaneModel(TbTankBase));
    // The absolute value keeps the top at or above its rest height of 13.5, so a downward swing
    // shows as another hop and does not sink into the base.
    kwTranslateMatrix(kwGetCurrentMatrix(), wob->offset.x, std::fabs(wob->offset.y) + 13.5f, wob->offset.z);
    EpDrawModelColor(TurbaneModel(TbTankTop), std::bit_cast<std::uint32_t>(w->scale.z));
    kwPopMatrixStack();
}

void TankDestruct(Task* task) {
    TaskFreeChildren(task);
    // Saves the broken fittings for the next creation. A state of 5 brings the tank back without
    // fittings 0 and 2.
    if (task->setStatus && task->work) task->setStatus->state = task->work->subMode;
    if (task->velocityWork) MemFree(task->velocityWork, ObjSource, 2);
    // The slot is cleared with the record, so nothing reads it afterwards.
    task->velocityWork = nullptr;
}

// ---- Lamps ---------------------------------------------------------------------------------------

void LampExec(Task* task) { ObjectRangeCheckDefault(task); }

void LampBlueDisplay(Task* task) {
    const TaskWork* w = task->work;
    kwSetTextureList(TurbaneObjTexList());
    DrawAt(w, 0.0f, w->rotation[1]);
    EpDrawModelUV(TurbaneModel(TbLampBlue), TurbaneLampScroll(w->scale.y, ClockFrameCount), 0);
    kwPopMatrixStack();
}

void LampOrangeDisplay(Task* task) {
    const TaskWork* w = task->work;
    kwSetTextureList(TurbaneObjTexList());
    DrawAt(w, 0.0f, w->rotation[1]);
    EpDrawModelColor(TurbaneModel(TbLampOrange), ColorLerp(0xFF101010u, 0xFFFFFFFFu, BlinkFadeRatio(38, 6, 20)));
    kwPopMatrixStack();
}

// Shared by both lamps, which differ in their display function alone. Out of range it returns
// before anything is set.
void LampInit(Task* task, TaskFunc display) {
    if (ObjectRangeCheckDefault(task)) return;
    task->display = display;
    task->exec = LampExec;
    task->destructor = EmptyFunc;
}

// ---- Machine -------------------------------------------------------------------------------------

void MachineExec(Task* task) {
    if (ObjectRangeCheckDefault(task)) return;
    TaskWork* w = task->work;
    if (w->timer < 11) {
        ++w->timer;
        return;
    }
    w->timer = 0;
    // Unpacked into bools because TurbanePlungerStep takes its direction by reference and a single
    // bit has no address.
    bool r1 = w->subMode & 1u, r2 = w->subMode & 2u;
    TurbanePlungerStep(w->scale.x, r1);
    TurbanePlungerStep(w->scale.y, r2);
    w->subMode = static_cast<std::uint8_t>((r1 ? 1u : 0u) | (r2 ? 2u : 0u));
}

void MachineDisplay(Task* task) {
    const TaskWork* w = task->work;
    // A flash that starts full right after a move and is gone by timer 5: timer 2 gives 0.6. The
    // clamp catches the negative values from 6 to 11.
    const float k = std::clamp(1.0f - 2.0f * static_cast<float>(w->timer) / 10.0f, 0.0f, 1.0f);
    kwSetTextureList(TurbaneObjTexList());
    kwPushMatrixStack();
    KwMatrix* m = kwGetCurrentMatrix();
    kwTranslateMatrix(m, w->position.x, w->position.y, w->position.z);
    kwRotateMatrixZ(m, static_cast<Angle>(w->rotation[2]));
    kwRotateMatrixY(m, static_cast<Angle>(w->rotation[1]));
    kwRotateMatrixX(m, static_cast<Angle>(w->rotation[0]));
    EpDrawModelUV(TurbaneModel(TbMachineBase), TurbaneLampScroll(w->scale.z, ClockFrameCount), 0);
    const KwVector sibling = {0.0f, 30.0f, 0.0f};
    kwPushMatrixStack();
    // The travel is 0 or negative, so subtracting it pushes the plunger out along +x. scale.y
    // moves the one at z -12 and scale.x the one at +12.
    kwTranslateMatrix(kwGetCurrentMatrix(), sibling.x - w->scale.y, sibling.y, sibling.z - 12.0f);
    EpDrawModel(TurbaneModel(TbPlunger));
    kwPopMatrixStack();
    kwPushMatrixStack();
    kwTranslateMatrix(kwGetCurrentMatrix(), sibling.x - w->scale.x, sibling.y, sibling.z + 12.0f);
    EpDrawModelColor(TurbaneModel(TbPlunger), ColorLerp(0xFF000000u, 0xFFFFFFFFu, k));
    kwPopMatrixStack();
    kwPopMatrixStack();
}

// ---- Wind ----------------------------------------------------------------------------------------

void WindInit(Task* task, std::uint8_t kind) {
    if (ObjectRangeCheckDefault(task)) return;
    task->exec = TurbaneWindExec;
    task->destructor = EmptyFunc;
    // The zone test reads the kind from the sub-mode byte.
    task->work->subMode = kind;
}

} // namespace

// ---- Gun pod ---------------------------------------------------------------------------------------

TurbanePodCircle TurbanePodCircleOf(const TaskWork* w) {
    // One number carries two settings: the whole part is the radius and the fraction moves the
    // centre along local -x in thousandths. 150.25 means radius 150 with the centre 250 units away
    // from the pod.
    const float z = w->scale.z;
    // The whole part through the clamping helper: a value past the 32-bit range
    // or not a number gives a radius at the range's end or 0.
    const float r = static_cast<float>(PlacementTrunc(z));
    const float frac = std::isfinite(z) ? z - std::trunc(z) : 0.0f;
    const KwVector off = TbTurnY({-1000.0f * frac, 0.0f, 0.0f}, w->rotation[1]);
    return {r, {w->position.x + off.x, w->position.y + off.y, w->position.z + off.z}};
}

// Narrowing the difference to 16 bits picks the shorter way round: from 0 to 49152 it is -16384,
// so the aim turns back by the limit of 128. A difference of 100 moves it 30, and one under 4
// moves it not at all. The result is not wrapped; PodExec does that when it stores it.
std::int32_t TurbanePodAimStep(std::int32_t aim, std::int32_t target) {
    const auto diff = static_cast<std::int16_t>(target - aim);
    return aim + std::clamp(static_cast<std::int32_t>(0.3f * static_cast<float>(diff)), -128, 128);
}

void ObjectTbMujinGun(Task* task) {
    if (ObjectRangeCheckDefault(task)) return;
    TaskWork* w = task->work;
    task->exec = PodExec;
    task->display = PodDisplay;
    task->destructor = EmptyFunc;
    if (w->scale.x > 100.0f) w->scale.x = 100.0f;
    // The timer is the pod's heading and starts from the placed one, so until a player comes near
    // it faces as it was set.
    w->timer = static_cast<std::uint16_t>(w->rotation[1]);
    ColliInit(task, &PodShape, 1, 4);
}

// ---- Tank ------------------------------------------------------------------------------------------

TurbaneTankWobble* TurbaneTankWobbleOf(const Task* task) {
    // The velocityWork slot of a tank holds a TurbaneTankWobble, not a VelocityWork. The cast has
    // no type check, so the caller has to pass a tank.
    return task ? reinterpret_cast<TurbaneTankWobble*>(task->velocityWork) : nullptr;
}

// Starts at white, fades to red in about 20 steps, then swings between dark (about 30 steps) and
// red (about 20) for as long as it is called. t goes back to 0 at each change so that the next
// fade starts at its first colour.
void TurbaneTankColourStep(std::uint8_t& phase, float& t, std::uint32_t& colour) {
    switch (phase) {
    case 0:
        phase = 1;
        t = 0.0f;
        colour = 0xFFFFFFFFu;
        break;
    case 1:
        t += 0.05f;
        if (t >= 1.0f) colour = 0xFFFF1E1Eu, t = 0.0f, phase = 2;
        else colour = ColorLerp(0xFFFFFFFFu, 0xFFFF1E1Eu, t);
        break;
    case 2:
        t += 1.0f / 30.0f;
        if (t >= 1.0f) colour = 0xFF301010u, t = 0.0f, phase = 3;
        else colour = ColorLerp(0xFFFF1E1Eu, 0xFF301010u, t);
        break;
    default:
        t += 0.05f;
        if (t >= 1.0f) colour = 0xFFFF1E1Eu, t = 0.0f, phase = 2;
        else colour = ColorLerp(0xFF301010u, 0xFFFF1E1Eu, t);
        break;
    }
}

// The fittings sit a quarter turn apart about z and 7.5 apart along it. At angle 0, fitting 0 is
// at (0, 28.5, -15) from the tank: 15 out, plus the 13.5 at which the tank's top rests.
KwVector TurbaneTankFittingPoint(const KwVector& p, std::int32_t angleY, int i) {
    KwMatrix m = kwIdentityMatrix();
    kwRotateMatrixZ(&m, static_cast<Angle>(i * 0x4000 + angleY));
    const KwVector local = {0.0f, 15.0f, 7.5f * static_cast<float>(i) - 15.0f};
    KwVector d;
    kwTransformPoint(&m, &d, &local, 0);
    return {p.x + d.x, p.y + d.y + 13.5f, p.z + d.z};
}

Task* TurbaneTankFitting(const Task* tank, int i) {
    if (!tank || !tank->child) return nullptr;
    Task* c = tank->child;
    do {
        // A child whose exec is already TaskFree counts as gone, so a fitting broken this frame is
        // not returned.
        if (c->work && c->work->id == i && c->exec != TaskFree) return c;
        // The sibling list may close on itself, so the walk ends on reaching the first child again
        // as well as on null.
        c = c->next;
    } while (c && c != tank->child);
    return nullptr;
}

void ObjectTbTank(Task* task) {
    if (ObjectRangeCheckDefault(task)) return;
    auto* wob = static_cast<TurbaneTankWobble*>(MemCalloc(1, sizeof(TurbaneTankWobble), ObjSource, 1));
    if (!wob) return;
    task->velocityWork = reinterpret_cast<VelocityWork*>(wob);
    task->display = TankDisplay;
    task->exec = TankExec;
    task->destructor = TankDestruct;
    TaskWork* w = task->work;
    w->subMode = task->setStatus ? static_cast<std::uint8_t>(task->setStatus->state & 0xF) : 0;
    // Made equal before the first run, or TankExec would take restored damage for a new break and
    // play the sound.
    w->id = w->subMode;
    w->mode = 0;
    for (int i = 0; i < 4; ++i) {
        // Fittings broken earlier are not made again, and their bits stay set so that their holes
        // go on giving off dust.
        if (w->subMode & (1u << i)) continue;
        Task* f = TaskCreateChild(TaskWithWork, FittingSetUp, task);
        if (!f || !f->work) continue;
        const KwVector at = TurbaneTankFittingPoint(TbAt(w), w->rotation[1], i);
        f->work->position = {at.x, at.y, at.z};
        f->work->id = static_cast<std::uint8_t>(i);
        f->display = FittingDisplay;
    }
    ColliInit(task, &TankShape, 1, 4);
    // White as raw bits. Read as a float this pattern is not a number, so it must be moved as bits
    // alone.
    w->scale.z = std::bit_cast<float>(0xFFFFFFFFu);
    w->scale.y = 0.0f;
}

// ---- Lamps, machine, wind ------------------------------------------------------------------------

std::int16_t TurbaneLampScroll(float scaleY, std::uint32_t frame) {
    const std::int32_t speed = PlacementTrunc(scaleY);
    // The multiplication is unsigned, so a long-running clock wraps without undefined behaviour.
    // Since 65536 is a multiple of 512, the cut to 16 bits keeps the scroll phase: 100 * 400 =
    // 40000 becomes -25536 and then -448, the same as 64 modulo 512. Results run from -511 to 511.
    const auto product = static_cast<std::int16_t>(static_cast<std::uint32_t>(speed) * frame);
    return static_cast<std::int16_t>(product % 512);
}

void ObjectTbLampBlue(Task* task) { LampInit(task, LampBlueDisplay); }
void ObjectTbLampOrange(Task* task) { LampInit(task, LampOrangeDisplay); }

// Moves in steps of 12 and turns at the ends by writing the position one step back from the limit.
// From 0 it goes -12, -24, -36, -24, -12, 0, -12; the test against 0.1 lets 0 itself stand.
void TurbanePlungerStep(float& p, bool& returning) {
    if (!returning) {
        p -= 12.0f;
        if (p < -45.0f) p = -24.0f, returning = true;
    } else {
        p += 12.0f;
        if (p > 0.1f) p = -12.0f, returning = false;
    }
}

void ObjectTbMachine(Task* task) {
    if (ObjectRangeCheckDefault(task)) return;
    task->display = MachineDisplay;
    task->exec = MachineExec;
    task->destructor = EmptyFunc;
    task->work->scale.x = 0.0f;
    // One step ahead of the other plunger, which keeps the pair out of time with each other.
    task->work->scale.y = -12.0f;
    task->work->subMode = 0;
    task->work->timer = 0;
}

void ObjectTbWind(Task* task) { WindInit(task, 0); }
void ObjectTbWind2(Task* task) { WindInit(task, 1); }

// Each player has a countdown of pushes, player 0 in timer and player 1 in id. Inside the zone it
// is refilled to 9 and one is spent at once, so after leaving a player is still lifted for 8 more
// runs.
void TurbaneWindExec(Task* task) {
    if (ObjectRangeCheckDefault(task)) return;
    TaskWork* w = task->work;
    for (int p = 0; p < 2; ++p) {
        const TaskWork* pw = PlayerTaskWorks[p];
        VelocityWork* vw = PlayerVelocityWorks[p];
        if (!pw || !vw) continue;
        const float at[3] = {pw->position.x, pw->position.y, pw->position.z};
        int left = p == 0 ? w->timer : w->id;
        // A player already rising faster than 1 gets no refill, so the lift runs out after the
        // remaining pushes and doesn't speed him up without end.
        if (WindAreaContains(w, at) && !(PlayerVelocityOf(vw)->velocity.y > 1.0f)) left = 9;
        if (left != 0) {
            const KwVector push = {0.0f, 0.4f, 0.0f};
            PlayerWindAction(p, &push);
            --left;
        }
        if (p == 0) w->timer = static_cast<std::uint16_t>(left);
        else w->id = static_cast<std::uint8_t>(left);
    }
}
