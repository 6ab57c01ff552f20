// The common objects' particle kinds: rocket exhaust in three strengths (two
// of them slide along the floor), snow puffs in four styles (one is the
// players' cold breath) and two splash kinds; and the cold stage's breath task
// that puffs from a player's mouth now and then.
#include "src/OBJECT/StageObjectsInternal.h"

#include "src/OBJECT/ObjectFramework.h"
#include "platform/texlist/TexList.h"
#include "src/misc/GameRand.h"
#include "src/player/Player.h"
#include "src/player/PlayerCore.h"

#include <cmath>

namespace {

float PtclRandom() { return GameRand() / 32768.0f; }
// A full turn is 65536 units, so one degree is 65536 / 360 = 182.04444 of them; the cast drops the
// fraction.
Angle PtclDegrees(float degrees) { return static_cast<Angle>(degrees * 182.04444f); }

// ---- Texture lists (eight frames each), loaded by name on first use ---------------------------
KwTexName ThrustNames[8] = {{"roketthrust01", 0, nullptr}, {"roketthrust02", 0, nullptr}, {"roketthrust03", 0, nullptr},
                            {"roketthrust04", 0, nullptr}, {"roketthrust05", 0, nullptr}, {"roketthrust06", 0, nullptr},
                            {"roketthrust07", 0, nullptr}, {"roketthrust08", 0, nullptr}};
KwTexName SnowNames[8] = {{"snowp01", 0, nullptr}, {"snowp02", 0, nullptr}, {"snowp03", 0, nullptr},
                          {"snowp04", 0, nullptr}, {"snowp05", 0, nullptr}, {"snowp06", 0, nullptr},
                          {"snowp07", 0, nullptr}, {"snowp08", 0, nullptr}};
KwTexName SplashNames[8] = {{"splash_a01", 0, nullptr}, {"splash_a02", 0, nullptr}, {"splash_a03", 0, nullptr},
                            {"splash_a04", 0, nullptr}, {"splash_a05", 0, nullptr}, {"splash_a06", 0, nullptr},
                            {"splash_a07", 0, nullptr}, {"splash_a08", 0, nullptr}};
struct PtclList {
    KwTexList list;
    bool loaded;
};
PtclList ThrustList = {{ThrustNames, 8}, false};
PtclList SnowList = {{SnowNames, 8}, false};
PtclList SplashList = {{SplashNames, 8}, false};

// Loads the eight names on the first call. loaded is set before the load and not reset here, so
// later calls return the list without trying again. The snow list serves four kinds, which share
// one load.
KwTexList* PtclTexList(PtclList& l) {
    if (!l.loaded) {
        l.loaded = true;
        TexListLoadByNames(&l.list);
    }
    return &l.list;
}

// ---- Updates ------------------------------------------------------------------------------------

std::int32_t PtclClamped(const ParticleKind* kind, Particle* p) {
    // The cast drops the fraction: with 8 frames, 7.9 still counts as frame 7 and goes on, while
    // 8.0 is put back to 7 and ends the run with 0. That leaves the frame a valid index into the
    // texture list.
    if (static_cast<std::uint32_t>(p->frame) >= kind->frameCount) {
        p->frame = static_cast<float>(kind->frameCount - 1);
        return 0;
    }
    return 1;
}

std::int32_t PtclPlainClamped(ParticleKind* kind, Particle* p) {
    ParticleMoveStep(kind, p);
    return PtclClamped(kind, p);
}

std::int32_t PtclPlain(ParticleKind* kind, Particle* p) {
    ParticleMoveStep(kind, p);
    return p->frame < static_cast<float>(kind->frameCount) ? 1 : 0;
}

float PtclLength(const KwVector& v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }

void PtclRescale(KwVector& v, float length) {
    const float l = PtclLength(v);
    if (l <= 0.0f) return;
    v.x *= length / l;
    v.y *= length / l;
    v.z *= length / l;
}

// The floor height lives in the particle's depth-offset word.
void PtclSlide(Particle* p, float band, float bend, float keep) {
    const float floor = p->offset;
    // Near the floor a falling particle is bent towards level flight: y shrinks, then the whole
    // vector is stretched to keep times its old length, so the sideways part grows. With bend 0.94
    // and keep 0.99, (3, -4, 0) of length 5 becomes about (3.09, -3.87, 0) of length 4.95.
    if (p->velocity.y < 0.0f && p->position.y < floor + band) {
        const float l = PtclLength(p->velocity);
        p->velocity.y *= bend;
        PtclRescale(p->velocity, keep * l);
    }
    // Under the floor all the speed goes sideways: (3, -4, 0) becomes (5, 0, 0), and the particle
    // is put back on the floor.
    if (floor > p->position.y) {
        const float l = PtclLength(p->velocity);
        p->velocity.y = 0.0f;
        // A straight fall leaves no sideways direction once y is zeroed, so a small random one is
        // made up; PtclRescale then gives it the old speed.
        if (std::hypot(p->velocity.x, p->velocity.z) < 0.001f) {
            p->velocity.x = (PtclRandom() - 0.5f) * 0.1f;
            p->velocity.z = (PtclRandom() - 0.5f) * 0.1f;
        }
        PtclRescale(p->velocity, l);
        p->position.y = floor;
    }
}

std::int32_t PtclSlide10(ParticleKind* kind, Particle* p) {
    ParticleMoveStep(kind, p);
    PtclSlide(p, 10.0f, 0.94f, 0.99f);
    return PtclClamped(kind, p);
}

std::int32_t PtclSlide50Fade(ParticleKind* kind, Particle* p) {
    ParticleMoveStep(kind, p);
    PtclSlide(p, 50.0f, 0.93f, 0.995f);
    // Scales alpha by 239.19 / 255, about 0.94, and drops the fraction: 255 becomes 239, then 224.
    // The particle ends once alpha is below 3, even if frames remain.
    const auto alpha = static_cast<std::uint32_t>((p->colour >> 24) / 255.0f * 239.19f);
    p->colour = (p->colour & 0x00FFFFFFu) | (alpha << 24);
    if (static_cast<std::uint32_t>(p->frame) >= kind->frameCount || alpha < 3) return 0;
    return 1;
}

std::int32_t PtclFadeAtEnd(ParticleKind* kind, Particle* p) {
    ParticleMoveStep(kind, p);
    // At the end of the frames the particle is held on the last one and fades: alpha is halved
    // each time the frame reaches frameCount again after being put back. 192 goes 96, 48, 24, 12,
    // 6, 3, 1, 0, and 0 ends it.
    if (static_cast<std::uint32_t>(p->frame) >= kind->frameCount) {
        p->frame = static_cast<float>(kind->frameCount - 1);
        const std::uint32_t alpha = (p->colour >> 24) / 2;
        p->colour = (p->colour & 0x00FFFFFFu) | (alpha << 24);
        if (alpha == 0) return 0;
    }
    return 1;
}

struct PtclSpawnDesc {
    float angleSpread;  // angle = spread x r - spread / 2 (degrees)
    float rollSpread;   // roll = rollSpread x r - rollOffset (degrees per update)
    float rollOffset;
    std::uint32_t colour;  // 0: the kind's default
    float frameRandom;     // frame += frameRandom x r
};

// The common path behind the create functions: takes a particle, gives the kind its texture list,
// then sets placement and random variation. A null position or velocity leaves what ParticleSpawn
// put there. The result is null when nothing was spawned, so callers must test it before writing
// to the particle.
Particle* PtclSpawn(ParticleKind* kind, PtclList& list, const KwVector* position, const KwVector* velocity, float size,
                    const PtclSpawnDesc& d) {
    Particle* p = ParticleSpawn(kind);
    // No particle, no textures: nothing loads them while no particle system runs.
    if (!p) return nullptr;
    kind->texList = PtclTexList(list);
    if (position) p->position = *position;
    if (velocity) p->velocity = *velocity;
    p->size = size;
    p->angle = PtclDegrees(d.angleSpread * PtclRandom() - d.angleSpread / 2.0f);
    p->rollSpeed = PtclDegrees(d.rollSpread * PtclRandom() - d.rollOffset);
    if (d.colour) p->colour = d.colour;
    // Staggers the starting frame, so puffs born together do not animate in step. A frameRandom of
    // 0 still draws a random number.
    p->frame += d.frameRandom * PtclRandom();
    return p;
}

// The body points the family displays write for the head and the mouth's direction.
constexpr int BreathHeadPoint = 0;
constexpr int BreathMouthDirection = 1;

constexpr PtclSpawnDesc ThrustDesc = {20.0f, 1.0f, 0.5f, 0, 1.0f};
constexpr PtclSpawnDesc SnowDesc = {80.0f, 1.0f, 0.5f, 0, 1.0f};

} // namespace

