// The OLVRAN trigger switch, bullets and bombs.
#include "src/Enemy/olvran/Olvran.h"

#include "graphics/kw/KwChunkDraw.h"
#include "graphics/kw/KwMatrix.h"
#include "graphics/kw/KwGcModel.h"
#include "graphics/kw/KwMisc.h"
#include "graphics/kw/KwObjectTree.h"
#include "src/Enemy/EnemyModels.h"
#include "src/Kwutil/KwLine3D.h"
#include "src/Kwutil/KwMotion.h"
#include "src/OBJECT/CharacterEffects.h"
#include "src/OBJECT/ObjectEffects.h"
#include "src/c_colli/Collision.h"
#include "src/land/Land.h"
#include "src/misc/GameGlobals.h"
#include "src/misc/Misc.h"
#include "src/player/Player.h"
#include "src/score/Score.h"
#include "src/sound/SeSlot.h"

#include <cmath>
#include <cstring>

namespace {
KwTexName OlvranTexNames[3] = {{"olvran_body", 0, nullptr}, {"olvran_wing", 0, nullptr}, {"olvran_bomb", 0, nullptr}};
} // namespace

KwTexList OlvranTexList = {OlvranTexNames, 3};
Task* OlvranTexKeeper = nullptr;
// The index is the explosion kind, so slot 1 counts bombs that went off when struck and slot 0
// counts those that went off by themselves after landing.
int OlvranBombExplosions[2] = {0, 0};

namespace {

// OlvranSwitchExec picks one of the two by the placement's kind bit and then overwrites the unit
// sizes with the placement's scale.
const CollisionShape OlvranSwitchShapes[2] = {
    {0x00, ColliFormSlope, 0xF0, 0x04, 0x382000u, {0.0f, 0.0f, 0.0f}, 1.0f, 1.0f, 1.0f, 0, 0, 0, 0},
    {0x00, ColliFormSphere, 0xF0, 0x04, 0x382000u, {0.0f, 0.0f, 0.0f}, 1.0f, 0.0f, 0.0f, 0, 0, 0, 0},
};
const CollisionShape OlvranBulletShapes[1] = {
    {0x0D, ColliFormSphere, 0x00, 0xE1, 0x888400u, {0.0f, 0.0f, 0.0f}, 2.0f, 0.0f, 0.0f, 0, 0, 0, 0},
};
// The first shape is the bomb itself and the second its blast. OlvranBombGoOff swaps one for the
// other, so the indices 0 and 1 used there depend on this order.
const CollisionShape OlvranBombShapes[2] = {
    {0x0D, ColliFormCapsule, 0x70, 0xE1, 0x2200u, {0.0f, 0.0f, 0.0f}, 4.0f, 4.0f, 0.0f, 0, 0, 0, 0},
    {0x0D, ColliFormSphere, 0x70, 0xE2, 0x8010u, {0.0f, 0.0f, 0.0f}, 5.0f, 0.0f, 0.0f, 0, 0, 0, 0},
};

// The hurt flag and the further contact bit of a TaskWork.
constexpr std::uint16_t OlvranStruck = 0x4 | 0x8;

struct OlvranBombModels {
    EnemyChunkModel body, fin;
    KwObject root{}, finNode{};
};

// The model is built on first use, and a filled vertex list marks it as done. The nodes point into
// the same static object, so the tree stays valid for later draws.
OlvranBombModels& OlvranBombModel() {
    static OlvranBombModels m;
    if (m.body.model.vertexList) return m;
    EnemyBoxModelBuild(m.body, {1.5f, 1.5f, 4.0f});
    EnemyBoxModelBuild(m.fin, {2.5f, 0.2f, 1.0f});
    m.root.model = &m.body.model;
    m.root.scale = {1.0f, 1.0f, 1.0f};
    m.root.child = &m.finNode;
    m.finNode.model = &m.fin.model;
    m.finNode.scale = {1.0f, 1.0f, 1.0f};
    m.finNode.position = {0.0f, 0.0f, -4.0f};
    return m;
}

// A weapon task: the ship's child, or a level-3 task of its own with a TaskWork.
Task* OlvranWeaponTask(Task* parent, TaskFunc exec, const char* name) {
    // A weapon with a parent counts as the ship's child, and OlvranExec keeps a defeated ship's
    // task until it has no children left.
    Task* t = parent ? TaskCreateChild(TaskWithWork, exec, parent) : TaskCreate(3, exec, name);
    if (!t) return nullptr;
    // The callers write to the work straight away, so a task that came without one gets it here.
    // If that fails the task is freed, and the caller sees the same null as for a failed creation.
    if (!t->work) t->work = TaskAllocData1();
    if (!t->work) {
        TaskFree(t);
        return nullptr;
    }
    t->name = name;
    return t;
}

void OlvranRecordUntarget(TaskWork* w) {
    if (w->collision) w->collision->flags &= static_cast<std::uint16_t>(~ColliRecTarget);
}

float OlvranLength(const float* v) { return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]); }

