#pragma once
// What the gimmick units share (private to src/OBJECT): the random value,
// placement-status helpers, the land pieces the solid gimmicks register, and
// their models, node trees, motions and texture lists (GimmickModels.cpp).
#include "src/OBJECT/StageGimmicks.h"
#include "src/OBJECT/StageObjectsInternal.h"

#include "graphics/kw/KwBasicModel.h"
#include "graphics/kw/KwChunkDraw.h"
#include "graphics/kw/KwObject.h"
#include "graphics/kw/KwGcModel.h"
#include "src/land/Land.h"
#include "src/land/LandBox.h"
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

// A node of the land box registered as dynamic land for the owner.
struct GimLandNode {
    MovableLandSlot* slot;
    bool Add(Task* owner, LandBoxModel* box, std::uint32_t flags, const KwVector& position, Angle yaw, Angle roll = 0,
             const KwVector& scale = {1, 1, 1});
    void Remove(Task* owner);
};

// ---- The gimmicks' looks (GimmickModels.cpp) ------------------------------------------------------
// Texture lists, loaded from the stage's textures on first use in a stage and
// let go at the stage's end (an entry whose picture is missing stays empty).
enum class GimTex {
    DynamiteBody, DynamiteFuse, DynamiteSpark, Balloon, CrusherBlock, CrusherLamp, CrusherBody,
    IronHub, IronBall, Cage, IronContainer, PetContainer, Key, Skull,
    SiloBase, SiloPlate, Missile, MissileFlame, Launcher, Rocket,
    Count
};
KwTexList* GimTexList(GimTex which);
// Chains the release of the lists into the stage's end hook (once).
void GimmickTexturesConnect();
inline void GimTexSet(GimTex which) { kwSetTextureList(GimTexList(which)); }

// Chunk models: textured blocks. The tinted ones (fuse, lamps) keep a colour in
// every vertex so that a tint can be written into a copy of them; the others
// take their colour from their material, which the constant-colour override
// replaces.
enum class GimCnk {
    Dynamite, DynamiteFuse, Balloon, CrusherTop, CrusherLamp0, CrusherLamp1, CrusherBody,
    IronHub, IronBar, IronBall, Key, Skull, SiloPlate, MissileBody, MissileFin, MissileFlame,
    RocketBody, RocketGrip, Ripple,
    Count
};
KwModel* GimChunk(GimCnk which);
inline void GimDraw(GimCnk which) { kwDrawChunkModel(GimChunk(which)); }

// Console-format models: the flat boxes and the parts of the two launch bases.
// The launch bases, their doors and the iron container (the models drawn
// among the stage's point lights) are lit by the scene's light; the other
// boxes show their pictures unlit.
enum class GimGc { Cage, IronContainer, PetContainer, CrusherBody, SiloBase, SiloDoor, Launcher, LauncherDoor, Count };
KwGcModel* GimGcModel(GimGc which);

// Node trees posed by a motion of their own: the silo's base opens its doors
// over frames 0 to 1, the missile spreads its fins over 0 to 7, the launcher
// opens over 0 to 1 and the rocket unfolds its grips over 0 to 7. The key's
// tree has no motion: its child node marks where its glow sits.
enum class GimTree { SiloBase, Missile, Launcher, Rocket, Key, Count };
KwObject* GimTreeRoot(GimTree which);
const KwMotion* GimTreeMotion(GimTree which);

// The graphics library's material override for one draw: draw-control bits
// 0x220 off and 0x810 on, the strips' attribute byte masked and or-ed with the
// blend mask's and blend word's second byte, the constant colour set. Everything
// changed goes back (the constant colour to 0) when it ends.
struct GimOverride {
    std::uint32_t control, andMask, orMask;
    GimOverride(float alpha, float red, float green, float blue, std::uint32_t blendMask, std::uint32_t blendWord);
    ~GimOverride();
    GimOverride(const GimOverride&) = delete;
    GimOverride& operator=(const GimOverride&) = delete;
};
