// Texture lists from the PC texture packs ("prs\<name>.pak" with an ".inf"
// table and ".dds" pictures), pictures held in memory and loose ".GVR" files.
#include <cstring>
#include <memory>

#include "graphics/rendercore/Resources.h"
#include "platform/resource/PakJobs.h"
#include "platform/resource/Resource.h"
#include "platform/runix/base/Path.h"
#include "platform/runix/resource/PakArchive.h"
#include "platform/texlist/TexList.h"
#include "platform/texlist/TexListInternal.h"
#include "platform/config/LaunchConfig.h"

namespace texlist_rc = Runix::RenderCore;
namespace texlist_res = Runix::Resource;

namespace {

// The pictures that have a keyboard form "<name>K.dds".
const char* const kTexPackKeyboardNames[] = {
    "actionw02",           "ad_entrance01",        "add_odekake_menu_en", "add_odekake_menu_ja",
    "kin_ad_waku2",        "add_select_karate_en", "add_select_karate_ja", "add_select_race_en",
    "add_select_race_ja",  "matome01",
};

// A pack opened for one call; the archive (and with it every block of the
// pack) goes when this goes.
struct TexPackOpen {
    // Owns the opened pack. What Find hands out points into it, so entry data must be used up
    // before this struct goes out of scope.
    std::unique_ptr<texlist_res::PakArchive> archive;
    // Stays null when no archive could be created; Find then reports every name as missing, so
    // callers need no separate test for a failed open.
    texlist_res::PakData* data = nullptr;

