// The second last boss's files below gd_PC/: the two transformed characters'
// model files (the boxed sample body under slot 400 for the lead and 401 for
// the rival), their motion files (every number of their 121 link rows, the
// flight rows among them), their texture archives and the shared effect
// archive "STAVEFFTEX"; and the fight's light file "stg66_light.bin", the
// guide robot's hints "mh0066", the sound bank "se_ac_lb2", a silent
// "boss_07.adx" and the fight's body, effect and title archives.
#include "tools/chunk/ChunkBuild.h"
#include "tools/common/ToolFiles.h"
#include "tools/cuesheet/CueSheetBuild.h"
#include "tools/mksample/SolidPack.h"
#include "tools/mksample/SoundEncode.h"
#include "tools/mksample/StageFileBytes.h"
#include "tools/player/PlayerFileBuild.h"
#include "tools/texture/TexArchiveBuild.h"
#include "tools/texture/TexBuild.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace mksample {

namespace {

// A cube that takes the list's second picture (the rival's jet glow).
chunkbuild::ModelDesc GlowCube(float half) {
    chunkbuild::ModelDesc model = playerbuild::BodyCubeModel(half);
    const std::vector<std::uint16_t> first = chunkbuild::TextureChunk(0, 0), second = chunkbuild::TextureChunk(0, 1);
    auto at = std::search(model.polygonWords.begin(), model.polygonWords.end(), first.begin(), first.end());
    if (at != model.polygonWords.end()) std::copy(second.begin(), second.end(), at);
    return model;
}

// The body under `slot` (400 the lead, 401 the rival) with its chest, hands
// and feet under the five slots from `nodes` on; the rival also carries its
// four hand and foot attachments, two glows each (a small and a large one
// shown by turns), from slot 412 on.
playerbuild::ModelFileDesc SuperModels(int slot, int nodes, bool attachments) {
    playerbuild::ModelFileDesc file;
    file.tree = playerbuild::SampleBody();
    file.entries.push_back({slot, 0, 0});
    // The sample body's torso, right and left hand, and its two feet.
    const int bodyNodes[5] = {1, 13, 9, 17, 20};
    for (int i = 0; i < 5; ++i) file.entries.push_back({nodes + i, bodyNodes[i], 0});
    if (!attachments) return file;
    const int small = static_cast<int>(file.tree.models.size());
    file.tree.models.push_back(GlowCube(1.0f));
    file.tree.models.push_back(GlowCube(1.5f));
    for (int i = 0; i < 8; ++i) {
        chunkbuild::NodeDesc node;
        node.model = small + (i & 1);
        file.entries.push_back({412 + i, static_cast<int>(file.tree.nodes.size()), 0});
        file.tree.nodes.push_back(node);
    }
    return file;
}

playerbuild::MotionFileDesc SuperMotions() {
    playerbuild::MotionFileDesc file;
    file.motions = playerbuild::SampleLeadMotions().motions;
    const auto motionOf = [](int number) -> int {
        switch (number) {
        case 88: case 89: case 94: case 95: case 96: case 97: return playerbuild::SampleRun;
        case 90: case 91: case 92: case 93: return playerbuild::SampleJump;
        case 21: case 27: case 104: return playerbuild::SampleFall;
        case 107: case 109: case 116: return playerbuild::SampleBrake;
        default: return playerbuild::SampleStand;
        }
    };
    for (int number = 0; number < 121; ++number)
        file.entries.push_back(
            {static_cast<std::uint16_t>(number), playerbuild::SampleBodyNodes, motionOf(number), 0});
    return file;
}

std::string Solid(std::uint32_t argb) {
    const std::vector<std::uint16_t> texels(16 * 16, texbuild::Rgb5a3FromArgb(argb));
    return texbuild::GvrtChunk(0, 5, 16, 16, texbuild::Rgb5a3Tiles(texels, 16, 16));
}

bool WriteCharacters(const std::filesystem::path& gd, std::string* error) {
    using playerbuild::Packed;
    // The lead glows gold, the rival silver-blue.
    const std::string lead = texbuild::GvmArchiveImage({{0, "stavik_body", 0x7800, std::nullopt, Solid(0xFFFFD040u)}});
    const std::string rival = texbuild::GvmArchiveImage({{0, "snoctel_body", 0x7801, std::nullopt, Solid(0xFFB0C8FFu)},
                                                         {1, "snoctel_jet", 0x7802, std::nullopt, Solid(0xFF40FFFFu)}});
    std::vector<texbuild::GvmArchiveTexture> effects;
    const char* names[15] = {"masatsu01", "s_wind",    "c_spear",   "super01",   "super02",
                             "super03",   "super04",   "super05",   "super06",   "super_s01",
                             "super_s02", "super_s03", "super_s04", "super_s05", "super_s06"};
    for (int i = 0; i < 15; ++i)
        effects.push_back({static_cast<std::uint16_t>(i), names[i], static_cast<std::uint32_t>(0x7810 + i), std::nullopt,
                           Solid(0xFFFFF0A0u)});
    return toolfiles::WriteWhole(gd / "STAVIKMDL.PRS", Packed(playerbuild::ModelFileImage(SuperModels(400, 402, false))), error) &&
           toolfiles::WriteWhole(gd / "SNOCTELMDL.PRS", Packed(playerbuild::ModelFileImage(SuperModels(401, 407, true))), error) &&
           toolfiles::WriteWhole(gd / "STAVIKMTN.PRS", Packed(playerbuild::MotionFileImage(SuperMotions())), error) &&
           toolfiles::WriteWhole(gd / "SNOCTELMTN.PRS", Packed(playerbuild::MotionFileImage(SuperMotions())), error) &&
           toolfiles::WriteWhole(gd / "STAVIKTEX.PRS", Packed(lead), error) &&
           toolfiles::WriteWhole(gd / "SNOCTELTEX.PRS", Packed(rival), error) &&
           toolfiles::WriteWhole(gd / "STAVEFFTEX.PRS", Packed(texbuild::GvmArchiveImage(effects)), error);
}

bool WriteFight(const std::filesystem::path& gd, std::string* error) {
    using namespace stagefile;
    // Twelve light entries. A light's direction is the way its rays travel,
    // so they shine down on the players from above, keeping the fight's own
    // strengths: entry 0 on the players, entries 1 and 2 dimmer, 8 and 9
    // softer with more ambient. Entry 6 (ambient only, red) stays the fight's.
    std::string light;
    for (int n = 0; n < 12; ++n) {
        std::array<float, 8> row = {0.0f, -0.94f, -0.34f, 1.0f, 0.5f, 1.0f, 1.0f, 1.0f};
        if (n == 1 || n == 2) row[3] = 0.3f, row[4] = 0.6f;
        if (n == 8 || n == 9) row[3] = 0.5f, row[4] = 0.8f;
        if (n == 6) row = {0.0f, 0.707f, 0.707f, 0.0f, 1.0f, 1.0f, 0.5f, 0.5f};
        for (float f : row) PutBeFloat(light, f);
    }
    bool ok = Write(gd / "stg66_light.bin", light);
    std::vector<std::string> lines;
    for (int i = 0; i < 24; ++i)
        lines.push_back(i % 2 ? "DASH AT THE GLOWING SPOT" : "STRIKE THE WEAK POINT, THEN HAND OVER");
    const std::string hints = Packed(MessageRun(lines));
    for (const char* folder : {"Message", "MessageK"}) ok = ok && Write(gd / folder / "mh0066e.prs", hints);
    std::vector<cuesheet::CueSource> five;
    for (std::uint16_t n = 0; n < 20; ++n)
        five.push_back({n, false, cuesheet::ToneAdx(110.0 + 17.0 * n, 0.2, 8000, 22050, false)});
    ok = ok && toolfiles::WriteWhole(gd / "MLT" / "se_ac_lb2" / "05.csb", cuesheet::BuildCueSheet(five), error);
    const std::vector<std::int16_t> silence(22050 * 2, 0);
    ok = ok && Write(gd / "ADX" / "boss_07.adx",
                     soundenc::EncodeAdx(silence, 2, 22050, soundenc::AdxLoop{true, 0, 22050}));
    return ok;
}

// The fight's own archives, as the data library's lists of the same names
// list them: the body's sixteen pictures, the eight effects and the title
// card's twenty-four plates.
bool WriteArchives(const std::filesystem::path& gd) {
    const auto numbered = [](const char* stem, int count, std::uint32_t argb) {
        std::vector<SolidPackPicture> pictures;
        for (int i = 0; i < count; ++i)
            pictures.push_back({std::string(stem) + (i < 10 ? "0" : "") + std::to_string(i), argb});
        return pictures;
    };
    const std::vector<SolidPackPicture> effects = {
        {"ikura04", 0xFFFF9040u, true},    {"ef_beam01", 0xFFFF6080u, true},       {"ef_beam02", 0xFFFFA0C0u, true},
        {"masatsu_b", 0xFFFFF0C0u, true},  {"ikura_ef01", 0xFFFFD080u, true},      {"ikura05", 0xFFFFB060u, true},
        {"last2particle00", 0xFFFFFFFFu, true}, {"last2particle01", 0xFFC0E0FFu, true}};
    return SolidPackWrite(gd, "modeltex_bosslast2", 0x7770, numbered("bl2_body", 16, 0xFF808890u), 1) &&
           SolidPackWrite(gd, "efftex_bosslast2", 0x7780, effects, 1) &&
           SolidPackWrite(gd, "titletex_bosslast2", 0x7790, numbered("tt_bl2_", 24, 0xFFF0E8FFu), 1);
}

} // namespace

bool BuildBossLast2Files(const std::filesystem::path& gd) {
    std::string error;
    if (WriteCharacters(gd, &error) && WriteFight(gd, &error) && WriteArchives(gd)) return true;
    std::fprintf(stderr, "mksample: cannot write the second last boss's files %s\n", error.c_str());
    return false;
}

} // namespace mksample
