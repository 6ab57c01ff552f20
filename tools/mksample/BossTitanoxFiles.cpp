// The first Titanox fight's files below gd_PC/: the placement pair
// "set_b_Titanox_s.bin" / "set_b_Titanox_u.bin" (rings over four platforms
// of the ring), the guide-robot texts "mh0064", a camera file, the archives
// of the boss's objects, the background and the title card, the bank
// "se_ac_ttx" (sheet 5, sounds 0 to 12) and the music "boss_02b.adx", silent.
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

// The second fight's files: the placement pair with a moving block of each
// kind (two in the gaps of the missing platforms, one on the floor) and the
// eight enemies far out on the sand, the guide texts "mh0057", the camera,
// the boss's object and background archives and the walker fight's bank
// "se_ac_vxt" (sheet 5, sounds 0 to 13).
bool BuildBossTitanoxEFiles(const std::filesystem::path& gd) {
    std::vector<setfile::Row> rows;
    auto block = [&](double degrees, float radius, float y, std::int16_t kind, std::int16_t speed, float amplitude) {
        setfile::Row r;
        r.id = 45;  // UGOKIDAI
        const double a = degrees * M_PI / 180.0;
        r.pos[0] = static_cast<float>(std::sin(a) * radius);
        r.pos[1] = y;
        r.pos[2] = static_cast<float>(std::cos(a) * radius);
        r.rotX = speed;
        // A full turn is 65536: angles past half a turn wrap to negative.
        r.rotY = static_cast<std::int16_t>(static_cast<std::uint16_t>(static_cast<std::int32_t>(degrees * 182.044)));
        r.rotZ = kind;
        r.param[0] = 0.0f;
        r.param[1] = amplitude;
        rows.push_back(r);
    };
    block(60.0, 210.0f, 200.0f, 0, 200, 4.0f);
    block(300.0, 210.0f, 200.0f, 5, 150, 4.0f);
    block(180.0, 320.0f, 60.0f, 1, 120, 20.0f);
    for (std::uint16_t id = 33; id <= 40; ++id) {
        setfile::Row r;
        r.id = id;
        const double a = (id - 33) * 45.0 * M_PI / 180.0;
        r.pos[0] = static_cast<float>(std::sin(a) * 1400.0);
        r.pos[1] = 0.0f;
        r.pos[2] = static_cast<float>(std::cos(a) * 1400.0);
        rows.push_back(r);
    }
    bool ok = stagefile::Write(gd / "set_b_Titanox_e_s.bin", setfile::Encode(rows)) &&
              stagefile::Write(gd / "set_b_Titanox_e_u.bin", setfile::Encode({}));
    const std::string robot = stagefile::Packed(
        stagefile::MessageRun({"SHOOT ITS ARMOUR", "SHOOT THE MACHINES INSIDE", "SHOOT FROM ABOVE"}));
    for (const char* folder : {"Message", "MessageK"}) ok = ok && stagefile::Write(gd / folder / "mh0057e.prs", robot);
    const auto camera = camfile::EncodeCombined(
        {camfile::EncodeSetRows(camfile::SampleStageRows()), camfile::EncodeLines(camfile::SampleStageLines())});
    ok = ok && camfile::WriteBytes(gd / camfile::CombinedFileName(67), prstool::Compress(camera));
    ok = ok && SolidPackWrite(gd, "objtex_titanox_e", 0x7D70, {{"kd_bs1_kabe1", 0xFF8C7A64u}, {"kd_bs1_kabe2", 0xFFA89878u}}, 1);
    ok = ok && SolidPackWrite(gd, "bgbosstitanoxe", 0x7D90,
                              {{"dz_bs1_ryuusa_0001", 0xFFC8A870u}, {"kd_bs1_hasira4", 0xFFB0E0FFu}}, 1);
    std::vector<cuesheet::CueSource> five;
    for (std::uint16_t n = 0; n <= 13; ++n)
        five.push_back({n, false, cuesheet::ToneAdx(120.0 + 20.0 * n, 0.3, 12000, 22050, false)});
    std::string error;
    ok = ok && toolfiles::WriteWhole(gd / "MLT" / "se_ac_vxt" / "05.csb", cuesheet::BuildCueSheet(five), &error);
    if (!ok) std::fprintf(stderr, "mksample: cannot write the second Titanox fight's files %s\n", error.c_str());
    return ok;
}

} // namespace

