// The AKAHIGE's models and the bombs of its rack.
#include "src/Enemy/akahige/Akahige.h"

#include "graphics/kw/KwChunkDraw.h"
#include "graphics/kw/KwMatrix.h"
#include "src/Enemy/EnemyModels.h"
#include "src/Enemy/Spark/EnemySpark.h"
#include "src/Enemy/orpel/Orpel.h"
#include "src/Enemy/e1000/EnemyAim.h"
#include "src/Kwutil/KwMotion.h"
#include "src/OBJECT/ObjectEffects.h"
#include "src/c_colli/Collision.h"
#include "src/misc/Misc.h"
#include "src/player/Player.h"
#include "src/score/Score.h"
#include "src/sound/SeSlot.h"

#include <cmath>

namespace {
// Builds the carrier's and bombs' models on first use and runs each bomb as a child task of its
// carrier. A bomb rides on the rack until the carrier attacks, drifts outward, then homes, and
// ends in a blast or a weaker pop. AkahigeBombExec drives these modes, and AkahigeBombHit can cut
// the first three short. Bombs read the carrier's mode, flags and patrol box, and write flags back
// to tell it that one was struck on the rack or has begun homing.
KwTexName AkahigeTexNames[7] = {{"akahige0", 0, nullptr}, {"akahige1", 0, nullptr}, {"akahige2", 0, nullptr},
                                {"akahige3", 0, nullptr}, {"akahige4", 0, nullptr}, {"akahige5", 0, nullptr},
                                {"akahige6", 0, nullptr}};
} // namespace

KwTexList AkahigeTexList = {AkahigeTexNames, 7};

