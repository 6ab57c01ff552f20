// Stage 08's files below gd_PC/: the placement pair "set0008_s.bin" /
// "set0008_u.bin" (the switches, safes of three groups on both floors, a
// laser, a container, the table pieces, a stage block, a tank, a bomb box,
// the wind lifts, the fog box, lamps, a fan, panels, a picture, a money
// fountain and hunt pieces), the light and the two fog files, the guide, hint
// box and hunt texts, a camera file, the object texture archive, the sound
// bank "se_ac_wv" and the music.
#include "tools/mksample/Stage08Files.h"

#include "tools/camera/CameraFileBuilder.h"
#include "tools/common/ToolFiles.h"
#include "tools/cuesheet/CueSheetBuild.h"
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

namespace s8 = stage08;

// Fills one placement row field by field, so y goes in exactly as given; a row for the lower hall
// must add LowerY itself. Arguments are positional, so a row that needs only parameters still
// passes the three zero rotations first.
setfile::Row Stg08Row(std::uint16_t id, float x, float y, float z, std::int16_t rx = 0, std::int16_t ry = 0,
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

// Packs a safe's code into one rotation value: the group from bit 4 upwards, the variant in the
// low four bits. Safe(2, 0) gives 0x20 and Safe(0, 2) gives 0x02. The variant must stay within 0
// to 15, or its upper bits would mix with the group.
std::int16_t Safe(int group, int variant) { return static_cast<std::int16_t>(group << 4 | variant); }

std::vector<setfile::Row> Stg08Placement() {
    std::vector<setfile::Row> rows;
    for (int i = 0; i < 3; ++i) rows.push_back(Stg08Row(s8::RowRing, 40.0f + 20.0f * i, 10.0f, 40.0f));
    // The second parameter numbers the switches from 1, so i = 0, 1, 2 become 1, 2, 3.
    for (int i = 0; i < 3; ++i) rows.push_back(Stg08Row(s8::RowSwitch, s8::SwitchX[i], 0.0f, s8::SwitchZ, 0, 0, 0, 0.0f, 1.0f + i));
    // Safes: the upper three of groups 0..2, a card-only one (variant 1), the
    // lower hall's three and two far ones there.
    for (int g = 0; g < 3; ++g) rows.push_back(Stg08Row(s8::RowCashbox, s8::SafeX[g], 0.0f, s8::SafeZ, Safe(g, 0)));
    rows.push_back(Stg08Row(s8::RowCashbox, 280.0f, 0.0f, s8::SafeZ, Safe(0, 1)));
    for (int g = 0; g < 3; ++g)
        rows.push_back(Stg08Row(s8::RowCashbox, s8::LowSafeX[g], s8::LowerY, s8::LowSafeZ, Safe(g, 0)));
    // The codes here are 0x10 (group 1, variant 0) and 0x02 (group 0, variant 2) on the next row.
    rows.push_back(Stg08Row(s8::RowCashbox, -200.0f, s8::LowerY, 1450.0f, Safe(1, 0)));
    rows.push_back(Stg08Row(s8::RowCashbox, 200.0f, s8::LowerY, 1450.0f, Safe(0, 2)));
    rows.push_back(Stg08Row(s8::RowLazer, s8::LazerX, s8::LazerY, s8::LazerZ, 0, 0, 0, 4.0f, 20.0f, 2.0f));
    rows.push_back(Stg08Row(s8::RowCont, s8::ContX, s8::ContY, s8::ContZ, 0, 0, 0, s8::ContAmplitude, s8::ContSpeed));
    // The lower hall's container takes the same amplitude and speed as the upper one and differs
    // in its rotation x of 1.
    rows.push_back(Stg08Row(s8::RowCont, s8::ContX, s8::LowerY + 30.0f, 1000.0f, 1, 0, 0, s8::ContAmplitude, s8::ContSpeed));
    // The first parameter runs through 0 to 4, one piece for each value. Piece 0 alone stands on
    // the upper floor, at x -300 and z -250; pieces 1 to 4 line up in the lower hall at z 1300,
    // from x -240 to -60.
    for (int i = 0; i < 5; ++i)
        rows.push_back(Stg08Row(s8::RowDobjf, -300.0f + 60.0f * i, i == 0 ? 0.0f : s8::LowerY, i == 0 ? -250.0f : 1300.0f,
                                0, 0, 0, static_cast<float>(i)));
    rows.push_back(Stg08Row(s8::RowStage, 350.0f, 20.0f, 400.0f));
    rows.push_back(Stg08Row(s8::RowStage, -350.0f, s8::LowerY + 20.0f, 700.0f));
    rows.push_back(Stg08Row(s8::RowTank, s8::TankX, 0.0f, s8::TankZ));
    rows.push_back(Stg08Row(s8::RowBombe, s8::BombeX, 0.0f, s8::BombeZ));
    rows.push_back(Stg08Row(s8::RowWind, s8::WindX, 0.0f, s8::WindZ));
    rows.push_back(Stg08Row(s8::RowWind2, 400.0f, s8::LowerY + 40.0f, 1500.0f, 0, 0, 0, 40.0f, 40.0f, 40.0f));
    rows.push_back(Stg08Row(s8::RowFogSw, s8::FogX, s8::FogY, s8::FogZ, 0, 0, 0, s8::FogHalf, s8::FogHalf, s8::FogHalf));
    for (int i = 0; i < 3; ++i) rows.push_back(Stg08Row(s8::RowLight, -40.0f + 40.0f * i, 70.0f, -60.0f));
    rows.push_back(Stg08Row(s8::RowLight, 0.0f, s8::LowerY + 70.0f, 850.0f));
    rows.push_back(Stg08Row(s8::RowRedLamp, 60.0f, 60.0f, -60.0f));
    rows.push_back(Stg08Row(s8::RowFun, 150.0f, 90.0f, 60.0f));
    // Each panel carries the same code as the upper safe of its group and shares its x, so a
    // change to SafeX or to the packing moves or renumbers both together.
    for (int g = 0; g < 3; ++g)
        rows.push_back(Stg08Row(s8::RowPanelArea, s8::SafeX[g], 0.5f, s8::SafeZ + 60.0f, Safe(g, 0)));
    rows.push_back(Stg08Row(s8::RowPic, -200.0f, 0.0f, -60.0f));
    rows.push_back(Stg08Row(s8::RowMoney, s8::MoneyX, s8::MoneyY, s8::MoneyZ, 0, 0, 0, 20.0f, 5.0f, 20.0f));
    // Hunt pieces: a gem piece, rings of the hunt and a hint box.
    rows.push_back(Stg08Row(s8::RowGem, 450.0f, 30.0f, 450.0f));
    rows.push_back(Stg08Row(s8::RowSgRing, 0.0f, 10.0f, -300.0f));
    rows.push_back(Stg08Row(s8::RowHintBox, -20.0f, 0.0f, -300.0f));
    return rows;
}

// Writes a header word, the colour, the far distance before the near one, then 128 zero words. The
// shift puts red, green and blue in the upper three bytes and leaves the last zero: 0x82825A
// becomes 0x82825A00.
std::string Stg08Fog(std::uint32_t rgb, float nearZ, float farZ) {
    std::string fog;
    stagefile::PutBe32(fog, 0x00030002u);
    stagefile::PutBe32(fog, rgb << 8);
    stagefile::PutBeFloat(fog, farZ);
    stagefile::PutBeFloat(fog, nearZ);
    for (int i = 0; i < 128; ++i) stagefile::PutBe32(fog, 0);
    return fog;
}

// Synthesises two seconds of stereo, 44100 frames or 88200 interleaved samples, and encodes them
// as a looping ADX stream.
std::string Stg08Tune(double base) {
    const std::uint32_t rate = 22050;
    std::vector<std::int16_t> pcm(rate * 2 * 2);
    for (std::size_t i = 0; i < pcm.size() / 2; ++i) {
        const double t = static_cast<double>(i) / rate;
        // The pitch changes every quarter second between the base and 1.25 times it: for 196 Hz,
        // 196 and 245. The last quarter plays 245 Hz, which completes 490 whole cycles at t = 2,
        // so the wave meets its own start when the loop returns to frame 0.
        const double note = base * (1.0 + 0.25 * (static_cast<int>(t * 4.0) % 2));
        const auto v = static_cast<std::int16_t>(std::lround(5000.0 * std::sin(2.0 * M_PI * note * t)));
        pcm[2 * i] = pcm[2 * i + 1] = v;
    }
    // The loop end counts frames, not samples, hence the division by the two channels.
    const auto frames = static_cast<std::uint32_t>(pcm.size() / 2);
    return soundenc::EncodeAdx(pcm, 2, rate, soundenc::AdxLoop{true, 0, frames});
}

} // namespace

