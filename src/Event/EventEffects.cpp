// The cut scenes' short-lived effects started by timeline keys: afterimages
// trailing a model, particles of the shared spawners at locator motions, the
// lens flare, pulsing sprite particles, flying model pieces and screen
// sprites. Each lives in an ordinary task freed by itself or with the event.
#include "src/Event/EventInternal.h"

#include "graphics/kw/KwChunkDraw.h"
#include "graphics/kw/KwGcModel.h"
#include "graphics/kw/KwLibrary.h"
#include "graphics/kw/KwMisc.h"
#include "graphics/kw/KwObjectTree.h"
#include "graphics/kw/KwSprite.h"
#include "src/Kwutil/KwGeometry.h"
#include "src/Kwutil/KwMotion.h"
#include "src/OBJECT/GcColourModel.h"
#include "src/OBJECT/ObjectEffects.h"
#include "src/OBJECT/ObjectFramework.h"
#include "src/OBJECT/StageHuntObjects.h"
#include "src/OBJECT/StageObjects.h"
#include "src/misc/Diagnostic.h"
#include "src/misc/GameRand.h"
#include "src/task/Task.h"

#include <algorithm>
#include <cmath>
#include <cstring>

// Turns cut-scene keys into visible effects. Screen sprites, afterimages and flying pieces each
// get a task whose heap-allocated work is advanced by its exec function, drawn by its display
// function and deleted by its destructor. Pulsing sprite particles have no task: they sit in this
// fixed array, filled and cleared by particle keys and read by EventSpriteParticlesDraw. The
// remaining particle keys go through a spawner table or set the lens flare state in EventTl.
// Timing follows EventFrameClock for sprites and particles, while afterimages and pieces count
// their own updates.
EventSpriteParticle EventSpriteParticles[EventSpriteParticleCount];

namespace {
// A single saved value, so EventColourOffsetSet and EventColourOffsetRestore must run in strict
// pairs and cannot be nested.
std::uint8_t EventForceBlendSaved = 0;
}

