// Stage 43's shootable targets: the gun turret the players stand on, which
// wobbles under hits and breaks at the fourth; the floating lock-on targets
// with one or two spots; the laser cannon with its wait, charge, aim, fire and
// cool rhythm, whose wreck stays; and the two meteors that burst on contact.
// Each destroyed target is worth 20 points.
#include "src/stg43_Starvane/Stage43.h"

#include "graphics/kw/KwChunkDraw.h"
#include "graphics/kw/KwLibrary.h"
#include "src/Enemy/Laser/EnemyLaser.h"
#include "src/OBJECT/ObjectFramework.h"
#include "src/OBJECT/ObjectPhysics.h"
#include "src/StageModule/StageModule.h"
#include "src/c_colli/Collision.h"
#include "src/main_gc/GameMemory.h"
#include "src/misc/GameGlobals.h"
#include "src/misc/GameRand.h"
#include "src/misc/Misc.h"
#include "src/player/Player.h"
#include "src/player/PlayerCore.h"
#include "src/score/Score.h"
#include "src/stg11_Stockane/StockaneShared.h"
#include "src/stg43_Starvane/Stage43Models.h"

#include <cmath>

namespace {

// Each target here is a task whose init function range-checks it, installs its exec, display and
// destructor and sets up its collision. Every frame the exec reads the contacts, and for the
// turret, the cannon and the meteors a small step function turns them into counters, timers and
// flash values kept in the task's work, which the display then draws. TaskWork fields change
// meaning from target to target: scale, for example, holds tuning values such as a bob height, a
// wait time or a spin speed, not a size. A target that breaks throws its fragments, scores and
// deletes its task, but the cannon keeps its task and switches mode instead.
constexpr const char* VulcanSource = "o_zv_valucan";
constexpr std::uint32_t TargetPoints = 20;

CollisionShape VulcanShape = {8, ColliFormCapsule, 0x70, 0x00, 0, {0, 70, 0}, 60.0f, 70.0f, 0, 0, 0, 0, 0};
CollisionShape LockonSpotShape = {0, ColliFormCapsule, 0x77, 0x00, 0, {0, 0, 0}, 15.0f, 0, 0, 0, 0, 0, 0};
CollisionShape LazerSpotShape = {0, ColliFormCapsule, 0x77, 0x00, 0, {0, 30, 0}, 30.0f, 30.0f, 0, 0, 0, 0, 0};
CollisionShape MeteoShape = {8, ColliFormSphere, 0x70, 0x36, 0x400, {0, 0, 0}, 32.0f, 0, 0, 0, 0, 0, 0};
// The 32 is only a starting radius: MeteoBullet2Init replaces it with the radius of the model the
// meteor really draws.
CollisionShape Meteo2Shape = {8, ColliFormSphere, 0x70, 0x00, 0x400, {0, 0, 0}, 32.0f, 0, 0, 0, 0, 0, 0};

// Dividing by 32768 makes a raw 16384 come out as 0.5, which is why callers subtract 0.5 to get a
// spread centred on zero.
float Rand01() { return static_cast<float>(GameRand()) / 32768.0f; }
KwVector At(const TaskWork* w) { return {w->position.x, w->position.y, w->position.z}; }

// An attack (kind 1) contact with a task.
bool AttackHit(Task* task) {
    const CollisionHit* hit = ColliFindKind1Hit(task);
    return hit && hit->other;
}

// The task must not be used after this call, so each exec that gets here returns without touching
// it again. The cannon adds its score directly because its task has to live on.
void TargetDestroyed(Task* task) {
    ScoreAdd(TargetPoints);
    ObjectDeletePermanent(task);
}

void PlaceZYX(const TaskWork* w, float lift = 0.0f) {
    kwTranslateMatrix(kwGetCurrentMatrix(), w->position.x, w->position.y + lift, w->position.z);
    kwRotateMatrixZYX(w->rotation[2], w->rotation[1], w->rotation[0], kwGetCurrentMatrix());
}

// ---- Turret ----

void VulcanExec(Task* task);
void VulcanDisplay(Task* task);
void VulcanDestructor(Task* task);

// The order matters: the hit is stepped first, so the fourth one breaks the turret in the very
// frame it lands, and the collision is registered only if the turret is still standing.
void VulcanExec(Task* task) {
    if (ObjectRangeCheckDefault(task)) return;
    TaskWork* w = task->work;
    // VulcanInit installs this exec only after the block is stored in velocityWork, so there is no
    // null test here as there is in VulcanDisplay.
    ZvVulcanWork* v = ZvVulcanWorkOf(task);
    const KwVector at = At(w);
    // Bit 0x100 is recomputed every frame, set while a player is within 80 units and cleared
    // otherwise. The cast keeps the inverted mask to the 16 bits of flags.
    if (PlayerInSphere(&at, 80.0f)) w->flags |= 0x100;
    else w->flags &= static_cast<std::uint16_t>(~0x100u);
    const float where[3] = {at.x, at.y, at.z};
    if (VulcanHitStep(w, v, AttackHit(task))) ComObjPlaySe(2, where);
    if (w->timer >= 4) {
        Stage43ModelSet& models = Stage43Models();
        const EfCrash3DPart parts[2] = {{nullptr, &models.vulcanBody.model, {0, 0, 0}, {0, 0, 0}},
                                        {nullptr, &models.vulcanLight.model, {0, 0, 0}, {0, 0, 0}}};
        const KwVector up = {0.0f, 1.5f, 0.0f};
        EfCrash3DObject(w->rotation[1], &at, parts, 2, 0.8f, 1.0f, at.y - 0.1f, &up, 0x2000u | EfCrashGcModel);
        ComObjPlaySe(3, where);
        TargetDestroyed(task);
        return;
    }
    ColliRegister(task);
}

void VulcanDisplay(Task* task) {
    const TaskWork* w = task->work;
    const ZvVulcanWork* v = ZvVulcanWorkOf(task);
    if (!v) return;
    Stage43ModelSet& models = Stage43Models();
    kwPushMatrixStack();
    kwTranslateMatrix(kwGetCurrentMatrix(), w->position.x, w->position.y, w->position.z);
    kwRotateMatrixYOrCurrent(w->rotation[1], nullptr);
    // The offset is applied after the yaw, so the wobble follows the turret's own axes. The height
    // uses the negated absolute value, so offsets of 2 and -2 both lower the model by 2 and it
    // never rises above its resting place.
    kwTranslateMatrix(kwGetCurrentMatrix(), v->wobbleOffset.x, -std::fabs(v->wobbleOffset.y), v->wobbleOffset.z);
    if (v->flash > 0.0f) EpDrawModelColor(&models.vulcanBody.model, ColorLerp(0xFFFFFFFFu, 0xFFFF5050u, v->flash));
    else EpDrawModel(&models.vulcanBody.model);
    // The light pulses between white and dark grey. The clock advances the angle by 640 of 65536
    // units a frame, about 102 frames a cycle, and the sum and halving move the sine from -1..1 to
    // 0..1 for the blend.
    EpDrawModelColor(&models.vulcanLight.model,
                     ColorLerp(0xFFFFFFFFu, 0xFF303030u,
                               (kwGetSine(static_cast<Angle>(ClockFrameCount * 640u)) + 1.0f) * 0.5f));
    kwPopMatrixStack();
}

void VulcanDestructor(Task* task) {
    if (ZvVulcanWork* v = ZvVulcanWorkOf(task)) {
        // The land node and its model both lie inside this block, so the land must be taken out
        // before the block is freed or it would keep pointers into freed memory. A set model
        // pointer shows that VulcanInit filled the node in.
        if (v->node.model) DynamicLandRemove(task, &v->node);
        MemFree(v, VulcanSource, 201);
        task->velocityWork = nullptr;
    }
}

// ---- Lock-on target ----

int LockonSpots(const TaskWork* w) { return w->scale.y >= 1.0f ? 2 : 1; }

void LockonExec(Task* task) {
    if (ObjectRangeCheckDefault(task)) return;
    TaskWork* w = task->work;
    const KwVector at = At(w);
    const float where[3] = {at.x, at.y, at.z};
    SeRequestAtTimed(18, where, task, 1, 0, 30);
    // The spots are child tasks, so the target breaks when the last child is gone, and a two-spot
    // target survives until both are. This relies on LockonInit having made the spots before the
    // first run.
    if (!task->child) {
        Stage43ModelSet& models = Stage43Models();
        const int kind = LockonSpots(w) - 1;
        const KwVector spread = {5.0f, 5.0f, 5.0f};
        // Seven pieces are thrown: four of the first model and three of the second.
        for (int group = 0; group < 2; ++group)
            for (int k = 0; k < (group == 0 ? 4 : 3); ++k)
                EfCrash3DPiece(&at, 2, &spread, w->rotation[1], 0.7f + 1.2f * Rand01(), -1000000.0f,
                               &models.lockonPiece[group].model, nullptr, 0x2000u | EfCrashGcModel);
        (void)kind;
        TargetDestroyed(task);
        return;
    }
    // id holds the subMode of the previous frame, so the sound plays once per change and not on
    // every frame after it.
    if (w->subMode != w->id) ComObjPlaySe(7, where);
    w->id = w->subMode;
    // The low 12 bits of rotation[2] are the bobbing speed in angle units per frame, and scale.x
    // is the height. With 512 and 10 the target swings 10 units up and down, once in 128 frames.
    const float bob =
        kwGetSine(static_cast<Angle>(static_cast<std::uint32_t>(w->rotation[2] & 0xFFF) * ClockFrameCount)) * w->scale.x;
    const bool two = LockonSpots(w) == 2;
    // The children may form a ring, so the walk stops on coming back to the first child as well as
    // on a null link.
    for (Task* spot = task->child; spot; spot = spot->next == task->child ? nullptr : spot->next) {
        if (!spot->work) continue;
        // Index 1 is the right spot and 0 the left, as LockonInit creates them. A spot left alone
        // keeps its side instead of moving to the middle.
        const float dx = two ? (spot->work->id == 1 ? 10.0f : -10.0f) : 0.0f;
        spot->work->position = {at.x + dx, at.y + bob, at.z};
    }
    // The bob is stored for LockonDisplay, so model and spots share one height in a frame.
    // Whatever scale.z held at placement is lost.
    w->scale.z = bob;
}

void LockonDisplay(Task* task) {
    const TaskWork* w = task->work;
    Stage43ModelSet& models = Stage43Models();
    const int kind = LockonSpots(w) - 1;
    kwPushMatrixStack();
    kwTranslateMatrix(kwGetCurrentMatrix(), w->position.x, w->position.y + w->scale.z, w->position.z);
    kwRotateMatrixYOrCurrent(w->rotation[1], nullptr);
    EpDrawModel(&models.lockonRoot[kind].model);
    // The turn comes after the root model is drawn, so only the second model spins, at 562 units a
    // frame or about 117 frames a turn.
    kwRotateMatrixZOrCurrent(static_cast<Angle>(ClockFrameCount * 562u), nullptr);
    EpDrawModel(&models.lockonSpin[kind].model);
    kwPopMatrixStack();
}

// ---- Laser cannon ----

void ZvLazerExec(Task* task);

void ZvLazerDisplay(Task* task) {
    const TaskWork* w = task->work;
    Stage43ModelSet& models = Stage43Models();
    kwPushMatrixStack();
    kwTranslateMatrix(kwGetCurrentMatrix(), w->position.x, w->position.y, w->position.z);
    // The Z, X, Y order and the mask on rotation[0] must match ZvLazerFire, or the beam would
    // leave from a point beside the drawn barrel.
    kwRotateMatrixZOrCurrent(w->rotation[2], nullptr);
    kwRotateMatrixXOrCurrent(w->rotation[0] & 0xFF00, nullptr);
    kwRotateMatrixYOrCurrent(w->rotation[1], nullptr);
    if (w->mode == LazerWreck) {
        EpDrawModel(&models.lazerWreck.model);
    } else {
        EpDrawModel(&models.lazerBase.model);
        // The barrel rides on the charge, which ZvLazerStep keeps between 0 and 10, so it stands
        // 50 to 60 units up.
        kwTranslateMatrix(kwGetCurrentMatrix(), 0.0f, ZvChargeOf(task)->value + 50.0f, 0.0f);
        EpDrawModel(&models.lazerBarrel.model);
    }
    kwPopMatrixStack();
}

void ZvLazerFire(Task* task) {
    const TaskWork* w = task->work;
    KwMatrix m = kwIdentityMatrix();
    kwTranslateMatrix(&m, w->position.x, w->position.y, w->position.z);
    kwRotateMatrixZ(&m, w->rotation[2]);
    // rotation[0] packs two angles. The high byte tilts the cannon and the low byte turns only the
    // shot: 0x2040 gives a tilt of 0x2000, or 45 degrees, and a turn of 0x40 * 256 = 0x4000, or 90
    // degrees.
    kwRotateMatrixX(&m, w->rotation[0] & 0xFF00);
    kwRotateMatrixY(&m, w->rotation[1]);
    const KwVector muzzle = {0.0f, 45.0f, w->scale.x + 15.0f};
    KwVector p = {}, d = {};
    kwTransformPoint(&m, &p, &muzzle, 0);
    // The extra turn comes after the muzzle point has been worked out, so it swings the beam's
    // direction but leaves its starting point on the barrel.
    kwRotateMatrixY(&m, (w->rotation[0] & 0xFF) * 256);
    // The length of this vector carries scale.z into the direction. The 1 added keeps it from
    // being zero when scale.z is 0.
    const KwVector ahead = {0.0f, 0.0f, w->scale.z + 1.0f};
    kwTransformPoint(&m, &d, &ahead, 1);
    const float start[3] = {p.x, p.y, p.z}, dir[3] = {d.x, d.y, d.z};
    EnemyLaserCreate(task, start, w->scale.x + 1.0f, dir);
}

void ZvLazerExec(Task* task) {
    if (ObjectRangeCheckDefault(task)) return;
    TaskWork* w = task->work;
    float& charge = ZvChargeOf(task)->value;
    // A non-zero subMode means the cannon has been destroyed. The mode test lets the explosion and
    // the score happen once, since the block ends by setting LazerWreck while subMode stays set.
    if (w->subMode != 0 && w->mode != LazerWreck) {
        Stage43ModelSet& models = Stage43Models();
        const KwVector at = At(w);
        const EfCrash3DPart parts[1] = {{nullptr, &models.lazerBase.model, {0, 0, 0}, {0, 0, 0}}};
        const KwVector start = {1.0f, 1.5f, 1.0f};
        EfCrash3DObjectEx(w->rotation[1], &at, parts, 1, 0.7f, 1.0f, at.y - 1.0f, &start, 0x8070u | EfCrashGcModel, 0.0f);
        for (int k = 0; k < 12; ++k) {
            const KwVector v = {(Rand01() - 0.5f) * 2.5f, (Rand01() - 0.5f) * 1.5f + 1.5f, (Rand01() - 0.5f) * 2.5f};
            // Each piece starts 10 times its sideways speed away from the centre, so it already
            // lies on the side it flies to: a v.x of 1 starts it 10 units out.
            const KwVector from = {at.x + 10.0f * v.x, at.y + 40.0f, at.z + 10.0f * v.z};
            const Angle angles[3] = {w->rotation[0] + AngleFromDegrees((Rand01() - 0.5f) * 0.5f),
                                     w->rotation[1] + AngleFromDegrees((Rand01() - 0.5f) * 0.3f),
                                     w->rotation[2] + AngleFromDegrees((Rand01() - 0.5f) * 0.1f)};
            EfCrash3DModelPiece(&from, angles, at.y, &v, nullptr, &models.lazerPiece.model, nullptr,
                                0xA050u | EfCrashGcModel);
        }
        ScoreAdd(TargetPoints);
        w->mode = LazerWreck;
    }
    // The step returns 1 only on the frame the aim ends, so there is one shot per cycle. For a
    // wreck it returns 0 and changes nothing.
    if (ZvLazerStep(w, &charge)) ZvLazerFire(task);
    for (Task* spot = task->child; spot; spot = spot->next == task->child ? nullptr : spot->next) {
        if (!spot->work) continue;
        spot->work->position = w->position;
        for (int k = 0; k < 3; ++k) spot->work->rotation[k] = w->rotation[k];
    }
}

void ZvLazerDestructor(Task* task) { ObjSaveSubModeDestruct(task); }

// ---- Meteors ----

struct MeteoView {
    // The flash lives in the task's own userData, so the meteors allocate nothing and can use
    // EmptyFunc as destructor.
    float flash;
};
MeteoView* MeteoOf(Task* task) { return TaskWorkView<MeteoView>(&task->userData); }

void MeteoBurst(Task* task, bool second) {
    TaskWork* w = task->work;
    const KwVector at = At(w);
    const float where[3] = {at.x, at.y, at.z};
    SeRequestAt(12, where, nullptr, 0, 127);
    Stage43ModelSet& models = Stage43Models();
    const float radius = w->collision ? w->collision->shapes[0].a : 32.0f;
    const bool small = second && w->scale.x >= 1.0f;
    const int count = second && small ? 10 : 15;
    for (int k = 0; k < count; ++k) {
        // One random value sets both distance and speed, so the outer pieces are the faster ones.
        // With radius 32, t = 0 starts 16 units out at speed 1, and t = 0.5 starts 24 units out at
        // speed 2.
        const float t = Rand01();
        KwMatrix m = kwIdentityMatrix();
        kwTranslateMatrix(&m, at.x, at.y, at.z);
        kwRotateMatrixZ(&m, AngleFromDegrees(Rand01() * 720.0f));
        kwRotateMatrixX(&m, AngleFromDegrees(Rand01() * 720.0f));
        const KwVector local = {0.0f, (1.0f + t) * radius * 0.5f, 0.0f}, lv = {0.0f, 2.0f * t + 1.0f, 0.0f};
        KwVector from = {}, v = {};
        kwTransformPoint(&m, &from, &local, 0);
        kwTransformPoint(&m, &v, &lv, 1);
        int piece = k < 5 ? 0 : 1;
        // The second meteor's mix depends on its variant: three of piece 1 and seven of piece 2
        // when scale.x is at least 1, otherwise five of piece 2 and ten of piece 0. The first
        // meteor uses five of piece 0 and ten of piece 1.
        if (second) piece = small ? (k < 3 ? 1 : 2) : (k < 5 ? 2 : 0);
        const Angle angles[3] = {0, 0, 0};
        EfCrash3DModelPiece(&from, angles, -1000000.0f, &v, nullptr, &models.meteorPiece[piece].model, nullptr,
                            (second ? 0x80000u : 0x2000u) | EfCrashGcModel);
    }
    TargetDestroyed(task);
}

// The player a contact came from (the toucher), or -1.
int MeteoToucher(Task* task) {
    const CollisionHit* hit = ColliFindPlayerHit(task);
    if (!hit || !hit->other) return -1;
    for (int p = 0; p < 2; ++p)
        if (PlayerTaskWorks[p] && hit->other->work == PlayerTaskWorks[p]) return p;
    // A contact that matches neither player's work still counts as a touch and is put down to the
    // first player, so the meteor bursts anyway.
    return 0;
}

// There are two ways to the burst at the end: enough counted hits, or a player's touch, which
// falls through after the rumble. A meteor that survives the frame returns from the inner branch,
// the only place where it registers its collision, spins and makes its sound.
void MeteoExecCommon(Task* task, bool second) {
    if (ObjectRangeCheckDefault(task)) return;
    TaskWork* w = task->work;
    MeteoView* m = MeteoOf(task);
    const KwVector at = At(w);
    const float where[3] = {at.x, at.y, at.z};
    const bool hit = AttackHit(task);
    // This sounds on every frame with a hit, including those MeteoHitStep does not count.
    if (hit) SeRequestAt(11, where, nullptr, 0, 127);
    MeteoHitStep(w, &m->flash, hit);
    const int needed = second && w->scale.x >= 1.0f ? 2 : 4;
    if (w->subMode < needed) {
        const int toucher = MeteoToucher(task);
        if (toucher >= 0) {
            // The pad of the player who touched it, not always the first.
            VibRequest(toucher, 0, 20, 6);
        } else {
            ColliRegister(task);
            // 182.04 is 65536 / 360, so scale.y is an extra spin in degrees per frame on top of
            // 0.36. With scale.y at 0 the step is 65 units, after the fraction is cut off.
            w->rotation[0] += static_cast<std::int32_t>((w->scale.y + 0.36f) * 182.04f);
            w->rotation[1] += static_cast<std::int32_t>((w->scale.z + 0.45f) * 182.04f);
            if (PlayerInSphere(&at, 300.0f) && (second || !TwoPlayerMode)) SeRequestAtTimed(10, where, task, 1, 0, 30);
            if (!second && Rand01() < 0.2f) {
                const KwVector v = {(Rand01() - 0.5f) * 2.0f, Rand01() - 0.2f, (Rand01() - 0.5f) * 2.0f};
                if (Particle* puff = BombPtclCreateFast(&at, &v, (m->flash * 0.3f + 1.0f) * 20.0f + 30.0f * Rand01(), 0.0f))
                    puff->colour = 0xFF3020FFu;
            }
            return;
        }
    }
    MeteoBurst(task, second);
}

void MeteoBulletExec(Task* task) { MeteoExecCommon(task, false); }
void MeteoBullet2Exec(Task* task) { MeteoExecCommon(task, true); }

void MeteoBulletDisplay(Task* task) {
    const TaskWork* w = task->work;
    const float flash = MeteoOf(task)->flash;
    Stage43ModelSet& models = Stage43Models();
    kwPushMatrixStack();
    PlaceZYX(w);
    if (flash > 0.0f) CnkModelDrawTint(ColorLerp(0xFFFFFFFFu, 0xFFFF2020u, flash), &models.meteor.model);
    else kwDrawChunkModel(&models.meteor.model);
    kwPopMatrixStack();
}

void MeteoBullet2Display(Task* task) {
    const TaskWork* w = task->work;
    Stage43ModelSet& models = Stage43Models();
    LightSelect(3);
    kwPushMatrixStack();
    PlaceZYX(w);
    kwDrawChunkModel(&models.meteor2[w->scale.x >= 1.0f ? 1 : 0].model);
    kwPopMatrixStack();
    // Light 2 is selected again so that whatever is drawn next does not inherit this meteor's
    // light 3.
    LightSelect(2);
}

} // namespace

