/*
 * Packs finished pictures into one compressed texture archive on disk, and draws small square
 * pictures. What the drawing function returns is an encoded chunk, the form the archive writer
 * takes for each entry.
 */
#include "tools/mksample/PictureArchive.h"
#include "tools/common/ToolFiles.h"
#include "tools/prs/PrsCompress.h"
#include "tools/texture/TexArchiveBuild.h"
#include "tools/texture/TexBuild.h"

#include <cstdio>

namespace mksample {

bool WritePictureArchive(const std::filesystem::path& gd, const std::string& file, const std::string& prefix,
                         std::uint32_t firstIndex, const std::vector<std::string>& pictures) {
    std::vector<texbuild::GvmArchiveTexture> textures;
    // Position in the list sets the id, name suffix and global index: with firstIndex 7200 the
    // third picture gets 2, "_2" and 7202, so reordering renumbers.
    for (std::size_t i = 0; i < pictures.size(); ++i)
        textures.push_back({static_cast<std::uint16_t>(i), prefix + "_" + std::to_string(i),
                            firstIndex + static_cast<std::uint32_t>(i), std::nullopt, pictures[i]});
    const std::string image = texbuild::GvmArchiveImage(textures);
    const auto packed = prstool::Compress(std::vector<std::uint8_t>(image.begin(), image.end()));
    std::string error;
    if (toolfiles::WriteWhole(gd / (file + ".PRS"), packed.data(), packed.size(), &error)) return true;
    std::fprintf(stderr, "mksample: %s\n", error.c_str());
    return false;
}

std::string SpotPicture(std::uint32_t argb, std::uint32_t spot, int x, int y, int spotSide) {
    std::vector<std::uint16_t> texels(16 * 16, texbuild::Rgb5a3FromArgb(argb));
    // The square is cut off at the right and bottom edges: x = 14 with spotSide 4 fills columns 14
    // and 15. Both x and y must be 0 or more.
    if (spot)
        for (int j = y; j < y + spotSide && j < 16; ++j)
            for (int i = x; i < x + spotSide && i < 16; ++i) texels[j * 16 + i] = texbuild::Rgb5a3FromArgb(spot);
    return texbuild::GvrtChunk(0, 5, 16, 16, texbuild::Rgb5a3Tiles(texels, 16, 16));
}

} // namespace mksample
