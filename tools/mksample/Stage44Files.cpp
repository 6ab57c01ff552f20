// Stage 44's and stage 50's files below gd_PC/: the placement pairs "set0044"
// (the gravity sources of both planetoids and the box ring, each of the
// stage's pieces, a fireball, a meteor anchor and three hunt targets) and
// "set0050" (the arena's sources and pieces), the light, fog and text files,
// the camera files, the archives both stages load, the bank "se_ac_wp" and
// the music.
#include "tools/mksample/Stage44Files.h"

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

// Builds the sample data for two stages that share most of it: the set rows come from two separate
// lists, while the light record, guide and box texts and camera data are each made once and
// written under both stages' names. The row lists go through Dv44Row into setfile::WritePair; the
// rest is assembled in memory as big-endian or packed strings and then written. One flag, ok, runs
// through the && chains, so the first failure skips every later write, leaves earlier files on
// disk and makes the build return false.
std::string Stage12Tune(double base);

namespace {

// Takes the three rotations before the three parameters, the reverse of Stg40Row and Stg43Row. A
// row copied from those files would still compile, with its parameters converted to rotations.
setfile::Row Dv44Row(std::uint16_t id, float x, float y, float z, std::int16_t rx = 0, std::int16_t ry = 0,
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

// Positions that come from the stage44 constants follow those constants when they change; the
// literal ones must be moved by hand.
std::vector<setfile::Row> Stage44SampleRows() {
    using namespace stage44;
    std::vector<setfile::Row> rows;
    for (int i = 0; i < 4; ++i) rows.push_back(Dv44Row(RowRing, -40.0f + 25.0f * static_cast<float>(i), 12.0f, 60.0f));
    // Gravity: toward the cube's centre, toward the bar's axis (turned onto x), straight down by the box ring.
    rows.push_back(Dv44Row(RowGravSw, 0.0f, CubeCentreY, 0.0f, 0, 0, 0, CubePull));
    // The source sits at the midpoint of the bar and its second parameter is half the bar's
    // length: ends at 100 and 300 would give x 200 and 100. In the three gravity rows rotX is no
    // angle but tells the pulls apart: 0 for the centre, 1 for the axis, 2 for straight down.
    rows.push_back(Dv44Row(RowGravSw, (BarX0 + BarX1) * 0.5f, BarCentreY, 0.0f, 1, 0, 0x4000, BarPull,
                           (BarX1 - BarX0) * 0.5f));
    rows.push_back(Dv44Row(RowGravSw, DownX, 0.0f, 0.0f, 2, 0, 0, DownPull));
    // The hunt's three targets.
    rows.push_back(Dv44Row(RowGem, -150.0f, 3.0f, -60.0f, static_cast<std::int16_t>(1 << 8)));
    // The targets differ in the high byte of rotX: 1, 0 and 8, so 8 << 8 stores 2048. A number
    // above 127 there would no longer fit the signed 16-bit field as a positive value.
    rows.push_back(Dv44Row(RowGem, 1200.0f, 3.0f, 0.0f, 0));
    rows.push_back(Dv44Row(RowGem, 0.0f, 3.0f, 150.0f, static_cast<std::int16_t>(8 << 8)));
    // The pieces.
    rows.push_back(Dv44Row(RowOre, OreX, 0.0f, OreZ));
    // The first parameter, 1 here and 0 in the row above, is what sets the small ore apart from
    // the large one.
    rows.push_back(Dv44Row(RowOre, SmallOreX, 0.0f, SmallOreZ, 0, 0, 0, 1.0f));
    rows.push_back(Dv44Row(RowShut, ShutX, 0.0f, ShutZ));
    rows.push_back(Dv44Row(RowFireBall, FireX, FireY, FireZ, 0, 0, 0, FireReach));
    rows.push_back(Dv44Row(RowFb2, Fb2X, Fb2Y, Fb2Z, 0, 0, 0, 0.0f, 0.0f, 0.0f));
    rows.push_back(Dv44Row(RowDmk, -120.0f, 0.5f, 60.0f, 0, 0, 0, 1.0f));
    rows.push_back(Dv44Row(RowPole, 180.0f, 0.0f, 0.0f));
    rows.push_back(Dv44Row(RowPlanter, -170.0f, 0.0f, -170.0f));
    rows.push_back(Dv44Row(RowSl, -170.0f, 0.0f, 170.0f, 0, 0, 0, 2.0f));
    rows.push_back(Dv44Row(RowLine, 0.0f, 0.0f, 180.0f, 0, 0, 0, 1.0f));
    rows.push_back(Dv44Row(RowAshiba, 420.0f, -20.0f, 0.0f));
    rows.push_back(Dv44Row(RowStage, 0.0f, -40.0f, -700.0f));
    rows.push_back(Dv44Row(RowContWood, -60.0f, 12.0f, -170.0f));
    rows.push_back(Dv44Row(RowFence, 190.0f, 0.0f, 120.0f));
    return rows;
}

// Reuses stage 44's constants for the pieces both stages have, so moving one of those moves it in
// both. Of the gravity sources only the cube's is placed, and there are two hunt targets instead
// of three.
std::vector<setfile::Row> Stage50SampleRows() {
    using namespace stage44;
    std::vector<setfile::Row> rows;
    for (int i = 0; i < 4; ++i) rows.push_back(Dv44Row(RowRing, -40.0f + 25.0f * static_cast<float>(i), 12.0f, 60.0f));
    rows.push_back(Dv44Row(RowGravSw, 0.0f, CubeCentreY, 0.0f, 0, 0, 0, CubePull));
    rows.push_back(Dv44Row(RowOre, OreX, 0.0f, OreZ));
    rows.push_back(Dv44Row(RowShut, ShutX, 0.0f, ShutZ));
    rows.push_back(Dv44Row(RowFireBall, FireX, FireY, FireZ, 0, 0, 0, FireReach));
    rows.push_back(Dv44Row(RowFb2, Fb2X, Fb2Y, Fb2Z));
    rows.push_back(Dv44Row(RowPole, 180.0f, 0.0f, 0.0f));
    rows.push_back(Dv44Row(RowGem, -150.0f, 3.0f, -60.0f, static_cast<std::int16_t>(1 << 8)));
    rows.push_back(Dv44Row(RowGem, 150.0f, 3.0f, -60.0f, 0));
    return rows;
}

// Stores far before near although the arguments come the other way round. The shift leaves the
// colour in the first three bytes and a zero in the fourth: 0x602080 becomes 60 20 80 00. With the
// 128 zero words the record is always 528 bytes.
std::string Dv44Fog(std::uint32_t rgb, float nearZ, float farZ) {
    std::string fog;
    stagefile::PutBe32(fog, 0x00030002u);
    stagefile::PutBe32(fog, rgb << 8);
    stagefile::PutBeFloat(fog, farZ);
    stagefile::PutBeFloat(fog, nearZ);
    for (int i = 0; i < 128; ++i) stagefile::PutBe32(fog, 0);
    return fog;
}

} // namespace

bool BuildStage44Files(const std::filesystem::path& gd) {
    bool ok = setfile::WritePair(gd, "set0044", "", Stage44SampleRows(), {}) &&
              setfile::WritePair(gd, "set0050", "", Stage50SampleRows(), {});
    std::string light;
    // Twelve identical records of eight floats, 384 bytes in all.
    for (int n = 0; n < 12; ++n)
        for (float f : {0.3f, -1.0f, 0.2f, 1.0f, 0.45f, 1.0f, 1.0f, 1.0f}) stagefile::PutBeFloat(light, f);
    for (const char* stage : {"44", "50"}) {
        const std::string s = stage;
        // Fog A (looking up) a violet haze, fog B (looking down) a blue one.
        ok = ok && stagefile::Write(gd / ("stg" + s + "_light.bin"), light) &&
             stagefile::Write(gd / ("stg" + s + "_fogA.bin"), Dv44Fog(0x602080u, 400.0f, 2500.0f)) &&
             stagefile::Write(gd / ("stg" + s + "_fogB.bin"), Dv44Fog(0x203880u, 400.0f, 2500.0f));
    }
    const std::string guide = stagefile::Packed(stagefile::MessageRun({"GRAVITY PULLS TO EVERY ROCK", "RIDE THE TRUCKS"}));
    const std::string boxes = stagefile::Packed(stagefile::MessageRun({"BREAK THE ORE", "MIND THE FIREBALLS"}));
    // Stage 50's hints open with a page header marked D: the hiding places of
    // two-player play.
    std::vector<std::string> hints, hints2p;
    // Makes 444 texts for each list, numbered 0 to 443; both lists must stay the same length for a
    // number to mean the same entry in each.
    for (int i = 0; i < 3 * 148; ++i) {
        hints.push_back("WARP HINT " + std::to_string(i));
        // The literal is split because D is a hex digit: written as one piece, the escape would
        // swallow it and yield the single byte 0xCD instead of 0x0C followed by the letter D.
        hints2p.push_back("\x0c" "D WARP HINT " + std::to_string(i));
    }
    const std::string hunt = stagefile::Packed(stagefile::MessageRun(hints));
    const std::string hunt2p = stagefile::Packed(stagefile::MessageRun(hints2p));
    for (const char* folder : {"Message", "MessageK"})
        for (const char letter : {'j', 'e', 'f', 's', 'g', 'i'}) {
            const std::string tail = std::string(1, letter) + ".prs";
            for (const char* stage : {"0044", "0050"}) {
                // A std::string, so that the == "0050" below compares characters and not pointers.
                const std::string s = stage;
                // Names join prefix, stage, letter and extension, as in "mh0044e.prs". Two
                // folders, six letters, two stages and three kinds give 72 files, and only the
                // "eh" ones differ between the stages.
                ok = ok && stagefile::Write(gd / folder / ("mh" + s + tail), guide) &&
                     stagefile::Write(gd / folder / ("bh" + s + tail), boxes) &&
                     stagefile::Write(gd / folder / ("eh" + s + tail), s == "0050" ? hunt2p : hunt);
            }
        }
    const auto camera = camfile::EncodeCombined(
        {camfile::EncodeSetRows(camfile::SampleStageRows()), camfile::EncodeLines(camfile::SampleStageLines())});
    ok = ok && camfile::WriteBytes(gd / camfile::CombinedFileName(44), prstool::Compress(camera)) &&
         camfile::WriteBytes(gd / camfile::CombinedFileName(50), prstool::Compress(camera));
    std::vector<SolidPackPicture> own;
    // Each step adds to the three colour bytes separately. The last picture gets 0x403060 + 7 *
    // 0x080A06 = 0x78768A, with no carry between bytes; the green byte would overflow into red
    // from i = 21 on.
    for (int i = 0; i < 8; ++i)
        own.push_back({"dv_obj" + std::to_string(i), 0xFF000000u | (0x403060u + 0x080A06u * static_cast<std::uint32_t>(i))});
    std::vector<SolidPackPicture> sky;
    // Here the 0xFF top byte is part of the sum, so it holds only while red does not overflow; the
    // last picture is 0xFF301460.
    for (int i = 0; i < 4; ++i) sky.push_back({"dv_sky" + std::to_string(i), 0xFF180830u + 0x080410u * static_cast<std::uint32_t>(i)});
    ok = ok && SolidPackWrite(gd, "objtex_stg44", 0x7F40, own, 1) && SolidPackWrite(gd, "bgtex44", 0x7F50, sky, 1) &&
         SolidPackWrite(gd, "landtx44_uv", 0x7F58, {{"dv_glow", 0xFFC060FFu}}, 1) &&
         SolidPackWrite(gd, "objtex_stg50", 0x7F60, {{"dv_floor", 0xFF6050A0u}, {"dv_floor2", 0xFF7060B0u}}, 1) &&
         SolidPackWrite(gd, "landtx50_uv", 0x7F68, {{"dv_glow", 0xFFC060FFu}}, 1);
    // The bank: the objects' sounds on sheet 5, the gravity hums on sheet 6.
    std::vector<cuesheet::CueSource> five, six;
    // The bound is inclusive: seventeen cues, numbered 0 to 16, whose tone value climbs from 240
    // to 640.
    for (std::uint16_t n = 0; n <= 16; ++n)
        five.push_back({n, false, cuesheet::ToneAdx(240.0 + 25.0 * n, 0.25, 12000, 22050, false)});
    for (std::uint16_t n = 0; n <= 2; ++n) six.push_back({n, false, cuesheet::ToneAdx(90.0 + 20.0 * n, 0.4, 9000, 22050, false)});
    // Filled only by the two WriteWhole calls below, so the closing message ends without a reason
    // when an earlier step failed.
    std::string error;
    ok = ok && toolfiles::WriteWhole(gd / "MLT" / "se_ac_wp" / "05.csb", cuesheet::BuildCueSheet(five), &error) &&
         toolfiles::WriteWhole(gd / "MLT" / "se_ac_wp" / "06.csb", cuesheet::BuildCueSheet(six), &error) &&
         stagefile::Write(gd / "ADX" / "w_arpmi.adx", Stage12Tune(150.0));
    if (!ok) std::fprintf(stderr, "mksample: cannot write stage 44's files %s\n", error.c_str());
    return ok;
}

} // namespace mksample
