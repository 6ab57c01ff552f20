// Stage 18's files below gd_PC/: the placement pair "set0018_s.bin" /
// "set0018_u.bin" (an updraft cylinder on the shore and a cone on the
// terrace, a side wind in the deep basin, a warp hole on the shore with its
// destination on the terrace, a flare, rings, hunt pieces, the ferry turtle
// and a swimmer, a fish school, a butterfly swarm, a crate stack, both pots,
// a well, each land piece and each plant), the
// light and fog files, the guide, hint-box and hunt texts, a camera file, the
// stage's archives (the 35 object textures, the 29 sheet textures and the
// six background textures) and the bank "se_ac_sm".
#include "tools/mksample/Stage18Files.h"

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

// Named, not anonymous: a unity build joins files, and the stage's row names
// must not meet another stage's.
namespace sm18 {

using namespace stage18;

setfile::Row Sm18Row(std::uint16_t id, float x, float y, float z, std::int16_t rx = 0, std::int16_t ry = 0,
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

std::vector<setfile::Row> Stage18SampleRows() {
    std::vector<setfile::Row> rows;
    for (int i = 0; i < 4; ++i) rows.push_back(Sm18Row(stage18::RowRing, 40.0f + 30.0f * static_cast<float>(i), 12.0f, 60.0f));
    // Visible updrafts: radius, height, top radius in the scale.
    rows.push_back(Sm18Row(RowWind, WindX, ShoreY, WindZ, 1, 0, 0, WindRadius, WindHeight, WindRadius));
    rows.push_back(Sm18Row(RowWind, ConeX, TerraceY, ConeZ, 1, 0, 0, ConeRadius, ConeHeight, ConeTop));
    rows.push_back(Sm18Row(RowSideWind, SideX, SideY, SideZ, 0, SideHeading, 0, SideRadius, SideLength));
    rows.push_back(Sm18Row(RowWarp, WarpX, ShoreY + WarpLift, WarpZ, 0, 0, WarpHeading, WarpToX, WarpToY, WarpToZ));
    // The sun stands high, above the views along the basins.
    rows.push_back(Sm18Row(RowFlare, 0.0f, 3000.0f, -2500.0f));
    rows.push_back(Sm18Row(stage18::RowGemF, 500.0f, 200.0f, 1100.0f));
    rows.push_back(Sm18Row(RowPalm, -60.0f, ShoreY, -80.0f));
    // The creatures and scenery.
    rows.push_back(Sm18Row(RowKame, FerryX, FerryY, FerryZ, 0, 0, 1));
    rows.push_back(Sm18Row(RowKame, 290.0f, -25.0f, -250.0f, 0, 0, 0, 0.8f));
    rows.push_back(Sm18Row(RowFish, FishX, FishY, FishZ, 0, 0x1000, 16, 40.0f, 10.0f, 40.0f));
    rows.push_back(Sm18Row(RowButterfly, ButterflyX, ShoreY + 5.0f, ButterflyZ, 0x800, 0, 5, 20.0f));
    for (int i = 0; i < 3; ++i)
        rows.push_back(Sm18Row(RowSmCont, CrateX, ShoreY + 20.0f * static_cast<float>(i), CrateZ, 0, 0, 0, static_cast<float>(i & 1)));
    rows.push_back(Sm18Row(RowTsubo, TsuboX, ShoreY, TsuboZ));
    rows.push_back(Sm18Row(RowMiniTsubo, MiniTsuboX, ShoreY, MiniTsuboZ));
    rows.push_back(Sm18Row(RowPool, PoolX, ShoreY, PoolZ));
    rows.push_back(Sm18Row(RowCanoe, -220.0f, ShoreY, 120.0f));
    rows.push_back(Sm18Row(RowChin, 250.0f, ShoreY, 150.0f));
    rows.push_back(Sm18Row(RowChin2, 290.0f, ShoreY, 150.0f));
    rows.push_back(Sm18Row(RowChin3, 320.0f, ShoreY, 150.0f));
    rows.push_back(Sm18Row(RowShelf, -100.0f, ShoreY, -160.0f));
    rows.push_back(Sm18Row(RowStake, 150.0f, ShoreY, 100.0f));
    rows.push_back(Sm18Row(RowSasa, BushX, ShoreY, BushZ));
    rows.push_back(Sm18Row(RowFlower, BushX + 15.0f, ShoreY, BushZ));
    rows.push_back(Sm18Row(RowLeaf, BushX + 30.0f, ShoreY, BushZ));
    rows.push_back(Sm18Row(RowPlant2, 180.0f, BasinAY + 10.0f, -220.0f, 0, 0, 0, 0.0f, 0.0f));
    rows.push_back(Sm18Row(RowPlant3, 220.0f, BasinAY + 10.0f, -220.0f, 0, 0, 0, 0.0f, 1.0f));
    return rows;
}

std::string Sm18Fog(std::uint32_t rgb, float nearZ, float farZ) {
    std::string fog;
    stagefile::PutBe32(fog, 0x00030002u);
    stagefile::PutBe32(fog, rgb << 8);
    stagefile::PutBeFloat(fog, farZ);
    stagefile::PutBeFloat(fog, nearZ);
    for (int i = 0; i < 128; ++i) stagefile::PutBe32(fog, 0);
    return fog;
}

std::vector<SolidPackPicture> Sm18ObjectPictures() {
    std::vector<SolidPackPicture> pictures = {{"miu32_mi001", 0xFFD0E0C0u}};
    for (int i = 1; i < 35; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "sm_obj%02d", i);
        pictures.push_back({name, 0xFF80A060u + static_cast<std::uint32_t>(i)});
    }
    return pictures;
}

std::vector<SolidPackPicture> Sm18SheetPictures() {
    std::vector<SolidPackPicture> pictures;
    for (int i = 1; i <= 15; ++i) {
        char name[20];
        std::snprintf(name, sizeof name, "kd_sm_mizu2_%03d", i);
        pictures.push_back({name, 0xFF2870A0u});
    }
    for (int i = 1; i <= 14; ++i) {
        char name[20];
        std::snprintf(name, sizeof name, "kd_sm_mizu_%03d", i);
        pictures.push_back({name, 0xFF40A8D8u});
    }
    return pictures;
}

} // namespace sm18

