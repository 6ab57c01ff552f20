// The treasure hunt's sample files: the hint file of the sample stage in
// every language and prompt folder ("Message/eh0001e.prs" ... with nine hints,
// three for each of three hiding places), and the hunt's screen-picture
// archives with the 23 pictures the radar, the close sign and the found-piece
// icons draw (one colour each, so a picture can be told by its colour).
#include "tools/common/ToolFiles.h"
#include "tools/player/PlayerFileBuild.h"
#include "tools/prs/PrsCompress.h"
#include "tools/texture/TexArchiveBuild.h"
#include "tools/texture/TexBuild.h"

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace mksample {

namespace {

// A message file as the hint loader reads it: big-endian offsets ended by
// 0xFFFFFFFF, then the zero-ended texts.
std::vector<std::uint8_t> HintFileBytes(const std::vector<std::string>& texts) {
    std::vector<std::uint8_t> file(4 * (texts.size() + 1));
    auto put = [&](std::size_t at, std::uint32_t word) {
        for (int b = 0; b < 4; ++b) file[at + b] = static_cast<std::uint8_t>(word >> (24 - 8 * b));
    };
    for (std::size_t i = 0; i < texts.size(); ++i) {
        put(4 * i, static_cast<std::uint32_t>(file.size()));
        file.insert(file.end(), texts[i].begin(), texts[i].end());
        file.push_back(0);
    }
    put(4 * texts.size(), 0xFFFFFFFFu);
    return file;
}

bool HintWrite(const std::filesystem::path& path, const std::string& bytes) {
    std::string error;
    if (toolfiles::WriteWhole(path, bytes.data(), bytes.size(), &error)) return true;
    std::fprintf(stderr, "mksample: %s\n", error.c_str());
    return false;
}

// One 16 x 16 texture of one colour per picture of the hunt.
std::string HuntPictureArchive(const char* stem, std::uint32_t globalBase) {
    std::vector<texbuild::GvmArchiveTexture> textures;
    std::vector<std::string> names;
    for (int i = 0; i < 23; ++i) {
        const std::uint32_t argb = 0xFF000000u | (static_cast<std::uint32_t>(i * 11) << 16) |
                                   (static_cast<std::uint32_t>(255 - i * 11) << 8) | 0x40u;
        const std::vector<std::uint16_t> texels(16 * 16, texbuild::Rgb5a3FromArgb(argb));
        const std::string chunk = texbuild::GvrtChunk(0, 5, 16, 16, texbuild::Rgb5a3Tiles(texels, 16, 16));
        names.push_back(std::string(stem) + "_" + std::to_string(i));
        textures.push_back({static_cast<std::uint16_t>(i), names.back(), globalBase + i, std::nullopt, chunk});
    }
    return texbuild::GvmArchiveImage(textures);
}

} // namespace

bool BuildHuntHintFiles(const std::filesystem::path& gd) {
    static const char letters[] = {'j', 'e', 'f', 's', 'g', 'i'};
    for (char letter : letters) {
        for (const char* folder : {"Message", "MessageK"}) {
            std::vector<std::string> hints;
            for (int place = 0; place < 3; ++place)
                for (int level = 1; level <= 3; ++level)
                    hints.push_back("Hint " + std::to_string(level) + " of place " + std::to_string(place) + " (" +
                                    letter + ")");
            const std::string packed = [&] {
                const std::vector<std::uint8_t> plain = HintFileBytes(hints);
                const std::vector<std::uint8_t> prs = prstool::Compress(plain);
                return std::string(prs.begin(), prs.end());
            }();
            if (!HintWrite(gd / folder / (std::string("eh0001") + letter + ".prs"), packed)) return false;
        }
    }
    const struct {
        const char* stem;
        std::uint32_t globalBase;
    } archives[] = {{"GGAMETEX", 0x5400}, {"GGAMETEXWV", 0x5420}, {"GGAMETEXDZ", 0x5440}};
    for (const auto& a : archives) {
        if (!HintWrite(gd / (std::string(a.stem) + ".PRS"), playerbuild::Packed(HuntPictureArchive(a.stem, a.globalBase))))
            return false;
    }
    return true;
}

} // namespace mksample