// The argument is 0 for a bomb that was struck and 1 for one that went off after landing. The
// explosion kind is the reverse of it.
void OlvranBombExplode(Task* task, int a) {
    TaskWork* w = task->work;
    const KwVector at = {w->position.x, w->position.y, w->position.z};
    const int kind = a == 0 ? 1 : 0;
    ExplosionCreate(&at, kind);
    ++OlvranBombExplosions[kind];
    const KwVector still = {0.0f, 0.0f, 0.0f};
    BombPtclCreate(&at, &still, 15.0f);
    const float here[3] = {at.x, at.y, at.z};
    SeRequestAt(0x4019, here, nullptr, 0, 70);
    const TaskWork* p0 = PlayerTaskWorkAt(0);
    // Only the pad shake depends on the player. The explosion, its particles and the sound are
    // already under way when a two-player game or a missing first player ends the function here.
    if (TwoPlayerMode || !p0) return;
    const float dx = p0->position.x - at.x, dy = p0->position.y - at.y, dz = p0->position.z - at.z;
    const float d = std::sqrt(dx * dx + dy * dy + dz * dz);
    // The nearer the blast, the harder and faster the pad shakes.
    struct Shake {
        float beyond;
        int frequency, power;
    };
    // The list must run from far to near, because the first distance exceeded wins. At 250 units
    // the 400 and 300 entries fail and the 200 entry gives frequency 40 and power 4. At 100 units
    // or less no entry matches and the starting values 18 and 7 stand.
    constexpr Shake shakes[] = {{400.0f, 50, 1}, {300.0f, 50, 2}, {200.0f, 40, 4}, {100.0f, 25, 5}};
    int frequency = 18, power = 7;
    for (const Shake& s : shakes) {
        if (d > s.beyond) {
            frequency = s.frequency;
            power = s.power;
            break;
        }
    }
    VibRequest(0, 0, frequency, power);
}

// The blast starts and the explosion goes off: once per bomb.
void OlvranBombGoOff(Task* task, int a) {
    TaskWork* w = task->work;
    // From here on the scale no longer holds a size for the model: x is the blast radius, starting
    // at the blast shape's own 5, and y is a countdown that OlvranBombBlast runs once the radius
    // is full.
    w->scale.x = 5.0f;
    w->scale.y = 0.0f;
    ColliShapeEnable(task, 1);
    ColliShapeDisable(task, 0);
    OlvranBombExplode(task, a);
    w->mode = OlvranBombBlasting;
}

void OlvranBombFall(Task* task, EnemyWork* e) {
    TaskWork* w = task->work;
    // Strikes are ignored while the timer is 20 or less, which gives a bomb time to get clear of
    // the place it was dropped from.
    if (w->timer > 20 && (w->flags & OlvranStruck)) {
        // Struck in flight: it bursts where it is, and no landing follows.
        OlvranBombGoOff(task, 0);
        return;
    }
    if (!GameFreeze) {
        w->position.x += e->velocity[0];
        w->position.y += e->velocity[1];
        w->position.z += e->velocity[2];
    }
    const float dx = e->target[0] - w->position.x, dy = e->target[1] - w->position.y, dz = e->target[2] - w->position.z;
    // The limit is 7 squared, and 7 is the distance flown per step, so a bomb can't jump over its
    // target. From 20 units away it goes to 13 and then to 6, and 36 is below 49, so it lands.
    // Landing depends on the target point alone; the ground is not tested.
    if (dx * dx + dy * dy + dz * dz < 49.0f) {
        w->position = {e->target[0], e->target[1], e->target[2]};
        w->mode = OlvranBombLanded;
        // OlvranBombDisplay reads the timer as time since landing, so the flight time must not
        // carry over.
        w->timer = 0;
        w->id = 0;
    }
}

void OlvranBombBlast(Task* task) {
    TaskWork* w = task->work;
    if (GameFreeze) return;
    // The radius grows from 5 to 25 in 20 steps, then y sinks from 0 to below -1 in about 20 more.
    // The blast shape keeps its full size through that second part.
    if (w->scale.x < 25.0f) {
        w->scale.x += 1.0f;
        // The collision radius grows together with scale.x; changing one step size without the
        // other would part the two.
        if (w->collision && w->collision->shapeCount > 1) w->collision->shapes[1].a += 1.0f;
    } else {
        w->scale.y -= 0.05f;
        if (w->scale.y < -1.0f) w->mode = OlvranBombFinished;
    }
    w->rotation[1] += 256;
}

