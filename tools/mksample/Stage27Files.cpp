// Stage 27's files below gd_PC/: the placement pair "set0027_s.bin" /
// "set0027_u.bin" on the sample hall (a row of steps in modes 0 to 5, a
// shuttle over the pit, a LASTSTEP lift, capsule bombs riding up, down and
// standing still, doors opened by a switch, by dynamite and by a player near
// them, a fog zone, a turning container, a lamp and a spark, security
// cameras, decoration pieces, a bridge and a dynamite bridge, laser fences,
// rings), the light file, the two fog records in
// distinct colours (the dark one the stage starts in and the bright one a
// glow brings), the guide and hint-box texts, a camera file, the block map,
// the object and background archives, the bank "se_ac_df" (26 rows on sheets
// 5 and 6) and the music.
#include "tools/camera/CameraFileBuilder.h"
#include "tools/common/ToolFiles.h"
#include "tools/cuesheet/CueSheetBuild.h"
#include "tools/land/BlockMapBuild.h"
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

// Rows of stage 27's object list.
enum : std::uint16_t {
    Stg27Ring = 0,
    Stg27Switch = 9,
    Stg27Dynamite = 18,
    Stg27Bridge = 65,
    Stg27Lazer = 66,
    Stg27FogCol = 67,
    Stg27BridgeDyna = 69,
    Stg27Shutter = 70,
    Stg27Cont = 72,
    Stg27CamV = 73,
    Stg27CamH = 74,
    Stg27KazObj = 76,
    Stg27Spark = 77,
    Stg27RedLampA = 78,
    Stg27Step = 68,
    Stg27LastStep = 71,
    Stg27Capsule = 75,
};

