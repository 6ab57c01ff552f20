// The energy of the final bosses: the volley of glowing balls the first boss
// breathes out over the arena, which then circle it at the player's distance,
// and the energy eggs the spit scatters, which rise, pulse, fly at the player
// and burst (the second boss's eggs are a variant of the same rule).
#include "src/BossLast1/BossLast1Fight.h"

#include "graphics/kw/KwChunkDraw.h"
#include "graphics/kw/KwObjectTree.h"
#include "src/OBJECT/EffectCommon.h"
#include "src/OBJECT/ObjectEffects.h"
#include "src/c_colli/Collision.h"
#include "src/land/Land.h"
#include "src/main_gc/GameMemory.h"
#include "src/misc/GameGlobals.h"
#include "src/misc/Misc.h"
#include "src/player/Player.h"
#include "src/player/PlayerCore.h"
#include "src/score/Score.h"
#include "src/sound/SeSlot.h"

#include <cmath>

// Two kinds of attack live here, each a task driven by its mode. A volley, child of the boss,
// creates balls as its own children; BL1EnergyRelease lets them go, and each ball then flies out,
// circles the arena centre and shrinks away. Eggs are separate tasks that rise, pulse, wait, aim
// once at the player and burst. Volley, balls and eggs stop while BL1Frozen is true. LastBoss1Hurt
// is shared: a ball or an egg can set it, and while it is set volleys stop charging and balls no
// longer touch.
const BL1EnergyVariant BL1EnergyVariants[3] = {{88, 80, 4.0f, 0.9f}, {88, 80, 4.5f, 1.25f}, {88, 80, 5.0f, 1.75f}};

const BL1EggVariant BL1EggFirst = {150.0f, 0.5f, 0.75f, 500.0f, nullptr, nullptr};
const BL1EggVariant BL1EggSecond = {400.0f, 0.25f, 0.75f, 2000.0f, nullptr, nullptr};

namespace {

constexpr const char* EnergySource = "BossLast1\\bl1_energy";

// Kind 0 has a target task, kind 1 charges itself on a timer, and kind 2 comes from a lifetime
// that is negative as a signed byte. A count of 0 means no limit. The source is a borrowed pointer
// that the balls go on reading, so it must outlive them.
struct VolleyRecord {
    std::uint8_t kind, variant, count, lifetime;
    float turn, a, b;
    const KwVector* source;
    KwVector aim;
    Task* target;
};

// orbitStep is the angle for one update when speed equals the variant's turn. Once hold is set,
// nothing here clears it, and the ball keeps its radius.
struct BallRecord {
    std::uint8_t variant;
    std::int32_t orbitStep;
    const KwVector* source;
    float offset, aimX, targetHeight, aimZ, speed, hum, vy;
    std::uint8_t hold;
    KwVector velocity;
};

// Volley and Ball read the same auxWork slot with different layouts, so each may be used only on
// its own kind of task.
VolleyRecord* Volley(Task* t) { return t ? reinterpret_cast<VolleyRecord*>(t->auxWork) : nullptr; }
BallRecord* Ball(Task* t) { return t ? reinterpret_cast<BallRecord*>(t->auxWork) : nullptr; }

void FreeRecord(Task* t) {
    if (t->auxWork) MemFree(t->auxWork, EnergySource, 60);
    t->auxWork = nullptr;
}

float Flat(const KwVector& a, const KwVector& b) {
    const float dx = a.x - b.x, dz = a.z - b.z;
    return std::sqrt(dx * dx + dz * dz);
}

KwVector At(const TaskWork* w) { return {w->position.x, w->position.y, w->position.z}; }

int BallsOf(Task* volley) {
    int n = 0;
    Task* const head = volley ? volley->child : nullptr;
    // The loop ends on a null link or on a return to the head, so it suits a ring as well as an
    // open list. A ball whose exec has become TaskFree no longer counts.
    for (Task* t = head; t; t = t->next == head ? nullptr : t->next) n += t->exec == BL1EnergyBallExec ? 1 : 0;
    return n;
}

} // namespace

