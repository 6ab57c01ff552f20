// Stage 09's smaller objects: the fluorescent lamp, signal lamp, machine,
// searchlight, siren, security camera (its lens can be shot), breakable crate,
// swaying fences, the roller, the solid panel and the positioned sound source.
#include "src/stg09_Kelmoor/Stage09.h"

#include "graphics/kw/KwLibrary.h"
#include "graphics/kw/KwMisc.h"
#include "graphics/kw/KwRenderer.h"
#include "src/Enemy/Enemy.h"
#include "src/OBJECT/ObjectEffects.h"
#include "src/OBJECT/ObjectFramework.h"
#include "src/OBJECT/ObjectPhysics.h"
#include "src/c_colli/Collision.h"
#include "src/land/Land.h"
#include "src/player/Player.h"
#include "src/player/PlayerCore.h"
#include "src/score/Score.h"
#include "src/set/SetStatus.h"
#include "src/sound/SeSlot.h"
#include "src/stg09_Kelmoor/RangeColliExec.h"
#include "src/stg11_Stockane/StockaneShared.h"

#include <algorithm>
#include <cmath>

namespace {

// The ObjectKm functions at the end give a task its exec and display and, for the solid objects, a
// collision shape; from then on the exec advances the state and the display draws it. The two meet
// only in the task's work record, whose fields change meaning from object to object: timer is a
// sweep, a spin or a heading, scale can hold a brightness or a speed, and rotation can hold a
// setting instead of an angle. A true answer from KelmoorOutOfRange ends the function before it
// touches the task further. The camera also has a child task, its lens, which reports back through
// the parent's subMode.
constexpr float KmDegrees = 182.04445f;

// The radius is the one value that differs between the plain spheres, so the other fields are
// fixed here.
constexpr CollisionShape KmSphere(float r) { return {0, ColliFormSphere, 0x77, 0, 0, {0, 0, 0}, r, 0, 0, 0, 0, 0, 0}; }
constexpr CollisionShape KmFluoShape = KmSphere(5.0f);
constexpr CollisionShape KmSirenShape = KmSphere(5.0f);
constexpr CollisionShape KmCamShape = KmSphere(8.5f);
// Unlike the other shapes here this one carries ColliShapeDamageable, because breaking the lens is
// what breaks the camera.
constexpr CollisionShape KmLensShape = {0x0C, ColliFormSphere, 0x77, 0, 0x800000u | ColliShapeDamageable,
                                        {0, 0, 0}, 4, 0, 0, 0, 0, 0, 0};
constexpr CollisionShape KmMechaShape = {0, ColliFormBox, 0x77, 0, 0, {0, 0, 2}, 10, 10, 5, 0, 0, 0, 0};
constexpr CollisionShape KmBombeShape = {0, ColliFormCylinder, 0x77, 0, 0, {0, 12.5f, 0}, 8, 14.5f, 0, 0, 0, 0, 0};
constexpr CollisionShape KmFenceSShape = {0, ColliFormBox, 0x77, 0, 0, {0, 7.5f, 0}, 0.5f, 7.5f, 30, 0, 0, 0, 0};
constexpr CollisionShape KmFenceLShape = {0, ColliFormBox, 0x77, 0, 0, {0, 20, 0}, 0.5f, 20, 60, 0, 0, 0, 0};
// The two 0x4000 values are quarter turns, since a full turn is 0x10000. KmRollExec overwrites
// angY in the live record with the placement yaw.
constexpr CollisionShape KmRollShape = {0, ColliFormOrientedCylinder, 0x77, 0, 0, {0, 0, 0}, 100, 20, 0, 0,
                                        0x4000, 0, 0x4000};
CollisionShape KmPanelShapes[1] = {{0, ColliFormBox, 0x77, 0, 0, {0, 15, 0}, 20, 15, 2, 0, 0, 0, 0}};

// Push, translate, turn about Z, Y and X by the placement angles.
void KmPlace(const TaskWork* w) {
    // The push is still open on return, so a display that calls this must end with
    // kwPopMatrixStack.
    kwPushMatrixStack();
    KwMatrix* m = kwGetCurrentMatrix();
    kwTranslateMatrix(m, w->position.x, w->position.y, w->position.z);
    kwRotateMatrixZYX(static_cast<Angle>(w->rotation[2]), static_cast<Angle>(w->rotation[1]),
                      static_cast<Angle>(w->rotation[0]), m);
}

// For objects whose rotation[0] or rotation[2] is not a plain tilt, or that apply it themselves:
// the searchlight keeps its sweep speed in rotation[0], which must not reach the matrix. As with
// KmPlace, the caller pops.
void KmPlaceY(const TaskWork* w) {
    kwPushMatrixStack();
    KwMatrix* m = kwGetCurrentMatrix();
    kwTranslateMatrix(m, w->position.x, w->position.y, w->position.z);
    if (static_cast<Angle>(w->rotation[1]) != 0) kwRotateMatrixY(m, static_cast<Angle>(w->rotation[1]));
}

// Turns a brightness into an opaque grey: 1.0 gives 0xFFFFFFFF and 0.8 gives about 0xFFCCCCCC.
// Only the upper end is clamped, so g has to be zero or more.
std::uint32_t KmGrey(float g) {
    const auto v = static_cast<std::uint32_t>(std::min(255.0f, g * 255.0f));
    return 0xFF000000u | v << 16 | v << 8 | v;
}

// Changes only the enable flag and leaves mode, distances and colour in the settings, which is
// what lets KmFogOn bring the same fog back. While lock is set the flag still changes, but
// kwSetFog is not called.
void KmFogOff() {
    KwFogSettings& fog = kwFogSettings();
    fog.enable = 0;
    if (!fog.lock) kwSetFog(0, fog.nearZ, fog.farZ, fog.colour);
}

// Sets enable to 1 whatever it was before KmFogOff, so the pair does not remember a fog that was
// already off.
void KmFogOn() {
    KwFogSettings& fog = kwFogSettings();
    fog.enable = 1;
    if (!fog.lock) kwSetFog(fog.mode, fog.nearZ, fog.farZ, fog.colour);
}

// ---- FLUO ----

void KmFluoDisplay(Task* task) {
    const TaskWork* w = task->work;
    // scale.z is the lamp's brightness, not a size; ObjectKmFluo starts it at 1.
    const float b = w->scale.z;
    KmPlace(w);
    kwSetTextureList(KelmoorTexList());
    // The two parts dim by different amounts. At brightness 0 this one keeps 0.8 of its light
    // while the next falls to 0.2; at 1 both are full white.
    EpDrawModelColor(KelmoorModel(KmFluoB), KmGrey(0.2f * b + 0.8f));
    EpDrawModelColor(KelmoorModel(KmFluoA), KmGrey(0.8f * b + 0.2f));
    kwPopMatrixStack();
}

// ---- SIGNA, MECHA ----

void KmSignaDisplay(Task* task) {
    KmPlace(task->work);
    kwSetTextureList(KelmoorTexList());
    EpDrawModel(KelmoorModel(KmSignaBody));
    EpDrawModelColor(KelmoorModel(KmSignaLamp), BlinkGreyColor());
    kwPopMatrixStack();
}

void KmMechaDisplay(Task* task) {
    KmPlaceY(task->work);
    kwSetTextureList(KelmoorTexList());
    EpDrawModel(KelmoorModel(KmMechaBody));
    // The offset is applied after the yaw, so the lamp stays on the same spot of the machine
    // whichever way it is placed.
    kwTranslateMatrix(kwGetCurrentMatrix(), -6.85f, 2.2f, 7.25f);
    // The lamp is white for 20 frames and half grey for the next 20. It runs on the global frame
    // count, so all machines blink together.
    EpDrawModelColor(KelmoorModel(KmMechaLamp), GameFrameCount % 40 < 20 ? 0xFFFFFFFFu : 0xFF808080u);
    kwPopMatrixStack();
}

// ---- SEARCHLIGHT ----

void KmSearchExec(Task* task) {
    if (KelmoorOutOfRange(task)) return;
    TaskWork* w = task->work;
    // rotation[0] is the sweep's step per call. The sum wraps at 16 bits, exactly one full turn,
    // so the sine in KmSearchDisplay runs on without a jump.
    w->timer = static_cast<std::uint16_t>(w->timer + w->rotation[0]);
}

// The beam shines through the fog: fog off for its draw, back on after.
void KmSearchBeamDraw(Task*) {
    // This draw is handed to a queue, so it sets its own texture list and does not rely on the one
    // KmSearchDisplay chose.
    kwSetTextureList(KelmoorTexList());
    KmFogOff();
    EpDrawModel(KelmoorModel(KmSearchBeam));
    KmFogOn();
}

void KmSearchDisplay(Task* task) {
    const TaskWork* w = task->work;
    KmPlaceY(w);
    kwSetTextureList(KelmoorTexList());
    EpDrawModel(KelmoorModel(KmSearchBase));
    KwMatrix* m = kwGetCurrentMatrix();
    kwTranslateMatrix(m, 0.0f, 15.75f, 0.0f);
    // Maps the sine from -1..1 to a pitch of 0 to 45 degrees. At timer 0 the sine is 0, giving
    // 22.5 degrees, or about 4096 angle units.
    const float degrees = (kwGetSine(static_cast<Angle>(w->timer)) + 1.0f) * 45.0f * 0.5f;
    const auto pitch = static_cast<Angle>(static_cast<std::int32_t>(degrees * KmDegrees));
    if (pitch != 0) kwRotateMatrixX(m, pitch);
    const KwGcModel* beam = KelmoorModel(KmSearchBeam);
    // Must follow the lift and the tilt: KmSearchBeamDraw does no placing of its own, so the
    // matrix current at this point is what aims the beam with the head.
    EpQueueDrawFuncAtMatrix(task, KmSearchBeamDraw, beam->radius + 5.0f);
    EpDrawModel(KelmoorModel(KmSearchHead));
    kwPopMatrixStack();
}

// ---- SIREN ----

void KmSirenLampDraw(Task* task) {
    KmFogOff();
    // timer is the beacon's turn. It is applied here and not in KmSirenDisplay, so the base stays
    // still while the beacon spins.
    const Angle turn = static_cast<Angle>(task->work->timer);
    if (turn != 0) kwRotateMatrixY(kwGetCurrentMatrix(), turn);
    EpDrawModel(KelmoorModel(KmSirenBeacon));
    KmFogOn();
}

void KmSirenDisplay(Task* task) {
    KmPlace(task->work);
    kwSetTextureList(KelmoorTexList());
    EpDrawModel(KelmoorModel(KmSirenBase));
    EpQueueDrawFuncAtMatrix(task, KmSirenLampDraw, KelmoorModel(KmSirenBeacon)->radius + 5.0f);
    kwPopMatrixStack();
}

// ---- CAM ----

const KwVector KmCamHeadPoint = {0.0f, 0.8f, 12.6f};

// While whole, the head follows a player within 300 units and waits for the lens to set subMode.
// Mode 1 means the head is gone: the camera then keeps its collision but no longer tracks, and
// cannot score again.
void KmCamExec(Task* task) {
    if (KelmoorOutOfRange(task)) return;
    TaskWork* w = task->work;
    if (w->mode == 1) {
        ColliRegister(task);
        return;
    }
    const KwVector at = {w->position.x, w->position.y, w->position.z};
    // The result is a player number counted from 1, with 0 for nobody in the sphere, hence the
    // minus one on the next line.
    if (const int found = PlayerInSphere(&at, 300.0f)) {
        const TaskWork* p = PlayerTaskWorks[found - 1];
        if (p) {
            const float dx = p->position.x - at.x, dz = p->position.z - at.z;
            // The heading is measured from +z towards +x: a player straight along +x gives a
            // quarter turn, 0x4000.
            const auto target = static_cast<std::int32_t>(std::atan2(dx, dz) * 65536.0f / 6.2831853f);
            // Narrowing the difference to signed 16 bits picks the shorter way round. With timer
            // 0xFF00 and target 0x0100 it is +512, not a nearly full turn back; the clamp then
            // cuts it to 128, about 0.7 degrees per call.
            auto diff = static_cast<std::int16_t>(static_cast<std::uint16_t>(target - w->timer));
            diff = static_cast<std::int16_t>(std::clamp<int>(diff, -128, 128));
            w->timer = static_cast<std::uint16_t>(w->timer + diff);
        }
    }
    // Set by KelmoorHitPartExec when the lens breaks. Mode becomes 1 in the same pass, so the
    // points, the debris and the sound come once.
    if (w->subMode) {
        const KwVector head = KelmoorFramePoint(w, KmCamHeadPoint);
        const float ground = LandGroundHeight(head.x, head.y - 10.0f, head.z, nullptr);
        ScoreAdd(20);
        const Angle angles[3] = {0, static_cast<Angle>(w->timer), 0};
        const KwVector up = {0.0f, 0.2f, 0.0f};
        EfCrash3DModelPiece(&head, angles, ground, &up, nullptr, KelmoorModel(KmCamHead), KelmoorTexList(),
                            0x70u | EfCrashGcModel);
        const float pos[3] = {head.x, head.y, head.z};
        ComObjPlaySe(1, pos);
        w->mode = 1;
        return;
    }
    ColliRegister(task);
}

void KmCamDisplay(Task* task) {
    const TaskWork* w = task->work;
    KmPlaceY(w);
    kwSetTextureList(KelmoorTexList());
    EpDrawModel(KelmoorModel(KmCamBase));
    if (w->mode != 1) {
        // timer is a heading in the world, but the matrix already holds the placement yaw, so that
        // is taken off first. With yaw 0x4000 and heading 0x5000 the head turns by 0x1000.
        const Angle turn = static_cast<Angle>(w->timer - w->rotation[1]);
        if (turn != 0) kwRotateMatrixY(kwGetCurrentMatrix(), turn);
        EpDrawModel(KelmoorModel(KmCamHead));
    }
    kwPopMatrixStack();
}

// ---- BOMBE ----

void KmBombeExec(Task* task) {
    if (KelmoorOutOfRange(task)) return;
    TaskWork* w = task->work;
    const CollisionHit* hit = ColliFindKind1Hit(task);
    // Registered again on each call without a hit; a call that finds one goes on to the break and
    // does not register.
    if (!hit || !hit->other) {
        ColliRegister(task);
        return;
    }
    // Gone for good: not spawned again (a tank or crate made without a
    // placement status has no flags to clear).
    ObjectDeletePermanent(task);
    ScoreAdd(20);
    const float ground = LandGroundHeight(w->position.x, w->position.y + 1.0f, w->position.z, nullptr);
    EfCrash3DPart parts[6];
    // The fragments form two columns and three rows: x is -4 or 4, y is 4, 13 or 22, and each is
    // turned a further 60 degrees or so. Fragment 3, for example, starts at (4, 13) with a half
    // turn.
    for (int i = 0; i < 6; ++i)
        parts[i] = {KelmoorTexList(), KelmoorModel(KmBombePart),
                    {static_cast<float>(i % 2) * 8.0f - 4.0f, 4.0f + 9.0f * static_cast<float>(i / 2), 0.0f},
                    {0, static_cast<Angle>(i * 0x2AAA), 0}};
    const KwVector at = {w->position.x, w->position.y, w->position.z};
    const KwVector up = {0.0f, 0.7f, 0.0f};
    EfCrash3DObject(static_cast<Angle>(w->rotation[1]), &at, parts, 6, 0.9f, 0.5f, ground, &up,
                    0x70u | EfCrashGcModel);
    const float pos[3] = {at.x, at.y, at.z};
    ComObjPlaySe(9, pos);
}

void KmBombeDisplay(Task* task) {
    KmPlaceY(task->work);
    kwSetTextureList(KelmoorTexList());
    EpDrawModel(KelmoorModel(KmBombe));
    kwPopMatrixStack();
}

// ---- FENCES, FENCEL ----

// The fence's model comes from its display (nothing of it is kept in the task,
// so nothing static can be freed through a work slot).
void KmFenceDraw(Task* task, KelmoorModelId model) {
    const TaskWork* w = task->work;
    kwPushMatrixStack();
    KwMatrix* m = kwGetCurrentMatrix();
    kwTranslateMatrix(m, w->position.x, w->position.y, w->position.z);
    // Only subMode 4 uses the placement's X and Z angles; otherwise the fence stands upright
    // whatever they hold. The tilts go in before the yaw, so they lean along the world's axes and
    // not the fence's own.
    if (w->subMode == 4) {
        if (static_cast<Angle>(w->rotation[2]) != 0) kwRotateMatrixZ(m, static_cast<Angle>(w->rotation[2]));
        if (static_cast<Angle>(w->rotation[0]) != 0) kwRotateMatrixX(m, static_cast<Angle>(w->rotation[0]));
    }
    if (static_cast<Angle>(w->rotation[1]) != 0) kwRotateMatrixY(m, static_cast<Angle>(w->rotation[1]));
    // The sway's angle: frame-counter products wrap in 32 bits, then to 16.
    const std::uint32_t clock = static_cast<std::uint32_t>(w->timer) + GameFrameCount;
    // The sway is a stretch, not a turn. Here the clock advances 768 units a frame, a cycle of
    // about 85 frames; mode 2 advances 1024, a cycle of 64, and leaves z alone. Collision does not
    // follow the stretch.
    if (w->mode == 1) {
        const float s = kwGetSine(static_cast<Angle>((clock * 3u * 256u) & 0xFFFFu));
        kwScaleCurrentMatrix(1.0f - 0.02f * s, 1.0f + 0.04f * s, 1.0f - 0.02f * s);
    } else if (w->mode == 2) {
        const float s = kwGetSine(static_cast<Angle>((clock * 1024u) & 0xFFFFu));
        kwScaleCurrentMatrix(1.0f - 0.05f * s, 1.0f + 0.05f * s, 1.0f);
    }
    kwSetTextureList(KelmoorTexList());
    if (w->mode == 3) kwDrawControlFlags |= 0x2400u;
    EpDrawModel(KelmoorModel(model));
    // The flags are global, so they are cleared straight after the model or later draws would
    // inherit them.
    if (w->mode == 3) kwDrawControlFlags &= ~0x2400u;
    kwPopMatrixStack();
}

void KmFenceSDisplay(Task* task) { KmFenceDraw(task, KmFenceS); }
void KmFenceLDisplay(Task* task) { KmFenceDraw(task, KmFenceL); }

// Both fence sizes start here. mode, subMode and timer are left as they are, and KmFenceDraw reads
// them to choose the sway and tilt.
void KmFenceInit(Task* task, const CollisionShape* shape, TaskFunc display) {
    if (KelmoorOutOfRange(task)) return;
    task->exec = ObjectRangeColliExec;
    task->display = display;
    ColliInit(task, shape, 1, 4);
}

// ---- ROLL ----

void KmRollExec(Task* task) {
    if (KelmoorOutOfRange(task)) return;
    TaskWork* w = task->work;
    // scale.x is the roller's speed in degrees per call: 2.0 adds 364 units. Going through a
    // signed 32-bit value lets a negative speed turn it backwards.
    w->timer = static_cast<std::uint16_t>(w->timer + static_cast<std::int32_t>(w->scale.x * KmDegrees));
    // The yaw is copied into the shape before registering, so the collision cylinder lies the same
    // way as the drawn roller.
    if (CollisionRecord* r = w->collision) r->shapes[0].angY = w->rotation[1];
    ColliRegister(task);
    const float at[3] = {w->position.x, w->position.y, w->position.z};
    SeRequestAtTimed(0x0C, at, task, 1, 0, 20);
}

void KmRollDisplay(Task* task) {
    const TaskWork* w = task->work;
    KmPlaceY(w);
    KwMatrix* m = kwGetCurrentMatrix();
    if (static_cast<Angle>(w->rotation[2]) != 0) kwRotateMatrixZ(m, static_cast<Angle>(w->rotation[2]));
    kwSetTextureList(KelmoorTexList());
    EpDrawModel(KelmoorModel(KmRollFrame));
    // The spin is added after the frame is drawn, so only the roller turns.
    if (static_cast<Angle>(w->timer) != 0) kwRotateMatrixZ(m, static_cast<Angle>(w->timer));
    EpDrawModel(KelmoorModel(KmRoller));
    kwPopMatrixStack();
}

// ---- SE ----

void KmSeExec(Task* task) {
    if (KelmoorOutOfRange(task)) return;
    const TaskWork* w = task->work;
    const float at[3] = {w->position.x, w->position.y, w->position.z};
    // rotation[0] is a setting here: an odd value selects sound 9, an even one sound 13.
    SeRequestAtTimed((w->rotation[0] & 1) ? 9 : 13, at, task, 1, 0, 10);
}

} // namespace

