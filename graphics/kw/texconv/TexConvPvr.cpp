// PVRT textures: twiddled, vector-quantised, palettised, bump and linear data
// into engine textures of 16-bit or 8-bit texels.
#include <cmath>
#include <cstring>

#include "graphics/kw/texconv/TexConv.h"
#include "graphics/kw/texconv/TexConvConverters.h"
#include "graphics/kw/texconv/TexConvInternal.h"

namespace {

using texconv_detail::IsPowerOfTwo;
using texconv_detail::LockFits;
using texconv_detail::SideOk;

// That is 256 entries of 8 bytes, one for each value an index byte can hold, so data with a full
// codebook needs no index check.
constexpr std::size_t kPvrVqCodebookBytes = 2048;

// Both sides must be powers of two, but they may differ: 64x32 passes. The converters for square
// data test that themselves or take a single side.
bool PvrTwiddledSizeOk(std::uint32_t width, std::uint32_t height) {
    return SideOk(width) && SideOk(height) && IsPowerOfTwo(width) && IsPowerOfTwo(height);
}

// Rows are stepped by the pitch of the lock, which may be larger than width * bpp. Nothing is
// checked here, so callers must have passed LockFits for the whole area first.
std::uint8_t* PvrTexelAt(const TexConvLock& level, std::uint32_t x, std::uint32_t y,
                         std::uint32_t bpp) {
    return level.data + std::size_t(y) * level.pitch + std::size_t(x) * bpp;
}

// Untwiddles width x height texels of bpp bytes from `source` (already checked).
void PvrUntwiddleInto(const TexConvLock& level, const std::uint8_t* source, std::uint32_t width,
                      std::uint32_t height, std::uint32_t bpp) {
    // The loop walks the destination in row order and looks up where each texel lies in the
    // source, so each destination texel is written once. Copying bytes keeps their order and puts
    // no alignment demand on the source.
    for (std::uint32_t y = 0; y < height; ++y)
        for (std::uint32_t x = 0; x < width; ++x)
            std::memcpy(PvrTexelAt(level, x, y, bpp),
                        source + TexConvTwiddledIndex(x, y, width, height) * bpp, bpp);
}

// Decodes width x height texels (sides at least 2) from a codebook and one
// index byte per 2x2 block, the blocks twiddled over the block grid.
void PvrVqInto(const TexConvLock& level, const std::uint8_t* codebook, const std::uint8_t* indices,
               std::uint32_t width, std::uint32_t height) {
    // An 8x8 texture has a 4x4 block grid and so 16 index bytes. A side of 1 would give no blocks
    // and write nothing, which is why PvrDecodeVqMip handles its 1x1 level separately.
    const std::uint32_t blocksX = width / 2, blocksY = height / 2;
    for (std::uint32_t j = 0; j < blocksY; ++j) {
        for (std::uint32_t i = 0; i < blocksX; ++i) {
            // An entry is four 16-bit texels, so index 3 starts at byte 24 of the codebook.
            const std::uint8_t* e =
                codebook + std::size_t(indices[TexConvTwiddledIndex(i, j, blocksX, blocksY)]) * 8;
            // The entry runs down the left column and then down the right one: top left, bottom
            // left, top right, bottom right. Exchanging the middle two would mirror every block
            // across its diagonal.
            std::memcpy(PvrTexelAt(level, 2 * i, 2 * j, 2), e + 0, 2);
            std::memcpy(PvrTexelAt(level, 2 * i, 2 * j + 1, 2), e + 2, 2);
            std::memcpy(PvrTexelAt(level, 2 * i + 1, 2 * j, 2), e + 4, 2);
            std::memcpy(PvrTexelAt(level, 2 * i + 1, 2 * j + 1, 2), e + 6, 2);
        }
    }
}

// Every index byte names one of the codebook's entries.
bool PvrIndicesInBook(const std::uint8_t* indices, std::size_t count, std::size_t codebookBytes) {
    // A 128-byte codebook has 16 entries, so index 15 passes and index 16 fails.
    const std::size_t entries = codebookBytes / 8;
    for (std::size_t i = 0; i < count; ++i)
        if (indices[i] >= entries) return false;
    return true;
}

// Both the total length and the offset of a level are summed from this function, so the two cannot
// disagree about where a level starts.
std::size_t PvrMipLevelBytes(std::uint32_t side, std::uint32_t bpp) {
    const std::size_t bytes = std::size_t(side) * side * bpp;
    return bytes < 1 ? 1 : bytes;
}

// One index byte covers 2x2 texels. For a side of 1 the division gives 0, yet that level has a
// byte of its own, so it is raised to 1: sides 1, 2, 4 and 8 take 1, 1, 4 and 16 bytes.
std::size_t PvrVqMipIndexBytes(std::uint32_t side) {
    const std::size_t bytes = std::size_t(side) * side / 4;
    return bytes < 1 ? 1 : bytes;
}

} // namespace

