#pragma once
// Texture lists filled from the PC texture packs, console texture archives and
// loose console texture files, and the texture-memory entries they point to.
// What other subsystems may call:
//
//   TexArchiveLoadFromPak  an archive name as the pack "prs\<name>.pak" with its
//                          ".inf" table and ".dds" pictures; 0 when there is no pack
//   GvmArchiveLoad         an expanded console texture archive ("GVMH"/"PVMH")
//   TexListLoadByNames     each list entry by its own name: a picture held in
//                          memory (attribute bit 30), the pack "prs\<name>.pak",
//                          then the loose file "<name>.GVR"
//   ConsoleTextureLoad     one console texture image into a texture-memory entry
//   TexMemFindByGlobalIndex, TexMemAlloc, TexMemNew   the texture-memory helpers
//
// The caller's order of preference for an archive: TexArchiveLoadFromPak, and
// when it gives 0, load "<name>.PRS", expand it and hand it to GvmArchiveLoad.
// Lists are released by kwReleaseTextureList (src/Kwutil/KwChunkFile.h), which
// frees entries, surfaces and engine textures through their use counts.
//
// Entries are shared by global index: two lists naming one global index point
// to one entry, and a reload replaces the engine texture in place. Textures
// without a global index (-1) are never shared. A pack open runs as a loading
// job; everything else runs on the calling thread. The tables have no lock.
#include <cstddef>
#include <cstdint>
#include <string>

#include "graphics/kw/KwObject.h"
#include "graphics/kw/KwTexTable.h"
#include "graphics/kw/texconv/TexConv.h"

// ---- Texture memory -------------------------------------------------------------------------

// Index (into kwTextureMemEntries) of the first entry whose surface has the
// global index; -1 when none, and always for -1.
std::int32_t TexMemFindByGlobalIndex(std::int32_t globalIndex);
// Index of the first entry without a surface, with the first surface record not
// in use in `surface` (when asked for); nothing is claimed. -1, with the error
// word kwTextureMemError set to 7, when either is missing.
std::int32_t TexMemAlloc(KwTexMemEntry** entry, KwTexSurface** surface);
// Claims an entry and a surface for the global index: linked, both use counts
// 1, the surface counted in use. -1 (error word 7) when the tables are full.
std::int32_t TexMemNew(std::int32_t globalIndex);

// ---- Console textures -----------------------------------------------------------------------

// The archive header decoded into native order; the image itself is never
// rewritten, so one image may be loaded any number of times.
struct GvmHeader {
    std::uint16_t flags = 0;   // bit 0 names, bit 1 format, bit 2 dimension, bit 3 global indices valid
    std::uint16_t count = 0;   // textures in the archive
    std::uint32_t entrySize = 6;
    const std::uint8_t* chunk = nullptr;  // the header chunk's first byte
    std::size_t chunkBytes = 0;           // readable bytes of it (head included)
};
inline constexpr std::uint16_t kGvmFlagGlobalIndices = 0x0008;

// Decodes a "GVMH"/"PVMH" chunk of `chunkBytes` readable bytes. False (one
// diagnostic) when it is shorter than its 12-byte head.
bool GvmHeaderDecode(const std::uint8_t* chunk, std::size_t chunkBytes, GvmHeader& header);
// Global index of texture i: the last word of entry i, when i is below the
// count and flag bit 3 is set; else -1 (also for an entry beyond the header).
std::int32_t GvmEntryGlobalIndex(const GvmHeader& header, std::uint32_t i);

// The texture-memory entry that now holds the image's texture (GBIX, then a
// GVRT or PVRT chunk), starting from the given global index; an entry holding
// that index is reused and its texture replaced. A null or textureless image
// still gets an entry with an empty description. Null when no entry can be had.
KwTexMemEntry* ConsoleTextureLoad(std::int32_t globalIndex, const std::uint8_t* image,
                                  std::size_t imageSize);

// Loads an expanded console archive of `imageSize` bytes into the list, whose
// texture array holds `capacity` entries: the list's count becomes the header's
// texture count (bounded by the capacity), texture i goes to entry i. 1 when
// every texture of the header was loaded; 0 (one diagnostic) when the image
// ended first or the list had no room for all; -1 for a null list or image.
int GvmArchiveLoad(KwTexList* list, std::uint32_t capacity, const std::uint8_t* image,
                   std::size_t imageSize);

// ---- Texture packs --------------------------------------------------------------------------

// One 60-byte record of a pack's ".inf" table, decoded.
struct PakTextureInfo {
    char name[29] = {};                // zero-terminated (28 bytes in the file)
    std::int32_t globalIndex = -1;
    std::uint32_t words[7] = {};       // surface words 1 to 7
};
inline constexpr std::size_t kPakTextureInfoBytes = 60;
// False when fewer than 60 bytes are given.
bool PakTextureInfoDecode(const std::uint8_t* bytes, std::size_t size, PakTextureInfo& info);

// True for the ten texture names that have a keyboard picture "<name>K.dds".
bool TexIsKeyboardPicture(const char* name);
// The picture file of a pack record: "<name>K.dds" for a keyboard picture while
// player 1 plays with the keyboard (InputWay[0] == 0), else "<name>.dds".
std::string TexPackPictureName(const char* name);
// "./resource/" + data folder + "prs\<name>.pak".
std::string TexPackPath(const std::string& name);

// Fills the list from the pack "prs\<name>.pak": record r of its ".inf" table
// gives entry r a texture-memory entry holding the record's picture. The list's
// texture array holds `capacity` entries; records beyond it are not loaded
// (one diagnostic) and the count is bounded by it. 0 when the pack does not
// exist (nothing changed); 1 otherwise. A pack without an ".inf" table loads
// no textures: count 0, one diagnostic.
int TexArchiveLoadFromPak(const char* name, KwTexList* list, std::uint32_t capacity);

// Attribute bit 30 of a list entry: its name word points to a picture held in
// memory (TexMemoryPicture) instead of a text.
inline constexpr std::uint32_t kTexNameHeldInMemory = 0x40000000u;
// A picture held in memory: console texel data (GVRT layout) of the format.
struct TexMemoryPicture {
    const std::uint8_t* texels;  // GVRT texel data
    std::uint32_t format;        // texture type in its low 4 bits; 0 means RGB5A3 (5)
    std::uint32_t word2;
    std::uint32_t word3;
    std::uint32_t width;
    std::uint32_t height;
};

// Before a load, a list entry's memory-entry word carries the global index to
// start from (the data gives it there): these make and read such words. A word
// that already points into the entry table gives that entry's global index, so
// a list loaded again replaces its textures in place.
KwTexMemEntry* TexNameGlobalIndexWord(std::int32_t globalIndex);
std::int32_t TexNameStartGlobalIndex(const KwTexName& name);

// Gives every entry of the list a texture-memory entry where one can be found
// (see the top of this file for the order). Always 1.
int TexListLoadByNames(KwTexList* list);
