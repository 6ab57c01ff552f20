// The ORPEL pods: mines that ride on the core, fly out when it launches
// them, float, home in on the nearest player and blow up.
#include "src/Enemy/orpel/Orpel.h"

#include "graphics/kw/KwChunkDraw.h"
#include "graphics/kw/KwMatrix.h"
#include "src/Enemy/EnemyModels.h"
#include "src/Enemy/Spark/EnemySpark.h"
#include "src/OBJECT/ObjectEffects.h"
#include "src/c_colli/Collision.h"
#include "src/land/Land.h"
#include "src/player/Player.h"
#include "src/sound/SeSlot.h"
#include "src/score/Score.h"

#include <cmath>
#include <cstdint>

namespace {

// Runs the pods as child tasks of a core, from riding on its mounts to a fading blast. A pod frees
// itself when its core is gone or defeated; otherwise it steps its mode until damage, a touched
// surface or a timeout sets off one of two blasts. Pods and core talk through the core's work: a
// pod reads the core's mode to know when to leave, and sets flags there to report that it has
// flown or to bring the core down. Until it blows up, a pod's scale holds its mount offset;
// afterwards it holds the blast's size and fade.
struct OrpelPodMount {
    KwVector offset;
    Angle roll;
};
// A kind uses the first 3, 6 or 9 rows, so their order matters: the rows of the front mounts must
// come before those further back.
constexpr OrpelPodMount OrpelPodMounts[9] = {
    {{-16.1f, -13.9f, 0.0f}, 16384},  {{-16.1f, 6.95f, 12.04f}, 60075}, {{-16.1f, 6.95f, -12.04f}, 38229},
    {{-16.1f, 13.9f, 0.0f}, 49152},   {{-16.1f, -6.95f, 12.04f}, 27307}, {{-16.1f, -6.95f, -12.04f}, 5461},
    {{-33.1f, -12.1f, 0.0f}, 16384},  {{-33.1f, 0.05f, 12.04f}, 16384},  {{-33.1f, -0.05f, -12.04f}, 16384},
};

// Shape 0 the body; shape 1 the blast, off until the pod explodes.
const CollisionShape OrpelPodShapes[2] = {
    {0, ColliFormSphere, 0x07, 0x21, 0x8400u, {0.0f, 0.0f, 0.0f}, 4.0f, 0.0f, 0.0f, 0, 0, 0, 0},
    {19, ColliFormSphere, 0x70, 0xE2, 0x8010u, {0.0f, 0.0f, 0.0f}, 5.0f, 0.0f, 0.0f, 0, 0, 0, 0},
};

// The first two limits count from the release on one timer: the pod moves out until 70, then
// floats in place until past 180. The homing limit starts from zero again.
constexpr int OrpelPodFlyOutSteps = 70;
constexpr int OrpelPodFloatSteps = 180;
constexpr int OrpelPodHomingSteps = 300;
constexpr float OrpelPodChainRange = 30.0f;
constexpr int OrpelPodChainSteps = 15;

std::uint8_t OrpelPodSoundTurn = 0;

EnemyChunkModel& OrpelPodModel() {
    static EnemyChunkModel m;
    if (!m.model.vertexList) EnemyBallModelBuild(m, 4.0f, 4, 6, true);
    return m;
}

// The pod's skin crawls around it as it flies.
const OrpelUvScroll& OrpelPodSkin() {
    static OrpelUvScroll s;
    if (s.keys.empty()) OrpelUvScrollBuild(s, &OrpelPodModel().model, 3, 1, 1);
    return s;
}

// The step functions use the result unchecked; OrpelPodExec makes sure of a core before it calls
// them.
TaskWork* OrpelPodCore(Task* pod) { return pod->parent ? pod->parent->work : nullptr; }

KwVector OrpelPodAt(const TaskWork* w) { return {w->position.x, w->position.y, w->position.z}; }

void OrpelPodSound(Task* pod, int id, int frames) {
    if (const TaskWork* core = OrpelPodCore(pod)) SeRequestIfIdle(id, OrpelPodSoundOwner(core), frames);
}

void OrpelPodBang(Task* pod) {
    const TaskWork* core = OrpelPodCore(pod);
    if (!core) return;
    const float at[3] = {pod->work->position.x, pod->work->position.y, pod->work->position.z};
    SeRequestAtOrMove(0x4019, at, OrpelPodSoundOwner(core), 110, 120);
}

// The surface test: the core's patrol box when it has one, else the land.
void OrpelPodSurface(Task* pod, EnemyWork* e) {
    const OrpelPatrol* box = OrpelPatrolOf(pod->parent);
    OrpelBoxSurface(pod->work, e, box, box && box->box);
}

// Whether a sibling pod blew up big near here within its first steps: then
// this one only adds a flash.
bool OrpelPodChained(Task* pod) {
    Task* head = pod->parent ? pod->parent->child : nullptr;
    const TaskVector& p = pod->work->position;
    // The siblings form a ring, so the walk ends when next comes back to the head.
    for (Task* t = head; t; t = t->next == head ? nullptr : t->next) {
        if (t == pod || t->exec != OrpelPodExec || !t->work) continue;
        const TaskWork* o = t->work;
        // A subMode of 0 or 1 marks a full explosion. A pod that only flashed has 8 or 9, so it
        // can't quiet further pods in turn.
        if (o->mode != OrpelPodBlastLarge || o->timer >= OrpelPodChainSteps || o->subMode > 1) continue;
        const float dx = o->position.x - p.x, dy = o->position.y - p.y, dz = o->position.z - p.z;
        if (dx * dx + dy * dy + dz * dz < OrpelPodChainRange * OrpelPodChainRange) return true;
    }
    return false;
}

// Replaces the mount index in subMode with the explosion's number, which OrpelPodChained later
// reads on the other pods. A chained pod stops after the flash, without sparks, sound or
// particles.
void OrpelPodExplode(Task* pod, bool grounded) {
    TaskWork* w = pod->work;
    const KwVector at = OrpelPodAt(w);
    if (OrpelPodChained(pod)) {
        w->subMode = grounded ? 8 : 9;
        ExplosionCreate(&at, w->subMode);
        return;
    }
    w->subMode = grounded ? 0 : 1;
    ExplosionCreate(&at, w->subMode);
    const float p[3] = {at.x, at.y, at.z};
    SparkCreate(20, p, nullptr);
    OrpelPodBang(pod);
    const KwVector still = {0.0f, 0.0f, 0.0f};
    BombPtclCreate(&at, &still, 15.0f);
}

bool OrpelPodTouched(const EnemyWork* e) { return (e->flags & (EW_HIT_CEILING | EW_ON_FLOOR | EW_HIT_WALL)) != 0; }

// Blows up where it is: grounded when it lies on the floor.
void OrpelPodBlowUp(Task* pod, EnemyWork* e) {
    TaskWork* w = pod->work;
    OrpelBlastStart(pod);
    OrpelPodExplode(pod, (e->flags & EW_ON_FLOOR) != 0);
    w->mode = OrpelPodBlastLarge;
    w->timer = 0;
}

// The damage check of modes 0..2: true when the pod blew up.
bool OrpelPodDamage(Task* pod, EnemyWork* e) {
    TaskWork* w = pod->work;
    ColliHitCursorReset();
    const CollisionHit* kind1 = ColliFindKind1Hit(pod);
    ColliHitCursorReset();
    const bool ownBlast = kind1 && kind1->other && kind1->other->work && kind1->other->work->objectClass == 6;
    // Only a pod still on its mount ignores a class 6 hit with no player behind it; one that has
    // been released can be set off by it.
    if (w->mode == OrpelPodAttached && ownBlast && e->attackerPlayer == -1) {
        w->flags &= static_cast<std::uint16_t>(~0x4);
        e->flags &= static_cast<std::uint16_t>(~EW_DAMAGED);
        return false;
    }
    const CollisionHit* playerHit = ColliFindPlayerHit(pod);
    ColliHitCursorReset();
    // A player touching the pod sets it off even when EnemyCheckDamage finds nothing.
    const bool steppedOn = playerHit && PlayerIndexOfTask(playerHit->other) >= 0;
    if (!EnemyCheckDamage(w, e) && !steppedOn) return false;
    OrpelBlastStart(pod);
    ColliHitCursorReset();
    const bool enemyHit = ColliFindEnemyHit(pod) != nullptr;
    ColliHitCursorReset();
    // The large blast needs flag 0x4 and no holder, enemy hit, player hit or kind 1 hit; any of
    // those gives the small one.
    if (!e->holder && !enemyHit && (w->flags & 0x4) && !playerHit && !kind1) {
        // Reached by another blast: a full explosion of its own.
        OrpelPodExplode(pod, false);
        w->mode = OrpelPodBlastLarge;
    } else {
        const KwVector at = OrpelPodAt(w);
        ExplosionCreate(&at, 5);
        const float p[3] = {at.x, at.y, at.z};
        SparkCreate(8, p, nullptr);
        OrpelPodBang(pod);
        w->mode = OrpelPodBlastSmall;
    }
    w->timer = 0;
    // Unlinked last, because the choice of blast above depends on the holder.
    if (e->holder) EnemyHolderUnlink(e);
    return true;
}

// Works the position out from the mount offset and the core's present frame each time, so a riding
// pod gathers no error as the core moves and turns.
void OrpelPodFollow(Task* pod) {
    TaskWork* w = pod->work;
    const TaskWork* core = OrpelPodCore(pod);
    const KwVector offset = {w->scale.x, w->scale.y, w->scale.z};
    KwVector at;
    OrpelBodyPoint(core, &offset, &at);
    w->position = {at.x, at.y, at.z};
    w->rotation[1] = core->rotation[1];
}

void OrpelPodAttachedStep(Task* pod, EnemyWork* e) {
    TaskWork* w = pod->work;
    TaskWork* core = OrpelPodCore(pod);
    if (OrpelPodDamage(pod, e)) {
        // An attached pod takes its core with it.
        core->flags |= OrpelDefeatedFlag;
        return;
    }
    OrpelPodFollow(pod);
    // The laser kind also goes through launch mode for its volleys, so its pods have to ignore it
    // and stay on.
    if (core->mode == OrpelLaunch && core->subMode != OrpelLaserKind) {
        w->timer = 0;
        w->mode = OrpelPodFlyingOut;
        OrpelPodSound(pod, 0x4012, 110);
    }
}

void OrpelPodFlyOutStep(Task* pod, EnemyWork* e) {
    TaskWork* w = pod->work;
    TaskWork* core = OrpelPodCore(pod);
    if (OrpelPodDamage(pod, e)) return;
    if (w->timer < OrpelPodFlyOutSteps && !GameFreeze) {
        // Each step adds a hundredth of the mount offset in the core's frame, so the pod ends up
        // about 0.7 of its offset further out: close to 9.7 units for a mount 13.9 from the axis.
        const KwVector step = {w->scale.x * 0.01f, w->scale.y * 0.01f, w->scale.z * 0.01f};
        KwVector d;
        OrpelBodyDirection(core, &step, &d);
        w->position.x += d.x;
        w->position.y += d.y;
        w->position.z += d.z;
    }
    OrpelPodSurface(pod, e);
    if (OrpelPodTouched(e)) {
        OrpelPodBlowUp(pod, e);
        return;
    }
    if (w->timer > OrpelPodFloatSteps) {
        w->mode = OrpelPodHoming;
        w->timer = 0;
        // Lets the core leave launch mode and go back to watching.
        core->flags |= OrpelPodFlown;
        OrpelPodSound(pod, 0x4013, 120);
    }
}

void OrpelPodHomingStep(Task* pod, EnemyWork* e) {
    TaskWork* w = pod->work;
    if (OrpelPodDamage(pod, e)) return;
    if (!GameFreeze) {
        KwVector v;
        HomingBombSteer(w, &v);
        e->velocity[0] = v.x;
        e->velocity[1] = v.y;
        e->velocity[2] = v.z;
        w->position.x += v.x;
        w->position.y += v.y;
        w->position.z += v.z;
    }
    OrpelPodSurface(pod, e);
    // A pod that catches nobody still blows up once its homing timer passes 300.
    if (OrpelPodTouched(e) || w->timer > OrpelPodHomingSteps) OrpelPodBlowUp(pod, e);
}

// The blast grows to `radius` by `step`, then fades by 0.05 until below -1.
void OrpelPodSetUp(Task* pod, int index) {
    TaskWork* w = pod->work;
    // index must be 0 to 8, which the counts of OrpelPodCount keep to.
    const OrpelPodMount& mount = OrpelPodMounts[index];
    w->subMode = static_cast<std::uint8_t>(index);
    w->scale = {mount.offset.x, mount.offset.y, mount.offset.z};
    w->rotation[2] = mount.roll;
    // This reads the offset from scale, so scale has to be filled first, and it sets the heading
    // that targetAngle takes below.
    OrpelPodFollow(pod);
    EnemyWork* e = EnemyWorkInit(pod);
    // Without enemy work the pod is left half set up, and OrpelPodExec frees it on its first run.
    if (!e) return;
    ColliInit(pod, OrpelPodShapes, 2, 2);
    if (w->collision) w->collision->flags &= static_cast<std::uint16_t>(~ColliRecTarget);
    e->flags |= EW_DROP_DRIVE;
    e->shadeSize = 5.0f;
    e->shadeAspect = 1.0f;
    e->probeOffset[0] = e->probeOffset[1] = e->probeOffset[2] = 0.0f;
    e->probeTop = 3.0f;
    e->wallRadius = 3.0f;
    e->probeBottom = -3.0f;
    e->wallBounce = 0.7f;
    e->floorBounce = 0.68f;
    e->floorFriction = 0.5f;
    e->targetAngle = w->rotation[1];
    pod->display = OrpelPodDisplay;
    pod->destructor = OrpelPodDestructor;
}

} // namespace

