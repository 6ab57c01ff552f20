// Stage 25's other objects: the shrine and the chest a treasure hunter breaks
// for good, the standable store boxes, the lion-head pot, the machinery
// (spinner, shaft, fan, machines), the wall pictures, scorpion reliefs and
// insect ornaments, the floor decal, the crackling spark and the torch light.
#include "src/stg25_Cryptel/Stage25Internal.h"

#include "graphics/kw/KwChunkDraw.h"
#include "graphics/kw/KwGcModel.h"
#include "graphics/kw/KwLibrary.h"
#include "graphics/kw/KwMisc.h"
#include "src/BossTitanox/TitanoxDraw.h"
#include "src/Camera/Camera.h"
#include "src/OBJECT/ObjLight.h"
#include "src/OBJECT/ObjectEffects.h"
#include "src/OBJECT/ObjectPhysics.h"
#include "src/c_colli/Collision.h"
#include "src/land/Land.h"
#include "src/misc/Misc.h"
#include "src/player/Player.h"
#include "src/set/SetObject.h"
#include "src/set/SetStatus.h"
#include "src/score/Score.h"
#include "src/stg17_Dorvick/RangeCheckOnly.h"
#include "src/sound/SeSlot.h"
#include "src/stg23_Cloakrin/ModelDrawScaled.h"
#include "src/stg25_Cryptel/AdditiveModelDraw.h"
#include "src/stg25_Cryptel/Lionhead.h"
#include "src/stg25_Cryptel/TombModels.h"
#include "src/stg26_Nestrun/HunterAttackTouch.h"
#include "src/stg26_Nestrun/StoreExec.h"

#include <cmath>
#include <cstring>