ZvVulcanWork* ZvVulcanWorkOf(const Task* task) {
    // The turret's block is kept in the velocityWork slot, hence the cast. Only tasks set up by
    // VulcanInit may be passed here, as another task's slot would be misread.
    return task ? reinterpret_cast<ZvVulcanWork*>(task->velocityWork) : nullptr;
}

ZvChargeView* ZvChargeOf(Task* task) { return TaskWorkView<ZvChargeView>(&task->userData); }

int VulcanHitStep(TaskWork* w, ZvVulcanWork* v, bool hit) {
    int counted = 0;
    // id locks out further hits briefly. A counted hit sets it to 2 and the line below lowers it
    // to 1 in the same call, so the next call is ignored. Under unbroken contact, hits count on
    // calls 1, 3, 5 and 7.
    if (hit && w->id == 0) {
        v->wobbleVelocity.y += 2.0f;
        v->flash = 1.0f;
        ++w->timer;
        w->id = 2;
        counted = 1;
    }
    if (w->id > 0) --w->id;
    KwVector& o = v->wobbleOffset;
    KwVector& s = v->wobbleVelocity;
    o.x += s.x;
    o.y += s.y;
    o.z += s.z;
    // This is a damped spring that uses the offset just moved. After one hit from rest, y moves to
    // 2 and its speed becomes 2 * 0.85 - 2 * 0.52 = 0.66; the next call reaches 2.66 and the speed
    // turns negative.
    s.x = s.x * 0.87f - o.x * 0.53f;
    s.y = s.y * 0.85f - o.y * 0.52f;
    s.z = s.z * 0.87f - o.z * 0.58f;
    v->flash *= 0.975f;
    return counted;
}