// Turns scale into the blast's state: x is the size and y the fade, which OrpelBlastStep takes
// from 0 to below -1. A pod's mount offset is lost here, so it can't follow or fly out afterwards.
void OrpelBlastStart(Task* bomb) {
    TaskWork* w = bomb->work;
    w->scale.x = 5.0f;
    w->scale.y = 0.0f;
    ColliShapeEnable(bomb, 1);
    ColliShapeDisable(bomb, 0);
}

// Growth and fade come one after the other: a large pod blast goes from 5 to 25 in 20 steps of 1,
// then needs about 20 more to fade. The caller must stop calling or change mode on true, since the
// fade keeps running down.
bool OrpelBlastStep(Task* bomb, float step, float top) {
    TaskWork* w = bomb->work;
    if (!w || GameFreeze) return false;
    w->rotation[1] += 256;
    if (w->scale.x < top) {
        w->scale.x += step;
        if (CollisionRecord* rec = w->collision) {
            // The shape and the record's overall radius must grow together, so that the reach
            // keeps up with the blast.
            if (rec->shapeCount > 1) rec->shapes[1].a += step;
            rec->radius += step;
        }
        return false;
    }
    w->scale.y -= 0.05f;
    return w->scale.y < -1.0f;
}

const void* OrpelPodSoundOwner(const TaskWork* core) {
    // The turn runs 1, 2, 0 and is shared by all cores. The offsets stay inside the core's own
    // record, so keys of different cores can't coincide.
    OrpelPodSoundTurn = static_cast<std::uint8_t>((OrpelPodSoundTurn + 1) % 3);
    return reinterpret_cast<const unsigned char*>(core) + OrpelPodSoundTurn;
}