namespace {

// A full turn is 65536 angle units, so one degree is 65536 / 360 units.
constexpr float EventDegreesToAngle = 182.04444f;

// ---- Spawners ----------------------------------------------------------------------------

using EventSpawner = void (*)(const KwVector*, const KwVector*, float);
// Wrapping each spawner gives them all one function type, whatever F itself returns, so that they
// fit in one table.
template <auto F>
void EventSpawn(const KwVector* p, const KwVector* v, float s) {
    F(p, v, s);
}
// Kinds 1..15; kinds 8 and 9 (the lens flare) and 0 have no spawner.
const EventSpawner EventSpawners[16] = {
    nullptr,
    EventSpawn<DustPtclCreate>,
    EventSpawn<SparklePtclCreate>,
    EventSpawn<RingPtclCreate>,
    EventSpawn<TsuchiPtclCreate>,
    EventSpawn<BombPtclCreate>,
    EventSpawn<ThrustPtclCreate>,
    EventSpawn<SnowPtclCreate>,
    nullptr,
    nullptr,
    EventSpawn<PtclCreateRandomA>,
    EventSpawn<DustPtclSink>,
    EventSpawn<DustPtclCreateFast>,
    EventSpawn<SnowPtclCreateSmall>,
    EventSpawn<FlamePtclCreate>,
    EventSpawn<PtclCreateRandomB>,
};

// Kinds outside the table and kinds with a null entry spawn nothing and return false, so callers
// may pass a key's kind unchecked.
bool EventSpawnKind(int kind, const KwVector* p, const KwVector* v, float size) {
    if (kind < 0 || kind >= 16 || !EventSpawners[kind]) return false;
    EventSpawners[kind](p, v, size);
    return true;
}

// The texture's size from the scene file's table (64 x 64 without one).
void EventTexSize(int texture, float* w, float* h) {
    const EventSceneFile* file = EventSceneFileOf();
    *w = *h = 64.0f;
    // The sign is tested before the cast; a negative index would otherwise turn into a huge
    // unsigned one.
    if (file && file->texSizes && texture >= 0 && static_cast<std::uint32_t>(texture) < file->texSizeCount) {
        *w = file->texSizes[texture][0];
        *h = file->texSizes[texture][1];
    }
}

KwTexList* EventTexList() {
    EventSceneFile* file = EventSceneFileOf();
    return file ? file->texList : nullptr;
}

// A true result also means that EventTexList is not null, which the draw functions rely on when
// they pass the list on.
bool EventTextureUsable(int texture) {
    const KwTexList* list = EventTexList();
    return list && texture >= 0 && static_cast<std::uint32_t>(texture) < list->count;
}

// ---- Fade curves -------------------------------------------------------------------------

struct EventCurveStep {
    // Mode 1 rises from 0 to 1 over the length in frames, 2 falls from 1 to 0, 3 is zero, and 0
    // holds the level at which the step before it ended.
    int mode, length;
};
struct EventCurve {
    // The number of steps in use; after the last one the curve starts again at the first.
    int count;
    EventCurveStep steps[7];
};
// Curve n is row n - 1. The first row rises for 2 frames, falls for 3 and holds 0 for 3, a cycle
// of 8 frames. A {3, 0} step takes no time but drops the level to 0, so a hold after a rise stays
// dark instead of staying at 1.
const EventCurve EventCurves[12] = {
    {3, {{1, 2}, {2, 3}, {0, 3}}},
    {2, {{1, 5}, {3, 0}}},
    {2, {{1, 10}, {3, 0}}},
    {3, {{1, 5}, {2, 2}, {0, 3}}},
    {2, {{1, 12}, {3, 0}}},
    {5, {{1, 2}, {3, 0}, {1, 2}, {3, 0}, {0, 5}}},
    {7, {{1, 4}, {3, 0}, {1, 4}, {3, 0}, {1, 4}, {3, 0}, {0, 10}}},
    {3, {{1, 15}, {3, 0}, {0, 3}}},
    {5, {{1, 13}, {3, 0}, {1, 5}, {3, 0}, {0, 3}}},
    {2, {{1, 8}, {2, 8}}},
    {3, {{1, 12}, {2, 12}, {0, 5}}},
    {2, {{1, 8}, {2, 1}}},
};

// ---- Screen sprites ----------------------------------------------------------------------

struct EventSpriteWork {
    EventScreenSprite sprite;
};

void spriteExec(Task* task) {
    auto* w = static_cast<EventSpriteWork*>(task->userData.pointer);
    if (!w) return;
    bool ended = false;
    // The alpha is worked out from the event clock, not from a count of updates, so the sprite
    // keeps step with the cut when the clock's speed changes.
    w->sprite.alpha = EventScreenSpriteAlpha(w->sprite, EventFrameClock.clock, &ended);
    // The colour is set to white on every update, so colour values given at creation do not last.
    w->sprite.red = w->sprite.green = w->sprite.blue = 1.0f;
    // Nothing may read the work after this call, because the task's destructor deletes it.
    if (ended) TaskFree(task);
}

void spriteDisplay(Task* task) {
    const auto* w = static_cast<const EventSpriteWork*>(task->userData.pointer);
    KwTexList* list = EventTexList();
    if (!w || !EventTextureUsable(w->sprite.texture)) return;
    float width, height;
    EventTexSize(w->sprite.texture, &width, &height);
    KwTexAnim frame = {static_cast<std::int16_t>(width), static_cast<std::int16_t>(height), 0, 0, 0, 0, 255, 255,
                       w->sprite.texture, 0};
    // Sprite positions are relative to the middle of a 640 x 480 screen: x = -320, y = -240 lands
    // at 0, 0.
    const KwSprite sprite = {{w->sprite.x + 320.0f, w->sprite.y + 240.0f, 0.0f}, w->sprite.scaleX, w->sprite.scaleY,
                             0, list, &frame};
    float saved[4];
    // The constant material colour is global to the drawing code, so it is put back after the
    // sprite; otherwise later draws would take on this sprite's alpha.
    std::copy(kwConstantMaterialColour, kwConstantMaterialColour + 4, saved);
    SetConstantMaterialColor(w->sprite.alpha, w->sprite.red, w->sprite.green, w->sprite.blue);
    kwDrawSprite2D(0, &sprite, -1.0f, 0x22u);
    std::copy(saved, saved + 4, kwConstantMaterialColour);
}

void spriteDestructor(Task* task) {
    // The task owns its work. Clearing the pointer afterwards lets the null checks in the exec and
    // display functions hold.
    delete static_cast<EventSpriteWork*>(task->userData.pointer);
    task->userData.pointer = nullptr;
}

// ---- Afterimages -------------------------------------------------------------------------

struct EventBlareWork {
    // The tree and both motions are borrowed from the scene entry and are not freed here, so they
    // must outlive the task.
    KwObject* tree;
    const KwMotion* motion;
    const KwMotion* shape;
    // The scene frame at creation. Modes 2 and 6 draw with it, which freezes the pose while the
    // model itself moves on.
    float frame;
    std::int32_t mode;
    std::uint32_t flags;
    std::int32_t lifetime;
    std::int32_t age;
    float alpha;
};

void blareExec(Task* task) {
    auto* w = static_cast<EventBlareWork*>(task->userData.pointer);
    if (!w) return;
    ++w->age;
    // With a lifetime of 10, age 5 gives an alpha of 0.5; at age 10 it reaches 0 and the task is
    // freed. A lifetime of 0 ends on the first update.
    w->alpha = EventBlareAlpha(w->age, w->lifetime);
    if (w->age >= w->lifetime) TaskFree(task);
}

void blareDisplay(Task* task) {
    const auto* w = static_cast<const EventBlareWork*>(task->userData.pointer);
    // This return comes before any drawing state is changed, so every path that calls
    // EventColourOffsetSet also reaches the restore below.
    if (!w || !(w->alpha > 0.0f && w->alpha <= 1.0f)) return;
    EventColourOffsetSet(static_cast<int>(w->alpha * 100.0f));
    kwPushMatrixStack();
    // Entries with other draw modes leave no visible image, though their tasks still age and end
    // as usual.
    switch (w->mode) {
    case 1: kwDrawChunkObject(w->tree); break;
    case 2:
    case 6: kwDrawMotion(w->motion, w->tree, w->frame); break;
    case 3:
    case 7: kwDrawShapeMotion(w->motion, w->tree, w->shape, EventSceneFrame, kwDrawChunkModel, 1); break;
    default: break;
    }
    kwPopMatrixStack();
    EventColourOffsetRestore();
}

void blareDestructor(Task* task) {
    delete static_cast<EventBlareWork*>(task->userData.pointer);
    task->userData.pointer = nullptr;
}

// ---- Model effects ----------------------------------------------------------------------

// The three effect models of the cut scenes (program data): a shard, a small
// box and a flat diamond, in light stone colours.
GcColourModel EventEffectModelData[3];
// The models are built once, on first use, and live in static storage, so the pointers handed out
// stay valid and must not be freed.
bool EventEffectModelsBuilt = false;

KwGcModel* EventEffectModel(int index) {
    if (!EventEffectModelsBuilt) {
        EventEffectModelsBuilt = true;
        GcColourModel& shard = EventEffectModelData[0];
        // Positions are x, y, z triples, here four corners; the lists given to Finish hold indices
        // of these corners.
        shard.positions = {0, 3, 0, -2, -2, 1, 2, -2, 1, 0, -2, -2};
        shard.colours = {0xC8B89AFFu};
        shard.Finish(false, 4.0f, {{0, 1, 2}, {0, 2, 3}, {0, 3, 1}, {1, 3, 2}});
        GcColourModel& box = EventEffectModelData[1];
        box.positions = {-2, -2, -2, 2, -2, -2, -2, 2, -2, 2, 2, -2, -2, -2, 2, 2, -2, 2, -2, 2, 2, 2, 2, 2};
        box.colours = {0x9A8C78FFu};
        box.Finish(false, 3.5f, {{0, 2, 1, 3}, {4, 5, 6, 7}, {0, 1, 4, 5}, {2, 6, 3, 7}, {0, 4, 2, 6}, {1, 3, 5, 7}});
        GcColourModel& diamond = EventEffectModelData[2];
        diamond.positions = {0, 3, 0, 3, 0, 0, 0, -3, 0, -3, 0, 0};
        diamond.colours = {0xE0D8C0FFu};
        // Both strips use the same four corners with the middle two swapped, which reverses the
        // winding and gives the flat shape a face on each side.
        diamond.Finish(false, 3.0f, {{0, 3, 1, 2}, {0, 1, 3, 2}});
    }
    return index >= 0 && index < 3 ? &EventEffectModelData[index].model : nullptr;
}

struct EventPieceWork {
    // Each piece has its own copy of the effect, and its position field is the piece's moving
    // position.
    EventModelEffect effect;
    float velocity[3];
    std::int32_t rotation[3];
    // Angle units added to the rotation on each update. Over a piece's short life the sum stays
    // far below the integer's limit, so it is never wrapped.
    std::int32_t spin[3];
    std::int32_t age;
};

// The result is at least 0 and below 1 as long as GameRand gives 0 to 32767.
float EventRandomUnit() { return static_cast<float>(GameRand()) / 32768.0f; }

void singleModelEffectExec(Task* task) {
    auto* w = static_cast<EventPieceWork*>(task->userData.pointer);
    if (!w) return;
    for (int i = 0; i < 3; ++i) {
        // The position moves by the old velocity before the acceleration is added: a velocity of 2
        // with an acceleration of -0.5 moves the piece by 2, then 1.5, then 1.
        w->effect.position[i] += w->velocity[i];
        w->velocity[i] += w->effect.acceleration[i];
        w->rotation[i] += w->spin[i];
    }
    ++w->age;
    // A piece lasts 180 full updates and is freed on the next one, before it could leave another
    // trail particle.
    if (w->age >= 181) {
        TaskFree(task);
        return;
    }
    // The test for a positive interval must come first, since the remainder by 0 is undefined. An
    // interval of 10 leaves a particle at ages 10, 20 and so on up to 180.
    if (w->effect.trailInterval > 0 && w->age % w->effect.trailInterval == 0) {
        const KwVector p = {w->effect.position[0], w->effect.position[1], w->effect.position[2]};
        const KwVector v = {w->velocity[0], w->velocity[1], w->velocity[2]};
        EventSpawnKind(w->effect.trailKind, &p, &v, 1.0f);
    }
}

void singleModelEffectDisplay(Task* task) {
    const auto* w = static_cast<const EventPieceWork*>(task->userData.pointer);
    KwGcModel* model = w ? EventEffectModel(w->effect.modelIndex) : nullptr;
    if (!model) return;
    // The pieces use the shared effect texture list, not the scene's, so it has to be selected
    // before the draw.
    kwSetTextureList(&EventEffectTexList);
    kwPushMatrixStack();
    kwTranslateMatrixOrCurrent(nullptr, w->effect.position[0], w->effect.position[1], w->effect.position[2]);
    if (w->rotation[2]) kwRotateMatrixZ(nullptr, w->rotation[2]);
    if (w->rotation[1]) kwRotateMatrixY(nullptr, w->rotation[1]);
    if (w->rotation[0]) kwRotateMatrixX(nullptr, w->rotation[0]);
    // Scaling comes last so that it affects only the model's own shape and not the translation set
    // above.
    kwScaleMatrix(nullptr, w->effect.scale, w->effect.scale, w->effect.scale);
    kwDrawGcModel(model);
    kwPopMatrixStack();
}

void singleModelEffectDestructor(Task* task) {
    delete static_cast<EventPieceWork*>(task->userData.pointer);
    task->userData.pointer = nullptr;
}

// The angles are indexed in the order they are applied: 0 turns about Z, 1 about Y and 2 about X,
// the reverse of a piece's rotation array. For example, (0, 1, 0) with angles[0] = 16384, a
// quarter turn, becomes (-1, 0, 0).
void EventRotateZYX(float* v, const std::int32_t* angles) {
    // Z, then Y, then X.
    const float tau = 6.2831853f / 65536.0f;
    float x = v[0], y = v[1], z = v[2];
    float c = std::cos(angles[0] * tau), s = std::sin(angles[0] * tau);
    float nx = x * c - y * s, ny = x * s + y * c;
    x = nx, y = ny;
    c = std::cos(angles[1] * tau), s = std::sin(angles[1] * tau);
    // The new x goes into a temporary because the new z still needs the old one.
    nx = x * c + z * s;
    float nz = -x * s + z * c;
    x = nx, z = nz;
    c = std::cos(angles[2] * tau), s = std::sin(angles[2] * tau);
    ny = y * c - z * s;
    nz = y * s + z * c;
    v[0] = x, v[1] = ny, v[2] = nz;
}

} // namespace

