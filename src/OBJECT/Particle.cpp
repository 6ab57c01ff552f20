// The particle core: short-lived camera-facing sprites grouped by static kinds,
// moved by their kind's update and drawn kind by kind; and the ring sparkles.
// A pool of 512 records serves ordinary use, the heap the rest.
#include "src/OBJECT/ObjectFramework.h"

#include "graphics/kw/KwChunkDraw.h"
#include "graphics/kw/KwDrawState.h"
#include "graphics/kw/KwLibrary.h"
#include "graphics/kw/KwObject.h"
#include "src/main_gc/GameMemory.h"
#include "src/misc/GameRand.h"
#include "src/score/Score.h"

#include <cmath>

// Spawning takes a record from the free list, or the heap once that is empty, fills it from the
// kind's template and puts it at the head of the kind's list. A kind joins the active list with
// its first particle and leaves it when its last one goes. The core task builds the pool on its
// first run, then hands over to the update and late draw functions. Nothing spawns without that
// task, and its destructor releases the particles before the pool. The ring sparkles at the end
// are two kinds that share one update.
Task* ParticleTask = nullptr;

namespace {

const char ParticleSourceFile[] = "ParticleCoreTask";

Particle* ParticlePool = nullptr;
// Free pool records are chained through poolLink, apart from the next link of a kind's list.
Particle* ParticleFree = nullptr;
ParticleKind* ParticleKinds = nullptr;
// Counts pool and heap records together; ParticleHeap is the heap share of it.
int ParticleLive = 0;
int ParticleHeap = 0;

const ParticleTemplate ParticleDefault = {0, 1.0f, {0, 0, 0}, 0xFFFFFFFFu, 0.0f, 0x4000, {0, 0, 0}, 0, nullptr, 0, 0.0f};

// Ownership is told by address alone, so this needs the pool still in place when a record is
// released.
bool ParticleFromPool(const Particle* p) {
    return ParticlePool && p >= ParticlePool && p < ParticlePool + ParticlePoolSize;
}

Particle* ParticleAlloc() {
    Particle* p = ParticleFree;
    if (p) {
        ParticleFree = p->poolLink;
    } else {
        p = static_cast<Particle*>(MemCalloc(1, sizeof(Particle), ParticleSourceFile, 1));
        // Failing here leaves both counts unchanged.
        if (!p) return nullptr;
        ++ParticleHeap;
    }
    ++ParticleLive;
    return p;
}

void ParticleRelease(Particle* p) {
    --ParticleLive;
    if (ParticleFromPool(p)) {
        p->poolLink = ParticleFree;
        ParticleFree = p;
    } else {
        --ParticleHeap;
        MemFree(p, ParticleSourceFile, 2);
    }
}

void ParticleListFree(Particle* first) {
    while (first) {
        // Read before the release, which may free the record.
        Particle* next = first->next;
        ParticleRelease(first);
        first = next;
    }
}

void ParticleFogSwitch(bool on) {
    KwFogSettings& fog = kwFogSettings();
    fog.enable = on ? 1 : 0;
    // A locked fog keeps its hardware setting; only the enable flag changes.
    if (!fog.lock) kwSetFog(on ? fog.mode : 0, fog.nearZ, fog.farZ, fog.colour);
}

float ParticleRandom() { return GameRand() / 32768.0f; }

// A full turn is 65536 units, and 65536 / 360 is about 182.04 per degree.
Angle ParticleDegrees(float degrees) { return static_cast<Angle>(degrees * 182.04444f); }

Particle* RingPtclSpawn(ParticleKind* kind, const KwVector* position, const KwVector* velocity, float size) {
    Particle* p = ParticleSpawn(kind);
    if (!p) return nullptr;
    // A null position or velocity keeps the value from the kind's template.
    if (position) p->position = *position;
    if (velocity) p->velocity = *velocity;
    p->size = size;
    // The random tilt, roll and starting frame keep sparkles spawned together from looking alike.
    // A random value of 0.5 gives no tilt and no roll, and frame 0.25.
    p->angle = ParticleDegrees(ParticleRandom() * 15.0f - 7.5f);
    p->rollSpeed = ParticleDegrees(ParticleRandom() - 0.5f);
    p->frame = ParticleRandom() * 0.5f;
    return p;
}

} // namespace

void ParticlePoolInit() {
    if (ParticlePool) MemFree(ParticlePool, ParticleSourceFile, 3);
    // Both heads are cleared before the allocation, so if it fails the free list is empty and
    // spawning falls back to the heap.
    ParticleFree = nullptr;
    ParticleKinds = nullptr;
    ParticlePool = static_cast<Particle*>(MemCalloc(ParticlePoolSize, sizeof(Particle), ParticleSourceFile, 4));
    if (!ParticlePool) return;
    // The last record is not linked: its zeroed poolLink ends the list.
    for (int i = 0; i + 1 < ParticlePoolSize; ++i) ParticlePool[i].poolLink = &ParticlePool[i + 1];
    ParticleFree = &ParticlePool[0];
}

