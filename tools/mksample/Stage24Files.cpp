// Stage 24's files below gd_PC/: the placement pair "set0024_s.bin" /
// "set0024_u.bin" on the sample deck (a gun pod whose circle has radius 300
// centred 250 along its -X axis, a pressure tank, a wall hatch and a floor
// hatch each with its dynamite group, the two lamps, a stamping machine, an
// updraft column and an updraft box, steps, a lift, a door, capsule bombs, a
// bridge and a loose bridge, a camera, a decoration piece, a conveyor
// container, a ditch and a laser fence), the light file and fog record A, the
// guide and hint-box texts, a camera file, the block map, the object and
// background archives, the bank "se_ac_tb" (29 rows on sheets 5 and 6) and
// the music.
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

// Rows of stage 24's object list.
enum : std::uint16_t {
    Stg24Ring = 0,
    Stg24Dynamite = 18,
    Stg24Bridge = 65,
    Stg24HatchA = 66,
    Stg24HatchB = 67,
    Stg24Step = 68,
    Stg24Wind = 69,
    Stg24Wind2 = 70,
    Stg24BridgeDyna = 71,
    Stg24Shutter = 73,
    Stg24MujinGun = 74,
    Stg24KazObj = 75,
    Stg24LastStep = 76,
    Stg24CamV = 77,
    Stg24LampOrange = 80,
    Stg24LampBlue = 81,
    Stg24TbCont = 82,
    Stg24Ditch = 83,
    Stg24Machine = 84,
    Stg24Lazer = 85,
    Stg24StepB = 87,
    Stg24Tank = 88,
    Stg24Capsule = 89,
};

setfile::Row Stg24Row(std::uint16_t id, float x, float y, float z, std::int16_t rx = 0, std::int16_t ry = 0,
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

std::vector<setfile::Row> Stg24Placement() {
    std::vector<setfile::Row> rows;
    for (int i = 0; i < 4; ++i) rows.push_back(Stg24Row(Stg24Ring, -30.0f + 20.0f * static_cast<float>(i), 10.0f, 150.0f));
    // The gun pod over the deck's far corner, rate 10, speed 1, circle 300.25.
    rows.push_back(Stg24Row(Stg24MujinGun, 350.0f, 40.0f, 300.0f, 0, 0, 0, 10.0f, 1.0f, 300.25f));
    rows.push_back(Stg24Row(Stg24Tank, 120.0f, 0.0f, -120.0f));
    // The wall hatch of group 1 in the deck's -x edge, facing the deck, and its charge.
    rows.push_back(Stg24Row(Stg24HatchB, -380.0f, 40.0f, -250.0f, 1));
    rows.push_back(Stg24Row(Stg24Dynamite, -250.0f, 0.0f, -150.0f, 1));
    // The floor hatch of group 2 and its charge.
    rows.push_back(Stg24Row(Stg24HatchA, 300.0f, 0.0f, -300.0f, 2));
    rows.push_back(Stg24Row(Stg24Dynamite, 250.0f, 0.0f, -200.0f, 2));
    rows.push_back(Stg24Row(Stg24LampOrange, 50.0f, 30.0f, -390.0f));
    rows.push_back(Stg24Row(Stg24LampBlue, -50.0f, 30.0f, -390.0f, 0, 0, 0, 0.0f, 4.0f));
    rows.push_back(Stg24Row(Stg24Machine, 300.0f, 0.0f, 0.0f, 0, 0, 0, 0.0f, 0.0f, 3.0f));
    // An updraft column below its object, and a box.
    rows.push_back(Stg24Row(Stg24Wind, -150.0f, 300.0f, 250.0f, 0, 0, 0, 50.0f, 0.0f, 50.0f));
    rows.push_back(Stg24Row(Stg24Wind2, -300.0f, 40.0f, 100.0f, 0, 0, 0, 30.0f, 30.0f, 30.0f));
    rows.push_back(Stg24Row(Stg24Step, 200.0f, 40.0f, 360.0f, 0));
    rows.push_back(Stg24Row(Stg24StepB, 100.0f, 40.0f, 360.0f, 1, 0, 0, 60.0f, 0.9f, 10.0f));
    rows.push_back(Stg24Row(Stg24LastStep, -300.0f, 2.0f, 350.0f, 4, 0, 0, 120.0f, 1.9f, 0.0f));
    rows.push_back(Stg24Row(Stg24Shutter, 0.0f, 0.0f, 395.0f, 0, 0, 3));
    rows.push_back(Stg24Row(Stg24Capsule, -100.0f, 30.0f, -300.0f, 0x10A, 0, 0, 1.0f, 30.0f));
    rows.push_back(Stg24Row(Stg24Bridge, 0.0f, -2.0f, 560.0f, 0, 0x4000));
    rows.push_back(Stg24Row(Stg24BridgeDyna, 0.0f, -2.0f, -560.0f, 2, 0x4000));
    rows.push_back(Stg24Row(Stg24CamV, 390.0f, 80.0f, 100.0f));
    rows.push_back(Stg24Row(Stg24KazObj, -350.0f, 0.0f, -50.0f));
    rows.push_back(Stg24Row(Stg24TbCont, 0.0f, 50.0f, -900.0f, 0, 0, 0, 100.0f, 300.0f, 2.0f));
    rows.push_back(Stg24Row(Stg24Ditch, -150.0f, 0.0f, -340.0f));
    rows.push_back(Stg24Row(Stg24Lazer, 250.0f, 12.0f, 200.0f, 0, 0, 0, 100.0f, 10.0f, 2.0f));
    return rows;
}

std::string Stg24Fog(std::uint32_t rgb, float nearZ, float farZ) {
    std::string fog;
    stagefile::PutBe32(fog, 0x00030002u);
    stagefile::PutBe32(fog, rgb << 8);
    stagefile::PutBeFloat(fog, farZ);
    stagefile::PutBeFloat(fog, nearZ);
    for (int i = 0; i < 128; ++i) stagefile::PutBe32(fog, 0);
    return fog;
}

std::string Stg24Tune(double base) {
    const std::uint32_t rate = 22050;
    std::vector<std::int16_t> pcm(rate * 2 * 2);
    for (std::size_t i = 0; i < pcm.size() / 2; ++i) {
        const double t = static_cast<double>(i) / rate;
        const double note = base * (1.0 + 0.25 * (static_cast<int>(t * 4.0) % 4));
        const auto v = static_cast<std::int16_t>(std::lround(4000.0 * std::sin(2.0 * M_PI * note * t)));
        pcm[2 * i] = pcm[2 * i + 1] = v;
    }
    const auto frames = static_cast<std::uint32_t>(pcm.size() / 2);
    return soundenc::EncodeAdx(pcm, 2, rate, soundenc::AdxLoop{true, 0, frames});
}

} // namespace

