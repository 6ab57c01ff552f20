// The Vorra's and the ghosts' sample data: their texture packs (the Vorra's
// eleven water pictures, the ghosts' three eye lists) and the set file
// set0002_e4 of the enemy runs: an arm Vorra, a riser in the test land's
// water, a burster on the open floor, a big ghost and a path ghost. Rows 0
// to 2 of its object list are "E VORRA", "E GHOST" and "E PATHGHOST". Each
// picture is one plain-coloured texel.
#include "tools/mksample/SolidPack.h"
#include "tools/setfile/SetFileBuild.h"

#include <cstdio>
#include <string>

namespace mksample {

namespace {

struct Enemy4At {
    float x, y, z;
};

setfile::Row Enemy4Row(std::uint16_t id, float kind, std::int16_t rotX, std::int16_t rotZ, Enemy4At at,
                       float scaleY, float scaleZ) {
    setfile::Row r;
    r.id = id;
    r.rotX = rotX;
    r.rotY = 0x00FF;  // no hunt group of its own
    r.rotZ = rotZ;
    r.pos[0] = at.x;
    r.pos[1] = at.y;
    r.pos[2] = at.z;
    r.param[0] = kind;
    r.param[1] = scaleY;
    r.param[2] = scaleZ;
    return r;
}

} // namespace

bool BuildEnemy4Files(const std::filesystem::path& gd) {
    std::vector<SolidPackPicture> water;
    for (int i = 0; i < 11; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "vorra%02d", i);
        const auto shade = static_cast<std::uint32_t>(0x60 + i * 12);
        water.push_back({name, 0xA0000000u | (shade << 8) | 0xFFu | ((shade / 2) << 16)});
    }
    struct Pack {
        const char* name;
        std::uint32_t firstIndex;
        std::vector<SolidPackPicture> pictures;
    };
    const Pack packs[] = {
        {"E_VORRATEX", 0x7C60, water},
        {"E_GHOSTEX", 0x7C70, {{"ghost_body", 0xC0F0F0FFu}, {"ghost_eye", 0xFF202020u}}},
        {"E_GHOSTEX2", 0x7C74, {{"ghost_body", 0xC0F0F0FFu}, {"ghost_eye", 0xFF606060u}}},
        {"E_GHOSTEX3", 0x7C78, {{"ghost_body", 0xC0F0F0FFu}, {"ghost_eye", 0xFFF0F0F0u}}},
    };
    for (const Pack& p : packs)
        if (!SolidPackWrite(gd, p.name, p.firstIndex, p.pictures, 1)) return false;
    // The lead walks from the west along z -20 and stands near the middle.
    // Arm Vorra (kind 0): attacks every 60 frames, beams of length 32 at speed 3,
    // near range 120. Riser (kind 5) in the water behind wall A, near range 300.
    // Burster (kind 6): 10 up, 12 blobs, swim area x -212..172, z -80..0 around
    // the lead's path. Big ghost (variant 4) where the lead stops: notices
    // within 150. Path ghost: path 0 at speed 3 once the lead is within 50.
    const std::vector<setfile::Row> rows = {
        Enemy4Row(0, 0.0f, 0x0020, 60, {-20.0f, 0.0f, -90.0f}, 3.0f, 60.0f),
        Enemy4Row(0, 5.0f, 0x0020, 40, {150.0f, 10.0f, 0.0f}, 3.0f, 240.0f),
        Enemy4Row(0, 6.0f, 0x2860, 0x0A14, {-100.0f, 0.0f, -60.0f}, 10.125f, 100.0f),
        Enemy4Row(1, 4.0f, 0, 0, {-10.0f, 0.0f, -20.0f}, 100.0f, 100.0f),
        Enemy4Row(2, 0.1f, 0x0000, 0, {-40.0f, 20.0f, -20.0f}, 0.0f, 0.3f),
    };
    if (!setfile::WritePair(gd, "set0002_e4", "", rows, {})) {
        std::fprintf(stderr, "mksample: cannot write the Vorra and ghost set files\n");
        return false;
    }
    return true;
}

} // namespace mksample