// ---- plain converters

std::size_t PvrCopyLinearNeed(std::uint32_t width, std::uint32_t height, std::uint32_t bpp) {
    // Zero stands for "cannot be converted" in all the Need functions, and both the converters and
    // the dispatcher refuse on it. A valid size never gives zero.
    if (!SideOk(width) || !SideOk(height) || bpp < 1 || bpp > 4) return 0;
    return std::size_t(width) * height * bpp;
}

// Like the other converters, this one checks size, source length and lock before the first write,
// so a false return leaves the level untouched.
bool PvrCopyLinear(const TexConvLock& level, TexConvTexels source, std::uint32_t width,
                   std::uint32_t height, std::uint32_t bpp) {
    const std::size_t need = PvrCopyLinearNeed(width, height, bpp);
    if (need == 0 || source.data == nullptr || source.size < need ||
        !LockFits(level, width, height, std::uint64_t(width) * bpp))
        return false;
    // Source rows lie packed with no padding, so they are stepped by this length while the
    // destination is stepped by its pitch. Only the texel bytes are copied and the padding stays
    // as it was.
    const std::size_t row = std::size_t(width) * bpp;
    for (std::uint32_t y = 0; y < height; ++y)
        std::memcpy(level.data + std::size_t(y) * level.pitch, source.data + y * row, row);
    return true;
}

// This is also the length that PvrConvertBump needs, with bpp fixed at 2.
std::size_t PvrUntwiddleNeed(std::uint32_t width, std::uint32_t height, std::uint32_t bpp) {
    if (!PvrTwiddledSizeOk(width, height) || bpp < 1 || bpp > 4) return 0;
    return std::size_t(width) * height * bpp;
}

bool PvrUntwiddle(const TexConvLock& level, TexConvTexels source, std::uint32_t width,
                  std::uint32_t height, std::uint32_t bpp) {
    const std::size_t need = PvrUntwiddleNeed(width, height, bpp);
    if (need == 0 || source.data == nullptr || source.size < need ||
        !LockFits(level, width, height, std::uint64_t(width) * bpp))
        return false;
    PvrUntwiddleInto(level, source.data, width, height, bpp);
    return true;
}

// Two texels share a byte, so 8x8 needs 32 bytes. Sides of 1 are refused because the loop below
// works in whole 2x2 blocks.
std::size_t PvrUntwiddle4BitNeed(std::uint32_t width, std::uint32_t height) {
    if (!PvrTwiddledSizeOk(width, height) || width < 2 || height < 2) return 0;
    return std::size_t(width) * height / 2;
}

// Each 4-bit value is widened to a byte of its own, 0 to 15, which is why the lock needs rows of
// `width` bytes although the source holds half as much.
bool PvrUntwiddle4Bit(const TexConvLock& level, TexConvTexels source, std::uint32_t width,
                      std::uint32_t height) {
    const std::size_t need = PvrUntwiddle4BitNeed(width, height);
    if (need == 0 || source.data == nullptr || source.size < need ||
        !LockFits(level, width, height, width))
        return false;
    for (std::uint32_t j = 0; j < height / 2; ++j) {
        for (std::uint32_t i = 0; i < width / 2; ++i) {
            // Four texels in twiddled order fill two neighbouring bytes, so halving the index of
            // the block's top left texel gives the byte offset: index 4 becomes byte 2. The first
            // byte holds the left column and the second the right one, with the upper texel in the
            // low four bits.
            const std::uint8_t* pair =
                source.data + TexConvTwiddledIndex(2 * i, 2 * j, width, height) / 2;
            *PvrTexelAt(level, 2 * i, 2 * j, 1) = pair[0] & 0x0F;
            *PvrTexelAt(level, 2 * i + 1, 2 * j, 1) = pair[1] & 0x0F;
            *PvrTexelAt(level, 2 * i, 2 * j + 1, 1) = pair[0] >> 4;
            *PvrTexelAt(level, 2 * i + 1, 2 * j + 1, 1) = pair[1] >> 4;
        }
    }
    return true;
}