namespace {

// Gives 0 to n - 1 with sign and fraction dropped: a scale z of -5.9 with n = 3 becomes 5 and then
// 2. n must not be 0.
int DecoVariant(const TaskWork* w, int n) { return static_cast<int>(std::fabs(w->scale.z)) % n; }
// As with the fires, the placement stores the excess over 1, so 0 means normal size.
float DecoK(const TaskWork* w) { return w->scale.x + 1.0f; }

// Pushes the matrix and leaves it pushed, so every display that calls this must pop once. It
// applies the yaw only; displays that need a tilt or a spin add it afterwards.
void DecoBegin(const TaskWork* w) {
    kwPushMatrixStack();
    KwMatrix* m = kwGetCurrentMatrix();
    kwTranslateMatrix(m, w->position.x, w->position.y, w->position.z);
    if (static_cast<Angle>(w->rotation[1])) kwRotateMatrixY(m, static_cast<Angle>(w->rotation[1]));
    kwSetTextureList(CryptelObjectTexList());
}

// The user word as the spinner's frame, the fan's angle, the spark's phase.
float& FrameOf(Task* task) { return *reinterpret_cast<float*>(&task->work->scale.z); }

// A pending mode in the timer word (0xFFFF none), taken at the next exec.
void TakeRequest(TaskWork* w) {
    // Going through the timer lets a mode be asked for at any moment and take effect at one fixed
    // point, the start of an exec. The word is then reset so that a request is taken once.
    if (w->timer != 0xFFFFu) {
        w->mode = static_cast<std::uint8_t>(w->timer);
        w->timer = 0xFFFFu;
    }
}

// The state is what the inits test when the object is set up again. The mask clears bits 0x8000
// and 0x0001 and keeps the rest: 0x8003 becomes 0x0002. Without a set status the break is not
// remembered.
void MarkBroken(Task* task) {
    if (SetStatus* s = task->setStatus) {
        s->state = 1;
        s->flags = static_cast<std::uint16_t>(s->flags & ~0x8001u);
    }
}

// The tests run from general to specific: any hit at all, then a player's hit with a known other
// side, and last whether that touch was a hunter's attack. Other hits leave the object whole.
bool HunterHit(Task* task) {
    if (!ColliWasHit(task)) return false;
    const CollisionHit* hit = ColliFindPlayerHit(task);
    return hit && hit->other && HunterAttackTouch(hit->other);
}

// Throws the broken pieces. probeY is how far above the base the ground height is looked up, and
// originY how far above it the pieces start. If the id has no parts, nothing is thrown.
void Crash(Task* task, TombBreak id, float probeY, float originY, float speed, float spread, float up) {
    const TaskWork* w = task->work;
    const float ground = LandGroundHeight(w->position.x, w->position.y + probeY, w->position.z, nullptr);
    const KwVector at = {w->position.x, w->position.y + originY, w->position.z};
    const KwVector v = {0.0f, up, 0.0f};
    int count = 0;
    const EfCrash3DPart* parts = TombBreakParts(id, &count);
    if (parts && count > 0) EfCrash3DObject(static_cast<Angle>(w->rotation[1]), &at, parts, count, speed, spread, ground, &v, 0x50);
}

// ---- MIKOSHI ----------------------------------------------------------------------------------

void MikoshiBreak(Task* task) {
    Crash(task, TombBreakMikoshi, 6.0f, 5.0f, 0.7f, 0.35f, 0.25f);
    if (task->setStatus) task->setStatus->state = 1;
    SeRequest(0x1011, nullptr, 0, 125);
    MarkBroken(task);
    // The task is not freed in the middle of its own exec; TaskFree takes over as the exec and
    // runs at the next turn.
    task->exec = TaskFree;
}

void MikoshiExec(Task* task) {
    if (ObjectRangeCheckDefault(task)) return;
    TaskWork* w = task->work;
    TakeRequest(w);
    // Any mode other than 0 means broken: the shrine takes no more hits and registers no shape,
    // and its display draws nothing.
    if (w->mode != 0) return;
    // Tested before the shape is registered, so a shrine that breaks in this step is not
    // registered again.
    if (HunterHit(task)) {
        MikoshiBreak(task);
        w->timer = 1;
        return;
    }
    ColliRegister(task);
}

void MikoshiDisplay(Task* task) {
    const TaskWork* w = task->work;
    if (w->mode != 0) return;
    DecoBegin(w);
    kwDrawGcModel(TombGcModel(TombGcMikoshi));
    kwPopMatrixStack();
}

// ---- TREASURE ---------------------------------------------------------------------------------

void CryptelTreasureBreak(Task* task) {
    Crash(task, TombBreakTreasure, 1.0f, 0.0f, 0.8f, 0.4f, 0.7f);
    if (task->setStatus) task->setStatus->state = 1;
    const TaskWork* w = task->work;
    const float at[3] = {w->position.x, w->position.y, w->position.z};
    // The chest's sound is requested at its position, unlike the shrine's, which passes no
    // position. The coordinates are copied into a plain array for the call.
    SeRequestAtTimed(0x1011, at, w, 1, 127, 80);
    MarkBroken(task);
    // As with the shrine, the freeing waits for the next exec. The destructor set in the init is
    // TombLandRelease, which gives back the land the chest claimed.
    task->exec = TaskFree;
}

void CryptelTreasureExec(Task* task) {
    if (ObjectRangeCheckDefault(task)) return;
    TaskWork* w = task->work;
    TakeRequest(w);
    if (w->mode != 0) return;
    if (HunterHit(task)) {
        CryptelTreasureBreak(task);
        w->timer = 1;
        return;
    }
    // The distance is fixed because the chest has no size factor. A broken chest has already
    // returned above, so its flag is no longer updated.
    TombNearFlag(w, TombLandPosition(task), 36.0f);
    ColliRegister(task);
}

void CryptelTreasureDisplay(Task* task) {
    const TaskWork* w = task->work;
    if (w->mode != 0) return;
    DecoBegin(w);
    kwDrawGcModel(TombGcModel(TombGcTreasure));
    kwPopMatrixStack();
}

// ---- STORE ------------------------------------------------------------------------------------

void StoreDisplay(Task* task) {
    const TaskWork* w = task->work;
    // The two bits are cleared again after the draw instead of a saved value being put back, so
    // both are off afterwards whatever they were before.
    kwDrawControlFlags |= 0x2400u;
    DecoBegin(w);
    DrawGcModelScaled(TombGcModel(TombGcStore), DecoK(w));
    kwPopMatrixStack();
    kwDrawControlFlags &= ~0x2400u;
}

// ---- LIONHEAD ---------------------------------------------------------------------------------

void LionheadDisplay(Task* task) {
    const TaskWork* w = task->work;
    DecoBegin(w);
    kwDrawChunkModel(TombCnkModel(TombCnkLionhead));
    kwPopMatrixStack();
}

// ---- Machinery --------------------------------------------------------------------------------

void MotionDecoExec(Task* task) {
    if (ObjectRangeCheckDefault(task)) return;
    // The placed scale y is the speed, again as an excess over 1: 0 moves one frame per step, 1
    // moves two and -1 stands still.
    FrameOf(task) = MotionDecoStep(FrameOf(task), task->work->scale.y);
}

// The gears and the shaft turn with their 100-frame motions.
void MotionDecoDraw(Task* task, TombCnk id) {
    const TaskWork* w = task->work;
    kwDrawControlFlags |= 0x2400u;
    DecoBegin(w);
    // 655.36 is 65536 / 100, so 100 frames make one full turn: frame 25 gives 16384, or 0x4000, a
    // quarter turn.
    const auto turn = static_cast<Angle>(static_cast<std::int32_t>(FrameOf(task) * 655.36f) & 0xFFFF);
    if (turn) kwRotateMatrixY(kwGetCurrentMatrix(), turn);
    DrawChunkModelScaled(TombCnkModel(id), DecoK(w));
    kwPopMatrixStack();
    kwDrawControlFlags &= ~0x2400u;
}

void SpinnerDisplay(Task* task) { MotionDecoDraw(task, TombCnkSpinner); }
void ShaftDisplay(Task* task) { MotionDecoDraw(task, TombCnkShaft); }

void FanDisplay(Task* task) {
    const TaskWork* w = task->work;
    DecoBegin(w);
    const auto spin = static_cast<Angle>(task->userData.word & 0xFFFF);
    // The spin is applied after the yaw from DecoBegin, so the fan turns about its own facing axis
    // wherever it points.
    if (spin) kwRotateMatrixZ(kwGetCurrentMatrix(), spin);
    DrawChunkModelScaled(TombCnkModel(TombCnkFan), DecoK(w));
    kwPopMatrixStack();
}

void MechaDisplay(Task* task) {
    const TaskWork* w = task->work;
    DecoBegin(w);
    // Scale z picks the machine: even whole numbers draw TombCnkMecha0, odd ones TombCnkMecha1.
    kwDrawChunkModel(TombCnkModel(DecoVariant(w, 2) ? TombCnkMecha1 : TombCnkMecha0));
    kwPopMatrixStack();
}

// ---- Pictures, reliefs, ornaments, the decal ---------------------------------------------------

void PaintingDisplay(Task* task) {
    const TaskWork* w = task->work;
    kwDrawControlFlags |= 0x2400u;
    DecoBegin(w);
    if (static_cast<Angle>(w->rotation[0])) kwRotateMatrixX(kwGetCurrentMatrix(), static_cast<Angle>(w->rotation[0]));
    // Only width and height grow; the depth factor stays 1, so a larger picture does not get
    // thicker.
    const KwVector scale = {DecoK(w), DecoK(w), 1.0f};
    // The lit draw takes the angles and position besides the current matrix, so they must repeat
    // the turns made above. Z is 0 because this display never applies rotation[2].
    const Angle angles[3] = {static_cast<Angle>(w->rotation[0]), static_cast<Angle>(w->rotation[1]), 0};
    const KwVector at = {w->position.x, w->position.y, w->position.z};
    // The variant is added to TombGcPainting0, so the three painting ids must stay next to each
    // other in the enum.
    DrawGcModelScaledLit(&scale, angles, &at, TombGcModel(static_cast<TombGc>(TombGcPainting0 + DecoVariant(w, 3))), 60.0f);
    kwPopMatrixStack();
    kwDrawControlFlags &= ~0x2400u;
}

void ScorpionDisplay(Task* task) {
    const TaskWork* w = task->work;
    kwPushMatrixStack();
    KwMatrix* m = kwGetCurrentMatrix();
    kwTranslateMatrix(m, w->position.x, w->position.y, w->position.z);
    if (static_cast<Angle>(w->rotation[1])) kwRotateMatrixY(m, static_cast<Angle>(w->rotation[1]));
    if (static_cast<Angle>(w->rotation[0])) kwRotateMatrixX(m, static_cast<Angle>(w->rotation[0]));
    if (static_cast<Angle>(w->rotation[2])) kwRotateMatrixZ(m, static_cast<Angle>(w->rotation[2]));
    // An odd scale y tips the relief a quarter turn back about its own X axis. It comes last,
    // after the placed turns, so it works in the relief's local space.
    if (static_cast<int>(w->scale.y) & 1) kwRotateMatrixX(m, static_cast<Angle>(-0x4000));
    kwSetTextureList(CryptelObjectTexList());
    const KwVector scale = {DecoK(w), DecoK(w), 1.0f};
    Angle angles[3] = {};
    // Read back from the matrix rather than taken from the placed rotation, because that rotation
    // lacks the extra quarter turn above.
    MatrixToAnglesZYX(m, &angles[0], &angles[1], &angles[2]);
    const KwVector at = {w->position.x, w->position.y, w->position.z};
    DrawGcModelScaledLit(&scale, angles, &at, TombGcModel(TombGcScorpion), 30.0f);
    kwPopMatrixStack();
}

void FloorDecalDisplay(Task* task) {
    const TaskWork* w = task->work;
    DecoBegin(w);
    // An odd scale y, whatever its sign, picks the small decal; an even one picks the large.
    const bool small = static_cast<int>(std::fabs(w->scale.y)) & 1;
    // Scale x and scale z stretch the two floor directions separately, so the decal can be made
    // oblong. The y factor stays 1.
    const KwVector scale = {DecoK(w), 1.0f, w->scale.z + 1.0f};
    DrawChunkModelScaledXYZ(TombCnkModel(small ? TombCnkDecalSmall : TombCnkDecalLarge), &scale);
    kwPopMatrixStack();
}

void BugExec(Task* task) {
    if (ObjectRangeCheckDefault(task)) return;
    // An odd scale y makes the ornament purely decorative: it is still drawn, but its shape is
    // never registered.
    if (static_cast<int>(task->work->scale.y) & 1) return;
    ColliRegister(task);
}

void BugDisplay(Task* task) {
    const TaskWork* w = task->work;
    kwPushMatrixStack();
    KwMatrix* m = kwGetCurrentMatrix();
    kwTranslateMatrix(m, w->position.x, w->position.y, w->position.z);
    // The order here is Z, X, Y, not the scorpion's Y, X, Z. With more than one angle set the
    // result depends on it, so the two must not be merged without care.
    if (static_cast<Angle>(w->rotation[2])) kwRotateMatrixZ(m, static_cast<Angle>(w->rotation[2]));
    if (static_cast<Angle>(w->rotation[0])) kwRotateMatrixX(m, static_cast<Angle>(w->rotation[0]));
    if (static_cast<Angle>(w->rotation[1])) kwRotateMatrixY(m, static_cast<Angle>(w->rotation[1]));
    kwSetTextureList(CryptelObjectTexList());
    DrawGcModelScaled(TombGcModel(TombGcBug), DecoK(w));
    kwPopMatrixStack();
}

// ---- BIRIBIRI, TAIMATSU -----------------------------------------------------------------------

void BiribiriExec(Task* task) {
    if (ObjectRangeCheckDefault(task)) return;
    const TaskWork* w = task->work;
    const TaskWork* p = PlayerTaskWorks[0];
    if (!p) return;
    const float dx = p->position.x - w->position.x, dy = p->position.y - w->position.y, dz = p->position.z - w->position.z;
    // Compares squares to avoid a square root: the limit is 14400 for a distance of 120. Only
    // player 0 counts, and the request is repeated at every step spent within range.
    if (dx * dx + dy * dy + dz * dz < 120.0f * 120.0f) SeRequestOnTaskTimed(task, CryptelSeCircle, 15, 15);
}

void BiribiriDisplay(Task* task) {
    const TaskWork* w = task->work;
    const KwVector at = {w->position.x, w->position.y, w->position.z};
    // The frame is the object's stored phase plus the running clock, so the exec has no animation
    // to step.
    SparkDrawFrame(&at, static_cast<std::uint32_t>(task->userData.word) + ClockFrameCount);
}

// The entries differ only in their last two numbers. TaimatsuExec picks one with DecoVariant(w,
// 3), so the table's length and that 3 must change together.
constexpr LightEntry TaimatsuLights[3] = {{{0, 0, 0}, 100.0f, 0.3f, 1.0f, 0.75f, 1.0f},
                                          {{0, 0, 0}, 100.0f, 0.3f, 1.0f, 1.0f, 0.5f},
                                          {{0, 0, 0}, 100.0f, 0.3f, 1.0f, 0.75f, 0.25f}};

void TaimatsuExec(Task* task) {
    const TaskWork* w = task->work;
    // Range 0 keeps the light (its squared range 0 means no range test).
    if (w->scale.x != 0.0f && ObjectRangeCheck(task, w->scale.x * w->scale.x)) return;
    const KwVector at = {w->position.x, w->position.y, w->position.z};
    // The light is asked for again at each step for both indexes, 0 and 1. A null result just
    // means there is no light to flicker this time.
    for (int p = 0; p < 2; ++p)
        if (LightEntry* light = EfObjLightAdd(p, &at, &TaimatsuLights[DecoVariant(w, 3)], w->scale.x)) EfObjLightFlicker(light);
}

} // namespace