bool BL1EnergyBallTouches(const KwVector* ball, const KwVector* player, int action, bool hurt) {
    if (hurt || !ball || !player) return false;
    const float dx = player->x - ball->x, dy = player->y - ball->y, dz = player->z - ball->z;
    // A ball below height 0 reaches less far. Distances are compared as squares, which spares a
    // square root.
    const float reach = ball->y < 0.0f ? 35.1f : 39.0f;
    if (dx * dx + dy * dy + dz * dz > reach * reach) return false;
    const bool guarded = (action >= 61 && action <= 64) || (action >= 66 && action <= 68);
    // These actions protect only from above: a player at height 50 passes a ball at 47, but at 40
    // is hit.
    return !(guarded && player->y > ball->y);
}

Task* BL1EnergyCreate(Task* boss, const BL1EnergyParams* params, int* interval) {
    // The variant indexes a table of three, so anything above 2 is refused here and later reads
    // need no check.
    if (!boss || !params || params->variant > 2) return nullptr;
    Task* t = TaskCreateChild(TaskWithWork, BL1EnergyExec, boss);
    if (!t || !t->work) return nullptr;
    t->name = "BL1EnergyExec";
    auto* v = static_cast<VolleyRecord*>(BL1RecordAlloc(t, sizeof(VolleyRecord), EnergySource, 100));
    if (!v) return nullptr;
    t->destructor = FreeRecord;
    // A target wins over the lifetime. Without one, a lifetime byte of 200 reads as -56 and gives
    // kind 2, while 100 gives kind 1.
    v->kind = params->target ? 0 : (static_cast<std::int8_t>(params->lifetime) < 0 ? 2 : 1);
    v->variant = params->variant;
    v->count = params->count;
    v->lifetime = params->lifetime;
    v->a = params->a;
    v->b = params->b;
    v->source = params->source;
    v->aim = params->aim ? *params->aim : BL1ArenaCentre;
    v->target = params->target;
    t->work->mode = 3;
    // subMode counts the balls still to come, and id 'c' marks that no side has been chosen yet.
    t->work->subMode = params->count;
    t->work->id = 'c';
    if (interval) *interval = BL1EnergyVariants[params->variant].interval;
    return t;
}

// Returns -1 for a task without a volley record, 255 for an unlimited volley, and otherwise the
// balls left to charge.
int BL1EnergyCount(Task* volley) {
    const VolleyRecord* v = Volley(volley);
    if (!volley || !v || !volley->work) return -1;
    return v->count == 0 ? 255 : volley->work->subMode;
}

void BL1EnergyCharge(Task* volley) {
    if (!volley || !volley->work || LastBoss1Hurt) return;
    TaskWork* w = volley->work;
    // The first ball takes a random side. After each ball a coin toss decides whether the next one
    // changes sides, so runs on one side can occur.
    if (w->id == 'c') w->id = static_cast<std::uint8_t>(GameRand() & 1);
    BL1EnergyBallCreate(volley, w->id);
    if (GameRand() & 1) w->id ^= 1;
    if (w->subMode > 0) --w->subMode;
    w->flags |= 0x100;
}

void BL1EnergyRelease(Task* volley) {
    Task* const head = volley ? volley->child : nullptr;
    // Only balls still waiting at the source are released; those already flying keep their mode.
    for (Task* t = head; t; t = t->next == head ? nullptr : t->next)
        if (t->exec == BL1EnergyBallExec && t->work && t->work->mode == 0) t->work->mode = 1;
}

