#pragma once
// Texture archives: named collections of textures loaded into texture lists, from the
// platform's texture packs or, failing that, from a PRS-packed console archive
// ("<name>.PRS"). Object texture lists are then linked to the archives' textures by
// texture name.
#include "graphics/kw/KwObject.h"
#include "src/texture/TexName.h"

#include <cstddef>

// The engine's texture lists under the names the game's tables use (the land
// tables declare `TexList` ahead of this header, so it is a class of the same
// layout rather than an alias).
struct TexList : KwTexList {};
static_assert(sizeof(TexList) == sizeof(KwTexList));
using TexListEntry = KwTexName;
// Releases the list's textures through their use counts (kwReleaseTextureList).
int TexListRelease(KwTexList* list);

// One pair of an archive list: an archive name (or null) and its texture list. A list
// of pairs ends with a pair whose texture list is null.
struct TexArchivePair {
    const char* name;
    TexList* list;
};

// An archive holds at most this many textures.
constexpr int TexArchiveMaxTextures = 512;

// Loads the archive and copies each loaded entry's attributes and texture-memory
// entry into the list's entries, in order, for as many entries as the list has.
void TexArchiveLoad(const char* archiveName, KwTexList* list);
// A new texture list of exactly the archive's textures (names null) in one guarded
// block; FileFree / MemFree it. Null when it cannot be made.
TexList* TexListFromArchive(const char* archiveName);
// As TexArchiveLoad, with the archive name taken from the path without its extension;
// the packed fallback reads the full path and expands into the given buffer.
void TexArchiveLoadFromPath(const char* path, KwTexList* list, void* buffer, std::size_t bufferSize);

// groups: a null-ended array of null-ended arrays of object texture lists.
void TexArchiveListLoad(const TexArchivePair* archives, TexList* const* const* groups);
void TexArchiveListFree(const TexArchivePair* archives, TexList* const* const* groups);
void ModeTexturesLoad(const TexArchivePair* archives);

// The play textures every stage entry loads, as ModeTexturesLoad takes them: the
// HUD panel "CONSOLE", the collected-item panel "AL_PANEL" and the drive items
// "VORRADRIVE_TEX", ending in a null pair.
extern const TexArchivePair ModePlayTextures[];
// Play list 0, 1 or 2 of them (null for any other index).
KwTexList* ModePlayTexList(int index);

// Gives every entry of the object list the attributes and texture-memory entry of
// the first archive entry with an equal name.
void TexListLink(KwTexList* objectList, const KwTexList* archiveList);