// ---- Sprite particles --------------------------------------------------------------------

void EventSpriteParticlesClear() {
    // A default slot has id 0, which marks it as free.
    for (EventSpriteParticle& p : EventSpriteParticles) p = {};
}

float EventSpriteParticleAlpha(int curve, float t) {
    if (curve < 1 || curve > 12) return 0.0f;
    const EventCurve& c = EventCurves[curve - 1];
    int step = 0;
    float level = 0.0f;
    // This is the frame at which the current step ends. For curve 1 at t = 3 the walk passes the
    // first end at 2 and stops at 5; the local time is 3 - (5 - 3) = 1, so the falling step gives
    // 1 - 1/3, about 0.67.
    float accumulated = static_cast<float>(c.steps[0].length);
    // A cycle of the curve is at least one frame long, so the walk ends.
    int guard = 0;
    while (accumulated <= t && guard++ < 100000) {
        const int mode = c.steps[step].mode;
        // Remembers where the finished step ended, for a later hold step. Zero-length steps are
        // passed in this loop too, so they act only through this level.
        if (mode == 1) level = 1.0f;
        else if (mode == 2 || mode == 3) level = 0.0f;
        step = (step + 1) % c.count;
        accumulated += static_cast<float>(c.steps[step].length);
    }
    const EventCurveStep& s = c.steps[step];
    // Before the start frame t is negative and a rising first step gives a negative value, which
    // the draw function skips as too small.
    const float local = t - (accumulated - static_cast<float>(s.length));
    switch (s.mode) {
    case 1: return s.length ? local / static_cast<float>(s.length) : 1.0f;
    case 2: return s.length ? 1.0f - local / static_cast<float>(s.length) : 0.0f;
    case 3: return 0.0f;
    default: return level;
    }
}