void BL1EnergyExec(Task* t) {
    TaskWork* w = t->work;
    VolleyRecord* v = Volley(t);
    if (!w || !v || BL1Frozen() || LastBoss1Hurt) return;
    v->turn = BL1EnergyVariants[v->variant].turn;
    switch (w->mode) {
    // Mode 2 lasts one update. With an interval of 10 the timer runs down in ten updates, the
    // eleventh returns to mode 2 and the twelfth charges again.
    case 2:
        BL1EnergyCharge(t);
        w->timer = BL1EnergyVariants[v->variant].interval;
        w->mode = 3;
        break;
    case 3:
        if (v->kind == 1) {
            // Kind 1 alone charges from here; for the other kinds the balls come from outside
            // calls to BL1EnergyCharge.
            if (w->timer > 0) --w->timer;
            else if (w->subMode > 0 || v->count == 0) w->mode = 2;
            else {
                w->mode = 4;
                w->timer = 180;
            }
        } else if (v->kind == 2 && w->subMode == 0) {
            w->mode = 4;
            w->timer = 180;
        }
        break;
    case 4:
        // The volley waits for its balls because they are its children. Kind 2 stays in mode 4 and
        // is not ended here.
        if (v->kind != 2 && BallsOf(t) == 0) t->exec = TaskFree;
        break;
    default:
        break;
    }
}

Task* BL1EnergyBallCreate(Task* volley, int side) {
    VolleyRecord* v = Volley(volley);
    if (!v) return nullptr;
    Task* t = TaskCreateChild(TaskWithWork, BL1EnergyBallExec, volley);
    if (!t || !t->work) return nullptr;
    t->name = "BL1EnergyBall";
    auto* b = static_cast<BallRecord*>(BL1RecordAlloc(t, sizeof(BallRecord), EnergySource, 200));
    if (!b) return nullptr;
    t->destructor = FreeRecord;
    b->variant = v->variant;
    b->source = v->source;
    b->offset = 10.0f;
    b->aimX = v->aim.x;
    b->aimZ = v->aim.z;
    // The side sets the height at which the ball will level out: 47 for a side other than zero, -5
    // for side 0.
    b->targetHeight = side ? 47.0f : -5.0f;
    b->speed = BL1EnergyVariants[v->variant].speed;
    const KwVector s = v->source ? *v->source : BL1ArenaCentre;
    t->work->position = {s.x, s.y + 10.0f, s.z};
    // scale.x is the ball's size; scale.y is only a counter that goes up by one per update.
    t->work->scale = {0.1f, 0.0f, 0.0f};
    t->work->mode = 0;
    t->display = BL1EnergyBallDisplay;
    return t;
}