std::size_t PvrDecodeVqNeed(std::uint32_t width, std::uint32_t height) {
    if (!PvrTwiddledSizeOk(width, height) || width < 2 || height < 2) return 0;
    // For 8x8 this is 2048 + 4 * 4 = 2064 bytes.
    return kPvrVqCodebookBytes + std::size_t(width / 2) * (height / 2);
}

// The highest index, 255, ends exactly at byte 2048 of the codebook, so unlike PvrDecodeSmallVq
// this needs no look at the indices.
bool PvrDecodeVq(const TexConvLock& level, TexConvTexels source, std::uint32_t width,
                 std::uint32_t height) {
    const std::size_t need = PvrDecodeVqNeed(width, height);
    if (need == 0 || source.data == nullptr || source.size < need ||
        !LockFits(level, width, height, std::uint64_t(width) * 2))
        return false;
    PvrVqInto(level, source.data, source.data + kPvrVqCodebookBytes, width, height);
    return true;
}

// The codebook shrinks with the texture: 16, 32 or 128 entries. The sizes differ from those in
// PvrVqMipCodebookBytes, where width 32 has 512 bytes, so the two tables must stay separate.
std::size_t PvrSmallVqCodebookBytes(std::uint32_t width) {
    switch (width) {
    case 16: return 128;
    case 32: return 256;
    case 64: return 1024;
    default: return 0;
    }
}

std::size_t PvrDecodeSmallVqNeed(std::uint32_t width, std::uint32_t height) {
    const std::size_t book = PvrSmallVqCodebookBytes(width);
    // Small codebooks exist for square textures of the listed widths. A 16x16 texture needs 128 +
    // 64 = 192 bytes.
    if (book == 0 || height != width) return 0;
    return book + std::size_t(width / 2) * (height / 2);
}

bool PvrDecodeSmallVq(const TexConvLock& level, TexConvTexels source, std::uint32_t width,
                      std::uint32_t height) {
    const std::size_t need = PvrDecodeSmallVqNeed(width, height);
    if (need == 0 || source.data == nullptr || source.size < need ||
        !LockFits(level, width, height, std::uint64_t(width) * 2))
        return false;
    const std::size_t book = PvrSmallVqCodebookBytes(width);
    // This has to precede the decoding. With a 16x16 texture an index of 40 would point at byte
    // 320, past the 192 bytes the length check has covered.
    if (!PvrIndicesInBook(source.data + book, need - book, book)) return false;
    PvrVqInto(level, source.data, source.data + book, width, height);
    return true;
}

// Each 16-bit source texel becomes a grey level computed from its second byte, taken as an angle.
// The first byte is not used.
bool PvrConvertBump(const TexConvLock& level, TexConvTexels source, std::uint32_t width,
                    std::uint32_t height) {
    const std::size_t need = PvrUntwiddleNeed(width, height, 2);
    if (need == 0 || source.data == nullptr || source.size < need ||
        !LockFits(level, width, height, std::uint64_t(width) * 2))
        return false;
    constexpr double kDegreesToRadians = 3.14159265358979323846 / 180.0;
    for (std::uint32_t y = 0; y < height; ++y) {
        for (std::uint32_t x = 0; x < width; ++x) {
            const std::uint8_t b = source.data[TexConvTwiddledIndex(x, y, width, height) * 2 + 1];
            // The byte range 0 to 255 is spread over a full turn, so 64 is about 90 degrees. The
            // result falls as the sine rises: byte 0 gives 7, byte 64 gives 0 and byte 191 gives
            // 14.
            const double s = std::sin(double(b) * 360.0 / 255.0 * kDegreesToRadians);
            int n = int((1.0 - s) * 7.5);
            // The value must fit four bits, because the multiplication below repeats it in all
            // four nibbles: 7 becomes 0x7777. A value above 15 would carry into the next nibble.
            n = n < 0 ? 0 : (n > 15 ? 15 : n);
            WriteLe16(PvrTexelAt(level, x, y, 2), std::uint16_t(n * 0x1111));
        }
    }
    return true;
}

