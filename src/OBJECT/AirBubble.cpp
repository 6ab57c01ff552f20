// Air bubbles under water: the vent on the sea floor that releases a big
// bubble every ten seconds (a swimming player who touches it breathes), the
// glints of a burst bubble, the ripples where a bubble reaches the surface,
// and the field of small decorative bubbles.
#include "src/OBJECT/GimmickInternal.h"

#include "graphics/kw/KwDrawState.h"
#include "graphics/kw/KwLibrary.h"
#include "src/OBJECT/EffectCommon.h"
#include "src/OBJECT/ObjectEffects.h"
#include "src/c_colli/Collision.h"
#include "src/main_gc/GameMemory.h"
#include "src/player/Player.h"
#include "src/player/PlayerCore.h"
#include "src/set/SetObject.h"

#include <cmath>

// The water stage's height query, filled while its water runs (the flooded
// mine's water manager); empty elsewhere, where the bubbles find their
// ceilings in the land alone.
float (*WaterHeightHook)(const KwVector* point) = nullptr;

namespace {

const char BubbleSourceFile[] = "AirBubble";

// Turn speed of the wobble: small bubbles, big bubbles.
constexpr std::int32_t BubbleWobbleSpeed[2] = {1456, 182};
constexpr std::int32_t BubbleLife = 1200;
// Stands for "no water here" and lies far below any height the bubbles use. The surface search
// accepts a water height only when it is greater than this.
constexpr float BubbleNoWater = -100000.0f;

// The record is released through the destructor, so the exec functions end a task just by
// switching exec to TaskFree.
void BubbleRecordFree(Task* task) { StageRecordFree(task, BubbleSourceFile); }

CollisionShape BigBubbleShape = {0, ColliFormSphere, 0x00, 0xE0, 0x8000, {0, 0, 0}, 1.0f, 0, 0, 0, 0, 0, 0};

// The angle takes a random step of at most the kind's speed either way, so the bubble wanders
// round its circle. X and Z are set afresh from the centre and cannot drift away from it, while Y
// adds up by `rise` at each call.
void BubbleWobble(int kind, std::int32_t* angle, KwVector* position, float radius, float cx, float cz, float rise) {
    *angle += static_cast<std::int32_t>((2.0f * GimRandom() - 1.0f) * static_cast<float>(BubbleWobbleSpeed[kind]));
    position->x = cx + radius * std::cos(GimRadians(*angle));
    position->z = cz + radius * std::sin(GimRadians(*angle));
    position->y += rise;
}

float BubbleWaterAt(const KwVector& at) { return WaterHeightHook ? WaterHeightHook(&at) : BubbleNoWater; }

// One bubble square of 64 units scaled to the sizes, in the item-effect list's bubble.
void BubbleSquare(const KwVector& at, float width, float height, std::uint32_t colour) {
    kwSetTextureList(ItemEffectTexList);
    SpriteDrawTex(ItemTexBubble, &at, 0, 32.0f * width, 32.0f * height, colour, 0, 0.0f);
}

// Bubbles add their light to what lies behind them; alpha blending again after.
void BubbleBlendAdd(bool on) {
    // Replaces just the top six bits of the blend word and keeps the rest. A draw that switches
    // this on must switch it off again, or later materials would be drawn additively too.
    kwMaterialBlendWord = (kwMaterialBlendWord & 0x03FFFFFFu) | (on ? 0x84000000u : 0x94000000u);
}

// ---- Big bubble ---------------------------------------------------------------------------------

bool BigBubbleParentGone(const Task* task) {
    const Task* vent = task->parent;
    // A vent still waiting for its ceiling counts as gone as well, since BubbleVentWorkOf gives
    // null for it. After this test the vent's record can be read without another null check.
    return !vent || vent->exec == TaskFree || TaskIsDying(vent) || !BubbleVentWorkOf(const_cast<Task*>(vent));
}

void BigBubbleRise(Task* task);

// Only marks the bubble: its record stays readable for the rest of the update, and the display
// function tests exec for this mark.
void BigBubbleFree(Task* task) { task->exec = TaskFree; }

// One update of movement, shared by the growing and the risen state: wobble round the vent, then
// the player's touch, the surface and the lifetime. Each of these three may end the bubble, so a
// caller must look at exec again before changing it.
void BigBubbleRiseStep(Task* task) {
    if (BigBubbleParentGone(task)) return;
    TaskWork* w = task->work;
    BigBubbleWork* b = BigBubbleWorkOf(task);
    const Task* vent = task->parent;
    const float ceiling = BubbleVentWorkOf(const_cast<Task*>(vent))->ceiling;
    KwVector at = {w->position.x, w->position.y, w->position.z};
    float top = ceiling;
    // The vent's ceiling was searched once at its start and may be land above the water, so the
    // water height is asked for again here and the lower of the two counts.
    if (WaterHeightHook) top = std::fmin(top, BubbleWaterAt(at));
    b->pulsePhase += 0x38E;
    // Maps the sine from -1..1 to 0.85..1.0. The display applies it to the height alone, so the
    // bubble flattens and recovers while its width stays steady.
    b->pulse = (0.5f + 0.5f * std::sin(GimRadians(b->pulsePhase))) * 0.15f + 0.85f;
    BubbleWobble(1, &b->wobbleAngle, &at, b->wobbleRadius, vent->work->position.x, vent->work->position.z, b->rise);
    w->position = {at.x, at.y, at.z};
    if (ColliWasHit(task)) {
        ColliHitCursorReset();
        if (const CollisionHit* hit = ColliFindPlayerHit(task); hit && hit->other) {
            // A hit returned by the player search ends the bubble in any case, but the forced
            // action and the glints come only for players 0 and 1.
            if (const int p = PlayerIndexOfTask(hit->other); p == 0 || p == 1) {
                PlayerForceAction(p, 25, 0);
                BubbleCrushCreate(&at, ceiling);
            }
            BigBubbleFree(task);
            return;
        }
    }
    // The bubble bursts when a point 0.6 of its size above the centre reaches the top: at size 5
    // and top 20 that is from Y 17 on. The ripple then starts at the top itself with radius 1.
    if (w->position.y + 0.6f * b->size >= top) {
        w->position.y = top;
        const KwVector surface = {w->position.x, top, w->position.z};
        BubbleRippleCreate(&surface, 0.05f, 0.5f, 0.2f * b->size);
        BigBubbleFree(task);
        return;
    }
    if (--b->life < 0) {
        BigBubbleFree(task);
        return;
    }
    // Comes last, so that only a bubble that lives on is registered, at the place it has just
    // moved to.
    ColliRegister(task);
}

// The first state: the bubble swells while it already rises. Growth is half the rise, so it is
// about 5 in size when it has climbed the 10 units that end this state, however fast it moves.
void BigBubbleGrow(Task* task) {
    if (BigBubbleParentGone(task)) return;
    TaskWork* w = task->work;
    BigBubbleWork* b = BigBubbleWorkOf(task);
    b->size += b->growth;
    const KwVector at = {w->position.x, w->position.y, w->position.z};
    // A bubble still growing that would break the water surface vanishes without a ripple.
    if (WaterHeightHook && BubbleWaterAt(at) <= w->position.y + b->size) {
        BigBubbleFree(task);
        return;
    }
    if (w->collision) {
        w->collision->shapes[0].a = b->size;
        // The collision radius follows the size with 8 to spare, so a bubble of size 5 gets 13.
        ColliSetRadius(task, b->size + 8.0f);
    }
    BigBubbleRiseStep(task);
    // The step may have set exec to TaskFree. Without the first test, a bubble that has just burst
    // would be set rising again.
    if (task->exec == BigBubbleGrow && w->position.y > task->parent->work->position.y + 10.0f)
        task->exec = BigBubbleRise;
}

void BigBubbleRise(Task* task) { BigBubbleRiseStep(task); }

void BigBubbleDisplay(Task* task) {
    const BigBubbleWork* b = BigBubbleWorkOf(task);
    if (!b || task->exec == TaskFree) return;
    const KwVector at = {task->work->position.x, task->work->position.y, task->work->position.z};
    BubbleBlendAdd(true);
    EffFogSwitch(false);
    // BubbleSquare multiplies by 32, so the division makes the sprite's width the size itself.
    BubbleSquare(at, b->size / 32.0f, b->pulse * b->size / 32.0f, 0xFFFFFFFFu);
    EffFogSwitch(true);
    BubbleBlendAdd(false);
}


void BigBubbleInit(Task* task) {
    BigBubbleWork* b = StageRecordMake<BigBubbleWork>(task, BubbleSourceFile);
    if (!b || !task->parent || !task->parent->work) {
        task->exec = TaskFree;
        return;
    }
    task->destructor = BubbleRecordFree;
    task->work->position = task->parent->work->position;
    // One random number sets both values, so a wide wobble goes with a slow rise: 0 gives radius 2
    // and rise 0.1, 0.5 gives 3 and 0.095, and close to 1 gives nearly 4 and 0.08.
    const float r = GimRandom();
    b->wobbleRadius = 2.0f + 2.0f * r;
    b->rise = (1.0f - r * r) * 0.02f + 0.08f;
    b->growth = b->rise * 0.5f;
    b->life = BubbleLife;
    b->size = 0.0f;
    b->pulse = 1.0f;
    if (!ColliInit(task, &BigBubbleShape, 1, 4)) {
        task->exec = TaskFree;
        return;
    }
    ColliSetRadius(task, 8.0f);
    task->displayLate = BigBubbleDisplay;
    // Must be set before the call below, which may replace it with BigBubbleRise or TaskFree.
    task->exec = BigBubbleGrow;
    BigBubbleGrow(task);
}

// ---- Vent -----------------------------------------------------------------------------------------

void BubbleVentExec(Task* task) {
    TaskWork* w = task->work;
    if (ObjectRangeCheckDefault(task)) return;
    // After a release the timer restarts at 0 and has to pass the period, so the next bubble comes
    // period + 1 updates later.
    if (++w->timer > BubbleVentPeriod) {
        TaskCreateChild(TaskWithWork, BigBubbleInit, task);
        w->timer = 0;
    }
}

// ---- Small bubbles ---------------------------------------------------------------------------------

float BubbleFieldRange(const TaskWork* w) {
    // The half-width of the spawn square plus 410, squared: a half-width of 90 gives 500 * 500 =
    // 250000.
    const float r = w->scale.x + 410.0f;
    return r * r;
}

// Moves one bubble from the free list to the head of the active list. With no free bubble nothing
// is released, so the pool's size limits how many exist at once.
void BubbleFieldEmit(Task* task, BubbleFieldWork* f) {
    SmallBubble* e = f->freeList;
    if (!e) return;
    TaskWork* w = task->work;
    float ceiling = 0.0f, floor = 0.0f;
    // Searched at the field's own centre, not at the bubble's random place, so bubbles near the
    // edge use the centre's floor and ceiling too.
    const std::uint32_t found = BubbleSurfaceFind(&ceiling, &floor, w->position.x, w->position.y, w->position.z);
    e->ceiling = ceiling;
    e->position.y = floor;
    // A bubble needs a floor to start from and a ceiling to end at. It is still on the free list
    // here, so leaving changes neither list nor count.
    if ((found & (BubbleCeilingFound | BubbleFloorFound)) != (BubbleCeilingFound | BubbleFloorFound)) return;
    f->freeList = e->next;
    e->previous = nullptr;
    e->next = f->active;
    if (f->active) f->active->previous = e;
    f->active = e;
    ++f->count;
    e->centreX = w->position.x + (2.0f * GimRandom() - 1.0f) * w->scale.x;
    e->centreZ = w->position.z + (2.0f * GimRandom() - 1.0f) * w->scale.x;
    e->life = BubbleLife;
    // Larger bubbles wobble wider and rise more slowly: 0.5 gives size 0.4, radius 1.5 and rise
    // 0.7, while 0 gives 0.2, 1 and 0.8.
    const float r = GimRandom();
    e->size = 0.2f + 0.4f * r;
    e->wobbleRadius = 1.0f + r;
    e->rise = (1.0f - r * r) * 0.4f + 0.4f;
    // Its first wobble, later in this update, places it round the centre.
    e->position.x = e->centreX;
    e->position.z = e->centreZ;
}

// Returns a bubble to the free list; one without a predecessor is the head of the active list. Its
// `next` is overwritten, so a loop over the active list has to read that link first.
void BubbleFieldUnlink(BubbleFieldWork* f, SmallBubble* e) {
    if (e->previous) e->previous->next = e->next;
    else f->active = e->next;
    if (e->next) e->next->previous = e->previous;
    e->previous = nullptr;
    e->next = f->freeList;
    f->freeList = e;
    --f->count;
}

bool BubbleNearPlayer(const SmallBubble& e) {
    // A bubble of size 0.4 reaches 2.4 units, compared below as 5.76.
    const float reach = (e.size + 2.0f) * (e.size + 2.0f);
    for (int p = 0; p < 2; ++p) {
        KwVector at;
        if (!PlayerTasks[p] || !PlayerGetHistory(p, 0, &at, nullptr)) continue;
        const float dx = at.x - e.position.x, dy = at.y - e.position.y, dz = at.z - e.position.z;
        // Squared distance against the squared reach.
        if (dx * dx + dy * dy + dz * dz < reach) return true;
    }
    return false;
}

void BubbleFieldExec(Task* task) {
    TaskWork* w = task->work;
    if (ObjectRangeCheck(task, BubbleFieldRange(w))) return;
    BubbleFieldWork* f = BubbleFieldWorkOf(task);
    // A count of -1 marks a field that never got its pool.
    if (!f || f->count < 0) return;
    // Whole parts of the rate release for certain and the rest by chance: 2.5 tries at 2.5, 1.5
    // and 0.5, so two bubbles come every update and a third in half of them.
    for (float rate = w->scale.y; rate > 0.0f; rate -= 1.0f)
        if (GimRandom() < rate) BubbleFieldEmit(task, f);
    SmallBubble* e = f->active;
    // The count is copied first because unlinking lowers it during the walk. Bubbles released
    // above are at the head and so take their first step here.
    for (std::int32_t n = f->count; n > 0 && e; --n) {
        SmallBubble* next = e->next;
        if (e->ceiling <= e->position.y || --e->life < 0 || BubbleNearPlayer(*e)) BubbleFieldUnlink(f, e);
        else BubbleWobble(0, &e->wobbleAngle, &e->position, e->wobbleRadius, e->centreX, e->centreZ, e->rise);
        e = next;
    }
    w->timer = static_cast<std::uint16_t>(f->count);
}

void BubbleFieldDisplay(Task* task) {
    const BubbleFieldWork* f = BubbleFieldWorkOf(task);
    if (!f || f->count <= 0) return;
    BubbleBlendAdd(true);
    EffFogSwitch(false);
    for (const SmallBubble* e = f->active; e; e = e->next) BubbleSquare(e->position, e->size / 32.0f, e->size / 32.0f, 0xFFFFFFFFu);
    EffFogSwitch(true);
    BubbleBlendAdd(false);
}

void BubbleFieldDestruct(Task* task) {
    // The pool has to go first, since its only pointer is in the record freed next.
    if (BubbleFieldWork* f = BubbleFieldWorkOf(task); f && f->pool) MemFree(f->pool, BubbleSourceFile, 3);
    StageRecordFree(task, BubbleSourceFile);
}

// ---- Glints and ripples ----------------------------------------------------------------------------

void BubbleCrushExec(Task* task) {
    BubbleCrushWork* c = StageRecordOf<BubbleCrushWork>(task);
    // Life starts at 1, so the glints last about 30 updates unless all of them pass the ceiling
    // sooner.
    c->life -= 1.0f / 30.0f;
    if (c->life <= 0.0f) {
        task->exec = TaskFree;
        return;
    }
    bool any = false;
    for (BubbleGlint& g : c->glints) {
        if (!g.alive) continue;
        g.position = EffAdd(g.position, g.velocity);
        // Added to the position and not to the velocity, so the lift stays constant instead of
        // speeding the glint up.
        g.position.y += 0.15f;
        if (g.position.y > c->ceiling) g.alive = false;
        else any = true;
    }
    if (!any) task->exec = TaskFree;
}

void BubbleCrushDisplay(Task* task) {
    const BubbleCrushWork* c = StageRecordOf<BubbleCrushWork>(task);
    if (!c || task->exec == TaskFree) return;
    // Additive drawing makes a darker grey look fainter, so the remaining life fades the glints:
    // 0.5 gives level 127.
    const std::uint8_t level = static_cast<std::uint8_t>(std::fmax(0.0f, std::fmin(1.0f, c->life)) * 255.0f);
    const std::uint32_t colour = 0xFF000000u | level << 16 | level << 8 | level;
    BubbleBlendAdd(true);
    EffFogSwitch(false);
    for (const BubbleGlint& g : c->glints)
        if (g.alive) BubbleSquare(g.position, g.size / 32.0f, g.size / 32.0f, colour);
    EffFogSwitch(true);
    BubbleBlendAdd(false);
}

// A level-3 effect task drawn after the levels, whose record its destructor frees.
Task* BubbleEffectTask(TaskFunc exec, const char* name, TaskFunc display) {
    Task* task = TaskCreate(3, exec, name);
    if (!task) return nullptr;
    task->destructor = BubbleRecordFree;
    task->displayLate = display;
    return task;
}
// Lets a creator whose record could not be made free its task and return null in one statement.
Task* BubbleEffectDrop(Task* task) {
    TaskFree(task);
    return nullptr;
}

// One ring of a ripple. `alpha` is its brightness minus 1, so -1 is black; `firstRadius` keeps the
// starting size for the ring that follows.
struct BubbleRippleWork {
    KwVector position;
    std::int32_t counter;
    float fadeStep;
    float alpha;
    float growth;
    float firstRadius;
    float radius;
};

void BubbleRippleExec(Task* task) {
    BubbleRippleWork* r = StageRecordOf<BubbleRippleWork>(task);
    r->radius += r->growth;
    const float a = r->alpha - r->fadeStep;
    if (a < -0.9f) {
        task->exec = TaskFree;
        return;
    }
    // Halfway through its fade a ring starts the next one at the same place and first radius with
    // the brightness left. From alpha 0.5 the rings begin at brightness 1.5, 0.75, 0.375 and
    // 0.1875; the fourth falls below 0.1 before its fifteenth count, which ends the chain.
    if (++r->counter == 15) BubbleRippleCreate(&r->position, r->growth, a, r->firstRadius);
    r->alpha = a;
}

void BubbleRippleDisplay(Task* task) {
    const BubbleRippleWork* r = StageRecordOf<BubbleRippleWork>(task);
    if (!r || task->exec == TaskFree || !WaterRippleTexList) return;
    // The ring in white at a brightness of alpha + 1, blended over the water.
    const float level = r->alpha + 1.0f;
    kwSetTextureList(WaterRippleTexList);
    EffFogSwitch(false);
    {
        GimOverride ring(1.0f, level, level, level, 0, 0x1800);
        if (kwPushMatrixStack()) {
            KwMatrix* m = kwGetCurrentMatrix();
            kwTranslateMatrix(m, r->position.x, r->position.y, r->position.z);
            // Only X and Z grow, so the ring spreads flat over the surface.
            kwScaleCurrentMatrix(r->radius, 1.0f, r->radius);
            GimDraw(GimCnk::Ripple);
            kwPopMatrixStack();
        }
    }
    EffFogSwitch(true);
}

} // namespace

