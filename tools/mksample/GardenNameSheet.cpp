// The garden's name sheet "AL_TEX_COMMON" (a PRS-packed console archive): one
// picture 512 texels wide and 256 high of 22 x 22 cells, 23 to a row, where
// name code c holds the character c + 0x20 (the pets' names are stored that
// way) as a white figure of the sample's legible glyphs.
#include "tools/common/ToolFiles.h"
#include "tools/mksample/SampleGlyphs.h"
#include "tools/prs/PrsCompress.h"
#include "tools/texture/TexArchiveBuild.h"
#include "tools/texture/TexBuild.h"

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace mksample {

bool BuildGardenNameSheet(const std::filesystem::path& gd) {
    constexpr int Width = 512, Height = 256, Cell = 22, PerRow = 23;
    std::vector<std::uint16_t> texels(Width * Height, texbuild::Rgb5a3FromArgb(0x00000000u));
    for (int code = 0; code < 256; ++code) {
        const SampleLetter* letter = SampleLetterOf(static_cast<char>(code + 0x20));
        const int x0 = (code % PerRow) * Cell, y0 = (code / PerRow) * Cell;
        if (!letter || code + 0x20 > 0x7E || y0 + Cell > Height) continue;
        // A 5 x 7 figure at twice its size, centred in the cell.
        for (int row = 0; row < 7; ++row)
            for (int col = 0; col < 5; ++col) {
                if (letter->rows[row][col] != '#') continue;
                for (int dy = 0; dy < 2; ++dy)
                    for (int dx = 0; dx < 2; ++dx)
                        texels[(y0 + 4 + 2 * row + dy) * Width + x0 + 6 + 2 * col + dx] =
                            texbuild::Rgb5a3FromArgb(0xFFFFFFFFu);
            }
    }
    const std::string chunk = texbuild::GvrtChunk(0, 5, Width, Height, texbuild::Rgb5a3Tiles(texels, Width, Height));
    const std::string image = texbuild::GvmArchiveImage({{0, "al_tex_common_name", 7400u, std::nullopt, chunk}});
    const auto packed = prstool::Compress(std::vector<std::uint8_t>(image.begin(), image.end()));
    std::string error;
    if (toolfiles::WriteWhole(gd / "AL_TEX_COMMON.PRS", packed.data(), packed.size(), &error)) return true;
    std::fprintf(stderr, "mksample: %s\n", error.c_str());
    return false;
}

} // namespace mksample