namespace {

struct AkahigeModels {
    EnemyChunkModel body[2], fin, bomb, parts[2];
    KwObject roots[2]{}, fins[2]{};
    KwModel* pieces[2][3] = {};
};

// Built once, with the bomb's vertex list as the mark that it is done. The nodes point at other
// members of the same object, which works because the static one keeps its address.
AkahigeModels& AkahigeModel() {
    static AkahigeModels m;
    if (m.bomb.model.vertexList) return m;
    EnemyBoxModelBuild(m.body[0], {14.0f, 9.0f, 9.0f}, {0.0f, 0.0f, 8.0f});
    EnemyBoxModelBuild(m.body[1], {16.0f, 10.0f, 10.0f}, {0.0f, 0.0f, 8.0f});
    EnemyBoxModelBuild(m.fin, {1.0f, 6.0f, 6.0f});
    EnemyBallModelBuild(m.bomb, 4.5f, 3, 6, true);
    for (int i = 0; i < 2; ++i) EnemyBoxModelBuild(m.parts[i], {3.0f + i, 2.0f, 2.0f});
    for (int k = 0; k < 2; ++k) {
        m.roots[k].model = &m.body[k].model;
        m.roots[k].scale = {1.0f, 1.0f, 1.0f};
        m.roots[k].child = &m.fins[k];
        m.fins[k].model = &m.fin.model;
        m.fins[k].scale = {1.0f, 1.0f, 1.0f};
        m.fins[k].position = {0.0f, 10.0f, -12.0f};
        m.pieces[k][0] = &m.parts[0].model;
        m.pieces[k][1] = &m.parts[1].model;
        // EnemyBreakApart is given no count, so the null entry closes the list.
        m.pieces[k][2] = nullptr;
    }
    return m;
}

struct AkahigeRackSlot {
    KwVector offset;
    Angle roll;
};
// Each slot lies 13.9 from the body axis: for slot 1, 6.95 and 12.04 give a length of 13.9. The
// first three stand a third of a turn apart and the last three fill the gaps, so a rack of three
// is evenly spread as well as one of six. Reordering the rows would break that.
constexpr AkahigeRackSlot AkahigeRack[6] = {
    {{-16.1f, -13.9f, 0.0f}, 0x4000},  {{-16.1f, 6.95f, 12.04f}, 0xEAAB}, {{-16.1f, 6.95f, -12.04f}, 0x9555},
    {{-16.1f, 13.9f, 0.0f}, 0xC000},   {{-16.1f, -6.95f, 12.04f}, 0x6AAB}, {{-16.1f, -6.95f, -12.04f}, 0x1555},
};

const CollisionShape AkahigeBombShapes[2] = {
    {0, ColliFormSphere, 0x07, 0x21, 0x100400u, {0.0f, 0.0f, 0.0f}, 5.0f, 0.0f, 0.0f, 0, 0, 0, 0},
    {0, ColliFormSphere, 0x70, 0xEE, 0x10u, {0.0f, 0.0f, 0.0f}, 5.0f, 0.0f, 0.0f, 0, 0, 0, 0},
};

constexpr std::uint16_t AkahigeBombHurt = 0x4;

// On the rack: at the carry offset of the carrier's body, with its heading.
void AkahigeBombFollow(Task* bomb, const KwVector* offset) {
    // If any link is absent the bomb keeps its last place. The heading alone is copied, so the
    // roll set from the rack slot stays.
    Task* carrier = bomb ? bomb->parent : nullptr;
    if (!carrier || !carrier->work || !bomb->work || !offset) return;
    KwVector at;
    OrpelBodyPoint(carrier->work, offset, &at);
    bomb->work->position = {at.x, at.y, at.z};
    bomb->work->rotation[1] = carrier->work->rotation[1];
}

// AkahigeBombSetUp keeps the rack offset in scale, so for a carried or dropped bomb these numbers
// are a place and not a size.
KwVector AkahigeCarryOffset(const TaskWork* w) { return {w->scale.x, w->scale.y, w->scale.z}; }


// Bombs that go off close together: a follow-up of a rack mate's fresh
// explosion within 30 makes only a smaller blast.
void AkahigeBombExplode(Task* task, bool onFloor) {
    TaskWork* w = task->work;
    const KwVector at = {w->position.x, w->position.y, w->position.z};
    if (Task* carrier = task->parent) {
        Task* const head = carrier->child;
        // The carrier's children form a ring, so the walk stops on coming back to the head.
        for (Task* o = head; o; o = o->next == head ? nullptr : o->next) {
            // An empty display marks a mate that has gone off. This test is needed because subMode
            // still holds the rack slot before that, and slots 0 and 1 would look like full
            // explosions.
            if (o == task || !o->work || o->exec != AkahigeBombExec || o->display != EmptyFunc) continue;
            // SubMode 0 or 1 is a full explosion and a timer under 15 a fresh one. Mates that made
            // the smaller blast have 8 or 9 and do not count.
            if (o->work->subMode > 1 || o->work->timer >= 15) continue;
            const float dx = o->work->position.x - at.x, dy = o->work->position.y - at.y, dz = o->work->position.z - at.z;
            // Compared as squares: a mate off by (10, 20, 15) gives 725, under 900, so this bomb
            // makes the smaller blast.
            if (dx * dx + dy * dy + dz * dz >= 900.0f) continue;
            w->subMode = onFloor ? 8 : 9;
            ExplosionCreate(&at, w->subMode);
            return;
        }
    }
    // Reached without a carrier or with no fresh explosion near: the full blast, with sparks,
    // sound and particles that the smaller one leaves out.
    w->subMode = onFloor ? 0 : 1;
    ExplosionCreate(&at, w->subMode);
    const float here[3] = {at.x, at.y, at.z};
    SparkCreate(20, here, nullptr);
    SeRequestAt(0x4019, here, nullptr, 0, 90);
    const KwVector still = {0.0f, 0.0f, 0.0f};
    BombPtclCreate(&at, &still, 15.0f);
}

// The hit check of modes 0 to 2: true when it went off (or popped).
bool AkahigeBombHit(Task* task, EnemyWork* e) {
    TaskWork* w = task->work;
    const Task* thrown = ColliGetKind1HitTask(task);
    // While on the rack, a thrown object that has no attacking player is ignored, and both damage
    // marks are wiped. Once dropped, the bomb gets no such pardon.
    if (w->mode == AkahigeBombCarried && thrown && thrown->work && thrown->work->objectClass == 6 &&
        e->attackerPlayer == -1) {
        w->flags &= static_cast<std::uint16_t>(~AkahigeBombHurt);
        e->flags &= static_cast<std::uint16_t>(~EW_DAMAGED);
        return false;
    }
    const Task* toucher = w->collision && w->collision->lastOther ? w->collision->lastOther->owner : nullptr;
    // A player's touch counts even when EnemyCheckDamage reports nothing.
    const bool touched = toucher && PlayerIndexOfTask(toucher) != -1;
    if (!EnemyCheckDamage(w, e) && !touched) return false;
    OrpelBlastStart(task);
    // The full explosion needs the hurt bit and rules out a holder and hits by enemy, player or
    // kind 1 shapes. A bare touch without the hurt bit therefore ends in the pop below.
    const bool chained = !e->holder && !ColliFindEnemyHit(task) && (w->flags & AkahigeBombHurt) &&
                         !ColliFindPlayerHit(task) && !ColliGetKind1HitTask(task);
    if (chained) {
        AkahigeBombExplode(task, false);
        w->mode = AkahigeBombBlast;
    } else {
        // Touched or held: it only pops.
        w->subMode = 5;
        const KwVector at = {w->position.x, w->position.y, w->position.z};
        ExplosionCreate(&at, 5);
        const float here[3] = {at.x, at.y, at.z};
        SparkCreate(8, here, nullptr);
        SeRequestAt(0x4019, here, nullptr, 0, 90);
        w->mode = AkahigeBombPop;
    }
    w->timer = 0;
    // Any holder is let go whichever way the bomb went.
    EnemyHolderUnlink(e);
    return true;
}

bool AkahigeBombLanded(const EnemyWork* e) { return e->flags & (EW_HIT_CEILING | EW_ON_FLOOR | EW_HIT_WALL); }

void AkahigeBombGoOff(Task* task, EnemyWork* e) {
    OrpelBlastStart(task);
    // The floor flag selects the floor or the air version; ceilings, walls and a homing time-out
    // without floor contact use the air one.
    AkahigeBombExplode(task, (e->flags & EW_ON_FLOOR) != 0);
    task->work->mode = AkahigeBombBlast;
    task->work->timer = 0;
}

void AkahigeBombSetUp(Task* task, int slot) {
    TaskWork* w = task->work;
    const AkahigeRackSlot& r = AkahigeRack[slot];
    w->subMode = static_cast<std::uint8_t>(slot);
    w->scale = {r.offset.x, r.offset.y, r.offset.z};
    w->rotation[2] = r.roll;
    ColliInit(task, AkahigeBombShapes, 2, 2);
    // The second sphere starts switched off, leaving the first to take the hits while the bomb is
    // whole.
    ColliShapeDisable(task, 1);
    if (w->collision) w->collision->flags &= static_cast<std::uint16_t>(~ColliRecTarget);
    EnemyWork* e = EnemyWorkInit(task);
    if (!e) return;
    // Must come before targetAngle and home are filled, as both copy the place and heading set
    // here.
    AkahigeBombFollow(task, &r.offset);
    e->flags |= EW_DROP_DRIVE;
    e->shadeSize = 5.0f;
    e->shadeAspect = 1.0f;
    e->targetAngle = w->rotation[1];
    for (float& p : e->probeOffset) p = 0.0f;
    e->probeTop = 3.0f;
    e->wallRadius = 3.0f;
    e->probeBottom = -3.0f;
    e->wallBounce = 0.7f;
    e->floorBounce = 0.68f;
    e->floorFriction = 0.5f;
    for (int i = 0; i < 3; ++i) e->home[i] = (&w->position.x)[i];
    task->destructor = EnemyDestructor;
    task->display = AkahigeBombDisplay;
}

} // namespace

