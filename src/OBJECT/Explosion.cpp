// Explosion, smoke and dust puffs: one static particle kind per spawner, the
// multi spawners that throw rings, rectangles, circles and bursts of them.
#include "src/OBJECT/EffectCommon.h"

#include "graphics/kw/KwDrawState.h"
#include "graphics/kw/KwLibrary.h"
#include "src/Camera/Camera.h"
#include "src/c_colli/Collision.h"

// Spawns bomb, dust and clod puffs through the shared particle system. Each sort of puff has a
// static ParticleKind with its speeds, tint and update rule, and the create functions reach
// EffSpawn with it, mostly through BombSpawn or DustSpawn. The update rules move a particle and
// return 0 once it is finished. The multi spawners take a create function as an argument and work
// out points and velocities on the matrix stack, so each push needs its pop. The texture list
// pointers start null and are copied into the kind at every spawn.
void (*LightBombHook)(const KwVector*, const KwVector*, float, float) = nullptr;
KwTexList* BombTexList = nullptr;
KwTexList* DustTexList = nullptr;
KwTexList* TsuchiTexList = nullptr;

// The enable flag is recorded even while the fog is locked, but then the drawing state is left as
// it is. Switching off passes mode 0 without changing fog.mode, so switching on again finds the
// old mode.
void EffFogSwitch(bool on) {
    KwFogSettings& fog = kwFogSettings();
    fog.enable = on ? 1 : 0;
    if (!fog.lock) kwSetFog(on ? fog.mode : 0, fog.nearZ, fog.farZ, fog.colour);
}

KwAngles EffCameraAngles() {
    // A screen number out of range falls back to screen 0, and a screen without a view gives zero
    // angles.
    const int screen = CameraCurrentScreen >= 0 && CameraCurrentScreen < CameraBlockCount ? CameraCurrentScreen : 0;
    const CameraView* view = CameraViews[screen];
    if (!view) return {0, 0, 0};
    return {static_cast<Angle>(view->ang[0]), static_cast<Angle>(view->ang[1]), static_cast<Angle>(view->ang[2])};
}

// Returns either a task with every work block that the flags asked for or null, so callers need to
// test only the task pointer.
Task* EffTaskNew(int level, const char* name, TaskFunc exec, std::uint8_t flags) {
    Task* task = TaskCreateWithWork(level, name, exec, flags);
    if (!task) return nullptr;
    const bool missing = ((flags & TaskWithWork) && !task->work) || ((flags & TaskWithExtraWork) && !task->extraWork) ||
                         ((flags & TaskWithVelocityWork) && !task->velocityWork) ||
                         ((flags & TaskWithAuxWork) && !task->auxWork);
    // A task that got only some of its blocks is freed here, as the caller never sees it.
    if (missing) {
        TaskFree(task);
        return nullptr;
    }
    return task;
}

// ---- The puff rules ------------------------------------------------------------------------------

void EffParticleStep(ParticleKind* kind, Particle* p, bool gravityRise) {
    // Without gravityRise the shared step does all the work. The rest of this function is the
    // variant that follows the current gravity direction.
    if (!gravityRise) {
        ParticleMoveStep(kind, p);
        return;
    }
    p->angle += p->rollSpeed;
    p->size += kind->sizeGrowth;
    // The position moves by the old velocity; damping and acceleration take effect from the next
    // update.
    p->position.x += p->velocity.x;
    p->position.y += p->velocity.y;
    p->position.z += p->velocity.z;
    const KwVector g = GravityDirection();
    // A positive verticalAccel pushes against gravity. With gravity (0, -1, 0), damping 0.92 and
    // acceleration 0.0065, an upward speed of 0.1 becomes 0.092 + 0.0065 = 0.0985.
    p->velocity.x = p->velocity.x * kind->damping - kind->verticalAccel * g.x;
    p->velocity.y = p->velocity.y * kind->damping - kind->verticalAccel * g.y;
    p->velocity.z = p->velocity.z * kind->damping - kind->verticalAccel * g.z;
    p->frame += kind->frameStep;
}

namespace {
// The frame's texture number as the 16-bit field the rule compares.
int EffFrameIndex(const Particle* p) { return AngleFromUnits(p->frame); }
} // namespace

