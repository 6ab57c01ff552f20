// Stage 11's fixtures: the security camera whose head follows a near player
// and can be shot off, the tank with two valves that flashes red once one
// breaks and bursts when both do, the bomb barrel that a thrown object bursts,
// the flickering fluorescent lamps, turning sirens, signal lamps, the machine,
// the ambient sound, the goal gate and the fences.
#include "src/stg11_Stockane/Stage11.h"

#include "graphics/kw/KwChunkDraw.h"
#include "graphics/kw/KwLibrary.h"
#include "graphics/kw/KwMisc.h"
#include "graphics/kw/KwRenderer.h"
#include "src/Enemy/Enemy.h"
#include "src/OBJECT/ObjectEffects.h"
#include "src/OBJECT/ObjectFramework.h"
#include "src/OBJECT/ObjectPhysics.h"
#include "src/c_colli/Collision.h"
#include "src/land/Land.h"
#include "src/main_gc/GameMemory.h"
#include "src/misc/GameGlobals.h"
#include "src/player/PlayerCore.h"
#include "src/score/Score.h"
#include "src/set/SetStatus.h"
#include "src/sound/SeSlot.h"
#include "src/stg09_Kelmoor/RangeColliExec.h"
#include "src/stg09_Kelmoor/Stage09.h"
#include "src/stg11_Stockane/StockaneShared.h"

#include <algorithm>
#include <cmath>