// Any kind other than 1 gets the first set, and each of these lookups builds the models if nothing
// has yet.
KwModel* AkahigeBodyModel(int kind) { return &AkahigeModel().body[kind == 1 ? 1 : 0].model; }
KwObject* AkahigeBodyTree(int kind) { return &AkahigeModel().roots[kind == 1 ? 1 : 0]; }
KwModel* const* AkahigePieces(int kind) { return AkahigeModel().pieces[kind == 1 ? 1 : 0]; }

void AkahigeBombCreate(Task* carrier) {
    if (!carrier || !carrier->work) return;
    AkahigeModel();
    const std::uint8_t kind = carrier->work->subMode;
    // Kind 0 takes the first three rack rows and kind 1 all six. If a task cannot be made the loop
    // stops, and the carrier flies with the bombs it has.
    const int count = kind == 0 ? 3 : kind == 1 ? 6 : 0;
    for (int slot = 0; slot < count; ++slot) {
        Task* t = TaskCreateChild(TaskWithWork, AkahigeBombExec, carrier);
        if (!t) return;
        if (!t->work) {
            TaskFree(t);
            return;
        }
        t->name = "AkahigeBomb";
        AkahigeBombSetUp(t, slot);
    }
}

void AkahigeBombExec(Task* task) {
    TaskWork* w = task->work;
    Task* carrier = task->parent;
    // A bomb without a carrier answers to the range check; one with a carrier is freed as soon as
    // that carrier is down, dying or without work.
    if (!carrier) {
        if (ObjectRangeCheckDefault(task)) return;
    } else if (!carrier->work || (carrier->work->flags & AkahigeDown) || TaskIsDying(carrier)) {
        task->exec = TaskFree;
        return;
    }
    EnemyWork* e = EnemyWorkOf(task);
    if (!w || !e) {
        task->exec = TaskFree;
        return;
    }
    const std::uint8_t was = w->mode;
    const KwVector offset = AkahigeCarryOffset(w);
    const AkahigePatrolBox* box = carrier ? AkahigeBoxOf(carrier) : nullptr;
    switch (w->mode) {
    case AkahigeBombCarried:
        // Marking the carrier down makes its next AkahigeDamageCheck treat it as defeated, and its
        // bombs free themselves when they next see the flag.
        if (AkahigeBombHit(task, e)) {
            // Struck on the rack: the carrier goes with it.
            if (carrier) carrier->work->flags |= AkahigeDown;
            break;
        }
        AkahigeBombFollow(task, &offset);
        // The carrier stays in attack until a bomb has been dropped for over 180 frames, which
        // gives the whole rack time to see the mode and let go.
        if (carrier && carrier->work->mode == AkahigeAttack) {
            w->mode = AkahigeBombDropped;
            w->timer = 0;
            if (w->collision && w->collision->shapeCount > 0) w->collision->shapes[0].flags &= ~0x100000u;
            const float at[3] = {w->position.x, w->position.y, w->position.z};
            SeRequestAtTimed(0x4012, at, w, 1, 10, 40);
        }
        break;
    case AkahigeBombDropped:
        if (AkahigeBombHit(task, e)) break;
        if (w->timer < 70 && !GameFreeze && carrier) {
            // One hundredth of the rack offset per frame for about 70 frames carries the bomb out
            // by some 0.7 of it: 13.9 from the axis becomes about 23.6. The direction follows the
            // carrier's present heading, so its turning bends the drift.
            const KwVector drift = {offset.x * 0.01f, offset.y * 0.01f, offset.z * 0.01f};
            KwVector d;
            OrpelBodyDirection(carrier->work, &drift, &d);
            w->position.x += d.x;
            w->position.y += d.y;
            w->position.z += d.z;
        }
        // Renews the surface flags that AkahigeBombLanded reads next, from the box if there is
        // one.
        OrpelBoxSurface(w, e, box, box && box->hasBox);
        if (AkahigeBombLanded(e)) {
            AkahigeBombGoOff(task, e);
        } else if (w->timer > 180) {
            w->mode = AkahigeBombHoming;
            w->timer = 0;
            // Ends the carrier's attack: AkahigeExec clears this flag and goes back to patrol.
            if (carrier) carrier->work->flags |= AkahigeReleased;
            const float at[3] = {w->position.x, w->position.y, w->position.z};
            SeRequestAt(0x4013, at, nullptr, 0, 0);
        }
        break;
    case AkahigeBombHoming:
        if (AkahigeBombHit(task, e)) break;
        if (!GameFreeze) {
            KwVector v;
            HomingBombSteer(w, &v);
            e->velocity[0] = v.x;
            e->velocity[1] = v.y;
            e->velocity[2] = v.z;
            w->position.x += v.x;
            w->position.y += v.y;
            w->position.z += v.z;
            e->scratch[0] = e->scratch[1] = e->scratch[2] = 0;
        }
        OrpelBoxSurface(w, e, box, box && box->hasBox);
        // A bomb that has met nothing after 300 frames of homing goes off where it is.
        if (AkahigeBombLanded(e) || w->timer > 300) AkahigeBombGoOff(task, e);
        break;
    case AkahigeBombBlast:
    case AkahigeBombPop:
        // The step reports when the effect is over. Comparing with the mode at entry then frees
        // the task in the same run, before it can register its collision again.
        if (w->mode == AkahigeBombBlast ? OrpelBlastStep(task, 1.0f, 25.0f) : OrpelBlastStep(task, 0.04f, 6.0f))
            w->mode = AkahigeBombDone;
        if (w->mode != was) {
            task->exec = TaskFree;
            return;
        }
        break;
    default:
        task->exec = TaskFree;
        return;
    }
    // Runs once, as the bomb goes off: the model vanishes, and the empty display is the mark
    // AkahigeBombExplode looks for on rack mates.
    if (was <= AkahigeBombHoming && (w->mode == AkahigeBombBlast || w->mode == AkahigeBombPop)) task->display = EmptyFunc;
    ColliRegister(task);
    if (!GameFreeze) {
        ++w->timer;
        ++e->kindWord;
    }
}

