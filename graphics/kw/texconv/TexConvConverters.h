#pragma once
// The single converters behind PvrTextureConvert and GvrTextureConvert, for the
// dispatch and for tests. Each one first checks the source length and the
// locked level against what the size needs and returns false, writing
// nothing, when either falls short. The *Need functions give the source bytes
// a converter reads, or 0 when the size is not one it converts.
#include <cstddef>
#include <cstdint>

#include "graphics/kw/texconv/TexConv.h"

// ---- PVRT, plain textures: (level, source, width, height, bytes per texel)

// Rows of width x bytes-per-texel bytes, copied unchanged (rectangle, stride).
std::size_t PvrCopyLinearNeed(std::uint32_t width, std::uint32_t height, std::uint32_t bpp);
bool PvrCopyLinear(const TexConvLock& level, TexConvTexels source, std::uint32_t width,
                   std::uint32_t height, std::uint32_t bpp);

// Twiddled texels of bpp bytes (16-bit colours, 8-bit palette indices);
// width and height powers of two.
std::size_t PvrUntwiddleNeed(std::uint32_t width, std::uint32_t height, std::uint32_t bpp);
bool PvrUntwiddle(const TexConvLock& level, TexConvTexels source, std::uint32_t width,
                  std::uint32_t height, std::uint32_t bpp);

// Twiddled 4-bit indices, two per byte, written one index per byte; sides
// powers of two of at least 2.
std::size_t PvrUntwiddle4BitNeed(std::uint32_t width, std::uint32_t height);
bool PvrUntwiddle4Bit(const TexConvLock& level, TexConvTexels source, std::uint32_t width,
                      std::uint32_t height);

// A 2,048-byte codebook of 256 entries of four 16-bit texels, then one index
// byte per 2x2 block in twiddled order; sides powers of two of at least 2.
std::size_t PvrDecodeVqNeed(std::uint32_t width, std::uint32_t height);
bool PvrDecodeVq(const TexConvLock& level, TexConvTexels source, std::uint32_t width,
                 std::uint32_t height);

// As PvrDecodeVq with a codebook of 128, 256 or 1,024 bytes for square sides
// 16, 32 and 64. Every index must name an entry of the codebook.
std::size_t PvrSmallVqCodebookBytes(std::uint32_t width);
std::size_t PvrDecodeSmallVqNeed(std::uint32_t width, std::uint32_t height);
bool PvrDecodeSmallVq(const TexConvLock& level, TexConvTexels source, std::uint32_t width,
                      std::uint32_t height);

// Bump map: each twiddled 16-bit texel's second byte b gives
// n = trunc((1 - sin(b x 360 / 255 degrees)) x 7.5) in 0..15, written n x 0x1111.
bool PvrConvertBump(const TexConvLock& level, TexConvTexels source, std::uint32_t width,
                    std::uint32_t height);

// ---- PVRT, mipmapped textures: levels from 1x1 up to the full square width.
// (level, source, full width, bytes per texel, level number from the smallest)

// Twiddled levels after a lead of `lead` bytes (2, or 6 for data format 0x12);
// a level of side t takes max(1, t x t x bpp) bytes.
std::size_t PvrUntwiddleMipNeed(std::uint32_t width, std::uint32_t bpp, std::uint32_t lead);
bool PvrUntwiddleMip(const TexConvLock& level, TexConvTexels source, std::uint32_t width,
                     std::uint32_t bpp, std::uint32_t fromSmallest, std::uint32_t lead);

// A codebook (2,048 bytes, or the small sizes 128 for width 16 and 512 for 32)
// and then max(1, t x t / 4) index bytes per level of side t, smallest first;
// the 1x1 level takes texel 3 of its entry.
std::size_t PvrVqMipCodebookBytes(std::uint32_t width, bool small);
std::size_t PvrDecodeVqMipNeed(std::uint32_t width, bool small);
bool PvrDecodeVqMip(const TexConvLock& level, TexConvTexels source, std::uint32_t width,
                    std::uint32_t fromSmallest, bool small);

// ---- GVRT: (level, source, width, height); tiles at the edges are padded.

// 8x8 tiles of four 8-byte blocks (top-left, top-right, bottom-left,
// bottom-right) into DXT1 blocks: colours byte-swapped, index fields reversed.
std::size_t GvrConvertCompressedNeed(std::uint32_t width, std::uint32_t height);
bool GvrConvertCompressed(const TexConvLock& level, TexConvTexels source, std::uint32_t width,
                          std::uint32_t height);

// 4x4 tiles of big-endian RGB5A3 texels into A8R8G8B8.
std::size_t GvrConvertRgb5a3Need(std::uint32_t width, std::uint32_t height);
bool GvrConvertRgb5a3(const TexConvLock& level, TexConvTexels source, std::uint32_t width,
                      std::uint32_t height);
std::uint32_t GvrRgb5a3ToArgb(std::uint16_t value);

// Rows of width x 4 bytes copied unchanged.
std::size_t GvrCopyRowsNeed(std::uint32_t width, std::uint32_t height);
bool GvrCopyRows(const TexConvLock& level, TexConvTexels source, std::uint32_t width,
                 std::uint32_t height);

// 8x8 tiles of 4-bit intensities (high nibble first) into A8 bytes v x 255 / 15.
std::size_t GvrConvert4BitNeed(std::uint32_t width, std::uint32_t height);
bool GvrConvert4Bit(const TexConvLock& level, TexConvTexels source, std::uint32_t width,
                    std::uint32_t height);