namespace {

// Runs the stage's props as tasks: the init functions near the end install exec, display and
// destructor callbacks, and the anonymous helpers above them do the work. Exec functions move
// state and hand their shapes to ColliRegister, while display functions read that state and leave
// the matrix stack balanced. General TaskWork fields are reused by each prop, so timer is a
// heading for the camera and the siren, and scale.z is a brightness for the fluorescent lamp. The
// tank's valves are child tasks that report damage by setting bits in the tank's subMode, which
// the tank acts on in its own exec. Lasting damage is written out in a destructor and read back
// through StockaneSaved during init.
constexpr const char* SkPropsSource = "o_sk_props";
// Angle units per degree: a full turn is 65536 units, and 65536 / 360 is 182.04444.
constexpr float Degrees = 182.04444f;

constexpr CollisionShape Sphere(float r) { return {0, ColliFormSphere, 0x77, 0, 0, {0, 0, 0}, r, 0, 0, 0, 0, 0, 0}; }
constexpr CollisionShape CamShape = Sphere(8.5f);
constexpr CollisionShape SirenShape = Sphere(5.0f);
// The head carries the damageable bit, which CamShape lacks, so the base and the head take part in
// collision under different rules.
constexpr CollisionShape HeadShape = {0x0C, ColliFormSphere, 0x77, 0, 0x800000u | ColliShapeDamageable,
                                      {0, 0, 0}, 4, 0, 0, 0, 0, 0, 0};
constexpr CollisionShape ValveShape = {0x0C, ColliFormSphere, 0x77, 0, 0x800000u | ColliShapeDamageable,
                                       {0, 0, 0}, 2, 0, 0, 0, 0, 0, 0};
constexpr CollisionShape TankShape = {0, ColliFormCylinder, 0x77, 0, 0, {0, 27.5f, 0}, 15, 29.5f, 0, 0, 0, 0, 0};
constexpr CollisionShape BombeShape = {0, ColliFormCylinder, 0x77, 0, 0, {0, 12.5f, 0}, 8, 14.5f, 0, 0, 0, 0, 0};
constexpr CollisionShape MechaShape = {0, ColliFormBox, 0x77, 0, 0, {0, 20, 2}, 10, 20, 5, 0, 0, 0, 0};
// This table and the two fence tables are not constexpr because StaticSetUp takes a pointer to
// non-const shapes.
CollisionShape GoalShapes[5] = {
    {0, ColliFormBox, 0x77, 0, 0, {0, -7, 0}, 35, 5.5f, 10, 0, 0, 0, 0},
    {0, ColliFormBox, 0x77, 0, 0, {0, 25, 0}, 35, 30, 5, 0, 0, 0, 0},
    {0, ColliFormBox, 0x77, 0, 0, {37, 25, 0}, 5, 30, 10, 0, 0, 0, 0},
    {0, ColliFormBox, 0x77, 0, 0, {-37, 25, 0}, 5, 30, 10, 0, 0, 0, 0},
    {0, ColliFormBox, 0x77, 0, 0, {0, 57, 0}, 35, 7.5f, 10, 0, 0, 0, 0}};
CollisionShape FenceSShape[1] = {{0, ColliFormBox, 0x77, 0, 0, {0, 7.5f, 0}, 0.5f, 7.5f, 30, 0, 0, 0, 0}};
CollisionShape FenceLShape[1] = {{0, ColliFormBox, 0x77, 0, 0, {0, 20, 0}, 0.5f, 20, 60, 0, 0, 0, 0}};

// Shared by the head's child task, the drawing and the debris, so the place that is hit, the place
// that is seen and the place that breaks stay the same.
constexpr KwVector CamHeadPoint = {0.0f, 4.0f, 0.0f};


// Leaves a matrix pushed, so the caller has to pop it after drawing.
void PlaceY(const TaskWork* w) { StockanePush(w->position.x, w->position.y, w->position.z, StockaneFacing(w)); }

// For props that may be tilted as well as turned. It also leaves its matrix pushed for the caller
// to pop.
void PlaceZYX(const TaskWork* w) {
    kwPushMatrixStack();
    KwMatrix* m = kwGetCurrentMatrix();
    kwTranslateMatrix(m, w->position.x, w->position.y, w->position.z);
    kwRotateMatrixZYX(static_cast<Angle>(w->rotation[2]), static_cast<Angle>(w->rotation[1]),
                      static_cast<Angle>(w->rotation[0]), m);
}

// The depth of the object's point in view space, along the camera's line of sight.
float ViewDepth(const TaskWork* w) {
    // The current matrix must still be the view matrix, so this has to run before PlaceY or
    // PlaceZYX changes it.
    KwVector v = {};
    const KwVector at = StockaneAt(w);
    kwTransformPoint(kwGetCurrentMatrix(), &v, &at, 0);
    return -v.z;
}

// Builds an opaque grey from a brightness that must not be negative. Values above 1 are held at
// 255, and 0.5 gives 127.5, cut to 0x7F, so the colour is 0xFF7F7F7F.
std::uint32_t Grey(float g) {
    const auto v = static_cast<std::uint32_t>(std::min(255.0f, g * 255.0f));
    return 0xFF000000u | v << 16 | v << 8 | v;
}

// Throws six copies of one piece from two columns of three. The remainder i % 2 picks x as -4 or 4
// and the whole division i / 2 picks y as 4, 13 or 22, while the yaw grows by about 60 degrees a
// piece. Piece 3, for example, starts at x 4, y 13 with a yaw of 0x7FFE.
void Burst(TaskWork* w, StockaneModelId piece, float rise) {
    const float ground = LandGroundHeight(w->position.x, w->position.y + 1.0f, w->position.z, nullptr);
    EfCrash3DPart parts[6];
    for (int i = 0; i < 6; ++i)
        parts[i] = {StockaneTexList(), StockaneModel(piece),
                    {static_cast<float>(i % 2) * 8.0f - 4.0f, 4.0f + 9.0f * static_cast<float>(i / 2), 0.0f},
                    {0, static_cast<Angle>(i * 0x2AAA), 0}};
    const KwVector at = StockaneAt(w);
    const KwVector up = {0.0f, rise, 0.0f};
    EfCrash3DObject(StockaneFacing(w), &at, parts, 6, 0.9f, 0.5f, ground, &up, 0x70u | EfCrashGcModel);
}

// ---- CAM -----------------------------------------------------------------------------------------------

void CamExec(Task* task) {
    if (StockaneOutOfRange(task)) return;
    TaskWork* w = task->work;
    // Mode 1 means the head is gone: the base stays solid, but tracking and the break below are
    // skipped.
    if (w->mode == 1) {
        ColliRegister(task);
        return;
    }
    const KwVector at = StockaneAt(w);
    // The result is a player number counted from 1, with 0 for nobody, hence the found - 1 below.
    if (const int found = PlayerInSphere(&at, 300.0f)) {
        if (const TaskWork* p = PlayerTaskWorks[found - 1]) {
            const float dx = p->position.x - at.x, dz = p->position.z - at.z;
            // The factor is 65536 / (2 * pi), radians to angle units. With dx as the first
            // argument, a heading of 0 looks along +z.
            const auto wanted = static_cast<std::int32_t>(std::atan2(dx, dz) * 10430.378f);
            // Cutting the difference to 16 signed bits picks the shorter way round. With timer at
            // 0xFF00 and a wanted heading of 0x0100 the difference is 512, not -65024, so the head
            // turns forward by the limit of 128 to 0xFF80.
            const auto diff = static_cast<std::int16_t>(static_cast<std::uint16_t>(wanted - w->timer));
            w->timer = static_cast<std::uint16_t>(w->timer + std::clamp<int>(diff, -128, 128));
        }
    }
    // Breaking the head sets mode to 1, and the early return above then keeps the score, debris
    // and sound from being repeated on the next update.
    if (w->subMode) {
        const KwVector head = StockaneFramePoint(w, CamHeadPoint);
        const float ground = LandGroundHeight(head.x, head.y - 10.0f, head.z, nullptr);
        w->mode = 1;
        ScoreAdd(20);
        // The debris takes the heading the head had when it broke, so the piece does not jump to
        // another direction as it leaves.
        const Angle angles[3] = {0, static_cast<Angle>(w->timer), 0};
        const KwVector v = {0.0f, 0.2f, 0.0f};
        EfCrash3DModelPiece(&head, angles, ground, &v, nullptr, StockaneModel(SkCamHead), StockaneTexList(),
                            0x70u | EfCrashGcModel);
        const float pos[3] = {head.x, head.y, head.z};
        ComObjPlaySe(1, pos);
    }
    ColliRegister(task);
}

void CamDisplay(Task* task) {
    const TaskWork* w = task->work;
    kwSetTextureList(StockaneTexList());
    PlaceY(w);
    EpDrawModel(StockaneModel(SkCamBase));
    if (w->mode != 1) {
        KwMatrix* m = kwGetCurrentMatrix();
        kwTranslateMatrix(m, CamHeadPoint.x, CamHeadPoint.y, CamHeadPoint.z);
        // The timer holds a heading in the world, but the matrix has already been turned by the
        // base, so the base's yaw is taken off. A heading of 0x5000 on a base at 0x4000 leaves a
        // turn of 0x1000.
        const Angle turn = static_cast<Angle>(w->timer - w->rotation[1]);
        if (turn != 0) kwRotateMatrixY(m, turn);
        EpDrawModel(StockaneModel(SkCamHead));
    }
    kwPopMatrixStack();
}

void CamHeadInit(Task* head) {
    head->exec = KelmoorHitPartExec;
    head->destructor = EnemyDestructor;
    ColliInit(head, &HeadShape, 1, 2);
    EnemyWorkInit(head);
}

// ---- TANK ----------------------------------------------------------------------------------------------

void TankDestruct(Task* task);

// The destructor pointer serves as the type tag. A task that is not a tank, or a tank before
// SkTankInit has installed TankDestruct, gives null instead of a wrongly typed record.
TankWork* TankOf(const Task* task) {
    return task && task->destructor == TankDestruct ? reinterpret_cast<TankWork*>(task->auxWork) : nullptr;
}

// Waits for bit 0x0004 in the valve's flags, then reports to the tank and ends itself.
void ValveExec(Task* valve) {
    TaskWork* w = valve->work;
    Task* tank = valve->parent;
    if (!(w->flags & 0x0004)) {
        ColliRegister(valve);
        return;
    }
    // Valve 0 sets bit 1 and valve 1 sets bit 2, so the tank's subMode reaches 3 when both are
    // broken.
    if (tank && tank->work) tank->work->subMode |= static_cast<std::uint8_t>(1u << (w->id & 1));
    const KwVector at = StockaneAt(w), still = {0.0f, 0.0f, 0.0f};
    DustPtclCreate(&at, &still, 6.0f);
    SeRequest(0x1011, w, 1, 0);
    FlashManagerCreateEx(at.x, at.y, at.z, 20.0f, 3, 30.0f);
    // A kick upwards; the spring in TankExec turns it into a shake of the tank's top.
    if (TankWork* t = TankOf(tank)) t->jiggleVelocity.y += 1.5f;
    // Replacing exec also makes sure that the bit, the dust and the kick are given once.
    valve->exec = TaskFree;
}

void ValveInit(Task* valve) {
    valve->exec = ValveExec;
    valve->destructor = EnemyDestructor;
    ColliInit(valve, &ValveShape, 1, 2);
    EnemyWorkInit(valve);
}

void TankExec(Task* task) {
    if (StockaneOutOfRange(task)) return;
    TaskWork* w = task->work;
    TankWork* t = TankOf(task);
    if (!t) return;
    // Both valve bits are set. The branch returns before ColliRegister, so the bursting tank is no
    // longer offered for collision.
    if (w->subMode >= 3) {
        Burst(w, SkTankPart, 0.8f);
        const float pos[3] = {w->position.x, w->position.y, w->position.z};
        SeRequestAt(0x1022, pos, w, 1, 0);
        ScoreAdd(20);
        ObjectDeletePermanent(task);
        task->exec = TaskFree;
        return;
    }
    for (int valve = 0; valve < 2; ++valve) {
        // A broken valve lets out a puff in about 7 of 100 updates, with its own draw for each
        // valve.
        if (!(w->subMode & (1u << valve)) || StockaneRandom() >= 0.07f) continue;
        KwVector at = {}, drift = {0.15f, 0.24f, 0.0f};
        TankValvePoint(task, valve, &at, &drift);
        DustPtclSink(&at, &drift, 3.0f + StockaneRandom());
    }
    // With no valve broken the tint is left at the white set by SkTankInit.
    if (w->subMode) KelmoorTankColourStep(w->mode, t->blend, t->tint);
    ColliRegister(task);
    // A damped spring around zero: the offset moves first, then the speed loses some of itself and
    // is pulled back by the new offset. A kick of 1.5 in y gives an offset of 1.5 and a speed of
    // 0.27, then 1.77 and about -0.88, so the top swings back on the third update.
    KwVector& d = t->jiggle;
    KwVector& v = t->jiggleVelocity;
    d = {d.x + v.x, d.y + v.y, d.z + v.z};
    v.x = v.x * 0.82f - d.x * 0.63f;
    v.y = v.y * 0.8f - d.y * 0.62f;
    v.z = v.z * 0.82f - d.z * 0.68f;
}

void TankDisplay(Task* task) {
    const TankWork* t = TankOf(task);
    if (!t) return;
    kwSetTextureList(StockaneTexList());
    PlaceY(task->work);
    EpDrawModel(StockaneModel(SkTankBody));
    // Applied after the body is drawn, so the shake and the tint reach the top piece and leave the
    // body still.
    kwTranslateMatrix(kwGetCurrentMatrix(), t->jiggle.x, t->jiggle.y, t->jiggle.z);
    EpDrawModelColor(StockaneModel(SkTankTop), t->tint);
    kwPopMatrixStack();
}

// The valves are freed first, because ValveExec reaches this record through its parent. The broken
// bits are then saved, which lets a later SkTankInit leave those valves out, and clearing auxWork
// makes TankOf give null afterwards.
void TankDestruct(Task* task) {
    TaskFreeChildren(task);
    if (task->work) StockaneSave(task, task->work->subMode);
    if (task->auxWork) MemFree(task->auxWork, SkPropsSource, 1);
    task->auxWork = nullptr;
}

// ---- BOMBE ---------------------------------------------------------------------------------------------

void BombeExec(Task* task) {
    if (StockaneOutOfRange(task)) return;
    TaskWork* w = task->work;
    const CollisionHit* hit = ColliFindKind1Hit(task);
    // Without a hit that names another object the barrel just stays solid and waits.
    if (!hit || !hit->other) {
        ColliRegister(task);
        return;
    }
    ObjectDeletePermanent(task);
    // This takes effect when the task next runs, so the work record can still be read for the
    // burst and the sound below.
    task->exec = TaskFree;
    Burst(w, SkBombePart, 0.7f);
    ScoreAdd(20);
    const float pos[3] = {w->position.x, w->position.y, w->position.z};
    ComObjPlaySe(9, pos);
}

void BombeDisplay(Task* task) {
    kwSetTextureList(StockaneTexList());
    PlaceY(task->work);
    EpDrawModel(StockaneModel(SkBombe));
    kwPopMatrixStack();
}

// ---- FLUO, SIREN, SIGNA, MECHA, SE ------------------------------------------------------------------------

void FluoDisplay(Task* task) {
    const TaskWork* w = task->work;
    // The depth is negated, so this drops a lamp more than 35 units behind the eye; one slightly
    // behind is still drawn because part of it may reach into view.
    if (-ViewDepth(w) > 35.0f) return;
    const float b = w->scale.z;
    kwSetTextureList(StockaneTexList());
    PlaceZYX(w);
    // The tube's body dims far less than its glow. At brightness 0 the body is still 0.8, grey
    // 0xCC, while the glow falls to 0.2, grey 0x33; at brightness 1 both are white.
    EpDrawModelColor(StockaneModel(SkFluoBody), Grey(b * 0.2f + 0.8f));
    EpDrawModelColor(StockaneModel(SkFluoGlow), Grey(b * 0.8f + 0.2f));
    kwPopMatrixStack();
}

void SirenDisplay(Task* task) {
    kwSetTextureList(StockaneTexList());
    PlaceZYX(task->work);
    EpDrawModel(StockaneModel(SkSirenBase));
    // Queued before the pop, while the siren's matrix is still the current one. The radius is
    // widened by 5.
    EpQueueDrawFuncAtMatrix(task, SkSirenLampDraw, StockaneModel(SkSirenLamp)->radius + 5.0f);
    kwPopMatrixStack();
}

void SignaDisplay(Task* task) {
    const TaskWork* w = task->work;
    // As with the fluorescent lamp, but the margin behind the eye is 25 units.
    if (-ViewDepth(w) > 25.0f) return;
    kwSetTextureList(StockaneTexList());
    PlaceZYX(w);
    EpDrawModel(StockaneModel(SkSignaBody));
    EpDrawModelColor(StockaneModel(SkSignaLamp), BlinkGreyColor());
    kwPopMatrixStack();
}

void MechaDisplay(Task* task) {
    kwSetTextureList(StockaneTexList());
    PlaceY(task->work);
    EpDrawModel(StockaneModel(SkMechaBody));
    // The lamp's place is given in the machine's own frame, so this has to follow PlaceY.
    kwTranslateMatrix(kwGetCurrentMatrix(), -6.85f, 27.2f, 7.25f);
    // A cycle of 40 frames, white for the first 20 and half grey for the rest: frame 59 gives 19
    // and is white, frame 60 gives 20 and is grey.
    EpDrawModelColor(StockaneModel(SkMechaLamp), GameFrameCount % 40 < 20 ? 0xFFFFFFFFu : 0xFF808080u);
    kwPopMatrixStack();
}

// Asks for the sound again on each update in range, so the requests end by themselves once the
// early return is taken.
void SeExec(Task* task) {
    if (StockaneOutOfRange(task)) return;
    const TaskWork* w = task->work;
    const float at[3] = {w->position.x, w->position.y, w->position.z};
    SeRequestAtTimed(14, at, w, 1, 0, 10);
}

// The shape tables passed in have static storage, so the pointers stay valid for as long as a task
// may hold them. The count has to match the table.
void StaticSetUp(Task* task, StockaneModelId model, CollisionShape* shapes, int count) {
    ComObjColliChildSetup(task, 0x5, StockaneTexList(), StockaneModel(model), shapes, count);
}

} // namespace

