// Texture memory by global index, console texture images and console texture
// archives.
#include <cstdarg>
#include <cstdio>

#include "src/misc/Diagnostic.h"
#include "platform/texlist/TexList.h"
#include "platform/texlist/TexListInternal.h"

namespace texlist_detail {

void Diagnostic(const char* format, ...) {
    va_list args;
    va_start(args, format);
    DiagnosticV(DiagnosticChannel::TexList, format, args);
    va_end(args);
}

// A match keeps its entry and surface, and only the engine texture is deleted, so list entries
// that already point here stay valid and show the next picture loaded. Index -1 matches nothing,
// so it takes a new entry each time. Null means that the tables are full or the surface could not
// be claimed.
KwTexMemEntry* EntryForGlobalIndex(std::int32_t globalIndex) {
    const std::int32_t found = TexMemFindByGlobalIndex(globalIndex);
    if (found >= 0) {
        KwTexMemEntry* entry = &kwTextureMemEntries()[found];
        kwDeleteSurfaceTexture(entry->surface);
        return entry;
    }
    const std::int32_t made = TexMemNew(globalIndex);
    return made < 0 ? nullptr : &kwTextureMemEntries()[made];
}

} // namespace texlist_detail

namespace {

constexpr std::uint32_t kTexListTagGvmh = TexConvTag("GVMH");
constexpr std::uint32_t kTexListTagPvmh = TexConvTag("PVMH");
constexpr std::size_t kTexListChunkHead = 8;
// The 8-byte chunk head, then two 16-bit words: flags and texture count.
constexpr std::size_t kTexListArchiveHead = 12;

} // namespace

// ---- Texture memory ---------------------------------------------------------------------------

std::int32_t TexMemFindByGlobalIndex(std::int32_t globalIndex) {
    KwTexMemEntry* entry = kwFindTextureByGlobalIndex(globalIndex);
    return entry ? static_cast<std::int32_t>(entry - kwTextureMemEntries()) : -1;
}

// Both outputs are cleared first and filled only on success, so a caller never gets an entry
// without the surface it asked for. With a null `surface` the surface table is not searched. Since
// nothing is claimed, a second call before the claim finds the same slots.
std::int32_t TexMemAlloc(KwTexMemEntry** entry, KwTexSurface** surface) {
    if (entry) *entry = nullptr;
    if (surface) *surface = nullptr;
    KwTexMemEntry* freeEntry = kwFindFreeTextureMemEntry();
    if (!freeEntry) {
        kwTextureMemError = kKwTexErrorTablesFull;
        return -1;
    }
    const auto index = static_cast<std::int32_t>(freeEntry - kwTextureMemEntries());
    if (!surface) {
        if (entry) *entry = freeEntry;
        return index;
    }
    KwTexSurface* freeSurface = kwFindFreeTextureSurface();
    if (!freeSurface) {
        kwTextureMemError = kKwTexErrorTablesFull;
        return -1;
    }
    if (entry) *entry = freeEntry;
    *surface = freeSurface;
    return index;
}

std::int32_t TexMemNew(std::int32_t globalIndex) {
    KwTexMemEntry* entry = nullptr;
    KwTexSurface* surface = nullptr;
    const std::int32_t index = TexMemAlloc(&entry, &surface);
    // The claim comes before the link: an entry counts as free while it has no surface, so a
    // failed claim leaves it free.
    if (index < 0 || !kwClaimTextureSurface(surface, globalIndex)) return -1;
    entry->surface = surface;
    entry->referenceCount = 1;
    surface->referenceCount = 1;
    return index;
}

// ---- Console texture images -------------------------------------------------------------------

KwTexMemEntry* ConsoleTextureLoad(std::int32_t globalIndex, const std::uint8_t* image,
                                  std::size_t imageSize) {
    KwTexSurface description;
    description.globalIndex = globalIndex;
    TexConvTexels texels;
    // Parsing must come before the entry lookup, because a GBIX chunk in the image can replace the
    // global index given by the caller.
    const std::uint32_t tag = TextureChunkParse(description, texels, image, imageSize);

    KwTexMemEntry* entry = texlist_detail::EntryForGlobalIndex(description.globalIndex);
    if (!entry) return nullptr;
    KwTexSurface& surface = *entry->surface;
    // The description's first nine words; the use count stays as it was.
    const std::uint32_t uses = surface.referenceCount;
    // The assignment overwrites the whole record, including the use count saved above. The texture
    // pointer is then cleared, as the old engine texture is already gone. With any other tag
    // neither converter runs and the pointer stays null.
    surface = description;
    surface.texture = nullptr;
    surface.referenceCount = uses;
    if (tag == kTexChunkPvrt) PvrTextureConvert(surface, texels);
    else if (tag == kTexChunkGvrt) GvrTextureConvert(surface, texels);
    return entry;
}