void EventSpriteParticleRemove(float value) {
    // Smaller values are ignored, as ids start at 1 and 0 means a free slot.
    if (value + 0.3f < 1.0f) return;
    for (EventSpriteParticle& p : EventSpriteParticles) {
        const auto id = static_cast<float>(p.id);
        // The key carries the id as a float, hence the tolerance: 3.1 clears every slot with id 3,
        // while 3.5 clears none.
        if (p.id != 0 && id >= value - 0.3f && id <= value + 0.3f) p = {};
    }
}

void EventSpriteParticlesDraw() {
    EventScene* scene = nullptr;
    if (EventSceneFile* file = EventSceneFileOf())
        if (EventSceneCurrent >= 0 && EventSceneCurrent <= file->lastScene) scene = &file->scenes[EventSceneCurrent];
    for (EventSpriteParticle& p : EventSpriteParticles) {
        if (p.id == 0) continue;
        if (p.scene != EventSceneCurrent) {
            // The id is copied first because the inner loop also reaches p itself, and clearing it
            // would reset p.id to 0 before later slots were compared. Leaving the scene thus ends
            // every particle that shares the id.
            const int id = p.id;
            for (EventSpriteParticle& q : EventSpriteParticles)
                if (q.id == id) q = {};
            continue;
        }
        // Without a usable locator the particle is drawn at the origin.
        float at[3] = {};
        if (scene && p.locator >= 0 && p.locator < scene->locatorMotionCount)
            EventMotionRootPosition(scene->locatorMotions[p.locator].motion, EventSceneFrame, at);
        // The curve drives the size here, not the transparency, so the sprite pulses by growing
        // and shrinking. A curve number outside 1 to 12 gives 0 and is never drawn, though the
        // slot stays taken.
        const float size = EventSpriteParticleAlpha(p.curve, EventFrameClock.clock - p.startFrame) * p.scale;
        if (size <= 0.0001f || !EventTextureUsable(p.texture)) continue;
        float width, height;
        EventTexSize(p.texture, &width, &height);
        KwTexAnim frame = {static_cast<std::int16_t>(width),      static_cast<std::int16_t>(height),
                           static_cast<std::int16_t>(width / 2),  static_cast<std::int16_t>(height / 2),
                           0, 0, 255, 255, static_cast<std::int16_t>(p.texture), 0};
        const KwSprite sprite = {{at[0], at[1], at[2]}, size, size, 0, EventTexList(), &frame};
        kwDrawSprite3D(0, &sprite, kKwSpriteTranslucent);
    }
}