// Gives code outside the anonymous namespace the same checked access, null included.
TankWork* TankWorkOf(const Task* task) { return TankOf(task); }

// Turns the current matrix without a push of its own, so whoever calls it must already have set
// the siren's matrix and must not rely on it afterwards.
void SkSirenLampDraw(Task* task) {
    // The lamp shines unfogged; the fog is put back as it was, not simply on.
    KwFogSettings& fog = kwFogSettings();
    const std::uint8_t enabled = fog.enable;
    // A locked fog is not set again here or at the end, but its enable field is still cleared for
    // the draw and then restored.
    if (!fog.lock) kwSetFog(0, fog.nearZ, fog.farZ, fog.colour);
    fog.enable = 0;
    const Angle turn = static_cast<Angle>(task->work->timer);
    if (turn != 0) kwRotateMatrixY(kwGetCurrentMatrix(), turn);
    kwSetTextureList(StockaneTexList());
    EpDrawModel(StockaneModel(SkSirenLamp));
    fog.enable = enabled;
    if (!fog.lock) kwSetFog(fog.mode, fog.nearZ, fog.farZ, fog.colour);
}

void SkCamInit(Task* task) {
    if (StockaneOutOfRange(task)) return;
    TaskWork* w = task->work;
    task->exec = CamExec;
    task->display = CamDisplay;
    task->destructor = SkCamDestruct;
    if (Task* head = TaskCreateChild(TaskWithWork, CamHeadInit, task); head && head->work) {
        const KwVector at = StockaneFramePoint(w, CamHeadPoint);
        head->work->position = {at.x, at.y, at.z};
    }
    ColliInit(task, &CamShape, 1, 4);
    // A camera whose damage was saved starts without its head.
    if (StockaneSaved(task)) w->mode = 1;
    // Starting at the base's own yaw makes the turn in CamDisplay 0, so the head looks straight
    // ahead until a player comes near.
    w->timer = static_cast<std::uint16_t>(w->rotation[1] & 0xFFFF);
}

