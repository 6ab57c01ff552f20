// The base's boxes and ornaments: the coffin and the chest a treasure hunter
// smashes for good, the standable store boxes, the small pot players carry
// (the tomb's lion-head exec), the wall paintings, the door curtain, the warp
// trigger that carries player 1 behind a fade to black, and the skull.
#include "src/stg26_Nestrun/Stage26Internal.h"

#include "graphics/kw/KwChunkDraw.h"
#include "graphics/kw/KwGcModel.h"
#include "graphics/kw/KwLibrary.h"
#include "graphics/kw/KwMisc.h"
#include "src/BossTitanox/TitanoxDraw.h"
#include "src/Camera/Camera.h"
#include "src/OBJECT/ObjectEffects.h"
#include "src/OBJECT/ObjectPhysics.h"
#include "src/c_colli/Collision.h"
#include "src/land/Land.h"
#include "src/main_gc/Game.h"
#include "src/misc/Misc.h"
#include "src/player/Player.h"
#include "src/player/PlayerCore.h"
#include "src/score/Score.h"
#include "src/set/SetObject.h"
#include "src/set/SetStatus.h"
#include "src/sound/SeSlot.h"
#include "src/stg17_Dorvick/RangeCheckOnly.h"
#include "src/stg23_Cloakrin/ModelDrawScaled.h"
#include "src/stg25_Cryptel/Lionhead.h"
#include "src/stg25_Cryptel/TombModels.h"
#include "src/stg26_Nestrun/HunterAttackTouch.h"
#include "src/stg26_Nestrun/StoreExec.h"

#include <cmath>

