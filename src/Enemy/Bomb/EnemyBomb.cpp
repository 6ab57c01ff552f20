// The enemy bomb.
#include "src/Enemy/Bomb/EnemyBomb.h"

#include "graphics/kw/KwChunkDraw.h"
#include "graphics/kw/KwGcModel.h"
#include "graphics/kw/KwMatrix.h"
#include "graphics/kw/KwMisc.h"
#include "src/Enemy/EnemyModels.h"
#include "src/Enemy/Spark/EnemySpark.h"
#include "src/OBJECT/ObjectEffects.h"
#include "src/OBJECT/ObjectFramework.h"
#include "src/c_colli/Collision.h"
#include "src/misc/GameGlobals.h"
#include "src/misc/Misc.h"
#include "src/player/Player.h"
#include "src/score/Score.h"
#include "src/set/SetObject.h"
#include "src/sound/SeSlot.h"

#include <algorithm>
#include <cmath>
#include <cstring>

// Creates enemy bombs and steers them from throw or hold to explosion. EnemyBombCreate picks
// shapes, physics and start mode by kind; EnemyBombExecutor then dispatches on the mode at each
// update, from held to flying, resting, blasting and done, while the display callback is swapped
// to suit. The modes share the task's work record and reuse its fields: timer and id form the fuse
// at rest, and during the blast scale.x is the radius and scale.y the time left. EnemyBombExplode
// is the one way into the blast.
Task* EnemyBombTexKeeper = nullptr;

