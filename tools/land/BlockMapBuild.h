#pragma once
// Builder of block-map bitmaps: Windows bitmaps (40-byte information header,
// little-endian) with 1, 4 or 8 bits per pixel, rows padded to four bytes, rows
// in the order given (row 0 first in the file).
#include <cstdint>
#include <functional>
#include <vector>

namespace landtool {

// colours: 0x00RRGGBB per palette entry; index(column, row) gives each pixel's entry.
inline std::vector<std::uint8_t> BuildBlockMap(int width, int height, int bits,
                                               const std::vector<std::uint32_t>& colours,
                                               const std::function<int(int, int)>& index) {
    const std::uint32_t stride = ((static_cast<std::uint32_t>(width) * bits + 31) / 32) * 4;
    const std::uint32_t paletteBytes = static_cast<std::uint32_t>(colours.size()) * 4;
    const std::uint32_t pixelOffset = 54 + paletteBytes;
    const std::uint32_t fileSize = pixelOffset + stride * static_cast<std::uint32_t>(height);
    std::vector<std::uint8_t> out(fileSize, 0);
    auto put32 = [&](std::size_t at, std::uint32_t v) {
        for (int i = 0; i < 4; ++i) out[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
    };
    out[0] = 'B';
    out[1] = 'M';
    put32(2, fileSize);
    put32(10, pixelOffset);
    put32(14, 40);
    put32(18, static_cast<std::uint32_t>(width));
    put32(22, static_cast<std::uint32_t>(height));
    out[26] = 1;
    out[28] = static_cast<std::uint8_t>(bits);
    put32(34, stride * static_cast<std::uint32_t>(height));
    put32(46, static_cast<std::uint32_t>(colours.size()));
    for (std::size_t i = 0; i < colours.size(); ++i) {
        out[54 + i * 4] = static_cast<std::uint8_t>(colours[i]);
        out[55 + i * 4] = static_cast<std::uint8_t>(colours[i] >> 8);
        out[56 + i * 4] = static_cast<std::uint8_t>(colours[i] >> 16);
    }
    for (int row = 0; row < height; ++row) {
        std::uint8_t* line = out.data() + pixelOffset + static_cast<std::size_t>(row) * stride;
        for (int column = 0; column < width; ++column) {
            const int v = index(column, row);
            if (bits == 8) {
                line[column] = static_cast<std::uint8_t>(v);
            } else if (bits == 4) {
                line[column / 2] |= static_cast<std::uint8_t>((column & 1) ? (v & 0xF) : (v & 0xF) << 4);
            } else {
                if (v & 1) line[column / 8] |= static_cast<std::uint8_t>(0x80 >> (column % 8));
            }
        }
    }
    return out;
}

// The block map of the sample test land (stage 1): 5 x 5 cells of 80 units from
// (x -200, z 200) toward +x and -z, 4 bits per pixel. Columns 0-1 are red (block
// bit 1), columns 2-3 green (block bit 2), column 4 blue (no block bits).
inline std::vector<std::uint8_t> BuildTestLandBlockMap() {
    return BuildBlockMap(5, 5, 4, {0xFF0000u, 0x00FF00u, 0x0000FFu},
                         [](int column, int) { return column < 2 ? 0 : column < 4 ? 1 : 2; });
}
inline constexpr const char* TestLandBlockMapName = "blk_test01.bmp";

} // namespace landtool
