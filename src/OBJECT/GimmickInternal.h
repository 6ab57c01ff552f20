#pragma once
// What the gimmick units share (private to src/OBJECT): the random value,
// placement-status helpers, the land pieces the solid gimmicks register, and
// the stand-in models (GimmickModels.cpp).
#include "src/OBJECT/StageGimmicks.h"
#include "src/OBJECT/StageObjectsInternal.h"

#include "graphics/kw/KwBasicModel.h"
#include "graphics/kw/KwGcModel.h"
#include "src/land/Land.h"
#include "src/misc/GameRand.h"
#include "src/set/SetStatus.h"

#include <cmath>
#include <cstdint>

// A fresh random value in 0 .. 1.
inline float GimRandom() { return static_cast<float>(GameRand()) / 32768.0f; }

// The size class of a dynamic land piece by its reach.
inline std::uint32_t GimLandSizeClass(float reach) {
    return reach > 200.0f ? 0u : reach > 100.0f ? 0x20000000u : reach > 30.0f ? 0x40000000u : 0x60000000u;
}

// A placement status loses its active and spawned flags: the object stays away
// until the stage restarts.
inline void GimStatusRetire(SetStatus* status) {
    if (status) status->flags &= static_cast<std::uint16_t>(~(SetStatusActive | SetStatusAlive));
}

// A 16-bit angle difference as a signed value.
inline std::int32_t GimAngleDelta(std::int32_t want, std::int32_t have) {
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(want - have));
}
inline std::int32_t GimClamp(std::int32_t v, std::int32_t lo, std::int32_t hi) { return v < lo ? lo : v > hi ? hi : v; }
inline float GimRadians(std::int32_t angle) { return static_cast<float>(angle) * (6.2831853f / 65536.0f); }

// A solid box of land: its top at y1, its floor at y0, x and z within the half
// sizes, as a basic model the land code reads.
struct GimLandBox {
    KwVector points[8];
    std::uint16_t indices[24];
    KwBasicMeshSet meshSet;
    KwBasicMaterial material;
    KwBasicModel model;
    void Build(float halfX, float y0, float y1, float halfZ, float radius);
};
// A node of the land box registered as dynamic land for the owner.
struct GimLandNode {
    MovableLandSlot* slot;
    bool Add(Task* owner, GimLandBox* box, std::uint32_t flags, const KwVector& position, Angle yaw, Angle roll = 0,
             const KwVector& scale = {1, 1, 1});
    void Remove(Task* owner);
};

enum class GimModel {
    Bubble, Dynamite, DynamiteFuse, Balloon, CrusherTop, CrusherBody, CrusherLamp0, CrusherLamp1,
    IronHub, IronBar, IronBall, Cage, IronContainer, PetContainer, Key, Skull,
    SiloBase, SiloPlate, Missile, MissileFlame, Launcher, Rocket,
    Count
};
KwGcModel* GimmickModel(GimModel which);
void GimModelDraw(GimModel which);
void GimModelDrawColour(GimModel which, std::uint32_t colour);