namespace {

// Pushes a matrix that each caller must pop once its model is drawn. Only yaw is applied here; a
// caller that needs pitch, such as PaintingDisplay, adds it on top.
void BoxBegin(const TaskWork* w) {
    kwPushMatrixStack();
    KwMatrix* m = kwGetCurrentMatrix();
    kwTranslateMatrix(m, w->position.x, w->position.y, w->position.z);
    if (static_cast<Angle>(w->rotation[1])) kwRotateMatrixY(m, static_cast<Angle>(w->rotation[1]));
    kwSetTextureList(NestrunObjectTexList());
}

// ---- Breakable boxes --------------------------------------------------------------------------

struct BreakRow {
    TombGc model;
    TombLand land;
    TombBreak parts;
    // nearRadius goes to TombNearFlag. probeY lifts the point from which the ground is searched,
    // originY the point the pieces fly from, and up becomes the vertical part of the vector handed
    // to the crash effect.
    float nearRadius, probeY, originY, speed, spread, up;
    // True asks for the smash sound at the box's position for a set time; false asks for it with
    // no position at all.
    bool timedSound;
};
constexpr BreakRow CoffinRow = {TombGcCoffin, TombLandCoffin, TombBreakCoffin, 48.7f, 8.5f, 7.5f, 0.7f, 0.35f, 0.25f, false};
constexpr BreakRow TreasureRow = {TombGcTreasure, TombLandTreasure, TombBreakTreasure, 36.0f, 1.0f, 0.0f, 0.8f, 0.4f, 0.7f, true};

// Reads everything it needs from the box, throws the pieces, plays the sound, records the smash
// and only then lets the task go. The pieces are skipped when the model set yields none, but the
// rest still happens, so a box without pieces is still gone for good.
void BoxBreak(Task* task, const BreakRow& row) {
    const TaskWork* w = task->work;
    const float ground = LandGroundHeight(w->position.x, w->position.y + row.probeY, w->position.z, nullptr);
    const KwVector at = {w->position.x, w->position.y + row.originY, w->position.z};
    const KwVector v = {0.0f, row.up, 0.0f};
    int count = 0;
    const EfCrash3DPart* parts = TombBreakParts(row.parts, &count);
    if (parts && count > 0)
        EfCrash3DObject(static_cast<Angle>(w->rotation[1]), &at, parts, count, row.speed, row.spread, ground, &v, 0x50);
    if (row.timedSound) {
        const float p[3] = {w->position.x, w->position.y, w->position.z};
        SeRequestAtTimed(0x1011, p, w, 1, 127, 80);
    } else {
        SeRequest(0x1011, nullptr, 0, 125);
    }
    // The set status outlives this task: a state other than 0 makes BoxInit bring the box back
    // already smashed. The mask drops bits 15 and 0 and keeps the others, so flags of 0x8003
    // become 0x0002.
    if (SetStatus* s = task->setStatus) {
        s->state = 1;
        s->flags = static_cast<std::uint16_t>(s->flags & ~0x8001u);
    }
    // The task is freed on its next exec, not here, because BoxExec still writes to the work after
    // this call returns.
    task->exec = TaskFree;
}

// An intact box checks its hits first, then refreshes its near flag and registers its collision
// again. The hits read here therefore come from an earlier registration, and a box that is smashed
// in this run is not registered once more.
void BoxExec(Task* task, const BreakRow& row) {
    if (ObjectRangeCheckDefault(task)) return;
    TaskWork* w = task->work;
    // The timer serves as a one-shot mode request: 0xFFFF means no request, any other value has
    // its low byte copied to mode and is then reset. A request of 1 would thus switch the box to
    // the smashed mode before any hit is looked at.
    if (w->timer != 0xFFFFu) {
        w->mode = static_cast<std::uint8_t>(w->timer);
        w->timer = 0xFFFFu;
    }
    // Any mode but 0 means smashed: no hits, no near flag and no collision, and BoxDisplay draws
    // nothing.
    if (w->mode != 0) return;
    const CollisionHit* hit = ColliWasHit(task) ? ColliFindPlayerHit(task) : nullptr;
    if (hit && hit->other && HunterAttackTouch(hit->other)) {
        BoxBreak(task, row);
        w->timer = 1;
        return;
    }
    TombNearFlag(w, TombLandPosition(task), row.nearRadius);
    ColliRegister(task);
}

void BoxDisplay(Task* task, const BreakRow& row) {
    const TaskWork* w = task->work;
    if (w->mode != 0) return;
    BoxBegin(w);
    kwDrawGcModel(TombGcModel(row.model));
    kwPopMatrixStack();
}

// Shared set-up of both breakable boxes. The exec, display and destructor are set before the
// smashed test, so a smashed box still has a complete task that simply stays idle.
void BoxInit(Task* task, const BreakRow& row, TaskFunc exec, TaskFunc display, const CollisionShape& shape) {
    if (ObjectRangeCheckDefault(task)) return;
    TaskWork* w = task->work;
    task->exec = exec;
    task->display = display;
    task->destructor = TombLandRelease;
    // Cleared ahead of the early return below, so a smashed box, which claims no land, leaves no
    // stale slot pointer for the destructor.
    task->userData.pointer = nullptr;
    w->timer = 0xFFFFu;
    // Smashed in an earlier life: with mode 1 and neither land nor collision, the players can walk
    // through the spot.
    if (task->setStatus && task->setStatus->state != 0) {
        w->mode = 1;
        return;
    }
    // Only yaw is given to the land, as BoxBegin also turns the model by yaw alone; the two must
    // agree or the solid part would not match the picture.
    const Angle angles[3] = {0, static_cast<Angle>(w->rotation[1]), 0};
    TombLandClaim(task, row.land, 3u, angles, {1.0f, 1.0f, 1.0f}, 0x40000001u);
    ColliInit(task, &shape, 1, 4);
    w->mode = 0;
}

// Task functions take nothing but the task, so these four wrappers tie each box to its row.
void CoffinExec(Task* task) { BoxExec(task, CoffinRow); }
void CoffinDisplay(Task* task) { BoxDisplay(task, CoffinRow); }
void TreasureExec(Task* task) { BoxExec(task, TreasureRow); }
void TreasureDisplay(Task* task) { BoxDisplay(task, TreasureRow); }

// ---- Store box, pot, pictures, curtain, skull -------------------------------------------------

void StoreDisplay(Task* task) {
    const TaskWork* w = task->work;
    // The draw control bits are global. They are set for this model only and must be cleared again
    // after it, or later draws would inherit them.
    kwDrawControlFlags |= 0x2400u;
    BoxBegin(w);
    // The set data stores size as a difference from 1, so a scale.x of 0 draws at full size and
    // 0.5 at one and a half. NestrunStoreInit scales the land by the same sum.
    DrawGcModelScaled(TombGcModel(TombGcStore), w->scale.x + 1.0f);
    kwPopMatrixStack();
    kwDrawControlFlags &= ~0x2400u;
}

void VaseDisplay(Task* task) {
    BoxBegin(task->work);
    kwDrawChunkModel(TombCnkModel(TombCnkVase));
    kwPopMatrixStack();
}

void PaintingDisplay(Task* task) {
    const TaskWork* w = task->work;
    const float k = w->scale.x + 1.0f;
    kwDrawControlFlags |= 0x2400u;
    BoxBegin(w);
    if (static_cast<Angle>(w->rotation[0])) kwRotateMatrixX(kwGetCurrentMatrix(), static_cast<Angle>(w->rotation[0]));
    const KwVector scale = {k, k, 1.0f};
    const Angle angles[3] = {static_cast<Angle>(w->rotation[0]), static_cast<Angle>(w->rotation[1]), 0};
    const KwVector at = {w->position.x, w->position.y, w->position.z};
    // The picture is chosen by the whole part of the absolute scale.z, modulo 3. A value of -4.7
    // gives 4 and so picture 1; fabs keeps the remainder from going negative and picking a model
    // before the first painting.
    const int v = static_cast<int>(std::fabs(w->scale.z)) % 3;
    // The picture grows in width and height but keeps its depth. The angles and position are
    // passed as well as being in the matrix, since the lit draw takes them as arguments of its
    // own.
    DrawGcModelScaledLit(&scale, angles, &at, TombGcModel(static_cast<TombGc>(TombGcPainting0 + v)), 60.0f);
    kwPopMatrixStack();
    kwDrawControlFlags &= ~0x2400u;
}

void NorenDisplay(Task* task) {
    BoxBegin(task->work);
    kwDrawGcModel(TombGcModel(TombGcNoren));
    kwPopMatrixStack();
}

void SkullDisplay(Task* task) {
    BoxBegin(task->work);
    kwDrawChunkModel(TombCnkModel(TombCnkSkull));
    kwPopMatrixStack();
}

// ---- WARPCOLI ---------------------------------------------------------------------------------

int& TripCount(Task* task) { return *reinterpret_cast<int*>(&task->userData.word); }

// Carries out the jump while the screen is black. The destination is read from the work's scale,
// which for this object is a point in the world and not a size.
void WarpColiMove(Task* task) {
    const TaskWork* w = task->work;
    TaskWork* p = PlayerTaskWorks[0];
    const KwVector to = {w->scale.x, w->scale.y, w->scale.z};
    PlayerSetPosition(0, to.x, to.y, to.z);
    CameraResetToPlayer(0, to);
    if (p) {
        PlayerForceAction(0, PlayerForceHurt, 0);
        // Turns the stored set angle into a player heading, wrapped to 16 bits: a timer of 0 gives
        // 0x4000, and 0x5000 gives 0xF000. The same heading goes into the velocity work, so both
        // records of the player's facing agree.
        const auto heading = static_cast<Angle>((0x4000 - w->timer) & 0xFFFF);
        p->rotation[0] = p->rotation[2] = 0;
        p->rotation[1] = heading;
        if (VelocityWork* v = PlayerVelocityWorks[0]) PlayerVelocityOf(v)->angles[1] = heading;
    }
    for (int i = 0; i < 2; ++i) LightSetPlayerLight(i, LightScreen);
    // Forces full black whatever the fade steps have reached, so the fade in starts from a known
    // colour.
    FadeColor = 0xFF000000u;
}

void WarpColiExec(Task* task) {
    int& c = TripCount(task);
    // The range check applies only while no trip runs. The jump takes the player far from the
    // trigger, and a check during the trip could end it before the fade in is done.
    if (c == 0 && ObjectRangeCheckDefault(task)) return;
    // The touch sets the count to 1 and the next run raises it to 2. Counts 2 to 75 fade out, the
    // jump comes at 75 after that run's fade step, and 76 to 116 fade in. At 116 the clock and the
    // pause are given back and the count returns to 0, ready for another trip.
    if (c >= 1) {
        ++c;
        if (c <= 75) FadeOutStep();
        else FadeInStep();
        if (c == 75) WarpColiMove(task);
        if (c == 116) {
            ClockStopped = 0;
            PauseForbidden = 0;
            c = 0;
        }
    } else if (ColliWasHit(task) && ColliFindPlayerHit(task)) {
        ClockStopped = 1;
        PauseForbidden = 1;
        // Clears the top byte, the opacity, so that the fade out starts from a clear screen.
        FadeColor &= 0x00FFFFFFu;
        c = 1;
    }
    ColliRegister(task);
}

void WarpColiDestruct(Task* task) {
    // A trip cut short gives the clock and the pause back.
    if (TripCount(task) > 0) {
        ClockStopped = 0;
        PauseForbidden = 0;
    }
    task->userData.word = 0;
}

} // namespace