// The particle ends as soon as its frame passes the last texture, with no fade. Twelve frames at
// 0.3 a step last about 40 updates from frame 0.
std::int32_t EffUpdatePlain(ParticleKind* kind, Particle* p) {
    EffParticleStep(kind, p, false);
    return EffFrameIndex(p) < static_cast<int>(kind->frameCount) ? 1 : 0;
}

// Same ending as EffUpdatePlain, but the puff drifts along the current gravity axis.
std::int32_t EffUpdateGravity(ParticleKind* kind, Particle* p) {
    EffParticleStep(kind, p, true);
    return EffFrameIndex(p) < static_cast<int>(kind->frameCount) ? 1 : 0;
}

std::int32_t EffUpdateFadeOut(ParticleKind* kind, Particle* p) {
    EffParticleStep(kind, p, false);
    // The held flag is needed because the frame is set back to the last texture below. For 8
    // frames that is 7, and the next small step would pass this test again as if the particle were
    // still playing.
    if (!(p->flags & EffParticleHeld) && EffFrameIndex(p) < static_cast<int>(kind->frameCount)) return 1;
    // Once at the end it stays on the last texture and fades by half each update.
    p->flags |= EffParticleHeld;
    p->frame = static_cast<float>(kind->frameCount - 1);
    // Alpha is the top byte. From 255 it runs 127, 63, 31, 15, 7, 3, 1, 0, so the eighth fading
    // update returns 0. The first halving falls on the same update that reaches the end.
    const std::uint32_t alpha = (p->colour >> 24) >> 1;
    p->colour = (p->colour & 0x00FFFFFFu) | (alpha << 24);
    return alpha ? 1 : 0;
}

// A null position or velocity keeps what ParticleSpawn put there. Returns null when no particle
// could be had, so callers must test before setting more fields. Roll and spin are given in
// degrees, spin per update.
Particle* EffSpawn(ParticleKind* kind, const KwVector* position, const KwVector* velocity, float size,
                   float rollDegrees, float spinDegrees, float addFrame) {
    Particle* p = ParticleSpawn(kind);
    if (!p) return nullptr;
    if (position) p->position = *position;
    if (velocity) p->velocity = *velocity;
    p->size = size;
    p->angle = AngleFromDegrees(rollDegrees);
    p->rollSpeed = AngleFromDegrees(spinDegrees);
    // Added rather than set, so a start frame given by ParticleSpawn is kept.
    p->frame += addFrame;
    return p;
}

// ---- The kinds -------------------------------------------------------------------------------------

