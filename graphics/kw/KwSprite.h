#pragma once
// Sprites: one frame of a texture animation drawn as a screen quad, either at
// a 2D screen position (640 x 480 units, y down) or at a 3D point moved by the
// top of the matrix stack and projected with the screen values. Both draw in
// shader mode 0 through kwSet2DScreenTransform, which turns (screen x times
// z, screen y times z, z) back into view space, so a sprite sits at its depth
// among the models.
//
// Also here: the flat-drawing state helpers the sprites go through (material
// blend and depth switches, the unlit light set-up, the texture stage and the
// binding of the current texture context's texture).
//
// Blend codes and wrap modes come from the current texture context's
// attribute word (kwCurrentTextureContext->attributes, KwLibrary.h): bits
// 29-31 source code, 26-28 destination code, bit 16 clamp U, bit 18 mirror U,
// bit 15 clamp V, bit 17 mirror V. The colour of flag kKwSpriteMaterialColour
// is the global material colour kwConstantMaterialColour (alpha, red, green,
// blue in 0..1).
//
// A sprite draw makes the sprite's list the current texture list
// (kwSetTextureList) and its frame's texture the context's current texture.
// Main thread only.
//
// Public for other subsystems: everything in this header.
#include "graphics/kw/KwMatrix.h"
#include "graphics/kw/KwObject.h"

#include <cstdint>

// A texture-animation entry: ten signed 16-bit values. Width, height and the
// centre are in texture pixels of the frame; texture coordinates in 1/256.
struct KwTexAnim {
    std::int16_t width;
    std::int16_t height;
    std::int16_t centreX;
    std::int16_t centreY;
    std::int16_t tu1;
    std::int16_t tv1;
    std::int16_t tu2;
    std::int16_t tv2;
    std::int16_t texIndex;  // entry of the sprite's texture list
    std::int16_t attributes;
};
static_assert(sizeof(KwTexAnim) == 20, "an animation entry is ten 16-bit values");

// The game's sprite record.
struct KwSprite {
    KwVector position;   // 2D: screen x, y (z unused); 3D: model-space point
    float scaleX;
    float scaleY;
    Angle angle;         // used with kKwSpriteRotate
    KwTexList* texList;
    KwTexAnim* anim;     // the animation table; frame n is anim[n]
};

// Flags of the draw calls.
inline constexpr std::uint32_t kKwSpriteRotate = 0x01u;         // turn by the sprite's angle
inline constexpr std::uint32_t kKwSpriteMaterialColour = 0x02u; // global material colour, else white
inline constexpr std::uint32_t kKwSpriteFlipU = 0x04u;
inline constexpr std::uint32_t kKwSpriteFlipV = 0x08u;
inline constexpr std::uint32_t kKwSpriteTranslucent = 0x20u;    // 2D and 3D
inline constexpr std::uint32_t kKwSpriteTranslucent2D = 0x40u;  // 2D only

// Draws frame n at the sprite's screen position. Depth z (negative, in view
// space) is used when below -1, else -1 (the nearest). Clamp wrapping; the
// shader mode is restored afterwards. A null sprite or table draws nothing; a
// frame whose texture is missing is drawn untextured in its colour.
void kwDrawSprite2D(int frame, const KwSprite* sprite, float z, std::uint32_t flags);
// A run of 2D sprites: from Begin to End, consecutive kwDrawSprite2D calls of one
// texture list, texture, flags and colour go out as one joined strip (up to 64
// quads), in their order, so they cover the same pixels as one draw each. The
// caller draws nothing else and changes no draw state inside the run; End draws
// what is still gathered. Runs do not nest.
void kwBeginSprite2DRun();
void kwEndSprite2DRun();
// Draws frame n at the sprite's position moved by the top matrix, scaled by
// the perspective of its depth. Leaves shader mode 0 selected.
void kwDrawSprite3D(int frame, const KwSprite* sprite, std::uint32_t flags);

// World matrix (slot 0) mapping (x z, y z, z) of a screen point at depth z into
// view space for the current projection and render mode; selects shader mode 0.
void kwSet2DScreenTransform();
// The world matrix kwSet2DScreenTransform sets (3x4).
KwMatrix kwMake2DScreenTransform();

// Blending off with the context's codes, opaque depth, kwSetUnlitDrawState.
void kwApplyTextureBlendOpaque();
// Blending on with the context's codes, alpha test off; alpha-tested depth
// when the current texture's format word is 14 and the destination code is
// even, else translucent depth.
void kwApplyTextureBlendTranslucent();
// Blending off with the context's codes, opaque depth, kwSetUntexturedFlatState.
void kwApplyTextureBlendFlat();
// kwResetDefaultLights, PS 0 = 4 (no texture stage), VS 155 = 0.
void kwSetUntexturedFlatState();
// Position-colour-coordinate vertices (standard format 5), default lights,
// the texture stage, VS 155 = 1 and the identity texture matrix for stage 0.
void kwSetUnlitDrawState();
// PS 0 = 0 (modulate), stage 0 reads coordinate set 0 through texture matrix
// 0, then kwBindCurrentTexture.
void kwPrepareTextureStage();
// Binds the context's current texture at sampler 0 with the attribute word's
// wrap codes, linear filters, the surface's mipmap flag and the context's
// palette bank for paletted surfaces. Without a texture nothing is bound and
// stage 0 is skipped (PS 0 = 4).
void kwBindCurrentTexture();
// Lighting channels 0 and 2 off (ambient source 1, material source 0).
void kwResetDefaultLights();

// Makes entry `index` of the list the current texture context's texture (the
// list also becomes the current texture list). An index beyond the list or an
// entry without a loaded texture leaves the context without a texture.
void kwSelectContextTexture(KwTexList* list, std::int32_t index);