void OlvranBombDraw(const TaskWork* w) {
    kwSetTextureList(&OlvranTexList);
    // Nothing was pushed when this fails, so the function must leave without reaching the pop.
    if (!kwPushMatrixStack()) return;
    KwMatrix* mx = kwGetCurrentMatrix();
    kwTranslateMatrix(mx, w->position.x, w->position.y, w->position.z);
    if (w->rotation[1]) kwRotateMatrixY(mx, w->rotation[1]);
    if (w->rotation[0]) kwRotateMatrixX(mx, w->rotation[0]);
    kwWalkObjectTree(&OlvranBombModel().root, kwDrawChunkModelCallback);
    kwPopMatrixStack();
}

// A bullet's rotation holds no angles. Its three slots carry the raw float bits of the front end
// of the streak, copied whole so that no conversion to integer spoils them. Read them back only
// through OlvranBulletFront.
void OlvranBulletSetFront(TaskWork* w, const KwVector& f) {
    std::memcpy(&w->rotation[0], &f.x, sizeof f.x);
    std::memcpy(&w->rotation[1], &f.y, sizeof f.y);
    std::memcpy(&w->rotation[2], &f.z, sizeof f.z);
}

} // namespace

void OlvranTexLoad() { EnemyTexKeep(&OlvranTexKeeper, &OlvranTexList, "E_OLVTEX"); }

// ---- The switch ------------------------------------------------------------------------------

void OlvranSwitchExec(Task* task) {
    if (ObjectRangeCheckDefault(task)) return;
    TaskWork* w = task->work;
    if (!w) return;
    // The placement packs settings into its angles: bit 0 of the first picks slope or sphere, and
    // the low four bits of the second are the trigger number. They must be read before the lines
    // below clear them. A second angle of 0x4003 gives trigger 3 and leaves 0x4000.
    const int kind = w->rotation[0] & 1;
    w->subMode = static_cast<std::uint8_t>(kind);
    w->id = static_cast<std::uint8_t>(w->rotation[1] & 0xF);
    w->rotation[0] = 0;
    w->rotation[1] &= ~0xFF;
    w->rotation[2] &= ~0xFF;
    ColliInit(task, &OlvranSwitchShapes[kind], 1, 4);
    if (w->collision && w->collision->shapeCount > 0) {
        CollisionShape& s = w->collision->shapes[0];
        s.a = w->scale.x;
        s.b = w->scale.y;
        s.c = w->scale.z;
        if (kind == 0) s.angZ = w->rotation[2];
    }
    // The radius has to be worked out after the shape took its sizes from the scale, or it would
    // fit the unit shape of the table.
    ColliCalcRadius(task);
    task->exec = OlvranSwitchStep;
    task->display = EmptyFunc;
    task->destructor = EmptyFunc;
    // A switch placed again arms its trigger afresh.
    OlvranTriggerMask = static_cast<std::uint16_t>(OlvranTriggerMask & ~(1u << w->id));
}

void OlvranSwitchStep(Task* task) {
    if (ObjectRangeCheckDefault(task)) return;
    TaskWork* w = task->work;
    if (!w) return;
    // During a freeze no touch is looked for, so the switch can't fire then, but it still
    // registers its collision below.
    Task* toucher = GameFreeze ? nullptr : ColliGetPlayerHitTask(task);
    if (toucher && PlayerIndexOfTask(toucher) != -1) {
        // The switch and the ships share only this mask. Trigger 3 sets bit 0x8, and each waiting
        // ship whose id is 3 starts when OlvranExec next tests that bit.
        OlvranTriggerMask = static_cast<std::uint16_t>(OlvranTriggerMask | (1u << (w->id & 0xF)));
        ObjectDeletePermanent(task);
        return;
    }
    ColliRegister(task);
}

// ---- Bullets ---------------------------------------------------------------------------------

KwVector OlvranBulletFront(const TaskWork* w) {
    KwVector f;
    std::memcpy(&f.x, &w->rotation[0], sizeof f.x);
    std::memcpy(&f.y, &w->rotation[1], sizeof f.y);
    std::memcpy(&f.z, &w->rotation[2], sizeof f.z);
    return f;
}

