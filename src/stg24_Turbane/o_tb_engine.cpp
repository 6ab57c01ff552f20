// The engine DORYOKURO: a solid machine with a core, nine eye parts that
// break on their second hit and two turrets that track player 1 and fire
// homing shots. When the ninth part breaks the core gives way once: the
// body's pieces fly off, points are scored, the pad pulses and the turrets
// fall silent.
#include "src/stg24_Turbane/Stage24.h"
#include "src/stg24_Turbane/Stage24Internal.h"

#include "graphics/kw/KwLibrary.h"
#include "graphics/kw/KwMatrix.h"
#include "src/Enemy/Enemy.h"
#include "src/OBJECT/ObjectEffects.h"
#include "src/OBJECT/ObjectFramework.h"
#include "src/c_colli/Collision.h"
#include "src/land/Land.h"
#include "src/main_gc/GameMemory.h"
#include "src/misc/GameRand.h"
#include "src/player/Player.h"
#include "src/score/Score.h"
#include "src/set/SetStatus.h"

#include <algorithm>
#include <cmath>

// The first engine to be set up holds this until its destructor clears it; a second one does not
// replace it.
Task* TurbaneEngineTask = nullptr;

// True while the engine's 0x100 flag is set, which EngineExec does whenever a player is within 500
// units. Without an engine it is false.
bool TurbaneEngineRunning() {
    return TurbaneEngineTask && TurbaneEngineTask->work && (TurbaneEngineTask->work->flags & 0x100u);
}
// Set only while that core is whole. CoreExec clears it when the core gives way, which stills the
// shaking pieces and makes engine shots in flight fizzle, so a null here means more than a missing
// task.
Task* TurbaneCoreTask = nullptr;
std::int32_t TurbaneCoreBlowCount = 0;

