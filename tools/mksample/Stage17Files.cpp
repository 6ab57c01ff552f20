// Stage 17's files below gd_PC/: the placement pair "set0017_s.bin" /
// "set0017_u.bin" on the sample road (a shake controller over the gap with
// lanes of kinds 0, 2 and 3 and a tilted lane, two parked cars (a plain one of
// kind 1 and a police car), a press, a slab bound to a dynamite, road objects
// of kinds 5, 7, 9 and 14, a pole with its lamp piece, a barrier, glow lights,
// signs, a lamp and a fan), the block map "DORVICK.prs", light and fog, the
// guide-robot and hint-box texts, a camera file, the object and sky archives,
// the bank "se_ac_dv" and the music.
#include "src/stg17_Dorvick/Stage17.h"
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

std::string Stage12Tune(double base);

namespace {

// Rows of stage 17's object list.
enum : std::uint16_t {
    Dv17Ring = 0, Dv17Dynamite = 18, Dv17Hammer = 58, Dv17Hammer3 = 59, Dv17Car = 64, Dv17Scol = 65, Dv17Slane = 66,
    Dv17Buffer = 67, Dv17Robj = 68, Dv17RLight = 69, Dv17Fun = 70, Dv17GLight = 71, Dv17Panel = 72, Dv17SbS = 73,
    Dv17SbL = 74, Dv17Pole = 76, Dv17Tree = 78, Dv17GLight2 = 80, Dv17Slane2 = 82, Dv17Kaze = 83, Dv17Toppu = 84,
};

setfile::Row Dv17Row(std::uint16_t id, float x, float y, float z, std::int16_t rx = 0, std::int16_t ry = 0,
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

} // namespace

std::vector<setfile::Row> Stage17SampleRows() {
    std::vector<setfile::Row> rows;
    for (int i = 0; i < 4; ++i) rows.push_back(Dv17Row(Dv17Ring, 100.0f + 40.0f * static_cast<float>(i), 15.0f, 0.0f));
    // The gap from x 1000 to 1300: one controller (slot 1, sphere 160) and its
    // lanes; the falling ones fade once down (scale y below 0).
    rows.push_back(Dv17Row(Dv17Scol, 1150.0f, 0.0f, 0.0f, 1, 0, 0, 150.0f));
    rows.push_back(Dv17Row(Dv17Slane, 1050.0f, 0.0f, 0.0f, 1, 0, 0, 0.0f, -300.0f));
    rows.push_back(Dv17Row(Dv17Slane, 1150.0f, 0.0f, 0.0f, 1, 0, 0, 0.0f, -300.0f));
    rows.push_back(Dv17Row(Dv17Slane, 1250.0f, 0.0f, 0.0f, 1, 0, 2, 0.0f, 40.0f));
    rows.push_back(Dv17Row(Dv17Slane, 1150.0f, 0.0f, 100.0f, 1, 0, 3, 0.0f, 40.0f));
    rows.push_back(Dv17Row(Dv17Slane2, 1150.0f, 0.0f, -100.0f, 1, 0, 0x400, 0.0f, -200.0f));
    // Parked cars along the kerbs: kind 1 (pushes nobody) and a police car.
    rows.push_back(Dv17Row(Dv17Car, 400.0f, 0.0f, 100.0f, 0, 16384, 0, 0.0f, 0.0f, 1.0f));
    rows.push_back(Dv17Row(Dv17Car, 650.0f, 0.0f, -100.0f, 0, 16384, 0, 0.0f, 0.0f, 7.0f));
    // A press by the kerb (step 0x200, 20 frames at each end, 60 down), a slab
    // bound to group 4 and its dynamite.
    rows.push_back(Dv17Row(Dv17Hammer, 800.0f, 80.0f, -110.0f, 20, 0, 0x200, 0.0f, 0.0f, 60.0f));
    rows.push_back(Dv17Row(Dv17Hammer3, 1700.0f, 0.0f, 110.0f, 0, 0, 4, 0.0f, 0.0f));
    rows.push_back(Dv17Row(Dv17Dynamite, 1650.0f, 0.0f, 40.0f, 4));
    // Road objects: a post (5), a signal (7), a box with scraps (9), a signal
    // that leaves nothing (14); a pole with its lamp piece; a barrier.
    rows.push_back(Dv17Row(Dv17Robj, 300.0f, 0.0f, -135.0f, 0, 0, 0, 5.0f));
    rows.push_back(Dv17Row(Dv17Robj, 500.0f, 0.0f, 135.0f, 0, 0, 0, 7.0f));
    rows.push_back(Dv17Row(Dv17Robj, 560.0f, 0.0f, 60.0f, 0, 0, 0, 9.0f));
    rows.push_back(Dv17Row(Dv17Robj, 900.0f, 0.0f, -135.0f, 0, 0, 0, 14.0f));
    rows.push_back(Dv17Row(Dv17Pole, 200.0f, 0.0f, 140.0f, 0, 0, 0, 2.0f));
    rows.push_back(Dv17Row(Dv17Buffer, 1850.0f, 0.0f, -100.0f));
    // Lights over the gap and the road, signs, a lamp, a tree, a fan, sound points.
    rows.push_back(Dv17Row(Dv17GLight2, 1150.0f, 60.0f, 0.0f, 0, 0, 0, 1.0f, 0.5f, 0.0f));
    rows.push_back(Dv17Row(Dv17GLight2, 950.0f, 45.0f, 60.0f, 0, 0, 0, 0.3f, 0.6f, 1.0f));
    rows.push_back(Dv17Row(Dv17GLight, 1350.0f, 50.0f, -60.0f));
    rows.push_back(Dv17Row(Dv17SbS, 150.0f, 0.0f, -140.0f, 0x103, 0x4000));  // faces the road's traffic
    rows.push_back(Dv17Row(Dv17SbL, 700.0f, 0.0f, 145.0f));
    rows.push_back(Dv17Row(Dv17Panel, 1500.0f, 0.0f, -145.0f));
    rows.push_back(Dv17Row(Dv17RLight, 1000.0f, 0.0f, 140.0f));
    rows.push_back(Dv17Row(Dv17Tree, 2000.0f, 0.0f, 140.0f));
    rows.push_back(Dv17Row(Dv17Fun, 2200.0f, 0.0f, -120.0f));
    rows.push_back(Dv17Row(Dv17Kaze, 600.0f, 0.0f, 0.0f, 0, 0, 0, 300.0f, 100.0f, 150.0f));
    rows.push_back(Dv17Row(Dv17Toppu, 1150.0f, -50.0f, 0.0f));
    return rows;
}

bool BuildStage17Files(const std::filesystem::path& gd) {
    bool ok = setfile::WritePair(gd, "set0017", "", Stage17SampleRows(), {});
    std::string light;
    for (int n = 0; n < 12; ++n)
        for (float f : {0.3f, -1.0f, 0.2f, 1.0f, 0.45f, 1.0f, 1.0f, 1.0f}) stagefile::PutBeFloat(light, f);
    // Linear fog from 1200 to 3500, a dusky violet.
    std::string fog;
    stagefile::PutBe32(fog, 0x00030002u);
    fog += std::string("\x70\x60\x80\x00", 4);
    stagefile::PutBeFloat(fog, 3500.0f);
    stagefile::PutBeFloat(fog, 1200.0f);
    for (int i = 0; i < 128; ++i) stagefile::PutBe32(fog, 0);
    std::vector<std::uint32_t> colours;
    for (const LandColourRow& row : Stage17BlockColours) colours.push_back(row.colour & 0xFFFFFFu);
    const auto map = landtool::BuildBlockMap(Stage17BlockRows, 2, 8, colours, [](int column, int) { return column; });
    const auto packedMap = prstool::Compress(map);
    ok = ok && stagefile::Write(gd / "stg17_light.bin", light) && stagefile::Write(gd / "stg17_fog.bin", fog) &&
         stagefile::Write(gd / "DORVICK.prs", std::string(packedMap.begin(), packedMap.end()));
    const std::string robot = stagefile::Packed(stagefile::MessageRun({"THE ROAD IS SHAKING", "KEEP MOVING"}));
    for (const char* folder : {"Message", "MessageK"}) ok = ok && stagefile::Write(gd / folder / "mh0017e.prs", robot);
    ok = ok && stagefile::Write(gd / "bh0017e.prs",
                                stagefile::Packed(stagefile::MessageRun({"THE SLAB FALLS", "WHEN ITS DYNAMITE GOES"})));
    const auto camera = camfile::EncodeCombined(
        {camfile::EncodeSetRows(camfile::SampleStageRows()), camfile::EncodeLines(camfile::SampleStageLines())});
    ok = ok && camfile::WriteBytes(gd / camfile::CombinedFileName(17), prstool::Compress(camera));
    // The objects' textures: the glows, the lane, then the small signs' eight
    // (faces 5 to 7 blue, green and red).
    std::vector<SolidPackPicture> objects = {{"dv_glow", 0xFFFFF0C0u, true}, {"dv_glow2", 0xFFA0C0FFu, true}, {"dv_lane", 0xFF707078u}};
    const std::uint32_t signColours[8] = {0xFF808080u, 0xFF808080u, 0xFF808080u, 0xFF808080u,
                                          0xFF808080u, 0xFF2060C0u, 0xFF20A040u, 0xFFC04020u};
    for (int i = 0; i < 8; ++i) objects.push_back({"dv_sign" + std::to_string(i), signColours[i]});
    // 16 texels a side, so that the glows fall off round their centres.
    ok = ok && SolidPackWrite(gd, "objtex_stg17", 0x7E90, objects, 16) &&
         SolidPackWrite(gd, "bgtex17", 0x7E94, {{"dv_sky0", 0xFF6A5088u}, {"dv_sky1", 0xFF8A6A98u}, {"dv_sky2", 0xFFB090A8u}},
                        1);
    // The bank: the stage's 17 sounds on sheet 5.
    std::vector<cuesheet::CueSource> cues;
    for (std::uint16_t n = 0; n < 17; ++n) cues.push_back({n, false, cuesheet::ToneAdx(280.0 + 20.0 * n, 0.3, 12000, 22050, false)});
    std::string error;
    ok = ok && toolfiles::WriteWhole(gd / "MLT" / "se_ac_dv" / "05.csb", cuesheet::BuildCueSheet(cues), &error);
    ok = ok && stagefile::Write(gd / "ADX" / Stage17Music, Stage12Tune(220.0)) &&
         stagefile::Write(gd / "ADX" / Stage17TwoPlayerMusic, Stage12Tune(262.0));
    if (!ok) std::fprintf(stderr, "mksample: cannot write stage 17's files %s\n", error.c_str());
    return ok;
}

} // namespace mksample
