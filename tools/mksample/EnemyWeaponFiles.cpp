// The enemy weapons' and ZUVEK's sample data: their texture packs (the bullet,
// laser and capturing-bullet packs with their one picture "ENEMY5", the bomb
// pack with its three, ZUVEK's pack; the glow "st_c20" and the jet puff "jet1"
// as packs of their own name, which the name loader looks for), and the set
// file set0002_zuv: four ZUVEKs on the test land's open floor around the
// lead's start. Each picture is one plain-coloured texel.
#include "tools/mksample/SolidPack.h"
#include "tools/setfile/SetFileBuild.h"

#include <cstdio>

namespace mksample {

namespace {

struct EnemyWeaponPack {
    const char* name;
    std::uint32_t firstIndex;
    std::vector<SolidPackPicture> pictures;
};

// A ZUVEK row: the variant and weapon words of rotation X and Z, shot speed,
// band height and territory (radius minus 80) in the scale.
setfile::Row ZuvekRow(std::int16_t rotX, std::int16_t rotZ, float x, float y, float z, float speed, float band,
                      float territory) {
    setfile::Row r;
    r.id = 0;
    r.rotX = rotX;
    r.rotY = 0x00FF;  // no hunt group of its own: counted in entry 255
    r.rotZ = rotZ;
    r.pos[0] = x;
    r.pos[1] = y;
    r.pos[2] = z;
    r.param[0] = speed;
    r.param[1] = band;
    r.param[2] = territory;
    return r;
}

} // namespace

bool BuildEnemyWeaponFiles(const std::filesystem::path& gd) {
    const EnemyWeaponPack packs[] = {
        {"E_BULTEX", 0x7C00, {{"ENEMY5", 0xFFFFE060u}}},
        {"E_LASTEX", 0x7C01, {{"ENEMY5", 0xFFFF4040u}}},
        {"E_CAPTEX", 0x7C02, {{"ENEMY5", 0x80A0E0FFu}}},
        {"E_BOMTEX", 0x7C03, {{"enemy2", 0xFF303030u}, {"enemy3", 0xFFC04020u}, {"weapon03", 0xFFFFC040u}}},
        {"E_ZUVEKTEX", 0x7C06, {{"zuvek_body", 0xFF6080A0u}, {"zuvek_parts", 0xFF404850u}}},
        {"st_c20", 0x7C08, {{"st_c20", 0xFFFFFFFFu}}},
        {"jet1", 0x7C09, {{"jet1", 0xC0FFC080u}}},
    };
    for (const EnemyWeaponPack& p : packs) {
        if (!SolidPackWrite(gd, p.name, p.firstIndex, p.pictures, 1)) return false;
    }
    // West of them all the lead starts out of reach (territories of 60 + 80)
    // and walks along +x into range: variant 0 walks at it and dashes; 1
    // hovers and shoots bullets in bursts of 3; 3 charges a laser of length 64
    // every 90 frames; 4 fires the capturing bubble.
    const std::vector<setfile::Row> rows = {
        ZuvekRow(0x0000, 0, -60.0f, 0.0f, 40.0f, 2.0f, 0.0f, 60.0f),
        ZuvekRow(0x0001, 3, 40.0f, 10.0f, -90.0f, 2.5f, 20.0f, 60.0f),
        ZuvekRow(0x4003, 90, -60.0f, 10.0f, -100.0f, 3.0f, 20.0f, 60.0f),
        ZuvekRow(0x0004, 0, -20.0f, 10.0f, 60.0f, 2.0f, 20.0f, 40.0f),
    };
    if (!setfile::WritePair(gd, "set0002_zuv", "", rows, {})) {
        std::fprintf(stderr, "mksample: cannot write the ZUVEK set files\n");
        return false;
    }
    return true;
}

} // namespace mksample
