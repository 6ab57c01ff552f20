#pragma once
// Chunk-model drawing: the chunks of a model's polygon list become render
// state (material colour, blend, depth, texture, lighting) and the strips go
// to the primitive batch. The object-tree walk (KwObjectTree.h) calls
// kwDrawChunkModelLists per node; one shared vertex buffer serves a whole
// tree so that weighted chunks of later nodes can add into earlier vertices.
#include "graphics/kw/KwModelChunks.h"
#include "graphics/kw/KwObject.h"
#include "graphics/kw/texconv/KwTexSurface.h"

#include <cstddef>
#include <cstdint>

// Records of the library's own shared vertex buffer: the largest index a
// model may use + 1 until the game hands the buffer storage of its own.
inline constexpr std::size_t kKwChunkVertexBufferSize = 8192;

// Texture stages a layer group may use (a group is at most 1 + 3 strip chunks).
inline constexpr std::uint32_t kKwChunkMaxLayers = 4;

// Strip shader constants: untextured (VS 155 = 0, PS 0 = 4) and textured
// (VS 155 = 1, PS 0 = 0, stage 0 takes coordinate set 0, texture matrix 0 to
// VS/PS 160-163).
void SetUntexturedStripConstants();
void SetTexturedStripConstants();
// The textured constants with texture matrix 0 the identity (kind 2: the
// coordinates as they are), as untransformed textured strips draw.
void SetIdentityTexturedStripConstants();

// The current texture context's list (null: none). Returns 1.
int kwSetTextureList(KwTexList* list);
KwTexList* kwCurrentTextureList();
// Takes entry `index` of the current list as the context's current texture
// (null for an index beyond the list or an entry not loaded), remembers the
// index and copies the surface's global index. Returns 1.
int kwSetTextureIndex(std::int32_t index);
// The context's current texture: the surface the last kwSetTextureIndex or
// kwBindTextureByIndex took (null when none). Blend and depth choices look at
// its format word.
KwTexSurface* kwCurrentTextureSurface();
// Binds entry `index` of the current list to stage 0 with the wrap codes of
// the draw state (0 clamp, 1 repeat, 2 mirror) and makes its surface the
// context's current texture. False when the index lies beyond the list or the
// entry has no loaded texture (nothing bound, no current texture).
bool kwBindTextureByIndex(std::uint32_t index, std::int32_t wrapV, std::int32_t wrapU, std::int32_t filter);

// Layer groups: a strip chunk (types 65 and 66, not environment-mapped)
// whose third word has bits 14-15 = k > 0 opens a group of itself and the
// next k strip chunks, drawn as one batch with the first chunk's attributes.
// Chunk j lends layer j's texture coordinates to the first chunk's strips;
// texture chunks inside the group bind the texture of the layer that follows.
//
// Binds entry `index` of the current list at texture stage `stage` (0..3).
// Stage 0 is kwBindTextureByIndex; other stages leave the texture that the
// blend and depth choice looks at unchanged.
bool kwSetChunkLayerTexture(std::uint32_t stage, std::uint32_t index, std::int32_t wrapV, std::int32_t wrapU);
// Sets the stages up for `layers` (1..4) layers: VS 155 = layers, PS 0 = 0
// (modulate) and PS 1..layers-1 = 1 (laid over), and layer k reads its
// coordinate set k through the renderer's texture matrix k (VS and PS 160 + 4k).
void kwSetupChunkLayers(std::uint32_t layers);

// Set-up of a strip chunk from its attribute byte (the flag byte after the
// constant attribute masks): bit 0 ignore lighting, bit 1 single-channel
// light set-up, bits 3 and 7 blending, bit 7 translucent.
// Lighting channels from the vertex flags of the last vertex list and the light mask.
void kwSetChunkLighting(std::uint32_t attributes);
// The lighting channels of a model draw: lit (normals, lighting not ignored)
// through the light mask; the material colour from the vertices when they
// carry colours, else from the material register; channel 3 left alone for a
// single-channel set-up. Chunk strips and basic models share it.
void kwSetModelLighting(bool lit, bool hasColour, bool singleChannel);
// While draw-control bit 19 is set and this hook is installed, kwSetChunkLighting
// calls it with 0 instead of setting the lighting up.
extern void (*kwChunkLightingHook)(std::uint32_t);
// Blending with the codes of the last blend or material chunk, and the depth
// state: opaque without blending; with it translucent for bit 7 or a source
// or destination code of 1, else alpha-tested when the current texture's
// format word is 14 (one-bit alpha), else translucent.
void kwSetChunkBlendDepth(std::uint32_t attributes);
// Set by game code: blending on for every strip chunk (force blend), and
// destination code 3 in place of the chunk's (force destination, when 1).
extern std::uint8_t kwChunkForceBlend;
extern std::uint8_t kwChunkForceDestination;
// The cut-scene player's environment switch: it sets the word to 1 around
// the drawing of some of its object trees and back to 0 afterwards. While it
// is set, environment-mapped untextured strips (type 64, attribute bit 6) add
// the environment texture to their colour (pixel-shader register 0 = 3)
// instead of modulating it.
extern std::int32_t EventEnvMapSwitch;

// Culls (draw-control bit 8, positive radius), else resets the chunk draw
// state and draws the model's lists at the current matrix. Returns 0.
int kwDrawChunkModel(KwModel* model);

// The shared vertex buffer and the number of records it holds.
KwChunkVertex* kwChunkVertexBuffer();
std::size_t kwChunkVertexBufferCount();
// Moves the shared vertex buffer into `storage` (the game's 262,144-byte
// scratch pool), as many records as fit; null or a block too small for one
// record gives it back its own kKwChunkVertexBufferSize records. The records
// start zeroed.
void kwSetChunkVertexStorage(void* storage, std::size_t bytes);

// What the last strip chunks did, for tests and diagnostics.
struct KwChunkDrawCounters {
    std::uint32_t stripChunks = 0;
    std::uint32_t strips = 0;
    std::uint32_t skippedVertices = 0; // strip indices beyond the vertex buffer
    std::uint32_t badTextures = 0;     // texture indices beyond the current list
    std::uint32_t layerGroups = 0;     // layer groups drawn
    std::uint32_t layerMismatches = 0; // groups whose chunks' strips differ
};
KwChunkDrawCounters& kwChunkDrawCounters();

// The constant material colour (kwConstantMaterialColour: alpha, red, green,
// blue, each 0..1) that draw-control bit 4 puts in place of a model's
// material colour and bit 5 adds to it.
void SetConstantMaterialColor(float alpha, float red, float green, float blue);
// A material colour (ARGB) as chunk and console-format models use it: with
// draw-control bit 4 the constant colour instead, with bit 5 the constant
// colour added (each channel clamped to 0..1), else unchanged.
std::uint32_t kwApplyConstantMaterialColor(std::uint32_t argb);
