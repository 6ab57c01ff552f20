// The sample data of the third set of enemy kinds: their texture packs (one
// plain-coloured texel per picture) and the set file set0002_e3 that places
// one of each on the test land's open floor around the lead's start.
#include "tools/mksample/SolidPack.h"
#include "tools/setfile/SetFileBuild.h"

#include <cstdio>

namespace mksample {

namespace {

struct Enemy3Pack {
    const char* name;
    std::uint32_t firstIndex;
    std::vector<SolidPackPicture> pictures;
};

setfile::Row Enemy3Row(std::uint16_t id, std::int16_t rotX, std::int16_t rotY, std::int16_t rotZ, float x, float y,
                       float z, float p0, float p1, float p2) {
    setfile::Row r;
    r.id = id;
    r.rotX = rotX;
    r.rotY = rotY;
    r.rotZ = rotZ;
    r.pos[0] = x;
    r.pos[1] = y;
    r.pos[2] = z;
    r.param[0] = p0;
    r.param[1] = p1;
    r.param[2] = p2;
    return r;
}

// The electric orb's body and coil, and the nine frames of its shock.
std::vector<SolidPackPicture> ElectricYolmPictures() {
    std::vector<SolidPackPicture> out = {{"yolm_e_body", 0xFFE0E060u}, {"yolm_e_coil", 0xFF808020u}};
    for (int i = 1; i <= 9; ++i) {
        char name[8];
        std::snprintf(name, sizeof name, "pika%02d", i);
        out.push_back({name, 0xC0A0E0FFu + static_cast<std::uint32_t>(i) * 0x10u});
    }
    return out;
}

} // namespace

bool BuildEnemy3Files(const std::filesystem::path& gd) {
    const Enemy3Pack packs[] = {
        {"E_PATHYOLMTEX", 0x7D00, {{"pathyolm_body", 0xFF80A040u}, {"pathyolm_eye", 0xFFFF2020u}}},
        {"E_PATHZUVEKTEX", 0x7D02, {{"pathzuvek_body", 0xFF7080A0u}, {"pathzuvek_wing", 0xFF405060u}}},
        {"E_ORPETEX", 0x7D04, {{"orpel_core", 0xFFA0A0B0u}, {"orpel_pod", 0xFFE0C020u}}},
        {"E_QEVTEX", 0x7D06, {{"qev_body", 0xFF60A060u}, {"qev_tread", 0xFF303030u}}},
        {"E_T_QEVTEX", 0x7D08, {{"qev_t_body", 0xFFA06060u}, {"qev_t_tread", 0xFF303030u}}},
        {"E_GOLDTEX", 0x7D0A, {{"gold_body", 0xFFE0C040u}, {"gold_lamp", 0xFFFFFFC0u}}},
        {"E_OVTEX", 0x7D40, {{"ov_body", 0xFF8090A0u}, {"ov_gun", 0xFF404850u}, {"ov_shield", 0xC060A0FFu}}},
        {"E_YOLMTEX", 0x7D44, {{"yolm_body", 0xFFC0A0E0u}, {"yolm_eye", 0xFFFF4040u}}},
        {"E_G_YOLMTEX", 0x7D46, {{"yolm_g_body", 0xFF80A0C0u}, {"yolm_g_gun", 0xFF404040u}}},
        {"E_B_YOLMTEX", 0x7D48, {{"yolm_b_body", 0xFFC08060u}, {"yolm_b_hatch", 0xFF302010u}}},
        {"E_S_YOLMTEX", 0x7D4A, {{"yolm_s_body", 0xFF60C080u}, {"yolm_s_spring", 0xFFC0C0C0u}}},
        {"E_E_YOLMTEX", 0x7D4C, ElectricYolmPictures()},
    };
    for (const Enemy3Pack& p : packs) {
        if (!SolidPackWrite(gd, p.name, p.firstIndex, p.pictures, 1)) return false;
    }
    // The lead starts at (-190, 0, -20) and walks along +x. Row 0: a jet path
    // enemy on path 6 that stops and hovers at its end near the middle of the
    // floor, firing all along (trigger radius 390); row 1: an ORPEL with
    // three pods ahead of the lead (home range 80, notice 160); row 2: a QEV
    // facing the lead's way in (territory 120); row 3: a gold enemy that
    // hovers 60 frames once it sees the lead coming (notice 160); row 4: a
    // sleeping OV walker with bursts of three (territory 100) north of the
    // way, the shielded OV standing on the lead's way and an OV waiting high
    // above the floor to drop in; row 5: a hidden
    // YOLM south of the way, and an electric YOLM that never calms down.
    const std::vector<setfile::Row> rows = {
        Enemy3Row(0, 0x6012, static_cast<std::int16_t>(0x80FF), 0x0003, -400.0f, 30.0f, -298.0f, 0.95f, 0.0f, 0.0f),
        Enemy3Row(1, 0x0000, 0x00FF, 0x0000, 60.0f, 25.0f, 60.0f, 0.0f, 20.0f, 100.0f),
        Enemy3Row(2, 0x0000, static_cast<std::int16_t>(0x80FF), 0x0000, 20.0f, 10.0f, 40.0f, 0.0f, 0.0f, 40.0f),
        Enemy3Row(3, 0x0006, static_cast<std::int16_t>(0x8000), 0x0400, 120.0f, 25.0f, -20.0f, 0.0f, 3.0f, 100.0f),
        Enemy3Row(4, 0x0003, 0x00FF, 0x003C, 40.0f, 0.0f, -90.0f, 0.0f, 2.0f, 100.0f),
        Enemy3Row(4, 0x0028, 0x00FF, 0x005A, -100.0f, 0.0f, -20.0f, 5.0f, 2.0f, 40.0f),
        Enemy3Row(4, 0x0002, 0x00FF, 0x003C, 0.0f, 60.0f, 60.0f, 6.0f, 2.0f, 100.0f),
        Enemy3Row(5, 0x0000, 0x00FF, 0x0400, -20.0f, 20.0f, 30.0f, 5.0f, 3.0f, 40.0f),
        Enemy3Row(5, 0x0000, 0x00FF, 0x0300, 80.0f, 25.0f, 40.0f, 2.0f, 0.0f, 40.0f),
    };
    // The path-flying Vorra of set0002_pv: path 6 from the path enemy's
    // placement, beams at speed 3 over points 0 to 3, hovering at the end,
    // path speed 3, trigger radius 330.
    const std::vector<setfile::Row> vorraRows = {
        Enemy3Row(0, 0x6013, static_cast<std::int16_t>(0x80FF), 0x0003, -400.0f, 30.0f, -298.0f, 0.8f, 0.0f, 0.3f),
    };
    if (!setfile::WritePair(gd, "set0002_e3", "", rows, {}) || !setfile::WritePair(gd, "set0002_pv", "", vorraRows, {})) {
        std::fprintf(stderr, "mksample: cannot write the set files of the third enemy set\n");
        return false;
    }
    return true;
}

} // namespace mksample
