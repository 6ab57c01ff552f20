// Stage 12's files below gd_PC/: the placement pair "set0012_s.bin" /
// "set0012_u.bin" on the sample yard (rings, a truck and four container
// carriers on 200-unit rails and one bare carrier on a rail of length 0, a shutter
// behind a dynamite of its group, a wall, a stopper, lamps and signs, the
// radar dishes, signal post and large figure target), light and fog, the
// guide-robot and hint-box texts, a camera file, the object and background
// archives (the sky's three pictures and the sea's twenty), the bank
// "se_ac_ar" and the music.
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
#include <filesystem>
#include <string>
#include <vector>

namespace mksample {

namespace {

// Rows of the object list stages 12 and 51 share.
enum : std::uint16_t {
    Stg12Ring = 0,
    Stg12Dynamite = 18,
    Stg12FigEne = 64,
    Stg12Shut = 65,
    Stg12Stopper = 66,
    Stg12ContA = 70,
    Stg12ContB = 71,
    Stg12ContC = 72,
    Stg12Truck = 73,
    Stg12Wall = 74,
    Stg12Light = 75,
    Stg12Dummy = 76,
    Stg12Sign = 77,
    Stg12Raders = 78,
    Stg12Signl = 79,
    Stg12LightW = 80,
};

setfile::Row Stg12Row(std::uint16_t id, float x, float y, float z, std::int16_t rx = 0, std::int16_t ry = 0,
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

} // namespace

// The yard's placement, shared by stage 51's sample files.
std::vector<setfile::Row> Stage12SampleRows() {
    std::vector<setfile::Row> rows;
    for (int i = 0; i < 4; ++i) rows.push_back(Stg12Row(Stg12Ring, 60.0f + 40.0f * static_cast<float>(i), 12.0f, 0.0f));
    // Carriers on the two rail beds, their rails turned to run along +x
    // (half length 100, speed 1).
    rows.push_back(Stg12Row(Stg12Truck, 300.0f, 0.5f, 150.0f, 0, 16384, 100.0f, 1.0f));
    rows.push_back(Stg12Row(Stg12ContA, 300.0f, 0.5f, -150.0f, 0, 16384, 100.0f, 0.8f));
    rows.push_back(Stg12Row(Stg12ContB, 650.0f, 0.5f, -150.0f, 0, 16384, 100.0f, 1.0f));
    rows.push_back(Stg12Row(Stg12ContB, 1200.0f, 0.5f, 150.0f, 0, 16384, 0.0f, 1.0f));
    rows.push_back(Stg12Row(Stg12ContC, 700.0f, 0.5f, 150.0f, 0, 0, 100.0f, 0.6f));
    // A shutter of group 3 closing the yard's middle, its dynamite beside it.
    rows.push_back(Stg12Row(Stg12Shut, 1000.0f, 0.0f, 0.0f, 3, 16384));
    rows.push_back(Stg12Row(Stg12Dynamite, 950.0f, 0.0f, 60.0f, 3));
    rows.push_back(Stg12Row(Stg12Wall, -300.0f, 0.0f, -300.0f));
    rows.push_back(Stg12Row(Stg12Stopper, 1200.0f, 0.0f, -300.0f));
    rows.push_back(Stg12Row(Stg12Light, 200.0f, 0.0f, -300.0f));
    rows.push_back(Stg12Row(Stg12LightW, 500.0f, 0.0f, 300.0f));
    rows.push_back(Stg12Row(Stg12Sign, 100.0f, 0.0f, 300.0f));
    rows.push_back(Stg12Row(Stg12Dummy, 1400.0f, 0.0f, 300.0f));
    rows.push_back(Stg12Row(Stg12Raders, 1300.0f, 0.0f, 0.0f));
    rows.push_back(Stg12Row(Stg12Signl, 1350.0f, 0.0f, -100.0f));
    rows.push_back(Stg12Row(Stg12FigEne, 1500.0f, 0.0f, 100.0f));
    return rows;
}

std::string Stage12Tune(double base) {
    const std::uint32_t rate = 22050;
    std::vector<std::int16_t> pcm(rate * 2 * 2);
    for (std::size_t i = 0; i < pcm.size() / 2; ++i) {
        const double t = static_cast<double>(i) / rate;
        const double note = base * (1.0 + 0.2 * (static_cast<int>(t * 3.0) % 3));
        const auto v = static_cast<std::int16_t>(std::lround(5000.0 * std::sin(2.0 * M_PI * note * t)));
        pcm[2 * i] = pcm[2 * i + 1] = v;
    }
    const auto frames = static_cast<std::uint32_t>(pcm.size() / 2);
    return soundenc::EncodeAdx(pcm, 2, rate, soundenc::AdxLoop{true, 0, frames});
}

bool BuildStage12Files(const std::filesystem::path& gd) {
    if (!setfile::WritePair(gd, "set0012", "", Stage12SampleRows(), {})) {
        std::fprintf(stderr, "mksample: cannot write stage 12's set files\n");
        return false;
    }
    std::string light;
    for (int n = 0; n < 12; ++n)
        for (float f : {0.3f, -1.0f, 0.2f, 1.0f, 0.5f, 1.0f, 1.0f, 1.0f}) stagefile::PutBeFloat(light, f);
    // Linear fog from 1500 to 4000, a sea haze.
    std::string fog;
    stagefile::PutBe32(fog, 0x00030002u);
    fog += std::string("\x80\x98\xB0\x00", 4);
    stagefile::PutBeFloat(fog, 4000.0f);
    stagefile::PutBeFloat(fog, 1500.0f);
    for (int i = 0; i < 128; ++i) stagefile::PutBe32(fog, 0);
    bool ok = stagefile::Write(gd / "stg12_light.bin", light) && stagefile::Write(gd / "stg12_fog.bin", fog);
    const std::string robot = stagefile::Packed(stagefile::MessageRun({"RIDE THE TRUCKS", "MIND THE EDGE"}));
    for (const char* folder : {"Message", "MessageK"}) ok = ok && stagefile::Write(gd / folder / "mh0012e.prs", robot);
    ok = ok && stagefile::Write(gd / "bh0012e.prs",
                                stagefile::Packed(stagefile::MessageRun({"THE SHUTTER OPENS", "WHEN THE DYNAMITE BLOWS"})));
    const auto camera = camfile::EncodeCombined(
        {camfile::EncodeSetRows(camfile::SampleStageRows()), camfile::EncodeLines(camfile::SampleStageLines())});
    ok = ok && camfile::WriteBytes(gd / camfile::CombinedFileName(12), prstool::Compress(camera));
    ok = ok && SolidPackWrite(gd, "objtex_stg12", 0x7C00,
                              {{"miu64_bo018", 0xFFC0C0C0u}, {"pr64_19", 0xFFFFF0A0u}, {"pr128_12", 0xFF30A040u},
                               {"miu128_ar002", 0xFF8890A0u}, {"miu64_ar003", 0xFFB0B020u}},
                              1);
    // The sky's three bands, then the sea's twenty pictures in shades that step.
    std::vector<SolidPackPicture> bg = {{"ar_sky0", 0xFF7090C0u}, {"ar_sky1", 0xFF90B0E0u}, {"ar_sky2", 0xFFB8D0F0u}};
    for (int i = 1; i <= 20; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "tx_sea%03d", i);
        const auto b = static_cast<std::uint32_t>(150 + 4 * i), g = static_cast<std::uint32_t>(90 + 3 * i);
        bg.push_back({name, 0xFF000000u | 0x20u << 16 | g << 8 | b});
    }
    ok = ok && SolidPackWrite(gd, "bgtex12", 0x7C10, bg, 1);
    // The bank: sheet 5 sounds 0-4 and 51, sheet 6 sounds 0 and 1.
    std::vector<cuesheet::CueSource> five, six;
    for (std::uint16_t n : {0, 1, 2, 3, 4, 51})
        five.push_back({n, false, cuesheet::ToneAdx(220.0 + 30.0 * n, 0.3, 12000, 22050, false)});
    for (std::uint16_t n : {0, 1}) six.push_back({n, false, cuesheet::ToneAdx(500.0 + 50.0 * n, 0.3, 12000, 22050, false)});
    std::string error;
    ok = ok && toolfiles::WriteWhole(gd / "MLT" / "se_ac_ar" / "05.csb", cuesheet::BuildCueSheet(five), &error) &&
         toolfiles::WriteWhole(gd / "MLT" / "se_ac_ar" / "06.csb", cuesheet::BuildCueSheet(six), &error);
    ok = ok && stagefile::Write(gd / "ADX" / "A_RMO.ADX", Stage12Tune(247.0));
    // Stage 51 on the same yard: its own placement, light, fog, texts, camera,
    // archive and music (the bank is stage 12's).
    ok = ok && setfile::WritePair(gd, "set0051", "", Stage12SampleRows(), {}) &&
         stagefile::Write(gd / "stg51_light.bin", light) && stagefile::Write(gd / "stg51_fog.bin", fog) &&
         stagefile::Write(gd / "bh0051e.prs", stagefile::Packed(stagefile::MessageRun({"RACE ON THE RAILS"})));
    for (const char* folder : {"Message", "MessageK"}) ok = ok && stagefile::Write(gd / folder / "mh0051e.prs", robot);
    ok = ok && camfile::WriteBytes(gd / camfile::CombinedFileName(51), prstool::Compress(camera)) &&
         SolidPackWrite(gd, "objtex_stg51", 0x7C30, {{"pk_flag", 0xFFE0C040u}}, 1) &&
         stagefile::Write(gd / "ADX" / "btl_ar.adx", Stage12Tune(294.0));
    if (!ok) std::fprintf(stderr, "mksample: cannot write stage 12's files %s\n", error.c_str());
    return ok;
}

} // namespace mksample