namespace {

KwTexName EnemyBombTexNames[3] = {{"enemy2", 0, nullptr}, {"enemy3", 0, nullptr}, {"weapon03", 0, nullptr}};

// Shape 0 the body, 1 (and 3 of kind 3) the blast, 2 the hurting core.
const CollisionShape EnemyBombShapesA[3] = {
    {0, ColliFormCylinder, 0x70, 0x2C, 0x38A000u, {}, 7.2f, 3.0f, 0.0f, 0, 0, 0, 0},
    {19, ColliFormSphere, 0x70, 0xE2, 0x8010u, {}, 5.0f, 0.0f, 0.0f, 0, 0, 0, 0},
    {0, ColliFormCylinder, 0x07, 0x60, 0x808400u, {}, 2.0f, 3.0f, 0.0f, 0, 0, 0, 0},
};
// The core starts with no size; EnemyBombExecutor grows it after the bomb is created.
const CollisionShape EnemyBombShapesB[3] = {
    {0, ColliFormCylinder, 0x70, 0x2C, 0x38A010u, {}, 22.0f, 15.0f, 0.0f, 0, 0, 0, 0},
    {19, ColliFormSphere, 0x70, 0xE2, 0x8010u, {}, 5.0f, 0.0f, 0.0f, 0, 0, 0, 0},
    {0, ColliFormCylinder, 0x07, 0x60, 0x808400u, {}, 0.0f, 0.0f, 0.0f, 0, 0, 0, 0},
};
// The fourth shape is switched on only for a kind 3 explosion and then grows along with the blast
// sphere.
const CollisionShape EnemyBombShapesC[4] = {
    {0, ColliFormCylinder, 0x70, 0x2C, 0xA010u, {}, 7.2f, 3.0f, 0.0f, 0, 0, 0, 0},
    {19, ColliFormSphere, 0x70, 0xE2, 0x8010u, {}, 5.0f, 0.0f, 0.0f, 0, 0, 0, 0},
    {0, ColliFormCylinder, 0x07, 0x60, 0x808400u, {}, 3.0f, 3.0f, 0.0f, 0, 0, 0, 0},
    {0, ColliFormSphere, 0x70, 0xE2, 0x8010u, {}, 5.0f, 0.0f, 0.0f, 0, 0, 0, 0},
};

struct EnemyBombModels {
    EnemyChunkModel bomb, impact, big, column;
};
// The models are built on the first call, recognised by the missing vertex list, and shared by all
// bombs from then on.
EnemyBombModels& EnemyBombModel() {
    static EnemyBombModels models;
    if (!models.bomb.model.vertexList) {
        EnemyBallModelBuild(models.bomb, 3.0f, 5, 8, true);
        EnemyBallModelBuild(models.impact, 2.5f, 5, 8, true);
        EnemyBallModelBuild(models.big, 10.0f, 6, 10, true);
        EnemyBoxModelBuild(models.column, {1.0f, 1.0f, 1.0f});
    }
    return models;
}

// The slot holds the raw bits of a float, so it must be read back with EnemyBombScaleFactor and
// not as a number.
void EnemyBombSetScaleFactor(EnemyWork* e, float f) { std::memcpy(&e->kindData[3], &f, sizeof f); }
float EnemyBombScratch(const EnemyWork* e, int i) {
    float f;
    std::memcpy(&f, &e->scratch[i], sizeof f);
    return f;
}

// 182.04444 is 65536 / 360, which turns degrees into the 16-bit angle units where 65536 is a full
// turn.
float EnemyBombAngleRandom() { return EnemyRandomUnit() * 360.0f * 182.04444f; }

// Accepts a null e and then counts the bomb as being in the air. Some callers overwrite the mode
// right afterwards to force the plain blast even for kind 3.
void EnemyBombExplode(Task* task, EnemyWork* e) {
    TaskWork* w = task->work;
    const int kind = w->subMode;
    w->mode = kind == 3 ? EnemyBombColumn : EnemyBombExploding;
    w->timer = 0;
    // From here on scale is no longer a drawing size: x is the blast radius, starting at the 5.0
    // of the shape tables, and y counts down once the radius is full.
    w->scale.x = 5.0f;
    w->scale.y = 0.0f;
    ColliShapeEnable(task, 1);
    ColliShapeDisable(task, 0);
    if (kind == 3) ColliShapeEnable(task, 3);
    const bool floor = e && (e->flags & EW_ON_FLOOR);
    const KwVector at = {w->position.x, w->position.y, w->position.z};
    const float here[3] = {at.x, at.y, at.z};
    const Angle angles[3] = {w->rotation[0], w->rotation[1], w->rotation[2]};
    if (kind == 2) {
        // The big bomb's centre stands 10 above the floor, the same distance as its lower probe,
        // so the floor explosion is moved down by that much.
        const KwVector low = {at.x, at.y - 10.0f, at.z};
        ExplosionCreate(floor ? &low : &at, floor ? 2 : 3);
        BombPtclCreate(&at, nullptr, 25.0f);
        SparkCreate(80, here, nullptr);
        EnemyDebrisScatter(48, &at, angles);
        SeRequestAt(0x401A, here, nullptr, 0, 127);
        if (!TwoPlayerMode) VibRequest(0, 0, 15, 5);
    } else {
        ExplosionCreate(&at, floor ? 0 : 1);
        BombPtclCreate(&at, nullptr, 15.0f);
        SparkCreate(48, here, nullptr);
        EnemyDebrisScatter(16, &at, angles);
        SeRequestAt(0x4019, here, nullptr, 0, 90);
        if (kind == 3) SeRequestAt(0x401B, here, nullptr, 0, 10);
        if (!TwoPlayerMode) VibRequest(0, 0, 7, 3);
    }
    // The bomb itself disappears at once; only the column still draws something.
    task->display = w->mode == EnemyBombColumn ? EnemyBombColumnDisplay : nullptr;
}

// True when the bomb started its explosion on a contact.
bool EnemyBombContact(Task* task, EnemyWork* e) {
    TaskWork* w = task->work;
    // Kinds 1 and 3 react to a wider contact mask of their own, the other kinds to a single flag
    // bit.
    const bool impact = w->subMode == 1 || w->subMode == 3;
    if (w->flags & (impact ? EnemyShotContact : 0x4)) {
        EnemyBombExplode(task, e);
        return true;
    }
    // A bomb marked as held also goes off when the last thing it touched is of kind 2 or 3. The
    // mode is then forced to the plain blast, so no column follows.
    if ((w->flags & EnemyBombHeldFlag) && (w->flags & 0x8) && w->collision && w->collision->lastOther) {
        const int kind = w->collision->lastOther->kind;
        if (kind == 2 || kind == 3) {
            EnemyBombExplode(task, e);
            w->mode = EnemyBombExploding;
            return true;
        }
    }
    return false;
}

void EnemyBombMove(TaskWork* w, EnemyWork* e) {
    if (!GameFreeze) {
        // Gravity of 0.06 per update is applied before the position moves. The second scratch slot
        // adds a push that counts once, as the slots are cleared below.
        e->velocity[1] += EnemyBombScratch(e, 1) - 0.06f;
        w->position.x += e->velocity[0];
        w->position.y += e->velocity[1];
        w->position.z += e->velocity[2];
        // An integer zero has the same bits as 0.0f, so reading the slot as a float gives no push.
        e->scratch[0] = e->scratch[1] = e->scratch[2] = 0;
    }
    // The probes run after the move, and also during a freeze, so they work on the current
    // position.
    EnemyLandProbe(w, e);
    EnemyHitCeiling(e, w);
    EnemyHitFloor(e, w);
    EnemyHitWall(e, w);
}

void EnemyBombFly(Task* task, EnemyWork* e) {
    TaskWork* w = task->work;
    // The timer starts at 0 and rises after each update, so contacts are ignored until it reaches
    // 21. The floor test below has no such delay for kinds 1 and 3.
    if (w->timer > 20 && EnemyBombContact(task, e)) return;
    EnemyBombMove(w, e);
    EnemySquashWobble(e, w);
    const bool floor = (e->flags & EW_ON_FLOOR) != 0;
    if (floor && (w->subMode == 1 || w->subMode == 3)) {
        EnemyBombExplode(task, e);
        return;
    }
    // Above 0.3 a landing squashes the bomb, at 0.1 or less it comes to rest, and in between it
    // just goes on bouncing.
    if (floor && std::fabs(e->velocity[1]) > 0.3f) e->squashSpeed = 0.4f;
    if (floor && std::fabs(e->velocity[1]) <= 0.1f) {
        w->mode = EnemyBombResting;
        w->timer = 0;
        // The id field becomes the fuse: the number of ticks left and also the length of each one.
        w->id = 15;
        task->display = EnemyBombBlinkDisplay;
    }
}

void EnemyBombRest(Task* task, EnemyWork* e) {
    TaskWork* w = task->work;
    if (EnemyBombContact(task, e)) return;
    const bool still = EnemyShotSpeed(e->velocity) < 0.05f && (e->flags & EW_ON_FLOOR);
    if (!still && !(w->flags & EnemyBombHeldFlag)) EnemyBombMove(w, e);
    // Each tick is shorter than the last. With id 15 the timer is seen from 1 to 16, which takes
    // 16 updates, and with id 1 it takes 2; together 16 + 15 + ... + 2 = 135 updates if nothing
    // holds or freezes the bomb.
    if (w->timer > w->id) {
        w->timer = 0;
        if (!GameFreeze) --w->id;
    }
    if (w->id == 0) {
        EnemyBombExplode(task, e);
        w->mode = EnemyBombExploding;
        task->display = nullptr;
    }
}

void EnemyBombBlast(Task* task) {
    TaskWork* w = task->work;
    const std::uint8_t mode = w->mode;
    if (!GameFreeze) {
        // The radius grows by 1 from 5, so the usual limit is reached after 20 updates; for kind 2
        // it takes 33 and stops at 38, just over the limit.
        const float most = (mode == EnemyBombExploding && w->subMode == 2) ? 37.5f : 25.0f;
        if (w->scale.x < most) {
            w->scale.x += 1.0f;
            CollisionShape* shapes = w->collision ? w->collision->shapes : nullptr;
            if (shapes) {
                // The shape must follow the radius, or the blast would go on hitting only at its
                // first size.
                shapes[1].a = w->scale.x;
                if (mode == EnemyBombColumn && w->collision->shapeCount > 3) shapes[3].a = w->scale.x;
            }
            w->rotation[1] += 0x100;
        } else {
            // With the radius full, this runs from 0 to below -1 in about twenty updates, during
            // which the blast can still hit. The changed mode then tells the executor to end the
            // task.
            w->scale.y -= 0.05f;
            if (w->scale.y < -1.0f) w->mode = EnemyBombDone;
        }
    }
    // The hit is passed on to the parent as well, so the enemy that made the bomb can see it in
    // its own flags.
    if (ColliGetPlayerHitTask(task)) {
        task->userData.word |= EnemyBombHitPlayer;
        if (task->parent && task->parent->work) task->parent->work->flags |= EnemyBombHitPlayer;
    }
}

} // namespace

