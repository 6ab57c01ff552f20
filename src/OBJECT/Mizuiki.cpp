// Breath bubbles of a swimming character: one emitter per player keeps its
// own list of bubbles, blows them from the mouth (a thick stream while the
// character brakes, a short burst at the start of each motion loop), lets them
// drift, rise, grow, flow around the body and wobble, and pops them at the
// water surface they were blown under.
#include "src/OBJECT/Mizuiki.h"

#include "src/OBJECT/SpeedFx.h"
#include "src/main_gc/GameMemory.h"
#include "src/player/PlayerCore.h"

#include <limits>

namespace {

constexpr const char* MizuikiFile = "Mizuiki.cpp";

// The body points the family displays write: the mouth and the body, each
// with its direction.
constexpr int MizuikiMouthPoint = 5;
constexpr int MizuikiMouthDirection = 18;
constexpr int MizuikiBodyPoint = 6;
constexpr int MizuikiBodyDirection = 19;
// The action request of a braking character.
constexpr int MizuikiBrakeRequest = 27;
constexpr int MizuikiBurstFrames = 40;

// Three sets for one character: not braking, braking in a burst, braking outside one.
constexpr MizuikiBlock MizuikiSets(float id, const float (&varied)[3][6]) {
    MizuikiBlock b{};
    for (int s = 0; s < 3; ++s) {
        // The values are positional and must follow the field order of MizuikiSet. The index s is
        // the state that MizuikiExec stores in w->id.
        b.sets[s] = {id,          0.0f,        2.0f,        0.0f,   2.0f,   varied[s][0], varied[s][1], varied[s][2],
                     0.3f,        0.961f,      0.015f,      varied[s][3], varied[s][4], 8.0f, varied[s][5], 0.3f,
                     0.12f};
    }
    return b;
}

// Mouth push, largest size, smallest size, velocity spread, emission probability, growth.
constexpr float MizuikiCommonValues[3][6] = {
    {0.09f, 0.4f, 0.2f, 0.03f, 0.1f, 0.1f}, {0.15f, 1.0f, 0.3f, 0.15f, 0.9f, 0.1f}, {0.15f, 0.4f, 0.2f, 0.15f, 0.4f, 0.1f}};
constexpr float MizuikiPelloValues[3][6] = {
    {0.1f, 0.4f, 0.2f, 0.05f, 0.1f, 0.08f}, {0.15f, 1.0f, 0.3f, 0.15f, 0.9f, 0.08f}, {0.15f, 0.4f, 0.2f, 0.15f, 0.4f, 0.08f}};
constexpr float MizuikiGirlValues[3][6] = {
    {0.05f, 0.3f, 0.15f, 0.05f, 0.1f, 0.1f}, {0.1f, 1.0f, 0.3f, 0.15f, 0.9f, 0.1f}, {0.1f, 0.3f, 0.1f, 0.15f, 0.3f, 0.1f}};

} // namespace

// The order of the blocks is free, since they are found by the character id in their first set.
const MizuikiBlock MizuikiBlocks[MizuikiBlockCount] = {
    MizuikiSets(2.0f, MizuikiPelloValues), MizuikiSets(0.0f, MizuikiCommonValues), MizuikiSets(4.0f, MizuikiCommonValues),
    MizuikiSets(8.0f, MizuikiGirlValues),  MizuikiSets(5.0f, MizuikiCommonValues),
};

const MizuikiBlock* MizuikiBlockFor(int characterId) {
    for (const MizuikiBlock& b : MizuikiBlocks)
        if (static_cast<int>(b.sets[0].characterId) == characterId) return &b;
    // A character without a block gets null, and MizuikiExec then gives up the emitter.
    return nullptr;
}