int MeteoHitStep(TaskWork* w, float* flash, bool hit) {
    int counted = 0;
    if (hit) {
        if (w->id == 0) {
            ++w->subMode;
            *flash = 1.0f;
            counted = 1;
        }
        // Every contact restarts the lockout, counted or not, so a lasting one counts once. Three
        // calls without contact must pass before another hit counts, unlike the turret, which
        // counts again during a held contact.
        w->id = 3;
    } else if (w->id > 0) {
        --w->id;
    }
    *flash *= 0.98f;
    return counted;
}

// With scale.y at 60 a full cycle takes 102 calls: 61 waiting, 12 charging at 0.9 each, 11 aiming,
// then 11 holding and 7 lowering by 1.5. The timer is cleared at each change of mode because the
// modes share it.
int ZvLazerStep(TaskWork* w, float* charge) {
    switch (w->mode) {
    case LazerWait:
        ++w->timer;
        if (w->timer > static_cast<std::int32_t>(w->scale.y)) {
            w->mode = LazerCharge;
            w->timer = 0;
        }
        return 0;
    case LazerCharge:
        *charge += 0.9f;
        if (*charge >= 10.0f) {
            *charge = 10.0f;
            w->mode = LazerAim;
            w->timer = 0;
        }
        return 0;
    case LazerAim:
        ++w->timer;
        if (w->timer > 10) {
            w->timer = 0;
            w->mode = LazerCool;
            return 1;
        }
        return 0;
    case LazerCool:
        if (w->timer <= 10) {
            ++w->timer;
        } else {
            *charge -= 1.5f;
            if (*charge <= 0.0f) {
                *charge = 0.0f;
                w->mode = LazerWait;
                w->timer = 0;
            }
        }
        return 0;
    default:
        return 0;
    }
}