// The texture pointer starts null and PtclSpawn fills it in. The 8 must match the length of the
// name lists, since the updates limit the frame by it.
ParticleKind ThrustKind = {1, nullptr, 0, 8, 0.5f, 0.93f, 0.007f, 0.07f, PtclPlainClamped, 22500.0f, nullptr, 0, nullptr, nullptr};
// Its update reads the floor height from offset, so each particle of this kind needs offset set
// right after the spawn, as ThrustPtclCreateFast does.
ParticleKind ThrustFastKind = {1, nullptr, 0, 8, 0.6f, 0.95f, 0.008f, 0.07f, PtclSlide10, 22500.0f, nullptr, 0, nullptr, nullptr};
ParticleKind ThrustBigKind = {1, nullptr, 0, 8, 0.35f, 0.86f, 0.3f, 0.2f, PtclSlide50Fade, 40000.0f, nullptr, 0, nullptr, nullptr};
ParticleKind SnowKind = {1, nullptr, 0, 8, 0.25f, 0.97f, 0.008f, 0.35f, PtclFadeAtEnd, 75000.0f, nullptr, 0, nullptr, nullptr};
ParticleKind SnowSmallKind = {1, nullptr, 0, 8, 0.2f, 0.96f, 0.0065f, 0.05f, PtclPlainClamped, 22500.0f, nullptr, 0, nullptr, nullptr};
ParticleKind SnowTintedKind = {0x101, nullptr, 0, 8, 0.2f, 0.96f, 0.0065f, 0.05f, PtclPlainClamped, 75000.0f, nullptr, 0, nullptr, nullptr};
ParticleKind BreathKind = {1, nullptr, 0, 8, 0.05f, 0.995f, 0.0005f, 0.015f, PtclFadeAtEnd, 75000.0f, nullptr, 0, nullptr, nullptr};
ParticleKind SplashSprayKind = {1, nullptr, 0, 8, 0.2f, 0.93f, -0.025f, -0.04f, PtclPlain, 75000.0f, nullptr, 0, nullptr, nullptr};
ParticleKind SplashDropKind = {1, nullptr, 0, 8, 0.5f, 0.998f, -0.03f, 0.01f, PtclPlain, 75000.0f, nullptr, 0, nullptr, nullptr};