namespace {

constexpr std::uint32_t PuffAdd = ParticleModeAdditive;
constexpr std::uint32_t PuffAlpha = ParticleModeAlpha;
constexpr std::uint32_t PuffDepth = ParticleModeOffset;

// The tints differ only in colour. The top byte is the alpha that EffUpdateFadeOut later halves,
// so SmokeTint starts its fade from 0xB0, not from 0xFF.
constexpr ParticleTemplate PuffTint(std::uint32_t colour) {
    return {0, 1.0f, {0, 0, 0}, colour, 0.0f, 0x4000, {0, 0, 0}, 0, nullptr, 0, 0.0f};
}
constexpr ParticleTemplate BrownTint = PuffTint(0xFF706058u);
constexpr ParticleTemplate DarkTint = PuffTint(0xFF504840u);
constexpr ParticleTemplate LightTint = PuffTint(0xFFC0B0A8u);
constexpr ParticleTemplate SmokeTint = PuffTint(0xB0080810u);
constexpr ParticleTemplate ClodTint = PuffTint(0xFF4C7F7Fu);

// The kind stores the tint's address, so the template must outlive it; the ones used here are
// static. The texture list is left null and filled in by the spawners, because the lists are not
// yet set when these statics are built.
ParticleKind PuffKind(std::uint32_t mode, std::uint32_t frames, float step, float damping, float rise, float growth,
                      ParticleUpdate update, float range, const ParticleTemplate* tint) {
    return {mode, nullptr, 0, frames, step, damping, rise, growth, update, range, tint, 0, nullptr, nullptr};
}

ParticleKind BombKind = PuffKind(PuffAdd, 12, 0.3f, 0.93f, 0.0f, 0.1f, EffUpdatePlain, 75000.0f, nullptr);
ParticleKind BombDepthKind =
    PuffKind(PuffAdd | PuffDepth, 12, 0.2f, 0.93f, 0.0f, 0.1f, EffUpdatePlain, 75000.0f, nullptr);
ParticleKind BombFastKind = PuffKind(PuffAdd | PuffDepth, 12, 0.7f, 0.9f, 0.0f, 1.0f, EffUpdatePlain, 75000.0f, nullptr);
// Eight frames at 0.11 take about 73 updates, and the fade then adds a few more.
ParticleKind DustKind = PuffKind(PuffAdd, 8, 0.11f, 0.93f, 0.0065f, 0.05f, EffUpdateFadeOut, 75000.0f, nullptr);
ParticleKind DustBrownKind =
    PuffKind(PuffAlpha, 8, 0.15f, 0.965f, 0.0002f, 0.08f, EffUpdateFadeOut, 22500.0f, &BrownTint);
ParticleKind DustDarkKind = PuffKind(PuffAlpha, 8, 0.06f, 0.98f, -0.001f, 0.05f, EffUpdateFadeOut, 22500.0f, &DarkTint);
ParticleKind DustFastKind = PuffKind(PuffAdd, 8, 0.2f, 0.92f, 0.0065f, 0.05f, EffUpdatePlain, 22500.0f, nullptr);
ParticleKind DustDepthKind =
    PuffKind(PuffAdd | PuffDepth, 8, 0.2f, 0.92f, 0.0065f, 0.05f, EffUpdatePlain, 14400.0f, nullptr);
// Same numbers as DustDepthKind, but its acceleration follows gravity. Under a gravity of length 1
// the drift settles towards 0.0065 / (1 - 0.92), about 0.08 per update.
ParticleKind DustGravityKind =
    PuffKind(PuffAdd | PuffDepth, 8, 0.2f, 0.92f, 0.0065f, 0.05f, EffUpdateGravity, 14400.0f, nullptr);
ParticleKind DustLightKind =
    PuffKind(PuffAlpha, 8, 0.2f, 0.999f, 0.0f, 0.075f, EffUpdateFadeOut, 75000.0f, &LightTint);
ParticleKind DustPuffKind =
    PuffKind(PuffAlpha, 8, 0.11f, 0.98f, 0.0065f, 0.03f, EffUpdateFadeOut, 75000.0f, &SmokeTint);
// Moves with the same numbers as DustDarkKind but uses the plain rule, so it vanishes at its last
// frame where the dark kind fades out.
ParticleKind DustSinkKind = PuffKind(PuffAlpha, 8, 0.06f, 0.98f, -0.001f, 0.05f, EffUpdatePlain, 22500.0f, &SmokeTint);
// One texture only, so the step of 1/60 acts as a timer of about 60 updates.
ParticleKind TsuchiKind =
    PuffKind(PuffAlpha, 1, 1.0f / 60.0f, 0.98f, -0.12f, -0.001f, EffUpdatePlain, 0.0f, &ClodTint);

// The kind is shared by all its particles, so the texture list set here belongs to the kind and
// not to one puff. For draws from 0 to 1 the roll lies within 40 degrees either way and the turn
// within half of spin: 1.8 gives up to 0.9 degrees per update. The random start frame keeps puffs
// spawned together from playing in step.
Particle* BombSpawn(ParticleKind* kind, const KwVector* position, const KwVector* velocity, float size, float spin,
                    float depthOffset) {
    kind->texList = BombTexList;
    const float roll = 80.0f * EffRandom() - 40.0f;
    const float turn = spin * EffRandom() - 0.5f * spin;
    Particle* p = EffSpawn(kind, position, velocity, size, roll, turn, EffRandom());
    if (!p) return nullptr;
    p->offset = depthOffset;
    // The hook is optional. It gets the particle's own position and velocity, which exist even
    // when the caller passed null pointers.
    if (LightBombHook) LightBombHook(&p->position, &p->velocity, size, 0.0f);
    return p;
}

// Works like BombSpawn with a narrower roll, within 10 degrees either way, a turn within half a
// degree, and no light hook.
Particle* DustSpawn(ParticleKind* kind, const KwVector* position, const KwVector* velocity, float size,
                    float depthOffset) {
    kind->texList = DustTexList;
    const float roll = 20.0f * EffRandom() - 10.0f;
    const float turn = EffRandom() - 0.5f;
    Particle* p = EffSpawn(kind, position, velocity, size, roll, turn, EffRandom());
    if (p) p->offset = depthOffset;
    return p;
}

using PuffSpawner = EffSpawner;

} // namespace

