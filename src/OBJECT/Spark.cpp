// Sparks: two rings of 255 bouncing sparks with one manager task each (line
// sparks drawn as short segments, sp sparks with a trail of six points), and
// the flame particle.
#include "src/OBJECT/EffectCommon.h"

#include "graphics/kw/KwDrawState.h"
#include "graphics/kw/KwLibrary.h"
#include "src/Kwutil/KwLine3D.h"
#include "src/main_gc/GameMemory.h"

#include <cstring>
#include <type_traits>

KwTexList* FlameTexList = nullptr;
KwTexList* SpSparkTexList = nullptr;

namespace {

const char SparkSourceFile[] = "ef_spark";

// Head is the spark's real position. Tail is a prediction of the next point, so the drawn segment
// reaches ahead along the path.
struct LnSparkRecord {
    KwVector head;
    KwVector tail;
    KwVector velocity;
    float floor;
    std::int32_t life;
};
struct SpSparkRecord {
    KwVector trail[6];
    KwVector velocity;
    float floor;
    std::int32_t life;
};

template <class Record>
struct SparkRing {
    Record sparks[SparkPoolSize];
    std::int32_t oldest;
    std::int32_t count;
};

// One spark system: its pool, its manager, its per-spark prediction.
template <class Record>
struct SparkSystem {
    SparkRing<Record>* pool = nullptr;
    Task* manager = nullptr;
};
SparkSystem<LnSparkRecord> LnSparks;
SparkSystem<SpSparkRecord> SpSparks;
std::int32_t SpSparkManagers = 0;

// One step of a spark's fall with the floor bounce: the new height, and the
// vertical speed bounced up at 0.7 of its fall when it went below the floor.
float SparkFall(float y, float& vy, float floor) {
    float h = y + vy;
    // With height 1, speed -2 and floor 0 the spark is put on the floor and leaves it at 1.4
    // upward.
    if (h < floor) {
        h = floor;
        vy = std::fabs(vy) * 0.7f;
    }
    return h;
}

// The predicted point after `p`: the horizontal step shrinks by 0.9506 per
// point, the vertical follows the fall with its bounce.
KwVector SparkPredict(const KwVector& p, const KwVector& v, float horizontal, float& vy, float floor) {
    vy = vy * 0.98f * 0.97f - 0.08f;
    float y = p.y + vy;
    if (y < floor) {
        y = floor;
        vy = std::fabs(vy) * 0.7f;
    }
    return {p.x + horizontal * v.x, y, p.z + horizontal * v.z};
}

void SparkMove(KwVector& head, KwVector& velocity, float floor) {
    velocity.x *= 0.98f;
    velocity.z *= 0.98f;
    // Damping plus the pull of 0.08 limits the fall: at a speed of -4 the two balance, as 4 * 0.98
    // + 0.08 is 4 again.
    velocity.y = velocity.y * 0.98f - 0.08f;
    const float h = SparkFall(head.y, velocity.y, floor);
    head.x += velocity.x;
    head.z += velocity.z;
    head.y = h;
}

void SparkStep(LnSparkRecord& s) {
    SparkMove(s.head, s.velocity, s.floor);
    float vy = s.velocity.y;
    s.tail = SparkPredict(s.head, s.velocity, 0.9506f, vy, s.floor);
}

void SparkStep(SpSparkRecord& s) {
    SparkMove(s.trail[0], s.velocity, s.floor);
    float vy = s.velocity.y;
    float horizontal = 0.9506f;
    // Each point builds on the one before, so the order must run from head to end. The horizontal
    // factor goes 0.9506, 0.9036 and on down, which bunches the points toward the tail.
    for (int k = 1; k < 6; ++k) {
        s.trail[k] = SparkPredict(s.trail[k - 1], s.velocity, horizontal, vy, s.floor);
        horizontal *= 0.9506f;
    }
}

void SparkFill(LnSparkRecord& s, const KwVector& at) { s.head = s.tail = at; }
void SparkFill(SpSparkRecord& s, const KwVector& at) {
    for (KwVector& p : s.trail) p = at;
}

// Moves all live sparks, then drops the expired ones from the old end in one go. Sparks start with
// equal life and join at the new end, so they expire in ring order: if index 6 of 10 is the last
// dead, seven go and three stay.
template <class Record>
void SparkUpdate(SparkSystem<Record>& system, Task* task) {
    SparkRing<Record>* ring = system.pool;
    if (!ring) {
        TaskMarkFree(task);
        return;
    }
    int lastDead = -1;
    for (int i = 0; i < ring->count; ++i) {
        Record& s = ring->sparks[(ring->oldest + i) % SparkPoolSize];
        SparkStep(s);
        if (--s.life < 1) lastDead = i;
    }
    if (lastDead >= 0) {
        ring->oldest = (ring->oldest + lastDead + 1) % SparkPoolSize;
        ring->count -= lastDead + 1;
    }
    // An empty ring ends its manager, whose destructor then frees the pool. The next SparkAdd
    // builds both again.
    if (ring->count <= 0) TaskMarkFree(task);
}

template <class Record>
void SparkRelease(SparkSystem<Record>& system, Task* task) {
    if (system.pool) MemFree(system.pool, SparkSourceFile, 1);
    system.pool = nullptr;
    // Clearing the manager is what allows SparkAdd to make a new one. The comparison keeps another
    // task's entry in place.
    if (system.manager == task) system.manager = nullptr;
}

void LnSparkDestruct(Task* task) { SparkRelease(LnSparks, task); }
void SpSparkDestruct(Task* task) {
    SparkRelease(SpSparks, task);
    --SpSparkManagers;
}

void LnSparkDisplay(Task*) {
    const SparkRing<LnSparkRecord>* ring = LnSparks.pool;
    if (!ring) return;
    const std::uint32_t colour = 0xFF902000u;
    for (int i = 0; i < ring->count; ++i) {
        const LnSparkRecord& s = ring->sparks[(ring->oldest + i) % SparkPoolSize];
        const KwVector segment[2] = {s.head, s.tail};
        AddLine3DPoint(segment, &colour, 3);
    }
}

// Each sp spark as a small glowing sprite chain along its trail.
void SpSparkDisplay(Task*) {
    const SparkRing<SpSparkRecord>* ring = SpSparks.pool;
    if (!ring || ring->count == 0) return;
    kwSetTextureList(SpSparkTexList);
    if (!SpSparkTexList || !SpSparkTexList->textures || !SpSparkTexList->count) return;
    kwSetTextureIndex(0);
    kwSetAlphaBlend(1, 4, 1);
    // Added light through the material's blend field, which the sprites read.
    kwMaterialBlendWord = (kwMaterialBlendWord & 0x03FFFFFFu) | 0x84000000u;
    SpriteRenderStateSet(1);
    for (int i = 0; i < ring->count; ++i) {
        const SpSparkRecord& s = ring->sparks[(ring->oldest + i) % SparkPoolSize];
        SpriteChainDraw(s.trail, 6, 0.0f, 0.3f, 0.3f, 0xFFFFFFFFu);
    }
    // Puts a fixed value back into the top six bits, not the one found before, and leaves the
    // lower 26 bits as they were.
    kwMaterialBlendWord = (kwMaterialBlendWord & 0x03FFFFFFu) | 0x94000000u;
    kwSetAlphaBlend(1, 4, 5);
}

// Adds a single spark, creating the manager and pool on first use. Failure is silent: the spark is
// simply not made.
template <class Record>
void SparkAdd(SparkSystem<Record>& system, TaskFunc exec, TaskFunc display, TaskFunc destructor, const char* name,
              const KwVector* position, const KwVector* baseVelocity, float spread, float floor) {
    if (!system.manager) {
        Task* task = TaskCreate(2, exec, name);
        if (!task) {
            // Without a manager nothing would update or release the pool, so it is given up here.
            if (system.pool) MemFree(system.pool, SparkSourceFile, 2);
            system.pool = nullptr;
            return;
        }
        task->displayLate = display;
        task->destructor = destructor;
        system.manager = task;
        // Only the sp system counts its managers; SpSparkDestruct takes the count down again.
        if constexpr (std::is_same_v<Record, SpSparkRecord>) ++SpSparkManagers;
    }
    if (!system.pool) {
        system.pool = static_cast<SparkRing<Record>*>(MemCalloc(1, sizeof(SparkRing<Record>), SparkSourceFile, 3));
        // The manager stays behind without a pool. Its next SparkUpdate sees that and frees it.
        if (!system.pool) return;
    }
    SparkRing<Record>* ring = system.pool;
    if (ring->count < SparkLiveMost) ++ring->count;
    else ring->oldest = (ring->oldest + 1) % SparkPoolSize;
    Record& s = ring->sparks[(ring->count - 1 + ring->oldest) % SparkPoolSize];
    std::memset(&s, 0, sizeof s);
    // Each axis varies by up to the spread either way: a random value of 0.75 with a spread of 2
    // adds 1.
    s.velocity.x = baseVelocity->x + (EffRandom() - 0.5f) * 2.0f * spread;
    s.velocity.y = baseVelocity->y + (EffRandom() - 0.5f) * 2.0f * spread;
    s.velocity.z = baseVelocity->z + (EffRandom() - 0.5f) * 2.0f * spread;
    // All points start at the spawn position; left zeroed, the first draw could stretch from the
    // world origin.
    SparkFill(s, *position);
    s.floor = floor;
    // The same life for each spark keeps the ring in order of expiry, which SparkUpdate relies on
    // when it drops everything up to the last dead one.
    s.life = 80;
}

ParticleKind FlameKind = {ParticleModeAdditive, nullptr, 0, 10, 0.5f, 0.96f, 0.04f, 0.22f, EffUpdatePlain, 75000.0f,
                          nullptr, 0, nullptr, nullptr};

template <class Record>
SparkView SparkState(const SparkSystem<Record>& system) {
    return system.pool ? SparkView{system.pool->count, system.pool->oldest} : SparkView{0, 0};
}

} // namespace

