// Stage 32's meteors: the floating rock that shatters at a touch, the burning
// meteors the stage drops round the camera and the fireballs it throws at the
// land near the player, which bounce, burn and burst.
#include "src/stg32_Stellith/Stage32Internal.h"

#include "graphics/kw/KwChunkDraw.h"
#include "graphics/kw/KwLibrary.h"
#include "src/Enemy/Enemy.h"
#include "src/OBJECT/ObjectEffects.h"
#include "src/OBJECT/ObjectFramework.h"
#include "src/OBJECT/StageObjects.h"
#include "src/c_colli/Collision.h"
#include "src/land/Land.h"
#include "src/main_gc/GameMemory.h"
#include "src/misc/Misc.h"
#include "src/player/Player.h"
#include "src/player/PlayerCore.h"
#include "src/score/Score.h"
#include "src/sound/SeSlot.h"

#include <cmath>

namespace {

// The radius of 10 is a starting value: ObjectMeteo replaces it with 0.7 of the model's radius,
// and MeteoExec falls back to the same 10 when the task has no collision shape.
const CollisionShape MeteoShape = {0, ColliFormSphere, 0x77, 0x00, 0, {0, 0, 0}, 10.0f, 0, 0, 0, 0, 0, 0};
// The 5.6 radius stays in use after ObjectFireBall has sized the live shape from the model,
// because FireBallExec reads it from here for the size of the shatter.
const CollisionShape FireBallShape = {0, ColliFormSphere, 0x70, 0x36, 0x400, {0, 0, 0}, 5.6f, 0, 0, 0, 0, 0, 0};

// State of one fireball, zeroed by MemCalloc. The step is the last flight step, 5 long, kept after
// landing as the line the bounce runs along; the spins are degrees a frame.
struct FireBallWork {
    KwVector step;
    // How far the landed ball stands back from its end point along the flight line; speed is added
    // to it once a frame.
    float height;
    float speed;
    float spinX;
    float spinY;
};

// The scale is read as settings: x picks the look by the low bit of its whole part, so 3.7 becomes
// 3 and gives 1, while y and z feed the spin in MeteoExec.
int MeteoVariant(const TaskWork* w) { return static_cast<int>(w->scale.x) & 1; }

// The shatter of a rock or a fireball: `count` fragments from an identity
// matrix at the centre, each spun twice at random, the first five of piece A.
void Shatter(const TaskWork* w, int count, float radius, float upBase, float upLift, KwModel* pieceA, KwModel* pieceB,
             std::uint32_t flags) {
    const KwVector at = {w->position.x, w->position.y, w->position.z};
    for (int i = 0; i < count; ++i) {
        // One random number sets both distance and speed, so a fragment that starts farther out
        // also leaves faster. With radius 10 and upBase 2, a value of 0.5 gives a start 7.5 out
        // and a speed of 3.
        const float r = Stage32Random();
        KwMatrix m = kwIdentityMatrix();
        kwRotateMatrixZ(&m, static_cast<Angle>(Stage32Degrees(Stage32Random() * 720.0f)));
        kwRotateMatrixX(&m, static_cast<Angle>(Stage32Degrees(Stage32Random() * 720.0f)));
        const KwVector local = {0.0f, 0.5f * (1.0f + r) * radius, 0.0f};
        const KwVector dir = {0.0f, upBase + 2.0f * r, 0.0f};
        KwVector p, v;
        kwTransformPoint(&m, &p, &local, 1);
        kwTransformPoint(&m, &v, &dir, 1);
        // Added after the turn, so the lift points straight up whatever way the fragment flies.
        v.y += upLift;
        p = {p.x + at.x, p.y + at.y, p.z + at.z};
        const Angle angles[3] = {0, 0, 0};
        EfCrash3DModelPiece(&p, angles, -100000.0f, &v, nullptr, i < 5 ? pieceA : pieceB, nullptr, flags);
    }
}

void MeteoExec(Task* task) {
    if (ObjectRangeCheckDefault(task)) return;
    TaskWork* w = task->work;
    // The hit is looked up before this frame's ColliRegister, and the branch below returns without
    // registering, so a shattered rock isn't put up for another hit.
    const CollisionHit* hit = ColliFindPlayerHit(task);
    if (hit && hit->other) {
        SeRequest(8, nullptr, 0, 0);
        const float radius = w->collision && w->collision->shapeCount ? w->collision->shapes[0].a : 10.0f;
        Stage32ModelSet& m = Stage32Models();
        Shatter(w, 30, radius, 2.0f, 0.0f, m.meteoPiece[0].model(), m.meteoPiece[1 + MeteoVariant(w)].model(),
                0x80000u);
        const KwVector at = {w->position.x, w->position.y, w->position.z};
        ExplosionBlastAdd(&at, 5.0f * radius);
        Stage32PlacementDone(task);
        // The rock is freed by the next run of exec, not here, so the task stays valid until this
        // call is over.
        task->exec = TaskFree;
        return;
    }
    ColliRegister(task);
    // The settings add to a base spin in degrees: with scale y at 0 the rock turns 0.36 a frame, a
    // full turn in 1000 frames.
    w->rotation[0] += Stage32Degrees(w->scale.y + 0.36f);
    w->rotation[1] += Stage32Degrees(w->scale.z + 0.45f);
}

void MeteoDisplay(Task* task) {
    LightSelect(3);
    Stage32PushPlace(task->work);
    kwDrawChunkModel(Stage32Models().meteo[MeteoVariant(task->work)].model());
    kwPopMatrixStack();
    LightSelect(LightObject);
}

// Flies in a straight line with no land or collision test; age alone ends it. Here scale is the
// movement per frame, the timer is the age and the third rotation is the lifetime in frames.
void MeteoFallExec(Task* task) {
    TaskWork* w = task->work;
    w->position.x += w->scale.x;
    w->position.y += w->scale.y;
    w->position.z += w->scale.z;
    if (Stage32Random() < 0.8f) {
        // Half a step ahead of the position just reached.
        const KwVector at = {w->position.x + 0.5f * w->scale.x, w->position.y + 0.5f * w->scale.y,
                             w->position.z + 0.5f * w->scale.z};
        const KwVector still = {0, 0, 0};
        if (Particle* puff = BombPtclCreateFast(&at, &still, 38.0f + 70.0f * Stage32Random(), 0.0f)) {
            // A lifetime of zero or less counts as 1, which keeps the division below defined.
            const int lifetime = w->rotation[2] > 0 ? w->rotation[2] : 1;
            const float f = static_cast<float>(w->timer) / static_cast<float>(lifetime);
            // The blend factor stays 0 for the first half of the life, then climbs to 1. With a
            // lifetime of 100, age 50 gives 0, age 75 gives 0.5 and age 100 gives 1.
            puff->colour = ColorLerp(0xFFFF7000u, 0xFFFF2030u, f <= 0.5f ? 0.0f : 2.0f * (f - 0.5f));
        }
    }
    w->rotation[0] += 0x41;
    w->rotation[1] += 0x51;
    // The age from before the increment is tested, so a lifetime of 100 counted from 0 ends on the
    // 102nd run, when the age is 101.
    const int age = w->timer;
    w->timer = static_cast<std::uint16_t>(age + 1);
    if (age > w->rotation[2]) {
        Stage32PlacementDone(task);
        TaskFree(task);
    }
}

void MeteoFallDisplay(Task* task) {
    const TaskWork* w = task->work;
    kwPushMatrixStack();
    kwTranslateMatrix(kwGetCurrentMatrix(), w->position.x, w->position.y, w->position.z);
    kwRotateMatrixYOrCurrent(static_cast<Angle>(w->rotation[1]), nullptr);
    kwRotateMatrixXOrCurrent(static_cast<Angle>(w->rotation[0]), nullptr);
    kwDrawChunkModel(Stage32Models().meteoFall.model());
    kwPopMatrixStack();
}

// Pairs with the increment in ObjectMeteoFall_stg32; sitting in the destructor, it gives the count
// back however the task comes to be freed.
void MeteoFallDestruct(Task*) { --Stage32MeteorCount; }

FireBallWork* FireBallOf(Task* task) { return static_cast<FireBallWork*>(task->userData.pointer); }

// One key for the roar of every fireball.
const int FireBallRoarKey = 0;

// Two phases share the timer. While it is 0 the ball flies at its end point, which is stored in
// scale; the first landed frame makes it nonzero, and from then on the ball bounces until the
// timer reaches 60.
void FireBallExec(Task* task) {
    FireBallWork* f = FireBallOf(task);
    // The work is null when its allocation failed in ObjectFireBall. Freeing the task here still
    // runs the destructor, so the count stays balanced.
    if (!f) {
        TaskFree(task);
        return;
    }
    TaskWork* w = task->work;
    const KwVector at = {w->position.x, w->position.y, w->position.z};
    if (PlayerInSphere(&at, 300.0f)) SeRequestAtTimed(0, &w->position.x, &FireBallRoarKey, 1, 0, 120);
    const float dx = w->scale.x - w->position.x, dy = w->scale.y - w->position.y, dz = w->scale.z - w->position.z;
    const float d = std::sqrt(dx * dx + dy * dy + dz * dz);
    const bool hit = ColliWasHit(task) != 0;
    float smoke;
    // The ball flies only while a whole step of 5 fits, so it can't overshoot and d is never zero
    // in the division. From 12 away it goes to 7, then 2, then lands. A hit in flight starts the
    // landing too.
    if (d >= 5.0f && w->timer == 0 && !hit) {
        f->step = {dx * 5.0f / d, dy * 5.0f / d, dz * 5.0f / d};
        w->position.x += f->step.x;
        w->position.y += f->step.y;
        w->position.z += f->step.z;
        f->spinX = 1.2f;
        f->spinY = 1.5f;
        SeRequestAtTimed(1, &w->position.x, task, 1, 0, 15);
        smoke = 0.5f;
    } else {
        // Such a ball flies like the others, but on landing it does the impact, the explosion and
        // the shatter in a single frame and sets the timer straight to 60.
        const bool atOnce = w->subMode == 1;
        // Dividing the step by 5 makes it a unit vector, so the ball stands height units back up
        // the path it came down. This uses the height from before this frame's update.
        w->position.x = w->scale.x - f->step.x * f->height / 5.0f;
        w->position.y = w->scale.y - f->step.y * f->height / 5.0f;
        w->position.z = w->scale.z - f->step.z * f->height / 5.0f;
        f->height += f->speed;
        if (f->height < 0.0f) {
            f->speed = std::fabs(f->speed) * 0.5f;
            f->height = 0.0f;
        }
        // Pull and drag on the bounce. The impact below overwrites the result with 3, so the next
        // frames give height 3 and speed 2.4, then height 5.4 and speed 1.824.
        f->speed = (f->speed - 0.5f) * 0.96f;
        const KwVector here = {w->position.x, w->position.y, w->position.z};
        if (w->timer == 0 || atOnce) {
            for (int p = 0; p < 2; ++p) {
                const TaskWork* pw = PlayerTaskWorks[p];
                if (!pw) continue;
                const float ex = pw->position.x - here.x, ey = pw->position.y - here.y, ez = pw->position.z - here.z;
                if (ex * ex + ey * ey + ez * ez < 150.0f * 150.0f) VibRequest(p, 0, 15, 5);
            }
            SeRequestAt(2, &w->position.x, nullptr, 0, 0);
            EsShakeRadCreate(&here, 100.0f, 3.0f);
            f->speed = 3.0f;
        }
        // The explosion comes three frames before the shatter, and is left out when no player is
        // within 460.
        if ((w->timer == 55 || atOnce) && PlayerInSphere(&here, 460.0f)) ExplosionCreate(&here, 3);
        if (w->timer == 58 || atOnce) {
            Stage32ModelSet& m = Stage32Models();
            Shatter(w, 15, FireBallShape.a, 1.0f, 0.5f, m.firePiece[0].model(), m.firePiece[1].model(), 0x2000u);
            SeRequestAt(3, &w->position.x, nullptr, 0, 0);
        }
        smoke = 0.1f;
        f->spinX *= 0.99f;
        f->spinY *= 0.99f;
        // Landed frames run with the timer at 0 to 59; the one that raises it to 60 falls through
        // to the freeing branch below, with no further registration or spin.
        w->timer = static_cast<std::uint16_t>(atOnce ? 60 : w->timer + 1);
    }
    if (w->timer < 60) {
        ColliRegister(task);
        w->rotation[0] += Stage32Degrees(f->spinX);
        w->rotation[1] += Stage32Degrees(f->spinY);
        if (Stage32Random() < smoke) {
            const KwVector here = {w->position.x, w->position.y, w->position.z};
            const KwVector still = {0, 0, 0};
            if (Particle* puff = BombPtclCreateFast(&here, &still, 20.0f + 30.0f * Stage32Random(), 0.0f))
                puff->colour = 0xFF3020FFu;
        }
    } else {
        Stage32PlacementDone(task);
        TaskFree(task);
    }
}

void FireBallDisplay(Task* task) {
    const TaskWork* w = task->work;
    kwPushMatrixStack();
    kwTranslateMatrix(kwGetCurrentMatrix(), w->position.x, w->position.y, w->position.z);
    kwRotateMatrixYOrCurrent(static_cast<Angle>(w->rotation[1]), nullptr);
    kwRotateMatrixXOrCurrent(static_cast<Angle>(w->rotation[0]), nullptr);
    KwModel* model = Stage32Models().fireBall.model();
    if (w->timer == 0) kwDrawChunkModel(model);
    else Stage32DrawTinted(model, ColorLerp(0xFFFFFFFFu, 0xFFFF1010u, static_cast<float>(w->timer) / 60.0f));
    kwPopMatrixStack();
}

// Also runs when the work was never allocated, hence the test; the count was raised either way.
void FireBallDestruct(Task* task) {
    if (task->userData.pointer) MemFree(task->userData.pointer, "o_sl_meteo", 561);
    task->userData.pointer = nullptr;
    --Stage32FireBallCount;
}

} // namespace