void BL1EnergyBallExec(Task* t) {
    TaskWork* w = t->work;
    BallRecord* b = Ball(t);
    if (!w || !b || BL1Frozen()) return;
    const float turn = BL1EnergyVariants[b->variant].turn;
    KwVector at = At(w);
    const TaskWork* p = PlayerTaskWorks[0];
    const KwVector player = LB1PlayerAt();
    switch (w->mode) {
    case 0:
        w->scale.x = std::fmin(0.35f, w->scale.x + 0.01f);
        // Until release the ball follows its source at the fixed offset; without a source it stays
        // where it was created.
        if (b->source) at = {b->source->x, b->source->y + b->offset, b->source->z};
        break;
    case 1:
        // The sign of vy records the way to the target height, and the later height tests depend
        // on it.
        b->vy = at.y > b->targetHeight ? -1.5f : 0.8f;
        w->mode = 2;
        break;
    case 2: {
        // The direction runs from body point 5 to point 7 and is read anew each update, so a ball
        // in this mode turns with the boss.
        KwVector d = {BL1BodyPoints[7].x - BL1BodyPoints[5].x, 0.0f, BL1BodyPoints[7].z - BL1BodyPoints[5].z};
        const float l = std::sqrt(d.x * d.x + d.z * d.z);
        if (l > 0.0f) d = {d.x / l, 0.0f, d.z / l};
        b->velocity = {d.x * b->speed * 0.9f, 0.0f, d.z * b->speed * 0.9f};
        at = {at.x + b->velocity.x, at.y, at.z + b->velocity.z};
        w->scale.x = std::fmin(1.0f, w->scale.x + 0.01f);
        if ((b->vy < 0.0f && at.y > b->targetHeight) || (b->vy > 0.0f && at.y < b->targetHeight)) at.y += b->vy;
        if (Flat(at, BL1BodyPoints[7]) >= 55.0f) {
            const KwVector dir = {at.x - BL1ArenaCentre.x, 0.0f, at.z - BL1ArenaCentre.z};
            const KwVector first = BossArenaPointAt(&dir, 200.0f);
            const Angle h = static_cast<Angle>(BossArenaHeading(&first));
            const KwVector moved = {first.x + kwGetSine(h) * turn, first.y, first.z + kwGetCosine(h) * turn};
            // The angle is measured once, between a point taken at 200 and the same point moved by
            // turn. The ball then turns by this angle whatever its own radius.
            b->orbitStep = BossAngleDiff(&first, &moved);
            b->speed = turn;
            w->mode = 3;
        }
        break;
    }
    case 3: {
        const Angle step = static_cast<Angle>(static_cast<float>(b->orbitStep) * b->speed / turn);
        const float c = kwGetCosine(step), s = kwGetSine(step);
        const float x = at.x - BL1ArenaCentre.x, z = at.z - BL1ArenaCentre.z;
        // Turns the ball about the arena centre: for an offset of (0, 10) in x and z, a quarter
        // turn gives (10, 0).
        KwVector next = {BL1ArenaCentre.x + c * x + s * z, at.y, BL1ArenaCentre.z + c * z - s * x};
        b->velocity = {next.x - at.x, 0.0f, next.z - at.z};
        at = next;
        if (!b->hold) {
            float move = LB1Distance(p) - BossArenaDistance(&at, nullptr);
            // The radius closes in on the player's by at most turn per update: with distances of
            // 150 and 200 and a turn of 4, the ball moves 4 inward.
            move = std::fmax(-turn, std::fmin(turn, move));
            const KwVector dir = {at.x - BL1ArenaCentre.x, 0.0f, at.z - BL1ArenaCentre.z};
            const float l = std::sqrt(dir.x * dir.x + dir.z * dir.z);
            if (l > 0.0f) at = {at.x + dir.x / l * move, at.y, at.z + dir.z / l * move};
        }
        // Speed climbs towards twice turn: for a turn of 4 it runs 4, 6, 7, 7.5 and nears 8, so
        // the angle per update nearly doubles.
        b->speed = 0.5f * b->speed + turn;
        if (p && Flat(at, player) < 30.0f) b->hold = 1;
        if ((b->vy < 0.0f && at.y > b->targetHeight) || (b->vy > 0.0f && at.y < b->targetHeight)) at.y += b->vy;
        else b->vy = 0.0f;
        w->scale.x = std::fmin(1.0f, w->scale.x + 0.01f);
        const KwVector aim = {b->aimX, 0.0f, b->aimZ};
        const std::int32_t toAim = BossAngleAbsDiff(&at, &aim);
        // The circling ends when the ball is further round than the player, seen from body point
        // 0, and over 80 away, or when it comes within 2048 of the aim's angle, 11.25 degrees.
        if ((BossAngleAbsDiff(&BL1BodyPoints[0], &at) > BossAngleAbsDiff(&BL1BodyPoints[0], &player) &&
             Flat(at, player) > 80.0f) ||
            toAim < 2048) {
            b->hum = 0.0f;
            w->mode = 4;
            w->subMode = 0;
        }
        break;
    }
    case 4:
        w->scale.x -= 0.1f;
        // The display skips sizes of zero or less, so the ball vanishes halfway through this count
        // and its task lives on unseen until below -1.
        if (w->scale.x < -1.0f) {
            t->exec = TaskFree;
            return;
        }
        break;
    default:
        break;
    }
    w->position = {at.x, at.y, at.z};
    const CharacterWork* cw = PlayerCharacterWorks[0];
    const int action = p ? p->mode : 0;
    (void)cw;
    // Balls still held at the source cannot touch. Passing LastBoss1Hurt in means that a second
    // ball does nothing while the first hit still stands.
    if (p && w->mode >= 2 && BL1EnergyBallTouches(&at, &player, action, LastBoss1Hurt != 0)) {
        const float l = std::sqrt(b->velocity.x * b->velocity.x + b->velocity.z * b->velocity.z);
        // The player is thrown along the ball's flight at a flat speed of 4: a velocity of (3, 4)
        // gives (2.4, 3.2). A ball at rest gives no sideways push.
        const float kx = l > 0.0f ? b->velocity.x / l * 4.0f : 0.0f, kz = l > 0.0f ? b->velocity.z / l * 4.0f : 0.0f;
        PlayerSetVelocity(0, kx, 1.0f, kz);
        PlayerTaskWorks[0]->flags |= 0x4;
        LastBoss1Hurt = 1;
    }
    w->rotation[1] = static_cast<std::int32_t>(std::atan2(b->velocity.x, b->velocity.z) * 65536.0 / 6.283185307179586);
    w->scale.y += 1.0f;
    // The volume is 60 unless hum is above 0, and is held within a signed byte: a hum of 0.5 gives
    // 120, and 1 is cut from 180 to 127.
    const int volume = b->hum > 0.0f ? static_cast<int>(std::fmax(-128.0f, std::fmin(127.0f, b->hum * 120.0f + 60.0f))) : 60;
    SeRequestAtTimed(10, &w->position.x, t, 0, volume, 10);
}