BubbleVentWork* BubbleVentWorkOf(Task* vent) {
    // Until its setup succeeds a vent has no record to give, and its exec is still
    // ObjectBubbleVent.
    return vent && vent->exec != ObjectBubbleVent ? StageRecordOf<BubbleVentWork>(vent) : nullptr;
}
BigBubbleWork* BigBubbleWorkOf(Task* bubble) { return StageRecordOf<BigBubbleWork>(bubble); }
BubbleFieldWork* BubbleFieldWorkOf(Task* field) { return StageRecordOf<BubbleFieldWork>(field); }
BubbleCrushWork* BubbleCrushWorkOf(Task* glints) { return StageRecordOf<BubbleCrushWork>(glints); }

// Finds the nearest surfaces strictly above and below a point among the land gathered round it.
// With Y 10 and hits at 25, 18, 4 and -3 it gives ceiling 18 and floor 4. The flags tell which
// were found.
std::uint32_t BubbleSurfaceFind(float* ceiling, float* floor, float x, float y, float z) {
    LandGatherNear(x, y, z, 20.0f);
    float up = LandNoCeiling, down = LandNoGround;
    std::uint32_t flags = 0;
    const LandCandidate* list = LandCandidateList();
    for (int i = 0; i < LandCandidateCount(); ++i) {
        const LandCandidate& c = list[i];
        if (!c.root) continue;
        float offset = 0.0f;
        if (c.owner) {
            // Land with an owner is skipped when the point lies outside its scaled radius,
            // measured level. For the rest, the owner's carry displacement in Y is added to the
            // heights hit.
            const float dx = c.root->position.x - x, dz = c.root->position.z - z;
            const float reach = LandNodeMaxScale(c.root) * LandModelRadius(c.root);
            if (dx * dx + dz * dz >= reach * reach) continue;
            if (const CarryRecords* carry = CarryRecordsOf(c.owner)) offset = carry->player[0].displacement.y;
        }
        LandRayDownQuery q = {};
        q.point = {x, y, z};
        LandModelRayDown(c.root, &q);
        for (const LandSurfaceHit* s : {&q.above, &q.below}) {
            if (!s->hit) continue;
            const float h = s->coordinate + offset;
            if (h > y && h < up) {
                up = h;
                flags |= BubbleCeilingFound;
            } else if (h < y && h > down) {
                down = h;
                flags |= BubbleFloorFound;
            }
        }
    }
    // Without a ceiling of land the water surface stands in, when the stage has water there.
    if (ceiling && WaterHeightHook && !(flags & BubbleCeilingFound)) {
        const KwVector at = {x, y, z};
        const float h = WaterHeightHook(&at);
        if (h > BubbleNoWater) {
            up = h;
            flags |= BubbleCeilingFound;
        }
    }
    // Written even when nothing was found, then holding the "none" values, so callers must go by
    // the flags.
    if (ceiling) *ceiling = up;
    if (floor) *floor = down;
    return flags;
}