setfile::Row Stg27Row(std::uint16_t id, float x, float y, float z, std::int16_t rx = 0, std::int16_t ry = 0,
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

std::vector<setfile::Row> Stg27Placement() {
    std::vector<setfile::Row> rows;
    for (int i = 0; i < 4; ++i) rows.push_back(Stg27Row(Stg27Ring, -30.0f + 20.0f * static_cast<float>(i), 10.0f, -150.0f));
    // A row of steps along +x above the hall's floor, one per mode: still,
    // up and down, sideways, a quarter swing, a lift up (k 1) and a lift down.
    const float stepZ = 250.0f;
    rows.push_back(Stg27Row(Stg27Step, -300.0f, 40.0f, stepZ, 0));
    rows.push_back(Stg27Row(Stg27Step, -200.0f, 40.0f, stepZ, 1, 0, 0, 60.0f, 0.9f, 10.0f));
    rows.push_back(Stg27Row(Stg27Step, -100.0f, 40.0f, stepZ, 2, 0, 0, 60.0f, 0.9f, 10.0f));
    rows.push_back(Stg27Row(Stg27Step, 60.0f, 40.0f, stepZ, 3, 0, 0, 50.0f, 0.9f, 10.0f));
    rows.push_back(Stg27Row(Stg27Step, 200.0f, 40.0f, stepZ, 0x104, 0, 0, 80.0f, 1.9f, 0.0f));
    rows.push_back(Stg27Row(Stg27Step, 330.0f, 120.0f, stepZ, 0x105, 0, 0, 80.0f, 1.9f, 0.0f));
    // The shuttle over the pit: sideways along -z (angle Z 0x4000) from the
    // hall's edge to the far floor and back, pausing 30 updates at each end.
    rows.push_back(Stg27Row(Stg27Step, 0.0f, -2.0f, -1880.0f, 2, 0, 0x4000, 340.0f, 1.9f, 30.0f));
    // A LASTSTEP lift in the hall, rising 120.
    rows.push_back(Stg27Row(Stg27LastStep, 200.0f, 2.0f, -600.0f, 4, 0, 0, 120.0f, 1.9f, 0.0f));
    // Capsule bombs riding up, riding down and standing, tubes drawn (0x100), wait 10.
    rows.push_back(Stg27Row(Stg27Capsule, -200.0f, 30.0f, -900.0f, 0x10A, 0, 0, 1.0f, 30.0f));
    rows.push_back(Stg27Row(Stg27Capsule, -300.0f, 30.0f, -900.0f, 0x10A, 0, 0, -1.0f, 30.0f));
    rows.push_back(Stg27Row(Stg27Capsule, -100.0f, 15.0f, -900.0f, 0x100, 0, 0, 0.0f, 30.0f));
    // Three doors across the hall: a switch door (switch 5 beside the lift), a
    // dynamite door (group 3) and a proximity door.
    rows.push_back(Stg27Row(Stg27Switch, -200.0f, 0.0f, -600.0f, 0, 0, 0, 0.0f, 5.0f));
    rows.push_back(Stg27Row(Stg27Shutter, 0.0f, 0.0f, -1300.0f, 5, 0, 0));
    rows.push_back(Stg27Row(Stg27Shutter, -250.0f, 0.0f, -1300.0f, 3, 0, 2));
    rows.push_back(Stg27Row(Stg27Dynamite, -150.0f, 0.0f, -1200.0f, 3));
    rows.push_back(Stg27Row(Stg27Shutter, 250.0f, 0.0f, -1300.0f, 0, 0, 3));
    // A fog zone round the far floor (a glow ramped over 60 updates), a
    // turning container, a blinking lamp on the back wall and a spark.
    rows.push_back(Stg27Row(Stg27FogCol, 0.0f, 100.0f, -2600.0f, 60, 0, 0, 400.0f, 200.0f, 400.0f));
    rows.push_back(Stg27Row(Stg27Cont, -300.0f, 60.0f, -1600.0f, 0, 0, 0, 1.0f));
    rows.push_back(Stg27Row(Stg27RedLampA, 0.0f, 40.0f, 396.0f, 0, 0x8000));
    rows.push_back(Stg27Row(Stg27Spark, 100.0f, 30.0f, 380.0f, 0, 0, 0, 0.5f, 6.0f));
    // Two security cameras on the hall's left side (the CAMV's head turned
    // round) and decoration pieces of rows 0 (scale -3), 2 (2.7) and 5 (40).
    rows.push_back(Stg27Row(Stg27CamV, -350.0f, 20.0f, -200.0f, 1, 0, 0, 2.0f));
    rows.push_back(Stg27Row(Stg27CamH, -350.0f, 60.0f, -400.0f, 0, 0x4000, 300, 30.0f));
    rows.push_back(Stg27Row(Stg27KazObj, 300.0f, 0.0f, 100.0f, 0, 0, 0, -3.0f));
    rows.push_back(Stg27Row(Stg27KazObj, 300.0f, 0.0f, -100.0f, 0, 0, 0, 2.7f));
    rows.push_back(Stg27Row(Stg27KazObj, 300.0f, 0.0f, -300.0f, 0, 0, 0, 40.0f));
    // Two bridges over the pit: a fixed one and one wired to dynamite group 4.
    rows.push_back(Stg27Row(Stg27Bridge, 300.0f, 0.0f, -2050.0f));
    rows.push_back(Stg27Row(Stg27BridgeDyna, -300.0f, 0.0f, -2050.0f, 4));
    rows.push_back(Stg27Row(Stg27Dynamite, -300.0f, 0.0f, -1750.0f, 4));
    // A harmful laser fence of two beams across the hall's right side, and a
    // solid one beside it.
    rows.push_back(Stg27Row(Stg27Lazer, 250.0f, 12.0f, -1000.0f, 0, 0, 0, 100.0f, 10.0f, 2.0f));
    rows.push_back(Stg27Row(Stg27Lazer, -250.0f, 12.0f, -1000.0f, 1, 0, 0, 100.0f, 10.0f, 2.0f));
    return rows;
}

// A linear fog record from near to far in one colour (0x00RRGGBB).
std::string Stg27Fog(std::uint32_t rgb, float nearZ, float farZ) {
    std::string fog;
    stagefile::PutBe32(fog, 0x00030002u);
    stagefile::PutBe32(fog, rgb << 8);
    stagefile::PutBeFloat(fog, farZ);
    stagefile::PutBeFloat(fog, nearZ);
    for (int i = 0; i < 128; ++i) stagefile::PutBe32(fog, 0);
    return fog;
}

std::string Stg27Tune(double base) {
    const std::uint32_t rate = 22050;
    std::vector<std::int16_t> pcm(rate * 2 * 2);
    for (std::size_t i = 0; i < pcm.size() / 2; ++i) {
        const double t = static_cast<double>(i) / rate;
        const double note = base * (1.0 + 0.25 * (static_cast<int>(t * 2.0) % 4));
        const auto v = static_cast<std::int16_t>(std::lround(4000.0 * std::sin(2.0 * M_PI * note * t)));
        pcm[2 * i] = pcm[2 * i + 1] = v;
    }
    const auto frames = static_cast<std::uint32_t>(pcm.size() / 2);
    return soundenc::EncodeAdx(pcm, 2, rate, soundenc::AdxLoop{true, 0, frames});
}

} // namespace