// ---- mipmapped converters

std::size_t PvrUntwiddleMipNeed(std::uint32_t width, std::uint32_t bpp, std::uint32_t lead) {
    // `lead` counts the bytes in front of the smallest level. For width 8, 2 bytes per texel and a
    // lead of 2 the sum is 2 + 2 + 8 + 32 + 128 = 172.
    const std::uint32_t levels = PvrLevelCount(width);
    if (levels == 0 || bpp < 1 || bpp > 4) return 0;
    std::size_t total = lead;
    for (std::uint32_t k = 0; k < levels; ++k) total += PvrMipLevelBytes(1u << k, bpp);
    return total;
}

// Converts one level of the chain, where fromSmallest 0 is the 1x1 level. The source must hold the
// complete chain even when a small level is asked for.
bool PvrUntwiddleMip(const TexConvLock& level, TexConvTexels source, std::uint32_t width,
                     std::uint32_t bpp, std::uint32_t fromSmallest, std::uint32_t lead) {
    const std::size_t need = PvrUntwiddleMipNeed(width, bpp, lead);
    if (need == 0 || fromSmallest >= PvrLevelCount(width) || source.data == nullptr ||
        source.size < need)
        return false;
    const std::uint32_t side = 1u << fromSmallest;
    // The lock is measured against this level's own side, not against the full width.
    if (!LockFits(level, side, side, std::uint64_t(side) * bpp)) return false;
    // Levels are stored from the smallest up, so the offset is the lead plus all smaller levels.
    // With 2 bytes per texel and a lead of 2, the 8x8 level starts at 2 + 2 + 8 + 32 = 44.
    std::size_t offset = lead;
    for (std::uint32_t k = 0; k < fromSmallest; ++k) offset += PvrMipLevelBytes(1u << k, bpp);
    PvrUntwiddleInto(level, source.data + offset, side, side, bpp);
    return true;
}

// Gives 0 for a small codebook at any width but 16 and 32, which makes PvrDecodeVqMipNeed refuse
// the texture.
std::size_t PvrVqMipCodebookBytes(std::uint32_t width, bool small) {
    if (!small) return kPvrVqCodebookBytes;
    if (width == 16) return 128;
    if (width == 32) return 512;
    return 0;
}

std::size_t PvrDecodeVqMipNeed(std::uint32_t width, bool small) {
    const std::uint32_t levels = PvrLevelCount(width);
    const std::size_t book = PvrVqMipCodebookBytes(width, small);
    if (levels == 0 || book == 0) return 0;
    // One codebook serves all levels and comes first. A small 16x16 chain needs 128 + 1 + 1 + 4 +
    // 16 + 64 = 214 bytes.
    std::size_t total = book;
    for (std::uint32_t k = 0; k < levels; ++k) total += PvrVqMipIndexBytes(1u << k);
    return total;
}

bool PvrDecodeVqMip(const TexConvLock& level, TexConvTexels source, std::uint32_t width,
                    std::uint32_t fromSmallest, bool small) {
    const std::size_t need = PvrDecodeVqMipNeed(width, small);
    if (need == 0 || fromSmallest >= PvrLevelCount(width) || source.data == nullptr ||
        source.size < need)
        return false;
    const std::size_t book = PvrVqMipCodebookBytes(width, small);
    // The indices of the whole chain are checked, not just those of the wanted level, so one bad
    // index refuses all levels alike.
    if (small && !PvrIndicesInBook(source.data + book, need - book, book)) return false;
    const std::uint32_t side = 1u << fromSmallest;
    if (!LockFits(level, side, side, std::uint64_t(side) * 2)) return false;
    std::size_t offset = book;
    for (std::uint32_t k = 0; k < fromSmallest; ++k) offset += PvrVqMipIndexBytes(1u << k);
    // A 1x1 level has an index byte but no full block, so it takes a single texel of the entry,
    // the bottom right one at byte 6.
    if (side == 1) {
        const std::uint8_t* e = source.data + std::size_t(source.data[offset]) * 8;
        std::memcpy(level.data, e + 6, 2);
        return true;
    }
    PvrVqInto(level, source.data, source.data + offset, side, side);
    return true;
}