// ---- Particle keys ----------------------------------------------------------------------

void EventParticleKeyFire(const EventParticleKey& key) {
    // Kinds 1 to 15, 17 and 18 get past this test.
    if (key.kind == 0 || key.kind >= 19 || key.kind == 16) return;
    float at[3] = {};
    if (EventSceneFile* file = EventSceneFileOf()) {
        if (EventSceneCurrent >= 0 && EventSceneCurrent <= file->lastScene) {
            const EventScene& scene = file->scenes[EventSceneCurrent];
            // The frame is cut to a whole number for the spawn position, whereas
            // EventSpriteParticlesDraw follows the locator at the exact frame. Locator 0 in a
            // scene with no locator motions is accepted silently and means the origin.
            if (key.locator >= 0 && key.locator < scene.locatorMotionCount)
                EventMotionRootPosition(scene.locatorMotions[key.locator].motion, std::trunc(EventSceneFrame), at);
            else if (key.locator != 0 || scene.locatorMotionCount != 0)
                RuntimeDiagnostic("event %d: particle key names locator %d of %d; it spawns at the origin\n",
                                  EventCurrent, key.locator, scene.locatorMotionCount);
        }
    }
    const KwVector position = {at[0], at[1], at[2]};
    const KwVector vector = {key.vector[0], key.vector[1], key.vector[2]};
    switch (key.kind) {
    // The flare's position is taken once, when the key fires, and the flag stays set until a key
    // of kind 9 clears it.
    case 8:
        EventTl.lensFlare = 1;
        std::memcpy(EventTl.lensFlarePosition, at, sizeof at);
        break;
    case 9: EventTl.lensFlare = 0; break;
    case 17:
        // Takes the first free slot; when all are in use the key has no effect.
        for (EventSpriteParticle& p : EventSpriteParticles) {
            if (p.id != 0) continue;
            // This kind reuses the key's floats for whole numbers. Adding 0.1 before the cut keeps
            // a value such as 2.9999 from becoming 2.
            p.id = static_cast<std::int32_t>(key.vector[1] + 0.1f);
            p.texture = static_cast<std::int32_t>(key.size + 0.1f);
            p.curve = static_cast<std::int32_t>(key.vector[0] + 0.1f);
            p.scene = EventSceneCurrent;
            p.locator = key.locator;
            p.scale = key.vector[2];
            // Counting from the key's own frame keeps the pulse independent of which update
            // happened to fire the key.
            p.startFrame = static_cast<float>(key.frame);
            break;
        }
        break;
    // The same field that gave the id in kind 17 names the particles to remove.
    case 18: EventSpriteParticleRemove(key.vector[1]); break;
    default: EventSpawnKind(key.kind, &position, &vector, key.size); break;
    }
}

