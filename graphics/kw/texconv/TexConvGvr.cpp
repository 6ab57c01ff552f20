// GVRT textures: compressed, RGB5A3, 32-bit and 4-bit tiles into engine
// textures (DXT1, A8R8G8B8, A8).
#include <cstring>

#include "graphics/kw/texconv/TexConv.h"
#include "graphics/kw/texconv/TexConvConverters.h"
#include "graphics/kw/texconv/TexConvInternal.h"

namespace {

using texconv_detail::LockFits;
using texconv_detail::SideOk;

// Turns tiled GVRT texels into the rows or blocks of an engine texture. GvrTextureConvert looks up
// the texture type, checks sides and source length, makes or reuses the texture, locks level 0 and
// lets GvrRunConv pick the converter; unlocking and the optional mip chain follow. The tiled
// converters read the source strictly in order, whole tiles at a time, and drop texels outside the
// picture. This helper rounds up for them, so a side of 12 takes two tiles of 8, and the Need
// functions count that padding too.
std::uint32_t GvrTiles(std::uint32_t side, std::uint32_t tile) { return (side + tile - 1) / tile; }

// Reverses the four 2-bit fields of an index byte.
std::uint8_t GvrReverseFields(std::uint8_t b) {
    // DXT1 keeps the leftmost texel in the lowest two bits, the source in the highest. For example
    // 0x1B (fields 0, 1, 2, 3) becomes 0xE4 (3, 2, 1, 0).
    return std::uint8_t((b & 0x03) << 6 | (b & 0x0C) << 2 | (b & 0x30) >> 2 | (b & 0xC0) >> 6);
}

} // namespace

std::size_t GvrConvertCompressedNeed(std::uint32_t width, std::uint32_t height) {
    if (!SideOk(width) || !SideOk(height)) return 0;
    // Counts whole tiles: 12 x 12 needs 2 x 2 x 32 = 128 bytes, although only 3 x 3 blocks (72
    // bytes) are written.
    return std::size_t(GvrTiles(width, 8)) * GvrTiles(height, 8) * 32;
}

bool GvrConvertCompressed(const TexConvLock& level, TexConvTexels source, std::uint32_t width,
                          std::uint32_t height) {
    const std::size_t need = GvrConvertCompressedNeed(width, height);
    const std::uint32_t blocksX = GvrTiles(width, 4), blocksY = GvrTiles(height, 4);
    if (need == 0 || source.data == nullptr || source.size < need ||
        !LockFits(level, width, height, std::uint64_t(blocksX) * 8))
        return false;
    const std::uint8_t* in = source.data;
    for (std::uint32_t ty = 0; ty < GvrTiles(height, 8); ++ty) {
        for (std::uint32_t tx = 0; tx < GvrTiles(width, 8); ++tx) {
            for (std::uint32_t sub = 0; sub < 4; ++sub, in += 8) {
                const std::uint32_t bx = tx * 2 + (sub & 1), by = ty * 2 + (sub >> 1);
                // The loop header still advances the source by 8 bytes, so skipping a block keeps
                // the later ones in step. At width 12, blocksX is 3 and the second tile's
                // right-hand blocks (bx 3) are dropped.
                if (bx >= blocksX || by >= blocksY) continue;  // padding of an edge tile
                std::uint8_t* out = level.data + std::size_t(by) * level.pitch + bx * 8;
                // Only the bytes within each colour are swapped. The two colours keep their order,
                // since DXT1 compares them to choose between four colours and three plus
                // transparent.
                out[0] = in[1];
                out[1] = in[0];
                out[2] = in[3];
                out[3] = in[2];
                for (int i = 4; i < 8; ++i) out[i] = GvrReverseFields(in[i]);
            }
        }
    }
    return true;
}

std::uint32_t GvrRgb5a3ToArgb(std::uint16_t v) {
    std::uint32_t a, r, g, b;
    // The top bit selects the layout: set means opaque with 5-bit colours, clear means 3-bit alpha
    // with 4-bit colours. 0xC000 has red 16, giving 131 and 0xFF830000; 0x7F00 has alpha 7 and red
    // 15, giving 0xFFFF0000.
    if (v & 0x8000) {
        a = 255;
        r = ((v >> 10) & 31) * 255 / 31;
        g = ((v >> 5) & 31) * 255 / 31;
        b = (v & 31) * 255 / 31;
    } else {
        a = ((v >> 12) & 7) * 255 / 7;
        r = ((v >> 8) & 15) * 255 / 15;
        g = ((v >> 4) & 15) * 255 / 15;
        b = (v & 15) * 255 / 15;
    }
    return a << 24 | r << 16 | g << 8 | b;
}