// Runs the lens. Once flag 0x0004 is set it marks the parent's subMode, shows dust and a flash,
// and hands itself to TaskFree without registering again. The camera does its own breaking when
// KmCamExec next sees the mark.
void KelmoorHitPartExec(Task* lens) {
    TaskWork* w = lens->work;
    if (w->flags & 0x0004) {
        if (lens->parent && lens->parent->work) lens->parent->work->subMode |= 1;
        const KwVector at = {w->position.x, w->position.y, w->position.z};
        const KwVector still = {0.0f, 0.0f, 0.0f};
        DustPtclCreate(&at, &still, 6.0f);
        FlashManagerCreateEx(at.x, at.y, at.z, 20.0f, 3, 30.0f);
        lens->exec = TaskFree;
        return;
    }
    ColliRegister(lens);
}

void ObjectKmFluo(Task* task) {
    if (KelmoorOutOfRange(task)) return;
    TaskWork* w = task->work;
    // Full brightness to begin with; this replaces whatever scale.z the placement gave, because
    // KmFluoDisplay reads it as light.
    w->scale.z = 1.0f;
    w->timer = 51;
    w->mode = 0;
    task->exec = SkFluoExec;
    task->display = KmFluoDisplay;
    ColliInit(task, &KmFluoShape, 1, 4);
}

