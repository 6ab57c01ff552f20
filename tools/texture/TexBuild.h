#pragma once
// Builds console texture images ("GBIX", "PVRT", "GVRT" chunks) from texels
// in memory. Used by the `texbuild` command-line tool, the sample-tree
// builders and tests (which can also write damaged chunks through the length
// override). Every chunk head is 8 bytes: the tag and a little-endian length
// of what follows; PVRT sizes are little-endian, GVRT sizes big-endian.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace texbuild {

// "GBIX" chunk: length 8, the big-endian global index, four zero bytes.
std::string GbixChunk(std::uint32_t globalIndex);

// "PVRT" chunk: pixel format, data format, two reserved bytes, width and
// height (little-endian), then the texel bytes. The recorded length is
// 8 + texels unless overridden.
std::string PvrtChunk(std::uint8_t pixelFormat, std::uint8_t dataFormat, std::uint16_t width,
                      std::uint16_t height, const std::string& texels,
                      std::optional<std::uint32_t> lengthField = {});

// "GVRT" chunk: two zero bytes, flags byte, data format, width and height
// (big-endian), then the texel bytes.
std::string GvrtChunk(std::uint8_t flags, std::uint8_t dataFormat, std::uint16_t width,
                      std::uint16_t height, const std::string& texels,
                      std::optional<std::uint32_t> lengthField = {});

// Texels in row order rearranged into twiddled order (width and height powers
// of two; square blocks of the smaller side along the longer side, y in the
// even bits of a block's Morton order). `bytesPerTexel` bytes each.
std::string Twiddle(const std::string& rowOrder, std::uint32_t width, std::uint32_t height,
                    std::uint32_t bytesPerTexel);

// 16-bit texels as little-endian bytes.
std::string Le16Texels(const std::vector<std::uint16_t>& texels);

// 4x4 tiles of big-endian RGB5A3 values from values in row order.
std::string Rgb5a3Tiles(const std::vector<std::uint16_t>& rowOrder, std::uint32_t width,
                        std::uint32_t height);
// The RGB5A3 value nearest to a 32-bit ARGB colour (opaque colours use the
// 5-5-5 form, others 3-4-4-4).
std::uint16_t Rgb5a3FromArgb(std::uint32_t argb);

// 8x8 tiles of 4-bit intensities from 4-bit values (0..15) in row order.
std::string I4Tiles(const std::vector<std::uint8_t>& rowOrder, std::uint32_t width,
                    std::uint32_t height);

// Compressed tiles from DXT1 blocks given in row order of the block grid
// (little-endian colours, index fields with texel 0 in the low bits).
std::string CmprTiles(const std::vector<std::array<std::uint8_t, 8>>& dxt1Blocks,
                      std::uint32_t width, std::uint32_t height);

// 32-bit ARGB colours into the console's 16-bit forms.
std::uint16_t Argb1555FromArgb(std::uint32_t argb);
std::uint16_t Rgb565FromArgb(std::uint32_t argb);

// A whole texture image: an optional GBIX chunk, then the texture chunk.
std::string TextureImage(std::optional<std::uint32_t> globalIndex, const std::string& chunk);

// A single-texture image from 32-bit ARGB colours in row order: kind "gvrt-rgb5a3",
// "pvrt-1555" or "pvrt-565" (twiddled; square power-of-two sides). Empty on a
// bad kind or size.
std::string ImageFromArgb(const std::string& kind, std::uint32_t width, std::uint32_t height,
                          const std::vector<std::uint32_t>& argb,
                          std::optional<std::uint32_t> globalIndex);

} // namespace texbuild
