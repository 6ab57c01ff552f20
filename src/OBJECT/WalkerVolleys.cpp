// The walkers' two-player specials: sixteen homing shots that spiral out and
// then chase the opponent, a volley of laser shots that leave the muzzles one
// after another and steer toward the opponent's recent position, and the big
// beam, a long capsule that grows while the walker holds its beam action.
// The shots hurt by setting the opponent's hurt bit 0x4; the beam through its
// collision shape.
#include "src/OBJECT/WalkerFx.h"

#include "src/c_colli/Collision.h"
#include "src/land/Land.h"
#include "src/main_gc/Game.h"
#include "src/misc/GameGlobals.h"
#include "src/player/Player.h"
#include "src/set/SetObject.h"

namespace {

// Angle units per radian, with 65536 to a full turn: a quarter turn of pi / 2 gives 16384.
constexpr float WalkerAngleUnits = 65536.0f / 6.2831855f;
constexpr int WalkerBeamAction = 65;
// Half the beam's reach. The step places the capsule's centre this far out plus the radius.
constexpr float WalkerBeamHalfLength = 500.0f;

// The shots' own layout of the walker effect work.
struct WalkerShotWork {
    // This layout is laid over a block allocated with the size of WalkerEffWork, so it must not
    // grow beyond that.
    std::uint8_t unused;
    std::uint8_t target;
    // For homing shots, the updates left until the next wobble; for laser shots, the updates left,
    // counted from timer 40, until steering begins.
    std::int16_t countdown;
    KwVector direction;
    // Keeps the last point read, so a homing shot whose target can no longer be found flies on
    // toward where it was.
    KwVector targetPoint;
    float speed;
};

// The beam's: the player in the second byte, the origin.
struct WalkerBeamWork {
    std::uint8_t unused;
    std::uint8_t player;
    std::int16_t spare;
    KwVector origin;
};

const CollisionShape WalkerSpecialShotShape = {9, ColliFormSphere, 7, 0xE1, 0x00800400u, {0.0f, 0.0f, 0.0f},
                                               2.0f, 0.0f, 0.0f, 0, 0, 0, 0};
// The two sizes are just starting values; the beam's step writes the radius and half length again
// on every update.
const CollisionShape WalkerBeamShape = {8, ColliFormCapsule, 0x70, 0xEF, 0x00800600u, {0.0f, 0.0f, 0.0f},
                                        5.0f, 500.0f, 0.0f, 0, 0, 0, 0};

KwVector WalkerVec(const TaskVector& v) { return {v.x, v.y, v.z}; }
TaskVector WalkerTaskVec(const KwVector& v) { return {v.x, v.y, v.z}; }
float WalkerDot(const KwVector& a, const KwVector& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

// The direction turned about axis by angle.
KwVector WalkerTurn(const KwVector& direction, const KwVector& axis, Angle angle) {
    // Rodrigues' rotation. The axis may have any length, as it is made unit below, and the
    // direction keeps its own length. Turning (1, 0, 0) about (0, 1, 0) by 16384 gives (0, 0, -1).
    if (!angle) return direction;
    const float t = static_cast<float>(angle) / WalkerAngleUnits;
    const float c = std::cos(t), s = std::sin(t);
    const KwVector k = EffToLength(axis, 1.0f);
    const KwVector cross = {k.y * direction.z - k.z * direction.y, k.z * direction.x - k.x * direction.z,
                            k.x * direction.y - k.y * direction.x};
    const float along = WalkerDot(k, direction) * (1.0f - c);
    return {direction.x * c + cross.x * s + k.x * along, direction.y * c + cross.y * s + k.y * along,
            direction.z * c + cross.z * s + k.z * along};
}

// The horizontal axis square to a direction.
KwVector WalkerSideAxis(const KwVector& d) {
    // Swapping x and z with one sign changed gives a vector square to d. A direction straight up
    // or down has no horizontal part, so the x axis stands in.
    const KwVector side = EffToLength({d.z, 0.0f, -d.x}, 1.0f);
    return EffLength(side) > 0.0f ? side : KwVector{1.0f, 0.0f, 0.0f};
}

// Only a walker has a gun down-axis; a shot aimed exactly away from its
// target nudges by it, or stays as it is when the target is no walker.
KwVector WalkerNudge(const KwVector& to, int target) {
    const WalkerWork* ww = WalkerFxWalkerAt(target);
    return ww ? EffAdd(to, EffScale(ww->gunSide, 0.1f)) : to;
}

bool WalkerBodyPoint(int player, KwVector* out) {
    // On false the output is left untouched, and callers rely on that to keep an earlier point.
    const TaskWork* tw = PlayerTaskWorkAt(player);
    if (!tw) return false;
    ColliShapeWorldPos(tw, 0, out);
    return true;
}

void WalkerShotCollision(Task* task) {
    if (ColliInit(task, &WalkerSpecialShotShape, 1, 1) && task->work->collision) {
        task->work->collision->flags &= static_cast<std::uint16_t>(~ColliRecTarget);
        ColliSetRadius(task, 7.0f);
    }
}

void WalkerHurt(int target) {
    // Setting a bit means several shots landing in the same frame count as one hurt. A target that
    // is gone is passed over.
    if (TaskWork* tw = PlayerTaskWorkAt(target)) tw->flags |= 0x4;
}

bool WalkerContact(const TaskWork* w) { return w->collision && (w->collision->flags & ColliRecTouched); }

// ---- Homing shots ----

void WalkerHomingDraw(Task* task) {
    const WalkerShotWork* s = WalkerEffOf<WalkerShotWork>(task);
    // The target's sprites; a target that is no walker has none, and the
    // shooter's own serve instead.
    KwTexList* list = s ? WalkerFxEffectTextures(s->target) : nullptr;
    if (!list && task->parent) list = WalkerFxEffectTextures(PlayerIndexOfTask(task->parent));
    if (!list) return;
    EffFogSwitch(false);
    kwSetAlphaBlend(1, 4, 1);
    kwSetTextureList(list);
    kwSetTextureIndex(3);
    WalkerFxBillboard(WalkerVec(task->work->position), 0.5f, 32.0f);
    kwSetAlphaBlend(1, 4, 5);
    EffFogSwitch(true);
}

void WalkerHomingEnd(Task* task) {
    task->displayLate = nullptr;
    TaskMarkFree(task);
}

} // namespace

void WalkerHomingShotStep(Task* task) {
    TaskWork* w = task->work;
    WalkerShotWork* s = WalkerEffOf<WalkerShotWork>(task);
    // A homing shot does not outlive its parent task, nor the stage.
    if (!w || !s || !task->parent || WalkerFxStageOver() || GameFrameCount <= 1) return WalkerHomingEnd(task);
    const KwVector from = WalkerVec(w->position);
    // Aims at the point stored by the previous update, because the target is read again only after
    // this move.
    KwVector to = EffSub(s->targetPoint, from);
    if (EffLength(to) > 0.0f) {
        to = EffToLength(to, 1.0f);
        // Two unit vectors give -1 when exactly opposed. Without a sideways nudge the blend below
        // would stay on one line and could not start to turn.
        if (WalkerDot(to, s->direction) <= -1.0f) to = WalkerNudge(to, s->target);
        // Tested before it is lowered, so a countdown of 16 lets 16 updates pass and the 17th
        // picks a new speed and wobble.
        if (s->countdown-- <= 0) {
            s->countdown = static_cast<std::int16_t>(16.0f + 24.0f * EffRandom());
            s->speed = 3.5f + 3.0f * EffRandom();
            // The tilt lies within 4096 units, or 22.5 degrees, to either side, and the roll
            // within 11.25 degrees.
            const auto tilt = static_cast<Angle>(4096.0f - 8192.0f * EffRandom());
            const auto roll = static_cast<Angle>(2048.0f - 4096.0f * EffRandom());
            const KwVector wobble =
                WalkerTurn(WalkerTurn(s->direction, WalkerSideAxis(s->direction), tilt), s->direction, roll);
            // The task's scale is not a size here; it stores the wobble direction until the next
            // one is picked. It starts at zero, which leaves the direction unchanged.
            w->scale = WalkerTaskVec(wobble);
        }
        const KwVector wob = EffToLength(EffAdd(s->direction, WalkerVec(w->scale)), 1.0f);
        // The pull toward the target grows with age. The weights sum to 70: at timer 0 the shot
        // follows just its wobble, and from timer 15 on the target gets 15 parts against 55. This
        // is what makes the shots spiral out before they chase.
        const float t = std::min<float>(w->timer, 15.0f);
        const KwVector mixed = EffAdd(EffScale(to, t), EffScale(wob, 70.0f - t));
        if (EffLength(mixed) > 0.0f) s->direction = EffToLength(mixed, 1.0f);
    }
    const KwVector next = EffAdd(from, EffScale(s->direction, s->speed));
    w->position = WalkerTaskVec(next);
    // Joins the old and new positions, so the trail has no gaps whatever the speed.
    WalkerTracerCreate(&next, &from, s->target);
    WalkerBodyPoint(s->target, &s->targetPoint);
    if (ObjectRangeCheck(task, 250000.0f) || WalkerContact(w)) return WalkerHomingEnd(task);
    if (EffLength(EffSub(next, s->targetPoint)) < 4.0f) {
        WalkerHurt(s->target);
        return WalkerHomingEnd(task);
    }
    // No collision is registered for the first five updates, timer 0 to 4, which gives the shot
    // room to leave the muzzle.
    if (w->timer > 4) ColliRegister(task);
    ++w->timer;
}

namespace {

void WalkerHomingShotsEffect(Task* attacker, int target, const KwVector* aim, const KwVector* start) {
    if (!attacker || !aim || !start) return;
    const KwVector d = EffToLength(*aim, 1.0f);
    for (int i = 0; i < 16; ++i) {
        Task* task = WalkerEffChildCreate(attacker, WalkerHomingShotStep);
        // Shots already made keep flying when a later one cannot be created.
        if (!task) return;
        TaskWork* w = task->work;
        WalkerShotWork* s = WalkerEffOf<WalkerShotWork>(task);
        w->id = static_cast<std::uint8_t>(i);
        w->subMode = 16;
        w->timer = 0;
        w->position = WalkerTaskVec(*start);
        w->scale = {0.0f, 0.0f, 0.0f};
        s->target = static_cast<std::uint8_t>(target);
        WalkerShotCollision(task);
        // Between 6144 and 10240 units, so each shot leaves 34 to 56 degrees off the aim.
        const auto spread = static_cast<Angle>(6144.0f + 4096.0f * EffRandom());
        // Tilts the aim away from itself and then rolls it round the aim in steps of 22.5 degrees.
        // Shot 4 rolls by 4 * 4096 = 16384, a quarter turn, so the sixteen form a cone.
        s->direction = EffToLength(WalkerTurn(WalkerTurn(d, WalkerSideAxis(d), spread), d, i * 65536 / 16), 1.0f);
        // The fallback for a target whose body point cannot be read; the call below overwrites it
        // when it can.
        s->targetPoint = *start;
        WalkerBodyPoint(target, &s->targetPoint);
        s->speed = 3.5f + 3.0f * EffRandom();
        s->countdown = static_cast<std::int16_t>(16.0f + 24.0f * EffRandom());
        task->destructor = EmptyFunc;
        task->displayLate = WalkerHomingDraw;
    }
}

// ---- Laser volley ----

void WalkerLaserAngles(TaskWork* w, const KwVector& d) {
    // A direction of (-1, 0, 0) gives zero for both angles, so that is the way the undrawn model
    // points. The clamp keeps rounding slightly past 1 from turning asin into NaN.
    w->rotation[2] = static_cast<Angle>(std::asin(std::clamp(-d.y, -1.0f, 1.0f)) * WalkerAngleUnits);
    w->rotation[1] = static_cast<Angle>(std::atan2(d.z, -d.x) * WalkerAngleUnits);
}

void WalkerLaserBurst(Task* task, int owner) {
    // The position has already been moved on, so the explosion appears where the shot ended. The
    // burst itself sets no hurt bit.
    const KwVector at = WalkerVec(task->work->position);
    WalkerExplosionSpriteCreate(&at, owner);
    task->display = nullptr;
    TaskMarkFree(task);
}

int WalkerLaserOwner(const Task* task) { return task->parent ? PlayerIndexOfTask(task->parent) : -1; }

void WalkerLaserDraw(Task* task) {
    const int owner = WalkerLaserOwner(task);
    const WalkerWork* ww = WalkerFxWalkerAt(owner);
    KwTexList* list = WalkerFxModelTextures(owner);
    KwObject* model = ww ? WalkerFxPlayerModel(WalkerLaserModel(ww->modelKind, ww->characterId)) : nullptr;
    // The push is tested last, so none of the other failures leaves a matrix on the stack.
    if (!list || !model || !kwPushMatrixStack()) return;
    EffFogSwitch(false);
    kwSetTextureList(list);
    const TaskWork* w = task->work;
    KwMatrix* m = kwGetCurrentMatrix();
    kwTranslateMatrix(m, w->position.x, w->position.y, w->position.z);
    kwRotateMatrixY(m, w->rotation[1]);
    kwRotateMatrixZ(m, w->rotation[2]);
    WalkerFxDrawModel(model);
    kwPopMatrixStack();
    EffFogSwitch(true);
}

} // namespace

void WalkerLaserShotFly(Task* task) {
    TaskWork* w = task->work;
    WalkerShotWork* s = WalkerEffOf<WalkerShotWork>(task);
    const int owner = WalkerLaserOwner(task);
    // Unlike the homing shots, a laser shot also ends when its target no longer has task work.
    if (!w || !s || !task->parent || !PlayerTaskWorkAt(s->target) || WalkerFxStageOver() || GameState == 7) {
        task->display = nullptr;
        return TaskMarkFree(task);
    }
    KwAngles unused;
    PlayerGetHistory(s->target, 2, &s->targetPoint, &unused);
    const KwVector from = WalkerVec(w->position);
    KwVector to = EffSub(s->targetPoint, from);
    // For the first 40 updates the shot flies straight along the direction it left the muzzle
    // with.
    if (w->timer >= 40 && EffLength(to) > 0.0f) {
        to = EffToLength(to, 1.0f);
        const float dot = WalkerDot(s->direction, to);
        if (dot <= -1.0f) to = WalkerNudge(to, s->target);
        else if (w->timer - s->countdown > 120 && dot < std::cos(25.0f * 3.14159265f / 180.0f)) to = s->direction;
        w->scale = WalkerTaskVec(to);
        // The countdown falls from timer 40 on and then stays at 0, so steering goes on at each
        // update. Shot 0 starts with 4 and turns from timer 44; shot 17 starts with 5 * 17 + 4 =
        // 89 and turns from timer 129. The volley thus bends round one shot after another.
        if (s->countdown-- <= 0) {
            // Weights of 8.5 to 1.5 make the turn gradual; the direction is made unit again so
            // that the speed stays as set.
            s->direction = EffToLength(EffAdd(EffScale(s->direction, 8.5f), EffScale(to, 1.5f)), 1.0f);
            s->countdown = 0;
        }
    }
    const KwVector next = EffAdd(from, EffScale(s->direction, s->speed));
    w->position = WalkerTaskVec(next);
    bool burst = false;
    // On this stage the land is not asked; a circle of radius 190 round the origin is the limit
    // instead.
    if (StageNumber == 29) {
        burst = std::sqrt(next.x * next.x + next.z * next.z) > 190.0f;
    } else {
        GroundQuery q = {};
        q.point = next;
        LandRaySixDir(&q);
        // Must match the order of the query's six sides, two for each axis. A hit within 3 units
        // of the shot counts: at y 10 over a floor at 8 the gap is 2 and the shot bursts.
        const float at[6] = {next.x, next.x, next.y, next.y, next.z, next.z};
        for (int k = 0; k < 6; ++k)
            if (q.side[k].hit && std::fabs(q.side[k].coordinate - at[k]) <= 3.0f) burst = true;
    }
    // Leaves before the tracer is made, so the move that meets the land adds no trail.
    if (burst) return WalkerLaserBurst(task, owner);
    WalkerTracerCreate(&next, &from, s->target);
    WalkerLaserAngles(w, s->direction);
    if (ObjectRangeCheck(task, 250000.0f)) {
        task->display = nullptr;
        return TaskMarkFree(task);
    }
    if (WalkerContact(w)) return WalkerLaserBurst(task, owner);
    // Coming this close hurts the target directly and ends the shot without an explosion, unlike a
    // collision contact just above.
    if (EffLength(EffSub(next, s->targetPoint)) < 4.0f) {
        WalkerHurt(s->target);
        task->display = nullptr;
        return TaskMarkFree(task);
    }
    if (w->timer >= 421) return WalkerLaserBurst(task, owner);
    if (w->timer > 4) ColliRegister(task);
    ++w->timer;
}

void WalkerLaserShotWait(Task* task) {
    TaskWork* w = task->work;
    WalkerShotWork* s = WalkerEffOf<WalkerShotWork>(task);
    const int owner = WalkerLaserOwner(task);
    WalkerWork* ww = WalkerFxWalkerAt(owner);
    if (!w || !s || !ww) return TaskMarkFree(task);
    // The id is the launch delay. All shots are made together, and shot i waits i updates and
    // fires on the next, so one leaves per update. The index survives in subMode because this
    // counter is used up.
    if (w->id-- != 0) return;
    const int index = w->subMode;
    // Read from the walker at launch, so the shot starts where the muzzle is now. Even indexes use
    // point 7 and odd ones point 8.
    const KwVector at = WalkerPoint(ww, 7 + (index % 6) % 2);
    const KwVector d = EffToLength(WalkerAxis(ww, 9), 1.0f);
    w->position = WalkerTaskVec(at);
    // A zero axis would leave the shot without a heading, so x is used instead.
    s->direction = EffLength(d) > 0.0f ? d : KwVector{1.0f, 0.0f, 0.0f};
    WalkerShotCollision(task);
    WalkerLaserAngles(w, s->direction);
    s->speed = 2.5f + 2.0f * EffRandom();
    w->scale = WalkerTaskVec(s->direction);
    s->countdown = static_cast<std::int16_t>(5 * index + 4);
    w->timer = 0;
    // The task goes over from waiting to flying. It had no collision shape or display until now,
    // so a waiting shot can neither be seen nor touched.
    task->exec = WalkerLaserShotFly;
    task->destructor = EmptyFunc;
    task->display = WalkerLaserDraw;
}

namespace {

void WalkerLaserShotsEffect(Task* walker, int target) {
    if (!walker) return;
    const CharacterWork* cw = CharacterWorkOf(walker);
    const int n = cw && cw->modelKind == WalkerKindDark ? 36 : 18;
    for (int i = n - 1; i >= 0; --i) {
        Task* task = WalkerEffChildCreate(walker, WalkerLaserShotWait);
        // A shot that cannot be made leaves a gap in the volley; the others keep their own delays.
        if (!task) continue;
        task->work->id = static_cast<std::uint8_t>(i);
        task->work->subMode = static_cast<std::uint8_t>(i);
        WalkerEffOf<WalkerShotWork>(task)->target = static_cast<std::uint8_t>(target);
    }
}

// ---- The big beam ----

void WalkerBeamDraw(Task* task) {
    const WalkerBeamWork* b = WalkerEffOf<WalkerBeamWork>(task);
    const WalkerWork* ww = b ? WalkerFxWalkerAt(b->player) : nullptr;
    if (!ww || !WalkerFxEffectTextures(b->player) || !kwPushMatrixStack()) return;
    EffFogSwitch(false);
    if (KwTexList* list = WalkerFxModelTextures(b->player)) kwSetTextureList(list);
    const TaskWork* w = task->work;
    KwMatrix* m = kwGetCurrentMatrix();
    kwTranslateMatrix(m, b->origin.x, b->origin.y, b->origin.z);
    kwRotateMatrixY(m, w->rotation[1]);
    kwRotateMatrixX(m, w->rotation[0]);
    // Just the width follows the radius; the length stays at 1. At the full radius of 35 the
    // models are 3.5 times as wide.
    kwScaleCurrentMatrix(0.1f * w->scale.x, 1.0f, 0.1f * w->scale.x);
    // Innermost, so the models are turned before the width scale applies and their length falls on
    // the unscaled y axis of the beam.
    kwRotateMatrixZ(m, 0xC000);
    int models[3];
    WalkerBeamModels(ww->modelKind, ww->characterId, models);
    for (int model : models) WalkerFxDrawModel(WalkerFxPlayerModel(model));
    kwPopMatrixStack();
    EffFogSwitch(true);
}

} // namespace

void WalkerBigBeamExec(Task* task) {
    TaskWork* w = task->work;
    WalkerBeamWork* b = WalkerEffOf<WalkerBeamWork>(task);
    const TaskWork* pw = b ? PlayerTaskWorkAt(b->player) : nullptr;
    WalkerWork* ww = b ? WalkerFxWalkerAt(b->player) : nullptr;
    if (!w || !pw || !ww || WalkerFxStageOver() || GameState == 7) {
        task->displayLate = nullptr;
        return TaskMarkFree(task);
    }
    float& radius = w->scale.x;
    // While the action lasts the beam widens by 0.5 per update, reaching 35 after 70, and follows
    // the muzzle. The angles turn the y axis onto the aim: an axis of (0, 0, 1) gives a quarter
    // turn about x and no heading.
    if (w->mode == 0 && pw->mode == WalkerBeamAction) {
        radius = StepFloatToward(radius, 35.0f, 0.5f);
        const KwVector a = EffToLength(WalkerAxis(ww, 9), 1.0f);
        w->rotation[0] = static_cast<Angle>(std::acos(std::clamp(a.y, -1.0f, 1.0f)) * WalkerAngleUnits);
        w->rotation[1] = static_cast<Angle>(std::atan2(a.x, a.z) * WalkerAngleUnits);
        b->origin = WalkerPoint(ww, 7);
    } else {
        radius = StepFloatToward(radius, 0.0f, 1.0f);
        // Set for good: even if the player takes up the action again, this beam goes on shrinking.
        // It takes 35 updates from full width, with its origin and angles left as they were last
        // set.
        w->mode = 1;
        if (radius <= 0.0f) {
            task->displayLate = nullptr;
            return TaskMarkFree(task);
        }
    }
    // The capsule lies around the far end; its near cap stays 30 units ahead
    // of the muzzle, so the beam never strikes the walker that fires it.
    if (w->collision && w->collision->shapeCount) {
        w->collision->shapes[0].a = radius;
        w->collision->shapes[0].b = WalkerBeamHalfLength - 30.0f;
    }
    // Same order of turns as in the draw, so the collision capsule lies along the visible beam.
    KwMatrix m = kwIdentityMatrix();
    kwRotateMatrixY(&m, w->rotation[1]);
    kwRotateMatrixX(&m, w->rotation[0]);
    // Adding the radius holds the near cap in place while the beam widens. At radius 35 the centre
    // is at 535, and 535 - 470 - 35 = 30.
    const KwVector along = {0.0f, WalkerBeamHalfLength + radius, 0.0f};
    KwVector out;
    kwTransformPoint(&m, &out, &along, 1);
    w->position = WalkerTaskVec(EffAdd(b->origin, out));
    // A shrinking beam is still drawn but no longer registered for collision.
    if (w->mode == 0) ColliRegister(task);
    // Set here and not at creation, so the beam is first drawn after its origin and angles have
    // been worked out.
    if (!task->displayLate) task->displayLate = WalkerBeamDraw;
}

namespace {

void WalkerBigBeamEffect(int player) {
    Task* owner = PlayerTaskAt(player);
    if (!owner || !WalkerFxWalkerAt(player)) return;
    Task* task = WalkerEffChildCreate(owner, WalkerBigBeamExec);
    if (!task) return;
    TaskWork* w = task->work;
    WalkerBeamWork* b = WalkerEffOf<WalkerBeamWork>(task);
    b->player = static_cast<std::uint8_t>(player);
    b->origin = WalkerVec(PlayerTaskWorkAt(player)->position);
    w->mode = 0;
    w->objectClass = 6;
    w->scale = {0.0f, 0.0f, 0.0f};
    if (ColliInit(task, &WalkerBeamShape, 1, 3) && w->collision) {
        w->collision->flags &= static_cast<std::uint16_t>(~ColliRecTarget);
        // At full width the capsule reaches 470 + 35 = 505 units from its centre, which stays
        // inside this radius.
        ColliSetRadius(task, 520.0f);
    }
    task->destructor = EmptyFunc;
}

} // namespace

int WalkerLaserModel(int modelKind, int characterId) {
    // The model kind is tested before the character id, so the id matters just for walkers of
    // neither special kind.
    if (modelKind == WalkerKindLumo) return 459;
    if (modelKind == WalkerKindDark) return 482;
    return characterId == 7 ? 292 : 326;
}

void WalkerBeamModels(int modelKind, int characterId, int out[3]) {
    // The first of three consecutive models; a Lumo walker gets 455, 456 and 457.
    const int first = modelKind == WalkerKindLumo ? 455 : modelKind == WalkerKindDark ? 478 : characterId == 7 ? 288 : 322;
    for (int i = 0; i < 3; ++i) out[i] = first + i;
}

void WalkerSpecialsConnect() {
    // The laser and beam steps look the walker up again on each update, so these hooks merely
    // start the tasks.
    WalkerEffectHooks.homingShots = WalkerHomingShotsEffect;
    WalkerEffectHooks.laserShots = WalkerLaserShotsEffect;
    WalkerEffectHooks.bigBeam = WalkerBigBeamEffect;
}
