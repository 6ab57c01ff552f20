// Stage 11's files below gd_PC/: the placement pair "set0011_s.bin" /
// "set0011_u.bin" (shutters of every kind and group along the corridor, the
// elevator by the bridge, the lift, camera, tank, barrels and fixtures, and
// the silo bay with its large shutters and missile), the light and the two fog
// files, the block map "VORB_WEAPON.prs" in six of its colours, the guide and
// hint-box texts, a camera file, the object texture archive, the sound bank
// "se_ac_bo" and the music.
#include "tools/mksample/Stage11Files.h"

#include "src/stg11_Stockane/Stage11.h"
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

namespace s11 = stage11;

setfile::Row Stg11Row(std::uint16_t id, float x, float y, float z, std::int16_t rx = 0, std::int16_t ry = 0,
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

// A shutter's rotation x: id (group = id mod 5) and kind in bits 12-15.
std::int16_t Shutter(int id, int kind) { return static_cast<std::int16_t>(id | (kind << 12)); }

std::vector<setfile::Row> Stg11Placement() {
    std::vector<setfile::Row> rows;
    const std::int16_t f = s11::ShutterFacing;
    for (int i = 0; i < 3; ++i) rows.push_back(Stg11Row(s11::RowRing, 40.0f + 20.0f * i, 10.0f, 0.0f));
    // Security shutters: groups 0 to 4, kinds 0 to 2, a pause of 10, dropping
    // 1.05 a frame to half height and slamming at 3.05.
    rows.push_back(Stg11Row(s11::RowSheltV, s11::FirstShutterX, 0.0f, 0.0f, Shutter(0, 0), f, 10, 1.0f, 3.0f));
    rows.push_back(Stg11Row(s11::RowSheltV, s11::AlarmShutterX, 0.0f, 0.0f, Shutter(5, 1), f, 10, 1.0f, 3.0f));
    rows.push_back(Stg11Row(s11::RowSheltV, s11::ZoneBShutterX, 0.0f, 0.0f, Shutter(7, 2), f, 10, 1.0f, 3.0f));
    rows.push_back(Stg11Row(s11::RowSheltV, 850.0f, 0.0f, 0.0f, Shutter(3, 0), f, 10, 1.0f, 3.0f));
    rows.push_back(Stg11Row(s11::RowSheltV, 1050.0f, 0.0f, 0.0f, Shutter(4, 1), f, 10, 1.0f, 3.0f));
    rows.push_back(Stg11Row(s11::RowSheltH, 150.0f, 0.0f, -330.0f, 1, 0, 10, 1.0f, 3.0f));
    // The elevator by the bridge, the lift, the fixtures.
    rows.push_back(Stg11Row(s11::RowElv, s11::ElvX, 0.0f, s11::ElvZ, 0, 0, 0, s11::ElvX, s11::ElvRise, s11::ElvZ));
    rows.push_back(Stg11Row(s11::RowBridge, s11::BridgeX, s11::BridgeY, s11::BridgeZ));
    rows.push_back(Stg11Row(s11::RowMLift, s11::LiftX, 0.0f, s11::LiftZ, 0, 0, 0, s11::LiftScale));
    rows.push_back(Stg11Row(s11::RowCam, s11::CamX, s11::CamY, s11::CamZ, 0, 0x4000));
    rows.push_back(Stg11Row(s11::RowTank, s11::TankX, 0.0f, s11::TankZ));
    rows.push_back(Stg11Row(s11::RowBombe, 200.0f, 0.0f, -200.0f));
    rows.push_back(Stg11Row(s11::RowDynamite, 250.0f, 0.0f, -250.0f));
    rows.push_back(Stg11Row(s11::RowFluo, 100.0f, 70.0f, 60.0f));
    rows.push_back(Stg11Row(s11::RowSiren, 450.0f, 60.0f, 140.0f));
    rows.push_back(Stg11Row(s11::RowSigna, 120.0f, 0.0f, -140.0f));
    rows.push_back(Stg11Row(s11::RowMecha, 700.0f, 0.0f, -140.0f));
    rows.push_back(Stg11Row(s11::RowSe, 0.0f, 0.0f, 0.0f));
    rows.push_back(Stg11Row(s11::RowFenceS, 800.0f, 0.0f, -100.0f));
    rows.push_back(Stg11Row(s11::RowFenceL, 900.0f, 0.0f, -150.0f));
    rows.push_back(Stg11Row(s11::RowSGoal, 1150.0f, 0.0f, 0.0f, 0, f));
    // The silo bay: the large shutters of id 3 and the silo aimed at the panel.
    rows.push_back(Stg11Row(s11::RowLSheltV, s11::LargeX, s11::BayY, s11::LargeZ, s11::LargeId, f, 10, 1.0f, 3.0f));
    rows.push_back(Stg11Row(s11::RowLSheltH, s11::LargeHX, s11::BayY, s11::LargeHZ, s11::LargeId, f, 10, 1.0f, 3.0f));
    rows.push_back(Stg11Row(s11::RowMissile, s11::SiloX, s11::BayY, s11::SiloZ, 0, 0, s11::LargeId, s11::LargeX,
                            s11::BayY + 30.0f, s11::LargeZ));
    return rows;
}

std::string Stg11Tune(double base) {
    const std::uint32_t rate = 22050;
    std::vector<std::int16_t> pcm(rate * 2 * 2);
    for (std::size_t i = 0; i < pcm.size() / 2; ++i) {
        const double t = static_cast<double>(i) / rate;
        const double note = base * (1.0 + 0.25 * (static_cast<int>(t * 4.0) % 2));
        const auto v = static_cast<std::int16_t>(std::lround(5000.0 * std::sin(2.0 * M_PI * note * t)));
        pcm[2 * i] = pcm[2 * i + 1] = v;
    }
    const auto frames = static_cast<std::uint32_t>(pcm.size() / 2);
    return soundenc::EncodeAdx(pcm, 2, rate, soundenc::AdxLoop{true, 0, frames});
}

std::string Stg11Fog(std::uint32_t rgb, float nearZ, float farZ) {
    std::string fog;
    stagefile::PutBe32(fog, 0x00030002u);
    fog += static_cast<char>((rgb >> 16) & 0xFF);
    fog += static_cast<char>((rgb >> 8) & 0xFF);
    fog += static_cast<char>(rgb & 0xFF);
    fog += '\0';
    stagefile::PutBeFloat(fog, farZ);
    stagefile::PutBeFloat(fog, nearZ);
    for (int i = 0; i < 128; ++i) stagefile::PutBe32(fog, 0);
    return fog;
}

} // namespace

