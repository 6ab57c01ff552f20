/*
 * Turns texels into console texture images, working on byte strings in memory. ImageFromArgb runs
 * the whole path: it checks the size, converts each colour to 16 bits, reorders the texels into
 * tiles or twiddled order, wraps them in a GVRT or PVRT chunk and lets TextureImage put an
 * optional GBIX chunk in front. The steps can also be called one by one, and the I4 and CMPR
 * tilers are reached only that way. Texel bytes must already be in their final order when a chunk
 * is built, since the chunk functions append them as given.
 */
#include "tools/texture/TexBuild.h"

namespace texbuild {
namespace {

void PutLe16(std::string& out, std::uint32_t v) {
    out.push_back(char(v & 0xFF));
    out.push_back(char((v >> 8) & 0xFF));
}
void PutBe16(std::string& out, std::uint32_t v) {
    out.push_back(char((v >> 8) & 0xFF));
    out.push_back(char(v & 0xFF));
}
void PutLe32(std::string& out, std::uint32_t v) {
    PutLe16(out, v & 0xFFFF);
    PutLe16(out, v >> 16);
}
void PutBe32(std::string& out, std::uint32_t v) {
    PutBe16(out, v >> 16);
    PutBe16(out, v & 0xFFFF);
}

// Interleaves the low bits of x and y within a square block, then adds the blocks that come before
// it. For x = 5, y = 2 in an 8x4 texture the side is 4: y sets bit 2 and x sets bit 1, giving 6.
// Block 5 / 4 = 1 adds 16, so the texel goes to position 22. Both sides must be powers of two.
std::uint64_t TwiddledPosition(std::uint32_t x, std::uint32_t y, std::uint32_t w,
                               std::uint32_t h) {
    const std::uint32_t side = w < h ? w : h;
    std::uint64_t pos = 0;
    for (std::uint32_t bit = 0; (1u << bit) < side; ++bit) {
        pos |= std::uint64_t((y >> bit) & 1) << (2 * bit);
        pos |= std::uint64_t((x >> bit) & 1) << (2 * bit + 1);
    }
    const std::uint64_t block = w > h ? x / side : y / side;
    return block * side * side + pos;
}

// Zero needs its own test because it would pass the bit test. 8 & 7 is 0 and passes, while 6 & 5
// is 4 and fails.
bool PowerOfTwo(std::uint32_t v) { return v != 0 && (v & (v - 1)) == 0; }

} // namespace

std::string GbixChunk(std::uint32_t globalIndex) {
    std::string out = "GBIX";
    PutLe32(out, 8);
    PutBe32(out, globalIndex);
    PutBe32(out, 0);
    return out;
}

std::string PvrtChunk(std::uint8_t pixelFormat, std::uint8_t dataFormat, std::uint16_t width,
                      std::uint16_t height, const std::string& texels,
                      std::optional<std::uint32_t> lengthField) {
    std::string out = "PVRT";
    // The 8 covers the format, reserved and size bytes that precede the texels. An override alters
    // only this number, not the bytes that follow.
    PutLe32(out, lengthField.value_or(std::uint32_t(8 + texels.size())));
    out.push_back(char(pixelFormat));
    out.push_back(char(dataFormat));
    PutLe16(out, 0);
    PutLe16(out, width);
    PutLe16(out, height);
    return out + texels;
}

std::string GvrtChunk(std::uint8_t flags, std::uint8_t dataFormat, std::uint16_t width,
                      std::uint16_t height, const std::string& texels,
                      std::optional<std::uint32_t> lengthField) {
    std::string out = "GVRT";
    // The length stays little-endian even though the chunk's other multi-byte fields are
    // big-endian.
    PutLe32(out, lengthField.value_or(std::uint32_t(8 + texels.size())));
    PutBe16(out, 0);
    out.push_back(char(flags));
    out.push_back(char(dataFormat));
    PutBe16(out, width);
    PutBe16(out, height);
    return out + texels;
}

std::string Twiddle(const std::string& rowOrder, std::uint32_t width, std::uint32_t height,
                    std::uint32_t bytesPerTexel) {
    std::string out(rowOrder.size(), '\0');
    // Unsuitable sides or a byte count that does not match give an empty string. The exact match
    // keeps every copy below within both strings.
    if (!PowerOfTwo(width) || !PowerOfTwo(height) ||
        rowOrder.size() != std::size_t(width) * height * bytesPerTexel)
        return {};
    // Each texel has its own target position, so the copies fill the output without overlap.
    // Texels move as whole units, which preserves the byte order inside them.
    for (std::uint32_t y = 0; y < height; ++y)
        for (std::uint32_t x = 0; x < width; ++x)
            out.replace(TwiddledPosition(x, y, width, height) * bytesPerTexel, bytesPerTexel,
                        rowOrder, (std::size_t(y) * width + x) * bytesPerTexel, bytesPerTexel);
    return out;
}

std::string Le16Texels(const std::vector<std::uint16_t>& texels) {
    std::string out;
    for (std::uint16_t t : texels) PutLe16(out, t);
    return out;
}

std::string Rgb5a3Tiles(const std::vector<std::uint16_t>& rowOrder, std::uint32_t width,
                        std::uint32_t height) {
    std::string out;
    // Rounding up covers partial tiles: a width of 5 needs two tiles across, the second mostly
    // padding.
    for (std::uint32_t ty = 0; ty < (height + 3) / 4; ++ty)
        for (std::uint32_t tx = 0; tx < (width + 3) / 4; ++tx)
            for (std::uint32_t row = 0; row < 4; ++row)
                for (std::uint32_t col = 0; col < 4; ++col) {
                    const std::uint32_t x = tx * 4 + col, y = ty * 4 + row;
                    // Positions outside the picture are written as zero, keeping each tile at 32
                    // bytes. A source list that is too short makes at() throw.
                    PutBe16(out, x < width && y < height ? rowOrder.at(y * width + x) : 0);
                }
    return out;
}

std::uint16_t Rgb5a3FromArgb(std::uint32_t argb) {
    const std::uint32_t a = argb >> 24, r = (argb >> 16) & 0xFF, g = (argb >> 8) & 0xFF,
                        b = argb & 0xFF;
    // Bit 15 marks the opaque form, and low colour bits are dropped rather than rounded:
    // 0xFF804020 becomes 0xC104. Any lower alpha keeps three bits, which leaves bit 15 clear, so
    // 0x80FF8040 becomes 0x4F84.
    if (a == 0xFF) return std::uint16_t(0x8000 | (r >> 3) << 10 | (g >> 3) << 5 | (b >> 3));
    return std::uint16_t((a >> 5) << 12 | (r >> 4) << 8 | (g >> 4) << 4 | (b >> 4));
}

std::string I4Tiles(const std::vector<std::uint8_t>& rowOrder, std::uint32_t width,
                    std::uint32_t height) {
    std::string out;
    auto at = [&](std::uint32_t x, std::uint32_t y) -> std::uint32_t {
        // Only the low four bits count, so a larger value cannot spill into its neighbour's half
        // of the byte.
        return x < width && y < height ? rowOrder.at(y * width + x) & 0x0F : 0;
    };
    for (std::uint32_t ty = 0; ty < (height + 7) / 8; ++ty)
        for (std::uint32_t tx = 0; tx < (width + 7) / 8; ++tx)
            for (std::uint32_t row = 0; row < 8; ++row)
                for (std::uint32_t col = 0; col < 8; col += 2) {
                    const std::uint32_t x = tx * 8 + col, y = ty * 8 + row;
                    // The left texel takes the high half: values 3 and 10 give 0x3A.
                    out.push_back(char(at(x, y) << 4 | at(x + 1, y)));
                }
    return out;
}

std::string CmprTiles(const std::vector<std::array<std::uint8_t, 8>>& dxt1Blocks,
                      std::uint32_t width, std::uint32_t height) {
    const std::uint32_t blocksX = (width + 3) / 4, blocksY = (height + 3) / 4;
    std::string out;
    for (std::uint32_t ty = 0; ty < (height + 7) / 8; ++ty)
        for (std::uint32_t tx = 0; tx < (width + 7) / 8; ++tx)
            for (std::uint32_t sub = 0; sub < 4; ++sub) {
                // Each 8x8 tile holds four 4x4 blocks in the order top left, top right, bottom
                // left, bottom right. For sub = 2 the column offset is 0 and the row offset 1.
                const std::uint32_t bx = tx * 2 + (sub & 1), by = ty * 2 + (sub >> 1);
                std::array<std::uint8_t, 8> block{};
                // Tiles can reach past the block grid. A width of 12 has three block columns but
                // two tiles, so the fourth column is filled with zero blocks.
                if (bx < blocksX && by < blocksY) block = dxt1Blocks.at(by * blocksX + bx);
                // Swapping each pair turns the two little-endian colours into big-endian ones.
                out.push_back(char(block[1]));
                out.push_back(char(block[0]));
                out.push_back(char(block[3]));
                out.push_back(char(block[2]));
                for (int i = 4; i < 8; ++i) {
                    const std::uint8_t v = block[i];
                    // Reverses the four 2-bit indices so that texel 0 ends up in the high bits:
                    // 0x1B becomes 0xE4. The order of the four index bytes, one per row, stays the
                    // same.
                    out.push_back(char((v & 0x03) << 6 | (v & 0x0C) << 2 | (v & 0x30) >> 2 |
                                       (v & 0xC0) >> 6));
                }
            }
    return out;
}

std::uint16_t Argb1555FromArgb(std::uint32_t argb) {
    // Alpha shrinks to its top bit, so 0x80 counts as opaque and 0x7F as transparent. The shift by
    // 19 is 16 + 3, which keeps the upper five bits of red; green and blue follow the same
    // pattern.
    return std::uint16_t((argb >> 31) << 15 | ((argb >> 19) & 31) << 10 |
                         ((argb >> 11) & 31) << 5 | ((argb >> 3) & 31));
}

std::uint16_t Rgb565FromArgb(std::uint32_t argb) {
    // Green keeps six bits, hence its shift of 8 + 2, and alpha is dropped. 0xFFFF8040 becomes
    // 0xFC08.
    return std::uint16_t(((argb >> 19) & 31) << 11 | ((argb >> 10) & 63) << 5 |
                         ((argb >> 3) & 31));
}

std::string TextureImage(std::optional<std::uint32_t> globalIndex, const std::string& chunk) {
    // Presence decides, not the value, so an index of 0 still gets its chunk.
    return (globalIndex ? GbixChunk(*globalIndex) : std::string()) + chunk;
}

std::string ImageFromArgb(const std::string& kind, std::uint32_t width, std::uint32_t height,
                          const std::vector<std::uint32_t>& argb,
                          std::optional<std::uint32_t> globalIndex) {
    // The upper limit also ensures that both sides fit the chunks' 16-bit size fields. Callers
    // recognise failure by the empty string.
    if (width == 0 || height == 0 || width > 1024 || height > 1024 ||
        argb.size() != std::size_t(width) * height)
        return {};
    // This kind takes any size within the limit, because the tiler pads partial tiles.
    if (kind == "gvrt-rgb5a3") {
        std::vector<std::uint16_t> values;
        for (std::uint32_t c : argb) values.push_back(Rgb5a3FromArgb(c));
        return TextureImage(globalIndex, GvrtChunk(0, 5, std::uint16_t(width),
                                                   std::uint16_t(height),
                                                   Rgb5a3Tiles(values, width, height)));
    }
    const bool is1555 = kind == "pvrt-1555", is565 = kind == "pvrt-565";
    // With these checks passed, Twiddle cannot reject the texels below.
    if (!(is1555 || is565) || width != height || !PowerOfTwo(width)) return {};
    std::vector<std::uint16_t> values;
    for (std::uint32_t c : argb) values.push_back(is1555 ? Argb1555FromArgb(c) : Rgb565FromArgb(c));
    // The little-endian bytes must exist before twiddling, which moves them in pairs. The first
    // argument, the pixel format, is 0 for 1555 and 1 for 565.
    return TextureImage(globalIndex,
                        PvrtChunk(is1555 ? 0 : 1, 1, std::uint16_t(width), std::uint16_t(height),
                                  Twiddle(Le16Texels(values), width, height, 2)));
}

} // namespace texbuild
