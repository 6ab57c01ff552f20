/*
 * Gives the converters a TexConvTarget whose textures live in ordinary vectors, so a test can read
 * back what was written. A texture is first made empty, then given a format and levels, and only
 * then can a level be locked and written through the returned pointer and pitch. The free
 * functions read texels and row padding from those levels, and one helper takes a whole image
 * through parsing and the matching converter.
 */
#pragma once
// A render target of plain memory for the converter tests. Every level is
// filled with kTexConvFill on creation and each row has kTexConvPad spare
// bytes after its texels, so tests see both unwritten texels and writes past
// a row's end.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "graphics/kw/texconv/TexConv.h"

namespace texconvtest {

inline constexpr std::uint8_t kTexConvFill = 0xCD;
inline constexpr std::uint32_t kTexConvPad = 8;

struct MemLevel {
    std::uint32_t width = 0, height = 0;  // texels
    std::uint32_t rowBytes = 0, rows = 0, pitch = 0;
    std::vector<std::uint8_t> bytes;
};

// levels stays empty until CreateDeviceTexture succeeds. levelsAsked keeps the request as made, so
// a 0 can still be seen there when levels holds a full chain.
struct MemTexture {
    std::uint32_t format = 0, width = 0, height = 0, levelsAsked = 0;
    bool hasDevice = false, locked = false, mipsGenerated = false;
    int lockCount = 0;
    std::vector<MemLevel> levels;
};

// Zero marks a format this target does not know, and CreateDeviceTexture refuses it. Format 14 is
// stored as 4x4 blocks of 8 bytes, which comes to 4 bits a texel.
inline std::uint32_t MemBitsPerTexel(std::uint32_t format) {
    switch (format) {
    case 2: case 3: return 32;
    case 4: case 5: case 6: case 7: return 16;
    case 8: case 13: return 8;
    case 14: return 4;
    default: return 0;
    }
}

class MemoryTarget : public TexConvTarget {
public:
    // Held by pointer so that a handle already given out stays valid when the vector grows. The
    // textures die with the target.
    std::vector<std::unique_ptr<MemTexture>> textures;
    bool failCreate = false;

    // Undoes the cast in NewTexture, so the handle must come from there; it never points at a real
    // Texture.
    static MemTexture& Of(Runix::RenderCore::Texture* t) {
        return *reinterpret_cast<MemTexture*>(t);
    }

    Runix::RenderCore::Texture* NewTexture() override {
        textures.push_back(std::make_unique<MemTexture>());
        return reinterpret_cast<Runix::RenderCore::Texture*>(textures.back().get());
    }
    bool HasDeviceTexture(Runix::RenderCore::Texture* t) override { return Of(t).hasDevice; }
    bool CreateDeviceTexture(Runix::RenderCore::Texture* t, std::uint32_t format,
                             std::uint32_t width, std::uint32_t height,
                             std::uint32_t levels) override {
        if (failCreate || MemBitsPerTexel(format) == 0) return false;
        MemTexture& tex = Of(t);
        tex.format = format;
        tex.width = width;
        tex.height = height;
        tex.levelsAsked = levels;
        std::uint32_t count = levels;
        // Zero asks for the full chain, down to the level where both sides are 1: 8x8 gives 4
        // levels, 3x1 gives 2.
        if (count == 0) {
            count = 1;
            while ((width >> count) > 0 || (height >> count) > 0) ++count;
        }
        const bool blocks = format == 14;
        for (std::uint32_t l = 0; l < count; ++l) {
            MemLevel level;
            level.width = std::max(1u, width >> l);
            level.height = std::max(1u, height >> l);
            if (blocks) {
                // Partial blocks count as whole ones: a width of 5 gives (5 + 3) / 4 * 8 = 16
                // bytes.
                level.rowBytes = (level.width + 3) / 4 * 8;
                level.rows = (level.height + 3) / 4;
            } else {
                level.rowBytes = level.width * MemBitsPerTexel(format) / 8;
                level.rows = level.height;
            }
            level.pitch = level.rowBytes + kTexConvPad;
            level.bytes.assign(std::size_t(level.pitch) * level.rows, kTexConvFill);
            tex.levels.push_back(std::move(level));
        }
        tex.hasDevice = true;
        return true;
    }
    bool LockLevel(Runix::RenderCore::Texture* t, std::uint32_t level,
                   TexConvLock& lock) override {
        MemTexture& tex = Of(t);
        // One flag covers the whole texture, so a level must be unlocked before any other level
        // can be locked.
        if (tex.locked || level >= tex.levels.size()) return false;
        MemLevel& l = tex.levels[level];
        lock.data = l.bytes.data();
        lock.pitch = l.pitch;
        lock.width = l.width;
        lock.height = l.height;
        tex.locked = true;
        ++tex.lockCount;
        return true;
    }
    void UnlockLevel(Runix::RenderCore::Texture* t) override { Of(t).locked = false; }
    void GenerateMipLevels(Runix::RenderCore::Texture* t) override { Of(t).mipsGenerated = true; }
};

// Texels of a level, little-endian as the device formats hold them.
inline std::uint32_t TexelAt(const MemLevel& level, std::uint32_t bytesPerTexel, std::uint32_t x,
                             std::uint32_t y) {
    // Steps by pitch, not by width, to get past the spare bytes. Stored bytes 0x34 0x12 read as
    // 0x1234.
    const std::uint8_t* p = level.bytes.data() + std::size_t(y) * level.pitch + x * bytesPerTexel;
    std::uint32_t v = 0;
    for (std::uint32_t i = 0; i < bytesPerTexel; ++i) v |= std::uint32_t(p[i]) << (8 * i);
    return v;
}

// The spare bytes after every row still hold the fill.
inline bool PaddingIntact(const MemTexture& tex) {
    for (const MemLevel& l : tex.levels)
        for (std::uint32_t r = 0; r < l.rows; ++r)
            for (std::uint32_t i = l.rowBytes; i < l.pitch; ++i)
                if (l.bytes[std::size_t(r) * l.pitch + i] != kTexConvFill) return false;
    return true;
}

} // namespace texconvtest

namespace texconvtest {

inline TexConvTexels Span(const std::string& bytes) {
    return {reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()};
}

// Parses a texture image and converts it as the texture-list loader does.
inline TexConvResult ConvertImage(const std::string& image, MemoryTarget& target,
                                  KwTexSurface& surface) {
    TexConvTexels texels;
    const std::uint32_t tag = TextureChunkParse(
        surface, texels, reinterpret_cast<const std::uint8_t*>(image.data()), image.size());
    // The tag from the parser picks the converter; with any other tag the target is not touched.
    if (tag == kTexChunkPvrt) return PvrTextureConvert(surface, texels, target);
    if (tag == kTexChunkGvrt) return GvrTextureConvert(surface, texels, target);
    return TexConvResult::kNoTexture;
}

} // namespace texconvtest