namespace {

const char EngineSource[] = "..\\..\\src\\stg24_Turbane\\o_tb_doryokuro.c";
// A set bit means a broken or absent part. Only bits 0 to 8 are ever cleared, so a plain
// comparison with all ones tells that no part is left.
constexpr std::uint32_t AllParts = 0xFFFFFFFFu;

// The land record of the engine and of its core (the second work slot).
struct EngineLand {
    // The land system is given this member's address, so the block must stay allocated for as long
    // as the land is registered.
    KwObject land;
    std::uint32_t word;
    bool registered;
    std::uint32_t partsMask;  // the engine's
};

EngineLand* LandOf(const Task* t) { return t ? reinterpret_cast<EngineLand*>(t->velocityWork) : nullptr; }

// The first box is the core itself, which CoreExec switches off once it has given way. The other
// two lie 250 units to either side along z and stay on.
const CollisionShape CoreShapes[3] = {
    {0, ColliFormBox, 0x77, 0, 0, {0, 0, 0}, 50.0f, 300.0f, 60.0f, 0, 0, 0, 0},
    {0, ColliFormBox, 0x77, 0, 0, {0, 0, 250.0f}, 30.0f, 300.0f, 200.0f, 0, 0, 0, 0},
    {0, ColliFormBox, 0x77, 0, 0, {0, 0, -250.0f}, 30.0f, 300.0f, 200.0f, 0, 0, 0, 0},
};
const CollisionShape PartShape = {0x0C, ColliFormSphere, 0x77, 0, 0xA000u, {0, 0, 0}, 5.0f, 0, 0, 0, 0, 0, 0};

// Measured from EngineP, not from the engine's origin. Part 0 therefore sits at (197.001, -60,
// -87.5) in the engine's frame.
constexpr KwVector PartOffsets[9] = {{-43.78f, -20.0f, -87.5f},  {-43.78f, -70.0f, -87.5f}, {-43.78f, -20.0f, 87.5f},
                                     {-43.78f, -70.0f, 87.5f},   {-100.28f, -45.0f, 0.0f},  {-89.78f, -70.0f, -33.5f},
                                     {-89.78f, -70.0f, 33.5f},   {-59.03f, -20.0f, -54.0f}, {-59.03f, -20.0f, 54.0f}};
// Angles with 65536 to the circle: 6553 is about 36 degrees and 13471 about 74.
constexpr std::int32_t PartTurns[9] = {0, 0, 0, 0, 0, -6553, 6553, -13471, 13471};
constexpr KwVector EngineP = {240.781f, -40.0f, 0.0f};
constexpr KwVector CoreOffset = {195.25f, -41.5f, 0.0f};

// Turns the offset by the engine's heading alone; the other two angles are copied but do not move
// the child. At heading 0x4000 the core's offset (195.25, -41.5, 0) becomes (0, -41.5, -195.25).
// It is called only during set-up, so children do not follow an engine that is moved later.
void Place(Task* child, const TaskWork* engine, const KwVector& local, std::int32_t turn) {
    if (!child || !child->work) return;
    const KwVector d = TbTurnY(local, engine->rotation[1]);
    child->work->position = {engine->position.x + d.x, engine->position.y + d.y, engine->position.z + d.z};
    child->work->rotation[0] = engine->rotation[0];
    child->work->rotation[1] = engine->rotation[1] + turn;
    child->work->rotation[2] = engine->rotation[2];
}

Task* EngineOf(const Task* child) { return child ? child->parent : nullptr; }

// Without an engine record this yields a shared mask of all ones, so callers see every part as
// broken. A part setting its bit there changes nothing, since all bits are already set.
std::uint32_t& MaskOf(Task* engine) {
    static std::uint32_t none = AllParts;
    EngineLand* l = LandOf(engine);
    return l ? l->partsMask : none;
}

void LandRegister(Task* task, EngineLand* l, const KwObject* node) {
    // A copy of the model's node, so that this task can give it its own place and heading. The
    // position comes from the task's work, which must be filled in before the call.
    l->land = *node;
    l->land.flags &= ~0x3u;
    l->land.angles[0] = l->land.angles[2] = 0;
    l->land.angles[1] = static_cast<Angle>(task->work->rotation[1]);
    l->land.position = TbAt(task->work);
    DynamicLandAdd(0x08000001u | LandSizeClass(TurbaneLandRadius(node) + 15.0f, LandSizeWide), &l->land, task);
    l->registered = true;
}

void LandRelease(Task* task) {
    EngineLand* l = LandOf(task);
    if (!l) return;
    // The land goes out before the block is freed, because the registered node lies inside it.
    if (l->registered) DynamicLandRemove(task, &l->land);
    MemFree(l, EngineSource, 2);
    // The slot is cleared with the block, so nothing frees it twice.
    task->velocityWork = nullptr;
}

float ShakeOf(std::uint32_t t) { return TurbaneCoreTask ? TurbaneShakeSum(static_cast<std::uint16_t>(t)) : 0.0f; }

// ---- Core ----------------------------------------------------------------------------------------

void CoreBlowUp(Task* core) {
    const TaskWork* w = core->work;
    // Builds the way from the engine's frame to the world, starting at the core: move to the core,
    // turn, then step back by the core's offset. The last step is needed because the fragment
    // nodes are given in the engine's frame.
    KwMatrix m = kwIdentityMatrix();
    kwTranslateMatrix(&m, w->position.x, w->position.y, w->position.z);
    kwRotateMatrixY(&m, static_cast<Angle>(w->rotation[1]));
    kwTranslateMatrix(&m, -CoreOffset.x, -CoreOffset.y, -CoreOffset.z);
    for (int i = 0; i < 8; ++i) {
        const KwVector node = TurbaneFragmentNode(i);
        // Each piece flies straight away from the core at speed 2, then gets a fixed bias of -1 in
        // x and +1 in y. Node 0 lies 100 units along z from the core, so its velocity is (0, 0, 2)
        // and then (-1, 1, 2).
        KwVector v = {node.x - CoreOffset.x, node.y - CoreOffset.y, node.z};
        const float len = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
        // The length test avoids dividing by almost nothing for a node placed on the core itself.
        if (len > 0.5f) v = {v.x * 2.0f / len, v.y * 2.0f / len, v.z * 2.0f / len};
        v.x -= 1.0f;
        v.y += 1.0f;
        KwVector turned, at;
        // The velocity is passed with a final 0 and the position with a final 1: a direction must
        // be turned but not shifted.
        kwTransformPoint(&m, &turned, &v, 0);
        kwTransformPoint(&m, &at, &node, 1);
        const Angle angles[3] = {0, static_cast<Angle>(w->rotation[1]), 0};
        EfCrash3DModelPiece(&at, angles, -100000.0f, &turned, nullptr, TurbaneModel(static_cast<TurbaneModelId>(TbFragment0 + i)),
                            TurbaneObjTexList(), 0x8060u);
    }
    // The points once for the blow-up, not once per fragment.
    ScoreAdd(20);
    // Four pulses 8 updates apart, so the pad task lives 32 updates. The result is not needed; if
    // no task can be had, only the vibration is lost.
    TaVibCreate(6, 4, 8, 70);
    ++TurbaneCoreBlowCount;
}

void CoreExec(Task* task) {
    TaskWork* w = task->work;
    Task* engine = EngineOf(task);
    // Sub-mode 0 is a whole core and 1 a broken one. Since it never goes back to 0, the blow-up
    // happens once, while the task lives on with its land and its two side boxes.
    if (MaskOf(engine) == AllParts && w->subMode == 0) {
        w->subMode = 1;
        CoreBlowUp(task);
        if (TurbaneCoreTask == task) TurbaneCoreTask = nullptr;
    }
    // The state is written to the shape on each update, before the registration below uses it.
    if (CollisionRecord* rec = w->collision; rec && rec->shapeCount > 0) {
        if (w->subMode == 0) rec->shapes[0].flags &= ~static_cast<std::uint32_t>(ColliShapeDisabled);
        else rec->shapes[0].flags |= ColliShapeDisabled;
    }
    const KwVector at = TbAt(w);
    if (w->subMode == 0 && PlayerInSphere(&at, 500.0f)) w->flags |= 0x100u;
    else w->flags &= static_cast<std::uint16_t>(~0x100u);
    ColliRegister(task);
}

void CoreDisplay(Task* task) {
    const TaskWork* w = task->work;
    // A broken core is no longer drawn; the pieces thrown by CoreBlowUp take its place.
    if (w->subMode != 0) return;
    kwSetTextureList(TurbaneObjTexList());
    kwPushMatrixStack();
    kwTranslateMatrix(kwGetCurrentMatrix(), w->position.x, w->position.y, w->position.z);
    kwRotateMatrixY(kwGetCurrentMatrix(), static_cast<Angle>(w->rotation[1]));
    EpDrawModel(TurbaneModel(TbCore));
    kwPopMatrixStack();
}

void CoreDestruct(Task* task) {
    LandRelease(task);
    if (TurbaneCoreTask == task) TurbaneCoreTask = nullptr;
}

// Returns 0 before touching the task when no memory is left, and the caller then ends the core.
// Place must come first, as the land is registered at the position found in the work.
int CoreSetUp(Task* task) {
    auto* l = static_cast<EngineLand*>(MemCalloc(1, sizeof(EngineLand), EngineSource, 3));
    if (!l) return 0;
    task->velocityWork = reinterpret_cast<VelocityWork*>(l);
    task->display = CoreDisplay;
    task->exec = CoreExec;
    task->destructor = CoreDestruct;
    if (!TurbaneCoreTask) TurbaneCoreTask = task;
    LandRegister(task, l, TurbaneCoreLand());
    ColliInit(task, CoreShapes, 3, 4);
    return 1;
}

// ---- Parts ---------------------------------------------------------------------------------------

void PartExec(Task* task) {
    TaskWork* w = task->work;
    // The flag marks a hit and is cleared here, so each hit counts once. The first leaves the part
    // damaged, the second breaks it.
    if (w->flags & 0x4u) {
        w->flags &= static_cast<std::uint16_t>(~0x4u);
        if (++w->subMode >= 2) {
            // The part reports through the engine's mask: part 3 sets bit 0x8. CoreExec and
            // TurretExec read that mask and need no link to the parts.
            MaskOf(EngineOf(task)) |= 1u << w->id;
            if (task->setStatus) task->setStatus->flags &= static_cast<std::uint16_t>(~0x8001u);
            task->exec = TaskFree;
            // Leaves before ColliRegister, so a broken part is not registered for collision again.
            return;
        }
    } else if (w->subMode == 1 && static_cast<float>(GameRand()) / 32768.0f < 0.3f) {
        // A damaged part gives off dust in about three updates out of ten, thrown along its own
        // facing.
        const KwVector at = TbAt(w);
        const KwVector v = TbTurnY({0.0f, 0.0f, 3.8f}, w->rotation[1]);
        DustPtclCreate(&at, &v, 5.0f);
    }
    ColliRegister(task);
}

void PartDisplay(Task* task) {
    const TaskWork* w = task->work;
    kwSetTextureList(TurbaneObjTexList());
    kwPushMatrixStack();
    kwTranslateMatrix(kwGetCurrentMatrix(), w->position.x, w->position.y, w->position.z);
    kwRotateMatrixY(kwGetCurrentMatrix(), static_cast<Angle>(w->rotation[1]));
    // Plain for 51 frames of every 70, tinted for the other 19.
    EpDrawModelColor(TurbaneModel(TbEye), ClockFrameCount % 70u < 51u ? 0xFFFFFFFFu : 0xFFFF8080u);
    kwPopMatrixStack();
}

// ---- Turrets -------------------------------------------------------------------------------------

void TurretExec(Task* task) {
    TaskWork* w = task->work;
    Task* engine = EngineOf(task);
    // With no part left the turret neither turns nor fires, but it is still drawn.
    if (MaskOf(engine) == AllParts) return;
    const std::int32_t heading = engine && engine->work ? engine->work->rotation[1] : 0;
    if (const TaskWork* p = PlayerTaskWorks[0]) {
        // Turret minus player, not the reverse, because the barrel points along local -z: turning
        // -z by this angle gives the direction to the player.
        const float dx = w->position.x - p->position.x, dz = w->position.z - p->position.z;
        const auto target = static_cast<std::int32_t>(std::atan2(dx, dz) * 65536.0f / 6.2831855f);
        w->rotation[1] = TurbaneTurretAimStep(w->rotation[1], target, heading);
    }
    // Within the window each open frame has an 8 percent chance of a shot, so the two turrets fire
    // irregularly.
    if (TurbaneTurretWindow(ClockFrameCount) && static_cast<float>(GameRand()) / 32768.0f < 0.08f) {
        // The muzzle lies 35 units down the barrel and 5 below the turret's centre.
        const KwVector m = TbTurnY({0.0f, -5.0f, -35.0f}, w->rotation[1]);
        const KwVector muzzle = {w->position.x + m.x, w->position.y + m.y, w->position.z + m.z};
        const float r1 = static_cast<float>(GameRand()) / 32768.0f, r2 = static_cast<float>(GameRand()) / 32768.0f,
                    r3 = static_cast<float>(GameRand()) / 32768.0f;
        // Mostly a forward speed of 1.1 to 1.2 along -z, with a small random drift sideways and
        // downward. The shot does its own homing afterwards.
        const KwVector v = TbTurnY({0.1f * r1, 0.01f * r2 - 0.01f, 0.1f * r3 - 1.2f}, w->rotation[1]);
        TurbaneShotEngineCreate(muzzle, v);
    }
}

void TurretDisplay(Task* task) {
    const TaskWork* w = task->work;
    kwSetTextureList(TurbaneObjTexList());
    kwPushMatrixStack();
    kwTranslateMatrix(kwGetCurrentMatrix(), w->position.x, w->position.y, w->position.z);
    kwRotateMatrixY(kwGetCurrentMatrix(), static_cast<Angle>(w->rotation[1] - 0x4000));
    EpDrawModel(TurbaneModel(TbTurret));
    kwPopMatrixStack();
}

// ---- Engine --------------------------------------------------------------------------------------

void EngineExec(Task* task) {
    // A true result ends the update here, before the land record or the flags are touched.
    if (ObjectRangeCheckDefault(task)) return;
    EngineLand* l = LandOf(task);
    if (!l) return;
    if (PlayerInSphere(&l->land.position, 500.0f)) task->work->flags |= 0x100u;
    else task->work->flags &= static_cast<std::uint16_t>(~0x100u);
}

void EngineDisplay(Task* task) {
    const TaskWork* w = task->work;
    kwSetTextureList(TurbaneObjTexList());
    kwPushMatrixStack();
    KwMatrix* m = kwGetCurrentMatrix();
    kwTranslateMatrix(m, w->position.x, w->position.y, w->position.z);
    kwRotateMatrixY(m, static_cast<Angle>(w->rotation[1]));
    kwPushMatrixStack();
    // The belt is placed from the engine's origin inside its own push. Without the pop after it,
    // the body and its pieces would be shifted by the belt's offset too.
    kwTranslateMatrix(kwGetCurrentMatrix(), 177.07f, -43.5f, 0.0f);
    EpDrawModelUV(TurbaneModel(TbBelt), static_cast<std::int16_t>(5u * ClockFrameCount), 0);
    kwPopMatrixStack();
    kwTranslateMatrix(m, EngineP.x, EngineP.y, EngineP.z);
    EpDrawModel(TurbaneModel(TbBody));
    // The same shake read 30 frames apart, so that the first two pieces do not move in step. Both
    // values are 0 once the core is gone, and the last two pieces never shake.
    const float s1 = ShakeOf(ClockFrameCount), s2 = ShakeOf(ClockFrameCount + 30u);
    const KwVector pieces[4] = {{25.219f + s2, -52.5f + s1, 102.5f + s2},
                                {25.219f + s1, -52.5f + s2, -102.5f + s1},
                                {45.755f, 61.315f, -131.142f},
                                {45.755f, 61.315f, 131.142f}};
    const TurbaneModelId models[4] = {TbBodyPieceA, TbBodyPieceB, TbBodyPieceC, TbBodyPieceC};
    for (int i = 0; i < 4; ++i) {
        kwPushMatrixStack();
        kwTranslateMatrix(kwGetCurrentMatrix(), pieces[i].x, pieces[i].y, pieces[i].z);
        EpDrawModel(TurbaneModel(models[i]));
        kwPopMatrixStack();
    }
    kwPopMatrixStack();
}

void EngineDestruct(Task* task) {
    LandRelease(task);
    if (TurbaneEngineTask == task) TurbaneEngineTask = nullptr;
}

} // namespace

