// STAND-INS: see TexSeams.h.
#include "src/texture/TexSeams.h"

#include <cstring>

namespace rtseam {

namespace {
// Placeholder textures handed out by the stand-in archive loader (one per index).
unsigned char SeamPlaceholderTextures[512];

// The top byte is widened to unsigned before its shift, since a value of 0x80 or more would
// otherwise reach the sign bit of an int.
std::uint32_t SeamReadLE32(const std::uint8_t* p) {
    return p[0] | (p[1] << 8) | (p[2] << 16) | (std::uint32_t{p[3]} << 24);
}
std::uint16_t SeamReadBE16(const std::uint8_t* p) { return static_cast<std::uint16_t>((p[0] << 8) | p[1]); }
} // namespace

bool TexArchivePackLoad(const char*, TexList*) { return false; }

// The header length is little-endian while flags and count are big-endian. The incoming count is
// overwritten, so the list must already have room for the loaded entries, at most 512.
void GvmArchiveLoad(TexList* list, const std::uint8_t* image, std::size_t size) {
    if (!list) return;
    list->count = 0;
    if (!image || size < 12 || std::memcmp(image, "GVMH", 4) != 0) return;
    const std::uint32_t headerLength = SeamReadLE32(image + 4);
    const std::uint16_t flags = SeamReadBE16(image + 8);
    const std::uint16_t count = SeamReadBE16(image + 10);
    // The flags decide the entry size: flags 7 give 6 + 28 + 2 + 2 = 38 bytes, flags 0 give 6.
    const std::size_t entrySize = 6 + ((flags & 1) ? 28 : 0) + ((flags & 2) ? 2 : 0) + ((flags & 4) ? 2 : 0);
    const std::size_t end = headerLength + 8 < size ? headerLength + 8 : size;
    std::uint32_t loaded = 0;
    for (std::uint32_t i = 0; i < count && i < 512; ++i) {
        const std::size_t at = 12 + i * entrySize;
        // An entry cut off by the end of the header or image stops the loop, and only complete
        // entries are counted.
        if (at + entrySize > end) break;
        TexName& entry = list->textures[i];
        if ((flags & 1) && entry.name) {
            char* name = const_cast<char*>(entry.name);
            // The name starts after the entry's first two bytes. Its buffer must hold 28 bytes: 27
            // copied and a terminator.
            std::memcpy(name, image + at + 2, 27);
            name[27] = 0;
        }
        entry.attributes = 0;
        entry.texture = &SeamPlaceholderTextures[i];
        ++loaded;
    }
    list->count = loaded;
}

void TexListLoadByNames(TexList*) {}

void ReleaseTextureList(TexList* list) {
    if (!list) return;
    for (std::uint32_t i = 0; i < list->count; ++i) list->textures[i].texture = nullptr;
}

} // namespace rtseam
