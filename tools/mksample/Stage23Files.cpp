// Stage 23's files below gd_PC/: the placement pair "set0023_s.bin" /
// "set0023_u.bin" on the sample base (scaffold stacks of 3 and 6 blocks,
// pillars 0x0203 and 0x1111, a turning cube, a bobbing and a fixed platform,
// the crate, wall and pot, the derrick and crate stand, and each decoration),
// the light file, the fog file, the guide texts, a camera file, the archives
// (objects, walker parts, the background and the pedestal's; the sand frames
// are stage 21's), the bank "se_ac_cn" (sheet 5 cues 0-8) and the music.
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

// Rows of stage 23's object list.
enum : std::uint16_t {
    Stg23Ring = 0,
    Stg23Tsubo = 63,
    Stg23Hata = 64,
    Stg23Hata2 = 65,
    Stg23Dai = 66,
    Stg23Staff = 67,
    Stg23Pillar = 68,
    Stg23Hashira = 69,
    Stg23Koteidai = 70,
    Stg23Ugokidai = 71,
    Stg23Kaiten = 72,
    Stg23Weed = 73,
    Stg23Wall = 74,
    Stg23Block = 75,
    Stg23Oil = 76,
    Stg23Fence = 80,
    Stg23Corner = 81,
    Stg23Mat = 83,
};

setfile::Row Stg23Row(std::uint16_t id, float x, float y, float z, std::int16_t rx = 0, std::int16_t ry = 0,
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

std::vector<setfile::Row> Stg23Placement() {
    std::vector<setfile::Row> rows;
    for (int i = 0; i < 4; ++i) rows.push_back(Stg23Row(Stg23Ring, -30.0f + 20.0f * static_cast<float>(i), 10.0f, -150.0f));
    // Scaffold stacks of 3 (scale z 2) behind the start and of 6 (scale z 5) further off.
    rows.push_back(Stg23Row(Stg23Dai, -200.0f, 0.0f, 0.0f, 0, 0, 0, 0.0f, 0.0f, 2.0f));
    rows.push_back(Stg23Row(Stg23Dai, -200.0f, 0.0f, -700.0f, 0, 0, 0, 1.0f, 0.0f, 5.0f));
    // Pillars: 3 blocks, 0 slabs, 2 blocks ahead; block, slab, block, slab beyond.
    rows.push_back(Stg23Row(Stg23Hashira, 250.0f, 0.0f, -300.0f, 0, 0, 0x0203));
    rows.push_back(Stg23Row(Stg23Hashira, 700.0f, 0.0f, 300.0f, 0, 0, 0x1111));
    // A cube swinging along x (speed 16, amplitude 40) without rolling and rolling; a platform
    // bobbing by 20 (kind 1, 50 high); a fixed platform of kind 2 (110 high).
    rows.push_back(Stg23Row(Stg23Kaiten, -400.0f, 40.0f, 400.0f, 0x0010, 0x4000, 0, 0.0f, 0.0f, 40.0f));
    // A second cube beyond it that also rolls and bobs.
    rows.push_back(Stg23Row(Stg23Kaiten, -700.0f, 60.0f, 700.0f, 0x0408, 0x4080, 0x40, 0.0f, 10.0f, 40.0f));
    rows.push_back(Stg23Row(Stg23Ugokidai, -400.0f, 0.0f, -300.0f, 0x100, 0, 1, 0.0f, 20.0f));
    rows.push_back(Stg23Row(Stg23Koteidai, 400.0f, 0.0f, 700.0f, 0, 0, 0, 0.0f, 0.0f, 2.0f));
    // The breakables in a row along z, to be shot at from x = 30.
    rows.push_back(Stg23Row(Stg23Block, 80.0f, 0.0f, 600.0f));
    rows.push_back(Stg23Row(Stg23Wall, 80.0f, 0.0f, 750.0f, 0, 0x4000));
    rows.push_back(Stg23Row(Stg23Tsubo, 80.0f, 0.0f, 900.0f));
    // The derrick, the crate stand and each decoration.
    rows.push_back(Stg23Row(Stg23Oil, 1000.0f, 0.0f, -900.0f));
    rows.push_back(Stg23Row(Stg23Staff, 600.0f, 0.0f, -600.0f, 0, 0, 0x200));
    rows.push_back(Stg23Row(Stg23Mat, 1000.0f, 0.0f, 0.0f));
    rows.push_back(Stg23Row(Stg23Pillar, 1000.0f, 0.0f, 200.0f));
    rows.push_back(Stg23Row(Stg23Corner, 1000.0f, 0.0f, -200.0f));
    rows.push_back(Stg23Row(Stg23Fence, 1200.0f, 0.0f, 300.0f, 0, 0, 0, 0.0f, 3.0f));
    rows.push_back(Stg23Row(Stg23Weed, 1200.0f, 0.0f, 0.0f));
    rows.push_back(Stg23Row(Stg23Hata, 1200.0f, 0.0f, -200.0f));
    rows.push_back(Stg23Row(Stg23Hata2, 1200.0f, 0.0f, -400.0f, 0, 0, 0, 0.0f, 0.0f, 1.0f));
    return rows;
}

std::string Stg23Tune(double base) {
    const std::uint32_t rate = 22050;
    std::vector<std::int16_t> pcm(rate * 2 * 2);
    for (std::size_t i = 0; i < pcm.size() / 2; ++i) {
        const double t = static_cast<double>(i) / rate;
        const double note = base * (1.0 + 0.25 * (static_cast<int>(t * 4.0) % 4));
        const auto v = static_cast<std::int16_t>(std::lround(4000.0 * std::sin(2.0 * M_PI * note * t)));
        pcm[2 * i] = pcm[2 * i + 1] = v;
    }
    const auto frames = static_cast<std::uint32_t>(pcm.size() / 2);
    return soundenc::EncodeAdx(pcm, 2, rate, soundenc::AdxLoop{true, 0, frames});
}

} // namespace