// Both ring totals rise only once the task exists, so a failed creation leaves the counts right.
// The ring starts 10 below the given point and is turned level towards the nearest player.
Task* EnemyBombDropRing(const float* position) {
    Task* t = TaskCreateWithWork(2, "Tobitiri", Tobitiri, TaskWithWork | TaskWithAuxWork);
    if (!t) return nullptr;
    t->work->position = {position[0], position[1] - 10.0f, position[2]};
    const KwVector at = {position[0], position[1], position[2]};
    const int p = EnemyNearestLivePlayer(&at);
    if (const TaskWork* pw = PlayerTaskWorkAt(p)) {
        const float toward[3] = {pw->position.x - at.x, 0.0f, pw->position.z - at.z};
        t->work->rotation[1] = EnemyShotHeading(toward);
    }
    ++StageRingTotal;
    ++RestartRingTotal;
    return t;
}


KwTexList EnemyBombTexList = {EnemyBombTexNames, 3};

// A distance of 50 gives 0.65, and from about 92 on the limit of 1.2 holds.
float EnemyBombThrowSpeed(float distance) { return std::min(distance * 0.013f, 1.2f); }

float EnemyBombScaleFactor(const EnemyWork* e) {
    float f;
    std::memcpy(&f, &e->kindData[3], sizeof f);
    return f;
}

