// Stage 16's files below gd_PC/: the placement pair "set0016_s.bin" /
// "set0016_u.bin" (the shaft's fixed wind, a cone and a cylinder wind that
// blow debris, a floating rock of an enemy group, a box on the floor and one
// on the ledge, a stone head in its groove, a burrow hole to the ledge, a fan,
// a signboard, a plank, a pole, both flags, a bone and two flares), the light
// file, the guide, hint-box and hunt texts, a camera file, the stage's archives
// (the objects' and the background's) and the bank "se_ac_gr" with the music.
#include "tools/mksample/Stage16Files.h"

#include "tools/camera/CameraFileBuilder.h"
#include "tools/common/ToolFiles.h"
#include "tools/cuesheet/CueSheetBuild.h"
#include "tools/mksample/SolidPack.h"
#include "tools/mksample/SoundEncode.h"
#include "tools/mksample/StageFileBytes.h"
#include "tools/prs/PrsCompress.h"
#include "tools/setfile/SetFileBuild.h"

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace mksample {

std::string Stage12Tune(double base);

// Named, not anonymous: a unity build joins files.
namespace gr16 {

using namespace stage16;

setfile::Row Gr16Row(std::uint16_t id, float x, float y, float z, std::int16_t rx = 0, std::int16_t ry = 0,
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

std::vector<setfile::Row> Stage16SampleRows() {
    std::vector<setfile::Row> rows;
    for (int i = 0; i < 4; ++i) rows.push_back(Gr16Row(stage16::RowRing, 40.0f + 30.0f * static_cast<float>(i), 12.0f, 60.0f));
    // Winds: radius at the foot, height, radius at the top; rotation x bit 0 fixed.
    rows.push_back(Gr16Row(RowWind, 200.0f, FloorY, 0.0f, 1, 0, 0, ShaftWindRadius, ShaftWindHeight, ShaftWindRadius));
    rows.push_back(Gr16Row(RowWind, ConeX, FloorY, ConeZ, 0, 0, 0, ConeRadius, ConeHeight, ConeTop));
    rows.push_back(Gr16Row(RowWind, CylX, FloorY, CylZ, 0, 0, 0, CylRadius, CylHeight, CylRadius));
    rows.push_back(Gr16Row(RowRock, RockX, RockY, RockZ, 0, RockGroup, 0, 0.0f, 1.0f, 20.0f));
    rows.push_back(Gr16Row(RowBox, BoxX, FloorY, BoxZ, 0, 0x1000));
    rows.push_back(Gr16Row(RowBox, LedgeBoxX, LedgeY, LedgeBoxZ));
    rows.push_back(Gr16Row(RowStoneHead, HeadX, FloorY, HeadZ, 0, HeadHeading, HeadPlace, 0.0f, 2.0f, 0.0f));
    rows.push_back(Gr16Row(RowWarp, WarpX, FloorY + 2.0f, WarpZ, 0, 0, WarpHeading, WarpToX, WarpToY, WarpToZ));
    rows.push_back(Gr16Row(RowFan, -250.0f, FloorY, 100.0f, 0, 0x2000, 0x800, 0.0f, 1.0f, 0.0f));
    rows.push_back(Gr16Row(RowFlag, -250.0f, FloorY, 220.0f, 0, 0x4000, 0));
    rows.push_back(Gr16Row(RowFlagLow, -220.0f, FloorY, 220.0f, 0, 0x4000, 1));
    rows.push_back(Gr16Row(RowBoard, 0.0f, FloorY, 300.0f, 0, 0, 0, 1.0f, 0.0f, 0.0f));
    rows.push_back(Gr16Row(RowBoard2, 300.0f, 40.0f, 300.0f, 0, 0, 0, 0.0f, 0.0f, 1.0f));
    rows.push_back(Gr16Row(RowPole, 350.0f, FloorY, 250.0f, 0, 0, 0, 1.0f, 1.0f));
    rows.push_back(Gr16Row(RowBone, 50.0f, FloorY + 2.0f, 100.0f, 0, 0, 0x91));
    rows.push_back(Gr16Row(RowFlag, 700.0f, LedgeY, -150.0f, 0, 0, 1));
    // Hiding places the hunt may choose besides the rock's group.
    for (const float x : {-350.0f, 800.0f, 950.0f})
        rows.push_back(Gr16Row(stage16::RowGemF, x, x > 700.0f ? LedgeY + 10.0f : 10.0f, -300.0f));
    // Two suns of the nearest-member group, high above the canyon.
    rows.push_back(Gr16Row(RowFlare, 200.0f, 3000.0f, -2500.0f, 1));
    rows.push_back(Gr16Row(RowFlare, -2500.0f, 2500.0f, 2500.0f, 1));
    return rows;
}

} // namespace gr16

bool BuildStage16Files(const std::filesystem::path& gd) {
    using namespace gr16;
    bool ok = setfile::WritePair(gd, "set0016", "", Stage16SampleRows(), {});
    std::string light;
    for (int n = 0; n < 12; ++n)
        for (float f : {0.2f, -1.0f, 0.3f, 1.0f, 0.3f, 1.0f, 1.0f, 1.0f}) stagefile::PutBeFloat(light, f);
    ok = ok && stagefile::Write(gd / "stg16_light.bin", light);
    const std::string guide = stagefile::Packed(stagefile::MessageRun({"THE CANYON HIDES THREE PIECES", "RIDE THE WIND UP"}));
    const std::string boxes = stagefile::Packed(stagefile::MessageRun({"DIG INTO THE BURROW", "BREAK THE ROCKS"}));
    std::vector<std::string> hints;
    for (int i = 0; i < 3 * 148; ++i) hints.push_back("HINT " + std::to_string(i));
    const std::string hunt = stagefile::Packed(stagefile::MessageRun(hints));
    for (const char* folder : {"Message", "MessageK"})
        for (const char letter : {'j', 'e', 'f', 's', 'g', 'i'}) {
            const std::string tail = std::string(1, letter) + ".prs";
            ok = ok && stagefile::Write(gd / folder / ("mh0016" + tail), guide) &&
                 stagefile::Write(gd / folder / ("bh0016" + tail), boxes) &&
                 stagefile::Write(gd / folder / ("eh0016" + tail), hunt);
        }
    const auto camera = camfile::EncodeCombined(
        {camfile::EncodeSetRows(camfile::SampleStageRows()), camfile::EncodeLines(camfile::SampleStageLines())});
    ok = ok && camfile::WriteBytes(gd / camfile::CombinedFileName(16), prstool::Compress(camera));
    ok = ok && SolidPackWrite(gd, "objtex_stg16", 0x71A0, {{"gr_obj01", 0xFFA08060u}}, 1) &&
         SolidPackWrite(gd, "bgtex16", 0x71A4, {{"gr_sky", 0xFF6A70C8u}, {"gr_wind", 0xFFC0D8FFu}}, 1);
    // The bank: the ambience and the objects' eleven sounds on sheet 5.
    std::vector<cuesheet::CueSource> sounds;
    for (std::uint16_t n = 0; n < 11; ++n) sounds.push_back({n, false, cuesheet::ToneAdx(220.0 + 30.0 * n, 0.3, 9000, 22050, false)});
    std::string error;
    ok = ok && toolfiles::WriteWhole(gd / "MLT" / "se_ac_gr" / "05.csb", cuesheet::BuildCueSheet(sounds), &error) &&
         stagefile::Write(gd / "ADX" / "g_orrack.adx", Stage12Tune(174.6));
    if (!ok) std::fprintf(stderr, "mksample: cannot write stage 16's files %s\n", error.c_str());
    return ok;
}

} // namespace mksample
