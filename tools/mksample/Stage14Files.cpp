// Stage 14's files below gd_PC/: the placement pair "set0014_s.bin" /
// "set0014_u.bin" on the sample road (a shake controller over the first gap
// with lanes of kinds 0, 2 and 3, a wind column under the second gap and a
// wind box, a press and a drum, an iron bar with its target, a ramp, a rail
// block, a toll gate, a road object of variant 1, an arrow board, a pole, a
// road block, the letter sign, an airship, a poster, lights and a sound
// point), the block map "SKELVANE.prs", light and fog, the guide-robot texts,
// a camera file, the object and sky archives, the bank "se_ac_kx" and the music.
#include "src/stg14_Skelvane/Stage14.h"
#include "tools/camera/CameraFileBuilder.h"
#include "tools/common/ToolFiles.h"
#include "tools/cuesheet/CueSheetBuild.h"
#include "tools/land/BlockMapBuild.h"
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

namespace {

// Rows of stage 14's object list.
enum : std::uint16_t {
    Kx14Ring = 0, Kx14Ramp = 58, Kx14Wind = 59, Kx14Hammer = 60, Kx14Hammer2 = 61, Kx14Wind2 = 64, Kx14IronBar = 65,
    Kx14Pole = 66, Kx14Tollgate = 67, Kx14Forked = 68, Kx14Rblk = 69, Kx14Robj = 70, Kx14GLight = 71, Kx14Airship = 72,
    Kx14Quorin = 73, Kx14RLight = 74, Kx14Arrow = 78, Kx14Poster = 79, Kx14Scol = 85, Kx14Slane = 86, Kx14Rbr = 87,
    Kx14Toppu = 89,
};

setfile::Row Kx14Row(std::uint16_t id, float x, float y, float z, std::int16_t rx = 0, std::int16_t ry = 0,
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

std::vector<setfile::Row> Stage14SampleRows() {
    std::vector<setfile::Row> rows;
    for (int i = 0; i < 4; ++i) rows.push_back(Kx14Row(Kx14Ring, 100.0f + 40.0f * static_cast<float>(i), 15.0f, 0.0f));
    // The letter sign before the gate and an airship of the second kind in the sky, a
    // toll gate over the road, a road object of variant 1, an arrow board
    // (odd: no solid child), a pole with its light and a poster.
    rows.push_back(Kx14Row(Kx14Quorin, 420.0f, 60.0f, 0.0f, 0, 0x4000));
    rows.push_back(Kx14Row(Kx14Airship, 900.0f, 320.0f, -300.0f, 0x100, 0x4000, 0, 1.5f));
    rows.push_back(Kx14Row(Kx14Tollgate, 500.0f, 0.0f, 0.0f, 0, 0x4000));
    rows.push_back(Kx14Row(Kx14Robj, 420.0f, 0.0f, -135.0f, 1));
    rows.push_back(Kx14Row(Kx14Arrow, 700.0f, 0.0f, 140.0f, 1, 0x4000));
    rows.push_back(Kx14Row(Kx14Pole, 760.0f, 0.0f, -140.0f, 1));
    rows.push_back(Kx14Row(Kx14Poster, 800.0f, 40.0f, 149.0f, 0, 0x8000, 0, 30.0f, 20.0f, 1.0f));
    // The first gap from x 1000 to 1300: one controller (slot 17, so slot 1)
    // and its lanes; the falling ones fade once down (scale y below 0).
    rows.push_back(Kx14Row(Kx14Scol, 1150.0f, 0.0f, 0.0f, 17, 0, 0, 150.0f));
    rows.push_back(Kx14Row(Kx14Slane, 1050.0f, 0.0f, 0.0f, 1, 0, 0, 0.0f, -300.0f));
    rows.push_back(Kx14Row(Kx14Slane, 1150.0f, 0.0f, 0.0f, 1, 0, 0, 0.0f, -300.0f));
    rows.push_back(Kx14Row(Kx14Slane, 1250.0f, 0.0f, 0.0f, 1, 0, 2, 0.0f, 40.0f));
    rows.push_back(Kx14Row(Kx14Slane, 1150.0f, 0.0f, 100.0f, 1, 0, 3, 0.0f, 40.0f));
    rows.push_back(Kx14Row(Kx14GLight, 1150.0f, 60.0f, -60.0f));
    rows.push_back(Kx14Row(Kx14Toppu, 1150.0f, -50.0f, 0.0f));
    // The second gap from 1500 to 1700: a wind column open below the road,
    // and a closed wind box beyond it.
    rows.push_back(Kx14Row(Kx14Wind, 1600.0f, 0.0f, 0.0f, 0, 0, 0, 100.0f, 0.0f, 150.0f));
    rows.push_back(Kx14Row(Kx14Wind2, 1850.0f, 60.0f, 100.0f, 0, 0, 0, 40.0f, 40.0f, 40.0f));
    // A press resting 60 up and stroking down to the road (16-frame strokes,
    // 10 frames held at each end), and a drum.
    rows.push_back(Kx14Row(Kx14Hammer, 2000.0f, 60.0f, 0.0f, 10, 0, 0x0800, 0.0f, 0.0f, 60.0f));
    rows.push_back(Kx14Row(Kx14Hammer2, 2200.0f, 0.0f, -60.0f, 0x100, 0x4000));
    // The rail block along the road, the ramp, the iron bar and its target 400 on.
    rows.push_back(Kx14Row(Kx14Rbr, 2400.0f, 0.0f, 0.0f, 0, 0x4000));
    rows.push_back(Kx14Row(Kx14Ramp, 2600.0f, 0.0f, -100.0f));
    rows.push_back(Kx14Row(Kx14IronBar, 2800.0f, 12.0f, 0.0f, 10, 16384, 37, 3200.0f, 0.0f, 0.0f));
    rows.push_back(Kx14Row(Kx14Rblk, 3000.0f, 0.0f, 120.0f));
    rows.push_back(Kx14Row(Kx14RLight, 3100.0f, 0.0f, -140.0f));
    rows.push_back(Kx14Row(Kx14Forked, 3300.0f, 0.0f, -100.0f));
    return rows;
}

bool BuildStage14Files(const std::filesystem::path& gd) {
    bool ok = setfile::WritePair(gd, "set0014", "", Stage14SampleRows(), {});
    std::string light;
    for (int n = 0; n < 12; ++n)
        for (float f : {0.3f, -1.0f, 0.2f, 1.0f, 0.45f, 1.0f, 1.0f, 1.0f}) stagefile::PutBeFloat(light, f);
    // Linear fog from 1500 to 4000, a dusky blue.
    std::string fog;
    stagefile::PutBe32(fog, 0x00030002u);
    fog += std::string("\x40\x48\x70\x00", 4);
    stagefile::PutBeFloat(fog, 4000.0f);
    stagefile::PutBeFloat(fog, 1500.0f);
    for (int i = 0; i < 128; ++i) stagefile::PutBe32(fog, 0);
    std::vector<std::uint32_t> colours;
    for (const LandColourRow& row : Stage14BlockColours) colours.push_back(row.colour & 0xFFFFFFu);
    const auto map = landtool::BuildBlockMap(Stage14BlockRows, 2, 8, colours, [](int column, int) { return column; });
    const auto packedMap = prstool::Compress(map);
    ok = ok && stagefile::Write(gd / "stg14_light.bin", light) && stagefile::Write(gd / "stg14_fog.bin", fog) &&
         stagefile::Write(gd / "SKELVANE.prs", std::string(packedMap.begin(), packedMap.end()));
    const std::string robot = stagefile::Packed(stagefile::MessageRun({"THE ROAD IS FALLING", "RIDE THE WIND"}));
    for (const char* folder : {"Message", "MessageK"}) ok = ok && stagefile::Write(gd / folder / "mh0014e.prs", robot);
    const auto camera = camfile::EncodeCombined(
        {camfile::EncodeSetRows(camfile::SampleStageRows()), camfile::EncodeLines(camfile::SampleStageLines())});
    ok = ok && camfile::WriteBytes(gd / camfile::CombinedFileName(14), prstool::Compress(camera));
    ok = ok && SolidPackWrite(gd, "objtex_stg14", 0x7E98, {{"kx_poster0", 0xFFC04040u}, {"kx_poster1", 0xFF4060C0u}}, 1) &&
         SolidPackWrite(gd, "bgtex14", 0x7E9C, {{"kx_sky0", 0xFF283058u}, {"kx_sky1", 0xFF5A4060u}, {"kx_sky2", 0xFFC08040u}},
                        1);
    // The bank: five sounds on sheet 5, four on sheet 6.
    std::string error;
    for (int sheet = 5; sheet <= 6; ++sheet) {
        std::vector<cuesheet::CueSource> cues;
        for (std::uint16_t n = 0; n < (sheet == 5 ? 5 : 4); ++n)
            cues.push_back({n, false, cuesheet::ToneAdx(250.0 + 30.0 * n + 100.0 * (sheet - 5), 0.3, 12000, 22050, false)});
        char name[8];
        std::snprintf(name, sizeof name, "%02d.csb", sheet);
        ok = ok && toolfiles::WriteWhole(gd / "MLT" / "se_ac_kx" / name, cuesheet::BuildCueSheet(cues), &error);
    }
    ok = ok && stagefile::Write(gd / "ADX" / Stage14Music, Stage12Tune(247.0)) &&
         stagefile::Write(gd / "ADX" / "t9_nocte.adx", Stage12Tune(196.0));
    if (!ok) std::fprintf(stderr, "mksample: cannot write stage 14's files %s\n", error.c_str());
    return ok;
}

} // namespace mksample
