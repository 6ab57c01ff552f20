// STAND-IN for the walkers' effects (see CharacterEffects.h): the bullet and
// the bazooka shell fly as plain child tasks of the walker; the rest count
// what was asked for. Delete this file when the walker effects land.
#include "src/OBJECT/CharacterEffects.h"

#include "src/task/Task.h"

// Every effect call here raises a counter in this shared log, so what was asked for can be read
// back afterwards. The two shot calls also try to make a moving child task through
// WalkerShotStandIn, whose update moves it in a straight line until its life runs out. The counter
// goes up before the shot is made, so a shot that fails is still counted.
WalkerEffectStandInCounts WalkerEffectStandInLog = {};

namespace {

// The timer is raised before it is compared, so from a timer of 0 a shot moves on updates 1 to 60
// and is marked free on update 61.
constexpr int WalkerShotLife = 60;

void WalkerShotStandInExec(Task* task) {
    TaskWork* work = task->work;
    if (!work || ++work->timer > WalkerShotLife) return TaskMarkFree(task);
    // The scale fields carry the velocity, in units per update, not a size.
    work->position.x += work->scale.x;
    work->position.y += work->scale.y;
    work->position.z += work->scale.z;
}

Task* WalkerShotStandIn(Task* parent, const KwVector* velocity, const KwVector* position) {
    if (!parent || !velocity || !position) return nullptr;
    Task* task = TaskCreateChild(TaskWithWork, WalkerShotStandInExec, parent);
    // A task that came without its work record is still handed back; its first update marks it
    // free.
    if (!task || !task->work) return task;
    task->work->position = {position->x, position->y, position->z};
    task->work->scale = {velocity->x, velocity->y, velocity->z};
    // Set only for a shot that was really set up, so the log can count more shots than it has
    // velocities for.
    WalkerEffectStandInLog.lastShotVelocity = *velocity;
    return task;
}

} // namespace

Task* WalkerBulletCreate(Task* parent, const KwVector* velocity, const KwVector* position) {
    ++WalkerEffectStandInLog.bullets;
    return WalkerShotStandIn(parent, velocity, position);
}
Task* WalkerBazookaCreate(Task* parent, const KwVector* velocity, const KwVector* position) {
    ++WalkerEffectStandInLog.shells;
    return WalkerShotStandIn(parent, velocity, position);
}
void WalkerBazookaSmoke(int) { ++WalkerEffectStandInLog.smokes; }
// Shares its counter with the bazooka smoke, so the total does not tell the two apart.
void WalkerGunSmoke(int, const KwVector*, const KwVector*) { ++WalkerEffectStandInLog.smokes; }
void WalkerJetCreate(const KwVector*, int, int, const KwVector*, float) { ++WalkerEffectStandInLog.jets; }
void WalkerHoverDust(const GroundProbe*, const KwVector*, int) { ++WalkerEffectStandInLog.dust; }
void WalkerLandingPuffs(const KwVector*, int, const KwVector*) { ++WalkerEffectStandInLog.puffs; }
void WalkerSightLineCreate(int, const KwVector*, const KwVector*) { ++WalkerEffectStandInLog.sights; }
void WalkerLaunchPuff(int, const KwVector*, const KwVector*) { ++WalkerEffectStandInLog.launches; }
void WalkerRicochetCreate(int, const KwVector*, const KwVector*) { ++WalkerEffectStandInLog.ricochets; }
void WalkerShotTrail(int) { ++WalkerEffectStandInLog.trails; }
void WalkerHomingShotsCreate(Task*, int, const KwVector*, const KwVector*) { ++WalkerEffectStandInLog.bursts; }
void WalkerLaserShotsCreate(Task*, int) { ++WalkerEffectStandInLog.waves; }
void WalkerBigBeamCreate(int) { ++WalkerEffectStandInLog.beams; }
void WalkerHealthGaugeDraw(int) { ++WalkerEffectStandInLog.gauges; }