bool BuildStage11Files(const std::filesystem::path& gd) {
    if (!setfile::WritePair(gd, "set0011", "", Stg11Placement(), {})) {
        std::fprintf(stderr, "mksample: cannot write stage 11's set files\n");
        return false;
    }
    // A dim facility: faint grey lights, the lamps do the rest.
    std::string light;
    for (int n = 0; n < 12; ++n)
        for (float f : {0.3f, -1.0f, 0.2f, 0.2f, 0.12f, 0.8f, 0.85f, 0.9f}) stagefile::PutBeFloat(light, f);
    // The block map covers the sample in black (every block); six other
    // colours of the table fill its last row.
    std::vector<std::uint32_t> colours;
    for (int i = 0; i < 7; ++i) colours.push_back(Stage11BlockColours[i].colour & 0xFFFFFFu);
    const auto map = landtool::BuildBlockMap(512, 128, 8, colours,
                                             [](int column, int row) { return row == 127 ? column % 7 : 0; });
    const auto packedMap = prstool::Compress(map);
    bool ok = stagefile::Write(gd / "stg11_light.bin", light) &&
              stagefile::Write(gd / "stg11_fog.bin", Stg11Fog(0x080808u, 800.0f, 3000.0f)) &&
              stagefile::Write(gd / "stg11_fogB.bin", Stg11Fog(0x200808u, 400.0f, 2000.0f)) &&
              stagefile::Write(gd / "VORB_WEAPON.prs", std::string(packedMap.begin(), packedMap.end()));
    const std::string robot = stagefile::Packed(stagefile::MessageRun({"BREAK THE FOUR LOCKS", "MIND THE ALARM"}));
    const std::string boxes = stagefile::Packed(stagefile::MessageRun({"THE MISSILE OPENS THE BIG DOOR", "RIDE UP"}));
    for (const char* folder : {"Message", "MessageK"})
        ok = ok && stagefile::Write(gd / folder / "mh0011e.prs", robot) &&
             stagefile::Write(gd / folder / "bh0011e.prs", boxes);
    const auto camera = camfile::EncodeCombined(
        {camfile::EncodeSetRows(camfile::SampleStageRows()), camfile::EncodeLines(camfile::SampleStageLines())});
    ok = ok && camfile::WriteBytes(gd / camfile::CombinedFileName(11), prstool::Compress(camera));
    std::vector<SolidPackPicture> pictures;
    for (int i = 0; i < 37; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "bo_obj%02d", i);
        pictures.push_back({name, 0xFF606870u + static_cast<std::uint32_t>(i)});
    }
    ok = ok && SolidPackWrite(gd, "objtex_stg11", 0x7D80, pictures, 1);
    // The bank: bank 5's cues 0 to 10 and 0x33 to 0x35; bank 6's cue 0.
    std::vector<cuesheet::CueSource> five, six;
    for (std::uint16_t n : {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 0x33, 0x34, 0x35})
        five.push_back({n, false, cuesheet::ToneAdx(300.0 + 12.0 * n, 0.3, 12000, 22050, false)});
    six.push_back({0, false, cuesheet::ToneAdx(520.0, 0.3, 12000, 22050, false)});
    std::string error;
    ok = ok && toolfiles::WriteWhole(gd / "MLT" / "se_ac_bo" / "05.csb", cuesheet::BuildCueSheet(five), &error) &&
         toolfiles::WriteWhole(gd / "MLT" / "se_ac_bo" / "06.csb", cuesheet::BuildCueSheet(six), &error);
    ok = ok && stagefile::Write(gd / "ADX" / "b_olth.adx", Stg11Tune(196.0));
    if (!ok) std::fprintf(stderr, "mksample: cannot write stage 11's files %s\n", error.c_str());
    return ok;
}

} // namespace mksample
