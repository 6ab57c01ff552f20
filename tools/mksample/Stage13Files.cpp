// Stage 13's files below gd_PC/: the placement pair "set0013_s.bin" /
// "set0013_u.bin" along the sample street (rings, a column of three cars, a
// column that waits for a player, two parked cars (one that does not push and
// breaks at a touch), signs, road-side objects, the board lane with its
// guidance box and the goal ring), the block map "LORNECK.prs", light and fog,
// the guide-robot texts "mh0013", a camera file, the texture archives, the
// sound bank "se_ac_lk" and the music.
#include "src/stg13_Lorneck/Stage13.h"
#include "src/stg52_Streevo/Stage52.h"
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

// Rows of the stage's object list.
enum : std::uint16_t {
    Stg13Ring = 0,
    Stg13Goal = 14,
    Stg13CarMan = 60,
    Stg13CarKaz = 61,
    Stg13CarManC = 71,
    Stg13Signs = 72,
    Stg13BoardCol = 59,
    Stg13Ramp = 62,
    Stg13Hammer = 63,
    Stg13Truck = 64,
    Stg13IronBar = 65,
    Stg13Tree = 66,
    Stg13Lamp = 70,
    Stg13RoadObj = 75,
    Stg13Palm = 76,
    Stg13Board = 77,
    Stg13AdxChg = 81,
    Stg13FenceS = 83,
    Stg13Signboard = 86,
    Stg13Guidance = 92,
    Stg13Poster = 87,
    Stg13TreeNb = 88,
    Stg13Poster3 = 89,
    Stg13PosterM = 99,
    Stg13Arrow = 94,
    Stg13Siren = 97,
    Stg13Wind = 98,
};

setfile::Row Stg13Row(std::uint16_t id, float x, float y, float z, std::int16_t rx = 0, std::int16_t ry = 0,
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

// A short tune of rising notes, looping.
std::string Stg13Tune(double base) {
    const std::uint32_t rate = 22050;
    std::vector<std::int16_t> pcm(rate * 2 * 2);
    for (std::size_t i = 0; i < pcm.size() / 2; ++i) {
        const double t = static_cast<double>(i) / rate;
        const double note = base * (1.0 + 0.25 * (static_cast<int>(t * 4.0) % 4));
        const auto v = static_cast<std::int16_t>(std::lround(6000.0 * std::sin(2.0 * M_PI * note * t)));
        pcm[2 * i] = pcm[2 * i + 1] = v;
    }
    const auto frames = static_cast<std::uint32_t>(pcm.size() / 2);
    return soundenc::EncodeAdx(pcm, 2, rate, soundenc::AdxLoop{true, 0, frames});
}

// Stage 52 races on stage 13's street: its own placement (the street's rows
// without the truck, the press and the bar), block map, fog, texts, camera,
// archives, sound bank and race music.
bool BuildStage52Files(const std::filesystem::path& gd, const std::string& fog, std::vector<setfile::Row> rows) {
    std::erase_if(rows, [](const setfile::Row& r) {
        return r.id == Stg13Truck || r.id == Stg13Hammer || r.id == Stg13IronBar;
    });
    if (!setfile::WritePair(gd, "set0052", "", rows, {})) {
        std::fprintf(stderr, "mksample: cannot write stage 52's set files\n");
        return false;
    }
    std::vector<std::uint32_t> colours;
    for (const LandColourRow& row : Stage52BlockColours) colours.push_back(row.colour & 0xFFFFFFu);
    const auto map = landtool::BuildBlockMap(Stage52BlockRows, 2, 8, colours, [](int column, int) { return column; });
    const auto packedMap = prstool::Compress(map);
    bool ok = stagefile::Write(gd / "stg52_fog.bin", fog) &&
              stagefile::Write(gd / "short2p_lorneck.prs", std::string(packedMap.begin(), packedMap.end()));
    const std::string robot = stagefile::Packed(stagefile::MessageRun({"RACE THE STREETS"}));
    for (const char* folder : {"Message", "MessageK"}) ok = ok && stagefile::Write(gd / folder / "mh0052e.prs", robot);
    const auto camera = camfile::EncodeCombined(
        {camfile::EncodeSetRows(camfile::SampleStageRows()), camfile::EncodeLines(camfile::SampleStageLines())});
    ok = ok && camfile::WriteBytes(gd / camfile::CombinedFileName(52), prstool::Compress(camera));
    ok = ok && SolidPackWrite(gd, "objtex_stg52", 0x7E86, {{"stv_mark", 0xFFE0E040u}}, 1) &&
         SolidPackWrite(gd, "bgtex52", 0x7E87,
                        {{"stv_sky0", 0xFF7098D8u}, {"stv_sky1", 0xFF88B0E0u}, {"stv_sky2", 0xFFA8C8F0u}}, 1);
    std::vector<cuesheet::CueSource> cues;
    for (std::uint16_t n = 0; n < 18; ++n)
        cues.push_back({n, false, cuesheet::ToneAdx(320.0 + 25.0 * n, 0.3, 12000, 22050, false)});
    std::string error;
    ok = ok && toolfiles::WriteWhole(gd / "MLT" / "se_ac_stv" / "05.csb", cuesheet::BuildCueSheet(cues), &error);
    ok = ok && stagefile::Write(gd / "ADX" / Stage52Music, Stg13Tune(440.0));
    if (!ok) std::fprintf(stderr, "mksample: cannot write stage 52's files %s\n", error.c_str());
    return ok;
}

} // namespace