void BL1EnergyBallDisplay(Task* t) {
    const TaskWork* w = t->work;
    if (!w || w->scale.x <= 0.0f || !kwPushMatrixStack()) return;
    KwMatrix* m = kwGetCurrentMatrix();
    kwTranslateMatrix(m, w->position.x, w->position.y, w->position.z);
    kwRotateMatrixY(m, w->rotation[1]);
    const float s = w->scale.x * 2.0f;
    kwScaleCurrentMatrix(s, s, s);
    kwSetTextureList(BL1BossTexList());
    kwResetChunkDrawState();
    // Light 9 applies to this model alone; LightObject must be selected again before other things
    // are drawn.
    LightSelect(9);
    kwDrawChunkModelLists(BL1BallModel());
    LightSelect(LightObject);
    kwPopMatrixStack();
}

// ---- Eggs (the spit's pods) ---------------------------------------------------------------------

float BL1EnergyEggStep(float distance) { return distance > 0.0f ? 4.5f / std::sqrt(distance) : 0.0f; }

namespace {

// The egg's flight: start, two middle points, end and the parameter.
struct EggFlight {
    KwVector p[4];
    float t, step;
    float speed;
};
// The flight is laid over the egg's velocityWork block, so this stops the build if the struct
// outgrows 64 bytes.
static_assert(sizeof(EggFlight) <= 64);

EggFlight* Flight(Task* egg) { return egg ? reinterpret_cast<EggFlight*>(egg->velocityWork) : nullptr; }

// A cubic curve: t = 0 gives the first point, t = 1 the last, and at 0.5 the weights are 0.125,
// 0.375, 0.375 and 0.125.
KwVector Bezier(const KwVector* p, float t) {
    const float u = 1.0f - t;
    const float a = u * u * u, b = 3 * u * u * t, c = 3 * u * t * t, d = t * t * t;
    return {a * p[0].x + b * p[1].x + c * p[2].x + d * p[3].x, a * p[0].y + b * p[1].y + c * p[2].y + d * p[3].y,
            a * p[0].z + b * p[1].z + c * p[2].z + d * p[3].z};
}

// Takes the player's position once, so moving afterwards does not bend the flight.
void EggAim(Task* egg, const BL1EggVariant& variant) {
    EggFlight* f = Flight(egg);
    if (!f) return;
    const KwVector start = At(egg->work), end = LB1PlayerAt();
    f->p[0] = start;
    f->p[3] = end;
    const float reach = std::fmax(BossArenaDistance(&start, nullptr), BossArenaDistance(&end, nullptr));
    for (int i = 0; i < 2; ++i) {
        const float k = i ? variant.middleB : variant.middleA;
        KwVector m = {start.x + (end.x - start.x) * k, start.y + (end.y - start.y) * k,
                      start.z + (end.z - start.z) * k};
        const float d = BossArenaDistance(&m, nullptr);
        // Both middle points are pushed out to the larger radius, which bends the path around the
        // centre. With start (100, 0) and end (0, 100), the middle (50, 50) becomes about (70.7,
        // 70.7). A point exactly at the centre has no direction and stays.
        if (d > 0.0f) {
            m.x = BL1ArenaCentre.x + (m.x - BL1ArenaCentre.x) * reach / d;
            m.z = BL1ArenaCentre.z + (m.z - BL1ArenaCentre.z) * reach / d;
        }
        f->p[1 + i] = m;
    }
    const float dx = end.x - start.x, dy = end.y - start.y, dz = end.z - start.z;
    // Long flights take longer, but only by the square root: distance 400 gives a step of 0.225
    // and arrives on the fifth update.
    f->step = BL1EnergyEggStep(std::sqrt(dx * dx + dy * dy + dz * dz));
    f->t = 0.0f;
}

} // namespace

