// The first last boss's texture list below gd_PC/: its ten textures, each a
// pack of its own name ("prs\<name>.pak"), as the list loads them by name.
#include "tools/mksample/SolidPack.h"

#include <cstdio>
#include <filesystem>

namespace mksample {

bool BuildBossLast1Files(const std::filesystem::path& gd) {
    // Lightning in pale blue, energy in violet, the pods in orange, the tube
    // and its sparks in cyan, the weak point in red.
    const SolidPackPicture pictures[10] = {
        {"blightning01", 0xFFA0C0FFu}, {"energy01", 0xFFC060FFu},  {"blightning02", 0xFF80A0FFu},
        {"ikura02", 0xFFFF9040u},      {"ikura01", 0xFFFFB060u},   {"tube_ef01", 0xFF40E0F0u},
        {"energy_ef01", 0xFFE0A0FFu},  {"ikura_ef01", 0xFFFFD080u}, {"weakpoint01", 0xFFFF3030u},
        {"weakpoint02", 0xFFFF6060u},
    };
    std::uint32_t index = 0x7700;
    for (const SolidPackPicture& p : pictures) {
        if (SolidPackWrite(gd, p.name, index++, {p}, 8)) continue;
        std::fprintf(stderr, "mksample: cannot write the first last boss's texture %s\n", p.name.c_str());
        return false;
    }
    return true;
}

} // namespace mksample
