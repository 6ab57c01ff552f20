// The guard robots' shared texture archives below gd_PC/: the effect
// textures (the jet flame "jet1", the missile smoke strip, the gun flash), the
// lock-on and shot textures, the intro overlay's 19 letters and each robot's
// title archive (the data sheet and eight title pieces).
#include "tools/mksample/SolidPack.h"

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace mksample {

bool BuildBossWmechFiles(const std::filesystem::path& gd) {
    // An orange flame, a grey smoke strip, a yellow flash.
    bool ok = SolidPackWrite(gd, "wmech_eff_tex", 0x7600,
                             {{"jet1", 0xFFFF8020u}, {"msl_smoke", 0xFFB0B0B0u}, {"gun_flash", 0xFFFFFF60u}}, 8);
    ok = ok && SolidPackWrite(gd, "wmech_eff2_tex", 0x7604,
                              {{"lockon01", 0xFFFF2020u}, {"lockon02", 0xFFFF4040u}, {"lockon03", 0xFFFF6060u},
                               {"shot_eff01", 0xFF40C0FFu, true}, {"shot_eff02", 0xFF60D0FFu, true},
                               {"shot_eff03", 0xFF80E0FFu, true}},
                              16);
    ok = ok && SolidPackWrite(gd, "wmech_title_mojitex", 0x7610, SolidPackNumbered("moji_", 19, 0xFFFFFFFFu, 1, 1), 1);
    const char* const titles[3][2] = {{"stompor_title_tex", "stompor_title_"},
                                      {"scorchel_title_tex", "scorchel_title_"},
                                      {"mrvk_title_tex", "mrvk_title_"}};
    for (int k = 0; k < 3 && ok; ++k) {
        // The data sheet in green, the title pieces in white.
        std::vector<SolidPackPicture> pictures = {{std::string(titles[k][1]) + "sheet", 0xFF30C060u}};
        for (const SolidPackPicture& p : SolidPackNumbered(titles[k][1], 8, 0xFFFFFFFFu, 1, 1)) pictures.push_back(p);
        ok = SolidPackWrite(gd, titles[k][0], 0x7630 + 0x10u * static_cast<std::uint32_t>(k), pictures, 1);
    }
    if (!ok) std::fprintf(stderr, "mksample: cannot write the guard robots' texture archives\n");
    return ok;
}

} // namespace mksample