void OlvranBulletCreate(Task* parent, const float* muzzle, const float* velocity) {
    if (!muzzle || !velocity) return;
    Task* task = OlvranWeaponTask(parent, EnemyOlvranBulletExecutor, "EnemyOlvranBulletExecutor");
    if (!task) return;
    TaskWork* w = task->work;
    w->position = {muzzle[0], muzzle[1], muzzle[2]};
    // A bullet isn't drawn from a model, so its scale is free to hold the velocity per step.
    w->scale = {velocity[0], velocity[1], velocity[2]};
    ColliInit(task, OlvranBulletShapes, 1, 3);
    OlvranRecordUntarget(w);
    EnemyWork* e = EnemyWorkInit(task);
    if (!e) return;
    // The reach is one step of travel plus the shape's radius of 2, so a bullet with a speed of 5
    // gets 7.
    ColliSetRadius(task, OlvranLength(velocity) + 2.0f);
    const Angle pitch = EnemyShotPitch(velocity), heading = EnemyShotHeading(velocity);
    KwMatrix m = kwIdentityMatrix();
    kwTranslateMatrix(&m, muzzle[0], muzzle[1], muzzle[2]);
    kwRotateMatrixY(&m, heading);
    kwRotateMatrixX(&m, pitch);
    // The streak is 4 units long and centred on the muzzle. Both ends are set out along z and
    // turned to the flight direction by the matrix.
    const KwVector ahead = {0.0f, 0.0f, 2.0f}, behind = {0.0f, 0.0f, -2.0f};
    KwVector front, rear;
    kwTransformPoint(&m, &front, &ahead, 0);
    kwTransformPoint(&m, &rear, &behind, 0);
    OlvranBulletSetFront(w, front);
    // From now on the position is the rear end of the streak and no longer the muzzle.
    w->position = {rear.x, rear.y, rear.z};
    e->bounceSpeed = 2.0f;
    task->display = OlvranBulletDisplay;
    task->destructor = EmptyFunc;
    const KwVector at = {muzzle[0], muzzle[1], muzzle[2]};
    const KwVector dir = {velocity[0], velocity[1], velocity[2]};
    GunfireCreate(&at, &dir);
}

void EnemyOlvranBulletExecutor(Task* task) {
    if (ObjectRangeCheck(task, 1000000.0f)) return;
    TaskWork* w = task->work;
    if (!w) return;
    // A bullet that struck something in the last step was still moved and drawn once more. Now it
    // hands itself to TaskFree.
    if (w->mode != OlvranBulletFlying) {
        task->exec = TaskFree;
        return;
    }
    // Either sign is enough: the hit bits in the task's flags, or a record that collision has
    // marked as moved.
    const bool contact = (w->flags & OlvranStruck) || (w->collision && (w->collision->flags & ColliRecMoved));
    if (contact) {
        w->mode = OlvranBulletSpent;
        // With its shape off, a spent bullet can't strike a second time in the step it has left.
        ColliShapeDisable(task, 0);
        const float at[3] = {w->position.x, w->position.y, w->position.z};
        SeRequestAt(0x4022, at, nullptr, 0, 0);
    }
    KwVector front = OlvranBulletFront(w);
    front = {front.x + w->scale.x, front.y + w->scale.y, front.z + w->scale.z};
    OlvranBulletSetFront(w, front);
    // Both ends move by the same amount, which keeps the streak's length and direction.
    w->position.x += w->scale.x;
    w->position.y += w->scale.y;
    w->position.z += w->scale.z;
    // No collision during its first five steps.
    const std::uint16_t before = w->timer++;
    if (before > 4) ColliRegister(task);
}

void OlvranBulletDisplay(Task* task) {
    const TaskWork* w = task->work;
    if (!w) return;
    const KwVector points[2] = {OlvranBulletFront(w), {w->position.x, w->position.y, w->position.z}};
    const std::uint32_t yellow[2] = {0xFFFFFF00u, 0xFFFFFF00u};
    AddLine3DPoint(points, yellow, 0);
}

// ---- Bombs -------------------------------------------------------------------------------------

KwVector OlvranBombAimPoint(const KwVector& start, const KwVector& target, float spread, int drop) {
    KwVector t = target;
    // The middle drop aims at the target itself; drop 0 falls short of it and the remaining one
    // goes beyond.
    if (drop == 1) return t;
    float ux = target.x - start.x, uz = target.z - start.z;
    const float len = std::sqrt(ux * ux + uz * uz);
    if (!(len > 0.0f)) return t;  // straight above: no approach line to spread along
    ux /= len;
    uz /= len;
    // The shift runs along the level line from start to target, and the height stays the target's.
    // With the start at x 0, the target at x 100 and a spread of 40, drop 0 aims at x 70 and drop
    // 2 at x 130.
    const float k = (drop == 0 ? -0.75f : 0.75f) * spread;
    t.x += k * ux;
    t.z += k * uz;
    return t;
}