void BL1EnergyEggBurst(Task* egg) {
    if (!egg || !egg->work) return;
    const KwVector at = At(egg->work);
    const KwVector up = {0.0f, 0.3f, 0.0f};
    BombPtclCreate(&at, &up, 10.0f);
    BombPtclCreate(&at, &up, 6.0f);
    // Mode 7 has no case in the exec, and TaskFree replaces it for the next run, so callers return
    // straight after a burst.
    egg->work->mode = 7;
    egg->exec = TaskFree;
}

void BL1EnergyEggExec(Task* egg) {
    TaskWork* w = egg->work;
    BL1PodWork* pod = BL1Record<BL1PodWork>(egg);
    if (!w || !pod || BL1Frozen()) return;
    // The block is made on the first run and freed in BL1EnergyEggDestroy. It must be zeroed,
    // since a speed of 0 is what marks the rise as not yet started.
    if (!egg->velocityWork) {
        egg->velocityWork =
            static_cast<VelocityWork*>(MemCalloc(1, sizeof(VelocityWork), EnergySource, 400));
        if (!egg->velocityWork) return;
    }
    EggFlight* f = Flight(egg);
    const BL1EggVariant& variant = BL1EggFirst;
    switch (w->mode) {
    case 0: {
        if (f->speed == 0.0f) {
            const float d = pod->height - w->position.y;
            // The starting speed grows with the square of the height to climb: 100 with a random
            // value of 0.5 gives 12.75. It then loses a fifth per update, down to 1.5.
            f->speed = std::fmax(1.5f, (7.0f + BL1Random() * 3.0f) * d * d * 0.00015f);
        }
        w->position.y += f->speed;
        f->speed = std::fmax(1.5f, f->speed * 0.8f);
        if (w->position.y >= pod->height) {
            w->position.y = pod->height;
            w->mode = 1;
        }
        break;
    }
    case 1:
        pod->scale[0] = 1.0f + 0.02f * kwGetSine(w->rotation[0]);
        // Adding 0x8000 is half a turn, so one scale shrinks while the other grows, each by up to
        // 2 percent.
        pod->scale[1] = 1.0f + 0.02f * kwGetSine(w->rotation[0] + 0x8000);
        w->rotation[0] = (w->rotation[0] + 4096 + static_cast<std::int32_t>((BL1Random() * 0.2f - 0.1f) * 20480.0f)) & 0xFFFF;
        break;
    case 2:
        if (++w->timer >= 30) {
            EggAim(egg, variant);
            w->mode = 3;
        }
        break;
    case 3: {
        // t advances on the straight course too, and the cap at 1 guarantees that the flight ends
        // in a burst.
        f->t = std::fmin(1.0f, f->t + f->step);
        const KwVector at = At(w);
        KwVector next;
        // Far from the centre the egg leaves the curve and moves on parallel to its last leg, from
        // the third point to the fourth.
        if (BossArenaDistance(&at, nullptr) > variant.straightBeyond) {
            next = {at.x + (f->p[3].x - f->p[2].x) * f->step, at.y + (f->p[3].y - f->p[2].y) * f->step,
                    at.z + (f->p[3].z - f->p[2].z) * f->step};
        } else {
            next = Bezier(f->p, f->t);
        }
        w->position = {next.x, next.y, next.z};
        const float dx = next.x - f->p[3].x, dy = next.y - f->p[3].y, dz = next.z - f->p[3].z;
        if (dx * dx + dy * dy + dz * dz < 100.0f || f->t >= 1.0f) {
            BL1EnergyEggBurst(egg);
            return;
        }
        break;
    }
    case 4:
        SeRequestAt(0, &w->position.x, egg, 0, 100);
        BL1EnergyEggBurst(egg);
        return;
    case 5:
        // After 60 updates the size is down to 0.04, and the egg is removed without a burst.
        w->scale.x = 1.0f - 0.016f * static_cast<float>(++w->timer);
        if (w->timer >= 60) egg->exec = TaskFree;
        break;
    case 6:
        w->position.y += 3.0f;
        if (w->position.y > 400.0f) egg->exec = TaskFree;
        break;
    default:
        break;
    }
    w->rotation[1] = (w->rotation[1] + pod->spin) & 0xFFFF;
    // The player's contact.
    const TaskWork* p = PlayerTaskWorks[0];
    CollisionHit* hit = w->collision ? ColliFindPlayerHit(egg) : nullptr;
    // Eggs in modes above 3 are already ending and ignore the player.
    if (p && hit && Flat(At(w), LB1PlayerAt()) < 100.0f && w->mode <= 3) {
        // Any result but 1 bounces the player straight up without setting LastBoss1Hurt; the egg
        // bursts either way.
        if (LastBoss1ContactTest(hit, egg) != 1) {
            PlayerSetVelocity(0, 0.0f, 3.5f, 0.0f);
        } else {
            KwVector d = {p->position.x - w->position.x, 0.0f, p->position.z - w->position.z};
            const float l = std::sqrt(d.x * d.x + d.z * d.z);
            if (variant.push) {
                variant.push(egg, 0);
            } else {
                // Pushes the player away from the egg at 5; directly over its centre there is no
                // direction, so +z is used.
                PlayerSetVelocity(0, l > 0.0f ? d.x / l * 5.0f : 0.0f, 1.0f, l > 0.0f ? d.z / l * 5.0f : 5.0f);
            }
            if (variant.repel) variant.repel(egg);
            else LastBoss1Hurt = 1;
        }
        VibRequest(0, 5, 0, 1);
        BL1EnergyEggBurst(egg);
        return;
    }
    // Registered after the contact test; an egg that burst above has already returned and is not
    // registered again.
    if (w->collision) ColliRegister(egg);
}

