// Stage 10's files below gd_PC/: the placement pair "set0010_s.bin" /
// "set0010_u.bin" on the sample harbour (rings, the truck and the three
// containers on their stretches, a stopper, a signal post, a slider, a tank,
// a PIC, a board, a gull flock, a radar, the static scenery and a cover on
// the start quay; the missile with its gantry walkways, a panel and both kinds
// of trigger sphere on the launch quay), light, both fog files, the
// guide-robot texts, the object and background archives (the two background
// pictures and the sea's twenty), the bank "se_ac_fq" and the two silent
// music tracks.
#include "tools/camera/CameraFileBuilder.h"
#include "tools/common/ToolFiles.h"
#include "tools/cuesheet/CueSheetBuild.h"
#include "tools/mksample/SolidPack.h"
#include "tools/mksample/SoundEncode.h"
#include "tools/mksample/StageFileBytes.h"
#include "tools/prs/PrsCompress.h"
#include "tools/setfile/SetFileBuild.h"

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace mksample {

namespace {

// Rows of stage 10's object list.
enum : std::uint16_t {
    Stg10Ring = 0,
    Stg10Missile = 62,
    Stg10Cont = 63,
    Stg10ContB = 64,
    Stg10BriLong = 66,
    Stg10BriShort = 67,
    Stg10BriMini = 68,
    Stg10BriSlope = 69,
    Stg10Slider = 70,
    Stg10Cover = 71,
    Stg10Rader = 72,
    Stg10Signal = 73,
    Stg10Cbri = 74,
    Stg10Dammy = 75,
    Stg10Bcol = 76,
    Stg10Cont0 = 77,
    Stg10Boab = 78,
    Stg10Stopper = 79,
    Stg10Pic = 80,
    Stg10Truck = 81,
    Stg10Net = 82,
    Stg10Kamome = 83,
    Stg10Island = 87,
    Stg10Tank = 88,
    Stg10Board = 91,
};

setfile::Row Stg10Row(std::uint16_t id, float x, float y, float z, std::int16_t rx = 0, std::int16_t ry = 0,
                      float p0 = 0, float p1 = 0, float p2 = 0) {
    setfile::Row r;
    r.id = id;
    r.rotX = rx;
    r.rotY = ry;
    r.pos[0] = x;
    r.pos[1] = y;
    r.pos[2] = z;
    r.param[0] = p0;
    r.param[1] = p1;
    r.param[2] = p2;
    return r;
}

std::vector<setfile::Row> Stage10SampleRows() {
    std::vector<setfile::Row> rows;
    for (int i = 0; i < 4; ++i) rows.push_back(Stg10Row(Stg10Ring, 60.0f + 40.0f * static_cast<float>(i), 12.0f, 0.0f));
    // The truck runs along +x (heading 0x4000) over 200, the containers beside it.
    rows.push_back(Stg10Row(Stg10Truck, 400.0f, 0.0f, 200.0f, 0, 16384, 100.0f, 1.0f));
    rows.push_back(Stg10Row(Stg10Cont, 400.0f, 0.0f, -200.0f, 0, 0, 60.0f, 0.5f));
    rows.push_back(Stg10Row(Stg10Cont0, 700.0f, 0.0f, -200.0f, 0, 0, 60.0f, 0.5f));
    rows.push_back(Stg10Row(Stg10ContB, 700.0f, 0.0f, 200.0f, 0, 0, 60.0f, 0.5f));
    rows.push_back(Stg10Row(Stg10Stopper, 560.0f, 0.0f, 330.0f));
    rows.push_back(Stg10Row(Stg10Signal, 560.0f, 0.0f, -330.0f));
    rows.push_back(Stg10Row(Stg10Slider, -300.0f, 0.0f, -300.0f));
    rows.push_back(Stg10Row(Stg10Tank, -250.0f, 0.0f, 250.0f, 0, 0, 0.0f, 80.0f));
    rows.push_back(Stg10Row(Stg10Pic, 150.0f, 0.0f, -120.0f));
    rows.push_back(Stg10Row(Stg10Board, 100.0f, 0.0f, 120.0f));
    rows.push_back(Stg10Row(Stg10Kamome, 300.0f, 260.0f, 0.0f, 7, 0, 200.0f, 60.0f, 200.0f));
    rows.push_back(Stg10Row(Stg10Rader, 1000.0f, 0.0f, 300.0f, 0, 200));
    rows.push_back(Stg10Row(Stg10Cbri, 900.0f, 0.0f, -300.0f));
    rows.push_back(Stg10Row(Stg10Net, 1000.0f, 0.0f, -300.0f));
    rows.push_back(Stg10Row(Stg10Cover, 900.0f, 0.0f, 0.0f));
    rows.push_back(Stg10Row(Stg10Dammy, 1100.0f, 0.0f, 200.0f));
    rows.push_back(Stg10Row(Stg10Island, -1200.0f, -300.0f, 1800.0f));
    // The launch quay: the missile, its walkways, the panel and the triggers.
    rows.push_back(Stg10Row(Stg10Missile, 4900.0f, -250.0f, -10290.0f));
    rows.push_back(Stg10Row(Stg10BriLong, 4450.0f, -250.0f, -10300.0f));
    rows.push_back(Stg10Row(Stg10BriShort, 4750.0f, -250.0f, -10300.0f));
    rows.push_back(Stg10Row(Stg10BriMini, 4400.0f, -250.0f, -9900.0f));
    rows.push_back(Stg10Row(Stg10BriSlope, 4800.0f, -250.0f, -9950.0f));
    rows.push_back(Stg10Row(Stg10Boab, 4300.0f, -200.0f, -10400.0f));
    rows.push_back(Stg10Row(Stg10Bcol, 4300.0f, -250.0f, -9800.0f, 0, 0, 20.0f));
    rows.push_back(Stg10Row(Stg10Bcol, 5800.0f, 2230.0f, -9700.0f, 1, 0, 20.0f));
    return rows;
}

std::string Stage10Silence() {
    const std::uint32_t rate = 22050;
    const std::vector<std::int16_t> pcm(rate * 2, 0);
    const auto frames = static_cast<std::uint32_t>(pcm.size() / 2);
    return soundenc::EncodeAdx(pcm, 2, rate, soundenc::AdxLoop{true, 0, frames});
}

} // namespace

bool BuildStage10Files(const std::filesystem::path& gd) {
    if (!setfile::WritePair(gd, "set0010", "", Stage10SampleRows(), {})) {
        std::fprintf(stderr, "mksample: cannot write stage 10's set files\n");
        return false;
    }
    std::string light;
    for (int n = 0; n < 12; ++n)
        for (float f : {0.3f, -1.0f, 0.2f, 1.0f, 0.5f, 1.0f, 1.0f, 1.0f}) stagefile::PutBeFloat(light, f);
    // A sea haze below the clouds; a dark blue one above them.
    auto fogFile = [](const char* rgb, float nearZ, float farZ) {
        std::string fog;
        stagefile::PutBe32(fog, 0x00030002u);
        fog += std::string(rgb, 4);
        stagefile::PutBeFloat(fog, farZ);
        stagefile::PutBeFloat(fog, nearZ);
        for (int i = 0; i < 128; ++i) stagefile::PutBe32(fog, 0);
        return fog;
    };
    bool ok = stagefile::Write(gd / "stg10_light.bin", light) &&
              stagefile::Write(gd / "stg10_fog.bin", fogFile("\x90\xA8\xC0\x00", 2500.0f, 6000.0f)) &&
              stagefile::Write(gd / "stg10_fogB.bin", fogFile("\x00\x26\x5E\x00", 3000.0f, 9000.0f));
    const std::string robot = stagefile::Packed(stagefile::MessageRun({"CATCH THE MISSILE", "HOLD ON TIGHT"}));
    for (const char* folder : {"Message", "MessageK"}) ok = ok && stagefile::Write(gd / folder / "mh0010e.prs", robot);
    const auto camera = camfile::EncodeCombined(
        {camfile::EncodeSetRows(camfile::SampleStageRows()), camfile::EncodeLines(camfile::SampleStageLines())});
    ok = ok && camfile::WriteBytes(gd / camfile::CombinedFileName(10), prstool::Compress(camera));
    ok = ok && SolidPackWrite(gd, "objtex_stg10", 0x7D00,
                              {{"miu128_fq001", 0xFFC0C0C0u},
                               {"miu64_fq009", 0xFFF0F0F0u},
                               {"pr128_8", 0xFF8090A0u},
                               // The three cloud puffs: soft round glows.
                               {"fq_cloud01", 0xFFFFFFFFu, true},
                               {"fq_cloud02", 0xFFF0F4FFu, true},
                               {"fq_cloud03", 0xFFFFF8F0u, true},
                               // The flame: soft orange tongues.
                               {"fq_flame", 0xFFFFA040u, false, true}},
                              16);
    std::vector<SolidPackPicture> bg = {{"prnbg8_1", 0xFF7090C0u}, {"prnbg_2", 0xFF90B0E0u}};
    for (int i = 1; i <= 20; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "tx_sea%03d", i);
        const auto b = static_cast<std::uint32_t>(150 + 4 * i), g = static_cast<std::uint32_t>(100 + 3 * i);
        bg.push_back({name, 0xFF000000u | 0x28u << 16 | g << 8 | b});
    }
    ok = ok && SolidPackWrite(gd, "bgtex10", 0x7D10, bg, 1);
    std::vector<cuesheet::CueSource> five, six;
    for (std::uint16_t n = 0; n < 10; ++n)
        five.push_back({n, false, cuesheet::ToneAdx(200.0 + 25.0 * n, 0.2, 9000, 22050, false)});
    for (std::uint16_t n = 0; n < 3; ++n) six.push_back({n, false, cuesheet::ToneAdx(600.0 + 50.0 * n, 0.2, 9000, 22050, false)});
    std::string error;
    ok = ok && toolfiles::WriteWhole(gd / "MLT" / "se_ac_fq" / "05.csb", cuesheet::BuildCueSheet(five), &error) &&
         toolfiles::WriteWhole(gd / "MLT" / "se_ac_fq" / "06.csb", cuesheet::BuildCueSheet(six), &error);
    ok = ok && stagefile::Write(gd / "ADX" / "f_enqu1.adx", Stage10Silence()) &&
         stagefile::Write(gd / "ADX" / "f_enqu2.adx", Stage10Silence());
    if (!ok) std::fprintf(stderr, "mksample: cannot write stage 10's files %s\n", error.c_str());
    return ok;
}

} // namespace mksample
