// Stage 26's files below gd_PC/: the placement pair "set0026_s.bin" /
// "set0026_u.bin" (hiding and dark volumes of each kind, a dark box on the
// guards' loop, three hunt pieces, boxes and an enemy far off), the light file
// (entry 5 the dark light), the underwater fog, the guide, hint-box and hunt
// texts, a camera file, the stage's archives and the bank "se_ac_nr".
#include "tools/mksample/Stage26Files.h"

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

// Builds stage 26's data files the same way as stage 25's: helpers make rows, fog and picture
// lists in memory, and BuildStage26Files passes them to the writers under one ok flag that stops
// writing at the first failure. The object rows have their own numbers here, so always use the
// stage26 names: the firepot is row 60 here but 62 in stage 25, and row 75 is a dark volume here
// but a fan there. The dark box on the guards' loop takes its place and size from the header,
// which the tests share.
std::string Stage12Tune(double base);

namespace {

namespace s26 = stage26;

// The argument order differs from Ct25Row: rz comes straight after the position, then the
// parameters, and rx is last. A row copied from stage 25 would compile and still put its values in
// the wrong fields. There is no argument for rotY.
setfile::Row Nr26Row(std::uint16_t id, float x, float y, float z, std::int16_t rz = 0, float p0 = 0, float p1 = 0,
                     float p2 = 0, std::int16_t rx = 0) {
    setfile::Row r;
    r.id = id;
    r.rotX = rx;
    r.rotZ = rz;
    r.pos[0] = x;
    r.pos[1] = y;
    r.pos[2] = z;
    r.param[0] = p0;
    r.param[1] = p1;
    r.param[2] = p2;
    return r;
}

std::vector<setfile::Row> Stage26SampleRows() {
    std::vector<setfile::Row> rows;
    for (int i = 0; i < 4; ++i) rows.push_back(Nr26Row(s26::RowRing, -60.0f + 20.0f * static_cast<float>(i), 10.0f, -60.0f));
    // The dark box on the guards' loop, where a hunter can wait for one to pass.
    rows.push_back(Nr26Row(s26::RowHideLight, s26::DarkX, s26::FloorY, s26::DarkZ, 0, s26::DarkHalf, s26::DarkHalfHeight, s26::DarkHalf));
    // One volume of each kind of both objects along the west wall.
    for (std::int16_t kind = 0; kind < 4; ++kind) {
        // The kinds 0 to 3 stand at z -500, -350, -200 and -50.
        const float z = -500.0f + 150.0f * static_cast<float>(kind);
        // The kind travels in rz, and the parameters are half sizes as for the dark box above.
        // With a half width of 25, this volume covers x -775 to -725.
        rows.push_back(Nr26Row(s26::RowHideLight, -750.0f, s26::FloorY, z, kind, 25.0f, 30.0f, 25.0f));
        // Same z and size as its partner but 100 further east, covering x -675 to -625. That
        // leaves a gap of 50, so a player can stand in one object without touching the other.
        rows.push_back(Nr26Row(s26::RowHideColi, -650.0f, s26::FloorY, z, kind, 25.0f, 30.0f, 25.0f));
    }
    // The hunt's three pieces.
    rows.push_back(Nr26Row(s26::RowGem, -400.0f, 3.0f, 600.0f, 0, 0, 0, 0, static_cast<std::int16_t>(1 << 8)));
    rows.push_back(Nr26Row(s26::RowGem, 450.0f, 3.0f, 1300.0f));
    // The high byte of rx is 8 here, 1 for the first piece and 0 for the second. As rx is the last
    // argument, rz and the three parameters have to be written out as zeros before it.
    rows.push_back(Nr26Row(s26::RowGem, 700.0f, 3.0f, -300.0f, 0, 0, 0, 0, static_cast<std::int16_t>(8 << 8)));
    rows.push_back(Nr26Row(s26::RowContWood, -300.0f, s26::FloorY, 900.0f));
    rows.push_back(Nr26Row(s26::RowContIron, 300.0f, s26::FloorY, 900.0f));
    rows.push_back(Nr26Row(s26::RowSolidBox, -500.0f, s26::FloorY, 400.0f));
    rows.push_back(Nr26Row(s26::RowYolm, -700.0f, 10.0f, 1400.0f));
    // The tomb's objects down the east side: the coffin at z -600 and the warp
    // trigger at z 300, which carries player 1 to (-700, 5, -600).
    struct Tomb {
        // One of the stage26 row numbers, not an index into the table below.
        std::uint16_t row;
        // The table gives z before y, because z is what changes from one object to the next along
        // the line. Swapping them would still compile and would lift objects off the floor.
        float z, y, p0, p1, p2;
        std::int16_t rz;
    };
    // Sorted by rising z, from -600 to 680, which makes a free spot easy to find. Two entries
    // share z -180 and are kept apart by height, at y 40 and 60. The warp trigger holds its target
    // in p0 to p2 and 0x4000 in rz.
    const Tomb tomb[] = {{s26::RowCoffin, -600.0f, 0.0f, 0, 0, 0, 0},       {s26::RowTreasure, -500.0f, 0.0f, 0, 0, 1, 0},
                         {s26::RowStore, -420.0f, 0.0f, 0, 0, 0, 0},        {s26::RowFirepot, -340.0f, 0.0f, 0, 0, 2, 0},
                         {s26::RowTorch, -280.0f, 0.0f, 0, 20.0f, 0, 0},    {s26::RowTorch2, -230.0f, 0.0f, 0, 0, 1, 0},
                         {s26::RowMouth, -180.0f, 40.0f, 0, 0, 2, 0},       {s26::RowTaimatsu, -180.0f, 60.0f, 80.0f, 0, 2, 0},
                         {s26::RowSnakePot, -20.0f, 0.0f, -0.6f, -0.6f, 2, 0}, {s26::RowFan, 120.0f, 60.0f, 0, 0, 0, 0x300},
                         {s26::RowMecha, 170.0f, 0.0f, 0, 0, 1, 0},         {s26::RowShaft, 210.0f, 0.0f, 0, 0, 0, 0},
                         {s26::RowWarpColi, 300.0f, 10.0f, -700.0f, 5.0f, -600.0f, 0x4000},
                         {s26::RowSpinner, 380.0f, 0.0f, 0, 1.0f, 0, 0},    {s26::RowPropeller, 440.0f, 0.0f, 0, 0, 0, 0},
                         {s26::RowPropeller2, 480.0f, 40.0f, 0, 0, 0, 0},   {s26::RowNoren, 520.0f, 0.0f, 0, 0, 0, 0},
                         {s26::RowArrow, 560.0f, 0.1f, 0, 0, 0, 0},         {s26::RowVase, 600.0f, 1.0f, 0, 0, 0, 0x51},
                         {s26::RowPainting, 640.0f, 20.0f, 0, 0, 2, 0},     {s26::RowNoColSkull, 680.0f, 0.0f, 0, 0, 0, 0}};
    // Puts y and z back in Nr26Row's order and sets x 800 for each object, 100 inside the floor's
    // east edge. rx stays 0, so an object that needs it cannot come from this table.
    for (const Tomb& t : tomb) rows.push_back(Nr26Row(t.row, 800.0f, t.y, t.z, t.rz, t.p0, t.p1, t.p2));
    return rows;
}

// Takes near before far but writes far first. The colour 0x1C5868 becomes 0x1C586800, and with the
// zero words the record is 528 bytes.
std::string Nr26Fog(std::uint32_t rgb, float nearZ, float farZ) {
    std::string fog;
    stagefile::PutBe32(fog, 0x00030002u);
    stagefile::PutBe32(fog, rgb << 8);
    stagefile::PutBeFloat(fog, farZ);
    stagefile::PutBeFloat(fog, nearZ);
    for (int i = 0; i < 128; ++i) stagefile::PutBe32(fog, 0);
    return fog;
}

// Counts from 1 to count, so a pack of 16 ends in 16 and has no 00. The last water frame is
// 0xC0206070 + 14 * 0x020203 = 0xC03C7C9A.
std::vector<SolidPackPicture> Numbered(const char* format, int count, std::uint32_t base, std::uint32_t step) {
    std::vector<SolidPackPicture> pictures;
    for (int i = 1; i <= count; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, format, i);
        pictures.push_back({name, base + step * static_cast<std::uint32_t>(i)});
    }
    return pictures;
}

} // namespace