bool BuildBossTitanoxFiles(const std::filesystem::path& gd) {
    std::vector<setfile::Row> rows;
    for (int k : {0, 3, 6, 9}) {
        setfile::Row r;
        r.id = 6;  // RING
        const double a = k * 30.0 * M_PI / 180.0;
        r.pos[0] = static_cast<float>(std::sin(a) * 210.0);
        r.pos[1] = 215.0f;
        r.pos[2] = static_cast<float>(std::cos(a) * 210.0);
        rows.push_back(r);
    }
    bool ok = stagefile::Write(gd / "set_b_Titanox_s.bin", setfile::Encode(rows)) &&
              stagefile::Write(gd / "set_b_Titanox_u.bin", setfile::Encode({}));
    const std::string robot =
        stagefile::Packed(stagefile::MessageRun({"CLIMB ITS STEPS", "STRIKE THE GLOWING POINT", "MIND THE STAMPS"}));
    for (const char* folder : {"Message", "MessageK"}) ok = ok && stagefile::Write(gd / folder / "mh0064e.prs", robot);
    const auto camera = camfile::EncodeCombined(
        {camfile::EncodeSetRows(camfile::SampleStageRows()), camfile::EncodeLines(camfile::SampleStageLines())});
    ok = ok && camfile::WriteBytes(gd / camfile::CombinedFileName(64), prstool::Compress(camera));
    ok = ok && SolidPackWrite(gd, "objtex_titanox", 0x7D40, {{"kd_bs1_kabe1", 0xFF8C7A64u}, {"kd_bs1_kabe2", 0xFFA89878u}}, 1);
    ok = ok && SolidPackWrite(gd, "bgbosstitanox", 0x7D50,
                              {{"dz_bs1_ryuusa_0001", 0xFFC8A870u}, {"kd_bs1_hasira4", 0xFFB0E0FFu}}, 1);
    ok = ok && SolidPackWrite(gd, "titletex_titanox", 0x7D60,
                              {{"tt_ttx_t", 0xFFE0D0B0u}, {"tt_ttx_i", 0xFFE0D0B0u}, {"tt_ttx_t2", 0xFFE0D0B0u},
                               {"tt_ttx_a", 0xFFE0D0B0u}, {"tt_ttx_n", 0xFFE0D0B0u}, {"tt_ttx_o", 0xFFE0D0B0u},
                               {"tt_ttx_x", 0xFFE0D0B0u}, {"tt_ttx_blank", 0x00000000u}},
                              1);
    std::vector<cuesheet::CueSource> five;
    for (std::uint16_t n = 0; n <= 12; ++n)
        five.push_back({n, false, cuesheet::ToneAdx(110.0 + 20.0 * n, 0.3, 12000, 22050, false)});
    std::string error;
    ok = ok && toolfiles::WriteWhole(gd / "MLT" / "se_ac_ttx" / "05.csb", cuesheet::BuildCueSheet(five), &error);
    const std::vector<std::int16_t> silence(22050 * 2, 0);
    ok = ok && stagefile::Write(gd / "ADX" / "boss_02b.adx",
                                soundenc::EncodeAdx(silence, 2, 22050, soundenc::AdxLoop{true, 0, 22050}));
    if (!ok) std::fprintf(stderr, "mksample: cannot write the Titanox fight's files %s\n", error.c_str());
    return ok && BuildBossTitanoxEFiles(gd);
}

} // namespace mksample