Particle* ThrustPtclCreate(const KwVector* position, const KwVector* velocity, float size) {
    return PtclSpawn(&ThrustKind, ThrustList, position, velocity, size, ThrustDesc);
}
void ThrustPtclCreateFast(const KwVector* position, const KwVector* velocity, float size, float floor) {
    if (Particle* p = PtclSpawn(&ThrustFastKind, ThrustList, position, velocity, size, ThrustDesc)) p->offset = floor;
}
void ThrustPtclCreateBig(const KwVector* position, const KwVector* velocity, float size, float floor) {
    if (Particle* p = PtclSpawn(&ThrustBigKind, ThrustList, position, velocity, size, ThrustDesc)) p->offset = floor;
}
Particle* ThrustPtclCreateEx(const KwVector* position, const KwVector* velocity, float size, float floor) {
    Particle* p = PtclSpawn(&ThrustBigKind, ThrustList, position, velocity, size, ThrustDesc);
    if (p) p->offset = floor;
    return p;
}
void SnowPtclCreate(const KwVector* position, const KwVector* velocity, float size) {
    PtclSpawn(&SnowKind, SnowList, position, velocity, size, SnowDesc);
}
Particle* SnowPtclCreateSmall(const KwVector* position, const KwVector* velocity, float size) {
    return PtclSpawn(&SnowSmallKind, SnowList, position, velocity, size, {80.0f, 1.3f, 0.6f, 0, 1.0f});
}
// Here offset stays a plain depth offset, because PtclPlainClamped does not call PtclSlide; a
// sliding update would take the same word for the floor height.
void SnowPtclCreateTinted(const KwVector* position, const KwVector* velocity, float size, float depthOffset) {
    if (Particle* p = PtclSpawn(&SnowTintedKind, SnowList, position, velocity, size, {80.0f, 0.2f, 0.1f, 0xFF80FF50u, 1.0f}))
        p->offset = depthOffset;
}
void BreathPtclCreate(const KwVector* position, const KwVector* velocity, float size) {
    // The top byte of the colour is alpha, here 0xC0 = 192, which PtclFadeAtEnd later halves down
    // to 0.
    PtclSpawn(&BreathKind, SnowList, position, velocity, size, {80.0f, 1.0f, 0.5f, 0xC0606060u, 1.0f});
}
void SplashSprayCreate(const KwVector* position, const KwVector* velocity, float size) {
    PtclSpawn(&SplashSprayKind, SplashList, position, velocity, size, {80.0f, 0.5f, 0.25f, 0, 0.0f});
}
void SplashDropCreate(const KwVector* position, const KwVector* velocity, float size) {
    PtclSpawn(&SplashDropKind, SplashList, position, velocity, size, {80.0f, 0.5f, 0.25f, 0xFFA090FFu, 2.0f});
}

