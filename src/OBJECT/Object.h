#pragma once
// What the rest of the game uses of the object framework below the framework's
// own library (src/OBJECT/ObjectFramework.h): text pictures and their fonts,
// the message window, the fog state of a stage
// start, the explosion blasts' test hook, and the stage hook table. (The task
// system reaches the framework's depth-sorted draw queue through its hook
// table, TaskHooks, which the framework fills at program start.)
//
// The text pictures and their fonts are src/Text/MsgFont.h, the message window
// src/Text/MsgWindow.h, the stage fog src/OBJECT/FogTask.h.
#include "src/OBJECT/CharacterEffects.h"
#include "src/OBJECT/FogTask.h"
#include "src/Text/MsgFont.h"
#include "src/Text/MsgWindow.h"

#include <cstdint>
#include <string>

// ---- Explosion blasts ---------------------------------------------------------------------
struct KwVector;
// Installed by the blast manager while an explosion blast runs (null otherwise): whether a position
// lies inside a growing blast, nonzero for a hit.
extern std::int32_t (*BlastTestHook)(const KwVector* position);

// ---- Stage hook table --------------------------------------------------------------------
// Twelve spawners of shared objects that each stage start fills with the
// functions its stage uses and each stage end clears; player and character
// code call them through here and do nothing where a slot is empty (the
// stage does not have that thing). Zero at program start (StageHooks.cpp).
struct KwVector;
struct Task;
struct Particle;
struct StageHookTable {
    void (*scatterRings)(int player);                                                          // 0
    Particle* (*dust)(const KwVector* position, const KwVector* velocity, float size);          // 1
    void (*itemPanel)(int player, int item);                                                   // 2
    void (*gemPiece)(const KwVector* position, int targetKind, int targetId);                  // 3
    Task* (*gemFoundSign)(int player, int look);                                               // 4
    void (*explosion)(const KwVector* position);                                               // 5
    Task* (*skull)(const KwVector* position, float upwardSpeed);                               // 6
    void (*waterRipple)(const KwVector* position, const KwVector* parameters, float scale);     // 7
    void (*flash)(float x, float y, float z, float size, int sparks, float depthOffset);       // 8
    void (*splash)(const KwVector* position, const std::int32_t* angles, float size, float strength); // 9
    void (*fireSphere)(float radius, float t);                                                 // 10
    std::int32_t (*stageQuery)();                                                              // 11
};
extern StageHookTable StageHooks;
// A stage start fills a slot only while it is empty; a stage end clears a slot
// only while it still holds what that stage put there. So a slot filled by
// another module sharing the stage survives this stage's start and end.
template <class Slot>
void StageHookInstall(Slot& slot, Slot function) {
    if (!slot) slot = function;
}
template <class Slot>
void StageHookRemove(Slot& slot, Slot function) {
    if (slot == function) slot = nullptr;
}
// Whether the stage's hook table has a water-ripple spawner.
bool StageHasWaterRipple();

