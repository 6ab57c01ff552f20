// Stage 39's files below gd_PC/: the placement pair "set0039_s.bin" /
// "set0039_u.bin" on the sample plaza (rings, two parked cars, a press, road
// objects, a pole, a barrier, glow lights, signs, a lamp and a fan, spread
// over the plaza's quarters), light and fog, a camera file, the object
// archive "objtex_stg39" (the pictures stage 17's kinds name), the bank
// "se_ac_dv"'s second sheet and the music. The sky's archive is stage 17's.
#include "src/stg17_Dorvick/Stage17.h"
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

// Rows of stage 39's object list.
enum : std::uint16_t {
    Dv39Ring = 0, Dv39Hammer = 35, Dv39Car = 37, Dv39Buffer = 41, Dv39Robj = 42, Dv39Fun = 43, Dv39Panel = 44,
    Dv39SbS = 45, Dv39SbL = 46, Dv39Pole = 47, Dv39RLight = 48, Dv39GLight = 49, Dv39GLight2 = 50,
};

setfile::Row Dv39Row(std::uint16_t id, float x, float y, float z, std::int16_t rx = 0, std::int16_t ry = 0,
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

std::vector<setfile::Row> Stage39SampleRows() {
    std::vector<setfile::Row> rows;
    for (int i = 0; i < 6; ++i) rows.push_back(Dv39Row(Dv39Ring, -100.0f + 40.0f * static_cast<float>(i), 15.0f, 200.0f));
    rows.push_back(Dv39Row(Dv39Car, 300.0f, 0.0f, 400.0f, 0, 16384, 0, 0.0f, 0.0f, 1.0f));
    rows.push_back(Dv39Row(Dv39Car, -400.0f, 0.0f, -300.0f, 0, 0, 0, 0.0f, 0.0f, 7.0f));
    rows.push_back(Dv39Row(Dv39Hammer, -300.0f, 80.0f, 400.0f, 20, 0, 0x200, 0.0f, 0.0f, 60.0f));
    rows.push_back(Dv39Row(Dv39Robj, 150.0f, 0.0f, 80.0f, 0, 0, 0, 5.0f));
    rows.push_back(Dv39Row(Dv39Robj, -150.0f, 0.0f, 80.0f, 0, 0, 0, 7.0f));
    rows.push_back(Dv39Row(Dv39Robj, 400.0f, 0.0f, -200.0f, 0, 0, 0, 9.0f));
    rows.push_back(Dv39Row(Dv39Pole, 0.0f, 0.0f, 300.0f, 0, 0, 0, 2.0f));
    rows.push_back(Dv39Row(Dv39Buffer, 700.0f, 0.0f, 700.0f));
    rows.push_back(Dv39Row(Dv39GLight2, 0.0f, 60.0f, 150.0f, 0, 0, 0, 1.0f, 0.5f, 0.0f));
    rows.push_back(Dv39Row(Dv39GLight, -200.0f, 50.0f, 500.0f));
    rows.push_back(Dv39Row(Dv39SbS, 200.0f, 0.0f, 250.0f, 0x103));
    rows.push_back(Dv39Row(Dv39SbL, -250.0f, 0.0f, 250.0f));
    rows.push_back(Dv39Row(Dv39Panel, 500.0f, 0.0f, 300.0f));
    rows.push_back(Dv39Row(Dv39RLight, -500.0f, 0.0f, 100.0f));
    rows.push_back(Dv39Row(Dv39Fun, 600.0f, 0.0f, -500.0f));
    return rows;
}

} // namespace

bool BuildStage39Files(const std::filesystem::path& gd) {
    bool ok = setfile::WritePair(gd, "set0039", "", Stage39SampleRows(), {});
    std::string light;
    for (int n = 0; n < 12; ++n)
        for (float f : {0.3f, -1.0f, 0.2f, 1.0f, 0.45f, 1.0f, 1.0f, 1.0f}) stagefile::PutBeFloat(light, f);
    // Linear fog from 1500 to 4000, an evening violet.
    std::string fog;
    stagefile::PutBe32(fog, 0x00030002u);
    fog += std::string("\x60\x58\x78\x00", 4);
    stagefile::PutBeFloat(fog, 4000.0f);
    stagefile::PutBeFloat(fog, 1500.0f);
    for (int i = 0; i < 128; ++i) stagefile::PutBe32(fog, 0);
    ok = ok && stagefile::Write(gd / "stg39_light.bin", light) && stagefile::Write(gd / "stg39_fog.bin", fog);
    const auto camera = camfile::EncodeCombined(
        {camfile::EncodeSetRows(camfile::SampleStageRows()), camfile::EncodeLines(camfile::SampleStageLines())});
    ok = ok && camfile::WriteBytes(gd / camfile::CombinedFileName(39), prstool::Compress(camera));
    ok = ok && SolidPackWrite(gd, "objtex_stg39", 0x7EA4,
                              {{"dv_glow", 0xFFFFF0C0u}, {"dv_glow2", 0xFFA0C0FFu}, {"dv_lane", 0xFF707078u}}, 1);
    // The bank's second sheet (stage 17 writes the first): sounds 0-3.
    std::vector<cuesheet::CueSource> cues;
    for (std::uint16_t n = 0; n < 4; ++n) cues.push_back({n, false, cuesheet::ToneAdx(520.0 + 40.0 * n, 0.3, 12000, 22050, false)});
    std::string error;
    ok = ok && toolfiles::WriteWhole(gd / "MLT" / "se_ac_dv" / "06.csb", cuesheet::BuildCueSheet(cues), &error);
    if (!ok) std::fprintf(stderr, "mksample: cannot write stage 39's files %s\n", error.c_str());
    return ok;
}

} // namespace mksample