// The core's kind, position and heading must be set before this, since each pod is placed on its
// mount at once. A failed creation ends the loop and leaves the pods already made.
void OrpelPodsCreate(Task* core) {
    if (!core || !core->work) return;
    const int count = OrpelPodCount(core->work->subMode);
    for (int i = 0; i < count; ++i) {
        Task* pod = TaskCreateChild(TaskWithWork, OrpelPodExec, core);
        if (!pod) return;
        if (!pod->work) {
            TaskFree(pod);
            return;
        }
        pod->name = "OrpelPodExec";
        OrpelPodSetUp(pod, i);
    }
}

void OrpelPodExec(Task* task) {
    TaskWork* w = task->work;
    TaskWork* core = OrpelPodCore(task);
    EnemyWork* e = EnemyWorkOf(task);
    // Steps below rely on a live core for their frame and flags, so a pod without one goes at
    // once, with no blast.
    if (!w || !core || !e || (core->flags & OrpelDefeatedFlag) || task->parent->exec == TaskFree) {
        task->exec = TaskFree;
        return;
    }
    const std::uint8_t was = w->mode;
    switch (w->mode) {
    case OrpelPodAttached:
        OrpelPodAttachedStep(task, e);
        break;
    case OrpelPodFlyingOut:
        OrpelPodFlyOutStep(task, e);
        break;
    case OrpelPodHoming:
        OrpelPodHomingStep(task, e);
        break;
    case OrpelPodBlastLarge:
        if (OrpelBlastStep(task, 1.0f, 25.0f)) w->mode = OrpelPodDone;
        break;
    case OrpelPodBlastSmall:
        if (OrpelBlastStep(task, 0.04f, 6.0f)) w->mode = OrpelPodDone;
        break;
    default:
        break;
    }
    // The body disappears in the step that starts the blast; was limits this to the change itself.
    if (was <= OrpelPodHoming && (w->mode == OrpelPodBlastLarge || w->mode == OrpelPodBlastSmall))
        task->display = EmptyFunc;
    if (w->mode == OrpelPodDone) {
        task->exec = TaskFree;
        return;
    }
    ColliRegister(task);
    if (!GameFreeze) {
        ++w->timer;
        // Unlike timer, this count isn't reset between modes, so the skin scrolls on without a
        // jump.
        ++e->kindWord;
    }
}