// ---- dispatch

namespace {

// `bpp` is the size of an engine texel, not of a stored one: 4-bit palette data is listed with 1
// because it is widened to bytes.
struct PvrTypeRow {
    std::uint32_t type;
    std::uint32_t format;  // 0: no engine format
    std::uint32_t bpp;
};

constexpr PvrTypeRow kPvrTypeRows[] = {
    {kPvrTypeArgb1555, kTexConvFormatA1R5G5B5, 2}, {kPvrTypeRgb565, kTexConvFormatR5G6B5, 2},
    {kPvrTypeArgb4444, kTexConvFormatA4R4G4B4, 2}, {kPvrTypeYuv422, 0, 0},
    {kPvrTypeBump, kTexConvFormatR5G6B5, 2},       {kPvrTypePal4, kTexConvFormatA8, 1},
    {kPvrTypePal8, kTexConvFormatA8, 1},
};

// The 2 and 6 in the mipmap names are the lead bytes that PvrNeedFor and PvrRunConv pass on.
enum class PvrConv {
    kNone, kLinear, kUntwiddle, kUntwiddle4, kVq, kSmallVq, kBump, kMip2, kMip6, kVqMip,
    kSmallVqMip,
};

// `bump` replaces `plain` when the texture type is the bump type. `mipmapped` counts even where
// there is no converter, since it still decides how many levels the device texture gets.
struct PvrCodeRow {
    std::uint32_t code;
    bool mipmapped;
    PvrConv plain;
    PvrConv bump;
};

// Stride data (0xB00) is stored as plain rows and twiddled rectangles (0xD00)
// as square twiddled blocks one after the other, so both have a converter.
constexpr PvrCodeRow kPvrCodeRows[] = {
    {0x100, false, PvrConv::kUntwiddle, PvrConv::kBump},
    {0x200, true, PvrConv::kMip2, PvrConv::kNone},
    {0x300, false, PvrConv::kVq, PvrConv::kNone},
    {0x400, true, PvrConv::kVqMip, PvrConv::kNone},
    {0x500, false, PvrConv::kUntwiddle4, PvrConv::kNone},
    {0x600, true, PvrConv::kNone, PvrConv::kNone},
    {0x700, false, PvrConv::kUntwiddle, PvrConv::kNone},
    {0x800, true, PvrConv::kMip2, PvrConv::kNone},
    {0x900, false, PvrConv::kLinear, PvrConv::kNone},
    {0xB00, false, PvrConv::kLinear, PvrConv::kNone},
    {0xD00, false, PvrConv::kUntwiddle, PvrConv::kNone},
    {0xE00, false, PvrConv::kNone, PvrConv::kNone},
    {0xF00, true, PvrConv::kNone, PvrConv::kNone},
    {0x1000, false, PvrConv::kSmallVq, PvrConv::kNone},
    {0x1100, true, PvrConv::kSmallVqMip, PvrConv::kNone},
    {0x1200, true, PvrConv::kMip6, PvrConv::kNone},
};

// Must name the same Need function and lead as the converter PvrRunConv picks, or the dispatcher
// would accept data the converter then refuses. The mipmap rows test for a square here because
// their functions take just one side.
std::size_t PvrNeedFor(PvrConv conv, std::uint32_t w, std::uint32_t h, std::uint32_t bpp) {
    switch (conv) {
    case PvrConv::kNone: return 0;
    case PvrConv::kLinear: return PvrCopyLinearNeed(w, h, bpp);
    case PvrConv::kUntwiddle: return PvrUntwiddleNeed(w, h, bpp);
    case PvrConv::kUntwiddle4: return PvrUntwiddle4BitNeed(w, h);
    case PvrConv::kVq: return PvrDecodeVqNeed(w, h);
    case PvrConv::kSmallVq: return PvrDecodeSmallVqNeed(w, h);
    case PvrConv::kBump: return PvrUntwiddleNeed(w, h, 2);
    case PvrConv::kMip2: return w == h ? PvrUntwiddleMipNeed(w, bpp, 2) : 0;
    case PvrConv::kMip6: return w == h ? PvrUntwiddleMipNeed(w, bpp, 6) : 0;
    case PvrConv::kVqMip: return w == h ? PvrDecodeVqMipNeed(w, false) : 0;
    case PvrConv::kSmallVqMip: return w == h ? PvrDecodeVqMipNeed(w, true) : 0;
    }
    return 0;
}

// Content checks beyond the length: small codebooks must cover every index.
bool PvrContentOk(PvrConv conv, TexConvTexels texels, std::uint32_t w, std::size_t need) {
    // The small converters make this check too. Doing it here as well lets the dispatcher refuse
    // the data before it creates a texture.
    if (conv == PvrConv::kSmallVq) {
        const std::size_t book = PvrSmallVqCodebookBytes(w);
        return PvrIndicesInBook(texels.data + book, need - book, book);
    }
    if (conv == PvrConv::kSmallVqMip) {
        const std::size_t book = PvrVqMipCodebookBytes(w, true);
        return PvrIndicesInBook(texels.data + book, need - book, book);
    }
    return true;
}

// The plain converters ignore fromSmallest, and the mipmap ones take `w` as both sides.
bool PvrRunConv(PvrConv conv, const TexConvLock& level, TexConvTexels texels, std::uint32_t w,
                std::uint32_t h, std::uint32_t bpp, std::uint32_t fromSmallest) {
    switch (conv) {
    case PvrConv::kNone: return false;
    case PvrConv::kLinear: return PvrCopyLinear(level, texels, w, h, bpp);
    case PvrConv::kUntwiddle: return PvrUntwiddle(level, texels, w, h, bpp);
    case PvrConv::kUntwiddle4: return PvrUntwiddle4Bit(level, texels, w, h);
    case PvrConv::kVq: return PvrDecodeVq(level, texels, w, h);
    case PvrConv::kSmallVq: return PvrDecodeSmallVq(level, texels, w, h);
    case PvrConv::kBump: return PvrConvertBump(level, texels, w, h);
    case PvrConv::kMip2: return PvrUntwiddleMip(level, texels, w, bpp, fromSmallest, 2);
    case PvrConv::kMip6: return PvrUntwiddleMip(level, texels, w, bpp, fromSmallest, 6);
    case PvrConv::kVqMip: return PvrDecodeVqMip(level, texels, w, fromSmallest, false);
    case PvrConv::kSmallVqMip: return PvrDecodeVqMip(level, texels, w, fromSmallest, true);
    }
    return false;
}

} // namespace