void ObjectBubbleVent(Task* task) {
    TaskWork* w = task->work;
    if (!w || ObjectRangeCheckDefault(task)) return;
    BubbleVentWork* v = StageRecordMake<BubbleVentWork>(task, BubbleSourceFile);
    if (!v) return;
    float ceiling = 0.0f;
    // The search starts `scale.y` above the vent. The record made before it is freed on failure,
    // so that the next try does not make a second one.
    if (!(BubbleSurfaceFind(&ceiling, nullptr, w->position.x, w->position.y + w->scale.y, w->position.z) &
          BubbleCeilingFound)) {
        // No ceiling yet: search again next frame.
        StageRecordFree(task, BubbleSourceFile);
        return;
    }
    v->ceiling = ceiling;
    // Starts full, so the first update of BubbleVentExec that passes the range check releases a
    // bubble at once.
    w->timer = BubbleVentPeriod;
    task->exec = BubbleVentExec;
    task->destructor = BubbleRecordFree;
}

void ObjectBubbleField(Task* task) {
    TaskWork* w = task->work;
    if (!w || ObjectRangeCheck(task, BubbleFieldRange(w))) return;
    BubbleFieldWork* f = StageRecordMake<BubbleFieldWork>(task, BubbleSourceFile);
    if (!f) return;
    // Stays -1 unless the pool is made; the field then keeps running but releases and draws
    // nothing.
    f->count = -1;
    if (w->scale.z > 0.99f) {
        const auto n = static_cast<std::size_t>(w->scale.z);
        w->scale.z = 0.0f;
        f->pool = static_cast<SmallBubble*>(MemCalloc(n, sizeof(SmallBubble), BubbleSourceFile, 2));
        if (f->pool) {
            // Chains the pool in order with null at the end: three bubbles link 0 to 1 to 2.
            for (std::size_t i = 0; i < n; ++i) f->pool[i].next = i + 1 < n ? &f->pool[i + 1] : nullptr;
            f->freeList = f->pool;
            f->count = 0;
        }
    }
    w->timer = static_cast<std::uint16_t>(f->count);
    task->exec = BubbleFieldExec;
    task->displayLate = BubbleFieldDisplay;
    task->destructor = BubbleFieldDestruct;
}