Particle* BombPtclCreate(const KwVector* position, const KwVector* velocity, float size) {
    return BombSpawn(&BombKind, position, velocity, size, 1.8f, 0.0f);
}
Particle* BombPtclCreateDepth(const KwVector* position, const KwVector* velocity, float size, float depthOffset) {
    return BombSpawn(&BombDepthKind, position, velocity, size, 0.1f, depthOffset);
}
Particle* BombPtclCreateFast(const KwVector* position, const KwVector* velocity, float size, float depthOffset) {
    return BombSpawn(&BombFastKind, position, velocity, size, 0.1f, depthOffset);
}
// Same kind as BombPtclCreateFast with the depth offset fixed at 0, which leaves the
// three-argument form that the multi spawners call.
Particle* BurstParticleCreate(const KwVector* position, const KwVector* velocity, float size) {
    return BombSpawn(&BombFastKind, position, velocity, size, 0.1f, 0.0f);
}
Particle* DustPtclCreate(const KwVector* position, const KwVector* velocity, float size) {
    return DustSpawn(&DustKind, position, velocity, size, 0.0f);
}
Particle* DustPtclCreateFast(const KwVector* position, const KwVector* velocity, float size) {
    return DustSpawn(&DustFastKind, position, velocity, size, 0.0f);
}
Particle* DustPtclCreateBrown(const KwVector* position, const KwVector* velocity, float size) {
    return DustSpawn(&DustBrownKind, position, velocity, size, 0.0f);
}
Particle* DustPtclCreateDark(const KwVector* position, const KwVector* velocity, float size) {
    return DustSpawn(&DustDarkKind, position, velocity, size, 0.0f);
}
Particle* DustPtclCreateLight(const KwVector* position, const KwVector* velocity, float size) {
    return DustSpawn(&DustLightKind, position, velocity, size, 0.0f);
}
Particle* DustPtclCreateDepth(const KwVector* position, const KwVector* velocity, float size, float depthOffset) {
    return DustSpawn(&DustDepthKind, position, velocity, size, depthOffset);
}
Particle* DustPtclCreateGravity(const KwVector* position, const KwVector* velocity, float size, float depthOffset) {
    return DustSpawn(&DustGravityKind, position, velocity, size, depthOffset);
}
Particle* DustPtclPuff(const KwVector* position, const KwVector* velocity, float size) {
    return DustSpawn(&DustPuffKind, position, velocity, size, 0.0f);
}
Particle* DustPtclSink(const KwVector* position, const KwVector* velocity, float size) {
    return DustSpawn(&DustSinkKind, position, velocity, size, 0.0f);
}

Particle* TsuchiPtclCreate(const KwVector* position, const KwVector* velocity, float size) {
    TsuchiKind.texList = TsuchiTexList;
    const float roll = 360.0f * EffRandom() - 180.0f;
    const float turn = 0.8f * EffRandom() - 0.4f;
    Particle* p = EffSpawn(&TsuchiKind, position, velocity, size, roll, turn, 0.0f);
    // Set, not added, and kept at 0.2 or less: this kind has a single frame, so a random start of
    // up to 1 as the other puffs get could use up its whole life at once.
    if (p) p->frame = 0.2f * EffRandom();
    return p;
}

// ---- Multi spawners ------------------------------------------------------------------------------