void AkahigeBombDisplay(Task* task) {
    const TaskWork* w = task->work;
    const EnemyWork* e = EnemyWorkOf(task);
    if (!w || !e) return;
    AkahigeModels& m = AkahigeModel();
    LightSelect(8);
    kwSetTextureList(&AkahigeTexList);
    if (kwPushMatrixStack()) {
        KwMatrix* mx = kwGetCurrentMatrix();
        kwTranslateMatrix(mx, w->position.x, w->position.y, w->position.z);
        kwRotateMatrixY(mx, w->rotation[1] + 0x4000);
        if (w->rotation[0]) kwRotateMatrixX(mx, -w->rotation[0]);
        if (w->rotation[2]) kwRotateMatrixZ(mx, w->rotation[2]);
        // The bomb's glow scrolls with its own count.
        const int u[2] = {e->kindWord & 0xFF, (e->kindWord + 0x80) & 0xFF};
        EnemyUvURewrite(&m.bomb.model, u, 2);
        kwDrawChunkModelCallback(&m.bomb.model);
        kwPopMatrixStack();
    }
    // The shade follows the carrier's setting, so a bomb without a carrier casts none.
    if (task->parent && task->parent->work && task->parent->work->id == 1) EnemyDrawShade(e, w);
    LightSelect(LightObject);
}
