// The ghost boss's fire: the bowl it holds and throws, the column every
// explosion leaves, the floor fire it breathes with its rings of pillars that
// run on along the circle, and the drops it sprays. All are camera-facing
// sprites of the boss's fire pictures, and each burns the lead on contact,
// except while the boss is being defeated.
#include "src/BossGloomsby/BossGloomsby.h"

#include "graphics/kw/KwChunkDraw.h"
#include "graphics/kw/KwLibrary.h"
#include "graphics/kw/KwSprite.h"
#include "src/main_gc/GameMemory.h"
#include "src/misc/GameRand.h"
#include "src/misc/Misc.h"
#include "src/player/Player.h"
#include "src/player/PlayerCore.h"
#include "src/score/Score.h"
#include "src/sound/SeSlot.h"
#include "src/texture/TexArchive.h"

#include <algorithm>
#include <cmath>

namespace {

// Runs each fire effect as a task with its own record, made by FireTaskCreate: the exec function
// moves it and tests for contact, and the display function draws one sprite. A bowl grows at its
// anchor until GloombFireBowlThrow sends it off, and where it explodes GloombFireWallCreate starts
// a chain of columns, each making the next above it. The floor fire draws nothing itself; it makes
// rows of pillars and sprays drops, and a pillar makes its successor as it shrinks while the boss
// stays in state 6. Movement and contact stop while GameFreeze is set.
constexpr const char* FireSource = "gloomb_fire";
// First pictures of the effect list: bowl and drop frames, column frames, pillar frames.
constexpr int BowlFrames = 0, ColumnFrames = 10, PillarFrames = 26;

KwTexAnim FireAnims[GloomsbyEffectTextures];
const bool FireAnimsMade = [] {
    for (int i = 0; i < GloomsbyEffectTextures; ++i) FireAnims[i] = {64, 64, 32, 32, 0, 0, 255, 255, static_cast<std::int16_t>(i), 0};
    return true;
}();

KwVector At(const TaskWork* w) { return {w->position.x, w->position.y, w->position.z}; }

void FireSprite(const TaskWork* w, int picture, float scale, float alpha) {
    const KwSprite sprite = {At(w), scale, scale, 0, &GloomsbyEffectTexList, FireAnims};
    // The material colour is shared drawing state, so it is put back after the sprite or later
    // draws would take on this alpha.
    const float saved[4] = {kwConstantMaterialColour[0], kwConstantMaterialColour[1], kwConstantMaterialColour[2],
                            kwConstantMaterialColour[3]};
    SetConstantMaterialColor(alpha, 1.0f, 1.0f, 1.0f);
    kwDrawSprite3D(std::clamp(picture, 0, GloomsbyEffectTextures - 1), &sprite,
                   kKwSpriteTranslucent | kKwSpriteMaterialColour);
    SetConstantMaterialColor(saved[0], saved[1], saved[2], saved[3]);
}

template <class Work>
Work* FireWorkOf(Task* task) {
    return task ? static_cast<Work*>(task->userData.pointer) : nullptr;
}

void FireWorkFree(Task* task) {
    if (task && task->userData.pointer) MemFree(task->userData.pointer, FireSource, 1);
    if (task) task->userData.pointer = nullptr;
}

// A fire task with its own typed record; null (nothing made) when either cannot be had.
template <class Work>
Task* FireTaskCreate(Task* owner, TaskFunc exec, TaskFunc display, const char* name, const KwVector& at, int line) {
    Task* task = owner ? TaskCreateChild(TaskWithWork, exec, owner) : TaskCreateWithWork(3, name, exec, TaskWithWork);
    if (!task) return nullptr;
    auto* work = static_cast<Work*>(MemCalloc(1, sizeof(Work), FireSource, line));
    if (!work || !task->work) {
        if (work) MemFree(work, FireSource, line);
        // The destructor isn't set yet, so the record has to be freed by hand above.
        TaskFree(task);
        return nullptr;
    }
    *work = Work{};
    task->name = name;
    task->userData.pointer = work;
    task->destructor = FireWorkFree;
    task->displaySorted = display;
    task->work->position = {at.x, at.y, at.z};
    return task;
}

bool Frozen() { return GameFreeze != 0; }

void FireSound(int id, const TaskWork* w) {
    const float at[3] = {w->position.x, w->position.y, w->position.z};
    SeRequestAtTimed(id, at, nullptr, 0, 127, 120);
}

// ---- Column ----------------------------------------------------------------------------------

struct ColumnWork {
    int toCome;
    int age;
    float scale;
    float alpha;
    bool madeNext;
};

void ColumnDisplay(Task* task) {
    const ColumnWork* c = FireWorkOf<ColumnWork>(task);
    if (c && task->work) FireSprite(task->work, ColumnFrames + std::min(c->age / 2, 15), c->scale, c->alpha);
}

void ColumnExec(Task* task) {
    ColumnWork* c = FireWorkOf<ColumnWork>(task);
    if (!c || Frozen()) return;
    ++c->age;
    if (c->age >= 2 && !c->madeNext) {
        c->madeNext = true;
        const KwVector above = {task->work->position.x, task->work->position.y + 12.0f * c->scale, task->work->position.z};
        // The next column gets the count that is left, and a count of 0 is refused, which ends the
        // chain. From a bowl's 8 at scale 1.2 the second column stands 14.4 higher at scale 1.14,
        // and eight are made in all.
        GloombFireWallCreate(task, &above, c->toCome, 0.95f * c->scale);
    }
    if (c->age >= 32) {
        TaskMarkFree(task);
        return;
    }
    c->alpha = 1.0f - static_cast<float>(c->age) / 32.0f;
    if (c->alpha < 0.0f || GloombFireHitSphere(task, 15.0f)) TaskMarkFree(task);
}

// ---- Bowl --------------------------------------------------------------------------------------

struct BowlWork {
    // Followed while the bowl is held, so what it points to must outlive that; null once thrown.
    const KwVector* anchor;
    // b is the share of the speed that goes straight to the target, and k is what it gains each
    // call.
    float k, b, speed;
    KwVector target, velocity;
    float step;
    int frame;
};

void BowlDisplay(Task* task) {
    const BowlWork* b = FireWorkOf<BowlWork>(task);
    if (b && task->work) FireSprite(task->work, BowlFrames + b->frame, task->work->scale.x, 1.0f);
}

void BowlExplode(Task* task, bool shake) {
    FireSound(12, task->work);
    const KwVector at = At(task->work);
    GloombFireWallCreate(nullptr, &at, 8, 1.2f);
    if (shake) GloombFireShake();
    task->work->mode = 2;
    task->work->subMode = 0;
}

// mode 0 is held, 1 in flight and 2 shrinking; subMode 0 marks the first call in each, where its
// step or speed is set up.
void BowlExec(Task* task) {
    BowlWork* b = FireWorkOf<BowlWork>(task);
    TaskWork* w = task->work;
    if (!b || Frozen()) return;
    if (w->mode == 0) {
        if (w->subMode == 0) {
            b->step = 0.02f;
            w->subMode = 1;
        }
        w->scale.x = std::min(0.5f, w->scale.x + b->step);
        if (b->anchor) w->position = {b->anchor->x, b->anchor->y + 30.0f, b->anchor->z};
    } else if (w->mode == 1) {
        KwVector at = At(w);
        if (w->subMode == 0) {
            b->speed = 10.0f;
            b->b = 0.0f;
            const float d = std::sqrt((b->target.x - at.x) * (b->target.x - at.x) + (b->target.y - at.y) * (b->target.y - at.y) +
                                      (b->target.z - at.z) * (b->target.z - at.z));
            // At its target already: straight on at once rather than a division by 0.
            if (d > 0.0f) {
                // b reaches 1 after about d / 10 calls: for a target 200 away k is 0.05, or some
                // twenty calls.
                b->k = 10.0f / d;
                w->subMode = 1;
            } else {
                b->b = 1.0f;
                w->subMode = 2;
            }
        }
        if (w->subMode == 1) {
            KwVector u = {b->target.x - at.x, b->target.y - at.y, b->target.z - at.z};
            const float d = std::sqrt(u.x * u.x + u.y * u.y + u.z * u.z);
            if (d > 0.0f) u = {u.x / d, u.y / d, u.z / d};
            const Angle t = static_cast<Angle>(GloombArenaTangent(&at, GloomsbyIsReversed() == 1));
            // The whole speed first runs along the arena's circle and shifts to the target as b
            // grows, which bends the path: at b = 0.5 each direction gets 5 of the 10.
            const float along = b->speed * (1.0f - b->b), straight = b->speed * b->b;
            b->velocity = {u.x * straight + kwGetSine(t) * along, u.y * straight, u.z * straight + kwGetCosine(t) * along};
            w->position = {at.x + b->velocity.x, at.y + b->velocity.y, at.z + b->velocity.z};
            b->b += b->k;
            // From here the last velocity is kept, so the bowl no longer turns and flies past a
            // target it misses.
            if (b->b > 1.0f) w->subMode = 2;
        } else if (w->subMode == 2) {
            w->position = {at.x + b->velocity.x, at.y + b->velocity.y, at.z + b->velocity.z};
        }
        at = At(w);
        // The bowl goes off nearer than 120 to the centre or farther than 400 from it; the far
        // case leaves out the rumble.
        const float fromCentre = GloombArenaOffset(&at, nullptr);
        if (at.y < GloombFloor) BowlExplode(task, true);
        if (fromCentre < 120.0f) BowlExplode(task, true);
        if (fromCentre > 400.0f) BowlExplode(task, false);
        if (GloombFireHitSphere(task, 15.0f)) BowlExplode(task, true);
    } else {
        if (w->subMode == 0) {
            b->step = 0.05f;
            w->subMode = 1;
        }
        w->scale.x -= b->step;
        if (w->scale.x < 0.05f) {
            TaskMarkFree(task);
            return;
        }
    }
    b->frame = (b->frame + 1) % 10;
}

// ---- Pillars, floor fire, drops ------------------------------------------------------------

struct PillarWork {
    float scale, target, step;
    int frame;
};

// The centre rises with the square of the scale: -30 + 8 x 9 = 42 at scale 3, and about -29.7 at
// the starting 0.2.
void PillarHeight(TaskWork* w, float s) { w->position.y = -30.0f + 8.0f * s * s; }

void PillarDisplay(Task* task) {
    const PillarWork* p = FireWorkOf<PillarWork>(task);
    if (p && task->work) FireSprite(task->work, PillarFrames + p->frame, p->scale, 1.0f);
}

// subMode 0 and 1 grow the pillar, 2 holds it at full size, 3 shrinks it until it makes its
// successor, and 4 shrinks it away. Contact doesn't end a pillar, so it can hurt the lead again on
// each call.
void PillarExec(Task* task) {
    PillarWork* p = FireWorkOf<PillarWork>(task);
    TaskWork* w = task->work;
    if (!p || Frozen()) return;
    switch (w->subMode) {
    case 0:
    case 1:
        p->scale += p->step;
        if (p->scale >= p->target) {
            p->scale = p->target;
            w->timer = 1;
            w->subMode = 2;
        }
        PillarHeight(w, p->scale);
        break;
    case 2:
        if (w->timer == 0) w->subMode = 3;
        else --w->timer;
        break;
    case 3:
        p->scale -= p->step;
        PillarHeight(w, p->scale);
        if (p->scale < 0.4f) {
            if (GloomsbyInFloorFire()) {
                const KwVector at = At(w);
                GloombFireBreathCreate(&at, w->rotation[2] + 2048);
            }
            w->subMode = 4;
        }
        break;
    default:
        p->scale -= p->step;
        PillarHeight(w, p->scale);
        if (p->scale < 0.1f) {
            TaskMarkFree(task);
            return;
        }
        break;
    }
    // The wider ball is tried first and the tall cylinder only when it misses, so one call hurts
    // the lead once at most.
    if (!GloombFireHitSphere(task, 50.0f)) GloombFireHitCylinder(task, 30.0f, 100.0f);
    p->frame = (p->frame + 1) % 15;
}

struct DropWork {
    KwVector target, step;
    float scale;
    int frame;
};

void DropDisplay(Task* task) {
    const DropWork* d = FireWorkOf<DropWork>(task);
    if (d && task->work) FireSprite(task->work, BowlFrames + d->frame, d->scale, 1.0f);
}

void DropExec(Task* task) {
    DropWork* d = FireWorkOf<DropWork>(task);
    TaskWork* w = task->work;
    if (!d || Frozen()) return;
    if (w->subMode == 0) w->subMode = 1;
    if (w->subMode == 1) {
        d->scale = std::min(1.0f, d->scale + 0.02f);
        if (!(d->target.y > w->position.y)) {
            w->position.x += d->step.x;
            w->position.y += d->step.y;
            w->position.z += d->step.z;
        }
        if (w->position.y < d->target.y) {
            w->position.y = d->target.y;
            // A landed drop swells to 2 at once and then shrinks by 0.02 a call, so it burns on
            // the floor for about 95 calls.
            d->scale = 2.0f;
            w->subMode = 3;
        }
    } else {
        d->scale -= 0.02f;
        if (d->scale < 0.1f) {
            TaskMarkFree(task);
            return;
        }
    }
    if (GloombFireHitSphere(task, 15.0f)) {
        const KwVector at = At(w);
        GloombFireWallCreate(nullptr, &at, 3, 1.0f);
        TaskMarkFree(task);
        return;
    }
    d->frame = (d->frame + 1) % 10;
}

void DropCreate(Task* floorFire, const KwVector& target) {
    Task* task = FireTaskCreate<DropWork>(floorFire, DropExec, DropDisplay, "GloombFireDrop", At(floorFire->work), 1043);
    if (!task) return;
    DropWork* d = FireWorkOf<DropWork>(task);
    const KwVector from = At(floorFire->work);
    d->target = target;
    d->step = GloombStepVector(&from, &target, 20.0f);
    d->scale = 0.3f;
}

struct FloorFireWork {
    int frames;
    std::int32_t sweep, sweepStep;
};

// The three points lie on one ray from the arena's centre, through a point 80 ahead along the
// circle; each starts a chain of pillars of its own.
void FloorFireRing(const TaskWork* w, const float (&distances)[3]) {
    const KwVector at = At(w);
    const Angle t = static_cast<Angle>(GloombArenaTangent(&at, GloomsbyIsReversed() == 1));
    const KwVector q = {at.x + 80.0f * kwGetSine(t), at.y, at.z + 80.0f * kwGetCosine(t)};
    KwVector off;
    GloombArenaOffset(&q, &off);
    for (const float r : distances) {
        const KwVector p = GloombArenaRayPoint(&off, r);
        GloombFireBreathCreate(&p, 0);
    }
}

void FloorFireExec(Task* task) {
    FloorFireWork* f = FireWorkOf<FloorFireWork>(task);
    TaskWork* w = task->work;
    if (!f) return;
    // Tested before the freeze, so the floor fire ends even while the game is frozen.
    if (!GloomsbyInFloorFire()) {
        TaskMarkFree(task);
        return;
    }
    if (Frozen()) return;
    ++f->frames;
    if (f->frames == 84) FloorFireRing(w, {130.0f, 180.0f, 230.0f});
    // The second row's distances fall halfway between the first's, which leaves a pillar every 25
    // units from 130 to 255.
    if (f->frames == 86) FloorFireRing(w, {155.0f, 205.0f, 255.0f});
    f->sweep = GloombSweepStep(f->sweep, &f->sweepStep);
    // The sweep takes 65 calls each way and its step turns 0 on call 130, so drops come on counts
    // 10 to 120, twelve in all. The first is aimed at -8192 + 10 x 256 = -5632 from the heading
    // along the circle, about 31 degrees to one side.
    if (f->frames < 180 && f->sweepStep != 0 && f->frames % 10 == 0) {
        const KwVector at = At(w);
        const Angle a = static_cast<Angle>(GloombArenaTangent(&at, GloomsbyIsReversed() == 1) + f->sweep);
        DropCreate(task, {at.x + 100.0f * kwGetSine(a), -15.0f, at.z + 100.0f * kwGetCosine(a)});
    }
}

} // namespace

