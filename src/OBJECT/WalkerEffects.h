#pragma once
// The walker machines' effects: sprites, smoke, dust and jet flames, the gun's
// bullets and shells, tracer lines, ricochets, the sight line, the health
// gauge and the two-player specials (homing shots, laser volley, big beam).
//
// The walkers sit below the library that draws these effects, so each call
// goes through WalkerEffectHooks, which that library fills at program start
// (WalkerEffectsConnect); before that an empty slot makes nothing and answers null.
#include "graphics/kw/KwMatrix.h"

struct Task;
struct GroundProbe;

// Sprites, smoke, puffs and jet flames.
void WalkerBazookaSmoke(int player, const KwVector* velocity, const KwVector* muzzle);
void WalkerGunSmoke(int player, const KwVector* direction, const KwVector* position);
void WalkerLaunchPuff(int player, const KwVector* velocity, const KwVector* position);
void WalkerHoverDust(const GroundProbe* probe, const KwVector* position, int player);
void WalkerLandingPuffs(const KwVector* foot, int player, const KwVector* direction);
void WalkerExplosionSpriteCreate(const KwVector* position, int player);
void WalkerJetCreate(const KwVector* position, int player, int kind, const KwVector* velocity, float size);

// Shots, tracers, ricochets and the sight line.
void WalkerTracerCreate(const KwVector* end, const KwVector* start, int player);
Task* WalkerBulletCreate(Task* parent, const KwVector* velocity, const KwVector* position);
Task* WalkerBazookaCreate(Task* parent, const KwVector* position, const KwVector* velocity);
void WalkerRicochetCreate(int player, const KwVector* direction, const KwVector* hitPoint);
void WalkerSightLineCreate(Task* walker, const KwVector* start, const KwVector* end);

// The two-player specials.
void WalkerHomingShotsCreate(Task* attacker, int target, const KwVector* aim, const KwVector* start);
void WalkerLaserShotsCreate(Task* walker, int target);
void WalkerBigBeamCreate(int player);

// The health gauge of the player (the walker's display calls it each frame).
void WalkerHealthGaugeDraw(int player);

struct WalkerEffectHookTable {
    void (*bazookaSmoke)(int, const KwVector*, const KwVector*);
    void (*gunSmoke)(int, const KwVector*, const KwVector*);
    void (*launchPuff)(int, const KwVector*, const KwVector*);
    void (*hoverDust)(const GroundProbe*, const KwVector*, int);
    void (*landingPuffs)(const KwVector*, int, const KwVector*);
    void (*explosionSprite)(const KwVector*, int);
    void (*jet)(const KwVector*, int, int, const KwVector*, float);
    void (*tracer)(const KwVector*, const KwVector*, int);
    Task* (*bullet)(Task*, const KwVector*, const KwVector*);
    Task* (*bazooka)(Task*, const KwVector*, const KwVector*);
    void (*ricochet)(int, const KwVector*, const KwVector*);
    void (*sightLine)(Task*, const KwVector*, const KwVector*);
    void (*homingShots)(Task*, int, const KwVector*, const KwVector*);
    void (*laserShots)(Task*, int);
    void (*bigBeam)(int);
    void (*healthGauge)(int);
};
extern WalkerEffectHookTable WalkerEffectHooks;

// Fills WalkerEffectHooks and TwoPlayerEffectHooks (defined by the effects' library).
void WalkerEffectsConnect();