// ---- Console texture archives -----------------------------------------------------------------

bool GvmHeaderDecode(const std::uint8_t* chunk, std::size_t chunkBytes, GvmHeader& header) {
    using namespace texlist_detail;
    if (!chunk || chunkBytes < kTexListArchiveHead) {
        Diagnostic("texture archive header cut short (%zu bytes)", chunk ? chunkBytes : std::size_t(0));
        return false;
    }
    header.flags = ReadBe16(chunk + 8);
    header.count = ReadBe16(chunk + 10);
    // The base 6 bytes include the closing global index word, whether or not flag bit 3 marks it
    // valid. Flags 0x000F give 6 + 28 + 2 + 2 = 38 bytes.
    header.entrySize = 6 + ((header.flags & 1) ? 28 : 0) + ((header.flags & 2) ? 2 : 0) +
                       ((header.flags & 4) ? 2 : 0);
    header.chunk = chunk;
    header.chunkBytes = chunkBytes;
    return true;
}

std::int32_t GvmEntryGlobalIndex(const GvmHeader& header, std::uint32_t i) {
    if (i >= header.count || !(header.flags & kGvmFlagGlobalIndices) || !header.chunk) return -1;
    // Entries start at byte 12 and the index is the last 4 bytes of each, hence 12 - 4 = 8. With
    // 38-byte entries, entry 0 covers bytes 12 to 49 and its index is at 8 + 38 = 46.
    const std::uint64_t at = 8 + std::uint64_t(i + 1) * header.entrySize;
    if (at + 4 > header.chunkBytes) return -1;
    return static_cast<std::int32_t>(ReadBe32(header.chunk + at));
}

int GvmArchiveLoad(KwTexList* list, std::uint32_t capacity, const std::uint8_t* image,
                   std::size_t imageSize) {
    using texlist_detail::Diagnostic;
    if (!list || !image) return -1;
    // A list without a texture array gets no room, so the capacity check below stops any write
    // through the null pointer.
    if (!list->textures) capacity = 0;
    GvmHeader header;
    bool haveHeader = false;
    // Without a header the list's own count says how many textures to expect.
    std::uint32_t expected = list->count;
    std::uint32_t number = 0;
    std::size_t offset = 0;
    TexConvChunkHead head;
    while (TexConvReadChunkHead(image, imageSize, offset, head)) {
        const std::uint8_t* chunk = image + offset;
        const std::size_t readable = kTexListChunkHead + head.available;
        if (head.tag == kTexListTagGvmh || head.tag == kTexListTagPvmh) {
            if (!GvmHeaderDecode(chunk, readable, header)) return 0;
            haveHeader = true;
            expected = header.count;
            if (expected > capacity)
                Diagnostic("texture archive holds %u textures; the list has room for %u", expected, capacity);
            // With 10 textures and room for 4, the count becomes 4, four are loaded, and the fifth
            // ends the load with 0.
            list->count = expected < capacity ? expected : capacity;
            // An empty archive must succeed here, since the test against `expected` below runs
            // only after a texture was loaded.
            if (expected == 0) return 1;
        } else if (head.tag == kTexChunkGvrt || head.tag == kTexChunkPvrt) {
            // Checked before the load, so a cut texture leaves its list entry untouched.
            if (head.available < head.length) {
                Diagnostic("texture archive: texture %u is cut short by the end of the image", number);
                return 0;
            }
            if (number >= capacity) {
                // An archive header has already said so.
                if (!haveHeader) Diagnostic("texture archive: no room for texture %u; the rest are not loaded", number);
                return 0;
            }
            // The image handed on starts at the texture chunk itself, so a GBIX chunk ahead of it
            // is not seen; the index comes from the archive header or is -1.
            const std::int32_t globalIndex = haveHeader ? GvmEntryGlobalIndex(header, number) : -1;
            list->textures[number].memEntry = ConsoleTextureLoad(globalIndex, chunk, readable);
            // Only texture chunks advance the number, which keeps header entry, texture and list
            // entry in step when other chunks lie between them.
            ++number;
            if (number == expected) return 1;
        }
        // Summed in 64 bits so that a huge length cannot wrap. Each step moves at least 8 bytes,
        // so the walk ends.
        const std::uint64_t next = std::uint64_t(offset) + kTexListChunkHead + head.length;
        if (next > imageSize) break;
        offset = static_cast<std::size_t>(next);
    }
    Diagnostic("texture archive of %zu bytes ends after %u of %u textures", imageSize, number, expected);
    return 0;
}
