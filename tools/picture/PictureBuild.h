#pragma once
// Small picture files for the sample tree and the tests: uncompressed
// A8R8G8B8 DDS files (with or without their mip chain) and PNG files.
#include <cstdint>
#include <string>
#include <vector>

namespace picbuild {

// Texels as R, G, B, A bytes, rows top to bottom.
struct Picture {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::vector<std::uint8_t> rgba;
};

// One colour (0xRRGGBBAA) everywhere.
Picture SolidPicture(std::uint32_t width, std::uint32_t height, std::uint32_t rgba);
// A picture of cells x cells squares alternating between the two colours.
Picture CheckerPicture(std::uint32_t width, std::uint32_t height, std::uint32_t cells, std::uint32_t rgbaA,
                       std::uint32_t rgbaB);

// A DDS file of the picture; with `mipChain` every level down to 1 x 1
// (box-filtered), else one level.
std::string BuildDds(const Picture& picture, bool mipChain = false);
// A PNG file of the picture (empty when the encoder fails).
std::string BuildPng(const Picture& picture);

} // namespace picbuild
