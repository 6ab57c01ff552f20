// Sample pictures of the shared effects as PC texture packs: the common effect
// textures "efftex_common" (explosion and dust puffs, earth clods, the
// explosion flash, flames, sparks, the fire sphere, splash droplets, the
// warp-hole glows, the ripple, and the 39 item-effect pictures of shields and
// invincibility), the splash packs "BSPLASH", "BSPLASHSM" and "BSPLASHLB1" and
// the enemies' explosion pack "E_EXPTEX", and the rocket exhaust's puffs
// "roketthrust01" to "roketthrust08".
// Each picture is one plain-coloured texel.
#include "tools/mksample/SolidPack.h"

#include <cstdio>
#include <string>
#include <vector>

namespace mksample {

namespace {

// "prefix01" .. "prefixNN" in one colour.
void EffectSeries(std::vector<SolidPackPicture>& out, const char* prefix, int first, int last, std::uint32_t argb) {
    for (int i = first; i <= last; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "%s%02d", prefix, i);
        out.push_back({name, argb});
    }
}

std::vector<SolidPackPicture> SplashPictures() {
    std::vector<SolidPackPicture> pictures = {{"pasha01", 0xC0E0F0FFu}, {"pasha03", 0xC0C0E0FFu}};
    EffectSeries(pictures, "water", 1, 8, 0xC0E0F0FFu);
    return pictures;
}

} // namespace

bool BuildEffectTextures(const std::filesystem::path& gd) {
    std::vector<SolidPackPicture> common;
    EffectSeries(common, "bomb", 3, 14, 0xFFFFA040u);
    EffectSeries(common, "dust", 1, 8, 0xFFC0B0A0u);
    common.push_back({"tsuchi_yama", 0xFF806040u});
    EffectSeries(common, "exp", 1, 8, 0xFFFFE080u);
    EffectSeries(common, "flame", 1, 10, 0xFFFF8020u);
    common.push_back({"p_exp", 0xFFFFFFC0u});
    common.push_back({"bombfire", 0xFFFFC060u});
    EffectSeries(common, "splash_a", 1, 8, 0xFFE0F0FFu);
    common.push_back({"sikake_37_32", 0xFF80C0FFu});
    common.push_back({"sikake_33_128", 0xFFC0E0FFu});
    common.push_back({"watercolumn01", 0x80E0F0FFu});
    // The item-effect list, in its order.
    EffectSeries(common, "barria_n", 1, 8, 0x8060A0FFu);
    EffectSeries(common, "barria_t", 1, 11, 0xC0FFF060u);
    EffectSeries(common, "muteki", 1, 8, 0xFFFFFFA0u);
    common.push_back({"mutekiball", 0xFFFFFFE0u});
    common.push_back({"bubble", 0x80C0E0FFu});
    if (!SolidPackWrite(gd, "efftex_common", 0x7800, common, 1)) return false;
    std::uint32_t index = 0x7900;
    for (const char* pack : {"BSPLASH", "BSPLASHSM", "BSPLASHLB1"}) {
        const std::vector<SolidPackPicture> pictures = SplashPictures();
        if (!SolidPackWrite(gd, pack, index, pictures, 1)) return false;
        index += static_cast<std::uint32_t>(pictures.size());
    }
    // The enemies' explosion shells: the fire and its second frame.
    if (!SolidPackWrite(gd, "E_EXPTEX", 0x7A00, {{"exp_fire0", 0xFFFFB040u}, {"exp_fire1", 0xFFFF8020u}}, 1)) return false;
    // The rocket exhaust's eight puffs, each a pack of its own name: soft
    // round smoke, paler frame by frame.
    for (std::uint32_t i = 1; i <= 8; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "roketthrust%02u", i);
        const std::uint32_t grey = 0xF0u - 8u * i;
        if (!SolidPackWrite(gd, name, 0x9E00 + i - 1, {{name, 0xFF000000u | grey << 16 | grey << 8 | grey, true}}, 16))
            return false;
    }
    return true;
}

} // namespace mksample
