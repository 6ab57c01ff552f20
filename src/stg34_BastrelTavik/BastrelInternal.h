#pragma once
// What the Bastrel objects share inside this folder: their models (data of the
// program: coloured boxes), a solid box of land lent to a movable-land slot, and
// small helpers over the task records.
#include "src/stg34_BastrelTavik/Bastrel.h"

#include "graphics/kw/KwBasicModel.h"
#include "graphics/kw/KwGcModel.h"
#include "graphics/kw/KwMatrix.h"
#include "src/c_colli/Collision.h"
#include "src/land/Land.h"
#include "src/land/LandBox.h"
#include "src/texture/TexArchive.h"

#include <cstdint>

enum class BzModel {
    Step, StepB, Block, Block2, PoisonFace, GroundPatch, ShutterLeafL, ShutterLeafR, ShutterTop,
    ShutterLamp, SwitchBase, SwitchHead, LazerPost, LazerBeam, ElePil, ElePilGlow, ElePil2, ElePil2Glow,
    ClearSwBase, ClearSwButton, GoalDoorLeaf, DoorIntact, DoorDamaged, DoorBroken, DoorLamp, DoorDebris,
    LastStepBody, LastStepGlow, LastStepClamp, Capsule, CapsuleHalf, CapsuleMarker, Gun, Shot,
    Count
};
KwGcModel* BzModelOf(BzModel which);
void BzModelDraw(BzModel which);
// Drawn with its colour multiplied by an ARGB tint (0xFFFFFFFF: as it is).
void BzModelDrawTint(BzModel which, std::uint32_t tint);
// The block's glow face: a chunk square of side 28 just before the cube's
// front face (z 15.3 at scale 1), white in its material, which a coloured glow
// draw replaces by its colour values.
KwModel* BzGlowFaceModel();

// The time switch's circle effect: a hub turning a ring quad once in 240 frames,
// with its texture list (one picture, "dz_bz_timeswitch_circle32").
KwObject* BzCircleObject();
KwMotion* BzCircleMotion();
KwTexList* BzCircleTexList();
// The objects' own texture lists (null-ended), linked to the stage's archives.
TexList* const* BzTexLists();

// The land boxes of the step and the block (one edge of 30 for the block).
LandBoxModel* BzStepLand();
LandBoxModel* BzBlockLand();
// The clear switch's button top and the last step's deck.
LandBoxModel* BzClearSwLand();
LandBoxModel* BzLastStepLand();
// The size class bits of a land entry of that reach.
std::uint32_t BzLandSizeClass(float reach);
// Claims a movable-land slot over the box and registers it for the owner; null
// when no slot is free.
MovableLandSlot* BzLandAdd(Task* owner, LandBoxModel* box, const KwVector& position, Angle yaw, float scale);

// A random fraction 0..1 of the game's generator.
float BzRand01();
inline KwVector BzPosition(const TaskWork* w) { return {w->position.x, w->position.y, w->position.z}; }
// A collision shape row.
CollisionShape BzShape(std::uint8_t form, std::uint8_t solid, std::uint8_t attack, std::uint32_t flags, KwVector centre,
                       float a, float b, float c);
// A point turned about Y by the angle (the game's convention: x' = x cos + z sin).
KwVector BzTurnY(const KwVector& v, Angle angle);
// The task whose exec is running for a placed object is out of range and ended.
bool BzOutOfRange(Task* task);
// Draws with draw-control bits raised, cleared afterwards.
void BzDrawWithBits(BzModel which, std::uint32_t bits);
// A vector turned about X or Z (the same convention as BzTurnY).
KwVector BzTurnX(const KwVector& v, Angle angle);
KwVector BzTurnZ(const KwVector& v, Angle angle);
// Local to world of an object turned by its z, x and y rotations, and back.
KwVector BzLocalToWorld(const KwVector& v, const std::int32_t rotation[3]);
KwVector BzWorldToLocal(const KwVector& v, const std::int32_t rotation[3]);
