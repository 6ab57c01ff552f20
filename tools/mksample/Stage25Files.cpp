// Stage 25's files below gd_PC/: the placement pair "set0025_s.bin" /
// "set0025_u.bin" (the hunt pieces, the floor warp, the shrine, the chest, the
// lion head, fires, machinery, decorations and a bat roost over the chamber),
// the light and the basins' fog, the guide, hint-box and hunt texts, a camera
// file, the stage's archives, the bank "se_ac_ct" and the stage's tune.
#include "tools/mksample/Stage25Files.h"

#include "tools/camera/CameraFileBuilder.h"
#include "tools/common/ToolFiles.h"
#include "tools/cuesheet/CueSheetBuild.h"
#include "tools/mksample/SolidPack.h"
#include "tools/mksample/StageFileBytes.h"
#include "tools/prs/PrsCompress.h"
#include "tools/setfile/SetFileBuild.h"

#include <cstdio>
#include <string>
#include <vector>

namespace mksample {

// Turns a table of placed objects, a few flat colours, test tones and short texts into one stage's
// set of data files. The helpers only build values in memory; BuildStage25Files makes the rows,
// light, texts, pictures and sounds and hands them to the writers. One flag, ok, joins the writes
// with &&, so the first failure skips the later ones and the caller gets false. Positions shared
// with the tests are the stage25 constants, so move those pieces in the header. Stage12Tune has
// its body elsewhere in mksample, so its declaration must stay outside the unnamed namespace.
std::string Stage12Tune(double base);

namespace {

namespace s25 = stage25;

// The parameters come before the angles, so a row that needs only an angle must spell out three
// zeros first. The rot fields are raw 16-bit values and not just angles: the bats pass 40, 0x2006
// and 200 in them, and the doors pass their variant in rx.
setfile::Row Ct25Row(std::uint16_t id, float x, float y, float z, float p0 = 0, float p1 = 0, float p2 = 0,
                     std::int16_t rx = 0, std::int16_t ry = 0, std::int16_t rz = 0) {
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

std::vector<setfile::Row> Stage25SampleRows() {
    std::vector<setfile::Row> rows;
    // Four rings 20 apart, at x -60, -40, -20 and 0.
    for (int i = 0; i < 4; ++i) rows.push_back(Ct25Row(s25::RowRing, -60.0f + 20.0f * static_cast<float>(i), 10.0f, -60.0f));
    // The hunt's three pieces.
    rows.push_back(Ct25Row(s25::RowGem, -700.0f, 3.0f, 700.0f, 0, 0, 0, static_cast<std::int16_t>(1 << 8)));
    // This piece leaves rx at 0, while its neighbours carry 1 and 8 in the high byte (0x100 and
    // 0x800), so the three rows differ in more than position.
    rows.push_back(Ct25Row(s25::RowGem, 800.0f, 3.0f, 400.0f));
    rows.push_back(Ct25Row(s25::RowGem, 1300.0f, 3.0f, -300.0f, 0, 0, 0, static_cast<std::int16_t>(8 << 8)));
    // The floor warp to the middle of the chamber's north side, arriving facing north.
    rows.push_back(Ct25Row(s25::RowWarp2, s25::Warp2X, 0.5f, s25::Warp2Z, s25::Warp2ToX, 5.0f, s25::Warp2ToZ, 0, 0, 0x4000));
    rows.push_back(Ct25Row(s25::RowWarp, 900.0f, 30.0f, -500.0f, 0.0f, 5.0f, 0.0f));
    rows.push_back(Ct25Row(s25::RowMikoshi, s25::MikoshiX, 0.0f, s25::MikoshiZ));
    rows.push_back(Ct25Row(s25::RowTreasure, s25::ChestX, 0.0f, s25::ChestZ, 0, 0, 1));
    rows.push_back(Ct25Row(s25::RowLionhead, s25::LionX, 1.0f, s25::LionZ, 0, 0, 0, 0, 0, 0x90));
    // Fires in the three colours, the mouth on the west wall of the chamber's court.
    rows.push_back(Ct25Row(s25::RowFirepot, s25::FirepotX, 0.0f, s25::FirepotZ, 0, 0, 2));
    // The third parameter picks the colour. This torch has 0, the next one 1, and the other three
    // fires 2, so losing either torch row would leave one colour out of the sample.
    rows.push_back(Ct25Row(s25::RowTorch, -150.0f, 0.0f, 150.0f, 0, 20.0f, 0));
    rows.push_back(Ct25Row(s25::RowTorch2, 150.0f, 0.0f, 150.0f, 0, 0, 1));
    rows.push_back(Ct25Row(s25::RowMouth, -380.0f, 40.0f, 0.0f, 0, 0, 2, 0, 0x4000));
    rows.push_back(Ct25Row(s25::RowTaimatsu, -150.0f, 60.0f, 150.0f, 200.0f, 0, 2));
    // Machinery, pictures and ornaments round the court.
    rows.push_back(Ct25Row(s25::RowStore, 250.0f, 0.0f, 250.0f));
    rows.push_back(Ct25Row(s25::RowFan, 380.0f, 60.0f, -100.0f, 0, 0, 0, 0, 0x4000, 0x300));
    rows.push_back(Ct25Row(s25::RowSpinner, 350.0f, 0.0f, 100.0f, 0, 1.0f, 0));
    rows.push_back(Ct25Row(s25::RowShaft, 350.0f, 0.0f, 180.0f));
    rows.push_back(Ct25Row(s25::RowMecha, -300.0f, 0.0f, -300.0f));
    // 0x8000 is half a turn, but it does not fit a signed 16-bit value and is stored as -32768,
    // which is the same angle.
    rows.push_back(Ct25Row(s25::RowPainting, -200.0f, 20.0f, 280.0f, 0, 0, 1, 0, 0x8000));
    rows.push_back(Ct25Row(s25::RowShadow, 0.0f, 0.1f, -100.0f, 1.0f, 0.0f, 1.0f));
    rows.push_back(Ct25Row(s25::RowBiribiri, 100.0f, 40.0f, 100.0f));
    rows.push_back(Ct25Row(s25::RowScorpion, 200.0f, 30.0f, 280.0f, 0, 0, 2, 0, 0x8000));
    rows.push_back(Ct25Row(s25::RowBug, -250.0f, 30.0f, 280.0f, 0, 2.0f, 3, 0, 0x8000));
    // Six bats on a line over the chamber: half length 40, radius 200, tilt 0x2000.
    rows.push_back(Ct25Row(s25::RowBat, s25::BatX, s25::BatY, s25::BatZ, s25::BatX, s25::BatY + 60.0f, s25::BatZ + 80.0f,
                           40, static_cast<std::int16_t>(0x2000 | 6), 200));
    // The sandglass of id 2 running 300 frames, its doors of variants 0 to 3
    // (the last small), a door light beside them and the wall map.
    rows.push_back(Ct25Row(s25::RowSandglass, s25::SandglassX, 0.0f, s25::SandglassZ, 300.0f, 0, 0, 0, 0, 2));
    // Doors stand at x 850, 950, 1050 and 1150. The variant v goes in rx, and rz keeps the
    // sandglass's id 2 in its low byte to tie the door to it; for v 3 it is 0x102, where the added
    // 0x100 marks the small door.
    for (int v = 0; v < 4; ++v)
        rows.push_back(Ct25Row(s25::RowDoor, s25::SandglassX - 150.0f + 100.0f * static_cast<float>(v), 0.0f, s25::DoorZ, 0,
                               0, 0, static_cast<std::int16_t>(v), 0, static_cast<std::int16_t>(v == 3 ? 0x102 : 2)));
    // At x 790, which is 60 short of the first door and on the same z line.
    rows.push_back(Ct25Row(s25::RowDoorLight, s25::SandglassX - 210.0f, 0.0f, s25::DoorZ, 0, 0, 1.0f));
    rows.push_back(Ct25Row(s25::RowMap, s25::SandglassX + 200.0f, 40.0f, s25::SandglassZ, 5.0f, 3.0f, 1.0f, 0, -0x4000));
    return rows;
}

// The record is 132 words, 528 bytes. The shift turns 0x00RRGGBB into 0xRRGGBB00, so 0x2A6050 is
// stored as 0x2A605000. The far distance is written before the near one, the reverse of the
// argument order, and 128 zero words fill the rest.
std::string Ct25Fog(std::uint32_t rgb, float nearZ, float farZ) {
    std::string fog;
    stagefile::PutBe32(fog, 0x00030002u);
    stagefile::PutBe32(fog, rgb << 8);
    stagefile::PutBeFloat(fog, farZ);
    stagefile::PutBeFloat(fog, nearZ);
    for (int i = 0; i < 128; ++i) stagefile::PutBe32(fog, 0);
    return fog;
}

// Names count from 1, and the colour has already moved one step at the first picture. The step is
// added to the whole 32-bit colour: the 14th water frame is 0xC0305860 + 14 * 0x020203 =
// 0xC04C748A. The format must take exactly one int, and a name has room for 31 characters.
std::vector<SolidPackPicture> Ct25Numbered(const char* format, int count, std::uint32_t base, std::uint32_t step) {
    std::vector<SolidPackPicture> pictures;
    for (int i = 1; i <= count; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, format, i);
        pictures.push_back({name, base + step * static_cast<std::uint32_t>(i)});
    }
    return pictures;
}

} // namespace

bool BuildStage25Files(const std::filesystem::path& gd) {
    bool ok = setfile::WritePair(gd, "set0025", "", Stage25SampleRows(), {});
    std::string light;
    // Twelve equal entries of eight floats, 384 bytes in all, so the light is the same whichever
    // entry is picked.
    for (int n = 0; n < 12; ++n) {
        const float row[8] = {0.2f, -1.0f, 0.3f, 0.9f, 0.4f, 1.0f, 0.92f, 0.8f};
        for (float f : row) stagefile::PutBeFloat(light, f);
    }
    ok = ok && stagefile::Write(gd / "stg25_light.bin", light) &&
         stagefile::Write(gd / "stg25_fog.bin", Ct25Fog(0x2A6050u, 5.0f, 240.0f));
    const std::string guide = stagefile::Packed(stagefile::MessageRun({"THE TOMB KEEPS ITS TREASURES", "DIG INTO THE WARPS"}));
    const std::string boxes = stagefile::Packed(stagefile::MessageRun({"THE SHRINES BREAK UNDER A HUNTER'S BLOW"}));
    std::vector<std::string> hints;
    // 444 lines, numbered 0 to 443, so a line shown on screen tells which index was looked up.
    for (int i = 0; i < 3 * 148; ++i) hints.push_back("TOMB HINT " + std::to_string(i));
    const std::string hunt = stagefile::Packed(stagefile::MessageRun(hints));
    for (const char* folder : {"Message", "MessageK"})
        for (const char letter : {'j', 'e', 'f', 's', 'g', 'i'}) {
            // The letter has to become a string first, since adding a char to the literal would
            // only move a pointer. The same text goes out for all six letters in both folders, 36
            // files in all.
            const std::string tail = std::string(1, letter) + ".prs";
            ok = ok && stagefile::Write(gd / folder / ("mh0025" + tail), guide) &&
                 stagefile::Write(gd / folder / ("bh0025" + tail), boxes) &&
                 stagefile::Write(gd / folder / ("eh0025" + tail), hunt);
        }
    // The rows and lines are the shared camera samples, so only the file name ties the result to
    // stage 25. The two parts are joined first and compressed as one block.
    const auto camera = camfile::EncodeCombined(
        {camfile::EncodeSetRows(camfile::SampleStageRows()), camfile::EncodeLines(camfile::SampleStageLines())});
    ok = ok && camfile::WriteBytes(gd / camfile::CombinedFileName(25), prstool::Compress(camera));
    std::vector<SolidPackPicture> objects = {{"miu32_mi001", 0xFFC8C0A0u},        {"dz_ct_lionhead64", 0xFFD0A040u},
                                             {"dz_ct_mikosi128", 0xFFC09040u},    {"dz_ct_takarabako128", 0xFFB07830u},
                                             {"dz_ct_firepot128", 0xFF8A5A3Au},   {"dz_ct_firemouth256", 0xFF705C48u},
                                             {"dz_ct_marukage64", 0xFF181818u},   {"dz_ct_biribiri512", 0xFFC0E0A0u},
                                             {"dz_vertical_warpwall", 0xFF60A0E0u}, {"kd_ct_yuka4", 0xFFFFFFFFu},
                                             {"dz_ct_bat64", 0xFF302028u},        {"dz_ct_storebox128", 0xFF8A7050u}};
    std::vector<SolidPackPicture> bg = {{"ct_bg00", 0xFF201810u}, {"ct_bg01", 0xFF282018u},
                                        {"ct_bg02", 0xFF302820u}, {"ct_bg03", 0xFF383028u}};
    // The start numbers of the three fire packs lie 16 apart, exactly the number of frames in
    // each, so a longer fire would need the numbers after it moved.
    ok = ok && SolidPackWrite(gd, "objtex_stg25", 0x6F00, objects, 1) &&
         SolidPackWrite(gd, "stg25_fire_blue", 0x6F40, Ct25Numbered("dz_ct_hi_blue%02d", 16, 0xFF3040C0u, 0x0404u), 1) &&
         SolidPackWrite(gd, "stg25_fire_green", 0x6F50, Ct25Numbered("dz_ct_hi_green%02d", 16, 0xFF30C040u, 0x0404u), 1) &&
         SolidPackWrite(gd, "stg25_fire_red", 0x6F60, Ct25Numbered("dz_ct_hi_red%02d", 16, 0xFFC04030u, 0x0404u), 1) &&
         SolidPackWrite(gd, "stg25_water", 0x6F70, Ct25Numbered("kd_ct_water%02d", 14, 0xC0305860u, 0x020203u), 1) &&
         SolidPackWrite(gd, "stg25_map", 0x6F80, {{"dz_ct_map01", 0xFFE0C080u}}, 1) &&
         SolidPackWrite(gd, "bgtex25", 0x6F90, bg, 1);
    // The bank: the doors, the sandglass, the crackle, the beat, the circling
    // hum, the bats and the basin's water on sheet 5.
    std::vector<cuesheet::CueSource> five;
    // Eleven cues, 0 to 10, with tones from 180 to 480 in steps of 30, so a wrong cue can be told
    // by ear.
    for (std::uint16_t n = 0; n <= 10; ++n)
        five.push_back({n, false, cuesheet::ToneAdx(180.0 + 30.0 * n, 0.2, 11000, 22050, false)});
    // Only the sound bank's writer fills this, so when another write fails the message below ends
    // without a detail.
    std::string error;
    ok = ok && toolfiles::WriteWhole(gd / "MLT" / "se_ac_ct" / "05.csb", cuesheet::BuildCueSheet(five), &error) &&
         stagefile::Write(gd / "ADX" / "c_ryptel.adx", Stage12Tune(131.0));
    if (!ok) std::fprintf(stderr, "mksample: cannot write stage 25's files %s\n", error.c_str());
    return ok;
}

} // namespace mksample