void SkTankInit(Task* task) {
    if (StockaneOutOfRange(task)) return;
    TaskWork* w = task->work;
    // The zeroed memory gives the spring its rest state, with no offset and no speed.
    auto* t = static_cast<TankWork*>(MemCalloc(1, sizeof(TankWork), SkPropsSource, 1));
    if (!t) {
        task->exec = TaskFree;
        return;
    }
    task->auxWork = reinterpret_cast<AuxWork*>(t);
    task->exec = TankExec;
    task->display = TankDisplay;
    task->destructor = TankDestruct;
    w->subMode = StockaneSaved(task);
    for (int valve = 0; valve < 2; ++valve) {
        // Saved bits stand for valves already broken, which are not made again: a saved value of 1
        // leaves valve 0 out and creates valve 1.
        if (w->subMode & (1u << valve)) continue;
        Task* child = TaskCreateChild(TaskWithWork, ValveInit, task);
        if (!child || !child->work) continue;
        KwVector at = {};
        TankValvePoint(task, valve, &at, nullptr);
        child->work->position = {at.x, at.y, at.z};
        // ValveExec turns this id into the bit it sets in the tank.
        child->work->id = static_cast<std::uint8_t>(valve);
    }
    ColliInit(task, &TankShape, 1, 4);
    t->tint = 0xFFFFFFFFu;
    t->blend = 0.0f;
}