bool BuildStage24Files(const std::filesystem::path& gd) {
    if (!setfile::WritePair(gd, "set0024", "", Stg24Placement(), {})) {
        std::fprintf(stderr, "mksample: cannot write stage 24's set files\n");
        return false;
    }
    std::string light;
    for (int n = 0; n < 12; ++n)
        for (float f : {0.3f, -1.0f, 0.2f, 0.9f, 0.85f, 1.0f, 0.5f, 0.5f}) stagefile::PutBeFloat(light, f);
    bool ok = stagefile::Write(gd / "stg24_light.bin", light) &&
              stagefile::Write(gd / "stg24_fogA.bin", Stg24Fog(0x182030u, 1200.0f, 6000.0f));
    const std::string guide = stagefile::Packed(stagefile::MessageRun({"STOP THE ENGINE", "BREAK ITS NINE EYES"}));
    const std::string boxes = stagefile::Packed(stagefile::MessageRun({"BLOW THE CHARGES TO OPEN A HATCH"}));
    for (const char* folder : {"Message", "MessageK"})
        ok = ok && stagefile::Write(gd / folder / "mh0024e.prs", guide) &&
             stagefile::Write(gd / folder / "bh0024e.prs", boxes);
    const auto camera = camfile::EncodeCombined(
        {camfile::EncodeSetRows(camfile::SampleStageRows()), camfile::EncodeLines(camfile::SampleStageLines())});
    ok = ok && camfile::WriteBytes(gd / camfile::CombinedFileName(24), prstool::Compress(camera));
    // One black cell: every block shown.
    const auto map = landtool::BuildBlockMap(2, 2, 8, {0x000000u}, [](int, int) { return 0; });
    const auto packedMap = prstool::Compress(map);
    ok = ok && stagefile::Write(gd / "TURBANE.prs", std::string(packedMap.begin(), packedMap.end()));
    ok = ok && SolidPackWrite(gd, "objtex_stg24", 0x7E20, {{"miu128_wx016", 0xFF7088A0u}, {"miu32_tb001", 0xFF60A0FFu}}, 1);
    // In the order of the stage's list of this archive (the sky's two, the
    // light frames, the poison frames); the deck's picture after them.
    std::vector<SolidPackPicture> bg = {{"spacenbg128", 0xFF101828u}, {"spacenbg64", 0xFF182030u}};
    for (int i = 1; i <= 5; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "tx_light%03d", i);
        bg.push_back({name, 0xFF4090FFu + static_cast<std::uint32_t>(i) * 0x00081000u});
    }
    for (int i = 1; i <= 13; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "tx_poison%03d", i);
        bg.push_back({name, 0xFF40C040u + static_cast<std::uint32_t>(i) * 0x00040800u});
    }
    bg.push_back({"tb_deck", 0xFF5A6070u});
    ok = ok && SolidPackWrite(gd, "bgtex24", 0x7E30, bg, 1);
    std::vector<cuesheet::CueSource> five, six;
    for (std::uint16_t n = 0; n <= 25; ++n)
        five.push_back({n, false, cuesheet::ToneAdx(200.0 + 25.0 * n, 0.25, 12000, 22050, false)});
    for (std::uint16_t n = 0; n <= 4; ++n)
        six.push_back({n, false, cuesheet::ToneAdx(520.0 + 40.0 * n, 0.25, 12000, 22050, false)});
    std::string error;
    ok = ok && toolfiles::WriteWhole(gd / "MLT" / "se_ac_tb" / "05.csb", cuesheet::BuildCueSheet(five), &error) &&
         toolfiles::WriteWhole(gd / "MLT" / "se_ac_tb" / "06.csb", cuesheet::BuildCueSheet(six), &error);
    ok = ok && stagefile::Write(gd / "ADX" / "t_urbane.adx", Stg24Tune(196.0));
    if (!ok) std::fprintf(stderr, "mksample: cannot write stage 24's files %s\n", error.c_str());
    return ok;
}

} // namespace mksample