// Advances a frame within the 100-frame loop and wraps it, keeping the remainder so that the
// motion does not jerk: 99.5 at speed 0 becomes 100.5 and then 0.5.
float MotionDecoStep(float frame, float speed) {
    frame += speed + 1.0f;
    if (frame >= 100.0f) {
        frame -= 100.0f;
        // One subtraction covers an ordinary step. A very large speed still lands past the end, as
        // frame 0 at speed 250 gives 251 and then 151, and the frame starts again at 0.
        if (frame >= 100.0f) frame = 0.0f;
    } else if (frame < 0.0f) {
        // A speed below -1 runs the motion backwards: wrap from below the same way.
        frame += 100.0f;
        // The same guard downwards: frame 10 at speed -131 gives -120, then -20, and is set to 0.
        if (frame < 0.0f) frame = 0.0f;
    }
    return frame;
}

void FanExec(Task* task) {
    if (ObjectRangeCheckDefault(task)) return;
    // rotation[2] is not a pose here but the angle added at each step. The mask keeps the sum
    // within one turn: 0xFF00 plus 0x0200 gives 0x0100. A negative step wraps the same way and
    // turns the fan backwards.
    task->userData.word = (task->userData.word + task->work->rotation[2]) & 0xFFFF;
}

void MikoshiInit(Task* task) {
    if (ObjectRangeCheckDefault(task)) return;
    TaskWork* w = task->work;
    task->exec = MikoshiExec;
    task->display = MikoshiDisplay;
    task->destructor = EmptyFunc;
    // 0xFFFF means no request; any other value would be taken as a mode by the first exec.
    w->timer = 0xFFFFu;
    // A shrine broken earlier comes back in mode 1 without a collision shape. That holds because
    // MikoshiExec returns on a mode other than 0 before it tests or registers one.
    if (task->setStatus && task->setStatus->state != 0) {
        w->mode = 1;
        return;
    }
    static const CollisionShape shape = {0, ColliFormBox, 0x77, 0x0C, 0x2000, {0, 12.5f, 0}, 10.8f, 12.5f, 10.8f, 0, 0, 0, 0};
    ColliInit(task, &shape, 1, 4);
    w->mode = 0;
}