void SkBombeInit(Task* task) {
    if (StockaneOutOfRange(task)) return;
    // The saved value is read into subMode and handed on by the destructor, so it survives the
    // barrel being removed and set up again.
    task->work->subMode = StockaneSaved(task);
    task->exec = BombeExec;
    task->display = BombeDisplay;
    task->destructor = ObjSaveSubModeDestruct;
    ColliInit(task, &BombeShape, 1, 4);
}

void SkFluoInit(Task* task) {
    if (StockaneOutOfRange(task)) return;
    TaskWork* w = task->work;
    w->mode = 0;
    w->timer = 51;
    // Full brightness, since FluoDisplay reads scale.z as the lamp's brightness and not as a size.
    w->scale.z = 1.0f;
    task->exec = SkFluoExec;
    task->display = FluoDisplay;
    task->destructor = EmptyFunc;
}

void SkSirenInit(Task* task) {
    if (StockaneOutOfRange(task)) return;
    // A random first heading keeps sirens from turning in step. A draw of 0.5 gives 180 degrees,
    // about 32768 units.
    task->work->timer = static_cast<std::uint16_t>(static_cast<std::int32_t>(StockaneRandom() * 360.0f * Degrees));
    task->exec = SkSirenExec;
    task->display = SirenDisplay;
    task->destructor = EmptyFunc;
    ColliInit(task, &SirenShape, 1, 4);
}

// Gives itself no collision shape, unlike the machine below, although both share the same exec.
void SkSignaInit(Task* task) {
    if (StockaneOutOfRange(task)) return;
    task->exec = ObjectRangeColliExec;
    task->display = SignaDisplay;
    task->destructor = EmptyFunc;
}

void SkMechaInit(Task* task) {
    if (StockaneOutOfRange(task)) return;
    task->exec = ObjectRangeColliExec;
    task->display = MechaDisplay;
    task->destructor = EmptyFunc;
    ColliInit(task, &MechaShape, 1, 4);
}

void SkSeInit(Task* task) {
    if (StockaneOutOfRange(task)) return;
    task->exec = SeExec;
    task->display = EmptyFunc;
    task->destructor = EmptyFunc;
}

void SkSGoalInit(Task* task) { StaticSetUp(task, SkGoal, GoalShapes, 5); }
void SkFenceSInit(Task* task) { StaticSetUp(task, SkFenceS, FenceSShape, 1); }
void SkFenceLInit(Task* task) { StaticSetUp(task, SkFenceL, FenceLShape, 1); }