    explicit TexPackOpen(const std::string& path) : archive(texlist_res::PakArchive::Create()) {
        if (archive) data = PakOpenByLoadingJob(archive.get(), Runix::Base::NormalizePath(path).c_str());
    }
    bool Find(const std::string& name, texlist_res::PakEntry& entry) const {
        return data && data->Find(name.c_str(), entry);
    }
};

// An engine texture of the whole chain from a pack picture; null when the
// picture is missing or rejected.
texlist_rc::Texture* TexPackPicture(const TexPackOpen& pack, const std::string& name) {
    // The entry's bytes still belong to the pack. The caller takes ownership of the returned
    // texture.
    texlist_res::PakEntry entry;
    if (!pack.Find(name, entry) || !entry.data) return nullptr;
    auto* texture = new texlist_rc::Texture();
    if (!texture->CreateFromMemory(entry.data, entry.size, 0, 0)) {
        delete texture;
        return nullptr;
    }
    return texture;
}

// Entry and surface words of a texture from a pack record.
void TexPackFill(KwTexMemEntry& entry, const PakTextureInfo& info, texlist_rc::Texture* texture) {
    // The entry must already have a surface attached, since it is dereferenced here without a
    // test.
    KwTexSurface& s = *entry.surface;
    entry.word0 = 0;
    entry.word1 = 0;
    entry.word2 = -1;
    // The entry starts with no references while its surface starts with one. The held-in-memory
    // path differs: it sets both counts to 1.
    entry.referenceCount = 0;
    entry.word5 = 0;
    s.globalIndex = info.globalIndex;
    s.formatWord = info.words[0];
    s.reserved = info.words[1];
    s.textureType = info.words[2];
    s.width = info.words[3];
    s.height = info.words[4];
    s.memorySize = info.words[5];
    s.flags = info.words[6];
    s.texture = texture;
    s.referenceCount = 1;
}

// The record's texture into a texture-memory entry; null (and the new texture
// deleted) when no entry can be had.
KwTexMemEntry* TexPackStore(const PakTextureInfo& info, texlist_rc::Texture* texture) {
    // Getting the entry comes before filling it, because that lookup deletes the old engine
    // texture; TexPackFill then simply overwrites the pointer. The texture may be null when the
    // picture was missing, and the entry still receives the record's index and sizes.
    KwTexMemEntry* entry = texlist_detail::EntryForGlobalIndex(info.globalIndex);
    if (!entry) {
        texlist_detail::Diagnostic("no free texture entry for \"%s\"; its picture is dropped", info.name);
        delete texture;
        return nullptr;
    }
    TexPackFill(*entry, info, texture);
    return entry;
}

// A picture held in memory into a texture-memory entry.
void TexListLoadHeldInMemory(KwTexName& name) {
    // For entries flagged kTexNameHeldInMemory the name field carries a pointer to a
    // TexMemoryPicture, not a string, so it must not be printed or compared as text.
    const auto* picture = reinterpret_cast<const TexMemoryPicture*>(name.name);
    if (!picture) {
        texlist_detail::Diagnostic("texture list entry held in memory has no picture");
        return;
    }
    // Has to be read before memEntry is replaced at the end, because until then that field may
    // itself hold the index.
    const std::int32_t globalIndex = TexNameStartGlobalIndex(name);
    KwTexMemEntry* entry = texlist_detail::EntryForGlobalIndex(globalIndex);
    if (!entry) return;
    KwTexSurface& s = *entry->surface;
    s.globalIndex = globalIndex;
    s.formatWord = picture->format;
    s.reserved = 0;
    // Format 0 is taken as RGB5A3; otherwise the low four bits give the type, so 0x1E becomes 0xE.
    // The full format stays in formatWord.
    s.textureType = picture->format == 0 ? kGvrFormatRgb5a3 : (picture->format & 0xF);
    s.width = picture->width;
    s.height = picture->height;
    s.memorySize = 0;
    s.flags = 0;
    // Cleared before the conversion, so a picture without texels leaves a surface with sizes but
    // no engine texture.
    s.texture = nullptr;
    s.referenceCount = 1;
    entry->word0 = entry->word1 = entry->word2 = entry->word5 = 0;
    entry->referenceCount = 1;
    TexConvTexels texels;
    texels.data = picture->texels;
    // The byte count is worked out from type, width and height, so these surface fields must be
    // set first.
    texels.size = picture->texels ? GvrTexelBytes(s.textureType, s.width, s.height) : 0;
    if (texels.data) GvrTextureConvert(s, texels);
    name.memEntry = entry;
}

// The list entry's own pack "prs\<name>.pak": its ".inf" record and
// "<name>.dds". False when there is no pack.
bool TexListLoadFromOwnPack(KwTexName& name) {
    const std::string path = TexPackPath(name.name);
    if (!PathExists(path)) return false;
    const TexPackOpen pack(path);
    // Files sit in a folder named after the pack: for "foo" this gives "foo\foo", to which ".inf"
    // and ".dds" are added.
    const std::string folder = std::string(name.name) + "\\" + name.name;
    texlist_res::PakEntry inf;
    PakTextureInfo info;
    if (!pack.Find(folder + ".inf", inf)) {
        texlist_detail::Diagnostic("pack %s has no .inf table; \"%s\" gets no texture", path.c_str(), name.name);
        // True means that the pack exists, not that a texture was loaded. It keeps
        // TexListLoadByNames from trying the loose file after a broken pack.
        return true;
    }
    // Decodes just the first record of the table, as this pack serves a single list entry.
    if (!PakTextureInfoDecode(inf.data, inf.size, info)) {
        texlist_detail::Diagnostic("pack %s: .inf table of %u bytes is shorter than a record; \"%s\" gets no texture",
                                   path.c_str(), inf.size, name.name);
        return true;
    }
    texlist_rc::Texture* texture = TexPackPicture(pack, folder + ".dds");
    // On failure memEntry is left alone and keeps whatever index or entry it held.
    if (KwTexMemEntry* entry = TexPackStore(info, texture)) name.memEntry = entry;
    return true;
}

// The loose console texture "<name>.GVR" below the data folder.
void TexListLoadLooseFile(KwTexName& name) {
    ResourceReader reader;
    const bool read = reader.LoadWhole(ResourceRelativeName(std::string(name.name) + ".GVR"));
    const std::uint8_t* image = read ? reader.data : nullptr;
    // Unlike the pack path this replaces memEntry in every case, passing a null image and size 0
    // when the file could not be read. The index argument is taken from the old memEntry before
    // the assignment.
    name.memEntry = ConsoleTextureLoad(TexNameStartGlobalIndex(name), image, read ? reader.size : 0);
    // An absent file is the usual case and says nothing; a file that is there
    // but gives no picture is named, with its size, so a damaged one is found.
    if (read && !(name.memEntry && name.memEntry->surface && name.memEntry->surface->texture))
        texlist_detail::Diagnostic("loose texture %s.GVR (%zu bytes) gives no picture; \"%s\" gets no texture",
                                   name.name, static_cast<std::size_t>(reader.size), name.name);
}

} // namespace

// Record layout, little endian: 28 name bytes, the global index at offset 28, then seven words
// from offset 32, the last at 56. A null or short input returns false and leaves info untouched.
bool PakTextureInfoDecode(const std::uint8_t* bytes, std::size_t size, PakTextureInfo& info) {
    if (!bytes || size < kPakTextureInfoBytes) return false;
    std::memcpy(info.name, bytes, 28);
    // A name may fill all 28 bytes without a terminator, so one is added behind them.
    info.name[28] = '\0';
    info.globalIndex = static_cast<std::int32_t>(ReadLe32(bytes + 28));
    for (int w = 0; w < 7; ++w) info.words[w] = ReadLe32(bytes + 32 + 4 * w);
    return true;
}

// The match is exact and case sensitive, and the table holds names without the "K" suffix.
bool TexIsKeyboardPicture(const char* name) {
    if (!name) return false;
    for (const char* keyboard : kTexPackKeyboardNames)
        if (std::strcmp(keyboard, name) == 0) return true;
    return false;
}

