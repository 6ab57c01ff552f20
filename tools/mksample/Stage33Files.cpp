// Stage 33's files below gd_PC/: the placement pair "set0033_s.bin" /
// "set0033_u.bin" (a ring of rings and four item boxes on the arena), the fog,
// the guide-robot texts "mh0033", a camera file, the background's archive
// "bgtex33" and the hunters' title cards. The music is stage 29's.
#include "tools/mksample/SolidPack.h"

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace mksample {

bool WriteBattleStageFiles(const std::filesystem::path& gd, int stage, std::uint32_t fogColour,
                           const std::vector<std::string>& hints);
bool WriteBattlePlacement(const std::filesystem::path& gd, const char* base, float cx, float floor, float cz,
                          std::uint16_t ring, std::uint16_t itemBox);

bool BuildStage33Files(const std::filesystem::path& gd) {
    const auto letters = [](const char* prefix, const char* name, std::uint32_t colour) {
        std::vector<SolidPackPicture> pictures;
        for (const char* c = name; *c; ++c) pictures.push_back({std::string(prefix) + *c, colour});
        return pictures;
    };
    std::vector<SolidPackPicture> bg;
    for (int i = 1; i <= 13; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "tx_danger%03d", i);
        bg.push_back({name, i % 2 ? 0xFFE0C020u : 0xFF202020u});
    }
    bg.insert(bg.end(), {{"spacenbg128", 0xFF707880u}, {"meteo128_3", 0xFF305080u}, {"GvsZ001", 0xFFFFFFFFu}});
    const bool ok =
        WriteBattlePlacement(gd, "set0033", 0.0f, -340.0f, 0.0f, 0, 11) &&
        WriteBattleStageFiles(gd, 33, 0x00000010u,
                              {"PUNCH WHEN SHE LANDS", "CLIMB AWAY FROM HER", "RIDE THE UPDRAFT",
                               "PUNCH WHEN HE LANDS", "CLIMB AWAY FROM HIM", "RIDE THE UPDRAFT"}) &&
        SolidPackWrite(gd, "bgtex33", 0x6B50, bg, 1) &&
        SolidPackWrite(gd, "TITLETEX_GRUMBOLS", 0x6B40, letters("title_grumbols_", "grumbols", 0xFFE03030u), 1) &&
        SolidPackWrite(gd, "TITLETEX_ZIRRA", 0x6B48, letters("title_zirra_", "zirra", 0xFFE040E0u), 1);
    if (!ok) std::fprintf(stderr, "mksample: cannot write stage 33's files\n");
    return ok;
}

} // namespace mksample
