#pragma once
// Console texture data ("GBIX", "PVRT" and "GVRT" chunks) turned into engine
// textures. What other subsystems may call:
//
//   KwTexSurface.h       KwTexSurface, the per-texture surface record
//   TexConvTarget        what the converters need of the render core (create a
//                        texture, lock a level, unlock, generate mip levels);
//                        the process-wide one is set with TexConvSetTarget
//   TexConvReadChunkHead one chunk head, bounds-checked
//   TextureChunkParse    walks a texture image: GBIX, then PVRT or GVRT; fills
//                        a surface description and the texel span
//   PvrHeaderRead, GvrHeaderRead   one texture chunk into a description
//   PvrTextureConvert, GvrTextureConvert   make the engine texture of a filled
//                        surface from its texel data
//   GvrTexelBytes        texel bytes a GVRT texture type needs (for textures
//                        held in memory, whose size no chunk gives)
//
// Every size is checked against the data before a texture is made: bad data
// gives one diagnostic on the log and no texture.
#include <cstddef>
#include <cstdint>

#include "graphics/kw/texconv/KwTexSurface.h"

// Engine pixel formats the converters produce (RenderFormat values).
inline constexpr std::uint32_t kTexConvFormatA8R8G8B8 = 2;
inline constexpr std::uint32_t kTexConvFormatR5G6B5 = 4;
inline constexpr std::uint32_t kTexConvFormatA1R5G5B5 = 6;
inline constexpr std::uint32_t kTexConvFormatA4R4G4B4 = 7;
inline constexpr std::uint32_t kTexConvFormatA8 = 8;
inline constexpr std::uint32_t kTexConvFormatDxt1 = 14;

// PVRT texture types (KwTexSurface::textureType).
inline constexpr std::uint32_t kPvrTypeArgb1555 = 0x00000000;
inline constexpr std::uint32_t kPvrTypeRgb565 = 0x08000000;
inline constexpr std::uint32_t kPvrTypeArgb4444 = 0x10000000;
inline constexpr std::uint32_t kPvrTypeYuv422 = 0x18000000;
inline constexpr std::uint32_t kPvrTypeBump = 0x20000000;
inline constexpr std::uint32_t kPvrTypePal4 = 0x28000000;
inline constexpr std::uint32_t kPvrTypePal8 = 0x30000000;
// A pixel format the header reader does not know.
inline constexpr std::uint32_t kPvrTypeUnknown = 0xFFFFFFFF;

// GVRT data formats (and texture types).
inline constexpr std::uint32_t kGvrFormatRgb5a3 = 5;
inline constexpr std::uint32_t kGvrFormatArgb8 = 6;
inline constexpr std::uint32_t kGvrFormatI4 = 8;
inline constexpr std::uint32_t kGvrFormatCmpr = 14;

// Sides above this are refused whatever the data length.
inline constexpr std::uint32_t kTexConvMaxSide = 4096;

// Chunk tags as the four bytes read in file order into a little-endian word.
constexpr std::uint32_t TexConvTag(const char (&t)[5]) {
    return std::uint32_t(std::uint8_t(t[0])) | std::uint32_t(std::uint8_t(t[1])) << 8 |
           std::uint32_t(std::uint8_t(t[2])) << 16 | std::uint32_t(std::uint8_t(t[3])) << 24;
}
inline constexpr std::uint32_t kTexChunkGbix = TexConvTag("GBIX");
inline constexpr std::uint32_t kTexChunkPvrt = TexConvTag("PVRT");
inline constexpr std::uint32_t kTexChunkGvrt = TexConvTag("GVRT");

// A locked level of a device texture. Rows are `pitch` bytes apart; for DXT1
// a row is one row of 4x4 blocks. `width` and `height` are the level's size in
// texels: the converters write nothing outside them.
struct TexConvLock {
    std::uint8_t* data = nullptr;
    std::uint32_t pitch = 0;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
};

