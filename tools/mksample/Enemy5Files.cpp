// The sample data of the fifth band of enemy kinds: their texture packs (one
// plain-coloured texel a picture, named as the kinds' texture lists name
// them) and the set file set0002_e5, which places one of each kind on the test
// land's open floor around the lead's start at (-190, 0, -20): row 0 of its
// list is "E 1000", 1 "E SARU", 2 "E UNI", 3 "E BATABATA", 4 "E BEETON",
// 5 "E SW OLVRAN", 6 "E OLVRAN", 7 "E AKAHIGE".
#include "tools/mksample/SolidPack.h"
#include "tools/setfile/SetFileBuild.h"

#include <cstdio>
#include <string>

namespace mksample {

namespace {

struct Enemy5Pack {
    const char* name;
    std::uint32_t firstIndex;
    std::vector<SolidPackPicture> pictures;
};

// `count` pictures "<prefix>0" .. in one colour.
std::vector<SolidPackPicture> Enemy5Frames(const char* prefix, int count, std::uint32_t argb) {
    std::vector<SolidPackPicture> out;
    for (int i = 0; i < count; ++i) out.push_back({std::string(prefix) + std::to_string(i), argb});
    return out;
}

setfile::Row Enemy5Row(std::uint16_t id, std::int16_t rotX, std::int16_t rotY, std::int16_t rotZ, float x, float y,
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

} // namespace

bool BuildEnemy5Files(const std::filesystem::path& gd) {
    std::vector<SolidPackPicture> ghora = {{"ghora_body", 0xFF803020u}, {"ghora_eye", 0xFFFFFFFFu},
                                           {"ghora_fire", 0xFFFF8020u}, {"ghora_fire2", 0xFFFFC040u}};
    for (const SolidPackPicture& p : Enemy5Frames("ghora_puff", 8, 0xC0FFA040u)) ghora.push_back(p);
    const Enemy5Pack packs[] = {
        {"E_OLVTEX", 0x7D00, {{"olvran_body", 0xFF708090u}, {"olvran_wing", 0xFF506070u}, {"olvran_bomb", 0xFF303030u}}},
        {"E_1000TEX", 0x7D04, {{"e1000_body", 0xFF808890u}, {"e1000_gun", 0xFF404040u}, {"e1000_jet", 0xC080C0FFu}}},
        {"E_SARUTEX", 0x7D08, {{"saru_body", 0xFF906040u}, {"saru_face", 0xFFE0C0A0u}}},
        {"E_UNITEX", 0x7D0C, {{"uni_body", 0xFF304080u}, {"uni_eye", 0xFFFFFFFFu}, {"uni_spike", 0xFFC0C0C0u}}},
        {"E_GHORATEX", 0x7D10, ghora},
        {"E_AKAHIGETEX", 0x7D20, Enemy5Frames("akahige", 7, 0xFFA02020u)},
        {"E_BATATEX", 0x7D28, {{"bata_body", 0xFF402040u}, {"bata_wing", 0xFF603060u}, {"bata_eye", 0xFFFFFF00u},
                               {"bata_belly", 0xFF806080u}}},
        {"E_BEETONTEX", 0x7D2C, {{"beeton_body", 0xFF206020u}, {"beeton_wing", 0xFF40A040u}, {"beeton_eye", 0xFFFF0000u},
                                 {"beeton_gun", 0xFF404040u}, {"beeton_jet", 0xC0FFC080u}}},
    };
    for (const Enemy5Pack& p : packs) {
        if (!SolidPackWrite(gd, p.name, p.firstIndex, p.pictures, 1)) return false;
    }
    // The lead starts west of them all and walks along +x: the switch lies on
    // its way and starts the bomber; the standing E 1000 fires bursts of three every 90 frames and
    // the hover one cruises near it; the monkey throws plain bombs; the GHORA
    // chases (a UNI waits on the far side); the BATABATA swoops along the lead's line; the BEETON flies in
    // from 60 behind its point and fires bursts of three.
    const std::vector<setfile::Row> rows = {
        Enemy5Row(0, 3, 0x00FF, 90, -110.0f, 0.0f, 40.0f, 0.0f, 3.0f, 40.0f),
        Enemy5Row(0, 2, 0x00FF, 60, -60.0f, 25.0f, -80.0f, 1.0f, 3.0f, 60.0f),
        Enemy5Row(1, 0x0000, 0x00FF, 30, -130.0f, 0.0f, 60.0f, 0.0f, 0.0f, 60.0f),
        Enemy5Row(2, 0, 0x00FF, 0, -100.0f, 5.0f, -60.0f, 1.0f, 0.0f, 60.0f),
        // A UNI of its own (kind 0, spiked balls) off the lead's way.
        Enemy5Row(2, 0, 0x00FF, 0, -150.0f, 5.0f, 60.0f, 0.0f, 0.0f, 0.0f),
        Enemy5Row(3, 0, 0x00FF, 0, -110.0f, 15.0f, -20.0f, 90.0f, 40.0f, 40.0f),
        Enemy5Row(4, 3, 0x00FF, 60, -90.0f, 45.0f, 10.0f, 60.0f, 100.0f, 60.0f),
        Enemy5Row(5, 1, 0x0003, 0, -160.0f, 5.0f, -20.0f, 20.0f, 20.0f, 20.0f),
        // The bomber of trigger 3 waits unseen far west; once the switch fires
        // it flies its straight path and drops three bombs, 40 apart, onto the
        // lead's line from the path's second point on.
        Enemy5Row(6, 0x0101, 0x0003, 40, -420.0f, 80.0f, -20.0f, -60.0f, 0.0f, -20.0f),
        // The hovering bomber faces west, toward the lead, and drops its rack of three.
        Enemy5Row(7, 0, static_cast<std::int16_t>(0x80FF), 0, -120.0f, 40.0f, 20.0f, 0.0f, 40.0f, 60.0f),
    };
    if (!setfile::WritePair(gd, "set0002_e5", "", rows, {})) {
        std::fprintf(stderr, "mksample: cannot write the set files of the fifth enemy band\n");
        return false;
    }
    return true;
}

} // namespace mksample
