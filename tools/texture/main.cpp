// texbuild KIND WIDTH HEIGHT INPUT OUTPUT [GLOBALINDEX]
// Writes a single-texture image from INPUT, which holds WIDTH x HEIGHT 32-bit
// ARGB colours in row order as little-endian words. KIND is gvrt-rgb5a3,
// pvrt-1555 or pvrt-565.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tools/texture/TexBuild.h"

int main(int argc, char** argv) {
    if (argc != 6 && argc != 7) {
        std::fprintf(stderr, "usage: texbuild gvrt-rgb5a3|pvrt-1555|pvrt-565 WIDTH HEIGHT "
                             "INPUT OUTPUT [GLOBALINDEX]\n");
        return 2;
    }
    const std::uint32_t width = std::uint32_t(std::strtoul(argv[2], nullptr, 10));
    const std::uint32_t height = std::uint32_t(std::strtoul(argv[3], nullptr, 10));
    std::ifstream in(argv[4], std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (!in.good() && !in.eof()) {
        std::fprintf(stderr, "texbuild: cannot read %s\n", argv[4]);
        return 1;
    }
    std::vector<std::uint32_t> argb;
    for (std::size_t i = 0; i + 4 <= bytes.size(); i += 4)
        argb.push_back(std::uint32_t(std::uint8_t(bytes[i])) |
                       std::uint32_t(std::uint8_t(bytes[i + 1])) << 8 |
                       std::uint32_t(std::uint8_t(bytes[i + 2])) << 16 |
                       std::uint32_t(std::uint8_t(bytes[i + 3])) << 24);
    std::optional<std::uint32_t> globalIndex;
    if (argc == 7) globalIndex = std::uint32_t(std::strtoul(argv[6], nullptr, 0));
    const std::string image = texbuild::ImageFromArgb(argv[1], width, height, argb, globalIndex);
    if (image.empty()) {
        std::fprintf(stderr, "texbuild: bad kind, size or input length\n");
        return 1;
    }
    std::ofstream out(argv[5], std::ios::binary);
    out.write(image.data(), std::streamsize(image.size()));
    if (!out) {
        std::fprintf(stderr, "texbuild: cannot write %s\n", argv[5]);
        return 1;
    }
    return 0;
}