// Returns the new angle and changes the step when an end is passed: at 8192 with a step of 256 the
// next call stays at 8192 and makes the step -256. A step of 0 means the sweep is over, and
// further calls return 8192 again.
std::int32_t GloombSweepStep(std::int32_t angle, std::int32_t* step) {
    angle += *step;
    if (angle > 8192) {
        angle = 8192;
        *step = -256;
    } else if (angle < -8192) {
        // The sweep back ends here, and the angle is left at the far side.
        angle = 8192;
        *step = 0;
    }
    return angle;
}

int GloomsbyInFloorFire() { return GloomsbyStateOf() == 6 ? 1 : 0; }

void GloombFireHurtPlayer(Task* fire) {
    TaskWork* p = PlayerTaskWorks[0];
    if (!p || !fire || !fire->work) return;
    p->flags |= 0x4;
    const KwVector at = At(fire->work);
    const Angle t = static_cast<Angle>(GloombArenaTangent(&at, GloomsbyIsReversed() == 1));
    PlayerSetVelocity(0, 5.0f * kwGetSine(t), 1.0f, 5.0f * kwGetCosine(t));
}

// Returns 1 on contact, after the lead has been hurt, and 0 otherwise, so callers use the result
// only to end or change the fire. The distance runs between the two positions and must be less
// than r; the lead's own size isn't added.
int GloombFireHitSphere(Task* fire, float r) {
    const TaskWork* p = PlayerTaskWorks[0];
    if (!p || !fire || !fire->work || GloomsbyStateOf() == 12) return 0;
    const float dx = p->position.x - fire->work->position.x, dy = p->position.y - fire->work->position.y,
                dz = p->position.z - fire->work->position.z;
    if (dx * dx + dy * dy + dz * dz >= r * r) return 0;
    GloombFireHurtPlayer(fire);
    return 1;
}