// Every write is chained through ok: after the first failure the later ones are skipped, though
// their data is still built, and one message is printed at the end. Files already written stay in
// place.
bool BuildStage08Files(const std::filesystem::path& gd) {
    bool ok = setfile::WritePair(gd, "set0008", "", Stg08Placement(), {});
    std::string light;
    // Twelve identical records of eight floats.
    for (int n = 0; n < 12; ++n)
        for (float f : {0.3f, -1.0f, 0.2f, 1.0f, 0.45f, 1.0f, 1.0f, 1.0f}) stagefile::PutBeFloat(light, f);
    // A far beige haze, and the fog box's close grey one.
    ok = ok && stagefile::Write(gd / "stg08_light.bin", light) &&
         stagefile::Write(gd / "stg08_fog.bin", Stg08Fog(0x82825Au, 1500.0f, 4000.0f)) &&
         stagefile::Write(gd / "stg08_fogB.bin", Stg08Fog(0x404040u, 30.0f, 400.0f));
    const std::string guide = stagefile::Packed(stagefile::MessageRun({"THE VAULT HIDES THREE PIECES", "THE SWITCHES CHOOSE THE SAFES"}));
    const std::string boxes = stagefile::Packed(stagefile::MessageRun({"DIG INTO A BLINKING SAFE", "MIND THE LASERS"}));
    std::vector<std::string> hints;
    // Produces 444 numbered texts, "HINT 0" to "HINT 443", so a shown text reveals its own index.
    for (int i = 0; i < 3 * 148; ++i) hints.push_back("HINT " + std::to_string(i));
    const std::string hunt = stagefile::Packed(stagefile::MessageRun(hints));
    // All six letters in both folders receive the same three texts, 36 files in total.
    for (const char* folder : {"Message", "MessageK"})
        for (const char letter : {'j', 'e', 'f', 's', 'g', 'i'}) {
            const std::string tail = std::string(1, letter) + ".prs";
            ok = ok && stagefile::Write(gd / folder / ("mh0008" + tail), guide) &&
                 stagefile::Write(gd / folder / ("bh0008" + tail), boxes) &&
                 stagefile::Write(gd / folder / ("eh0008" + tail), hunt);
        }
    const auto camera = camfile::EncodeCombined(
        {camfile::EncodeSetRows(camfile::SampleStageRows()), camfile::EncodeLines(camfile::SampleStageLines())});
    ok = ok && camfile::WriteBytes(gd / camfile::CombinedFileName(8), prstool::Compress(camera));
    // The 41 object textures: the three card colours first.
    std::vector<SolidPackPicture> pictures = {
        {"wv_card_r", 0xFFD04040u}, {"wv_card_g", 0xFF40B040u}, {"wv_card_b", 0xFF4070D0u}};
    // Starts at 3 because the cards hold places 0 to 2, so a picture's number equals its place in
    // the archive. Adding i gives each a slightly different colour; the low byte reaches only 0x90
    // at i = 40, so nothing carries into green.
    for (int i = 3; i < 41; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "wv_obj%02d", i);
        pictures.push_back({name, 0xFF807868u + static_cast<std::uint32_t>(i)});
    }
    ok = ok && SolidPackWrite(gd, "objtex_stg08", 0x7DE0, pictures, 1);
    // The bank: bank 5's cues 0, 1, 2, 3 and 51; bank 6's cues 0 and 1.
    std::vector<cuesheet::CueSource> five, six;
    // The tone follows the cue number, not the position in the list: cue 51 gets 320 + 15 * 51 =
    // 1085.
    for (std::uint16_t n : {0, 1, 2, 3, 51})
        five.push_back({n, false, cuesheet::ToneAdx(320.0 + 15.0 * n, 0.3, 12000, 22050, false)});
    for (std::uint16_t n : {0, 1}) six.push_back({n, false, cuesheet::ToneAdx(520.0 + 60.0 * n, 0.3, 12000, 22050, false)});
    // Only the two bank writes fill this text, so the final message ends without a reason when
    // another file failed.
    std::string error;
    ok = ok && toolfiles::WriteWhole(gd / "MLT" / "se_ac_wv" / "05.csb", cuesheet::BuildCueSheet(five), &error) &&
         toolfiles::WriteWhole(gd / "MLT" / "se_ac_wv" / "06.csb", cuesheet::BuildCueSheet(six), &error);
    ok = ok && stagefile::Write(gd / "ADX" / "v_ault.adx", Stg08Tune(196.0));
    if (!ok) std::fprintf(stderr, "mksample: cannot write stage 08's files %s\n", error.c_str());
    return ok;
}

} // namespace mksample