// What the converters need of the render core. The integration maps these to
// the engine Texture (new object, Create in the managed pool, Lock, Unlock,
// the device's GenerateMipLevels); tests use a plain memory target.
class TexConvTarget {
public:
    virtual ~TexConvTarget() = default;
    // A new engine texture object without a device texture; null on failure.
    virtual Runix::RenderCore::Texture* NewTexture() = 0;
    virtual bool HasDeviceTexture(Runix::RenderCore::Texture* texture) = 0;
    // A 2D device texture in the managed pool; levels 0 asks for the full chain.
    virtual bool CreateDeviceTexture(Runix::RenderCore::Texture* texture, std::uint32_t format,
                                     std::uint32_t width, std::uint32_t height,
                                     std::uint32_t levels) = 0;
    // Locks one level for writing and fills `lock`.
    virtual bool LockLevel(Runix::RenderCore::Texture* texture, std::uint32_t level,
                           TexConvLock& lock) = 0;
    // Unlocks the locked level and clears the texture's dirty mark.
    virtual void UnlockLevel(Runix::RenderCore::Texture* texture) = 0;
    // Fills the lower levels from level 0.
    virtual void GenerateMipLevels(Runix::RenderCore::Texture* texture) = 0;
};

// The target used by the converter forms without a target argument. Set once
// at start by the code that owns the render device; null until then (the
// converters then make no texture).
void TexConvSetTarget(TexConvTarget* target);
TexConvTarget* TexConvGetTarget();

// The texel data of one texture chunk: what follows its 16-byte head, bounded
// by both the chunk length and the end of the image.
struct TexConvTexels {
    const std::uint8_t* data = nullptr;
    std::size_t size = 0;
};

struct TexConvChunkHead {
    std::uint32_t tag = 0;
    std::uint32_t length = 0;    // bytes behind the 8-byte head, as recorded
    std::size_t available = 0;   // of those, how many lie inside the image
};

// Reads the chunk head at `offset`; false when fewer than 8 bytes are left.
bool TexConvReadChunkHead(const std::uint8_t* image, std::size_t imageSize, std::size_t offset,
                          TexConvChunkHead& head);

// Fills `description` from a texture chunk (the chunk's first byte at `chunk`,
// `chunkSize` bytes of it readable). False, with one diagnostic, when the head
// is shorter than 16 bytes; the description is then untouched.
bool PvrHeaderRead(KwTexSurface& description, TexConvTexels& texels, const std::uint8_t* chunk,
                   std::size_t chunkSize);
bool GvrHeaderRead(KwTexSurface& description, TexConvTexels& texels, const std::uint8_t* chunk,
                   std::size_t chunkSize);

// Walks the chunks of a texture image: a "GBIX" chunk sets the description's
// global index, the first "PVRT" or "GVRT" chunk is read into it and its tag
// returned; other chunks are skipped. Returns 0 for a null or empty image, at
// the end of the image, or for a damaged chunk (with one diagnostic).
std::uint32_t TextureChunkParse(KwTexSurface& description, TexConvTexels& texels,
                                const std::uint8_t* image, std::size_t imageSize);

// How a conversion ended (the game's callers need not look).
enum class TexConvResult {
    kConverted,       // texture made and written
    kUnwritten,       // texture made; the data format has no converter
    kNoTexture,       // the type has no engine format (YUV422, GVRT 0 ...)
    kRefused,         // bad sizes or data: one diagnostic, no texture made
    kDeviceFailed,    // the device texture could not be made or locked
};

// Converts the texels of a PVRT surface whose header fields are filled: stores
// the engine texture and width x height x bytes per texel in the record.
TexConvResult PvrTextureConvert(KwTexSurface& surface, TexConvTexels texels,
                                TexConvTarget& target);
TexConvResult PvrTextureConvert(KwTexSurface& surface, TexConvTexels texels);
// The same for a GVRT surface (texture types 14, 5, 6 and 8).
TexConvResult GvrTextureConvert(KwTexSurface& surface, TexConvTexels texels,
                                TexConvTarget& target);
TexConvResult GvrTextureConvert(KwTexSurface& surface, TexConvTexels texels);

// Texel bytes a GVRT texture type needs at the given size; 0 for a type
// without a converter or an absurd size.
std::size_t GvrTexelBytes(std::uint32_t textureType, std::uint32_t width, std::uint32_t height);

// Position of texel (x, y) in a twiddled width x height texture (both powers
// of two): square blocks of the smaller side follow each other along the
// longer side; inside a block y gives the even bits and x the odd bits.
std::uint64_t TexConvTwiddledIndex(std::uint32_t x, std::uint32_t y, std::uint32_t width,
                                   std::uint32_t height);

// Level count of a mipmapped PVRT texture by width (1 -> 1 ... 1024 -> 11);
// 0 for any other width.
std::uint32_t PvrLevelCount(std::uint32_t width);
