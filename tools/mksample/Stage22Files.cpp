// Stage 22's files below gd_PC/: the placement pair "set0022_s.bin" /
// "set0022_u.bin" on the sample hall (a gravity switch of each direction code,
// the stage's gravity ring, an arrow sign, a sliding box, a wooden and an iron
// container in their ranges, a poison panel and a cage linked to a missile
// silo, a grind rail, the machines and lamps, a decoration piece, a picture,
// a conveyor container, a door and a laser fence), the light and fog files,
// the guide and hint-box texts, a camera file, the block map, the object and
// background archives, the bank "se_ac_wx" (28 rows on sheets 5 and 6) and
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

// Rows of stage 22's object list.
enum : std::uint16_t {
    Stg22Ring = 0,
    Stg22Ori = 17,
    Stg22CgWood = 19,
    Stg22CgIron = 20,
    Stg22Silo = 22,
    Stg22SgSolid = 25,
    Stg22GRing = 59,
    Stg22Shutter = 65,
    Stg22Glind = 66,
    Stg22Kaz3 = 67,
    Stg22GSwitch = 68,
    Stg22Poison = 69,
    Stg22LightA = 70,
    Stg22LightBcde = 71,
    Stg22Ditch = 72,
    Stg22Mecha = 73,
    Stg22Capsule = 74,
    Stg22Lazer = 75,
    Stg22Pic = 76,
    Stg22Arrow = 77,
    Stg22TbCont = 78,
};

setfile::Row Stg22Row(std::uint16_t id, float x, float y, float z, std::int16_t rx = 0, std::int16_t ry = 0,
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

std::vector<setfile::Row> Stg22Placement() {
    std::vector<setfile::Row> rows;
    for (int i = 0; i < 4; ++i) rows.push_back(Stg22Row(Stg22Ring, -30.0f + 20.0f * static_cast<float>(i), 10.0f, 150.0f));
    // A floor switch pointing up beside the start (k 0), and switches of the
    // other codes along the right wall.
    rows.push_back(Stg22Row(Stg22GSwitch, 100.0f, 0.0f, 0.0f, 0, 0, 0, 0.0f));
    for (int k = 1; k < 4; ++k)
        rows.push_back(Stg22Row(Stg22GSwitch, 390.0f, 0.0f, 100.0f * static_cast<float>(k), 0, static_cast<std::int16_t>(0x8000), 0,
                                static_cast<float>(k)));
    // The ring at the hall's middle gives normal gravity back.
    rows.push_back(Stg22Row(Stg22GRing, 0.0f, 0.0f, -500.0f));
    rows.push_back(Stg22Row(Stg22Arrow, 150.0f, 0.0f, 300.0f));
    // Boxes free to slide from the floor up to the ceiling.
    rows.push_back(Stg22Row(Stg22SgSolid, -200.0f, 0.0f, 0.0f, 0, 0, 0, 0.0f, 140.0f, 0.0f));
    rows.push_back(Stg22Row(Stg22CgWood, -200.0f, 0.0f, -200.0f, 0, 0, 0xA0, 0.0f, 140.0f, 0.0f));
    rows.push_back(Stg22Row(Stg22CgIron, -260.0f, 0.0f, -200.0f, 0, 0, 0, 0.0f, 140.0f, 0.0f));
    // The missile silo of group 3, aimed at the poison panel; a cage of the group beside it.
    rows.push_back(Stg22Row(Stg22Silo, -300.0f, 0.0f, -700.0f, 0, 0, 3, 300.0f, 30.0f, -800.0f));
    rows.push_back(Stg22Row(Stg22Poison, 300.0f, 0.0f, -800.0f, 0, 0, 3));
    rows.push_back(Stg22Row(Stg22Ori, 220.0f, 0.0f, -700.0f, 0, 0, 3));
    rows.push_back(Stg22Row(Stg22Glind, 200.0f, 20.0f, -100.0f, 0, 0x4000, 0, 4.0f, 0.0f, 0.0f));
    rows.push_back(Stg22Row(Stg22Mecha, -300.0f, 0.0f, 300.0f));
    rows.push_back(Stg22Row(Stg22Ditch, -150.0f, 0.0f, 340.0f));
    rows.push_back(Stg22Row(Stg22LightA, 0.0f, 60.0f, 395.0f, 0, static_cast<std::int16_t>(0x8000)));
    rows.push_back(Stg22Row(Stg22LightBcde, 100.0f, 60.0f, 395.0f, 0, static_cast<std::int16_t>(0x8000), 0, 7.0f));
    rows.push_back(Stg22Row(Stg22Capsule, 300.0f, 0.0f, 300.0f, 0, 0, 0, 60.0f));
    rows.push_back(Stg22Row(Stg22Kaz3, -350.0f, 0.0f, 100.0f));
    rows.push_back(Stg22Row(Stg22Pic, 50.0f, 5.0f, 250.0f));
    rows.push_back(Stg22Row(Stg22TbCont, 0.0f, 50.0f, -2000.0f, 0, 0, 0, 100.0f, 300.0f, 2.0f));
    rows.push_back(Stg22Row(Stg22Shutter, 0.0f, 0.0f, -2350.0f, 0, 0, 3));
    rows.push_back(Stg22Row(Stg22Lazer, 250.0f, 12.0f, -400.0f, 0, 0, 0, 100.0f, 10.0f, 2.0f));
    return rows;
}

std::string Stg22Fog(std::uint32_t rgb, float nearZ, float farZ) {
    std::string fog;
    stagefile::PutBe32(fog, 0x00030002u);
    stagefile::PutBe32(fog, rgb << 8);
    stagefile::PutBeFloat(fog, farZ);
    stagefile::PutBeFloat(fog, nearZ);
    for (int i = 0; i < 128; ++i) stagefile::PutBe32(fog, 0);
    return fog;
}

std::string Stg22Tune(double base) {
    const std::uint32_t rate = 22050;
    std::vector<std::int16_t> pcm(rate * 2 * 2);
    for (std::size_t i = 0; i < pcm.size() / 2; ++i) {
        const double t = static_cast<double>(i) / rate;
        const double note = base * (1.0 + 0.2 * (static_cast<int>(t * 3.0) % 5));
        const auto v = static_cast<std::int16_t>(std::lround(4000.0 * std::sin(2.0 * M_PI * note * t)));
        pcm[2 * i] = pcm[2 * i + 1] = v;
    }
    const auto frames = static_cast<std::uint32_t>(pcm.size() / 2);
    return soundenc::EncodeAdx(pcm, 2, rate, soundenc::AdxLoop{true, 0, frames});
}

} // namespace

