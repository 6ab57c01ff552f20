#pragma once
// ============================================================================
// STAND-IN SEAM. The texture tables (KwTexMemEntry entries and the pool of
// KwTexSurface records with their reference counts) are not built yet. The
// texture-list release calls them through this declaration only;
// KwChunkSeamsStandIn.cpp gives a stand-in definition so the library links.
// When the texture tables are built, their owner deletes both and defines
// this function for real.
// ============================================================================
struct KwTexMemEntry;

// Drops one reference of the memory entry and of its surface record: when the
// surface's count reaches 0 its engine texture is deleted and the current
// material's texture cache word set to -1; a surface whose count is below 1
// is freed (in-use count lowered), an entry whose count is below 1 is freed.
// false (nothing changed) when the entry has no surface record.
bool kwReleaseTextureMemEntry(KwTexMemEntry* entry);