void CryptelTreasureInit(Task* task) {
    if (ObjectRangeCheckDefault(task)) return;
    TaskWork* w = task->work;
    task->exec = CryptelTreasureExec;
    task->display = CryptelTreasureDisplay;
    task->destructor = TombLandRelease;
    // Cleared before the broken case returns, since TombLandRelease is already the destructor
    // there although no land has been claimed.
    task->userData.pointer = nullptr;
    w->timer = 0xFFFFu;
    // A chest broken earlier claims no land and gets no shape, so nothing is left to stand on or
    // run into.
    if (task->setStatus && task->setStatus->state != 0) {
        w->mode = 1;
        return;
    }
    const Angle angles[3] = {0, static_cast<Angle>(w->rotation[1]), 0};
    // Yaw only and a factor of 1 in each direction, the same pose in which the display draws the
    // chest.
    TombLandClaim(task, TombLandTreasure, 3u, angles, {1.0f, 1.0f, 1.0f}, 0x40000001u);
    static const CollisionShape shape = {0, ColliFormBox, 0x70, 0x0C, 0x2000, {0, 12.5f, 0}, 10.8f, 12.5f, 10.8f, 0, 0, 0, 0};
    ColliInit(task, &shape, 1, 4);
    w->mode = 0;
}

void CryptelStoreInit(Task* task) {
    if (ObjectRangeCheckDefault(task)) return;
    TaskWork* w = task->work;
    task->exec = StoreExec;
    task->display = StoreDisplay;
    task->destructor = TombLandRelease;
    const Angle angles[3] = {static_cast<Angle>(w->rotation[0]), static_cast<Angle>(w->rotation[1]),
                             static_cast<Angle>(w->rotation[2])};
    // The same factor that StoreDisplay uses, so the land grows with the box. The store sets up no
    // collision shape here and is solid through its land alone.
    const float k = DecoK(w);
    TombLandClaim(task, TombLandStore, 7u, angles, {k, k, k}, 0x40000001u);
}