namespace {

// Lays puffs along the four sides of a rectangle in the local x-z plane. With halfX 10, halfZ 5
// and density 2 the spacing is 5, so nx is 4 and nz is 2, which makes 12 puffs. A side shorter
// than the spacing gets none.
void BoxRing(PuffSpawner spawn, bool fastTurns, const KwVector* position, float halfX, float halfZ,
             const Angle* angles, float size, float density, float speed) {
    // Tested before the push, so an early return leaves the matrix stack balanced; it also keeps
    // the spacing below from dividing by zero. The negated form turns away a NaN density too.
    if (!(density > 0.0f) || !kwPushMatrixStack()) return;
    EffMatrixIdentity();
    KwMatrix* m = kwGetCurrentMatrix();
    kwTranslateMatrix(m, position->x, position->y, position->z);
    if (angles) {
        // The fast form turns by angles[1] and angles[2] only and ignores angles[0]. Null angles
        // leave the rectangle unturned.
        if (fastTurns) {
            kwRotateMatrixY(m, angles[1]);
            kwRotateMatrixZ(m, angles[2]);
        } else {
            kwRotateMatrixZYX(angles[2], angles[1], angles[0], m);
        }
    }
    const float spacing = 10.0f / density;
    const int nx = static_cast<int>(2.0f * halfX / spacing);
    const int nz = static_cast<int>(2.0f * halfZ / spacing);
    // The local point also serves as the direction from the centre, so a puff flies outwards from
    // the rectangle's middle, with its velocity set through EffToLength.
    auto puff = [&](const KwVector& local) {
        const KwVector at = EffMatrixPoint(local);
        const KwVector velocity = EffToLength(EffMatrixDirection(local), speed);
        spawn(&at, &velocity, size);
    };
    for (int i = 0; i < nx; ++i) {
        const float x = i * spacing - halfX;
        puff({x, 0.0f, halfZ});
        puff({x, 0.0f, -halfZ});
    }
    for (int j = 0; j < nz; ++j) {
        const float z = j * spacing - halfZ;
        puff({halfX, 0.0f, z});
        puff({-halfX, 0.0f, z});
    }
    kwPopMatrixStack();
}

// Throws one puff. Its offset and velocity both lie on the local y axis and get the same turn, so
// it moves straight away from position when distance and speed are positive. The tilt stays within
// 120 degrees of upright, and the turn about y spans two full circles.
void RandomBurst(PuffSpawner spawn, const KwVector* position, float distance, float speed, float size) {
    if (!kwPushMatrixStack()) return;
    EffMatrixIdentity();
    KwMatrix* m = kwGetCurrentMatrix();
    kwTranslateMatrix(m, position->x, position->y, position->z);
    kwRotateMatrixY(m, AngleFromDegrees(720.0f * EffRandom()));
    kwRotateMatrixX(m, AngleFromDegrees((EffRandom() - 0.5f) * 240.0f));
    const KwVector at = EffMatrixPoint({0.0f, distance, 0.0f});
    const KwVector velocity = EffMatrixDirection({0.0f, speed, 0.0f});
    spawn(&at, &velocity, size);
    kwPopMatrixStack();
}

void Circle(PuffSpawner spawn, const KwVector* centre, float radius, float size, int count, Angle step) {
    if (count < 1 || !kwPushMatrixStack()) return;
    EffMatrixIdentity();
    Angle a = static_cast<Angle>(65536.0f * EffRandom());
    for (int i = 0; i < count; ++i) {
        kwRotateMatrixY(kwGetCurrentMatrix(), a);
        // The matrix holds only rotation; the centre is added afterwards, so the turns never swing
        // the centre itself.
        const KwVector at = EffAdd(*centre, EffMatrixPoint({0.0f, 0.0f, radius}));
        // Speed grows with size: size 2 gives 0.06 upwards and 0.4 outwards.
        const KwVector velocity = EffMatrixDirection({0.0f, 0.03f * size, 0.2f * size});
        spawn(&at, &velocity, size);
        a += step;
    }
    kwPopMatrixStack();
}

} // namespace