void EnemyBombTexLoad() {
    EnemyTexKeep(&EnemyBombTexKeeper, &EnemyBombTexList, "E_BOMTEX");
    ExplosionTexLoad();
}

// Returns null for a missing position, a kind outside 0 to 4 or a failed task. The result may also
// be a ring task instead of a bomb.
Task* EnemyBombCreate(Task* parent, const float* position, int kind, int mode) {
    if (!position || kind < 0 || kind > 4) return nullptr;
    // Kind 4 is a draw: 95 times in 100 it becomes a plain bomb, otherwise a ring. Only a held
    // ring stays kind 4 and goes on below, without collision or enemy work.
    if (kind == 4) {
        if (EnemyRandomUnit() < 0.95f)
            kind = 0;
        else if (mode != EnemyBombHold)
            return EnemyBombDropRing(position);
    }
    Task* task = EnemyShotTaskCreate(parent, EnemyBombExecutor, "EnemyBombExecutor");
    if (!task) return nullptr;
    TaskWork* w = task->work;
    w->subMode = static_cast<std::uint8_t>(kind);
    w->position = {position[0], position[1], position[2]};
    EnemyWork* e = nullptr;
    if (kind < 4) {
        const CollisionShape* table = kind == 2 ? EnemyBombShapesB : kind == 3 ? EnemyBombShapesC : EnemyBombShapesA;
        // The count has to match the chosen table, as only the table for kind 3 has a fourth
        // shape.
        ColliInit(task, table, kind == 3 ? 4 : 3, 3);
        if (w->collision) w->collision->flags &= static_cast<std::uint16_t>(~ColliRecTarget);
        ColliSetRadius(task, 40.0f);
        e = EnemyWorkInit(task);
        if (!e) return task;
        if (mode == EnemyBombThrow) {
            const KwVector at = {position[0], position[1], position[2]};
            // Used when no player is found; the heading then stays as it was.
            float forward = 1.2f;
            if (const TaskWork* pw = PlayerTaskWorkAt(EnemyNearestLivePlayer(&at))) {
                const float toward[3] = {pw->position.x - at.x, pw->position.y - at.y, pw->position.z - at.z};
                w->rotation[1] = EnemyShotHeading(toward);
                forward = EnemyBombThrowSpeed(EnemyShotSpeed(toward));
            }
            const KwVector local = {0.0f, 2.0f, forward};
            KwVector v;
            // The throw leaves along the heading's local z (forward and up).
            const float c = kwGetCosine(w->rotation[1]), s = kwGetSine(w->rotation[1]);
            // With local x at 0 this comes to sine times forward on x and cosine times forward on
            // z. For a quarter turn and a forward speed of 0.65 the velocity is 0.65, 2, 0.
            v = {c * local.x + s * local.z, local.y, c * local.z - s * local.x};
            e->velocity[0] = v.x;
            e->velocity[1] = v.y;
            e->velocity[2] = v.z;
        } else {
            SeRequestAt(0x4004, position, nullptr, 0, 0);
        }
    }
    if (kind == 0) ObjectSetHoldClass(w, 10);
    if (kind == 2) ObjectSetHoldClass(w, 12);
    w->flags &= static_cast<std::uint16_t>(~EnemyBombHeldFlag);
    w->timer = 0;
    task->userData.word = 0;
    // Only the tilts are random; the middle angle keeps the heading set by the throw.
    w->rotation[0] = static_cast<Angle>(EnemyBombAngleRandom());
    w->rotation[2] = static_cast<Angle>(EnemyBombAngleRandom());
    if (e) {
        EnemyBombSetScaleFactor(e, kind == 2 ? 0.5f : 1.0f);
        for (int k = 0; k < 3; ++k) {
            e->probeOffset[k] = 0.0f;
            e->home[k] = position[k];
        }
        // The big bomb gets larger probes so that its wider body stops at floors and walls at a
        // fitting distance.
        e->probeTop = kind == 2 ? 12.0f : 3.0f;
        e->wallRadius = kind == 2 ? 10.0f : 3.0f;
        e->probeBottom = kind == 2 ? -10.0f : -3.0f;
        e->wallBounce = 0.7f;
        e->floorBounce = 0.5f;
        e->floorFriction = 0.5f;
        e->bounceSpeed = 2.0f;
    }
    if (mode == EnemyBombHold) {
        // A held bomb starts with no size and swells to 1 by 0.1 per update in the executor.
        w->scale.x = w->scale.y = 0.0f;
        w->flags |= EnemyBombHeldFlag;
        w->mode = EnemyBombHeld;
    } else {
        w->scale.x = w->scale.y = 1.0f;
        w->mode = EnemyBombFlying;
    }
    if (kind < 4) {
        task->destructor = EnemyDestructor;
        task->display = (kind == 1 || kind == 3) ? EnemyBombImpactDisplay : EnemyBombDisplay;
    } else {
        task->display = EnemyBombRingDisplay;
    }
    EnemyBombTexLoad();
    // This has to come last, because the explosion replaces the mode and the display set above.
    if (mode == EnemyBombBlastNow && e) EnemyBombExplode(task, e);
    return task;
}

