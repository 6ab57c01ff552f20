#pragma once
// Bounded walks over the chunk lists of a chunk model (KwModel): the
// structural checks the loader runs before it accepts a list, the vertex
// loading into the shared vertex buffer with its index checks, and the
// polygon-list walk with its cache slots.
//
// Every walk is bounded by a word count: a list without its end marker, a
// chunk whose size runs past the list, a vertex index beyond the vertex
// buffer or a cache chunk that replays itself ends the walk with one
// diagnostic instead of reading on.
#include "graphics/kw/KwMatrix.h"
#include "graphics/kw/KwObject.h"

#include <cstddef>
#include <cstdint>

// ---- Vertex lists ---------------------------------------------------------------------

// Chunk vertex types the loader reads.
inline constexpr std::uint32_t kKwVertexPositionColour = 35;        // position, ARGB
inline constexpr std::uint32_t kKwVertexPositionNormal = 41;        // position, normal
inline constexpr std::uint32_t kKwVertexPositionNormalColour = 42;  // position, normal, ARGB
inline constexpr std::uint32_t kKwVertexWeighted = 44;              // position, normal, weight word

// Words per vertex of a vertex chunk type (0 for a type that carries no
// vertices the loaders know).
std::uint32_t kwChunkVertexWords(std::uint32_t type);
// The same in the to-texture layout, where weighted vertices (type 44) carry
// no normal: position and weight word, 4 words.
std::uint32_t kwChunkVertexWordsToTexture(std::uint32_t type);

struct KwChunkListInfo {
    std::size_t words = 0;         // up to and including the end marker
    std::uint32_t vertexCount = 0; // sum of the vertex chunks' counts
    std::uint32_t indexLimit = 0;  // largest first index + count of a vertex chunk
    const char* error = nullptr;   // why the list was refused
    std::size_t errorAt = 0;       // word index of the offending chunk
};

// Checks a vertex list of at most `capacity` words: every chunk lies inside,
// the vertices of a known type fit their chunk, and an end marker comes.
// toTexture measures the vertices in the to-texture layout.
bool kwCheckChunkVertexList(const std::uint32_t* list, std::size_t capacity, KwChunkListInfo* info,
                            bool toTexture = false);

// Checks a polygon list of at most `capacity` 16-bit words: every chunk and
// every strip lies inside its chunk, and an end marker comes.
bool kwCheckChunkPolygonList(const std::uint16_t* list, std::size_t capacity, KwChunkListInfo* info);

// One record of the shared vertex buffer of a tree draw.
struct KwChunkVertex {
    KwVector position;
    KwVector normal;
    std::uint32_t colour;
};

// Vertex flags the loader reports.
inline constexpr std::uint32_t kKwChunkVertexHasColour = 1u << 0;
inline constexpr std::uint32_t kKwChunkVertexNoNormal = 1u << 1;

// Loads a vertex list (at most `listWords` words; 0 uses the model-free
// default bound kKwChunkListMaxWords) into buffer[0 .. capacity): points are
// transformed by `m` with its translation and normals by its rotation part,
// or copied raw when `m` is null. Vertices whose index lies outside the
// buffer are skipped. Returns the vertex flags (kKwChunkVertex* bits), or -1
// after one diagnostic when the list is malformed or an index was out of
// range (the vertices that fit are loaded all the same).
int kwLoadChunkVertices(const std::uint32_t* list, std::size_t listWords, const KwMatrix* m,
                        KwChunkVertex* buffer, std::size_t capacity);
// The loader used while rendering into a texture: positions only (type 35
// also its colour); weighted vertices (type 44) are position and weight word
// and accumulate positions only. Normals and the other colours in the buffer
// are left as they are. The flags always hold kKwChunkVertexNoNormal.
int kwLoadChunkVerticesToTexture(const std::uint32_t* list, std::size_t listWords, const KwMatrix* m,
                                 KwChunkVertex* buffer, std::size_t capacity);

// Walk bound for lists whose length nobody measured.
inline constexpr std::size_t kKwChunkListMaxWords = std::size_t{1} << 22;

// ---- Polygon lists ------------------------------------------------------------------------

// One chunk of a polygon list as the walk hands it over.
struct KwChunkPolyChunk {
    std::uint32_t type;            // header bits 0-7
    std::uint32_t flags;           // header bits 8-15
    std::uint16_t* words;          // the header word; the chunk is writable model data
    std::size_t size;              // words of the chunk including its header
};

// The cache slots of the chunk draw state: a cache chunk stores the rest of
// its list in the slot its flag byte names; a draw-cache chunk replays it.
struct KwChunkCacheSlots {
    std::uint16_t* list[256] = {};
    std::size_t words[256] = {};
    int counter = 0;
};

// Nested draw-cache replays allowed before a replay counts as a loop.
inline constexpr int kKwChunkCacheDepthLimit = 8;

using KwChunkPolyVisitor = void (*)(const KwChunkPolyChunk& chunk, void* user);

// Walks a polygon list of at most `capacity` words (0: kKwChunkListMaxWords)
// chunk by chunk, handing every chunk except cache and end chunks to `visit`.
// A cache chunk (type 4) stores the rest of the list and ends this walk; a
// draw-cache chunk (type 5) walks its slot's stored list in place, at most
// kKwChunkCacheDepthLimit deep. Returns false after one diagnostic when the
// list is malformed or a replay nests too deep.
bool kwWalkChunkPolygonList(std::uint16_t* list, std::size_t capacity, KwChunkCacheSlots* slots,
                            KwChunkPolyVisitor visit, void* user);

// The texture index of a texture chunk (types 8-15), checked against the
// current texture list's count: false when it lies beyond the list.
bool kwChunkTextureIndex(const KwChunkPolyChunk& chunk, std::uint32_t listCount, std::uint32_t* index);