void LnSparkExec(Task* task) { SparkUpdate(LnSparks, task); }
void SpSparkExec(Task* task) { SparkUpdate(SpSparks, task); }

void LnSparkCreate(const KwVector* position, const KwVector* baseVelocity, float spread, float floorHeight) {
    SparkAdd(LnSparks, LnSparkExec, LnSparkDisplay, LnSparkDestruct, "LnSparkExec", position, baseVelocity, spread,
             floorHeight);
}

void SpSparkCreate(const KwVector* position, const KwVector* baseVelocity, float spread, float floorHeight) {
    SparkAdd(SpSparks, SpSparkExec, SpSparkDisplay, SpSparkDestruct, "SpSparkExec", position, baseVelocity, spread,
             floorHeight);
}

Particle* FlamePtclCreate(const KwVector* position, const KwVector* velocity, float size) {
    // The kind is built with a null texture list, so the current one is copied in before each
    // spawn.
    FlameKind.texList = FlameTexList;
    // Roll falls between -40 and 40 and turn between -0.25 and 0.25, so flames do not look alike.
    const float roll = 80.0f * EffRandom() - 40.0f;
    const float turn = 0.5f * EffRandom() - 0.25f;
    return EffSpawn(&FlameKind, position, velocity, size, roll, turn, 0.0f);
}

SparkView LnSparkState() { return SparkState(LnSparks); }
SparkView SpSparkState() { return SparkState(SpSparks); }

// Index 0 is the oldest live spark. Null outputs are skipped, and on false the outputs are left
// untouched.
bool LnSparkAt(int i, KwVector* head, KwVector* tail, KwVector* velocity) {
    const SparkRing<LnSparkRecord>* ring = LnSparks.pool;
    if (!ring || i < 0 || i >= ring->count) return false;
    const LnSparkRecord& s = ring->sparks[(ring->oldest + i) % SparkPoolSize];
    if (head) *head = s.head;
    if (tail) *tail = s.tail;
    if (velocity) *velocity = s.velocity;
    return true;
}

bool SpSparkAt(int i, KwVector trail[6], KwVector* velocity) {
    const SparkRing<SpSparkRecord>* ring = SpSparks.pool;
    if (!ring || i < 0 || i >= ring->count) return false;
    const SpSparkRecord& s = ring->sparks[(ring->oldest + i) % SparkPoolSize];
    if (trail)
        for (int k = 0; k < 6; ++k) trail[k] = s.trail[k];
    if (velocity) *velocity = s.velocity;
    return true;
}
