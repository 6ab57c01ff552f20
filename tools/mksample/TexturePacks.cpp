// The sample tree's textures in the three forms the texture-list loaders read:
// the PC pack "prs\CONSOLE.pak" (".inf" table and ".dds" pictures), the
// PRS-packed console archive "AL_PANEL.PRS" and the loose console texture
// "zanki_tavik.GVR".
#include "tools/common/ToolFiles.h"
#include "tools/prs/PrsCompress.h"
#include "tools/texture/TexArchiveBuild.h"
#include "tools/texture/TexBuild.h"

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace mksample {
namespace {

std::string SampleTexDds(std::uint32_t argb) { return texbuild::DdsArgb(8, 8, std::vector<std::uint32_t>(64, argb)); }

std::string SampleTexGvrt(std::uint32_t argb) {
    const std::vector<std::uint16_t> texels(16 * 16, texbuild::Rgb5a3FromArgb(argb));
    return texbuild::GvrtChunk(0, 5, 16, 16, texbuild::Rgb5a3Tiles(texels, 16, 16));
}

bool SampleTexWrite(const std::filesystem::path& path, const std::string& bytes) {
    std::string error;
    if (toolfiles::WriteWhole(path, bytes.data(), bytes.size(), &error)) return true;
    std::fprintf(stderr, "mksample: %s\n", error.c_str());
    return false;
}

} // namespace

bool BuildTexturePacks(const std::filesystem::path& gd) {
    // The HUD panel pack: two pictures with their global indices.
    const std::string inf = texbuild::PakTextureInfoTable({{"panel_ring", 0x5000, {}}, {"panel_time", 0x5001, {}}});
    const std::string pack = texbuild::TexturePackImage(
        "CONSOLE", inf, {{"panel_ring.dds", SampleTexDds(0xFFFFD020u)}, {"panel_time.dds", SampleTexDds(0xFF20A0FFu)}});
    if (!SampleTexWrite(gd / "prs" / "CONSOLE.pak", pack)) return false;

    // The collected-item panel as a console archive with global indices.
    const std::string archive = texbuild::GvmArchiveImage(
        {{0, "al_panel0", 0x5100, std::nullopt, SampleTexGvrt(0xFF40C040u)},
         {1, "al_panel1", 0x5101, std::nullopt, SampleTexGvrt(0xFFC04040u)}});
    const auto packed = prstool::Compress(std::vector<std::uint8_t>(archive.begin(), archive.end()));
    if (!SampleTexWrite(gd / "AL_PANEL.PRS", std::string(packed.begin(), packed.end()))) return false;

    // A lives icon loaded by its own name.
    return SampleTexWrite(gd / "zanki_tavik.GVR", texbuild::TextureImage(0x5200, SampleTexGvrt(0xFF2040FFu)));
}

} // namespace mksample