void BL1EnergyEggDisplay(Task* egg) {
    const TaskWork* w = egg->work;
    if (!w) return;
    // Only mode 5 uses the stored scale; in the other modes the egg is drawn at the fixed size of
    // 2.
    const float s = w->mode == 5 ? std::fmax(0.0f, w->scale.x) * 2.0f : 2.0f;
    BL1EnergyEggDraw({w->position.x, w->position.y, w->position.z}, w->rotation[1], s);
}

void BL1EnergyEggDraw(const KwVector& at, Angle heading, float s) {
    if (!kwPushMatrixStack()) return;
    KwMatrix* m = kwGetCurrentMatrix();
    kwTranslateMatrix(m, at.x, at.y, at.z);
    kwRotateMatrixY(m, heading);
    kwScaleCurrentMatrix(s, s, s);
    kwSetTextureList(BL1BossTexList());
    kwResetChunkDrawState();
    LightSelect(9);
    kwDrawChunkModelLists(BL1PodModel());
    LightSelect(LightObject);
    kwPopMatrixStack();
}

void BL1EnergyEggDestroy(Task* egg) {
    const BL1PodWork* p = BL1Record<BL1PodWork>(egg);
    // The slot is cleared only while it still points to this egg, so another egg placed there
    // keeps its entry.
    if (p && p->slot < BL1IkuraSlots && BL1IkuraTable[p->slot] == egg) BL1IkuraTable[p->slot] = nullptr;
    if (egg->velocityWork) MemFree(egg->velocityWork, EnergySource, 520);
    egg->velocityWork = nullptr;
}