Task* BubbleCrushCreate(const KwVector* position, float ceiling) {
    Task* task = BubbleEffectTask(BubbleCrushExec, "bubble_crush_exec", BubbleCrushDisplay);
    if (!task) return nullptr;
    BubbleCrushWork* c = StageRecordMake<BubbleCrushWork>(task, BubbleSourceFile);
    if (!c) return BubbleEffectDrop(task);
    c->ceiling = ceiling;
    c->life = 1.0f;
    for (BubbleGlint& g : c->glints) {
        // A direction on the upper hemisphere: the glint starts a little out
        // from the bubble along it and drifts that way.
        const std::int32_t heading = static_cast<std::int32_t>(GimRandom() * 65536.0f);
        const std::int32_t elevation = static_cast<std::int32_t>(GimRandom() * 32768.0f);
        const float ce = std::cos(GimRadians(elevation)), se = std::sin(GimRadians(elevation));
        const KwVector dir = {ce * std::sin(GimRadians(heading)), std::fabs(se), ce * std::cos(GimRadians(heading))};
        g.position = EffAdd(*position, EffScale(dir, 2.0f));
        g.velocity = EffScale(dir, 0.3f);
        g.size = 0.2f + 1.3f * GimRandom();
        g.alive = true;
    }
    return task;
}

Task* BubbleRippleCreate(const KwVector* position, float growth, float alpha, float radius) {
    Task* task = BubbleEffectTask(BubbleRippleExec, "bbl_ripple_exec", BubbleRippleDisplay);
    if (!task) return nullptr;
    BubbleRippleWork* r = StageRecordMake<BubbleRippleWork>(task, BubbleSourceFile);
    if (!r) return BubbleEffectDrop(task);
    r->position = *position;
    r->counter = 0;
    // Brightness reaches zero after 30 updates whatever it starts from: alpha 0.5 gives steps of
    // 0.05.
    r->fadeStep = (alpha + 1.0f) / 30.0f;
    r->alpha = alpha;
    r->growth = growth;
    r->firstRadius = r->radius = radius;
    return task;
}