// ---- Screen sprites ----------------------------------------------------------------------

float EventScreenSpriteAlpha(const EventScreenSprite& s, float clock, bool* ended) {
    const float t = clock - static_cast<float>(s.startFrame);
    *ended = t >= static_cast<float>(s.duration);
    // The fade-in is tested first and wins where the two fades overlap. With both set and a
    // duration of 40, t = 15 gives 0.5 although the last 30 frames have already begun.
    if (t < 30.0f && s.fadeIn) return t / 30.0f;
    // With a start of 0 and a duration of 100, clock 85 gives (100 - 85) / 30 = 0.5.
    if (t >= static_cast<float>(s.duration) - 30.0f && s.fadeOut)
        return (static_cast<float>(s.startFrame + s.duration) - clock) / 30.0f;
    return 1.0f;
}

Task* EventSpriteCreate(const EventScreenSprite& sprite) {
    Task* task = TaskCreateWithWork(2, "spriteExec", spriteExec, TaskWithWork);
    if (!task) return nullptr;
    // The sprite is copied into the work, so the caller's record may go away after the call.
    task->userData.pointer = new EventSpriteWork{sprite};
    task->display = spriteDisplay;
    task->destructor = spriteDestructor;
    return task;
}

// ---- Afterimages -------------------------------------------------------------------------

