#pragma once
// Console display lists (the command streams of console-format models)
// interpreted into the vertex batch, and the display-list cache that keeps
// what a list produced as vertex buffers for the draws after the first.
//
// A display list is named by an id from kwRegisterDisplayList; its cache entry
// is dropped by kwReleaseDisplayList, so a list whose memory is reused under a
// new id never draws the old geometry. Id 0 is never cached.
//
// The vertex arrays are given in host order (the console-model loader has
// already turned their bytes round): positions and normals three floats,
// colours 32-bit RGBA words, texture coordinates two signed 16-bit values.
// Every index is checked against its array's count; a vertex with an index
// outside its array ends the list with one diagnostic, and so does an unknown
// command byte. Main thread only.
//
// A list whose geometry lies wholly outside the picture is not sent to the
// device (kwIsBoxOutsideClipVolume, KwRenderer.h): a cached list is judged by
// the box of the vertices it recorded, a list drawn from the arrays by the box
// of the whole position array, so the arrays' contents must stay as they are
// from kwSetVertexArray to the draws that read them.
#include <cstddef>
#include <cstdint>

// Arrays: 0 position, 1 normal, 2 colour 0, 3 texture coordinates 0.
inline constexpr int kKwArrayPosition = 0;
inline constexpr int kKwArrayNormal = 1;
inline constexpr int kKwArrayColor = 2;
inline constexpr int kKwArrayTexCoord = 3;
void kwSetVertexArray(int array, const void* base, std::uint32_t stride, std::uint32_t count);
void kwClearVertexArrays();

// Writes texture coordinates `index` scaled into the batch at the write offset.
// False when the index is outside the array.
bool kwSetTexCoordFromIndex(std::uint32_t index, float scale);

std::uint32_t kwRegisterDisplayList();
void kwReleaseDisplayList(std::uint32_t id);
// The caching switch (on at start).
void kwSetDisplayListCaching(bool on);
bool kwDisplayListCaching();
void kwDrawDisplayList(std::uint32_t id, const std::uint8_t* list, std::size_t size);
bool kwIsDisplayListCached(std::uint32_t id);
// Frees every cached record and empties the caches (module and stage ends).
void kwClearPrimitiveCaches();

// Group caching for chunk models: never switched on, so the end only flushes
// the batch and the draw reports "not cached" (0).
void kwEndPrimitiveGroup(std::uint32_t key);
std::int32_t kwDrawPrimitiveGroup(std::uint32_t key);

// The current frame number used to mark cache entries as used.
void kwSetDisplayListFrame(std::uint32_t frame);