void LionheadInit(Task* task) {
    if (ObjectRangeCheckDefault(task)) return;
    task->exec = LionheadExec;
    task->display = LionheadDisplay;
    task->destructor = ComObjWorkFree;
    static const CollisionShape shapes[3] = {
        {0, ColliFormCylinder, 0x70, 0x00, 0x2400, {0, 2, 0}, 15.0f, 4.0f, 0, 0, 0, 0, 0},
        {0, ColliFormCylinder, 0x27, 0x00, 0x00402000, {0, 2, 0}, 0.2f, 4.5f, 0, 0, 0, 0, 0},
        {0, ColliFormSphere, 0x77, 0x00, 0, {0, 0, 0}, 3.8f, 0, 0, 0, 0, 0, 0}};
    // Exec, display and destructor are set first, and the shared carry-pot set-up then receives
    // the three shapes: a wide flat cylinder, a very thin one and a sphere.
    CarryPotSetUp(task, shapes, 0xC00u);
}

void CryptelSpinnerInit(Task* task) {
    if (ObjectRangeCheckDefault(task)) return;
    task->exec = MotionDecoExec;
    task->display = SpinnerDisplay;
    task->destructor = EmptyFunc;
    // Every spinner starts at frame 0. The write lands in scale z, so any value placed there is
    // lost from here on.
    FrameOf(task) = 0.0f;
}