// Gives 0 for no task or an idle trigger and 1 to 115 during a trip; 116 is reset within the same
// run and is not seen outside.
int WarpColiTimer(const Task* task) { return task ? static_cast<int>(task->userData.word) : 0; }

void CoffinInit(Task* task) {
    static const CollisionShape shape = {0, ColliFormBox, 0x70, 0x0C, 0x2000, {0, 16.0f, 0}, 15.0f, 16.0f, 17.5f, 0, 0, 0, 0};
    BoxInit(task, CoffinRow, CoffinExec, CoffinDisplay, shape);
}

void NestrunTreasureInit(Task* task) {
    static const CollisionShape shape = {0, ColliFormBox, 0x70, 0x0C, 0x2000, {0, 12.5f, 0}, 10.8f, 12.5f, 10.8f, 0, 0, 0, 0};
    BoxInit(task, TreasureRow, TreasureExec, TreasureDisplay, shape);
}

// The exec and the destructor both work on the land slot claimed at the end, while size and angles
// are fixed here: a later change of the work's scale would alter the drawn box but not its land.
void NestrunStoreInit(Task* task) {
    if (ObjectRangeCheckDefault(task)) return;
    TaskWork* w = task->work;
    task->exec = StoreExec;
    task->display = StoreDisplay;
    task->destructor = TombLandRelease;
    const Angle angles[3] = {static_cast<Angle>(w->rotation[0]), static_cast<Angle>(w->rotation[1]),
                             static_cast<Angle>(w->rotation[2])};
    const float k = w->scale.x + 1.0f;
    TombLandClaim(task, TombLandStore, 7u, angles, {k, k, k}, 0x40000001u);
}

