/*
 * Fills texture lists from named archives and links object lists to them. An archive load first
 * resets one shared scratch list, fills it from the platform pack or else from a PRS file, then
 * copies attributes and texture-memory entries out to the caller's list. The scratch list is
 * overwritten by the next load, so its contents must be copied out before another archive is read.
 * Object lists are linked afterwards by texture name and borrow the archive's textures, which is
 * why freeing clears their entries but releases textures through the archive lists.
 */
#include "src/texture/TexArchive.h"

#include "platform/texlist/TexList.h"
#include "src/Kwutil/KwChunkFile.h"
#include "src/file_ctl/FileCtl.h"
#include "src/file_ctl/Prs.h"
#include "src/main_gc/GameMemory.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace {

const char TextureSource[] = "..\\..\\src\\texture.c";

// The scratch list an archive is loaded into.
char TexScratchNames[TexArchiveMaxTextures][28];
// Each entry's name is pointed at its own 28-byte buffer above, so a loader has somewhere to write
// the names.
TexListEntry TexScratchEntries[TexArchiveMaxTextures];
KwTexList TexScratch{TexScratchEntries, 0};

// Must run before every archive load: with the count back at 0, a load that fails copies nothing
// from the archive before it.
void TexScratchPrepare() {
    for (int i = 0; i < TexArchiveMaxTextures; ++i) {
        TexScratchNames[i][0] = 0;
        TexScratchEntries[i] = {TexScratchNames[i], 0, nullptr};
    }
    TexScratch.count = 0;
}

// Expands a packed console archive (already read) into the staging area and loads it.
void TexScratchFromPacked(const std::uint8_t* packed, std::size_t packedSize, std::uint8_t* into,
                          std::size_t room, const char* what) {
    const std::ptrdiff_t expanded = PrsDecode(packed, packedSize, into, room, what);
    // A negative size means the data could not be expanded; the list then stays as
    // TexScratchPrepare left it.
    if (expanded < 0) return;
    GvmArchiveLoad(&TexScratch, TexArchiveMaxTextures, into, static_cast<std::size_t>(expanded));
}

// Loads one archive into the scratch list: the platform pack first, else "<name>.PRS".
void TexArchiveLoadScratch(const char* archiveName) {
    TexScratchPrepare();
    if (TexArchiveLoadFromPak(archiveName, &TexScratch, TexArchiveMaxTextures)) return;
    char fileName[256];
    std::snprintf(fileName, sizeof fileName, "%s.PRS", archiveName);
    std::size_t packedSize = 0;
    void* packed = FileLoad(fileName, &packedSize);
    if (!packed) return; // a missing archive leaves the list empty
    TexScratchFromPacked(static_cast<const std::uint8_t*>(packed), packedSize, FileStagingArea,
                         FileStagingSize, fileName);
    FileFree(packed);
}

// Copies by position, up to the shorter of the two counts. With 64 entries in the list and 10
// loaded, entries 0 to 9 change and the other 54 keep what they had; the list's own count and
// names are not touched.
void TexCopyFromScratch(KwTexList* list) {
    if (!list || !list->textures) return;
    const std::uint32_t n = list->count < TexScratch.count ? list->count : TexScratch.count;
    for (std::uint32_t i = 0; i < n; ++i) {
        list->textures[i].attributes = TexScratch.textures[i].attributes;
        list->textures[i].memEntry = TexScratch.textures[i].memEntry;
    }
}

} // namespace

void TexArchiveLoad(const char* archiveName, KwTexList* list) {
    TexArchiveLoadScratch(archiveName ? archiveName : "");
    TexCopyFromScratch(list);
}

TexList* TexListFromArchive(const char* archiveName) {
    TexArchiveLoadScratch(archiveName ? archiveName : "");
    const std::uint32_t count = TexScratch.count;
    // The header and its entries share one block, with the entries directly behind the header, so
    // a single free releases both. An empty archive still gives a list, with count 0.
    auto* block = static_cast<unsigned char*>(
        MemCalloc(1, sizeof(TexList) + count * sizeof(TexListEntry), TextureSource, 260));
    if (!block) return nullptr;
    auto* list = reinterpret_cast<TexList*>(block);
    list->textures = reinterpret_cast<TexListEntry*>(block + sizeof(TexList));
    list->count = count;
    for (std::uint32_t i = 0; i < count; ++i)
        list->textures[i] = {nullptr, TexScratch.textures[i].attributes, TexScratch.textures[i].memEntry};
    return list;
}

