// Stage 28's files below gd_PC/: the placement pair "set0028_s.bin" /
// "set0028_u.bin" (sandglasses of run times 300, 600 and 0 with ids 0 and 1,
// doors of the five kinds, both key sets with their keyholes and key doors,
// rings, two torch cups at the entrance, the scenery past the key doors, the
// burning stands, snake pieces and the iron bar down the hall), the light and
// fog files, the guide texts, a camera file, the
// object, flame and background archives, the bank "se_ac_tr" (15 rows on
// sheet 5) and the stage's tune.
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

enum : std::uint16_t { Tr28Ring = 0, Tr28Wall = 66, Tr28Key = 67, Tr28Keyhole = 68, Tr28KeyDoor = 69, Tr28Sandglass = 70, Tr28Door = 71, Tr28Chimney = 72,
                       Tr28Neon = 73, Tr28Rail = 77, Tr28Block = 78, Tr28Eye = 80, Tr28Light = 81, Tr28Windmill = 82, Tr28Weed = 83, Tr28Warp = 85, Tr28Pyramid = 86,
                       Tr28Ship = 88, Tr28HangRing = 89, Tr28Web = 90, Tr28Board = 91, Tr28IronBar = 65, Tr28FirePot = 74,
                       Tr28TorchCup = 75, Tr28SnakeHead = 76, Tr28Awning = 79, Tr28SnakeDish = 84, Tr28SnakeStatue = 87,
                       Tr28SnakeDish2 = 92 };

