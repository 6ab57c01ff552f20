// The first last boss's files below gd_PC/: its texture list's ten
// textures, each a pack of its own name ("prs\<name>.pak"), as the list loads
// them by name; the fight's five archives; and the fight's arena: the
// placement pair "set_b_Last1_s.bin" / "set_b_Last1_u.bin" (a ring of rings
// round the rim and two pieces of the feed tube), the light file
// "stgbl1_light.bin", the guide robot's five hints "mh0065", the sound bank
// "se_ac_lb1" with the fight's twenty sounds and a silent "boss_06.adx".
#include "tools/common/ToolFiles.h"
#include "tools/cuesheet/CueSheetBuild.h"
#include "tools/mksample/SolidPack.h"
#include "tools/mksample/SoundEncode.h"
#include "tools/mksample/StageFileBytes.h"
#include "tools/setfile/SetFileBuild.h"

#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace mksample {

namespace {

bool BuildBossLast1Arena(const std::filesystem::path& gd) {
    using namespace stagefile;
    std::vector<setfile::Row> rows;
    // Rings round the rim, 300 from the centre.
    for (int i = 0; i < 16; ++i) {
        setfile::Row r;
        r.id = 6;
        const double a = 6.283185307179586 * i / 16.0;
        r.pos[0] = static_cast<float>(300.0 * std::sin(a));
        r.pos[1] = 10.0f;
        r.pos[2] = static_cast<float>(300.0 * std::cos(a));
        rows.push_back(r);
    }
    // A few where the player starts, on the circle of 265.
    for (int i = 0; i < 5; ++i) {
        setfile::Row r;
        r.id = 6;
        r.pos[0] = 265.0f;
        r.pos[1] = 2.0f + 3.0f * static_cast<float>(i);
        r.pos[2] = 0.0f;
        rows.push_back(r);
    }
    // Two pieces of the boss's feed tube (ENESPARK, row 45) standing out of the
    // liquid behind the body, one of them laid over on its side.
    for (int i = 0; i < 2; ++i) {
        setfile::Row r;
        r.id = 45;
        r.pos[0] = i == 0 ? -120.0f : 120.0f;
        r.pos[1] = 0.0f;
        r.pos[2] = -320.0f;
        r.rotX = static_cast<std::int16_t>(i == 0 ? 0 : 0x2000);
        rows.push_back(r);
    }
    if (!setfile::WritePair(gd, "set_b_Last1", "", rows, {})) return false;
    // Twelve light entries. A light's direction is the way its rays travel,
    // so the arena's lights shine down from above the liquid: entry 0 on the
    // players (nearly overhead with a strong ambient, as the lead runs all
    // round the boss), entries 1 and 2 dimmer on the objects and the arena, entry 8 a
    // cooler one on the boss's body. Entries 6 (the orb's red glow, ambient
    // only) and 9 (the shell, the balls and the eggs) keep the fight's own.
    std::string light;
    for (int n = 0; n < 12; ++n) {
        const float dim = n == 1 || n == 2 ? 0.6f : 1.0f;
        std::array<float, 8> row = {0.0f, -0.94f, -0.34f, dim, 0.75f, 1.0f, 1.0f, 1.0f};
        if (n == 6) row = {0.0f, 0.707f, 0.707f, 0.0f, 1.0f, 1.0f, 0.5f, 0.5f};
        if (n == 8) row = {-0.5f, -0.8f, 0.3f, 0.9f, 0.45f, 0.9f, 0.95f, 1.0f};
        if (n == 9) row = {1.0f, 0.707f, 0.0f, 0.5f, 0.5f, 1.0f, 1.0f, 1.0f};
        for (float f : row) PutBeFloat(light, f);
    }
    bool ok = Write(gd / "stgbl1_light.bin", light);
    const std::string hints = Packed(MessageRun({"STRIKE THE ORB ON ITS BACK", "RIDE THE GLIDE UP TO ITS BACK",
                                                 "KEEP CLEAR OF ITS BREATH", "THE EGGS BURST ON TOUCH",
                                                 "JUMP FROM THE BACK PLATFORM"}));
    for (const char* folder : {"Message", "MessageK"}) ok = ok && Write(gd / folder / "mh0065e.prs", hints);
    std::vector<cuesheet::CueSource> five;
    for (std::uint16_t n = 0; n < 20; ++n)
        five.push_back({n, false, cuesheet::ToneAdx(120.0 + 15.0 * n, 0.2, 8000, 22050, false)});
    std::string error;
    ok = ok && toolfiles::WriteWhole(gd / "MLT" / "se_ac_lb1" / "05.csb", cuesheet::BuildCueSheet(five), &error);
    const std::vector<std::int16_t> silence(22050 * 2, 0);
    ok = ok && Write(gd / "ADX" / "boss_06.adx",
                     soundenc::EncodeAdx(silence, 2, 22050, soundenc::AdxLoop{true, 0, 22050}));
    if (!ok) std::fprintf(stderr, "mksample: cannot write the first last boss's arena files %s\n", error.c_str());
    return ok;
}

// The fight's five archives, as the data library's lists of the same names
// list them: effects, the second effects (the second last boss loads them
// too), the body, the liquid's sixteen frames in deepening greens and the
// title card's name plate.
bool BuildBossLast1Archives(const std::filesystem::path& gd) {
    std::vector<SolidPackPicture> second;
    for (int i = 1; i <= 8; ++i) second.push_back({"bosshajiki0" + std::to_string(i), 0xFFFFE0A0u, true});
    for (int i = 1; i <= 6; ++i) second.push_back({"a_eff0" + std::to_string(i), 0xFFA0E0FFu, true});
    std::vector<SolidPackPicture> water;
    for (int i = 0; i < 16; ++i)
        water.push_back({std::string("bl1_water") + (i < 10 ? "0" : "") + std::to_string(i),
                         0xFF204840u + static_cast<std::uint32_t>(i) * 0x000202u});
    return SolidPackWrite(gd, "efftex_bosslast1", 0x7720, SolidPackNumbered("bl1_eff", 4, 0xFFC0A0FFu), 1) &&
           SolidPackWrite(gd, "efftex2_bosslast1", 0x7730, second, 1) &&
           SolidPackWrite(gd, "modeltex_bosslast1", 0x7740, SolidPackNumbered("bl1_body", 4, 0xFF6A7A88u), 1) &&
           SolidPackWrite(gd, "watertex_bosslast1", 0x7750, water, 1) &&
           SolidPackWrite(gd, "titletex_bosslast1", 0x7760, SolidPackNumbered("tt_bl1_", 1, 0xFFE8F0FFu), 1);
}

} // namespace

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
    if (!BuildBossLast1Archives(gd)) {
        std::fprintf(stderr, "mksample: cannot write the first last boss's archives\n");
        return false;
    }
    return BuildBossLast1Arena(gd);
}

} // namespace mksample