// The pack name is the path up to its last dot: "a/b.prs" asks for pack "a/b", and a path without
// a dot asks for an empty name. A null buffer is passed on with room 0, whatever size the caller
// gave.
void TexArchiveLoadFromPath(const char* path, KwTexList* list, void* buffer, std::size_t bufferSize) {
    const std::string full = path ? path : "";
    const std::size_t dot = full.rfind('.');
    const std::string name = dot == std::string::npos ? std::string() : full.substr(0, dot);
    TexScratchPrepare();
    if (!TexArchiveLoadFromPak(name.c_str(), &TexScratch, TexArchiveMaxTextures)) {
        std::size_t packedSize = 0;
        void* packed = FileLoad(full.c_str(), &packedSize);
        if (packed) {
            TexScratchFromPacked(static_cast<const std::uint8_t*>(packed), packedSize,
                                 static_cast<std::uint8_t*>(buffer), buffer ? bufferSize : 0, full.c_str());
            FileFree(packed);
        }
    }
    TexCopyFromScratch(list);
}

void TexListLink(KwTexList* objectList, const KwTexList* archiveList) {
    if (!objectList || !archiveList) return;
    for (std::uint32_t i = 0; i < objectList->count; ++i) {
        TexListEntry& entry = objectList->textures[i];
        for (std::uint32_t j = 0; j < archiveList->count; ++j) {
            const TexListEntry& source = archiveList->textures[j];
            // The first match wins, so a duplicate name later in the archive is ignored. An object
            // entry without a match keeps its present values.
            if (TexNameEqual(entry.name, source.name)) {
                entry.attributes = source.attributes;
                entry.memEntry = source.memEntry;
                break;
            }
        }
    }
}

// Each pair is linked right after it is loaded, so when two archives hold the same name the later
// pair overwrites the earlier link. A pair with a null name loads nothing, but its list is still
// linked.
void TexArchiveListLoad(const TexArchivePair* archives, TexList* const* const* groups) {
    if (!archives) return;
    for (const TexArchivePair* pair = archives; pair->list; ++pair) {
        if (pair->name) TexArchiveLoad(pair->name, pair->list);
        if (!groups) continue;
        for (TexList* const* const* group = groups; *group; ++group)
            for (TexList* const* objectList = *group; *objectList; ++objectList) TexListLink(*objectList, pair->list);
    }
}

void TexArchiveListFree(const TexArchivePair* archives, TexList* const* const* groups) {
    // Object entries are cleared before the archive lists are released, so they don't keep
    // pointers to textures that may be gone. No use count is dropped for them here.
    if (groups) {
        for (TexList* const* const* group = groups; *group; ++group) {
            for (TexList* const* objectList = *group; *objectList; ++objectList) {
                for (std::uint32_t i = 0; i < (*objectList)->count; ++i) {
                    (*objectList)->textures[i].attributes = 0;
                    (*objectList)->textures[i].memEntry = nullptr;
                }
            }
        }
    }
    if (!archives) return;
    for (const TexArchivePair* pair = archives; pair->list; ++pair)
        if (pair->name) kwReleaseTextureList(pair->list);
}

namespace {
// Room for 64 textures per play archive; textures past the 64th are not copied out of the scratch
// list.
TexListEntry ModePlayEntries[3][64] = {};
TexList ModePlayLists[3] = {{ModePlayEntries[0], 64}, {ModePlayEntries[1], 64}, {ModePlayEntries[2], 64}};
} // namespace

const TexArchivePair ModePlayTextures[] = {
    {"CONSOLE", &ModePlayLists[0]},
    {"AL_PANEL", &ModePlayLists[1]},
    {"VORRADRIVE_TEX", &ModePlayLists[2]},
    {nullptr, nullptr},
};

KwTexList* ModePlayTexList(int index) { return index >= 0 && index < 3 ? &ModePlayLists[index] : nullptr; }

// Unlike in TexArchiveListLoad, a null name here still loads: the textures are fetched by the
// names already in the list's entries.
void ModeTexturesLoad(const TexArchivePair* archives) {
    if (!archives) return;
    for (const TexArchivePair* pair = archives; pair->list; ++pair) {
        if (pair->name) {
            TexArchiveLoad(pair->name, pair->list);
        } else {
            TexListLoadByNames(pair->list);
        }
    }
}

int TexListRelease(KwTexList* list) { return kwReleaseTextureList(list); }
