// Stage 21's files below gd_PC/: the placement pair "set0021_s.bin" /
// "set0021_u.bin" on the sample desert (two dynamites of group 1 by a pillar
// that watches them, a three-segment stand, a pot and a box, a swaying
// platform and a turntable, and one of each other row of the stage), the
// light file, the fog file, the guide texts, a camera file, the archives
// (objects, flames, sand falls, the background and the pedestal's), the bank
// "se_ac_dn" (sheet 5 cues 0-7, sheet 6 cue 0) and the music.
#include "tools/camera/CameraFileBuilder.h"
#include "tools/common/ToolFiles.h"
#include "tools/cuesheet/CueSheetBuild.h"
#include "tools/mksample/SolidPack.h"
#include "tools/mksample/SoundEncode.h"
#include "tools/mksample/StageFileBytes.h"
#include "tools/prs/PrsCompress.h"
#include "tools/setfile/SetFileBuild.h"

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace mksample {

namespace {

// Rows of stage 21's object list.
enum : std::uint16_t {
    Stg21Ring = 0,
    Stg21Dynamite = 18,
    Stg21Pillar = 63,
    Stg21Fence = 64,
    Stg21Corner = 65,
    Stg21Ashiba = 66,
    Stg21Kaiten = 67,
    Stg21WallFire = 68,
    Stg21Fire2 = 69,
    Stg21Fire3 = 70,
    Stg21Fire4 = 71,
    Stg21Chimney = 72,
    Stg21Grave = 73,
    Stg21Tsubo = 74,
    Stg21Hako = 75,
    Stg21Dai = 76,
    Stg21Hata = 77,
    Stg21Hata2 = 78,
    Stg21Hatadai = 79,
    Stg21Pillar2 = 80,
    Stg21Pillar3 = 81,
    Stg21Pillar4 = 82,
    Stg21Light = 83,
    Stg21Rusmatsu = 84,
};

setfile::Row Stg21Row(std::uint16_t id, float x, float y, float z, std::int16_t rx = 0, std::int16_t ry = 0,
                      std::int16_t rz = 0, float p0 = 0, float p1 = 0, float p2 = 0) {
    setfile::Row r;
    r.id = id;
    r.rotX = rx;
    r.rotY = ry;
    r.rotZ = rz;
    r.pos[0] = x;
    r.pos[1] = y;
    r.pos[2] = z;
    r.param[0] = p0;
    r.param[1] = p1;
    r.param[2] = p2;
    return r;
}

std::vector<setfile::Row> Stg21Placement() {
    std::vector<setfile::Row> rows;
    for (int i = 0; i < 4; ++i) rows.push_back(Stg21Row(Stg21Ring, -30.0f + 20.0f * static_cast<float>(i), 10.0f, 150.0f));
    // Two dynamites of group 1 ahead of the start, and the pillar beyond
    // them that watches them, falling away along +x (rotation y 0xC000).
    rows.push_back(Stg21Row(Stg21Dynamite, 160.0f, 0.0f, -40.0f, 1));
    rows.push_back(Stg21Row(Stg21Dynamite, 160.0f, 0.0f, 40.0f, 1));
    rows.push_back(Stg21Row(Stg21Pillar, 350.0f, 0.0f, -100.0f, 0, static_cast<std::int16_t>(0xC000), 1));
    // A three-segment stand (scale z 2) behind the start.
    rows.push_back(Stg21Row(Stg21Dai, -200.0f, 0.0f, 0.0f, 0, 0, 0, 0.0f, 0.0f, 2.0f));
    // A pot and a box.
    rows.push_back(Stg21Row(Stg21Tsubo, 0.0f, 0.0f, -250.0f));
    rows.push_back(Stg21Row(Stg21Hako, 80.0f, 0.0f, 250.0f));
    // A platform swaying sideways along x (rate 4, amplitude 60) and a
    // turntable turning once every 256 frames.
    rows.push_back(Stg21Row(Stg21Ashiba, -400.0f, 40.0f, -400.0f, 4, 0x4000, 0, 0.0f, 0.0f, 60.0f));
    rows.push_back(Stg21Row(Stg21Kaiten, -400.0f, 0.0f, 400.0f, 0x100, 0, 0, 0.0f));
    // One of each other row along x = 600 .. 1400.
    rows.push_back(Stg21Row(Stg21Fence, 600.0f, 0.0f, -300.0f, 0, 0, 0, 0.0f, 3.0f));
    rows.push_back(Stg21Row(Stg21Corner, 600.0f, 0.0f, -500.0f));
    rows.push_back(Stg21Row(Stg21WallFire, 700.0f, 30.0f, 0.0f));
    rows.push_back(Stg21Row(Stg21Fire2, 700.0f, 0.0f, 200.0f));
    rows.push_back(Stg21Row(Stg21Fire3, 700.0f, 0.0f, 300.0f, 0, 0, 0, 1.0f));
    rows.push_back(Stg21Row(Stg21Fire4, 700.0f, 0.0f, 400.0f));
    rows.push_back(Stg21Row(Stg21Chimney, 1200.0f, 0.0f, -800.0f));
    rows.push_back(Stg21Row(Stg21Grave, 900.0f, 0.0f, 0.0f));
    rows.push_back(Stg21Row(Stg21Hata, 900.0f, 0.0f, 200.0f));
    rows.push_back(Stg21Row(Stg21Hata2, 900.0f, 0.0f, 300.0f, 0, 0, 0, 0.0f, 0.0f, 1.0f));
    rows.push_back(Stg21Row(Stg21Hatadai, 900.0f, 0.0f, 400.0f));
    rows.push_back(Stg21Row(Stg21Pillar2, 1100.0f, 0.0f, 0.0f));
    rows.push_back(Stg21Row(Stg21Pillar3, 1100.0f, 0.0f, 300.0f));
    rows.push_back(Stg21Row(Stg21Pillar4, 1300.0f, 0.0f, 400.0f));
    rows.push_back(Stg21Row(Stg21Light, 800.0f, 300.0f, -200.0f, 0, 0, 0, 0.0f));
    rows.push_back(Stg21Row(Stg21Rusmatsu, 700.0f, 40.0f, 100.0f, 0, 0, 0, 300.0f));
    return rows;
}

std::string Stg21Tune(double base) {
    const std::uint32_t rate = 22050;
    std::vector<std::int16_t> pcm(rate * 2 * 2);
    for (std::size_t i = 0; i < pcm.size() / 2; ++i) {
        const double t = static_cast<double>(i) / rate;
        const double note = base * (1.0 + 0.2 * (static_cast<int>(t * 3.0) % 3));
        const auto v = static_cast<std::int16_t>(std::lround(4000.0 * std::sin(2.0 * M_PI * note * t)));
        pcm[2 * i] = pcm[2 * i + 1] = v;
    }
    const auto frames = static_cast<std::uint32_t>(pcm.size() / 2);
    return soundenc::EncodeAdx(pcm, 2, rate, soundenc::AdxLoop{true, 0, frames});
}

} // namespace

bool BuildStage21Files(const std::filesystem::path& gd) {
    if (!setfile::WritePair(gd, "set0021", "", Stg21Placement(), {})) {
        std::fprintf(stderr, "mksample: cannot write stage 21's set files\n");
        return false;
    }
    // A moonlit night: a cool light from above.
    std::string light;
    for (int n = 0; n < 12; ++n)
        for (float f : {0.3f, -1.0f, 0.2f, 0.9f, 0.45f, 0.8f, 0.85f, 1.0f}) stagefile::PutBeFloat(light, f);
    std::string fog;
    stagefile::PutBe32(fog, 0x00030002u);
    stagefile::PutBe32(fog, 0x070714u << 8);
    stagefile::PutBeFloat(fog, 6000.0f);
    stagefile::PutBeFloat(fog, 1500.0f);
    for (int i = 0; i < 128; ++i) stagefile::PutBe32(fog, 0);
    bool ok = stagefile::Write(gd / "stg21_light.bin", light) && stagefile::Write(gd / "stg21_fog.bin", fog);
    const std::string guide = stagefile::Packed(stagefile::MessageRun({"BLOW UP THE DYNAMITE", "BRING THE PILLAR DOWN"}));
    for (const char* folder : {"Message", "MessageK"}) ok = ok && stagefile::Write(gd / folder / "mh0021e.prs", guide);
    const auto camera = camfile::EncodeCombined(
        {camfile::EncodeSetRows(camfile::SampleStageRows()), camfile::EncodeLines(camfile::SampleStageLines())});
    ok = ok && camfile::WriteBytes(gd / camfile::CombinedFileName(21), prstool::Compress(camera));
    ok = ok && SolidPackWrite(gd, "levupdai_tmtex", 0x7900, {{"levupdai_tm", 0xFFE0C060u}}, 1);
    ok = ok && SolidPackWrite(gd, "objtex_stg21", 0x7904,
                              {{"kd_dn_asiba1", 0xFF9C8460u}, {"kd_dn_hasira5", 0xFFB0A080u},
                               {"kd_dn_kage3", 0xFF202020u}, {"kd_dn_sekihi4", 0xFFA09078u}},
                              1);
    std::vector<SolidPackPicture> fire, sand;
    for (int i = 1; i <= 16; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "kd_dn_hi_%02d", i);
        fire.push_back({name, 0xFFFF8000u | static_cast<std::uint32_t>(8 * i) << 8});
    }
    for (int i = 1; i <= 32; ++i) {
        char name[24];
        std::snprintf(name, sizeof name, "dz_dn_ryuusa_%04d", i);
        // Lighter and darker grains by turns, so that the flow is seen to step.
        sand.push_back({name, i % 2 ? 0xFFD8B478u : 0xFFA88454u});
    }
    sand.push_back({"kd_dn_yuka1", 0xFF9C8050u});
    ok = ok && SolidPackWrite(gd, "stg21_fire", 0x7910, fire, 1) && SolidPackWrite(gd, "stg21_ryuusa", 0x7920, sand, 1);
    ok = ok && SolidPackWrite(gd, "bgtex21", 0x7948,
                              {{"kd_dn_gc01", 0xFF0A0A24u},
                               {"kd_dn_gc02", 0xFF0A0A24u},
                               {"kd_dn_gc03", 0xFF0A0A24u},
                               {"kd_dn_hosi1", 0xFFFFFFFFu},
                               {"kd_dn_hosi3", 0xFFFFFFFFu},
                               {"kd_dn_pyramid1", 0xFF806840u},
                               {"kd_dn_pyramid2", 0xFF705C38u},
                               {"kd_dn_tuki1", 0xFFF0E8C0u}},
                              1);
    // The bank: sheet 5 sounds 0-8 (8 the desert wind), sheet 6 sound 0.
    std::vector<cuesheet::CueSource> five, six;
    for (std::uint16_t n = 0; n <= 8; ++n)
        five.push_back({n, false, cuesheet::ToneAdx(180.0 + 30.0 * n, 0.25, 12000, 22050, false)});
    six.push_back({0, false, cuesheet::ToneAdx(560.0, 0.25, 12000, 22050, false)});
    std::string error;
    ok = ok && toolfiles::WriteWhole(gd / "MLT" / "se_ac_dn" / "05.csb", cuesheet::BuildCueSheet(five), &error) &&
         toolfiles::WriteWhole(gd / "MLT" / "se_ac_dn" / "06.csb", cuesheet::BuildCueSheet(six), &error);
    ok = ok && stagefile::Write(gd / "ADX" / "D_UNAVE.ADX", Stg21Tune(174.0));
    if (!ok) std::fprintf(stderr, "mksample: cannot write stage 21's files %s\n", error.c_str());
    return ok;
}

} // namespace mksample