void EnemyBombExecutor(Task* task) {
    if (ObjectRangeCheckDefault(task)) return;
    if (task->parent && TaskIsDying(task->parent)) {
        // Handing exec to TaskFree lets the task go on its next run instead of freeing it in the
        // middle of this one.
        task->exec = TaskFree;
        return;
    }
    TaskWork* w = task->work;
    EnemyWork* e = EnemyWorkOf(task);
    // While held, the bomb only grows: it returns before the collision is registered and before
    // the timer moves.
    if (w->mode == EnemyBombHeld) {
        if (!(w->flags & EnemyBombHeldFlag)) {
            // A released ring has no flight of its own: it ends.
            if (!e) {
                task->exec = TaskFree;
                return;
            }
            // Whoever holds the bomb releases it by clearing the flag. This update still finishes
            // the growth step, and flight begins with the next one.
            w->mode = EnemyBombFlying;
        }
        if (e && w->subMode == 2) EnemyBombSetScaleFactor(e, StepFloatToward(EnemyBombScaleFactor(e), 2.0f, 0.2f));
        w->scale.x = StepFloatToward(w->scale.x, 1.0f, 0.1f);
        w->scale.y = StepFloatToward(w->scale.y, 1.0f, 0.1f);
        return;
    }
    if (!e) {
        task->exec = TaskFree;
        return;
    }
    // The mode from before the call is kept, so a blast that has just finished is noticed and the
    // task ended.
    const std::uint8_t was = w->mode;
    switch (was) {
    case EnemyBombFlying:
        EnemyBombFly(task, e);
        break;
    case EnemyBombResting:
        EnemyBombRest(task, e);
        break;
    case EnemyBombExploding:
    case EnemyBombColumn:
        EnemyBombBlast(task);
        if (w->mode != was) {
            task->exec = TaskFree;
            return;
        }
        break;
    default:
        task->exec = TaskFree;
        return;
    }
    if (w->subMode == 2 && !GameFreeze) {
        ++e->uvU;
        EnemyBombSetScaleFactor(e, StepFloatToward(EnemyBombScaleFactor(e), 2.0f, 0.2f));
        if (w->collision && w->collision->shapeCount > 2) {
            CollisionShape& core = w->collision->shapes[2];
            // Radius and height both need 20 steps from 0, 9 / 0.45 and 10 / 0.5, so they reach
            // full size together.
            core.a = StepFloatToward(core.a, 9.0f, 0.45f);
            core.b = StepFloatToward(core.b, 10.0f, 0.5f);
        }
    }
    // A bomb that is picked up again takes no part in collisions, and its fuse stands still until
    // the flag is cleared.
    if (!(w->flags & EnemyBombHeldFlag)) {
        ColliRegister(task);
        if (!GameFreeze) ++w->timer;
    }
}

