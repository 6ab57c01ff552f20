#pragma once
// Chunk-model drawing: the chunks of a model's polygon list become render
// state (material colour, blend, depth, texture, lighting) and the strips go
// to the primitive batch. The object-tree walk (KwObjectTree.h) calls
// kwDrawChunkModelLists per node; one shared vertex buffer serves a whole
// tree so that weighted chunks of later nodes can add into earlier vertices.
#include "graphics/kw/KwModelChunks.h"
#include "graphics/kw/KwObject.h"

#include <cstddef>
#include <cstdint>

// Records of the shared vertex buffer: the largest index a model may use + 1.
inline constexpr std::size_t kKwChunkVertexBufferSize = 8192;

// Strip shader constants: untextured (VS 155 = 0, PS 0 = 4) and textured
// (VS 155 = 1, PS 0 = 0, stage 0 takes coordinate set 0, texture matrix 0 to
// VS/PS 160-163).
void SetUntexturedStripConstants();
void SetTexturedStripConstants();

// The current texture list of chunk drawing (null: none). Returns 1.
int kwSetTextureList(KwTexList* list);
KwTexList* kwCurrentTextureList();
// Binds entry `index` of the current list to stage 0 with the wrap codes of
// the draw state (0 clamp, 1 repeat, 2 mirror). False when the index lies
// beyond the list or the entry has no loaded texture (nothing bound).
bool kwBindTextureByIndex(std::uint32_t index, std::int32_t wrapV, std::int32_t wrapU, std::int32_t filter);

// Culls (draw-control bit 8, positive radius), else resets the chunk draw
// state and draws the model's lists at the current matrix. Returns 0.
int kwDrawChunkModel(KwModel* model);

// The shared vertex buffer (kKwChunkVertexBufferSize records).
KwChunkVertex* kwChunkVertexBuffer();

// What the last strip chunks did, for tests and diagnostics.
struct KwChunkDrawCounters {
    std::uint32_t stripChunks = 0;
    std::uint32_t strips = 0;
    std::uint32_t skippedVertices = 0; // strip indices beyond the vertex buffer
    std::uint32_t badTextures = 0;     // texture indices beyond the current list
};
KwChunkDrawCounters& kwChunkDrawCounters();

// The constant material colour (kwConstantMaterialColour: alpha, red, green,
// blue, each 0..1) that draw-control bit 4 puts in place of a material
// chunk's colour and bit 5 adds to it.
void SetConstantMaterialColor(float alpha, float red, float green, float blue);