float EventBlareAlpha(int age, int lifetime) {
    // Keeps the division below from running with a lifetime of 0.
    if (lifetime <= 0) return 0.0f;
    return 1.0f - static_cast<float>(age) / static_cast<float>(lifetime);
}

void EventBlareScan(int sceneIndex) {
    EventSceneFile* file = EventSceneFileOf();
    if (!file || sceneIndex < 0 || sceneIndex > file->lastScene) return;
    const EventScene& scene = file->scenes[sceneIndex];
    // The slots in EventTl run parallel to the file's afterimage list, so the loop is bounded by
    // both sizes.
    const int models = std::min(file->afterimageCount, EventAfterimageLimit);
    for (int e = 0; e < scene.entryCount; ++e) {
        const EventSceneEntry& entry = scene.entries[e];
        for (int s = 0; s < models; ++s) {
            EventAfterimageSlot& slot = EventTl.afterimages[s];
            if (!slot.active || !entry.object || file->afterimages[s] != entry.object) continue;
            Task* task = TaskCreateWithWork(2, "blareExec", blareExec, TaskWithWork);
            if (task) {
                // Each image starts at age 0 with full alpha and points to the entry's own object;
                // only the frame is captured, not the geometry.
                task->userData.pointer =
                    new EventBlareWork{entry.object,     entry.motion.motion, entry.shapeMotion.motion,
                                       EventSceneFrame, EventEntryDrawMode(entry), entry.flags, slot.lifetime,
                                       0,               1.0f};
                task->display = blareDisplay;
                task->destructor = blareDestructor;
            }
            // Counted even when no task could be made, so a trail always comes to an end. With a
            // count from 0 and a length of 5, the sixth match switches the slot off.
            if (++slot.count > slot.length) slot.active = 0;
        }
    }
}

