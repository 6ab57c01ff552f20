// The ghost boss's arena files below gd_PC/: the placement pair
// "set_b_Gloomsby_s.bin" / "set_b_Gloomsby_u.bin" (a ring of rings round the
// column, two ceiling doors and a floor hatch that follow the hourglass) and
// the guide robot's hints "mh0063", and the fight's texture packs: the doors'
// objects, the boss model's pictures, the fire's frames and the title card's
// letters and bars.
#include "tools/mksample/SolidPack.h"
#include "tools/mksample/StageFileBytes.h"
#include "tools/setfile/SetFileBuild.h"

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace mksample {
namespace {

using namespace stagefile;

constexpr std::uint16_t GbRing = 6, GbDoor = 45;

setfile::Row GbRow(std::uint16_t id, float x, float y, float z, std::int16_t rx = 0, std::int16_t ry = 0) {
    setfile::Row r;
    r.id = id;
    r.rotX = rx;
    r.rotY = ry;
    r.rotZ = 0; // the hourglass id the doors follow
    r.pos[0] = x;
    r.pos[1] = y;
    r.pos[2] = z;
    return r;
}

// Every row here goes into the first list of the pair; the caller passes an empty second one.
std::vector<setfile::Row> GbPlacement() {
    std::vector<setfile::Row> rows;
    for (int i = 0; i < 12; ++i) {
        // Twelve steps of 30 degrees on a circle of radius 165 centred on x = 200, z = 0. Ring 0
        // lands at (200, -30, 165) and ring 3 at about (365, -30, 0).
        const float a = 6.2831853f * static_cast<float>(i) / 12.0f;
        rows.push_back(GbRow(GbRing, 200.0f + 165.0f * std::sin(a), -30.0f, 165.0f * std::cos(a)));
    }
    rows.push_back(GbRow(GbDoor, 200.0f, 40.0f, 255.0f));
    // 0x8000 is above the largest int16, so the cast stores the same bits as -32768.
    rows.push_back(GbRow(GbDoor, 200.0f, 40.0f, -255.0f, 0, static_cast<std::int16_t>(0x8000)));
    // The floor hatch shares the ceiling doors' id; only its place and its two rotations set it
    // apart.
    rows.push_back(GbRow(GbDoor, 440.0f, -40.0f, 0.0f, 0x4000, 0x4000));
    return rows;
}

// Writes four packs in turn and stops at the first that fails, so earlier packs may already be on
// disk. The effect pack holds 10 + 16 + 16 = 42 pictures, fewer than the 48 numbers between its
// base 0x9A58 and the title pack's 0x9A88.
bool GbTexturePacks(const std::filesystem::path& gd) {
    std::vector<SolidPackPicture> fire;
    // These names carry a single digit, "gfireb0" to "gfireb9", so they are built here, while the
    // two runs below use two-digit numbers.
    for (int i = 0; i < 10; ++i) fire.push_back({"gfireb" + std::to_string(i), 0xFFFF9030u, true});
    for (const auto& p : SolidPackNumbered("gexpb", 16, 0xFFFFD060u, 0, 2, true)) fire.push_back(p);
    for (const auto& p : SolidPackNumbered("ghf", 16, 0xFFFF5020u, 0, 2, true)) fire.push_back(p);
    std::vector<SolidPackPicture> title = {{"tt_gb_bar00", 0xFF8090C0u}};
    // Each letter is listed once, so the double o of the name shares one picture.
    for (const char* letter : {"g", "l", "o", "m", "s", "b", "y"})
        title.push_back({std::string("tt_gb_") + letter, 0xFFE8ECFFu});
    // Bar 00 already leads the list, ahead of the letters. Skipping it here avoids a duplicate and
    // adds only 01 to 09, for 1 + 7 + 9 = 17 pictures.
    for (const auto& p : SolidPackNumbered("tt_gb_bar", 10, 0xFF8090C0u, 0, 2, false))
        if (p.name != "tt_gb_bar00") title.push_back(p);
    return SolidPackWrite(gd, "objtex_bossgloomb", 0x9A40, {{"dz_ghostceilingdoor", 0xFF706880u}}, 1) &&
           SolidPackWrite(gd, "modeltex_bossgloomb", 0x9A48,
                          {{"gb_mouth", 0xFF5A0818u}, {"gb_tooth", 0xFFF0F0E8u}, {"gb_tongue", 0xFFC04060u},
                           {"gb_body", 0xFFE4ECFFu}, {"gb_body2", 0xFFC8D4F0u}, {"gb_eye", 0xFF101020u},
                           {"gb_eye2", 0xFFFFE060u}, {"gb_eye3", 0xFFFF4040u}, {"gb_beam", 0xFFB0FFFFu, true}},
                          1) &&
           SolidPackWrite(gd, "efftex_bossgloomb", 0x9A58, fire, 1) &&
           SolidPackWrite(gd, "titletex_bossgloomb", 0x9A88, title, 1);
}

} // namespace

bool BuildBossGloomsbyFiles(const std::filesystem::path& gd) {
    if (!setfile::WritePair(gd, "set_b_Gloomsby", "", GbPlacement(), {})) {
        std::fprintf(stderr, "mksample: cannot write the ghost boss's set files\n");
        return false;
    }
    // Packed once, so both message folders get the same bytes.
    const std::string hints = Packed(MessageRun({"BEAT THE LITTLE GHOST TO STOP THE SAND", "DIG OUT ITS SHADOW",
                                                 "STRIKE IT WHILE IT FLEES"}));
    bool ok = true;
    for (const char* folder : {"Message", "MessageK"}) ok = ok && Write(gd / folder / "mh0063e.prs", hints);
    if (!ok) std::fprintf(stderr, "mksample: cannot write the ghost boss's hints\n");
    // Runs only when the hints were written, so a failed run prints one message from this
    // function, for the first group that failed.
    if (ok && !GbTexturePacks(gd)) {
        std::fprintf(stderr, "mksample: cannot write the ghost boss's texture packs\n");
        ok = false;
    }
    return ok;
}

} // namespace mksample