// With InputWay[0] at 0, "matome01" becomes "matome01K.dds"; for other input ways, or names
// outside the table, the plain ".dds" name is used. A null name gives just ".dds".
std::string TexPackPictureName(const char* name) {
    const std::string base = name ? name : "";
    return base + (InputWay[0] == 0 && TexIsKeyboardPicture(name) ? "K.dds" : ".dds");
}

std::string TexPackPath(const std::string& name) {
    return std::string(kResourceRoot) + ResourceRelativeName("prs\\" + name + ".pak");
}

// Stores an index in the pointer field before a texture is loaded. Going through uint32 avoids
// sign extension, so -1 becomes 0xFFFFFFFF on a 64-bit build too. The result is a number in
// disguise and must not be dereferenced.
KwTexMemEntry* TexNameGlobalIndexWord(std::int32_t globalIndex) {
    return reinterpret_cast<KwTexMemEntry*>(static_cast<std::uintptr_t>(static_cast<std::uint32_t>(globalIndex)));
}

// Reverses TexNameGlobalIndexWord, but also accepts a field that already points at a real entry,
// so a list can be loaded again.
std::int32_t TexNameStartGlobalIndex(const KwTexName& name) {
    const auto word = reinterpret_cast<std::uintptr_t>(name.memEntry);
    const auto first = reinterpret_cast<std::uintptr_t>(kwTextureMemEntries());
    const std::uintptr_t bytes = sizeof(KwTexMemEntry) * kKwTexTableSize;
    // An address inside the texture-memory table is a real entry and its surface supplies the
    // index, or -1 without a surface. Any other value is the index itself.
    if (word >= first && word < first + bytes) {
        const KwTexSurface* surface = name.memEntry->surface;
        return surface ? surface->globalIndex : -1;
    }
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(word));
}

// Returns 0 for null arguments or a pack that does not exist, and 1 once the pack file is found,
// even if no texture came out of it. On return 1 list->count is rewritten.
int TexArchiveLoadFromPak(const char* name, KwTexList* list, std::uint32_t capacity) {
    using texlist_detail::Diagnostic;
    if (!name || !list) return 0;
    const std::string path = TexPackPath(name);
    if (!PathExists(path)) return 0;
    // Without an array there is no room, so the loop below never touches list->textures and the
    // count ends at 0.
    if (!list->textures) capacity = 0;
    const TexPackOpen pack(path);
    const std::string folder = std::string(name) + "\\";
    texlist_res::PakEntry inf;
    if (!pack.Find(folder + name + ".inf", inf)) {
        Diagnostic("pack %s has no .inf table; no textures loaded", path.c_str());
        list->count = 0;
        return 1;
    }
    // Whole records only; a partial record at the end of the table is dropped by the division.
    const std::uint32_t records = inf.data ? inf.size / kPakTextureInfoBytes : 0;
    if (records > capacity)
        Diagnostic("pack %s holds %u textures; the list has room for %u", path.c_str(), records, capacity);
    const std::uint32_t loaded = records < capacity ? records : capacity;
    for (std::uint32_t r = 0; r < loaded; ++r) {
        PakTextureInfo info;
        // The result needs no test: the size passed is exactly one record, and the loop runs only
        // when inf.data is set.
        PakTextureInfoDecode(inf.data + std::size_t(r) * kPakTextureInfoBytes, kPakTextureInfoBytes, info);
        // Here the keyboard form of a picture can be picked, whereas a list entry's own pack uses
        // the plain ".dds".
        texlist_rc::Texture* texture = TexPackPicture(pack, folder + TexPackPictureName(info.name));
        if (KwTexMemEntry* entry = TexPackStore(info, texture)) list->textures[r].memEntry = entry;
    }
    // Counts records, not successes: a slot whose texture could not be stored keeps its previous
    // memEntry and is still included.
    list->count = loaded;
    return 1;
}

// Works through the entries in place and returns 1 whatever happens; failures show up in the log
// and in memEntry.
int TexListLoadByNames(KwTexList* list) {
    if (!list || !list->textures) return 1;
    for (std::uint32_t i = 0; i < list->count; ++i) {
        KwTexName& name = list->textures[i];
        // Tested before the name, because such an entry's name field is a picture pointer and must
        // not reach the path code.
        if (name.attributes & kTexNameHeldInMemory) {
            TexListLoadHeldInMemory(name);
            continue;
        }
        if (!name.name) {
            texlist_detail::Diagnostic("texture list entry %u has no name", i);
            continue;
        }
        // A loose file is tried only if the entry has no pack of its own.
        if (!TexListLoadFromOwnPack(name)) TexListLoadLooseFile(name);
    }
    return 1;
}