bool BuildStage27Files(const std::filesystem::path& gd) {
    if (!setfile::WritePair(gd, "set0027", "", Stg27Placement(), {})) {
        std::fprintf(stderr, "mksample: cannot write stage 27's set files\n");
        return false;
    }
    // A dim hall: the lamps, the glow and the light bombs do the rest.
    std::string light;
    for (int n = 0; n < 12; ++n)
        for (float f : {0.3f, -1.0f, 0.2f, 0.8f, 0.5f, 0.8f, 0.8f, 0.9f}) stagefile::PutBeFloat(light, f);
    // The dark record (no glow: deep violet, close) and the bright one (a strong glow: pale amber, far).
    bool ok = stagefile::Write(gd / "stg27_light.bin", light) &&
              stagefile::Write(gd / "stg27_fogB.bin", Stg27Fog(0x180828u, 200.0f, 1400.0f)) &&
              stagefile::Write(gd / "stg27_fog.bin", Stg27Fog(0xC09050u, 900.0f, 5000.0f));
    const std::string guide = stagefile::Packed(stagefile::MessageRun({"RIDE THE STEPS", "BLAST THE DARK AWAY"}));
    const std::string boxes = stagefile::Packed(stagefile::MessageRun({"BREAK A CAPSULE FOR LIGHT"}));
    for (const char* folder : {"Message", "MessageK"})
        ok = ok && stagefile::Write(gd / folder / "mh0027e.prs", guide) &&
             stagefile::Write(gd / folder / "bh0027e.prs", boxes);
    const auto camera = camfile::EncodeCombined(
        {camfile::EncodeSetRows(camfile::SampleStageRows()), camfile::EncodeLines(camfile::SampleStageLines())});
    ok = ok && camfile::WriteBytes(gd / camfile::CombinedFileName(27), prstool::Compress(camera));
    // The block map: one black cell row (every block seen everywhere).
    const auto map = landtool::BuildBlockMap(2, 2, 8, {0x000000u}, [](int, int) { return 0; });
    const auto packedMap = prstool::Compress(map);
    ok = ok && stagefile::Write(gd / "DRIFTEL.prs", std::string(packedMap.begin(), packedMap.end()));
    ok = ok &&
         SolidPackWrite(gd, "objtex_stg27", 0x7A00, {{"miu128_wx016", 0xFF707888u}, {"tx_spark001", 0xFFFFE080u}}, 1);
    // The background's nineteen: the land layers' (floor, glow, fittings, the
    // thirteen poison frames) and the sky's three.
    std::vector<SolidPackPicture> bg = {{"df_floor", 0xFF586070u}, {"df_glow", 0xFF70D0FFu}, {"df_light", 0xFFFFE0A0u}};
    for (int i = 1; i <= 13; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "tx_poison%03d", i);
        bg.push_back({name, 0xFF000000u | static_cast<std::uint32_t>(40 + 8 * i) << 8 | 0x200020u});
    }
    for (const char* sky : {"et512_2", "miu256_wx001", "df_sky"}) bg.push_back({sky, 0xFF101828u});
    ok = ok && SolidPackWrite(gd, "bgtex27", 0x7A40, bg, 1);
    // The bank: sheet 5 sounds 0-20, sheet 6 sounds 0-4.
    std::vector<cuesheet::CueSource> five, six;
    for (std::uint16_t n = 0; n <= 20; ++n)
        five.push_back({n, false, cuesheet::ToneAdx(200.0 + 25.0 * n, 0.25, 12000, 22050, false)});
    for (std::uint16_t n = 0; n <= 4; ++n)
        six.push_back({n, false, cuesheet::ToneAdx(520.0 + 40.0 * n, 0.25, 12000, 22050, false)});
    std::string error;
    ok = ok && toolfiles::WriteWhole(gd / "MLT" / "se_ac_df" / "05.csb", cuesheet::BuildCueSheet(five), &error) &&
         toolfiles::WriteWhole(gd / "MLT" / "se_ac_df" / "06.csb", cuesheet::BuildCueSheet(six), &error);
    ok = ok && stagefile::Write(gd / "ADX" / "d_riftel.adx", Stg27Tune(196.0));
    if (!ok) std::fprintf(stderr, "mksample: cannot write stage 27's files %s\n", error.c_str());
    return ok;
}

} // namespace mksample