// No collision shape is set up, unlike for the machine, which shares the same exec.
void ObjectKmSigna(Task* task) {
    if (KelmoorOutOfRange(task)) return;
    task->exec = ObjectRangeColliExec;
    task->display = KmSignaDisplay;
}

void ObjectKmMecha(Task* task) {
    if (KelmoorOutOfRange(task)) return;
    task->exec = ObjectRangeColliExec;
    task->display = KmMechaDisplay;
    ColliInit(task, &KmMechaShape, 1, 4);
}

void ObjectKmSearchlight(Task* task) {
    if (KelmoorOutOfRange(task)) return;
    task->exec = KmSearchExec;
    task->display = KmSearchDisplay;
}

void ObjectKmSiren(Task* task) {
    if (KelmoorOutOfRange(task)) return;
    // A random starting turn keeps several sirens from spinning in step. A draw of 0.5 gives about
    // 0x8000, half a turn.
    task->work->timer = static_cast<std::uint16_t>(static_cast<std::int32_t>(KelmoorRandom() * 360.0f * KmDegrees));
    task->exec = SkSirenExec;
    task->display = KmSirenDisplay;
    ColliInit(task, &KmSirenShape, 1, 4);
}

void ObjectKmCam(Task* task) {
    if (KelmoorOutOfRange(task)) return;
    TaskWork* w = task->work;
    // If the child cannot be made the camera still runs, only without a lens to shoot.
    if (Task* lens = TaskCreateChild(TaskWithWork, KelmoorHitPartExec, task); lens && lens->work) {
        const KwVector at = KelmoorFramePoint(w, KmCamHeadPoint);
        lens->work->position = {at.x, at.y, at.z};
        lens->destructor = EnemyWorkRelease;
        ColliInit(lens, &KmLensShape, 1, 2);
        EnemyWorkInit(lens);
    }
    // A camera saved as broken starts in mode 1, without its head and without scoring again.
    if (KelmoorSaved(task)) w->mode = 1;
    // The head starts out facing the way the camera was placed, so KmCamDisplay adds no turn at
    // first.
    w->timer = static_cast<std::uint16_t>(w->rotation[1] & 0xFFFF);
    task->exec = KmCamExec;
    task->display = KmCamDisplay;
    task->destructor = SkCamDestruct;
    ColliInit(task, &KmCamShape, 1, 4);
}