void ObjectMeteo(Task* task) {
    if (ObjectRangeCheckDefault(task)) return;
    TaskWork* w = task->work;
    // The starting angles are random, so whatever rotation the task came with is discarded.
    for (int i = 0; i < 3; ++i) w->rotation[i] = Stage32Degrees(Stage32Random() * 360.0f);
    task->exec = MeteoExec;
    task->display = MeteoDisplay;
    task->destructor = EmptyFunc;
    ColliInit(task, &MeteoShape, 1, 4);
    if (w->collision && w->collision->shapeCount) {
        // A model radius of 20 gives a shape of 14. This has to follow ColliInit, which sets up
        // the record, and ColliCalcRadius comes after the change so that it works from the new
        // size.
        w->collision->shapes[0].a = 0.7f * Stage32Models().meteo[MeteoVariant(w)].cnk.model.radius;
        ColliCalcRadius(task);
    }
}

// The creator must fill in position, scale (movement per frame) and the third rotation (lifetime).
// A lifetime left at 0 ends the meteor on its second run.
void ObjectMeteoFall_stg32(Task* task) {
    ++Stage32MeteorCount;
    task->exec = MeteoFallExec;
    task->display = MeteoFallDisplay;
    task->destructor = MeteoFallDestruct;
}

// Position and scale must hold the start and end points before the first FireBallExec. A failed
// allocation isn't handled here: the first exec sees the null and frees the task.
void ObjectFireBall(Task* task) {
    auto* f = static_cast<FireBallWork*>(MemCalloc(1, sizeof(FireBallWork), "o_sl_meteo", 537));
    task->userData.pointer = f;
    ++Stage32FireBallCount;
    task->exec = FireBallExec;
    task->display = FireBallDisplay;
    task->destructor = FireBallDestruct;
    ColliInit(task, &FireBallShape, 1, 4);
    if (task->work->collision && task->work->collision->shapeCount) {
        task->work->collision->shapes[0].a = 0.7f * Stage32Models().fireBall.cnk.model.radius;
        ColliCalcRadius(task);
    }
}