int GloombFireHitCylinder(Task* fire, float r, float h) {
    const TaskWork* p = PlayerTaskWorks[0];
    if (!p || !fire || !fire->work || GloomsbyStateOf() == 12) return 0;
    const float dx = p->position.x - fire->work->position.x, dz = p->position.z - fire->work->position.z;
    // h counts both up and down from the fire, so a pillar's 100 covers a span of 200.
    if (dx * dx + dz * dz >= r * r || std::fabs(p->position.y - fire->work->position.y) >= h) return 0;
    GloombFireHurtPlayer(fire);
    return 1;
}

void GloombFireShake() { VibRequest(0, 1, 7, 2); }

Task* GloombFireBowlCreate(Task* boss, const KwVector* anchor) {
    const KwVector at = anchor ? *anchor : KwVector{0.0f, 0.0f, 0.0f};
    Task* task = FireTaskCreate<BowlWork>(nullptr, BowlExec, BowlDisplay, "GloombFireBowl", at, 507);
    if (!task) return nullptr;
    (void)boss;
    FireWorkOf<BowlWork>(task)->anchor = anchor;
    task->work->scale.x = 0.0f;
    return task;
}

void GloombFireBowlThrow(Task* bowl) {
    BowlWork* b = FireWorkOf<BowlWork>(bowl);
    const TaskWork* p = PlayerTaskWorks[0];
    if (!b || !bowl->work) return;
    const KwVector at = At(bowl->work);
    const KwVector lead = p ? At(p) : at;
    const Angle a = static_cast<Angle>(GloombAngleOf(lead.x - at.x, lead.z - at.z));
    const bool reversed = GloomsbyIsReversed() == 1;
    const Angle t = static_cast<Angle>(GloombArenaTangent(&at, reversed));
    // 0x5555 is a third of a turn: a lead within 120 degrees of the way along the circle is aimed
    // at, otherwise the target is the point a third of the circle on.
    if (p && GetAngleDistance(a, t) < 0x5555) {
        b->target = lead;
    } else {
        GloombArenaRotate(&at, -0x5555, reversed, &b->target);
    }
    b->anchor = nullptr;
    FireSound(11, bowl->work);
    bowl->work->mode = 1;
    bowl->work->subMode = 0;
}

