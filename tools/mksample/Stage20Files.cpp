// Stage 20's files below gd_PC/: the placement pair "set0020_s.bin" /
// "set0020_u.bin" (a ring of rings and four item boxes on the deck), the light
// file, the fog, the guide-robot texts "mh0020" and a camera file. The yard's
// archives, the bank "se_ac_ar.mlt" and the cards' letters are stage 12's and
// stage 29's; the music is stage 29's.
#include "tools/mksample/StageFileBytes.h"

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace mksample {

bool WriteBattleStageFiles(const std::filesystem::path& gd, int stage, std::uint32_t fogColour,
                           const std::vector<std::string>& hints);
bool WriteBattlePlacement(const std::filesystem::path& gd, const char* base, float cx, float floor, float cz,
                          std::uint16_t ring, std::uint16_t itemBox);

bool BuildStage20Files(const std::filesystem::path& gd) {
    std::string light;
    for (int n = 0; n < 12; ++n)
        for (float f : {0.3f, -1.0f, 0.2f, 1.0f, 0.5f, 1.0f, 1.0f, 1.0f}) stagefile::PutBeFloat(light, f);
    const bool ok = WriteBattlePlacement(gd, "set0020", 15.0f, -170.0f, -20.0f, 0, 11) &&
                    stagefile::Write(gd / "stg20_light.bin", light) &&
                    WriteBattleStageFiles(gd, 20, 0x8098B000u,
                                          {"STRAFE HIS SHOTS", "LOCK ON AND FIRE", "STAY ON THE DECK",
                                           "DODGE HIS LOCK ON", "FIRE WHEN HE TAUNTS", "STAY ON THE DECK"});
    if (!ok) std::fprintf(stderr, "mksample: cannot write stage 20's files\n");
    return ok;
}

} // namespace mksample