bool BuildStage18Files(const std::filesystem::path& gd) {
    using namespace sm18;
    bool ok = setfile::WritePair(gd, "set0018", "", Stage18SampleRows(), {});
    std::string light;
    for (int n = 0; n < 12; ++n)
        for (float f : {0.3f, -1.0f, 0.2f, 1.0f, 0.45f, 1.0f, 1.0f, 1.0f}) stagefile::PutBeFloat(light, f);
    // Under water: a close blue-green fog.
    ok = ok && stagefile::Write(gd / "stg18_light.bin", light) &&
         stagefile::Write(gd / "stg18_fog.bin", Sm18Fog(0x1870A0u, 20.0f, 500.0f));
    const std::string guide = stagefile::Packed(stagefile::MessageRun({"THE LAGOON HIDES THREE PIECES", "RIDE THE WIND UP"}));
    const std::string boxes = stagefile::Packed(stagefile::MessageRun({"DIG INTO THE HOLE", "THE WIND LIFTS YOU"}));
    std::vector<std::string> hints;
    // Each hint page opens with a header marked D: the lagoon's hiding places
    // take part in two-player play too (stage 46 reads these hints).
    for (int i = 0; i < 3 * 148; ++i) hints.push_back("\x0c" "D HINT " + std::to_string(i));
    const std::string hunt = stagefile::Packed(stagefile::MessageRun(hints));
    for (const char* folder : {"Message", "MessageK"})
        for (const char letter : {'j', 'e', 'f', 's', 'g', 'i'}) {
            const std::string tail = std::string(1, letter) + ".prs";
            ok = ok && stagefile::Write(gd / folder / ("mh0018" + tail), guide) &&
                 stagefile::Write(gd / folder / ("bh0018" + tail), boxes) &&
                 stagefile::Write(gd / folder / ("eh0018" + tail), hunt);
        }
    const auto camera = camfile::EncodeCombined(
        {camfile::EncodeSetRows(camfile::SampleStageRows()), camfile::EncodeLines(camfile::SampleStageLines())});
    ok = ok && camfile::WriteBytes(gd / camfile::CombinedFileName(18), prstool::Compress(camera));
    ok = ok && SolidPackWrite(gd, "objtex_stg18", 0x7400, Sm18ObjectPictures(), 1) &&
         SolidPackWrite(gd, "stg18_suimenanim", 0x7430, Sm18SheetPictures(), 1) &&
         SolidPackWrite(gd, "bgtex18", 0x7450,
                        {{"dz_sm_water256a", 0xFF3090C0u}, {"dz_sm_water256b", 0xFF3498C4u},
                         {"dz_sm_water256c", 0xFF38A0C8u}, {"dz_sm_water256d", 0xFF3CA8CCu},
                         {"kd_sm_gc201", 0xFF88B8E0u}, {"kd_sm_gc202", 0xFF98C8E8u}},
                        1);
    // The bank: nine object sounds on sheet 5, the waves and the bird on sheet 6.
    std::vector<cuesheet::CueSource> objects, ambience;
    for (std::uint16_t n = 0; n < 9; ++n) objects.push_back({n, false, cuesheet::ToneAdx(300.0 + 25.0 * n, 0.3, 12000, 22050, false)});
    for (std::uint16_t n = 0; n < 2; ++n) ambience.push_back({n, false, cuesheet::ToneAdx(180.0 + 400.0 * n, 0.4, 9000, 22050, false)});
    std::string error;
    ok = ok && toolfiles::WriteWhole(gd / "MLT" / "se_ac_sm" / "05.csb", cuesheet::BuildCueSheet(objects), &error) &&
         toolfiles::WriteWhole(gd / "MLT" / "se_ac_sm" / "06.csb", cuesheet::BuildCueSheet(ambience), &error) &&
         stagefile::Write(gd / "ADX" / "s_altmer.adx", Stage12Tune(196.0));
    if (!ok) std::fprintf(stderr, "mksample: cannot write stage 18's files %s\n", error.c_str());
    return ok;
}

} // namespace mksample