namespace {

MizuikiLinks* MizuikiLinksOf(Task* task) { return TaskWorkView<MizuikiLinks>(task->auxWork); }

// A float through a 64-bit integer into a 16-bit angle: large values wrap
// instead of overflowing the conversion.
Angle MizuikiAngle(float turns) {
    // The bounds lie just inside the 64-bit range, and fmin replaces a NaN with the upper one.
    // Narrowing then wraps: 70000 becomes 4464.
    const double clamped = std::fmax(-9.0e18, std::fmin(9.0e18, static_cast<double>(turns)));
    return static_cast<Angle>(static_cast<std::int64_t>(clamped));
}

KwVector MizuikiUnit(const KwVector& v) { return EffToLength(v, 1.0f); }

void MizuikiBlow(MizuikiLinks* links, const MizuikiSet& set, int player) {
    const CharacterWork* cw = SpeedCharacter(player);
    if (!cw || !(cw->waterFlags & 0x2)) return;
    const KwVector a = cw->bodyPoints[MizuikiMouthPoint];
    const float surface = cw->waterSurfaceHeight;
    // The mouth must be under water by less than 500 units. Written as a negated test, it also
    // rejects a NaN height.
    if (!(a.y < surface && surface < a.y + 500.0f)) return;
    // Zeroed memory leaves the previous pointer null, which is how MizuikiUnlink recognises the
    // head of the list.
    auto* b = static_cast<MizuikiBubble*>(MemCalloc(1, sizeof(MizuikiBubble), MizuikiFile, 96));
    if (!b) return;
    b->next = links->head;
    if (links->head) links->head->previous = b;
    links->head = b;
    // Each bubble keeps the surface height from its birth, so it pops there even if the character
    // moves to other water.
    b->surface = surface;
    b->position = a;
    // A bubble takes over 90 percent of the player's velocity, then a random spread on each axis
    // and a push along the mouth direction.
    const KwVector v = EffScale(SpeedPlayerVelocity(player), 0.9f);
    const KwVector push = EffScale(MizuikiUnit(cw->bodyPoints[MizuikiMouthDirection]), set.mouthPush);
    const float spread = set.velocitySpread;
    b->velocity = {v.x + (2.0f * EffRandom() - 1.0f) * spread + push.x, v.y + (2.0f * EffRandom() - 1.0f) * spread + push.y,
                   v.z + (2.0f * EffRandom() - 1.0f) * spread + push.z};
    b->largest = set.smallest + EffRandom() * (set.largest - set.smallest);
    // Starts at a tenth of its final size and grows in MizuikiExec: with largest 0.3 and growth
    // 0.1 it goes 0.03, 0.13, 0.23, 0.3.
    b->size = 0.1f * b->largest;
    b->alpha = 1.0f - EffRandom() * set.alphaSpread;
    b->angle = MizuikiAngle(EffRandom() * 1080.0f * 65536.0f / 360.0f);
    // The cast to a signed type turns the wrapped angle back into a spin that can run either way,
    // up to half of set.spin degrees per frame.
    b->spin = static_cast<std::int16_t>(MizuikiAngle((EffRandom() - 0.5f) * set.spin * 65536.0f / 360.0f));
}

void MizuikiUnlink(MizuikiLinks* links, MizuikiBubble* b) {
    // Without a previous bubble this one is the head, so the list start moves instead. The bubble
    // is freed here, so callers must read its next pointer beforehand.
    if (b->previous) b->previous->next = b->next;
    else links->head = b->next;
    if (b->next) b->next->previous = b->previous;
    MemFree(b, MizuikiFile, 124);
}

void MizuikiDraw(Task* task) {
    MizuikiLinks* links = MizuikiLinksOf(task);
    // The matrix push comes last in the test, so no early return leaves a level on the stack.
    if (!links->head || !ItemEffectTexList || !kwPushMatrixStack()) return;
    kwSetAlphaBlend(1, 4, 1);
    // Opacity is multiplied by size, so a newborn bubble is faint and gains strength as it grows.
    for (const MizuikiBubble* b = links->head; b; b = b->next)
        SpeedSpriteDraw(ItemEffectTexList, ItemTexBubble, b->position, b->size, b->alpha * b->size, b->angle, 0x31);
    kwSetAlphaBlend(1, 4, 5);
    kwPopMatrixStack();
}

void MizuikiDestruct(Task* task) {
    MizuikiLinks* links = MizuikiLinksOf(task);
    while (links->head) MizuikiUnlink(links, links->head);
    links->block = nullptr;
}

void MizuikiSetUp(Task* task) {
    MizuikiLinks* links = MizuikiLinksOf(task);
    TaskWork* w = task->work;
    task->display = MizuikiDraw;
    task->destructor = MizuikiDestruct;
    task->exec = MizuikiExec;
    links->head = nullptr;
    w->mode = 0;
    w->timer = 0;
    w->id = 0;
    // Both players breathe as player 0's character does.
    links->block = MizuikiBlockFor(PlayerGetCharacter(0));
    MizuikiExec(task);
}

Task* MizuikiEffect(int player) {
    Task* task = TaskCreateWithWork(1, "ObjectMizuiki", MizuikiSetUp, TaskWithWork | TaskWithAuxWork);
    if (!task) return nullptr;
    // The emitter needs both its work and its auxiliary work, so a task that lacks either is given
    // back.
    if (!task->work || !task->auxWork) {
        TaskFree(task);
        return nullptr;
    }
    // The player number travels in scale.z, from which MizuikiExec reads it.
    task->work->scale.z = static_cast<float>(player);
    return task;
}

} // namespace

