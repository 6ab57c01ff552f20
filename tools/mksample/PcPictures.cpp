// Sample PC pictures and the platform model: the loading-screen pictures
// (VKC/NowLoading.pak), the tips packs of the text languages 0 and 1 for pad
// and keyboard prompts (VKC/tips%d.pak, VKC/tipsK%d.pak), the title-menu
// pictures (VKC/titlemenu.pak) and the platform model VKC/model/cube2 with its
// textures in VKC/model.pak.
#include "tools/common/ToolFiles.h"
#include "tools/pak/PakBuild.h"
#include "tools/picture/PcModelBuild.h"
#include "tools/picture/PictureBuild.h"

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace mksample {

namespace {

bool PcPicturesWritePak(const std::filesystem::path& file, const std::vector<pakbuild::PakImageEntry>& entries) {
    std::string error;
    if (toolfiles::WriteWhole(file, pakbuild::BuildPakImage(entries), &error)) return true;
    std::fprintf(stderr, "mksample: %s\n", error.c_str());
    return false;
}

pakbuild::PakImageEntry PcPicturesEntry(const std::string& name, const std::string& bytes) {
    pakbuild::PakImageEntry entry;
    entry.name = name;
    entry.sourcePath = pakbuild::NormalisePakName(name); // found with a leading separator too
    entry.bytes = bytes;
    return entry;
}

} // namespace

bool BuildPcPictures(const std::filesystem::path& gd) {
    const std::filesystem::path vkc = gd / "VKC";

    // Loading text of language N: (N + 1) x 16 texels wide, so a test can tell them apart.
    std::vector<pakbuild::PakImageEntry> loading;
    for (std::uint32_t language = 0; language <= 5; ++language)
        loading.push_back(PcPicturesEntry(
            "LOAD_text_" + std::to_string(language) + ".dds",
            picbuild::BuildDds(picbuild::SolidPicture((language + 1) * 16, 16, 0xF0F0F0FFu))));
    loading.push_back(PcPicturesEntry(
        "LOAD.dds", picbuild::BuildDds(picbuild::CheckerPicture(64, 64, 4, 0xFFC020FFu, 0x2060FFFFu))));
    if (!PcPicturesWritePak(vkc / "NowLoading.pak", loading)) return false;

    for (int language = 0; language <= 1; ++language)
        for (const char* prompts : {"tips", "tipsK"}) {
            const std::string folder = prompts + std::to_string(language);
            // The keyboard sprite sheet is wider, so that a test can tell the two apart.
            const std::uint32_t spriteWidth = folder[4] == 'K' ? 45 : 36;
            const std::vector<pakbuild::PakImageEntry> tips = {
                PcPicturesEntry(folder + "\\kibbit.dds", picbuild::BuildDds(picbuild::CheckerPicture(
                                                               spriteWidth, 16, 4, 0x40C0FFFFu, 0xFFFFFF00u))),
                PcPicturesEntry(folder + "\\tips.dds",
                                picbuild::BuildDds(picbuild::CheckerPicture(32, 64, 8, 0xFFFFFFFFu, 0x303030FFu))),
            };
            if (!PcPicturesWritePak(vkc / (folder + ".pak"), tips)) return false;
        }

    std::vector<pakbuild::PakImageEntry> title = {
        PcPicturesEntry("titlemenu\\title_1.dds",
                        picbuild::BuildDds(picbuild::CheckerPicture(32, 32, 2, 0x204080FFu, 0xE0E0E0FFu), true)),
        PcPicturesEntry("titlemenu\\title_2.png",
                        picbuild::BuildPng(picbuild::SolidPicture(16, 16, 0xFF8000FFu))),
    };
    // The story select's title in French, Spanish, German and Italian.
    for (int language = 2; language <= 5; ++language)
        title.push_back(PcPicturesEntry("titlemenu\\title_" + std::to_string(language) + ".dds",
                                        picbuild::BuildDds(picbuild::SolidPicture(32, 32, 0xF0F0A0FFu))));
    if (!PcPicturesWritePak(vkc / "titlemenu.pak", title)) return false;

    const std::vector<pakbuild::PakImageEntry> modelTextures = {
        PcPicturesEntry(std::string("model\\") + pcmodelbuild::kSampleCubeTextureA,
                        picbuild::BuildDds(picbuild::SolidPicture(8, 8, 0xE03030FFu), true)),
        PcPicturesEntry(std::string("model\\") + pcmodelbuild::kSampleCubeTextureB,
                        picbuild::BuildPng(picbuild::SolidPicture(8, 8, 0x3030E0FFu))),
    };
    if (!PcPicturesWritePak(vkc / "model.pak", modelTextures)) return false;
    std::string error;
    if (!toolfiles::WriteWhole(vkc / "model" / "cube2", pcmodelbuild::BuildPcModel(pcmodelbuild::SampleCube()),
                               &error)) {
        std::fprintf(stderr, "mksample: %s\n", error.c_str());
        return false;
    }
    return true;
}

} // namespace mksample