// Differs from the spinner only in its display; the exec and the meaning of the placed speed are
// shared.
void CryptelShaftInit(Task* task) {
    if (ObjectRangeCheckDefault(task)) return;
    task->exec = MotionDecoExec;
    task->display = ShaftDisplay;
    task->destructor = EmptyFunc;
    FrameOf(task) = 0.0f;
}

void CryptelFanInit(Task* task) {
    if (ObjectRangeCheckDefault(task)) return;
    task->exec = FanExec;
    task->display = FanDisplay;
    task->destructor = EmptyFunc;
    // A random starting angle, so that fans placed side by side do not turn in step. A random
    // value of 0.5 gives 32767, about half a turn.
    task->userData.word = static_cast<std::intptr_t>(CryptelRandom() * 65535.0f);
}

void CryptelMechaInit(Task* task) {
    if (ObjectRangeCheckDefault(task)) return;
    // The machines do not move and take their look straight from the placement, so nothing but the
    // range is checked.
    task->exec = RangeCheckOnlyObject;
    task->display = MechaDisplay;
    task->destructor = EmptyFunc;
}

void CryptelPaintingInit(Task* task) {
    if (ObjectRangeCheckDefault(task)) return;
    task->exec = RangeCheckOnlyObject;
    task->display = PaintingDisplay;
    task->destructor = EmptyFunc;
}