// Like Circle, but each angle gets a random extra of up to half a step, and the puffs also carry
// baseVelocity. With count 8 the step is 8192 units of the 65536 in a full turn, so the extra
// stays below 4096. The count is checked before the division, and forward scales the outward speed
// by size.
void EffJitterRing(EffSpawner spawn, int count, const KwVector* centre, const KwVector* baseVelocity, float radius,
                float size, bool randomStart, float forward) {
    if (count < 1 || !kwPushMatrixStack()) return;
    EffMatrixIdentity();
    const Angle step = 65536 / count;
    Angle a = randomStart ? static_cast<Angle>(65536.0f * EffRandom()) : 0;
    for (int i = 0; i < count; ++i) {
        const Angle angle = AngleFromUnits(EffRandom() * step * 0.5f + a);
        kwRotateMatrixY(kwGetCurrentMatrix(), angle);
        const KwVector at = EffAdd(*centre, EffMatrixPoint({0.0f, 0.0f, radius}));
        const KwVector velocity =
            EffAdd(*baseVelocity, EffMatrixDirection({0.0f, 0.03f * size, forward * size}));
        spawn(&at, &velocity, size);
        a = angle + step;
    }
    kwPopMatrixStack();
}

void DustPtclBoxRing(const KwVector* position, float halfX, float halfZ, const Angle* angles, float size,
                     float density, float speed) {
    BoxRing(DustPtclCreate, false, position, halfX, halfZ, angles, size, density, speed);
}
void DustPtclBoxRingBrown(const KwVector* position, float halfX, float halfZ, const Angle* angles, float size,
                          float density, float speed) {
    BoxRing(DustPtclCreateBrown, false, position, halfX, halfZ, angles, size, density, speed);
}
void DustPtclBoxRingFast(const KwVector* position, float halfX, float halfZ, const Angle* angles, float size,
                         float density, float speed) {
    BoxRing(DustPtclCreateFast, true, position, halfX, halfZ, angles, size, density, speed);
}
// Throws the fast dust kind, whose life of about 40 updates is shorter than that of the kind
// DustPtclBurst uses.
void DustPtclBurstSlow(const KwVector* position, float distance, float speed, float size) {
    RandomBurst(DustPtclCreateFast, position, distance, speed, size);
}
void DustPtclBurst(const KwVector* position, float distance, float speed, float size) {
    RandomBurst(DustPtclCreate, position, distance, speed, size);
}
void DustPtclCircle6(const KwVector* centre, float radius, float size) {
    Circle(DustPtclCreate, centre, radius, size, 6, 65536 / 6);
}
void DustPtclCircle(const KwVector* centre, float radius, float size, int count) {
    // Circle checks the count as well, but 65536 / count is worked out before that call, so zero
    // must be turned away here.
    if (count < 1) return;
    Circle(DustPtclCreateFast, centre, radius, size, count, 65536 / count);
}
void DustPtclRingBrown(int count, const KwVector* centre, const KwVector* baseVelocity, float radius, float size) {
    EffJitterRing(DustPtclCreateBrown, count, centre, baseVelocity, radius, size, true, 0.07f);
}
void DustPtclRingDark(int count, const KwVector* centre, const KwVector* baseVelocity, float radius, float size) {
    EffJitterRing(DustPtclCreateDark, count, centre, baseVelocity, radius, size, true, 0.07f);
}
// Starts at angle 0 instead of a random one; the jitter in EffJitterRing still varies the angles.
void DustPtclSinkRing(const KwVector* centre, const KwVector* baseVelocity, float radius, float size, int count) {
    EffJitterRing(DustPtclSink, count, centre, baseVelocity, radius, size, false, 0.07f);
}

// Draws no random numbers for its angles, and its outward speed is 0.05 of the size where the
// jittered dust rings use 0.07.
void DustPtclPuffRing(const KwVector* centre, const KwVector* baseVelocity, float radius, float size, int count) {
    if (count < 1 || !kwPushMatrixStack()) return;
    EffMatrixIdentity();
    const Angle step = 65536 / count;
    Angle a = 0;
    for (int k = 0; k < count; ++k) {
        // The first puff sits at angle 0 and needs no turn.
        if (a != 0) kwRotateMatrixY(kwGetCurrentMatrix(), a);
        const KwVector at = EffAdd(*centre, EffMatrixPoint({0.0f, 0.0f, radius}));
        const KwVector velocity = EffAdd(*baseVelocity, EffMatrixDirection({0.0f, 0.03f * size, 0.05f * size}));
        DustPtclPuff(&at, &velocity, size);
        a += step;
    }
    kwPopMatrixStack();
}