void VulcanInit(Task* task) {
    if (ObjectRangeCheckDefault(task)) return;
    auto* v = static_cast<ZvVulcanWork*>(MemCalloc(1, sizeof(ZvVulcanWork), VulcanSource, 141));
    // The functions are installed only after this succeeds, so the turret's exec does not run
    // without its block.
    if (!v) return;
    TaskWork* w = task->work;
    task->velocityWork = reinterpret_cast<VelocityWork*>(v);
    task->exec = VulcanExec;
    task->display = VulcanDisplay;
    task->destructor = VulcanDestructor;
    Stage43ModelSet& models = Stage43Models();
    // The model is copied into the turret's own block, so the node points to storage that lives
    // exactly as long as this turret.
    v->landModel = models.vulcanLand.model;
    v->node = models.vulcanLand.node;
    v->node.flags = 0x17u & ~3u;
    v->node.model = &v->landModel;
    v->node.form = KwModelForm::Basic;
    v->node.scale = {1.0f, 1.0f, 1.0f};
    v->node.angles[0] = v->node.angles[2] = 0;
    // Only the yaw is passed on, as in VulcanDisplay. The node is not updated later, so the land
    // stays still while the drawn turret wobbles.
    v->node.angles[1] = w->rotation[1];
    v->node.position = At(w);
    v->node.child = v->node.sibling = nullptr;
    DynamicLandAdd(1u | LandSizeClass(v->landModel.radius + 15.0f, LandSizeWide), &v->node, task);
    ColliInit(task, &VulcanShape, 1, 4);
}

