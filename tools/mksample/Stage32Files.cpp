// Stage 32's files below gd_PC/: the placement pair "set0032_s.bin" /
// "set0032_u.bin" (three hunt targets, a floating meteor, the big shutter
// with its switch, the big meteor before the meteor gate, a tank, the box,
// wooden and iron containers, an air container, a bomb, a pick, a light line
// and a boring drill), the light and fog files, the guide, hint-box and hunt
// texts, a camera file, the stage's archives and the bank "se_ac_slh".
#include "tools/mksample/Stage32Files.h"

#include "tools/camera/CameraFileBuilder.h"
#include "tools/common/ToolFiles.h"
#include "tools/cuesheet/CueSheetBuild.h"
#include "tools/mksample/SolidPack.h"
#include "tools/mksample/StageFileBytes.h"
#include "tools/prs/PrsCompress.h"
#include "tools/setfile/SetFileBuild.h"

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace mksample {

std::string Stage12Tune(double base);

namespace {

setfile::Row Sl32Row(std::uint16_t id, float x, float y, float z, std::int16_t rx = 0, std::int16_t ry = 0,
                     float p0 = 0, float p1 = 0, float p2 = 0) {
    setfile::Row r;
    r.id = id;
    r.rotX = rx;
    r.rotY = ry;
    r.pos[0] = x;
    r.pos[1] = y;
    r.pos[2] = z;
    r.param[0] = p0;
    r.param[1] = p1;
    r.param[2] = p2;
    return r;
}

std::vector<setfile::Row> Stage32SampleRows() {
    using namespace stage32;
    std::vector<setfile::Row> rows;
    for (int i = 0; i < 4; ++i) rows.push_back(Sl32Row(RowRing, -40.0f + 25.0f * static_cast<float>(i), 12.0f, 60.0f));
    // The hunt's three targets, one of each candidate list.
    rows.push_back(Sl32Row(RowGem, GemX, 3.0f, GemZ, static_cast<std::int16_t>(1 << 8)));
    rows.push_back(Sl32Row(RowGem, 450.0f, 3.0f, -450.0f, 0));
    rows.push_back(Sl32Row(RowGem, -400.0f, HighY + 3.0f, 0.0f, static_cast<std::int16_t>(8 << 8)));
    rows.push_back(Sl32Row(RowMeteo, 200.0f, 60.0f, 100.0f, 0, 0, 1.0f, 1.0f, 1.0f));
    rows.push_back(Sl32Row(RowMeteoBig, MeteoBigX, 30.0f, MeteoBigZ));
    rows.push_back(Sl32Row(RowMeteoShut, MeteoShutX, GroundY, MeteoShutZ, 0, MeteoShutHeading));
    rows.push_back(Sl32Row(RowBigShutter, 400.0f, GroundY, 400.0f, 3));
    rows.push_back(Sl32Row(RowSwitch, 300.0f, GroundY, 300.0f, 3));
    rows.push_back(Sl32Row(RowTank, -300.0f, GroundY, 200.0f));
    rows.push_back(Sl32Row(RowContBox, 300.0f, GroundY, -300.0f));
    rows.push_back(Sl32Row(RowContWood, ContWoodX, ContWoodY, ContWoodZ));
    rows.push_back(Sl32Row(RowContWood, ShadeBoxX, ShadeBoxY, ShadeBoxZ));
    rows.push_back(Sl32Row(RowIron3, -200.0f, 12.0f, -60.0f));
    rows.push_back(Sl32Row(RowAirCont, 100.0f, 60.0f, -300.0f));
    rows.push_back(Sl32Row(RowHazBomb, BombX, 5.0f, BombZ));
    rows.push_back(Sl32Row(RowPic, -60.0f, 2.0f, 120.0f));
    rows.push_back(Sl32Row(RowBline, -500.0f, 2.0f, 300.0f, 0, 0, 200.0f, 20.0f, 0.0f));
    rows.push_back(Sl32Row(RowBoring, 500.0f, GroundY, 200.0f));
    return rows;
}

std::string Sl32Fog(std::uint32_t rgb, float nearZ, float farZ) {
    std::string fog;
    stagefile::PutBe32(fog, 0x00030002u);
    stagefile::PutBe32(fog, rgb << 8);
    stagefile::PutBeFloat(fog, farZ);
    stagefile::PutBeFloat(fog, nearZ);
    for (int i = 0; i < 128; ++i) stagefile::PutBe32(fog, 0);
    return fog;
}

} // namespace

bool BuildStage32Files(const std::filesystem::path& gd) {
    using namespace stage32;
    bool ok = setfile::WritePair(gd, "set0032", "", Stage32SampleRows(), {});
    std::string light;
    for (int n = 0; n < 12; ++n)
        for (float f : {0.3f, -1.0f, 0.2f, 1.0f, 0.45f, 1.0f, 1.0f, 1.0f}) stagefile::PutBeFloat(light, f);
    ok = ok && stagefile::Write(gd / "stg32_light.bin", light) &&
         stagefile::Write(gd / "stg32_fog.bin", Sl32Fog(0x080818u, 2000.0f, 9000.0f));
    const std::string guide = stagefile::Packed(stagefile::MessageRun({"THREE PIECES DRIFT IN SPACE", "KICK THE BIG ROCK"}));
    const std::string boxes = stagefile::Packed(stagefile::MessageRun({"THE ROCK OPENS THE GATE", "MIND THE FIREBALLS"}));
    std::vector<std::string> hints;
    for (int i = 0; i < 3 * 148; ++i) hints.push_back("STAR HINT " + std::to_string(i));
    const std::string hunt = stagefile::Packed(stagefile::MessageRun(hints));
    for (const char* folder : {"Message", "MessageK"})
        for (const char letter : {'j', 'e', 'f', 's', 'g', 'i'}) {
            const std::string tail = std::string(1, letter) + ".prs";
            ok = ok && stagefile::Write(gd / folder / ("mh0032" + tail), guide) &&
                 stagefile::Write(gd / folder / ("bh0032" + tail), boxes) &&
                 stagefile::Write(gd / folder / ("eh0032" + tail), hunt);
        }
    const auto camera = camfile::EncodeCombined(
        {camfile::EncodeSetRows(camfile::SampleStageRows()), camfile::EncodeLines(camfile::SampleStageLines())});
    ok = ok && camfile::WriteBytes(gd / camfile::CombinedFileName(32), prstool::Compress(camera));
    // The stage's objects: the two footprint textures first.
    std::vector<SolidPackPicture> objects = {{"sl_asiato0", 0xFFC0E0FFu}, {"sl_asiato1", 0xFFFFE0C0u}};
    for (int i = 2; i < 31; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "sl_obj%02d", i);
        objects.push_back({name, 0xFF8088A0u + static_cast<std::uint32_t>(i)});
    }
    // The background's 24: the land's floor, the valley's thirteen frames
    // (a blue glow that brightens and fades), the layers and the sky's.
    std::vector<SolidPackPicture> bg = {{"sl_ground", 0xFF807888u}};
    for (int i = 1; i <= 13; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "sl_tani%02d", i);
        const std::uint32_t g = static_cast<std::uint32_t>(60 + 12 * (i <= 7 ? i : 14 - i));
        bg.push_back({name, 0xFF000000u | 0x30u << 16 | g << 8 | (g + 70u)});
    }
    for (int i = 0; i < 10; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "sl_bg%02d", i);
        bg.push_back({name, 0xFF101828u + static_cast<std::uint32_t>(i)});
    }
    ok = ok && SolidPackWrite(gd, "objtex_stg32", 0x7CA0, objects, 1) &&
         SolidPackWrite(gd, "landtx32_ma", 0x7CC0, {{"sl_ma", 0xFFFF6060u}}, 1) &&
         SolidPackWrite(gd, "landtx32_uv", 0x7CC4, {{"sl_uv", 0xFF80C0FFu}}, 1) &&
         SolidPackWrite(gd, "bgtex32", 0x7C80, bg, 1);
    // The bank: eleven object sounds on sheet 5, the fireballs' roar on sheet 6.
    std::vector<cuesheet::CueSource> five, six;
    for (std::uint16_t n = 0; n <= 10; ++n)
        five.push_back({n, false, cuesheet::ToneAdx(260.0 + 30.0 * n, 0.25, 12000, 22050, false)});
    six.push_back({0, false, cuesheet::ToneAdx(110.0, 0.4, 9000, 22050, false)});
    std::string error;
    ok = ok && toolfiles::WriteWhole(gd / "MLT" / "se_ac_slh" / "05.csb", cuesheet::BuildCueSheet(five), &error) &&
         toolfiles::WriteWhole(gd / "MLT" / "se_ac_slh" / "06.csb", cuesheet::BuildCueSheet(six), &error) &&
         stagefile::Write(gd / "ADX" / "s_tell.adx", Stage12Tune(175.0));
    if (!ok) std::fprintf(stderr, "mksample: cannot write stage 32's files %s\n", error.c_str());
    return ok;
}

} // namespace mksample
