// The particle emitter: an invisible placed point that keeps giving off one
// kind of particle (dust, smoke, snow, sparks, flames, splashes ...) with a
// chance per frame, a direction and a speed spread.
#include "src/OBJECT/StageZones.h"

#include "src/OBJECT/ObjectEffects.h"
#include "src/OBJECT/ObjectFramework.h"
#include "src/OBJECT/StageHuntObjects.h"
#include "src/OBJECT/StageObjects.h"
#include "src/misc/GameRand.h"
#include "src/score/Score.h"
#include "src/set/SetObject.h"
#include "src/task/Task.h"

#include <algorithm>

namespace {

// Spawns particles from a placed task whose position, rotation and scale fields hold the settings.
// EffectEmitterExec sets the task up on its first update that passes the range check, then
// EmitterRun takes over and rolls a chance on each update. A winning roll gets its velocity from
// EffectEmitterVelocity, and EmitterSpawn picks the particle kind.
float EmitterRandom() { return static_cast<float>(GameRand()) / 32768.0f; }

// Particle size with the small random variation most kinds take.
float EmitterJitter(float size) { return size * (0.9f + 0.2f * EmitterRandom()); }

// Kinds 9 and 10 ignore size and pass a height 0.1 below the point; kind 15 ignores the velocity
// and takes size without jitter. An unlisted number spawns nothing.
void EmitterSpawn(int kind, const KwVector* at, const KwVector* v, float size) {
    switch (kind) {
    case 0: SplashSprayCreate(at, v, EmitterJitter(size)); break;
    case 1: BombPtclCreate(at, v, EmitterJitter(size)); break;
    case 2: SparklePtclCreate(at, v, EmitterJitter(size)); break;
    case 3: DustPtclSink(at, v, EmitterJitter(size)); break;
    case 4: RingPtclCreate(at, v, EmitterJitter(size)); break;
    case 5: ThrustPtclCreate(at, v, EmitterJitter(size)); break;
    case 6: DustPtclCreateFast(at, v, EmitterJitter(size)); break;
    case 7: SnowPtclCreateSmall(at, v, EmitterJitter(size)); break;
    case 8: TsuchiPtclCreate(at, v, EmitterJitter(size)); break;
    case 9: LnSparkCreate(at, v, 0.0f, at->y - 0.1f); break;
    case 10: SpSparkCreate(at, v, 0.0f, at->y - 0.1f); break;
    case 11: FlamePtclCreate(at, v, EmitterJitter(size)); break;
    case 12: DustPtclCreate(at, v, EmitterJitter(size)); break;
    case 13: SnowPtclCreate(at, v, EmitterJitter(size)); break;
    case 14: DustPtclPuff(at, v, EmitterJitter(size)); break;
    case 15: FlashManagerCreate3(at->x, at->y, at->z, size); break;
    case 16: WpHolePtclCreate(at, v, EmitterJitter(size)); break;
    case 17: SnowPtclCreateTinted(at, v, EmitterJitter(size), 0.0f); break;
    default: break;
    }
}

void EmitterRun(Task* task) {
    if (ObjectRangeCheckDefault(task)) return;
    if (GameFreeze) return;  // a time stop holds what was there before it
    const TaskWork* w = task->work;
    // rotation[0] packs two settings: 0x8003 means kind 3 at a chance of 128/255, about 0.5. The
    // strict comparison keeps a chance of 0 from winning on a roll of 0.
    const float chance = static_cast<float>((w->rotation[0] >> 8) & 0xFF) / 255.0f;
    if (!(chance > EmitterRandom())) return;
    const float r1 = EmitterRandom(), r2 = EmitterRandom(), r3 = EmitterRandom();
    const KwVector v = EffectEmitterVelocity(w, r1, r2, r3);
    // A zero scale.z still gives size 0.05. The cap comes before the jitter, so a final size can
    // pass 20.
    const float size = std::min(w->scale.z + 0.05f, 20.0f);
    const KwVector at = {w->position.x, w->position.y, w->position.z};
    EmitterSpawn(w->rotation[0] & 0xFF, &at, &v, size);
}

} // namespace

// With scale.x 2, spread 1 and r1 0.75, local x is 2.25. rotation[0] takes no part in the turn,
// since it holds kind and chance.
KwVector EffectEmitterVelocity(const TaskWork* w, float r1, float r2, float r3) {
    const float spread = w->scale.y;
    const KwVector local = {w->scale.x + (r1 - 0.5f) * spread, (r2 - 0.5f) * spread, (r3 - 0.5f) * spread};
    KwMatrix m = kwIdentityMatrix();
    kwRotateMatrixY(&m, w->rotation[1]);
    kwRotateMatrixZ(&m, w->rotation[2]);
    KwVector out;
    kwTransformVector(&local, &out, &m);
    return out;
}

void EffectEmitterExec(Task* task) {
    if (ObjectRangeCheckDefault(task)) return;
    task->destructor = EmptyFunc;
    task->exec = EmitterRun;
}