Task* KelmoorCamLens(const Task* cam) {
    Task* head = cam ? cam->child : nullptr;
    // The children form a ring, so the walk stops on coming back to the head; a null next ends it
    // too. A broken lens is no longer found, as its exec has become TaskFree.
    for (Task* c = head; c; c = c->next == head ? nullptr : c->next)
        if (c->exec == KelmoorHitPartExec && !TaskIsDying(c)) return c;
    return nullptr;
}

void ObjectKmBombe(Task* task) {
    if (KelmoorOutOfRange(task)) return;
    // Without a placement status there is no saved value to read. KmBombeExec does not use
    // subMode; it is kept for the destructor.
    if (task->setStatus) task->work->subMode = KelmoorSaved(task);
    task->exec = KmBombeExec;
    task->display = KmBombeDisplay;
    task->destructor = ObjSaveSubModeDestruct;
    ColliInit(task, &KmBombeShape, 1, 4);
}

void ObjectKmFenceS(Task* task) { KmFenceInit(task, &KmFenceSShape, KmFenceSDisplay); }
void ObjectKmFenceL(Task* task) { KmFenceInit(task, &KmFenceLShape, KmFenceLDisplay); }

void ObjectKmRoll(Task* task) {
    if (KelmoorOutOfRange(task)) return;
    task->exec = KmRollExec;
    task->display = KmRollDisplay;
    ColliInit(task, &KmRollShape, 1, 4);
}

void ObjectKmPanel(Task* task) {
    if (KelmoorOutOfRange(task)) return;
    // The helper receives the model, the collision shape and the land together, so no exec or
    // display is set here.
    ComObjLandObjSetup(task, KelmoorTexList(), KelmoorModel(KmPanel), KmPanelShapes, 1, KelmoorLand(KmLandPanel), 6);
}

void ObjectKmSe(Task* task) {
    if (KelmoorOutOfRange(task)) return;
    task->exec = KmSeExec;
    // There is nothing to draw; the task exists only for KmSeExec.
    task->display = EmptyFunc;
}
