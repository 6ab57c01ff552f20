// The walker effects' pictures in the sample tree: the health gauge's frame
// and bar, which the gauge draws by their global texture ids. They ride in
// the shared "WALKTEX" archive that every walker loads.
#include "tools/texture/TexArchiveBuild.h"
#include "tools/texture/TexBuild.h"

#include <string>
#include <vector>

namespace mksample {

namespace {

// An 8 x 8 picture of one colour.
std::string WalkerGaugeSampleTexture(std::uint32_t argb) {
    const std::vector<std::uint16_t> texels(64, texbuild::Rgb5a3FromArgb(argb));
    return texbuild::GvrtChunk(0, 5, 8, 8, texbuild::Rgb5a3Tiles(texels, 8, 8));
}

} // namespace

void WalkerGaugeTextures(std::vector<texbuild::GvmArchiveTexture>& archive) {
    const auto next = static_cast<std::uint16_t>(archive.size());
    // A faint grey frame the bars show through, and a white bar (the gauge
    // tints the bar by the health).
    archive.push_back({next, "walker_gauge_frame", 5033, std::nullopt, WalkerGaugeSampleTexture(0x40B0B0B0u)});
    archive.push_back({static_cast<std::uint16_t>(next + 1), "walker_gauge_bar", 3340, std::nullopt,
                       WalkerGaugeSampleTexture(0xFFFFFFFFu)});
}

} // namespace mksample
