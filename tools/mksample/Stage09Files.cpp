// Stage 09's files below gd_PC/: the placement pair "set0009_s.bin" /
// "set0009_u.bin" (each of the stage's objects, a guard behind a cage, an
// elevator by the wall gate and the bridge), the light and fog files, the block
// map "KELMOOR.prs" in the ten colours, the guide and hint-box texts, a camera
// file, the object texture archive, the sound bank "se_ac_kl" and the music.
#include "tools/mksample/Stage09Files.h"

#include "src/stg09_Kelmoor/Stage09.h"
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
#include <string>
#include <vector>

namespace mksample {

namespace {

namespace s9 = stage09;

setfile::Row Stg09Row(std::uint16_t id, float x, float y, float z, std::int16_t rx = 0, std::int16_t ry = 0,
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

std::vector<setfile::Row> Stg09Placement() {
    std::vector<setfile::Row> rows;
    for (int i = 0; i < 3; ++i) rows.push_back(Stg09Row(s9::RowRing, 60.0f + 20.0f * i, 10.0f, 0.0f));
    // The guarded cage and its guard (group 1 in the low byte of the Y angle).
    rows.push_back(Stg09Row(s9::RowZuvek, s9::GuardX, 0.0f, s9::GuardZ, 0, s9::CageBGroup));
    rows.push_back(Stg09Row(s9::RowCageB, s9::CageBX, 0.0f, s9::CageBZ, s9::CageBGroup, 0, 0, 1.0f));
    // Cages of groups without guards: open at once.
    rows.push_back(Stg09Row(s9::RowCage, 300.0f, 0.0f, 260.0f, 2, 0, 0, 1.0f));
    rows.push_back(Stg09Row(s9::RowCageC, 80.0f, 0.0f, 350.0f, 3, 0, 0, 1.0f));
    rows.push_back(Stg09Row(s9::RowCageD, -60.0f, 0.0f, 330.0f, 4, 0, 1, 1.0f));
    rows.push_back(Stg09Row(s9::RowWall, s9::WallX, 0.0f, s9::WallZ, 0, 0, 0, 1.0f));
    rows.push_back(Stg09Row(s9::RowElv, s9::ElvX, 0.0f, s9::ElvZ, 0, 0, 0, s9::ElvX, s9::ElvRise, s9::ElvZ));
    rows.push_back(Stg09Row(s9::RowBridge, s9::BridgeX, 0.0f, s9::BridgeZ));
    rows.push_back(Stg09Row(s9::RowLift, s9::LiftX, s9::LiftY, s9::LiftZ, 0, 0, 0, s9::LiftScale));
    rows.push_back(Stg09Row(s9::RowTank, s9::TankX, 0.0f, s9::TankZ));
    rows.push_back(Stg09Row(s9::RowCam, s9::CamX, s9::CamY, s9::CamZ, 0, 0x4000));
    rows.push_back(Stg09Row(s9::RowFluo, 0.0f, 60.0f, -120.0f));
    rows.push_back(Stg09Row(s9::RowSiren, 140.0f, 30.0f, -120.0f));
    rows.push_back(Stg09Row(s9::RowSigna, 180.0f, 0.0f, -60.0f));
    rows.push_back(Stg09Row(s9::RowMecha, 220.0f, 10.0f, -60.0f));
    rows.push_back(Stg09Row(s9::RowSearchlight, -120.0f, 0.0f, 180.0f, 300));
    rows.push_back(Stg09Row(s9::RowBombe, 40.0f, 0.0f, -60.0f));
    rows.push_back(Stg09Row(s9::RowFenceS, 330.0f, 0.0f, 0.0f));
    rows.push_back(Stg09Row(s9::RowFenceL, 380.0f, 0.0f, 0.0f));
    rows.push_back(Stg09Row(s9::RowRoll, 300.0f, 20.0f, -120.0f, 0, 0, 0, 3.0f));
    rows.push_back(Stg09Row(s9::RowPanel, 250.0f, 0.0f, 120.0f));
    rows.push_back(Stg09Row(s9::RowSe, 0.0f, 0.0f, 0.0f));
    rows.push_back(Stg09Row(s9::RowGoal, -600.0f, 10.0f, 0.0f));
    return rows;
}

// A short looping tune.
std::string Stg09Tune(double base) {
    const std::uint32_t rate = 22050;
    std::vector<std::int16_t> pcm(rate * 2 * 2);
    for (std::size_t i = 0; i < pcm.size() / 2; ++i) {
        const double t = static_cast<double>(i) / rate;
        const double note = base * (1.0 + 0.2 * (static_cast<int>(t * 3.0) % 3));
        const auto v = static_cast<std::int16_t>(std::lround(6000.0 * std::sin(2.0 * M_PI * note * t)));
        pcm[2 * i] = pcm[2 * i + 1] = v;
    }
    const auto frames = static_cast<std::uint32_t>(pcm.size() / 2);
    return soundenc::EncodeAdx(pcm, 2, rate, soundenc::AdxLoop{true, 0, frames});
}

} // namespace

bool BuildStage09Files(const std::filesystem::path& gd) {
    if (!setfile::WritePair(gd, "set0009", "", Stg09Placement(), {})) {
        std::fprintf(stderr, "mksample: cannot write stage 09's set files\n");
        return false;
    }
    std::string light;
    for (int n = 0; n < 12; ++n)
        for (float f : {0.3f, -1.0f, 0.2f, 1.0f, 0.45f, 1.0f, 0.9f, 0.85f}) stagefile::PutBeFloat(light, f);
    // Linear fog from 600 to 2500, a dark red haze (off at the start).
    std::string fog;
    stagefile::PutBe32(fog, 0x00030002u);
    fog += std::string("\x40\x18\x10\x00", 4);
    stagefile::PutBeFloat(fog, 2500.0f);
    stagefile::PutBeFloat(fog, 600.0f);
    for (int i = 0; i < 128; ++i) stagefile::PutBe32(fog, 0);
    // The block map covers the sample compound in black (every block); the
    // other nine colours of the table fill its last row.
    std::vector<std::uint32_t> colours;
    for (const LandColourRow& row : Stage09BlockColours) colours.push_back(row.colour & 0xFFFFFFu);
    const auto map = landtool::BuildBlockMap(544, 128, 8, colours,
                                             [](int column, int row) { return row == 127 ? column % 10 : 0; });
    const auto packedMap = prstool::Compress(map);
    bool ok = stagefile::Write(gd / "stg09_light.bin", light) && stagefile::Write(gd / "stg09_fog.bin", fog) &&
              stagefile::Write(gd / "KELMOOR.prs", std::string(packedMap.begin(), packedMap.end()));
    const std::string robot = stagefile::Packed(stagefile::MessageRun({"THE GUARDS HOLD THE CAGES", "RIDE THE ELEVATOR"}));
    const std::string boxes = stagefile::Packed(stagefile::MessageRun({"BREAK BOTH VALVES", "THE BRIDGE COMES"}));
    for (const char* folder : {"Message", "MessageK"})
        ok = ok && stagefile::Write(gd / folder / "mh0009e.prs", robot) &&
             stagefile::Write(gd / folder / "bh0009e.prs", boxes);
    const auto camera = camfile::EncodeCombined(
        {camfile::EncodeSetRows(camfile::SampleStageRows()), camfile::EncodeLines(camfile::SampleStageLines())});
    ok = ok && camfile::WriteBytes(gd / camfile::CombinedFileName(9), prstool::Compress(camera));
    std::vector<SolidPackPicture> pictures;
    for (int i = 0; i < 32; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "km_obj%02d", i);
        pictures.push_back({name, 0xFF706050u + static_cast<std::uint32_t>(i)});
    }
    ok = ok && SolidPackWrite(gd, "objtex_stg09", 0x7D80, pictures, 1);
    // The bank: bank 5's cues 0 to 9, 51 and 52; bank 6's cues 0 and 1.
    std::vector<cuesheet::CueSource> five, six;
    for (std::uint16_t n : {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 51, 52})
        five.push_back({n, false, cuesheet::ToneAdx(280.0 + 15.0 * n, 0.3, 12000, 22050, false)});
    for (std::uint16_t n : {0, 1}) six.push_back({n, false, cuesheet::ToneAdx(500.0 + 50.0 * n, 0.3, 12000, 22050, false)});
    std::string error;
    ok = ok && toolfiles::WriteWhole(gd / "MLT" / "se_ac_kl" / "05.csb", cuesheet::BuildCueSheet(five), &error) &&
         toolfiles::WriteWhole(gd / "MLT" / "se_ac_kl" / "06.csb", cuesheet::BuildCueSheet(six), &error);
    ok = ok && stagefile::Write(gd / "ADX" / "k_elmo.adx", Stg09Tune(220.0)) &&
         stagefile::Write(gd / "ADX" / "t9_pello.adx", Stg09Tune(247.0));
    if (!ok) std::fprintf(stderr, "mksample: cannot write stage 09's files %s\n", error.c_str());
    return ok;
}

} // namespace mksample
