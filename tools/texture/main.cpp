// texbuild KIND WIDTH HEIGHT INPUT OUTPUT [GLOBALINDEX]
// Writes a single-texture image from INPUT, which holds WIDTH x HEIGHT 32-bit
// ARGB colours in row order as little-endian words. KIND is gvrt-rgb5a3,
// pvrt-1555 or pvrt-565.
//
// texbuild gvm FLAGS OUTPUT NAME=IMAGE...
// Writes a console texture archive of the single-texture images (as the first
// form writes them): an image's GBIX global index becomes its entry's global
// index. FLAGS is the header's flag word (bit 3: global indices valid).
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tools/texture/TexArchiveBuild.h"
#include "tools/texture/TexBuild.h"

namespace {

std::string TexToolRead(const char* path, bool* ok) {
    std::ifstream in(path, std::ios::binary);
    *ok = bool(in);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

int TexToolArchive(int argc, char** argv) {
    if (argc < 5) {
        std::fprintf(stderr, "usage: texbuild gvm FLAGS OUTPUT NAME=IMAGE...\n");
        return 2;
    }
    texbuild::GvmArchiveOptions options;
    options.flags = std::uint16_t(std::strtoul(argv[2], nullptr, 0));
    std::vector<texbuild::GvmArchiveTexture> textures;
    for (int a = 4; a < argc; ++a) {
        const std::string arg = argv[a];
        const std::size_t eq = arg.find('=');
        bool ok = false;
        std::string image = TexToolRead(eq == std::string::npos ? argv[a] : argv[a] + eq + 1, &ok);
        if (!ok || image.size() < 16) {
            std::fprintf(stderr, "texbuild: cannot read the image %s\n", argv[a]);
            return 1;
        }
        texbuild::GvmArchiveTexture t;
        t.id = std::uint16_t(textures.size());
        t.name = eq == std::string::npos ? std::string() : arg.substr(0, eq);
        if (image.compare(0, 4, "GBIX") == 0 && image.size() >= 16 + 16) {
            for (int b = 0; b < 4; ++b) t.globalIndex = t.globalIndex << 8 | std::uint8_t(image[8 + b]);
            image.erase(0, 16);
        }
        t.chunk = image;
        textures.push_back(t);
    }
    const std::string archive = texbuild::GvmArchiveImage(textures, options);
    std::ofstream out(argv[3], std::ios::binary);
    out.write(archive.data(), std::streamsize(archive.size()));
    if (!out) {
        std::fprintf(stderr, "texbuild: cannot write %s\n", argv[3]);
        return 1;
    }
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc >= 2 && std::string(argv[1]) == "gvm") return TexToolArchive(argc, argv);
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
