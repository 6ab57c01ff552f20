#pragma once
// The texture tables: 2,048 texture-memory entries (KwTexMemEntry) through
// which texture-list names reach their surface records (KwTexSurface, a pool
// of 2,048), both reference-counted; the 64 palette banks; and the
// texture-conversion target that turns converted console textures into
// device textures of the render core.
//
// Loading jobs on the worker thread fill the tables while the main thread
// draws the loading overlay; the loading code serialises the two.
#include "graphics/kw/KwObject.h"
#include "graphics/kw/texconv/KwTexSurface.h"
#include "graphics/kw/texconv/TexConv.h"

#include <cstdint>

namespace Runix::RenderCore {
class Texture;
}

inline constexpr int kKwTexTableSize = 2048;

struct KwTexMemEntry {
    std::int32_t word0;       // set by the loader
    std::int32_t word1;       // set by the loader
    std::int32_t word2;       // -1: free (else the loader's word; the palette bank of paletted surfaces)
    KwTexSurface* surface;
    std::int32_t referenceCount;
    std::int32_t word5;       // 0 when free
};

// Both tables with every record free (start and tests).
void kwInitTextureMemTable();
void kwInitTextureInfoTable();
KwTexMemEntry* kwTextureMemEntries();   // kKwTexTableSize entries
KwTexSurface* kwTextureSurfaces();      // kKwTexTableSize records
std::int32_t kwTextureSurfacesInUse();
// A surface record is in use from its claim until it is freed, whatever its
// global index says: a texture without a global index keeps -1 there and must
// not be handed out again while a list uses it.
bool kwTextureSurfaceInUse(const KwTexSurface* surface);
// The first surface record not in use / the first entry without a surface;
// null when there is none. Nothing is claimed.
KwTexSurface* kwFindFreeTextureSurface();
KwTexMemEntry* kwFindFreeTextureMemEntry();
// Marks a free record of the pool in use with the global index (every other
// word 0) and counts it; false for a record outside the pool or already in use.
bool kwClaimTextureSurface(KwTexSurface* surface, std::int32_t globalIndex);
// Gives a claimed record back: its texture deleted, the record free.
void kwFreeTextureSurface(KwTexSurface* surface);
// A free surface record / entry, taken (null when the pool is full).
KwTexSurface* kwAllocTextureSurface(std::int32_t globalIndex);
KwTexMemEntry* kwAllocTextureMemEntry(KwTexSurface* surface);
// The first entry whose surface has the global index; null when none, and
// always for -1 (textures without a global index are never shared).
KwTexMemEntry* kwFindTextureByGlobalIndex(std::int32_t globalIndex);
// Deletes the surface's engine texture (when it has one) and clears the word.
void kwDeleteSurfaceTexture(KwTexSurface* surface);
// The library's texture error word: 7 after a loader found no free entry or
// surface record.
extern std::int32_t kwTextureMemError;
inline constexpr std::int32_t kKwTexErrorTablesFull = 7;
// Drops one reference of the entry and of its surface (freeing the texture,
// the surface and the entry as their counts reach 0); false when the entry has
// no surface.
bool kwReleaseTextureMemEntry(KwTexMemEntry* entry);
// Releases the texture of every surface in use whose flags word is not the
// resident mark 0x10000 and frees every surface and entry.
void kwResetTextureTables();
inline constexpr std::uint32_t kKwTexResident = 0x10000u;

// The current material's remembered texture id (-1 after a surface's texture is deleted).
extern std::int32_t kwCurrentMaterialTextureId;

// ---- Palette banks ---------------------------------------------------------------------
inline constexpr int kKwPaletteBanks = 64;
// The palette the next upload takes: 16-bit colours, an unread word and the count.
struct KwPaletteSource {
    const std::uint16_t* entries;
    std::uint32_t unused;
    std::uint32_t count;
};
extern KwPaletteSource kwPaletteSource;
void kwMakePaletteBanks();
void kwFreePaletteBanks();
bool kwUploadPaletteBank(std::int32_t bank);
// The bank's texture; null for no bank or no texture.
Runix::RenderCore::Texture* kwPaletteBankTexture(std::int32_t bank);
std::uint16_t kwPackRgb565(std::uint32_t green, std::uint32_t red, std::uint32_t blue);

// ---- Texture conversion into device textures ---------------------------------------------
// The converters' target over the render core's Texture; kwInitGraphicsLibrary
// installs it with TexConvSetTarget.
TexConvTarget* kwDeviceTexConvTarget();