void ParticleFreeAll() {
    while (ParticleKinds) {
        ParticleKind* kind = ParticleKinds;
        ParticleListFree(kind->particles);
        kind->particles = nullptr;
        ParticleKinds = kind->next;
        // The kinds outlive their particles, so both links are cleared for the next spawn to enter
        // the kind afresh.
        kind->next = nullptr;
    }
}

void ParticlePoolFree() {
    // Must come before the pool is freed, since releasing a particle writes to its record.
    ParticleFreeAll();
    if (ParticlePool) MemFree(ParticlePool, ParticleSourceFile, 5);
    ParticlePool = nullptr;
    ParticleFree = nullptr;
}

void ParticleCoreCreate() {
    if (ParticleTask) return;
    ParticleTask = TaskCreate(1, ParticleCoreTask, "ParticleCoreTask");
    // A core freed before its first update (a stage ended at once) must still
    // forget itself, or the next stage finds a freed task and no core.
    if (ParticleTask) ParticleTask->destructor = ParticleCoreDestruct;
}

void ParticleCoreTask(Task* task) {
    ParticlePoolInit();
    // Replaces this function as the task's exec, so the pool is built only once per core.
    task->exec = ParticleUpdateAll;
    task->destructor = ParticleCoreDestruct;
    task->displayLate = ParticleDrawAll;
}

void ParticleCoreDelete() {
    if (ParticleTask) TaskFree(ParticleTask);
    ParticleTask = nullptr;
}

void ParticleCoreDestruct(Task* task) {
    // Another core's pointer is left alone.
    if (ParticleTask == task) ParticleTask = nullptr;
    ParticlePoolFree();
}

Particle* ParticleSpawn(ParticleKind* kind) {
    if (!ParticleTask || !kind) return nullptr;
    Particle* p = ParticleAlloc();
    if (!p) return nullptr;
    const ParticleTemplate& t = kind->particleTemplate ? *kind->particleTemplate : ParticleDefault;
    p->angle = t.angle;
    p->size = t.size;
    p->position = t.position;
    p->colour = t.colour;
    p->angle2 = t.angle2;
    p->velocity = t.velocity;
    p->rollSpeed = t.rollSpeed;
    p->flags = t.flags;
    p->offset = t.offset;
    // An empty particle list means the kind is not on the active list. Testing after the particle
    // is linked would never add the kind, and adding it twice would corrupt the list.
    if (!kind->particles) {
        kind->next = ParticleKinds;
        ParticleKinds = kind;
    }
    p->next = kind->particles;
    kind->particles = p;
    p->frame = static_cast<float>(kind->initialFrame);
    // Marks particles born during a freeze, which go on updating while older ones stand still.
    if (GameFreeze) p->flags |= ParticleBornFrozen;
    return p;
}

void ParticleUpdateAll(Task*) {
    // link and at point at the pointer that leads to the current entry, so an entry is removed by
    // overwriting that pointer, with no special case for the head.
    ParticleKind** link = &ParticleKinds;
    while (ParticleKind* kind = *link) {
        Particle** at = &kind->particles;
        while (Particle* p = *at) {
            bool keep;
            // A negative frame ends the particle even during a freeze. A kind without an update
            // function loses its particles at their first unfrozen update.
            if (p->frame < 0.0f) keep = false;
            else if (GameFreeze && !(p->flags & ParticleBornFrozen)) keep = true;
            else keep = kind->update && kind->update(kind, p) != 0;
            if (keep) {
                at = &p->next;
            } else {
                *at = p->next;
                // Only after unlinking, because the record may be freed or go back to the free
                // list here.
                ParticleRelease(p);
            }
        }
        if (!kind->particles) {
            *link = kind->next;
            kind->next = nullptr;
        } else {
            link = &kind->next;
        }
    }
}

void ParticleDrawAll(Task*) {
    ParticleFogSwitch(false);
    for (ParticleKind* kind = ParticleKinds; kind; kind = kind->next) {
        if (!kind->particles) continue;
        switch (kind->mode & 3) {
        // The blend factors go into the material's blend field, which the
        // sprite render state reads.
        case 1:
            // The low 26 bits of the word are kept; only the top six change.
            kwMaterialBlendWord = (kwMaterialBlendWord & 0x03FFFFFFu) | 0x84000000u;
            kwFogSettings().enable = 0;
            break;
        case 2:
            kwMaterialBlendWord = (kwMaterialBlendWord & 0x03FFFFFFu) | 0x94000000u;
            kwFogSettings().enable = 1;
            break;
        default: kwFogSettings().enable = 0; break;
        }
        kwRefreshFog();
        kwSetTextureList(kind->texList);
        // A kind without loaded textures is not drawn, though its particles still age in
        // ParticleUpdateAll.
        if (!kind->texList || !kind->texList->textures || kind->texList->count == 0 ||
            !kind->texList->textures[0].memEntry)
            continue;
        // Neighbours on one frame of the kind's pictures share one draw.
        int runFrame = -1;
        for (Particle* p = kind->particles; p; p = p->next) {
            const int t = static_cast<int>(p->frame);
            if (t < 0) continue;
            if (t != runFrame) {
                // Sprites already gathered belong to the previous picture, so they are drawn
                // before the texture changes. Particles on frames 2, 2, 3 in list order make two
                // draws.
                SpriteBillboardRunFlush();
                kwSetTextureIndex(t);
                SpriteRenderStateSet((kind->mode & ParticleModeOpaque) ? 0 : 1);
                runFrame = t;
            }
            const float d = (kind->mode & ParticleModeOffset) && p->offset != 0.0f ? p->offset : 0.0f;
            SpriteBillboardRunAdd(&p->position, d, p->size * 0.5f, p->size * 0.5f, p->angle, p->colour, kind->mode & 0xFF);
        }
        // Ends the kind's last run before the next kind changes the blend and texture.
        SpriteBillboardRunFlush();
    }
    // Leaves the same blend bits as mode 2 and turns fog back on for whatever draws next.
    kwMaterialBlendWord = (kwMaterialBlendWord & 0x03FFFFFFu) | 0x94000000u;
    kwSetAlphaBlend(1, 4, 5);
    ParticleFogSwitch(true);
}