setfile::Row Tr28Row(std::uint16_t id, float x, float y, float z, std::int16_t rx = 0, std::int16_t ry = 0,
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

std::vector<setfile::Row> Tr28Placement() {
    std::vector<setfile::Row> rows;
    for (int i = 0; i < 4; ++i) rows.push_back(Tr28Row(Tr28Ring, -40.0f + 20.0f * static_cast<float>(i), 10.0f, -80.0f));
    // Sandglasses: id 0 runs 300 frames; id 1 runs 600, and a second of id 1
    // runs 0 (it only ticks once when turned).
    rows.push_back(Tr28Row(Tr28Sandglass, 0.0f, 0.0f, -200.0f, 0, 0, 0, 300.0f));
    rows.push_back(Tr28Row(Tr28Sandglass, 200.0f, 0.0f, -200.0f, 0, 0, 1, 600.0f));
    rows.push_back(Tr28Row(Tr28Sandglass, 300.0f, 0.0f, -200.0f, 0, 0, 1, 0.0f));
    // The doors of id 0 across the corridor (kinds 0 and 3 upright, the second
    // small), and hatches of kinds 1, 2 and 4 of id 1 in the floor beyond.
    rows.push_back(Tr28Row(Tr28Door, 0.0f, 0.0f, -400.0f, 0, 0, 0));
    rows.push_back(Tr28Row(Tr28Door, -200.0f, 0.0f, -400.0f, 3, 0, 0x100));
    rows.push_back(Tr28Row(Tr28Door, 100.0f, 0.0f, -600.0f, 1, 0, 1));
    rows.push_back(Tr28Row(Tr28Door, 0.0f, 0.0f, -700.0f, 2, 0, 1));
    rows.push_back(Tr28Row(Tr28Door, -150.0f, 0.0f, -700.0f, 4, 0, 1));
    // The key sets: id 0 (scale z 0) and id 1 (scale z 1), each a key near
    // its keyhole and a key door behind.
    rows.push_back(Tr28Row(Tr28Key, -400.0f, 5.0f, -900.0f, 0, 0, 0, 0, 0, 0.0f));
    rows.push_back(Tr28Row(Tr28Keyhole, -400.0f, 0.0f, -1000.0f, 0, 0, 0, 0, 0, 0.0f));
    rows.push_back(Tr28Row(Tr28KeyDoor, -300.0f, 0.0f, -1200.0f, 0, 0, 0, 0, 0, 0.0f));
    rows.push_back(Tr28Row(Tr28Key, 200.0f, 5.0f, -900.0f, 0, 0, 0, 0, 0, 1.0f));
    rows.push_back(Tr28Row(Tr28Keyhole, 200.0f, 0.0f, -1000.0f, 0, 0, 0, 0, 0, 1.0f));
    rows.push_back(Tr28Row(Tr28KeyDoor, 200.0f, 0.0f, -1200.0f, 0, 0, 0, 0, 0, 1.0f));
    // Past the key doors: the warp box sends player 0 on to z -2500, facing
    // down the hall; about it a neon lamp, a plant, a windmill, a block to
    // stand on, a web, a ship, a point light, a pyramid to carry, a
    // wall eye, a turning ring bar and two chimneys beside the path and
    // a snake rail.
    // A crouch wall across the hall before the warp, with a glowing board beside it.
    rows.push_back(Tr28Row(Tr28Wall, 0.0f, 0.0f, -1300.0f, 0, 0, 0, 0.0f, 0.0f, 1.0f));
    rows.push_back(Tr28Row(Tr28Board, -150.0f, 10.0f, -1300.0f));
    rows.push_back(Tr28Row(Tr28Warp, 0.0f, 15.0f, -1500.0f, 0, 0, 0, 0.0f, 10.0f, -2500.0f));
    rows.push_back(Tr28Row(Tr28Neon, -200.0f, 0.0f, -1500.0f, 0, 0, 0x200));
    rows.push_back(Tr28Row(Tr28Light, 0.0f, 30.0f, -1550.0f, 0, 0, 0, 200.0f, 0.0f, 1.0f));
    rows.push_back(Tr28Row(Tr28Weed, 100.0f, 0.0f, -1600.0f, 0, 0, 0, 2.0f, 0.0f, 0.0f));
    rows.push_back(Tr28Row(Tr28Windmill, 250.0f, 100.0f, -1700.0f, 0, 0x4000, 0x100, 20.0f));
    rows.push_back(Tr28Row(Tr28Block, -300.0f, 50.0f, -1800.0f, 0, 0x2000, 0, 0.0f, -0.5f, 0.0f));
    rows.push_back(Tr28Row(Tr28Web, 0.0f, 60.0f, -1900.0f, 0, 0, 0, 1.0f));
    rows.push_back(Tr28Row(Tr28Ship, -400.0f, 0.0f, -2000.0f, 0, 0x4000, 0, 0.0f, 0.0f, 0.0f));
    rows.push_back(Tr28Row(Tr28Pyramid, 60.0f, 0.0f, -1650.0f));
    rows.push_back(Tr28Row(Tr28Eye, 380.0f, 40.0f, -1650.0f, 0, 0x4000, 0));
    rows.push_back(Tr28Row(Tr28Chimney, 350.0f, 0.0f, -1400.0f));
    rows.push_back(Tr28Row(Tr28Chimney, -350.0f, 0.0f, -1600.0f, 0, 0, 0, 0.5f));
    rows.push_back(Tr28Row(Tr28Rail, 200.0f, 0.0f, -1900.0f, 0, 0x4000, 0));
    rows.push_back(Tr28Row(Tr28HangRing, 0.0f, 60.0f, -1750.0f, 0, 0, 0, 0.0f, 0.0f, 4.0f));
    // Two torch cups ahead of the start (he faces +x); further down the hall the burning
    // scenery: a fire pot, snake dishes, a snake head over the hall, a snake
    // statue and an awning; and an iron bar whose landing point lies 300
    // ahead and 55 below it, placed facing away (it turns itself round).
    rows.push_back(Tr28Row(Tr28TorchCup, 160.0f, 0.0f, -70.0f));
    rows.push_back(Tr28Row(Tr28TorchCup, 160.0f, 0.0f, 70.0f, 0, 0, 0, -0.3f));
    rows.push_back(Tr28Row(Tr28IronBar, 0.0f, 60.0f, -2050.0f, 0, 0, 2, 0.0f, 5.0f, -2350.0f));
    rows.push_back(Tr28Row(Tr28FirePot, -250.0f, 0.0f, -2100.0f, 0, 0, 0, 0.0f, 0.5f));
    rows.push_back(Tr28Row(Tr28Awning, 250.0f, 60.0f, -2100.0f, 0, static_cast<std::int16_t>(0xC000)));
    rows.push_back(Tr28Row(Tr28SnakeDish, -300.0f, 0.0f, -2250.0f, 0, 0x4000));
    rows.push_back(Tr28Row(Tr28SnakeStatue, 250.0f, 0.0f, -2250.0f, 0, 0, 0, 0.0f, 0.0f, 1.0f));
    rows.push_back(Tr28Row(Tr28SnakeDish2, 200.0f, 0.0f, -2400.0f, 0, 0, 0, -0.5f));
    rows.push_back(Tr28Row(Tr28SnakeHead, 0.0f, 150.0f, -2450.0f));
    return rows;
}

std::string Tr28Fog(std::uint32_t rgb, float nearZ, float farZ) {
    std::string fog;
    stagefile::PutBe32(fog, 0x00030002u);
    stagefile::PutBe32(fog, rgb << 8);
    stagefile::PutBeFloat(fog, farZ);
    stagefile::PutBeFloat(fog, nearZ);
    for (int i = 0; i < 128; ++i) stagefile::PutBe32(fog, 0);
    return fog;
}

} // namespace