std::size_t GvrConvertRgb5a3Need(std::uint32_t width, std::uint32_t height) {
    if (!SideOk(width) || !SideOk(height)) return 0;
    // A tile is 16 texels of 2 bytes, so 5 x 4 texels need two tiles, 64 bytes.
    return std::size_t(GvrTiles(width, 4)) * GvrTiles(height, 4) * 32;
}

bool GvrConvertRgb5a3(const TexConvLock& level, TexConvTexels source, std::uint32_t width,
                      std::uint32_t height) {
    const std::size_t need = GvrConvertRgb5a3Need(width, height);
    if (need == 0 || source.data == nullptr || source.size < need ||
        !LockFits(level, width, height, std::uint64_t(width) * 4))
        return false;
    const std::uint8_t* in = source.data;
    for (std::uint32_t ty = 0; ty < GvrTiles(height, 4); ++ty) {
        for (std::uint32_t tx = 0; tx < GvrTiles(width, 4); ++tx) {
            for (std::uint32_t row = 0; row < 4; ++row) {
                for (std::uint32_t col = 0; col < 4; ++col, in += 2) {
                    const std::uint32_t x = tx * 4 + col, y = ty * 4 + row;
                    // Padding texels are still consumed, by the step of 2 in the loop header.
                    if (x >= width || y >= height) continue;
                    WriteLe32(level.data + std::size_t(y) * level.pitch + x * 4,
                                              GvrRgb5a3ToArgb(ReadBe16(in)));
                }
            }
        }
    }
    return true;
}

std::size_t GvrCopyRowsNeed(std::uint32_t width, std::uint32_t height) {
    if (!SideOk(width) || !SideOk(height)) return 0;
    return std::size_t(width) * height * 4;
}

bool GvrCopyRows(const TexConvLock& level, TexConvTexels source, std::uint32_t width,
                 std::uint32_t height) {
    const std::size_t need = GvrCopyRowsNeed(width, height);
    if (need == 0 || source.data == nullptr || source.size < need ||
        !LockFits(level, width, height, std::uint64_t(width) * 4))
        return false;
    const std::size_t row = std::size_t(width) * 4;
    for (std::uint32_t y = 0; y < height; ++y)
        std::memcpy(level.data + std::size_t(y) * level.pitch, source.data + y * row, row);
    return true;
}

std::size_t GvrConvert4BitNeed(std::uint32_t width, std::uint32_t height) {
    if (!SideOk(width) || !SideOk(height)) return 0;
    return std::size_t(GvrTiles(width, 8)) * GvrTiles(height, 8) * 32;
}

bool GvrConvert4Bit(const TexConvLock& level, TexConvTexels source, std::uint32_t width,
                    std::uint32_t height) {
    const std::size_t need = GvrConvert4BitNeed(width, height);
    if (need == 0 || source.data == nullptr || source.size < need ||
        !LockFits(level, width, height, width))
        return false;
    const std::uint8_t* in = source.data;
    for (std::uint32_t ty = 0; ty < GvrTiles(height, 8); ++ty) {
        for (std::uint32_t tx = 0; tx < GvrTiles(width, 8); ++tx) {
            for (std::uint32_t row = 0; row < 8; ++row) {
                for (std::uint32_t col = 0; col < 8; col += 2, ++in) {
                    const std::uint32_t x = tx * 8 + col, y = ty * 8 + row;
                    // Rows below the picture still use up their four source bytes through the loop
                    // header.
                    if (y >= height) continue;
                    std::uint8_t* out = level.data + std::size_t(y) * level.pitch;
                    // The two nibbles are tested separately because an odd width ends in mid-byte:
                    // at width 5, the byte for x 4 writes its high nibble only. Byte 0x8F gives
                    // 136 and 255.
                    if (x < width) out[x] = std::uint8_t((*in >> 4) * 255 / 15);
                    if (x + 1 < width) out[x + 1] = std::uint8_t((*in & 0x0F) * 255 / 15);
                }
            }
        }
    }
    return true;
}

namespace {

// The size is held in half bytes per texel because DXT1 takes half a byte: 64 x 64 gives 2048
// bytes for DXT1, 16384 for A8R8G8B8 and 4096 for A8.
struct GvrTypeRow {
    std::uint32_t type;
    std::uint32_t format;
    std::uint32_t sizeNumerator;  // memory size = width x height x numerator / 2
};

// A new type also needs a case in GvrRunConv and in GvrTexelBytes. Without the latter its need
// would be 0 and the length check would pass any non-null data.
constexpr GvrTypeRow kGvrTypeRows[] = {
    {kGvrFormatCmpr, kTexConvFormatDxt1, 1},
    {kGvrFormatRgb5a3, kTexConvFormatA8R8G8B8, 8},
    {kGvrFormatArgb8, kTexConvFormatA8R8G8B8, 8},
    {kGvrFormatI4, kTexConvFormatA8, 2},
};

const GvrTypeRow* GvrFindType(std::uint32_t type) {
    for (const GvrTypeRow& row : kGvrTypeRows)
        if (row.type == type) return &row;
    return nullptr;
}

bool GvrRunConv(std::uint32_t type, const TexConvLock& level, TexConvTexels texels,
                std::uint32_t w, std::uint32_t h) {
    switch (type) {
    case kGvrFormatCmpr: return GvrConvertCompressed(level, texels, w, h);
    case kGvrFormatRgb5a3: return GvrConvertRgb5a3(level, texels, w, h);
    case kGvrFormatArgb8: return GvrCopyRows(level, texels, w, h);
    case kGvrFormatI4: return GvrConvert4Bit(level, texels, w, h);
    default: return false;
    }
}

} // namespace