bool BuildStage23Files(const std::filesystem::path& gd) {
    if (!setfile::WritePair(gd, "set0023", "", Stg23Placement(), {})) {
        std::fprintf(stderr, "mksample: cannot write stage 23's set files\n");
        return false;
    }
    // A hot afternoon: a warm light from above.
    std::string light;
    for (int n = 0; n < 12; ++n)
        for (float f : {0.3f, -1.0f, 0.4f, 1.0f, 0.6f, 1.0f, 0.95f, 0.85f}) stagefile::PutBeFloat(light, f);
    std::string fog;
    stagefile::PutBe32(fog, 0x00030002u);
    stagefile::PutBe32(fog, 0x96A4A4u << 8);
    stagefile::PutBeFloat(fog, 9000.0f);
    stagefile::PutBeFloat(fog, 2500.0f);
    for (int i = 0; i < 128; ++i) stagefile::PutBe32(fog, 0);
    bool ok = stagefile::Write(gd / "stg23_light.bin", light) && stagefile::Write(gd / "stg23_fog.bin", fog);
    const std::string guide = stagefile::Packed(stagefile::MessageRun({"BRING THE SCAFFOLDS DOWN", "FIRE THE CHARGES"}));
    for (const char* folder : {"Message", "MessageK"}) ok = ok && stagefile::Write(gd / folder / "mh0023e.prs", guide);
    const auto camera = camfile::EncodeCombined(
        {camfile::EncodeSetRows(camfile::SampleStageRows()), camfile::EncodeLines(camfile::SampleStageLines())});
    ok = ok && camfile::WriteBytes(gd / camfile::CombinedFileName(23), prstool::Compress(camera));
    ok = ok && SolidPackWrite(gd, "objtex_stg23", 0x7A60,
                              {{"kd_cn_hasira3", 0xFF9C8C70u}, {"kd_cn_hasira5", 0xFFB0A080u}, {"kd_cn_kage1", 0xFF202020u},
                               {"kd_cn_sekihi1", 0xFFA09078u}, {"kd_cn_gckemuri01", 0xC0E8D8B0u}, {"dz_cn_asiba128", 0xFF8C6C48u},
                               // The charges' glow: a soft round spot.
                               {"sikake_52_32", 0xFFFFFFFFu, true}},
                              16);
    ok = ok && SolidPackWrite(gd, "vorbconttex", 0x7A68, {{"vorbcont", 0xFF806040u}}, 1);
    ok = ok && SolidPackWrite(gd, "bgtex23", 0x7A6C,
                              {{"kd_cn_back1", 0xFFC0A478u},
                               {"kd_cn_back2", 0xFFB09468u},
                               {"kd_cn_pyramid1", 0xFFB8946Cu},
                               {"kd_cn_pyramid2", 0xFFB8946Cu},
                               {"kd_cn_pyramid3", 0xFFA88458u}},
                              1);
    // The bank: sheet 5 sounds 0-8 (8 the ambience of the upper terraces).
    std::vector<cuesheet::CueSource> five;
    for (std::uint16_t n = 0; n <= 8; ++n)
        five.push_back({n, false, cuesheet::ToneAdx(200.0 + 25.0 * n, 0.25, 12000, 22050, false)});
    std::string error;
    ok = ok && toolfiles::WriteWhole(gd / "MLT" / "se_ac_cn" / "05.csb", cuesheet::BuildCueSheet(five), &error);
    ok = ok && stagefile::Write(gd / "ADX" / "c_loak.adx", Stg23Tune(196.0));
    if (!ok) std::fprintf(stderr, "mksample: cannot write stage 23's files %s\n", error.c_str());
    return ok;
}

} // namespace mksample