void OrpelPodDisplay(Task* task) {
    const TaskWork* w = task->work;
    const EnemyWork* e = EnemyWorkOf(task);
    const TaskWork* core = task->parent ? task->parent->work : nullptr;
    if (!w || !e || !core) return;
    LightSelect(8);
    if (kwPushMatrixStack()) {
        KwMatrix* mx = kwGetCurrentMatrix();
        kwTranslateMatrix(mx, w->position.x, w->position.y, w->position.z);
        kwRotateMatrixY(mx, w->rotation[1] + 16384);
        kwRotateMatrixX(mx, -w->rotation[0]);
        kwRotateMatrixZ(mx, w->rotation[2]);
        kwSetTextureList(&OrpelTexList);
        KwModel* model = &OrpelPodModel().model;
        // All pods share one model, so the scroll is set from this pod's own count right before it
        // is drawn.
        OrpelUvScrollApply(OrpelPodSkin(), model, static_cast<std::uint32_t>(static_cast<std::uint16_t>(e->kindWord)));
        kwDrawChunkModel(model);
        kwPopMatrixStack();
    }
    if (core->id == 1) EnemyDrawShade(e, w);
    LightSelect(LightObject);
}

void OrpelPodDestructor(Task* task) {
    const EnemyWork* e = EnemyWorkOf(task);
    // A pod destroyed while it still has a holder marks the placement, so a later spawn of the
    // core comes without pods. The holder is read before EnemyDestructor runs.
    if (e && e->holder && task->parent && task->parent->setStatus) task->parent->setStatus->flags |= OrpelPodsGone;
    EnemyDestructor(task);
}
