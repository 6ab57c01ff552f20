// The second guard robot's arena files below gd_PC/: the placement pair
// "set_b_stompor_s.bin" / "set_b_stompor_u.bin" (a grid of rings and one row of
// each arena object the list borrows from other stages), the light file
// "stg60_light.bin", the guide robot's three hints "mh0060", the sound bank
// "se_ac_wm" with the boss's twenty sounds, the music "boss_01.adx" and the
// texture archives the arena and the boss load.
#include "tools/common/ToolFiles.h"
#include "tools/cuesheet/CueSheetBuild.h"
#include "tools/mksample/SolidPack.h"
#include "tools/mksample/SoundEncode.h"
#include "tools/mksample/StageFileBytes.h"
#include "tools/setfile/SetFileBuild.h"

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace mksample {

namespace {

using namespace stagefile;

// Rows of the arena's object list.
constexpr std::uint16_t BwmRing = 6, BwmSignS = 44, BwmCar = 45, BwmLight2 = 46, BwmRoadObj = 47, BwmLight = 49,
                        BwmTree = 50, BwmBoards = 51;

setfile::Row BwmRow(std::uint16_t id, float x, float y, float z, std::int16_t ry = 0, float p0 = 0.0f,
                    float p1 = 0.0f) {
    setfile::Row r;
    r.id = id;
    r.rotY = ry;
    r.pos[0] = x;
    r.pos[1] = y;
    r.pos[2] = z;
    r.param[0] = p0;
    r.param[1] = p1;
    return r;
}

std::vector<setfile::Row> BwmPlacement() {
    std::vector<setfile::Row> rows;
    // Rings across the yard in a grid 40 apart.
    for (int i = 0; i < 5; ++i)
        for (int k = 0; k < 5; ++k)
            rows.push_back(BwmRow(BwmRing, -80.0f + 40.0f * i, 8.0f, -80.0f + 40.0f * k));
    // The arena's edge: a parked car, a tree, lamps, signs and road objects.
    rows.push_back(BwmRow(BwmCar, -110.0f, 0.0f, 90.0f, 0x2000, 0.0f, 8.0f));
    rows.push_back(BwmRow(BwmTree, 120.0f, 0.0f, 80.0f));
    rows.push_back(BwmRow(BwmSignS, 140.0f, 0.0f, -40.0f));
    rows.push_back(BwmRow(BwmLight2, -140.0f, 0.0f, -40.0f));
    rows.push_back(BwmRow(BwmRoadObj, 60.0f, 0.0f, 140.0f));
    rows.push_back(BwmRow(BwmRoadObj, 100.0f, 0.0f, 140.0f, 0x4000, 7.0f));
    rows.push_back(BwmRow(BwmLight, -60.0f, 0.0f, 140.0f));
    rows.push_back(BwmRow(BwmBoards, 0.0f, 0.0f, -145.0f));
    return rows;
}

// A short two-note loop for the fight's music.
std::string BwmTune() {
    const std::uint32_t rate = 22050;
    std::vector<std::int16_t> pcm(rate * 2 * 2);
    for (std::size_t i = 0; i < pcm.size() / 2; ++i) {
        const double t = static_cast<double>(i) / rate;
        const double note = 196.0 * (static_cast<int>(t * 4.0) % 2 ? 1.5 : 1.0);
        const auto v = static_cast<std::int16_t>(std::lround(5000.0 * std::sin(2.0 * M_PI * note * t)));
        pcm[2 * i] = pcm[2 * i + 1] = v;
    }
    const auto frames = static_cast<std::uint32_t>(pcm.size() / 2);
    return soundenc::EncodeAdx(pcm, 2, rate, soundenc::AdxLoop{true, 0, frames});
}

std::vector<SolidPackPicture> BwmPictures(const char* stem, int count, std::uint32_t argb) {
    std::vector<SolidPackPicture> pictures;
    for (int i = 0; i < count; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "%s%02d", stem, i);
        pictures.push_back({name, argb + 0x010101u * static_cast<std::uint32_t>(i % 8)});
    }
    return pictures;
}

// The boss models' 26 textures.
std::vector<SolidPackPicture> BwmModelPictures() {
    std::vector<SolidPackPicture> pictures;
    auto add = [&](const char* stem, int count, std::uint32_t argb) {
        for (int i = 0; i < count; ++i) pictures.push_back({std::string(stem) + std::to_string(i), argb});
    };
    add("bs0_body", 10, 0xFF5A6A80u);
    add("bs0_arm", 6, 0xFF485468u);
    add("bs0_leg", 5, 0xFF40485Au);
    add("bs0_prt", 3, 0xFFA03028u);
    pictures.push_back({"gun_logo001", 0xFFD0A020u});
    pictures.push_back({"ref_skyd", 0xFF8090B0u});
    return pictures;
}

} // namespace

bool BuildBossStomporFiles(const std::filesystem::path& gd) {
    if (!setfile::WritePair(gd, "set_b_stompor", "", BwmPlacement(), {})) {
        std::fprintf(stderr, "mksample: cannot write the second guard robot's set files\n");
        return false;
    }
    // Twelve light entries: the arena's main light, entry 1 dim, entry 4 red.
    std::string light;
    for (int n = 0; n < 12; ++n) {
        const float dim = n == 1 ? 0.5f : 1.0f;
        const float diffuse = n == 4 ? 0.0f : dim, ambient = n == 4 ? 1.0f : n == 1 ? 0.2f : 0.5f;
        const float g = n == 4 ? 0.0f : dim;
        for (float f : {0.0f, 0.707f, 0.707f, diffuse, ambient, dim, g, g}) PutBeFloat(light, f);
    }
    bool ok = Write(gd / "stg60_light.bin", light);
    const std::string hints = Packed(MessageRun(
        {"SHOOT THE TARGET ON ITS BACK", "KEEP CLEAR OF ITS MISSILES", "STRIKE WHEN IT STANDS TO FIRE"}));
    for (const char* folder : {"Message", "MessageK"}) ok = ok && Write(gd / folder / "mh0060e.prs", hints);
    std::vector<cuesheet::CueSource> five;
    for (std::uint16_t n = 0; n < 20; ++n)
        five.push_back({n, false, cuesheet::ToneAdx(160.0 + 20.0 * n, 0.25, 10000, 22050, false)});
    std::string error;
    ok = ok && toolfiles::WriteWhole(gd / "MLT" / "se_ac_wm" / "05.csb", cuesheet::BuildCueSheet(five), &error);
    ok = ok && Write(gd / "ADX" / "boss_01.adx", BwmTune());
    ok = ok && SolidPackWrite(gd, "wmech_tex", 0x7200, BwmModelPictures(), 1) &&
         SolidPackWrite(gd, "objtex_stgbwm", 0x7220, BwmPictures("bwm_obj", 73, 0xFF707068u), 1);
    // The arena's road objects load stage 17's own "objtex_stg17", written with stage 17's files.
    if (!ok) std::fprintf(stderr, "mksample: cannot write the second guard robot's files %s\n", error.c_str());
    return ok;
}

} // namespace mksample