void ScorpionInit(Task* task) {
    if (ObjectRangeCheckDefault(task)) return;
    // The relief is still, and its display works out the whole pose at each draw, so no state has
    // to be prepared here.
    task->exec = RangeCheckOnlyObject;
    task->display = ScorpionDisplay;
    task->destructor = EmptyFunc;
}

void FloorDecalInit(Task* task) {
    if (ObjectRangeCheckDefault(task)) return;
    task->exec = RangeCheckOnlyObject;
    task->display = FloorDecalDisplay;
    task->destructor = EmptyFunc;
}

void CryptelBugInit(Task* task) {
    if (ObjectRangeCheckDefault(task)) return;
    TaskWork* w = task->work;
    task->exec = BugExec;
    task->display = BugDisplay;
    task->destructor = EmptyFunc;
    const float s = DecoK(w);
    // Both sizes grow with the ornament, while the centre stays 3 in front of its origin.
    const CollisionShape shape = {0, ColliFormOrientedCylinder, 0x77, 0x0C, 0x402000, {0, 0, 3}, 10.0f * s, 3.0f * s, 0,
                                  0, 0x4000, 0, 0};
    ColliInit(task, &shape, 1, 4);
    ColliCalcRadius(task);
    // Must come after ColliCalcRadius, which would otherwise replace the fixed radius with a
    // computed one.
    if (w->collision) w->collision->radius = 12.5f;
}

void BiribiriInit(Task* task) {
    if (ObjectRangeCheckDefault(task)) return;
    task->exec = BiribiriExec;
    task->display = BiribiriDisplay;
    task->destructor = EmptyFunc;
    // A random phase below 64, which keeps neighbouring sparks from showing the same frame
    // although all of them add the same clock.
    task->userData.word = static_cast<std::intptr_t>(CryptelRandom() * 64.0f);
}

void CryptelTaimatsuInit(Task* task) {
    const TaskWork* w = task->work;
    // The same test as in TaimatsuExec: scale x is both the light's range and the distance at
    // which it is dropped, squared for the check, so 50 passes 2500. The two must stay alike.
    if (w->scale.x != 0.0f && ObjectRangeCheck(task, w->scale.x * w->scale.x)) return;
    task->exec = TaimatsuExec;
    // There is no model to draw; the object shows only through the lights its exec adds.
    task->display = nullptr;
    task->destructor = EmptyFunc;
}