// ---- Cold breath -----------------------------------------------------------------------------------

Task* WhiteBreathTable[2] = {};

Task* WhiteBreathCreate(int player) {
    if (player < 0 || player > 1 || WhiteBreathTable[player]) return nullptr;
    Task* task = TaskCreateWithWork(1, "WhiteBreathExec", WhiteBreathExec, TaskWithWork);
    if (!task) return nullptr;
    if (!task->work) {
        TaskFree(task);
        return nullptr;
    }
    task->work->id = static_cast<std::uint8_t>(player);
    task->destructor = WhiteBreathDestruct;
    WhiteBreathTable[player] = task;
    return task;
}

// Lets out a puff when the motion frame has not moved past the previous one, as when a looped
// motion starts over, and the timer is above 180. The work's scale.x holds the previous update's
// motion frame. The task frees itself once its player or character is gone.
void WhiteBreathExec(Task* task) {
    TaskWork* w = task->work;
    const int p = w->id;
    const CharacterWork* cw = p < PlayerArraySize ? PlayerCharacterWorks[p] : nullptr;
    if (!PlayerTaskWorkAt(p) || !cw) {
        TaskFree(task);
        return;
    }
    const float m = cw->motion.frame;
    const bool inWater = (cw->groundProbe.flagsBelow & 0x2002u) != 0;
    // The timer is already 1 at the end of the update that puffs, so the next puff is possible 181
    // updates later. In water it keeps counting, so one can follow at the first restart outside
    // it.
    if (!inWater && m <= w->scale.x && w->timer > 180) {
        w->timer = 0;
        const KwVector& head = cw->bodyPoints[BreathHeadPoint];
        const KwVector& d = cw->bodyPoints[BreathMouthDirection];
        // The puff starts further out the faster the character moves: 0.2 at rest, 0.8 at a speed
        // of 1.
        const float reach = cw->localVelocity.x * 0.6f + 0.2f;
        const KwVector at = {head.x + d.x * reach, head.y + d.y * reach, head.z + d.z * reach};
        const KwVector v = {d.x * 0.06f, d.y * 0.06f, d.z * 0.06f};
        BreathPtclCreate(&at, &v, 1.9f);
    }
    ++w->timer;
    // Above run speed the timer gains 2 per update, which cuts the shortest wait from 181 updates
    // to 91.
    if (cw->localVelocity.x > cw->physics.runSpeed) ++w->timer;
    w->scale.x = m;
}

void WhiteBreathDestruct(Task* task) {
    const int p = task->work ? task->work->id : -1;
    // Clears the slot only if it still holds this task; until then WhiteBreathCreate refuses a new
    // one for the player.
    if (p >= 0 && p < 2 && WhiteBreathTable[p] == task) WhiteBreathTable[p] = nullptr;
}