bool BuildStage13Files(const std::filesystem::path& gd) {
    std::vector<setfile::Row> rows;
    for (int i = 0; i < 5; ++i) rows.push_back(Stg13Row(Stg13Ring, 200.0f + 40.0f * static_cast<float>(i), 12.0f, 0.0f));
    // Three taxis along the lane at z 150 (route 0 turned to run along +x).
    rows.push_back(Stg13Row(Stg13CarMan, 1500.0f, 0.0f, 150.0f, 6, 16384, 0, 3.0f, 3.0f, 0.0f));
    // A column beyond the goal on route 12 that moves while a player is within 400.
    rows.push_back(Stg13Row(Stg13CarManC, 3300.0f, 0.0f, 0.0f, 7, 0, 400, 2.0f, 3.0f, 12.0f));
    // Parked: a pushing car by the kerb and, on the running line, one that
    // does not push and breaks at a touch.
    rows.push_back(Stg13Row(Stg13CarKaz, 800.0f, 0.0f, 200.0f, 0, 16384, 0, 0.0f, 8.0f, 0.0f));
    rows.push_back(Stg13Row(Stg13CarKaz, 1200.0f, 0.0f, 0.0f, 0, 16384, 0, 1.0f, 9.0f, 0.0f));
    rows.push_back(Stg13Row(Stg13Signs, 600.0f, 0.0f, -250.0f, 3));
    rows.push_back(Stg13Row(Stg13Signs, 1800.0f, 0.0f, -250.0f, 9));
    for (const std::int16_t kind : {0, 4, 8})
        rows.push_back(Stg13Row(Stg13RoadObj, 1000.0f + 50.0f * kind, 0.0f, 250.0f, kind));
    rows.push_back(Stg13Row(Stg13Goal, 3000.0f, 10.0f, 0.0f));
    // The truck starts from behind the start and drives its path down the
    // street once a player is within 150 of x 600: cruise speed 5.
    rows.push_back(Stg13Row(Stg13Truck, 600.0f, 0.0f, 0.0f, 0, 0, 0, 5.0f, 150.0f, 0.0f));
    // An iron bar across the kerb lane at z 200, 12 up; its target 400 on.
    rows.push_back(Stg13Row(Stg13IronBar, 1000.0f, 12.0f, 200.0f, 10, 16384, 37, 1400.0f, 0.0f, 200.0f));
    // Player 1's board in the far kerb lane at z -200 between its start and end
    // triggers.
    rows.push_back(Stg13Row(Stg13BoardCol, 1450.0f, 0.0f, -200.0f, 1, 0, 0, 20.0f));
    rows.push_back(Stg13Row(Stg13Board, 1500.0f, 0.0f, -200.0f, 0, 16384));
    rows.push_back(Stg13Row(Stg13BoardCol, 2000.0f, 0.0f, -200.0f, 0, 0, 0, 20.0f));
    // Along the board lane a guidance box (480 long, 80 high, 120 wide) steers
    // a rider toward the end trigger and past it.
    rows.push_back(Stg13Row(Stg13Guidance, 1750.0f, 0.0f, -200.0f, 120, 40, 30, 400.0f, 0.0f, 0.0f));
    // A jump ramp in the far lane, trees along the kerbs and posters on the
    // far wall (pictures 2 and 8, a grey one and a glass one).
    rows.push_back(Stg13Row(Stg13Ramp, 2700.0f, 0.0f, -150.0f));
    for (int i = 0; i < 3; ++i) {
        const float x = 450.0f + 700.0f * static_cast<float>(i);
        rows.push_back(Stg13Row(Stg13Tree, x, 0.0f, -260.0f));
        rows.push_back(Stg13Row(Stg13TreeNb, x + 350.0f, 0.0f, 260.0f));
    }
    rows.push_back(Stg13Row(Stg13Poster, 700.0f, 40.0f, -299.0f, 0, 0, 0, 30.0f, 20.0f, 2.0f));
    rows.push_back(Stg13Row(Stg13Poster, 1100.0f, 40.0f, -299.0f, 0, 0, 0, 30.0f, 20.0f, 18.4f));
    rows.push_back(Stg13Row(Stg13PosterM, 1300.0f, 40.0f, -299.0f, 0, 0, 0x80, 30.0f, 20.0f, 3.0f));
    rows.push_back(Stg13Row(Stg13Poster3, 1500.0f, 40.0f, -299.0f, 0, 0, 0, 30.0f, 20.0f, 0.0f));
    // A press by the kerb: 20 frames held at each end, stroke speed 0x200
    // (64 frames), 60 down from 80 up.
    rows.push_back(Stg13Row(Stg13Hammer, 500.0f, 80.0f, -200.0f, 20, 0, 0x200, 0.0f, 0.0f, 60.0f));
    // The arrow sign over the start, lamps along the street, palms, a fence.
    rows.push_back(Stg13Row(Stg13Arrow, 150.0f, 0.0f, -120.0f, 0, 16384));
    for (int i = 0; i < 4; ++i) {
        const float x = 300.0f + 600.0f * static_cast<float>(i);
        rows.push_back(Stg13Row(Stg13Lamp, x, 0.0f, -280.0f));
        rows.push_back(Stg13Row(Stg13Palm, x + 300.0f, 0.0f, 280.0f));
    }
    rows.push_back(Stg13Row(Stg13FenceS, 900.0f, 0.0f, -270.0f));
    // Sign boards by the road showing faces 0 and 3 (rotation x 5 and 8).
    rows.push_back(Stg13Row(Stg13Signboard, 450.0f, 0.0f, -240.0f, 5));
    rows.push_back(Stg13Row(Stg13Signboard, 1250.0f, 0.0f, -240.0f, 8));
    // The music switch halfway down the street (radius 200), a siren and a
    // windy stretch.
    rows.push_back(Stg13Row(Stg13AdxChg, 1600.0f, 0.0f, 0.0f, 0, 0, 0, 200.0f, 0.0f, 0.0f));
    rows.push_back(Stg13Row(Stg13Siren, 1400.0f, 0.0f, 250.0f));
    rows.push_back(Stg13Row(Stg13Wind, 2000.0f, 0.0f, 0.0f, 0, 0, 0, 400.0f, 100.0f, 300.0f));
    if (!setfile::WritePair(gd, "set0013", "", rows, {})) {
        std::fprintf(stderr, "mksample: cannot write stage 13's set files\n");
        return false;
    }
    std::string light;
    for (int n = 0; n < 12; ++n)
        for (float f : {0.3f, -1.0f, 0.2f, 1.0f, 0.45f, 1.0f, 1.0f, 1.0f}) stagefile::PutBeFloat(light, f);
    // Linear fog from 1000 to 3000, a hazy grey blue.
    std::string fog;
    stagefile::PutBe32(fog, 0x00030002u);
    fog += std::string("\x90\xA0\xB8\x00", 4);
    stagefile::PutBeFloat(fog, 3000.0f);
    stagefile::PutBeFloat(fog, 1000.0f);
    for (int i = 0; i < 128; ++i) stagefile::PutBe32(fog, 0);
    std::vector<std::uint32_t> colours;
    for (const LandColourRow& row : Stage13BlockColours) colours.push_back(row.colour & 0xFFFFFFu);
    const auto map = landtool::BuildBlockMap(Stage13BlockRows, 2, 8, colours, [](int column, int) { return column; });
    const auto packedMap = prstool::Compress(map);
    bool ok = stagefile::Write(gd / "stg13_light.bin", light) && stagefile::Write(gd / "stg13_fog.bin", fog) &&
              stagefile::Write(gd / "LORNECK.prs", std::string(packedMap.begin(), packedMap.end()));
    const std::string robot = stagefile::Packed(stagefile::MessageRun({"MIND THE TRAFFIC", "SMASH THE CARS"}));
    for (const char* folder : {"Message", "MessageK"}) ok = ok && stagefile::Write(gd / folder / "mh0013e.prs", robot);
    const auto camera = camfile::EncodeCombined(
        {camfile::EncodeSetRows(camfile::SampleStageRows()), camfile::EncodeLines(camfile::SampleStageLines())});
    ok = ok && camfile::WriteBytes(gd / camfile::CombinedFileName(13), prstool::Compress(camera));
    ok = ok &&
         SolidPackWrite(gd, "objtex_stg13", 0x7A80,
                        {{"lk_car", 0xFFC03030u},
                         {"lk_sign", 0xFF808080u},
                         {"lk_poster2", 0xFFD0A040u},
                         {"lk_poster3", 0xFF60A0D0u},
                         {"lk_poster4", 0xFFA060C0u},
                         // The sign boards' five faces.
                         {"lk_board0", 0xFF2080F0u},
                         {"lk_board1", 0xFF30C050u},
                         {"lk_board2", 0xFFF0D020u},
                         {"lk_board3", 0xFFF06020u},
                         {"lk_board4", 0xFFE8E8E8u}},
                        1) &&
         SolidPackWrite(gd, "bgtex13", 0x7E84,
                        {{"lk_sky0", 0xFF6090D0u}, {"lk_sky1", 0xFF80A8E0u}, {"lk_sky2", 0xFFA0C0F0u}}, 1);
    // The bank: the stage's 18 sounds on sheet 5.
    std::vector<cuesheet::CueSource> cues;
    for (std::uint16_t n = 0; n < 18; ++n)
        cues.push_back({n, n == 9, cuesheet::ToneAdx(300.0 + 25.0 * n, n == 9 ? 0.5 : 0.3, 12000, 22050, n == 9)});
    std::string error;
    ok = ok && toolfiles::WriteWhole(gd / "MLT" / "se_ac_lk" / "05.csb", cuesheet::BuildCueSheet(cues), &error);
    const double bases[4] = {262.0, 294.0, 330.0, 392.0};
    const char* const music[4] = {"l_ornec1.adx", "l_ornec2.adx", "l_ornec3.adx", "t9_tavik.adx"};
    for (int i = 0; i < 4; ++i) ok = ok && stagefile::Write(gd / "ADX" / music[i], Stg13Tune(bases[i]));
    if (!ok) std::fprintf(stderr, "mksample: cannot write stage 13's files %s\n", error.c_str());
    return ok && BuildStage52Files(gd, fog, rows);
}

} // namespace mksample