std::size_t GvrTexelBytes(std::uint32_t textureType, std::uint32_t width, std::uint32_t height) {
    switch (textureType) {
    case kGvrFormatCmpr: return GvrConvertCompressedNeed(width, height);
    case kGvrFormatRgb5a3: return GvrConvertRgb5a3Need(width, height);
    case kGvrFormatArgb8: return GvrCopyRowsNeed(width, height);
    case kGvrFormatI4: return GvrConvert4BitNeed(width, height);
    // Zero also stands for a refused side, so callers cannot tell the two cases apart by the
    // result.
    default: return 0;
    }
}

TexConvResult GvrTextureConvert(KwTexSurface& surface, TexConvTexels texels) {
    TexConvTarget* target = TexConvGetTarget();
    if (target == nullptr) {
        texconv_detail::Diagnostic("GVRT texture %d: no render target set; no texture",
                                   surface.globalIndex);
        return TexConvResult::kDeviceFailed;
    }
    return GvrTextureConvert(surface, texels, *target);
}

TexConvResult GvrTextureConvert(KwTexSurface& surface, TexConvTexels texels,
                                TexConvTarget& target) {
    using texconv_detail::Diagnostic;
    const std::int32_t gi = surface.globalIndex;
    // The texture type decides: a chunk of data format 6 has type 0 and no texture.
    const GvrTypeRow* type = GvrFindType(surface.textureType);
    if (type == nullptr) return TexConvResult::kNoTexture;
    const std::uint32_t w = surface.width, h = surface.height;
    if (!SideOk(w) || !SideOk(h)) {
        Diagnostic("GVRT texture %d: size %ux%u is out of range; no texture", gi, w, h);
        return TexConvResult::kRefused;
    }
    // Source bytes with tile padding, which can differ from memorySize: a compressed 12 x 12
    // texture needs 128 here but records 72.
    const std::size_t need = GvrTexelBytes(type->type, w, h);
    if (texels.data == nullptr || texels.size < need) {
        Diagnostic("GVRT texture %d: %ux%u data format %u needs %zu bytes, the data holds %zu; "
                   "no texture", gi, w, h, type->type, need, texels.size);
        return TexConvResult::kRefused;
    }

    const bool mipChain = (surface.flags & 0x80000000u) != 0;
    Runix::RenderCore::Texture* texture =
        surface.texture != nullptr ? surface.texture : target.NewTexture();
    // Stored before the steps that can fail, so after a later failure the record still holds the
    // texture object, and a repeated call reuses it.
    surface.texture = texture;
    surface.memorySize = std::uint32_t(std::uint64_t(w) * h * type->sizeNumerator / 2);
    if (texture == nullptr) return TexConvResult::kDeviceFailed;
    // A device texture that already exists is kept as it is; the converter's own check of the
    // locked level rejects one that cannot hold the texels.
    if (!target.HasDeviceTexture(texture) &&
        !target.CreateDeviceTexture(texture, type->format, w, h, mipChain ? 0 : 1))
        return TexConvResult::kDeviceFailed;

    TexConvLock lock;
    if (!target.LockLevel(texture, 0, lock)) {
        Diagnostic("GVRT texture %d: level 0 could not be locked", gi);
        return TexConvResult::kDeviceFailed;
    }
    const bool ok = GvrRunConv(type->type, lock, texels, w, h);
    // Unlocks before the result is examined, so a failed conversion does not leave the level
    // locked, and the mip chain is built from an unlocked level 0.
    target.UnlockLevel(texture);
    if (!ok) {
        Diagnostic("GVRT texture %d: the device texture could not take the %ux%u texels", gi, w,
                   h);
        return TexConvResult::kDeviceFailed;
    }
    // The source supplies level 0 only. GvrHeaderRead sets bit 31 for both of its flag values, so
    // textures read from chunks take this path.
    if (mipChain) target.GenerateMipLevels(texture);
    return TexConvResult::kConverted;
}