bool BuildStage26Files(const std::filesystem::path& gd) {
    bool ok = setfile::WritePair(gd, "set0026", "", Stage26SampleRows(), {});
    // A dim base lit from above; entry 5, the dark volumes' light, is a deep blue gloom.
    std::string light;
    for (int n = 0; n < 12; ++n) {
        // Entries count from 0, so the dark one is the sixth. At 32 bytes an entry it starts at
        // byte 160 of the file.
        const bool dark = n == 5;
        // The first three values stay the same in the dark entry, and only the last five drop, for
        // example from 0.75 to 0.12. The order of the eight is the file's layout.
        const float row[8] = {0.2f, -1.0f, 0.3f, dark ? 0.12f : 0.75f, dark ? 0.06f : 0.35f,
                              dark ? 0.3f : 1.0f, dark ? 0.3f : 0.95f, dark ? 0.5f : 0.9f};
        for (float f : row) stagefile::PutBeFloat(light, f);
    }
    ok = ok && stagefile::Write(gd / "stg26_light.bin", light) &&
         stagefile::Write(gd / "stg26_fog.bin", Nr26Fog(0x1C5868u, 5.0f, 260.0f));
    const std::string guide = stagefile::Packed(stagefile::MessageRun({"THE GUARDS ARE WATCHING", "KEEP TO THE DARK"}));
    const std::string boxes = stagefile::Packed(stagefile::MessageRun({"THE RADAR TURNS RED WHEN THEY SEE YOU"}));
    std::vector<std::string> hints;
    // 444 lines, from BASE HINT 0 to BASE HINT 443. The wording differs from stage 25's, so a text
    // loaded for the wrong stage is easy to spot.
    for (int i = 0; i < 3 * 148; ++i) hints.push_back("BASE HINT " + std::to_string(i));
    const std::string hunt = stagefile::Packed(stagefile::MessageRun(hints));
    for (const char* folder : {"Message", "MessageK"})
        for (const char letter : {'j', 'e', 'f', 's', 'g', 'i'}) {
            // Gives names such as mh0026j.prs. For each folder and letter the guide goes to mh,
            // the hint boxes to bh and the hunt to eh.
            const std::string tail = std::string(1, letter) + ".prs";
            ok = ok && stagefile::Write(gd / folder / ("mh0026" + tail), guide) &&
                 stagefile::Write(gd / folder / ("bh0026" + tail), boxes) &&
                 stagefile::Write(gd / folder / ("eh0026" + tail), hunt);
        }
    const auto camera = camfile::EncodeCombined(
        {camfile::EncodeSetRows(camfile::SampleStageRows()), camfile::EncodeLines(camfile::SampleStageLines())});
    ok = ok && camfile::WriteBytes(gd / camfile::CombinedFileName(26), prstool::Compress(camera));
    // The stage's objects: the debris fleck first, the guard's and eyes' looks.
    std::vector<SolidPackPicture> objects = {{"miu32_mi001", 0xFFC8D8B0u},
                                             {"dz_nr_patbug256", 0xFF6878A0u},
                                             {"dz_nr_patbug_alpha128", 0xFFFFE0E0u},
                                             {"dz_nr_patbugcam32", 0xFFFFFFFFu},
                                             {"dz_nr_patbug_burner32", 0xFFFFC080u},
                                             {"dz_nr_patbug_lazer64", 0xFFE04060u},
                                             {"dz_nr_lazer32", 0xFFFF3030u},
                                             {"dz_nr_vorbkey64", 0xFFE0C050u},
                                             {"dz_nr_vorbkey_metal64", 0xFFB0B0C0u},
                                             {"dz_nr_vorbkeyeye16", 0xFF40FF80u},
                                             {"kd_nr_hasira92", 0xFF807060u},
                                             {"kd_nr_other5", 0xFF9090A0u}};
    std::vector<SolidPackPicture> bg = {{"nr_bg00", 0xFF101418u}, {"nr_bg01", 0xFF181C24u},
                                        {"nr_bg02", 0xFF202830u}, {"nr_bg03", 0xFF283038u}};
    // The packs start at numbers from 0x6E00 to 0x6E80, apart from stage 25's, which start at
    // 0x6F00. The fire packs hold 16 frames each and their starts lie 16 apart, so they leave no
    // spare numbers.
    ok = ok && SolidPackWrite(gd, "objtex_stg26", 0x6E00, objects, 1) &&
         SolidPackWrite(gd, "stg26_fire_blue", 0x6E40, Numbered("dz_nr_hi_blue%02d", 16, 0xFF3040C0u, 0x0404u), 1) &&
         SolidPackWrite(gd, "stg26_fire_green", 0x6E50, Numbered("dz_nr_hi_green%02d", 16, 0xFF30C040u, 0x0404u), 1) &&
         SolidPackWrite(gd, "stg26_fire_red", 0x6E60, Numbered("dz_nr_hi_red%02d", 16, 0xFFC04030u, 0x0404u), 1) &&
         SolidPackWrite(gd, "stg26_water", 0x6E70, Numbered("kd_nr_water%02d", 14, 0xC0206070u, 0x020203u), 1) &&
         SolidPackWrite(gd, "bgtex26", 0x6E80, bg, 1);
    // The bank: the guards' hum, beeps, tracking, alarm and the eyes on sheet
    // 5, the machinery on sheet 6.
    std::vector<cuesheet::CueSource> five, six;
    // Nine cues, 0 to 8, with tones from 300 to 620 in steps of 40.
    for (std::uint16_t n = 0; n <= 8; ++n)
        five.push_back({n, false, cuesheet::ToneAdx(300.0 + 40.0 * n, 0.2, 11000, 22050, false)});
    // Sheet 6 has a single cue, number 0, and its low 90 tone stands well apart from sheet 5's.
    six.push_back({0, false, cuesheet::ToneAdx(90.0, 0.4, 9000, 22050, false)});
    std::string error;
    // The sheet number is also the file name, so list five must go to 05.csb and list six to
    // 06.csb. The tune is built only if both sheets were written, since && skips the call
    // otherwise.
    ok = ok && toolfiles::WriteWhole(gd / "MLT" / "se_ac_nr" / "05.csb", cuesheet::BuildCueSheet(five), &error) &&
         toolfiles::WriteWhole(gd / "MLT" / "se_ac_nr" / "06.csb", cuesheet::BuildCueSheet(six), &error) &&
         stagefile::Write(gd / "ADX" / "n_estru.adx", Stage12Tune(146.0));
    // The detail is empty unless one of the two sheets failed. Files written before the failure
    // are left in place.
    if (!ok) std::fprintf(stderr, "mksample: cannot write stage 26's files %s\n", error.c_str());
    return ok;
}

} // namespace mksample