void LockonInit(Task* task) {
    if (ObjectRangeCheckDefault(task)) return;
    TaskWork* w = task->work;
    task->exec = LockonExec;
    task->display = LockonDisplay;
    task->destructor = EmptyFunc;
    const KwVector at = At(w);
    if (LockonSpots(w) == 2) {
        const KwVector right = {at.x + 10.0f, at.y, at.z}, left = {at.x - 10.0f, at.y, at.z};
        ComObjHitChildCreateIdx(task, &right, 1, &LockonSpotShape);
        ComObjHitChildCreateIdx(task, &left, 0, &LockonSpotShape);
    } else {
        ComObjHitChildCreateIdx(task, &at, 0, &LockonSpotShape);
    }
}

void ZvLazerInit(Task* task) {
    if (ObjectRangeCheckDefault(task)) return;
    TaskWork* w = task->work;
    task->display = ZvLazerDisplay;
    task->exec = ZvLazerExec;
    task->destructor = ZvLazerDestructor;
    w->mode = LazerWait;
    ZvChargeOf(task)->value = 0.0f;
    w->subMode = task->setStatus ? task->setStatus->state : 0;
    // A cannon already destroyed starts as a wreck, with no explosion and no second score, and
    // returns before a spot is made, so there is nothing left to lock on to.
    if (w->subMode != 0) {
        w->mode = LazerWreck;
        return;
    }
    const KwVector at = At(w);
    if (Task* spot = ComObjHitChildCreateIdx(task, &at, 0, &LazerSpotShape))
        if (spot->work)
            for (int k = 0; k < 3; ++k) spot->work->rotation[k] = w->rotation[k];
}

void MeteoBulletInit(Task* task) {
    if (ObjectRangeCheckDefault(task)) return;
    task->exec = MeteoBulletExec;
    task->display = MeteoBulletDisplay;
    task->destructor = EmptyFunc;
    MeteoOf(task)->flash = 0.0f;
    ColliInit(task, &MeteoShape, 1, 4);
}

void MeteoBullet2Init(Task* task) {
    if (ObjectRangeCheckDefault(task)) return;
    task->exec = MeteoBullet2Exec;
    task->display = MeteoBullet2Display;
    task->destructor = EmptyFunc;
    MeteoOf(task)->flash = 0.0f;
    ColliInit(task, &Meteo2Shape, 1, 4);
    Stage43ModelSet& models = Stage43Models();
    const float radius = models.meteor2[task->work->scale.x >= 1.0f ? 1 : 0].model.radius;
    if (CollisionRecord* rec = task->work->collision) {
        // The collision takes the size of the chosen model, and MeteoBurst reads the same value to
        // place its fragments. ColliCalcRadius has to follow the change, since it works from the
        // shapes.
        if (rec->shapes) rec->shapes[0].a = radius;
        ColliCalcRadius(task);
    }
}