void ObjectTbEngine(Task* task) {
    if (ObjectRangeCheckDefault(task)) return;
    // Runs as the task's first exec and swaps in EngineExec only after this allocation succeeds,
    // so a failure is tried again on the next update.
    auto* l = static_cast<EngineLand*>(MemCalloc(1, sizeof(EngineLand), EngineSource, 1));
    if (!l) return;
    task->velocityWork = reinterpret_cast<VelocityWork*>(l);
    task->exec = EngineExec;
    task->display = EngineDisplay;
    task->destructor = EngineDestruct;
    TaskWork* w = task->work;
    w->mode = 0;
    LandRegister(task, l, TurbaneEngineLand());
    if (!TurbaneEngineTask) TurbaneEngineTask = task;
    // The core starts with an empty exec and gets CoreExec from CoreSetUp, after it has been
    // placed.
    if (Task* core = TaskCreateChild(TaskWithWork | TaskWithExtraWork, EmptyFunc, task)) {
        Place(core, w, CoreOffset, 0);
        core->work->id = 0;
        if (!CoreSetUp(core)) core->exec = TaskFree;
    }
    // Starts with everything broken and clears one bit for each part really made. With all nine
    // the mask is 0xFFFFFE00; a part that could not be created keeps its bit set, so the core can
    // still give way.
    l->partsMask = AllParts;
    for (int i = 0; i < 9; ++i) {
        Task* part = TaskCreateChild(TaskWithWork, PartExec, task);
        if (!part || !part->work) continue;
        const KwVector local = {EngineP.x + PartOffsets[i].x, EngineP.y + PartOffsets[i].y, EngineP.z + PartOffsets[i].z};
        Place(part, w, local, PartTurns[i]);
        part->work->id = static_cast<std::uint8_t>(i);
        l->partsMask &= ~(1u << i);
        part->display = PartDisplay;
        part->destructor = EnemyDestructor;
        EnemyWorkInit(part);
        ColliInit(part, &PartShape, 1, 2);
    }
    for (int i = 0; i < 2; ++i) {
        Task* turret = TaskCreateChild(TaskWithWork | TaskWithExtraWork, TurretExec, task);
        if (!turret || !turret->work) continue;
        const KwVector local = {EngineP.x + 32.219f, EngineP.y + 25.0f, i == 0 ? 92.5f : -92.5f};
        Place(turret, w, local, 0);
        turret->work->id = static_cast<std::uint8_t>(i);
        turret->display = TurretDisplay;
        turret->destructor = EmptyFunc;
    }
}