// The start lies 1300 from the world's vertical axis on the target's side and 1000 above the
// target; the end stops 20 short of it. A target of (300, 0, 400) gives a start of (780, 1000,
// 1040) and an end near (307.5, 15.6, 410).
void Stage32FireBallPath(const KwVector& target, KwVector* start, KwVector* end) {
    const float sum = target.x * target.x + target.z * target.z;
    const float d = sum > 0.0f ? std::sqrt(sum) : 0.0f;
    // A target this close to the axis gives no usable direction, so the start is picked at random
    // round the axis.
    if (d <= 1.0f) {
        start->x = (Stage32Random() - 0.5f) * 2600.0f;
        start->z = (Stage32Random() - 0.5f) * 2600.0f;
    } else {
        start->x = target.x * 1300.0f / d;
        start->z = target.z * 1300.0f / d;
    }
    start->y = target.y + 1000.0f;
    const float lx = target.x - start->x, ly = target.y - start->y, lz = target.z - start->z;
    const float l = std::sqrt(lx * lx + ly * ly + lz * lz);
    const float k = l > 0.0f ? (l - 20.0f) / l : 0.0f;
    *end = {start->x + lx * k, start->y + ly * k, start->z + lz * k};
}

// Returns null when no task can be made. The ball frees itself after its burst, so a caller that
// keeps the pointer must expect it to go stale.
Task* Stage32FireBallCreate(const KwVector& target, bool burstAtOnce) {
    KwVector start, end;
    Stage32FireBallPath(target, &start, &end);
    Task* t = TaskCreateWithWork(2, "ObjectFireBall", ObjectFireBall, TaskWithWork);
    if (!t) return nullptr;
    t->work->position = {start.x, start.y, start.z};
    t->work->scale = {end.x, end.y, end.z};
    if (burstAtOnce) t->work->subMode = 1;
    // Started at once, so the count holds it before the next frame's check.
    ObjectFireBall(t);
    return t;
}