// Only the drawing and the shapes belong to this pot; its behaviour comes from LionheadExec and
// CarryPotSetUp.
void VaseInit(Task* task) {
    if (ObjectRangeCheckDefault(task)) return;
    task->exec = LionheadExec;
    task->display = VaseDisplay;
    task->destructor = ComObjWorkFree;
    static const CollisionShape shapes[3] = {
        {0, ColliFormCylinder, 0x70, 0x00, 0x2400, {0, 2.0f, 0}, 15.0f, 4.0f, 0, 0, 0, 0, 0},
        {0, ColliFormCylinder, 0x27, 0x00, 0x2000, {0, 2.0f, 0}, 0.2f, 4.5f, 0, 0, 0, 0, 0},
        {0, ColliFormSphere, 0x77, 0x00, 0, {0, 2.25f, 0}, 2.25f, 0, 0, 0, 0, 0, 0}};
    CarryPotSetUp(task, shapes, 0x1000u);
}

// A picture has neither land nor collision, so its destructor has nothing to release.
void NestrunPaintingInit(Task* task) {
    if (ObjectRangeCheckDefault(task)) return;
    task->exec = RangeCheckOnlyObject;
    task->display = PaintingDisplay;
    task->destructor = EmptyFunc;
}

void NorenInit(Task* task) {
    if (ObjectRangeCheckDefault(task)) return;
    task->exec = RangeCheckOnlyObject;
    task->display = NorenDisplay;
    task->destructor = EmptyFunc;
    task->userData.word = 0;
}

void WarpColiInit(Task* task) {
    if (ObjectRangeCheckDefault(task)) return;
    TaskWork* w = task->work;
    task->exec = WarpColiExec;
    task->display = EmptyFunc;
    task->destructor = WarpColiDestruct;
    // The set's third angle is the arrival heading, not a tilt. It is moved to the timer for
    // WarpColiMove and the rotation is zeroed so that nothing tilts the trigger.
    w->timer = static_cast<std::uint16_t>(w->rotation[2] & 0xFFFF);
    w->rotation[2] = 0;
    static const CollisionShape shape = {0, ColliFormCylinder, 0x70, 0x0C, 0x2000, {0, -10.0f, 0}, 15.0f, 10.0f, 0, 0, 0, 0, 0};
    ColliInit(task, &shape, 1, 4);
    // A count of 0 means idle; WarpColiExec and WarpColiDestruct both rely on it.
    task->userData.word = 0;
}

void NestrunNoColSkullInit(Task* task) {
    if (ObjectRangeCheckDefault(task)) return;
    task->work->mode = 4;
    task->exec = RangeCheckOnlyObject;
    task->display = SkullDisplay;
    task->destructor = EmptyFunc;
}