namespace {

// The matrix is popped only if the push worked, and the light is set back either way.
void EnemyBombDraw(const TaskWork* w, KwModel* model, float factor, KwVector scale, bool lit) {
    if (lit) LightSelect(8);
    kwSetTextureList(&EnemyBombTexList);
    if (kwPushMatrixStack()) {
        kwTranslateMatrix(kwGetCurrentMatrix(), w->position.x, w->position.y, w->position.z);
        if (factor != 1.0f) kwScaleCurrentMatrix(factor, factor, factor);
        kwScaleCurrentMatrix(scale.x, scale.y, scale.z);
        kwDrawChunkModel(model);
        kwPopMatrixStack();
    }
    if (lit) LightSelect(LightObject);
}

} // namespace

// Depth uses scale.x again, so the bomb stays round seen from above while its height can change on
// its own.
void EnemyBombDisplay(Task* task) {
    const TaskWork* w = task->work;
    const EnemyWork* e = EnemyWorkOf(task);
    EnemyBombModels& m = EnemyBombModel();
    const bool big = w->subMode == 2;
    EnemyBombDraw(w, big ? &m.big.model : &m.bomb.model, big && e ? EnemyBombScaleFactor(e) : 1.0f,
                  {w->scale.x, w->scale.y, w->scale.x}, true);
}

void EnemyBombImpactDisplay(Task* task) {
    const TaskWork* w = task->work;
    EnemyBombDraw(w, &EnemyBombModel().impact.model, 1.0f, {w->scale.x, w->scale.y, w->scale.x}, true);
}

void EnemyBombBlinkDisplay(Task* task) {
    const TaskWork* w = task->work;
    const EnemyWork* e = EnemyWorkOf(task);
    EnemyBombModels& m = EnemyBombModel();
    const bool big = w->subMode == 2;
    // The flash covers only low timer values while the tick shrinks with id, from 16 updates at id
    // 15 to 6 at id 5, so the blinking quickens as the fuse runs down.
    const bool flash = w->timer < 3;
    // The control flags are global, so they are saved here and put back with the colour, or later
    // models would glow too.
    const std::uint32_t control = kwDrawControlFlags;
    if (flash) {
        // The first frames of every tick glow red.
        kwDrawControlFlags = (kwDrawControlFlags | 0x20u);
        SetConstantMaterialColor(1.0f, 2.0f, -2.0f, -2.0f);
    }
    KwModel* model = big ? &m.big.model : (w->subMode == 0 ? &m.bomb.model : &m.impact.model);
    EnemyBombDraw(w, model, big && e ? EnemyBombScaleFactor(e) : 1.0f, {1.0f, 1.0f, 1.0f}, false);
    if (flash) {
        SetConstantMaterialColor(0.0f, 0.0f, 0.0f, 0.0f);
        kwDrawControlFlags = control;
    }
}

void EnemyBombColumnDisplay(Task* task) {
    const TaskWork* w = task->work;
    if (!kwPushMatrixStack()) return;
    kwTranslateMatrix(kwGetCurrentMatrix(), w->position.x, w->position.y + 5.0f, w->position.z);
    // The width is the blast radius, so the column spreads as the blast grows while its height
    // stays the same.
    kwScaleCurrentMatrix(w->scale.x, 10.0f, w->scale.x);
    kwDrawChunkModel(&EnemyBombModel().column.model);
    kwPopMatrixStack();
}

void EnemyBombRingDisplay(Task* task) {
    const TaskWork* w = task->work;
    // The model is tested before the push, so leaving early never leaves a matrix on the stack.
    if (!RingModels[0] || !kwPushMatrixStack()) return;
    kwTranslateMatrix(kwGetCurrentMatrix(), w->position.x, w->position.y, w->position.z);
    kwScaleCurrentMatrix(w->scale.x, w->scale.y, w->scale.x);
    kwDrawGcModel(RingModels[0]);
    kwPopMatrixStack();
}