void OlvranBombCreate(Task* parent, const float* start, const float* target, float spread, int drop) {
    if (!start || !target) return;
    Task* task = OlvranWeaponTask(parent, EnemyOlvranBombExecutor, "EnemyOlvranBombExecutor");
    if (!task) return;
    TaskWork* w = task->work;
    w->position = {start[0], start[1], start[2]};
    const KwVector t = OlvranBombAimPoint({start[0], start[1], start[2]}, {target[0], target[1], target[2]}, spread, drop);
    ColliInit(task, OlvranBombShapes, 2, 3);
    OlvranRecordUntarget(w);
    // This is set for the blast and not for the falling bomb: it has to enclose a radius that
    // grows to 25, and OlvranBombBlast doesn't work it out again.
    ColliSetRadius(task, 40.0f);
    EnemyWork* e = EnemyWorkInit(task);
    if (!e) return;
    e->shadeSize = 2.0f;
    e->shadeAspect = 1.0f;
    e->target[0] = t.x;
    e->target[1] = t.y;
    e->target[2] = t.z;
    const float d[3] = {t.x - start[0], t.y - start[1], t.z - start[2]};
    const float len = OlvranLength(d);
    // The flight is a straight line at 7 units per step, with no gravity. An offset of (30, -40,
    // 0) is 50 long and gives (4.2, -5.6, 0). A start equal to the target gives no velocity, and
    // the bomb lands on its first step.
    for (int i = 0; i < 3; ++i) e->velocity[i] = len > 0.0f ? d[i] / len * 7.0f : 0.0f;
    w->rotation[1] = EnemyShotHeading(e->velocity);
    w->rotation[0] = EnemyShotPitch(e->velocity);
    w->scale = {1.0f, 1.0f, 1.0f};
    w->timer = 0;
    e->turnStep = 224;
    e->targetAngle = w->rotation[1];
    e->bounceSpeed = 2.0f;
    for (int i = 0; i < 3; ++i) e->home[i] = start[i];
    task->destructor = EnemyDestructor;
    task->display = OlvranBombDisplayFall;
    OlvranTexLoad();
    ExplosionTexLoad();
}

void EnemyOlvranBombExecutor(Task* task) {
    // Only a bomb without a parent is removed by range. One dropped by a ship lives until it has
    // gone off, and the ship's task waits for it.
    if (!task->parent && ObjectRangeCheckDefault(task)) return;
    TaskWork* w = task->work;
    EnemyWork* e = EnemyWorkOf(task);
    if (!w || !e) {
        task->exec = TaskFree;
        return;
    }
    switch (w->mode) {
    case OlvranBombFalling:
        OlvranBombFall(task, e);
        // OlvranBombFall changes only the mode, so the display is switched here to match, within
        // the same step.
        if (w->mode == OlvranBombLanded) task->display = OlvranBombDisplay;
        if (w->mode == OlvranBombBlasting) task->display = EmptyFunc;
        break;
    case OlvranBombLanded:
        // Struck on the ground, or its fuse: either way it goes off once.
        OlvranBombGoOff(task, (w->flags & OlvranStruck) ? 0 : 1);
        task->display = EmptyFunc;
        break;
    default:
        OlvranBombBlast(task);
        // The blast is over. Returning here keeps the finished bomb from registering its collision
        // again.
        if (w->mode != OlvranBombBlasting) {
            task->exec = TaskFree;
            return;
        }
        break;
    }
    ColliRegister(task);
    if (!GameFreeze) ++w->timer;
}

void OlvranBombDisplayFall(Task* task) {
    const TaskWork* w = task->work;
    if (!w) return;
    LightSelect(8);
    OlvranBombDraw(w);
    LightSelect(LightObject);
}

void OlvranBombDisplay(Task* task) {
    const TaskWork* w = task->work;
    if (!w) return;
    if (w->timer > 2) {
        OlvranBombDraw(w);
        return;
    }
    // Its first steps on the ground: a red flash.
    const std::uint32_t control = kwDrawControlFlags;
    // The caller's flags were saved above and go back after the draw, and the constant colour is
    // set to zero again, so that the flash doesn't tint whatever is drawn next.
    kwDrawControlFlags = (kwDrawControlFlags & ~0x204u) | 0x810u | kKwDrawAddColour;
    SetConstantMaterialColor(1.0f, 2.0f, -2.0f, -2.0f);
    OlvranBombDraw(w);
    SetConstantMaterialColor(0.0f, 0.0f, 0.0f, 0.0f);
    kwDrawControlFlags = control;
}
