#pragma once
// Picture files in memory for the render core: DDS (uncompressed formats,
// DXT1 to DXT5, mip chains, cube maps) decoded field by field with bounds
// checks, other pictures (PNG, BMP, TGA, JPG) through stb_image, the CPU
// decoder for block-compressed data (used where the GL driver has no S3TC)
// and writing pictures to files.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace Runix::RenderCore {

struct DecodedImage {
    uint32_t format = 0; // RenderFormat of the level data
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t faces = 1;    // 6 for a cube map
    uint32_t mipCount = 0; // levels per face
    // Level data in the engine's memory layout, rows top to bottom, tightly
    // packed: index face * mipCount + level.
    std::vector<std::vector<uint8_t>> levels;
    const std::vector<uint8_t>& Level(uint32_t face, uint32_t level) const { return levels[face * mipCount + level]; }
};

// Row pitch in bytes and the number of rows (block rows for DXT) of a level.
uint32_t LevelRowPitch(uint32_t format, uint32_t width);
uint32_t LevelRowCount(uint32_t format, uint32_t height);
inline size_t LevelByteSize(uint32_t format, uint32_t width, uint32_t height) {
    return static_cast<size_t>(LevelRowPitch(format, width)) * LevelRowCount(format, height);
}
// Number of levels of a full chain down to 1x1.
uint32_t FullMipChain(uint32_t width, uint32_t height);

bool IsDdsFile(const uint8_t* data, size_t size);
bool ParseDds(const uint8_t* data, size_t size, DecodedImage* out, std::string* error);
// PNG, BMP, TGA, JPG ... through stb_image; the result is A8R8G8B8 (bytes B, G, R, A).
bool DecodePicture(const uint8_t* data, size_t size, DecodedImage* out, std::string* error);
// DDS when the data starts with the DDS magic, else DecodePicture.
bool DecodeTextureFile(const uint8_t* data, size_t size, DecodedImage* out, std::string* error);

// Decodes one level of DXT1..DXT5 blocks into RGBA8 (bytes R, G, B, A), rows top to bottom.
bool DecodeBlockCompressed(uint32_t format, const uint8_t* blocks, size_t size, uint32_t width, uint32_t height,
                           std::vector<uint8_t>* rgba);

// Writes RGBA8 rows (top to bottom) as the given ImageFileFormat (PNG, BMP,
// TGA, JPG supported); false for other formats or on a write failure.
bool WritePictureFile(const char* path, uint32_t imageFormat, uint32_t width, uint32_t height,
                      const uint8_t* rgba);

} // namespace Runix::RenderCore