bool BuildStage28Files(const std::filesystem::path& gd) {
    bool ok = setfile::WritePair(gd, "set0028", "", Tr28Placement(), {});
    std::string light;
    for (int n = 0; n < 12; ++n)
        for (float f : {0.3f, 0.1f, 1.0f, 1.0f, 0.45f, 1.0f, 0.95f, 0.85f}) stagefile::PutBeFloat(light, f);
    ok = ok && stagefile::Write(gd / "stg28_light.bin", light) &&
         stagefile::Write(gd / "stg28_fog.bin", Tr28Fog(0x6A5A40u, 600.0f, 4000.0f));
    const std::string guide = stagefile::Packed(stagefile::MessageRun({"TURN THE SANDGLASS", "RUN BEFORE THE DOOR SINKS"}));
    for (const char* folder : {"Message", "MessageK"})
        for (const char letter : {'j', 'e', 'f', 's', 'g', 'i'})
            ok = ok && stagefile::Write(gd / folder / ("mh0028" + std::string(1, letter) + ".prs"), guide);
    const auto camera = camfile::EncodeCombined(
        {camfile::EncodeSetRows(camfile::SampleStageRows()), camfile::EncodeLines(camfile::SampleStageLines())});
    ok = ok && camfile::WriteBytes(gd / camfile::CombinedFileName(28), prstool::Compress(camera));
    ok = ok && SolidPackWrite(gd, "objtex_stg28", 0x6B00, {{"dz_kankyou128", 0xFFB0A080u}}, 1);
    std::vector<SolidPackPicture> flames;
    for (int i = 1; i <= 16; ++i) {
        char name[24];
        std::snprintf(name, sizeof name, "dz_tr_hi_red%02d", i);
        flames.push_back({name, 0xFFFF4000u | static_cast<std::uint32_t>(8 * i) << 8});
    }
    ok = ok && SolidPackWrite(gd, "stg28_fire_red", 0x6B20, flames, 1);
    ok = ok && SolidPackWrite(gd, "bgtex28", 0x6B40,
                              {{"kd_tr_back1", 0xFF283040u}, {"kd_tr_back2", 0xFF303848u}, {"kd_tr_back3", 0xFF384050u},
                               {"kd_tr_mon3", 0xFFFFE0A0u}, {"tr_floor", 0xFF8A7A5Cu}},
                              1);
    std::vector<cuesheet::CueSource> five;
    for (std::uint16_t n = 0; n <= 14; ++n)
        five.push_back({n, false, cuesheet::ToneAdx(240.0 + 30.0 * n, 0.2, 12000, 22050, false)});
    std::string error;
    ok = ok && toolfiles::WriteWhole(gd / "MLT" / "se_ac_tr" / "05.csb", cuesheet::BuildCueSheet(five), &error);
    ok = ok && stagefile::Write(gd / "ADX" / "t_ombr.adx", Stage12Tune(174.6));
    if (!ok) std::fprintf(stderr, "mksample: cannot write stage 28's files %s\n", error.c_str());
    return ok;
}

} // namespace mksample