bool BuildStage22Files(const std::filesystem::path& gd) {
    if (!setfile::WritePair(gd, "set0022", "", Stg22Placement(), {})) {
        std::fprintf(stderr, "mksample: cannot write stage 22's set files\n");
        return false;
    }
    std::string light;
    for (int n = 0; n < 12; ++n)
        for (float f : {0.2f, -1.0f, 0.3f, 0.9f, 0.9f, 1.0f, 0.5f, 0.5f}) stagefile::PutBeFloat(light, f);
    bool ok = stagefile::Write(gd / "stg22_light.bin", light) &&
              stagefile::Write(gd / "stg22_fog.bin", Stg22Fog(0x203048u, 800.0f, 4000.0f));
    const std::string guide = stagefile::Packed(stagefile::MessageRun({"TURN THE WORLD", "RIDE THE TUBES"}));
    const std::string boxes = stagefile::Packed(stagefile::MessageRun({"PULL A LEVER TO TURN GRAVITY"}));
    for (const char* folder : {"Message", "MessageK"})
        ok = ok && stagefile::Write(gd / folder / "mh0022e.prs", guide) &&
             stagefile::Write(gd / folder / "bh0022e.prs", boxes);
    const auto camera = camfile::EncodeCombined(
        {camfile::EncodeSetRows(camfile::SampleStageRows()), camfile::EncodeLines(camfile::SampleStageLines())});
    ok = ok && camfile::WriteBytes(gd / camfile::CombinedFileName(22), prstool::Compress(camera));
    // One black cell: block bits 0, so every entry shows everywhere.
    const auto map = landtool::BuildBlockMap(2, 2, 8, {0x000000u}, [](int, int) { return 0; });
    const auto packedMap = prstool::Compress(map);
    ok = ok && stagefile::Write(gd / "WHIRLIX.prs", std::string(packedMap.begin(), packedMap.end()));
    // The strip's picture, then the floor spot's two: white, and an orange one
    // for the spot inside the stage's texture box.
    const std::vector<SolidPackPicture> objects = {
        {"miu128_wx016", 0xFF7088A0u}, {"miu32_wx008", 0xFFFFFFFFu}, {"miu32_wx009", 0xFFFF8020u}};
    ok = ok && SolidPackWrite(gd, "objtex_stg22", 0x7E00, objects, 1);
    // First the poison pools' thirteen frames (a green that brightens frame by
    // frame), where the stage's list of this archive names them; then the
    // land layers' pictures.
    std::vector<SolidPackPicture> bg;
    for (int i = 1; i <= 13; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "tx_poison%03d", i);
        bg.push_back({name, 0xFF30B030u + static_cast<std::uint32_t>(i) * 0x00040800u});
    }
    bg.insert(bg.end(), {{"wx_floor", 0xFF586078u}, {"wx_uv0", 0xFF40A0FFu}, {"wx_uv1", 0xFF50B0FFu},
                         {"wx_uv2", 0xFF60C0FFu}, {"wx_uv3", 0xFF70D0FFu}, {"wx_uv4", 0xFF80E0FFu},
                         {"wx_pulse", 0xFFFFD060u}});
    ok = ok && SolidPackWrite(gd, "bgtex22", 0x7E10, bg, 1);
    std::vector<cuesheet::CueSource> five, six;
    for (std::uint16_t n = 0; n <= 22; ++n)
        five.push_back({n, false, cuesheet::ToneAdx(220.0 + 25.0 * n, 0.25, 12000, 22050, false)});
    for (std::uint16_t n = 0; n <= 4; ++n)
        six.push_back({n, false, cuesheet::ToneAdx(560.0 + 40.0 * n, 0.25, 12000, 22050, false)});
    std::string error;
    ok = ok && toolfiles::WriteWhole(gd / "MLT" / "se_ac_wx" / "05.csb", cuesheet::BuildCueSheet(five), &error) &&
         toolfiles::WriteWhole(gd / "MLT" / "se_ac_wx" / "06.csb", cuesheet::BuildCueSheet(six), &error);
    ok = ok && stagefile::Write(gd / "ADX" / "w_hirlix.adx", Stg22Tune(233.0));
    if (!ok) std::fprintf(stderr, "mksample: cannot write stage 22's files %s\n", error.c_str());
    return ok;
}

} // namespace mksample