// Uses the current target. Without one it fails before the surface is changed.
TexConvResult PvrTextureConvert(KwTexSurface& surface, TexConvTexels texels) {
    TexConvTarget* target = TexConvGetTarget();
    if (target == nullptr) {
        texconv_detail::Diagnostic("PVRT texture %d: no render target set; no texture",
                                   surface.globalIndex);
        return TexConvResult::kDeviceFailed;
    }
    return PvrTextureConvert(surface, texels, *target);
}

// All checks on type, size, length and content come before the first change to the surface, so
// refused data leaves it as it was. After that the texture is found or made and its levels are
// filled one by one.
TexConvResult PvrTextureConvert(KwTexSurface& surface, TexConvTexels texels,
                                TexConvTarget& target) {
    using texconv_detail::Diagnostic;
    const std::int32_t gi = surface.globalIndex;
    const PvrTypeRow* type = nullptr;
    for (const PvrTypeRow& row : kPvrTypeRows)
        if (row.type == surface.textureType) type = &row;
    if (type == nullptr) {
        Diagnostic("PVRT texture %d: unknown texture type 0x%08X; no texture", gi,
                   surface.textureType);
        return TexConvResult::kNoTexture;
    }
    if (type->format == 0) return TexConvResult::kNoTexture;  // YUV422 is not converted

    // Takes the top byte of a 32-bit word and leaves it in bits 8 to 15, the form used in
    // kPvrCodeRows: 0x12000000 becomes 0x1200.
    const std::uint32_t code = (surface.formatWord >> 16) & 0xFF00;
    const PvrCodeRow* codeRow = nullptr;
    for (const PvrCodeRow& row : kPvrCodeRows)
        if (row.code == code) codeRow = &row;
    // A code that is not in the table is treated like one without a converter: one level, no data
    // check, and kUnwritten at the end.
    const bool mipmapped = codeRow != nullptr && codeRow->mipmapped;
    const PvrConv conv = codeRow == nullptr                     ? PvrConv::kNone
                         : surface.textureType == kPvrTypeBump ? codeRow->bump
                                                                : codeRow->plain;

    const std::uint32_t w = surface.width, h = surface.height, bpp = type->bpp;
    if (!SideOk(w) || !SideOk(h)) {
        Diagnostic("PVRT texture %d: size %ux%u is out of range; no texture", gi, w, h);
        return TexConvResult::kRefused;
    }
    std::uint32_t levels = 1;
    if (mipmapped) {
        levels = PvrLevelCount(w);
        if (levels == 0 || h != w) {
            Diagnostic("PVRT texture %d: mipmapped size %ux%u is not a square power of two up "
                       "to 1024; no texture", gi, w, h);
            return TexConvResult::kRefused;
        }
    }
    // Without a converter the texels are never read, so neither their length nor their content
    // matters.
    if (conv != PvrConv::kNone) {
        const std::size_t need = PvrNeedFor(conv, w, h, bpp);
        if (need == 0) {
            Diagnostic("PVRT texture %d: data format 0x%X cannot hold a %ux%u texture; no "
                       "texture", gi, code, w, h);
            return TexConvResult::kRefused;
        }
        if (texels.data == nullptr || texels.size < need) {
            Diagnostic("PVRT texture %d: %ux%u data format 0x%X needs %zu bytes, the data holds "
                       "%zu; no texture", gi, w, h, code, need, texels.size);
            return TexConvResult::kRefused;
        }
        // Needs the length check before it, because it reads index bytes right up to `need`.
        if (!PvrContentOk(conv, texels, w, need)) {
            Diagnostic("PVRT texture %d: an index lies outside the codebook; no texture", gi);
            return TexConvResult::kRefused;
        }
    }

    Runix::RenderCore::Texture* texture =
        surface.texture != nullptr ? surface.texture : target.NewTexture();
    surface.texture = texture;
    // Counts the top level alone, at the engine's texel size; smaller levels are not added.
    surface.memorySize = w * h * bpp;
    if (texture == nullptr) return TexConvResult::kDeviceFailed;
    // A texture that already has its device side is filled as it stands. LockFits in the
    // converters refuses it if its levels are too small.
    if (!target.HasDeviceTexture(texture) &&
        !target.CreateDeviceTexture(texture, type->format, w, h, levels))
        return TexConvResult::kDeviceFailed;
    if (conv == PvrConv::kNone) return TexConvResult::kUnwritten;

    bool written = true;
    for (std::uint32_t level = 0; level < levels; ++level) {
        TexConvLock lock;
        if (!target.LockLevel(texture, level, lock)) {
            written = false;
            break;
        }
        // The device counts levels from the largest and the converters from the smallest. With
        // four levels, device level 0 is therefore number 3 from the smallest.
        const bool ok = PvrRunConv(conv, lock, texels, w, h, bpp, levels - 1 - level);
        // Unlocked before the result is tested, so a failed conversion does not leave the level
        // locked.
        target.UnlockLevel(texture);
        if (!ok) {
            written = false;
            break;
        }
    }
    // Levels written before the failure keep their texels, and the surface keeps the texture.
    if (!written) {
        Diagnostic("PVRT texture %d: the device texture could not take the %ux%u texels", gi, w,
                   h);
        return TexConvResult::kDeviceFailed;
    }
    return TexConvResult::kConverted;
}