void MizuikiExec(Task* task) {
    MizuikiLinks* links = MizuikiLinksOf(task);
    TaskWork* w = task->work;
    const int p = static_cast<int>(w->scale.z);
    const TaskWork* pw = PlayerTaskWorkAt(p);
    const CharacterWork* cw = SpeedCharacter(p);
    if (!pw || !cw || !links->block) return TaskMarkFree(task);

    const bool braking = pw->subMode == MizuikiBrakeRequest;
    // State 0 is not braking, 1 braking during a burst and 2 braking outside one.
    w->id = static_cast<std::uint8_t>(!braking ? 0 : w->mode ? 1 : 2);
    const MizuikiSet& set = links->block->sets[w->id];
    if (!w->mode) {
        // Outside a burst only a braking character blows, with the set's probability. During one,
        // a braking character blows on each call and others by chance.
        if (w->id != 0 && EffRandom() < set.emission) MizuikiBlow(links, set, p);
        if (cw->motion.frame <= 1.0f) {
            w->mode = 1;
            w->timer = MizuikiBurstFrames;
        }
    } else {
        if (w->id != 0 || EffRandom() < set.emission) MizuikiBlow(links, set, p);
        // The test comes before the decrement, so a start value of 40 gives 41 calls of burst.
        if (w->timer-- == 0) w->mode = 0;
    }

    // The body as a sphere the bubbles flow around.
    const KwVector a = cw->bodyPoints[MizuikiMouthPoint];
    const KwVector body = EffAdd(cw->bodyPoints[MizuikiBodyPoint],
                                 EffScale(MizuikiUnit(cw->bodyPoints[MizuikiBodyDirection]), set.bodyOffset));
    // The centre lies twice as far from the mouth as the body point, and the radius is that same
    // distance, so the mouth sits on the sphere. With the mouth at height 10 and the body point
    // straight below at 7, the centre is at 4 and the radius 6.
    const KwVector c = EffAdd(a, EffScale(EffSub(body, a), 2.0f));
    const float r = 2.0f * EffLength(EffSub(body, a));

    for (MizuikiBubble* b = links->head; b;) {
        // Taken now because the bubble may be freed before the loop moves on.
        MizuikiBubble* const next = b->next;
        const KwVector old = b->velocity;
        b->velocity = {old.x * set.damping, (old.y + set.buoyancy) * set.damping, old.z * set.damping};
        // Moves by the old velocity, so damping and buoyancy show from the next call.
        b->position = EffAdd(b->position, old);
        const KwVector d = EffSub(b->position, c);
        const float d2 = d.x * d.x + d.y * d.y + d.z * d.z;
        const float reach = b->size + r;
        // Skips bubbles almost at the centre, where the division would give a huge push.
        if (d2 > 0.01f && d2 < reach * reach) {
            // Puts the bubble 0.1 outside the sphere: with a reach of 6.5 and a distance of 5, k
            // is 1.32 and the new distance 6.6.
            const float k = (reach + 0.1f) / std::sqrt(d2);
            b->position.x = c.x + d.x * k;
            b->position.z = c.z + d.z * k;
            // Height changes only for bubbles level with or above the centre, so none is pressed
            // downwards.
            if (k * d.y >= 0.0f) b->position.y = c.y + d.y * k;
        }
        // Tested after the push, which may itself have lifted the bubble to the surface.
        if (b->position.y >= b->surface) {
            MizuikiUnlink(links, b);
            b = next;
            continue;
        }
        float s = std::fmin(b->size + set.growth, b->largest);
        // Keeps the top of the bubble under water: at 0.1 below the surface a size of 0.3 shrinks
        // to 0.1. It stays positive, since bubbles at the surface are already gone.
        if (b->position.y + s > b->surface) s = b->surface - b->position.y;
        b->size = s;
        // The wobble is sideways only and leaves the rise alone.
        if (EffRandom() < set.wobbleChance) {
            b->velocity.x += (EffRandom() - 0.5f) * set.wobble;
            b->velocity.z += (EffRandom() - 0.5f) * set.wobble;
        }
        b->angle = static_cast<Angle>(b->angle + b->spin);
        b = next;
    }
}

MizuikiBubble* MizuikiBubbles(Task* task) { return task && task->auxWork ? MizuikiLinksOf(task)->head : nullptr; }

// Hands the emitter's creator to the shared effect hooks, through which other code can start it.
void MizuikiConnect() { SpeedEffectHooks.mizuiki = MizuikiEffect; }
