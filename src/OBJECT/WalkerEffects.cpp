// The walkers' effect calls: each goes to the effects' library through the
// hook table it fills at program start; an empty slot makes nothing.
#include "src/OBJECT/WalkerEffects.h"

// Each wrapper reads its slot in this one shared table at the moment of the call and passes its
// arguments on in the order it got them. The table starts with null slots, so a call made before
// WalkerEffectsConnect has filled it is harmless: the void calls return at once. The two calls
// that hand back a task, for the bullet and the bazooka shell, answer null instead, so their
// callers must be ready for null.
WalkerEffectHookTable WalkerEffectHooks = {};

void WalkerBazookaSmoke(int player, const KwVector* velocity, const KwVector* muzzle) {
    if (WalkerEffectHooks.bazookaSmoke) WalkerEffectHooks.bazookaSmoke(player, velocity, muzzle);
}
void WalkerGunSmoke(int player, const KwVector* direction, const KwVector* position) {
    if (WalkerEffectHooks.gunSmoke) WalkerEffectHooks.gunSmoke(player, direction, position);
}
void WalkerLaunchPuff(int player, const KwVector* velocity, const KwVector* position) {
    if (WalkerEffectHooks.launchPuff) WalkerEffectHooks.launchPuff(player, velocity, position);
}
void WalkerHoverDust(const GroundProbe* probe, const KwVector* position, int player) {
    if (WalkerEffectHooks.hoverDust) WalkerEffectHooks.hoverDust(probe, position, player);
}
void WalkerLandingPuffs(const KwVector* foot, int player, const KwVector* direction) {
    if (WalkerEffectHooks.landingPuffs) WalkerEffectHooks.landingPuffs(foot, player, direction);
}
void WalkerExplosionSpriteCreate(const KwVector* position, int player) {
    if (WalkerEffectHooks.explosionSprite) WalkerEffectHooks.explosionSprite(position, player);
}
void WalkerJetCreate(const KwVector* position, int player, int kind, const KwVector* velocity, float size) {
    if (WalkerEffectHooks.jet) WalkerEffectHooks.jet(position, player, kind, velocity, size);
}
// The end point comes before the start point, unlike the sight line, which takes start first. Both
// are the same pointer type, so a swap compiles without a word.
void WalkerTracerCreate(const KwVector* end, const KwVector* start, int player) {
    if (WalkerEffectHooks.tracer) WalkerEffectHooks.tracer(end, start, player);
}
Task* WalkerBulletCreate(Task* parent, const KwVector* velocity, const KwVector* position) {
    return WalkerEffectHooks.bullet ? WalkerEffectHooks.bullet(parent, velocity, position) : nullptr;
}
// Position comes before velocity here, while WalkerBulletCreate takes velocity first. The slot
// types cannot tell the two apart, so a function put in either slot must keep that slot's order.
Task* WalkerBazookaCreate(Task* parent, const KwVector* position, const KwVector* velocity) {
    return WalkerEffectHooks.bazooka ? WalkerEffectHooks.bazooka(parent, position, velocity) : nullptr;
}
void WalkerRicochetCreate(int player, const KwVector* direction, const KwVector* hitPoint) {
    if (WalkerEffectHooks.ricochet) WalkerEffectHooks.ricochet(player, direction, hitPoint);
}
void WalkerSightLineCreate(Task* walker, const KwVector* start, const KwVector* end) {
    if (WalkerEffectHooks.sightLine) WalkerEffectHooks.sightLine(walker, start, end);
}
void WalkerHomingShotsCreate(Task* attacker, int target, const KwVector* aim, const KwVector* start) {
    if (WalkerEffectHooks.homingShots) WalkerEffectHooks.homingShots(attacker, target, aim, start);
}
void WalkerLaserShotsCreate(Task* walker, int target) {
    if (WalkerEffectHooks.laserShots) WalkerEffectHooks.laserShots(walker, target);
}
void WalkerBigBeamCreate(int player) {
    if (WalkerEffectHooks.bigBeam) WalkerEffectHooks.bigBeam(player);
}
void WalkerHealthGaugeDraw(int player) {
    if (WalkerEffectHooks.healthGauge) WalkerEffectHooks.healthGauge(player);
}