// Without an engine this gives 0, unlike MaskOf, which gives all ones.
std::uint32_t TurbaneEnginePartsMask(const Task* engine) {
    const EngineLand* l = LandOf(engine);
    return l ? l->partsMask : 0u;
}

namespace {
// Finds a child by its exec and number, as parts and turrets are both numbered from 0. The core is
// also known by its destructor, so it is found even when its exec has changed; a part that is
// ending is not.
Task* ChildWhere(const Task* engine, TaskFunc exec, int id) {
    if (!engine || !engine->child) return nullptr;
    Task* c = engine->child;
    do {
        if (c->work && (c->exec == exec || (exec == CoreExec && c->destructor == CoreDestruct)) && c->work->id == id)
            return c;
        // The walk ends at a null link or on coming back to the first child, so it copes with
        // either form of list.
        c = c->next;
    } while (c && c != engine->child);
    return nullptr;
}
} // namespace

Task* TurbaneEnginePart(const Task* engine, int id) { return ChildWhere(engine, PartExec, id); }
Task* TurbaneEngineTurret(const Task* engine, int id) { return ChildWhere(engine, TurretExec, id); }
Task* TurbaneEngineCore(const Task* engine) { return ChildWhere(engine, CoreExec, 0); }

std::int32_t TurbaneTurretAimStep(std::int32_t aim, std::int32_t target, std::int32_t heading) {
    // The 16-bit difference wraps, so the turret takes the shorter way round.
    const auto diff = static_cast<std::int16_t>(target - aim);
    // A fifth of the difference, at most 32 units an update. A difference of 100 gives a step of
    // 20, one of 4096 is cut to 32, and one below 5 gives no step.
    const std::int32_t step = std::clamp(static_cast<std::int32_t>(0.2f * static_cast<float>(diff)), -32, 32);
    aim += step;
    const std::int32_t centre = heading + 0x4000;
    const auto off = static_cast<std::int16_t>(aim - centre);
    // Holds the aim within 0x800, about 11 degrees, of a quarter turn from the engine's heading.
    // From the centre to the limit takes 64 full steps.
    return centre + std::clamp<std::int32_t>(off, -0x800, 0x800);
}

// Open in the first 30 frames of every 130, and there only while bit 1 of the frame number is set.
// In the first cycle that is frames 2, 3, 6, 7 and so on up to 27, fourteen in all.
bool TurbaneTurretWindow(std::uint32_t frame) { return frame % 130u < 30u && (frame & 2u); }

// Three sines of different speeds added up, never beyond 0.85 either way and 0 at t = 0. All three
// steps are multiples of 0x100, so the pattern repeats every 256 updates and the 16-bit wrap of t
// causes no jump.
float TurbaneShakeSum(std::uint16_t t) {
    const std::uint32_t u = t;
    return kwGetSine(static_cast<Angle>(0x2800u * u)) * 0.25f + kwGetSine(static_cast<Angle>(0x1A00u * u)) * 0.35f +
           kwGetSine(static_cast<Angle>(0x1300u * u)) * 0.25f;
}