void EventColourOffsetSet(int percent) {
    SaveDrawControlFlags();
    // The constant colour is added to the model's, so the alpha is passed as an offset: 50 percent
    // gives -0.5 and 100 percent gives 0, with red, green and blue unchanged.
    SetConstantMaterialColor(static_cast<float>(percent) / 100.0f - 1.0f, 0.0f, 0.0f, 0.0f);
    // Bit 5 adds the constant colour to the model's; every strip blends, so
    // the lower alpha shows.
    SetDrawControlFlags(0x20);
    EventForceBlendSaved = kwChunkForceBlend;
    kwChunkForceBlend = 1;
}

void EventColourOffsetRestore() {
    // The constant colour goes back to opaque white, not to a saved value, so a caller that had
    // set another colour must set it again.
    SetConstantMaterialColor(1.0f, 1.0f, 1.0f, 1.0f);
    RestoreDrawControlFlags();
    kwChunkForceBlend = EventForceBlendSaved;
}

// ---- Model effects -----------------------------------------------------------------------

void EventModelEffectCreate(const EventModelEffect& effect) {
    if (effect.modelIndex < 0 || effect.modelIndex >= 3) {
        RuntimeDiagnostic("event %d: model effect names model %d of 3; the key is skipped\n", EventCurrent,
                          effect.modelIndex);
        return;
    }
    // The pieces are tasks of the event: a count beyond what a cut could show is bounded.
    constexpr int EventPieceLimit = 256;
    int count = effect.pieceCount;
    // A request for 300 pieces makes 256, and a negative one makes none.
    if (count > EventPieceLimit || count < 0) {
        RuntimeDiagnostic("event %d: model effect asks for %d pieces; %d are made\n", EventCurrent, count,
                          std::clamp(count, 0, EventPieceLimit));
        count = std::clamp(count, 0, EventPieceLimit);
    }
    if (effect.trailInterval <= 0 && effect.trailKind != 0)
        RuntimeDiagnostic("event %d: model effect trail interval %d; the pieces leave no trail\n", EventCurrent,
                          effect.trailInterval);
    for (int i = 0; i < count; ++i) {
        Task* task = TaskCreateWithWork(2, "singleModelEffectExec", singleModelEffectExec, TaskWithWork);
        // Pieces already made stay alive when the tasks run out; only the rest are dropped.
        if (!task) return;
        auto* w = new EventPieceWork{};
        w->effect = effect;
        // Each piece gets between half and one and a half times the asked scale: 2 gives 1 to 3.
        // The launch speed below varies in the same way.
        w->effect.scale = effect.scale * (0.5f + EventRandomUnit());
        float v[3] = {0.0f, effect.speed * (0.5f + EventRandomUnit()), 0.0f};
        // A negative spread counts as 0, which sends every piece straight up along Y.
        const std::int32_t spread = static_cast<std::int32_t>(std::max(0.0f, effect.spread));
        std::int32_t turns[3];
        for (std::int32_t& a : turns)
            a = spread > 0 ? static_cast<std::int32_t>(EventRandomUnit() * static_cast<float>(spread)) : 0;
        // Each turn lies between 0 and the spread, so the launch directions lean to one side of
        // the Y axis rather than evenly around it.
        EventRotateZYX(v, turns);
        std::memcpy(w->velocity, v, sizeof v);
        for (int a = 0; a < 3; ++a) {
            w->rotation[a] = static_cast<std::int32_t>(EventRandomUnit() * 360.0f * EventDegreesToAngle);
            // The spin lies between -15 and 15 degrees per update, so pieces tumble either way.
            w->spin[a] = static_cast<std::int32_t>((EventRandomUnit() * 30.0f - 15.0f) * EventDegreesToAngle);
        }
        task->userData.pointer = w;
        task->display = singleModelEffectDisplay;
        task->destructor = singleModelEffectDestructor;
    }
}