// Meant for bowls: of the fire tasks only BowlExec reads mode, and setting subMode to 0 would make
// a pillar grow again.
void GloombFireFadeOut(Task* attack) {
    if (!attack || !attack->work) return;
    attack->work->mode = 2;
    attack->work->subMode = 0;
}

Task* GloombFireWallCreate(Task* owner, const KwVector* point, int count, float scale) {
    if (count < 1 || !point) return nullptr;
    Task* task = FireTaskCreate<ColumnWork>(owner, ColumnExec, ColumnDisplay, "GloombFireWall", *point, 700);
    if (!task) return nullptr;
    ColumnWork* c = FireWorkOf<ColumnWork>(task);
    c->toCome = count - 1;
    c->scale = scale;
    c->alpha = 1.0f;
    // Only long chains sound: of a bowl's eight the first two columns do, with 7 and 6 to come,
    // and a drop's three stay silent.
    if (c->toCome > 5) FireSound(12, task->work);
    return task;
}

Task* GloombFireBreathCreate(const KwVector* point, std::int32_t chainAngle) {
    // Each pillar adds 2048, a 32nd of a turn, so a chain starting at 0 stops after sixteen
    // pillars, the last at 30720.
    if (chainAngle >= 32768 || !point) return nullptr;
    KwVector at = *point;
    if (chainAngle != 0) {
        const float r = GloombArenaOffset(point, nullptr);
        KwVector turned;
        GloombArenaRotate(point, -2048, GloomsbyIsReversed() == 1, &turned);
        KwVector off;
        GloombArenaOffset(&turned, &off);
        // Rebuilds the turned point at the old distance r, so the chain keeps to its own circle.
        at = GloombArenaRayPoint(&off, r);
    }
    at.y = -30.0f;
    Task* task = FireTaskCreate<PillarWork>(nullptr, PillarExec, PillarDisplay, "GloombFireBreath", at, 905);
    if (!task) return nullptr;
    PillarWork* p = FireWorkOf<PillarWork>(task);
    task->work->rotation[2] = chainAngle;
    p->scale = 0.2f;
    p->target = 3.0f - static_cast<float>(GameRand()) / 32768.0f * 0.5f;
    p->step = (p->target - 0.2f) * 0.1f;
    FireSound(15, task->work);
    return task;
}

Task* GloombFloorFireCreate(Task* boss, const KwVector* anchor) {
    if (!boss || !anchor) return nullptr;
    const Angle t = static_cast<Angle>(GloombArenaTangent(anchor, GloomsbyIsReversed() == 1));
    const KwVector at = {anchor->x + 20.0f * kwGetSine(t), anchor->y, anchor->z + 20.0f * kwGetCosine(t)};
    Task* task = FireTaskCreate<FloorFireWork>(boss, FloorFireExec, nullptr, "GloombFloorFire", at, 1255);
    if (!task) return nullptr;
    FloorFireWork* f = FireWorkOf<FloorFireWork>(task);
    // The sweep must begin at this end with a positive step, as GloombSweepStep goes to 8192 first
    // and ends past -8192.
    f->sweep = -8192;
    f->sweepStep = 256;
    return task;
}