int ParticleLiveCount() { return ParticleLive; }
int ParticleHeapCount() { return ParticleHeap; }
ParticleKind* ParticleActiveKinds() { return ParticleKinds; }

// ---- Ring sparkles ---------------------------------------------------------------------------

// The ring sparkle frames, loaded by the rings with their textures.
KwTexList* RingSparkleTexList = nullptr;

ParticleKind RingSparkleSlow = {1, nullptr, 0, 8, 0.09f, 0.98f, -0.01f, 0.001f, RingPtclUpdate, 40000.0f, nullptr, 0,
                                nullptr, nullptr};
ParticleKind RingSparkleFast = {1, nullptr, 0, 8, 0.4f, 0.97f, -0.0015f, 0.005f, RingPtclUpdate, 90000.0f, nullptr, 0,
                                nullptr, nullptr};

// The position moves by the old velocity, which is damped afterwards. With a vertical velocity of
// 1.0, damping 0.5 and acceleration 0.1, the particle rises 1.0 now and 0.6 next time.
void ParticleMoveStep(const ParticleKind* kind, Particle* p) {
    p->angle += p->rollSpeed;
    p->size += kind->sizeGrowth;
    p->position.x += p->velocity.x;
    p->position.y += p->velocity.y;
    p->position.z += p->velocity.z;
    p->velocity.x *= kind->damping;
    p->velocity.z *= kind->damping;
    p->velocity.y = p->velocity.y * kind->damping + kind->verticalAccel;
    p->frame += kind->frameStep;
}

std::int32_t RingPtclUpdate(ParticleKind* kind, Particle* p) {
    ParticleMoveStep(kind, p);
    // With 8 frames, 6.9 still plays on, while 7.0 and above hold at frame 7 and fade. A frame
    // count of 0 fades from the first update.
    if (kind->frameCount == 0 || static_cast<std::uint32_t>(p->frame) + 1 >= kind->frameCount) {
        // Once on its last frame the sparkle stays there and fades by half each
        // update (stepping on from the last frame would fade only every few).
        p->frame = kind->frameCount ? static_cast<float>(kind->frameCount - 1) : 0.0f;
        const std::uint32_t alpha = (p->colour >> 24) / 2;
        p->colour = (p->colour & 0x00FFFFFFu) | (alpha << 24);
        // Returning 0 has ParticleUpdateAll release the sparkle. From alpha 255 the halving runs
        // 127, 63, 31, 15, 7, 3, 1, 0, so it takes eight updates.
        if (alpha == 0) return 0;
    }
    return 1;
}

Particle* RingPtclCreate(const KwVector* position, const KwVector* velocity, float size) {
    // Set at each spawn, so the kind follows a list loaded since the last one; sparkles already
    // alive share it.
    RingSparkleSlow.texList = RingSparkleTexList;
    return RingPtclSpawn(&RingSparkleSlow, position, velocity, size);
}

Particle* RingPtclCreateFast(const KwVector* position, const KwVector* velocity, float size) {
    RingSparkleFast.texList = RingSparkleTexList;
    return RingPtclSpawn(&RingSparkleFast, position, velocity, size);
}

void RingGetSparkle(Task* task) {
    if (!task || !task->work) return;
    const TaskVector& at = task->work->position;
    const KwVector velocity = {0.0f, 0.02f, 0.0f};
    for (int i = 0; i < 4; ++i) {
        // Four sparkles stand a quarter turn apart on a circle of radius 4, each lower than the
        // last: k runs from 4 to 1, giving heights of 5.7, 3.9, 2.1 and 0.3 above the task's
        // position.
        const Angle a = i * 0x4000;
        const int k = 4 - i;
        const KwVector p = {at.x + 4.0f * kwGetSine(a), at.y + 1.8f * k - 1.5f, at.z + 4.0f * kwGetCosine(a)};
        RingPtclCreateFast(&p, &velocity, 2.5f);
    }
}
