/*
 * Draws checker and solid pictures as RGBA bytes and encodes them as uncompressed DDS or as PNG.
 * Rows are stored top to bottom without padding, four bytes per texel, and the helpers and
 * encoders rely on rgba holding exactly width x height x 4 bytes. BuildDds makes its own smaller
 * levels with PicHalve and reorders the channels on output, while BuildPng hands the bytes to stb
 * as they are.
 */
#include "tools/picture/PictureBuild.h"

#include <stb/stb_image_write.h>

#include <algorithm>

namespace picbuild {

namespace {

// Overwrites four bytes in place, so out must already reach at + 4.
void PicPut32(std::string& out, std::size_t at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) out[at + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
}

void PicSet(Picture& p, std::uint32_t x, std::uint32_t y, std::uint32_t rgba) {
    // Nothing checks x and y, so they must lie inside the picture. Widening y first keeps the
    // offset from wrapping at 32 bits.
    std::uint8_t* t = &p.rgba[(std::size_t{y} * p.width + x) * 4];
    t[0] = static_cast<std::uint8_t>(rgba >> 24);
    t[1] = static_cast<std::uint8_t>(rgba >> 16);
    t[2] = static_cast<std::uint8_t>(rgba >> 8);
    t[3] = static_cast<std::uint8_t>(rgba);
}

// The next level: each texel the mean of up to 2 x 2 texels.
Picture PicHalve(const Picture& p) {
    Picture h;
    // A side never drops below 1, so a 4 x 1 picture goes to 2 x 1 and then 1 x 1.
    h.width = std::max(1u, p.width / 2);
    h.height = std::max(1u, p.height / 2);
    h.rgba.assign(std::size_t{h.width} * h.height * 4, 0);
    for (std::uint32_t y = 0; y < h.height; ++y)
        for (std::uint32_t x = 0; x < h.width; ++x)
            for (int c = 0; c < 4; ++c) {
                unsigned sum = 0, n = 0;
                for (std::uint32_t dy = 0; dy < 2; ++dy)
                    for (std::uint32_t dx = 0; dx < 2; ++dx) {
                        // When a side is 1 long the clamp reads its only texel twice, so n is
                        // still 4 and the mean is right.
                        const std::uint32_t sx = std::min(p.width - 1, x * 2 + dx);
                        const std::uint32_t sy = std::min(p.height - 1, y * 2 + dy);
                        sum += p.rgba[(std::size_t{sy} * p.width + sx) * 4 + c];
                        ++n;
                    }
                // The mean is rounded down: 255, 255, 255 and 0 give 191.
                h.rgba[(std::size_t{y} * h.width + x) * 4 + c] = static_cast<std::uint8_t>(sum / n);
            }
    return h;
}

void PicAppendBgra(std::string& out, const Picture& p) {
    for (std::size_t i = 0; i + 3 < p.rgba.size(); i += 4) {
        out.push_back(static_cast<char>(p.rgba[i + 2]));
        out.push_back(static_cast<char>(p.rgba[i + 1]));
        out.push_back(static_cast<char>(p.rgba[i + 0]));
        out.push_back(static_cast<char>(p.rgba[i + 3]));
    }
}

// Appends, because stb may deliver the file in several pieces.
void PicPngWrite(void* context, void* data, int size) {
    static_cast<std::string*>(context)->append(static_cast<const char*>(data), static_cast<std::size_t>(size));
}

} // namespace

Picture SolidPicture(std::uint32_t width, std::uint32_t height, std::uint32_t rgba) {
    // With both colours equal the pattern vanishes.
    return CheckerPicture(width, height, 1, rgba, rgba);
}

Picture CheckerPicture(std::uint32_t width, std::uint32_t height, std::uint32_t cells, std::uint32_t rgbaA,
                       std::uint32_t rgbaB) {
    Picture p;
    p.width = width;
    p.height = height;
    p.rgba.assign(std::size_t{width} * height * 4, 0);
    if (cells == 0) cells = 1;
    for (std::uint32_t y = 0; y < height; ++y)
        for (std::uint32_t x = 0; x < width; ++x) {
            // Scales the texel to its cell: at width 8 with 4 cells, x = 5 falls in cell 2. Cells
            // whose indices add up to an odd number take rgbaB.
            const std::uint32_t cx = x * cells / std::max(1u, width), cy = y * cells / std::max(1u, height);
            PicSet(p, x, y, ((cx + cy) & 1) ? rgbaB : rgbaA);
        }
    return p;
}

std::string BuildDds(const Picture& picture, bool mipChain) {
    // Level 0 is the picture itself. With a chain, halving runs down to 1 x 1: 8 x 4 gives four
    // levels.
    std::vector<Picture> levels{picture};
    while (mipChain && (levels.back().width > 1 || levels.back().height > 1)) levels.push_back(PicHalve(levels.back()));
    // The header is the four-byte tag plus 124 bytes, the size recorded next; fields not set below
    // stay zero.
    std::string out(128, '\0');
    out.replace(0, 4, "DDS ");
    PicPut32(out, 4, 124);
    PicPut32(out, 8, 0x100F | (levels.size() > 1 ? 0x20000u : 0u)); // caps, size, pitch, pixel format (, mips)
    PicPut32(out, 12, picture.height);
    PicPut32(out, 16, picture.width);
    PicPut32(out, 20, picture.width * 4);
    PicPut32(out, 28, static_cast<std::uint32_t>(levels.size()));
    PicPut32(out, 76, 32);
    PicPut32(out, 80, 0x41); // RGB with alpha
    PicPut32(out, 88, 32);
    // Red, green, blue and alpha masks of a little-endian word. They describe the blue, green,
    // red, alpha byte order of PicAppendBgra, so the two must change together.
    PicPut32(out, 92, 0x00FF0000u);
    PicPut32(out, 96, 0x0000FF00u);
    PicPut32(out, 100, 0x000000FFu);
    PicPut32(out, 104, 0xFF000000u);
    // Marks a texture, and with more than one level also a complex surface with mipmaps.
    PicPut32(out, 108, 0x1000 | (levels.size() > 1 ? 0x400008u : 0u));
    // Levels follow each other largest first, with no gaps.
    for (const Picture& level : levels) PicAppendBgra(out, level);
    return out;
}

std::string BuildPng(const Picture& picture) {
    std::string out;
    if (picture.width == 0 || picture.height == 0) return out;
    // On failure whatever was already appended is dropped, so an empty string means no PNG was
    // made.
    if (!stbi_write_png_to_func(PicPngWrite, &out, static_cast<int>(picture.width), static_cast<int>(picture.height), 4,
                                picture.rgba.data(), static_cast<int>(picture.width * 4)))
        out.clear();
    return out;
}

} // namespace picbuild
