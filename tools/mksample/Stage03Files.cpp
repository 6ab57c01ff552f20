// Stage 03's files below gd_PC/: the placement pair "set0003_s.bin" /
// "set0003_u.bin" (the vines, the cliff, a lift, a wind, dragonflies and the
// props), the block map "TOLVERY.prs" in the thirteen
// colours, a camera file, the texture archives (the stage's
// objects, the land, the fourteen water frames, the sky, the test tree and the
// pedestal thumbnails), the sound bank "se_ac_tq" and the music.
#include "tools/mksample/Stage03Files.h"

#include "src/stg03_Tolvery/Stage03.h"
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
#include <string>
#include <vector>

namespace mksample {

namespace {

namespace s3 = stage03;

setfile::Row Stg03Row(std::uint16_t id, float x, float y, float z, std::int16_t rx = 0, std::int16_t ry = 0,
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

std::vector<setfile::Row> Stg03Placement() {
    std::vector<setfile::Row> rows;
    for (int i = 0; i < 3; ++i) rows.push_back(Stg03Row(s3::RowRing, 60.0f + 20.0f * i, 10.0f, -416.0f));
    rows.push_back(Stg03Row(s3::RowRoltuta, s3::RoltutaX, s3::RoltutaY, s3::RoltutaZ, 0, 0, 20, 60.0f, 0.0f, 0.5f));
    rows.push_back(Stg03Row(s3::RowRoltutat, -250.0f, 60.0f, 200.0f, 0, 0x4000, 0, 0.0f, 0.0f, 1.0f));
    rows.push_back(Stg03Row(s3::RowKarami, 250.0f, 60.0f, 250.0f, 0x6000, 0, 0x1000, 40.0f, 0.0f, 1.0f));
    rows.push_back(Stg03Row(s3::RowBangie, s3::BangieX, s3::BangieY, s3::BangieZ, 0, 0, 0, s3::BangieHidden, 0.0f,
                            2000.0f));
    rows.push_back(Stg03Row(s3::RowGake, s3::GakeX, s3::GakeY, s3::GakeZ, 0, 0, 0, s3::GakeTrigger));
    rows.push_back(Stg03Row(s3::RowOlvranu, s3::LiftX, 0.0f, s3::LiftZ, 0, 0, 0x100, 30.0f, 0.0f, s3::LiftTravel));
    rows.push_back(Stg03Row(s3::RowWind, s3::WindX, s3::WindY, s3::WindZ, 0, 0, 0, s3::WindHalf, 0.0f, s3::WindHalf));
    // The clearing's dressing: dragonflies, plants, solid pieces, a fallen tree and a tree.
    rows.push_back(Stg03Row(s3::RowDfly, 120.0f, 40.0f, -150.0f, 0, 0, 0, 100.0f, 300.0f, 5.0f));
    rows.push_back(Stg03Row(s3::RowKazani, -150.0f, 50.0f, -300.0f, 11, 0, 0, 80.0f, 30.0f, 80.0f));
    for (int i = 0; i < 6; ++i)
        rows.push_back(Stg03Row(s3::RowJp, -300.0f + 60.0f * i, 0.0f, -560.0f, 0, 0, 0, static_cast<float>(i * 3)));
    rows.push_back(Stg03Row(s3::RowJo, 150.0f, 4.0f, -520.0f, 0, 0, 0, 2.0f));
    rows.push_back(Stg03Row(s3::RowToboku, -200.0f, 8.0f, -440.0f, 0, 0x2000));
    rows.push_back(Stg03Row(s3::RowTestwood, 300.0f, 0.0f, -650.0f));
    rows.push_back(Stg03Row(s3::RowYaji, -320.0f, 0.0f, -300.0f));
    rows.push_back(Stg03Row(s3::RowSaku, 0.0f, 0.0f, -700.0f));
    rows.push_back(Stg03Row(s3::RowTest, -300.0f, 0.0f, -700.0f));
    rows.push_back(Stg03Row(s3::RowGoal, 10780.0f, 10.0f, 6620.0f));
    return rows;
}

// A short looping tune.
std::string Stg03Tune(double base) {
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

std::vector<SolidPackPicture> Pictures(const char* format, int count, std::uint32_t first, std::uint32_t step) {
    std::vector<SolidPackPicture> pictures;
    for (int i = 0; i < count; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, format, i);
        pictures.push_back({name, first + step * static_cast<std::uint32_t>(i)});
    }
    return pictures;
}

} // namespace

bool BuildStage03Files(const std::filesystem::path& gd) {
    if (!setfile::WritePair(gd, "set0003", "", Stg03Placement(), {})) {
        std::fprintf(stderr, "mksample: cannot write stage 03's set files\n");
        return false;
    }
    // The light and fog files "stg03_light.bin" and "stg03_fog.bin" are the sample stage's (LightFogFiles).
    // The block map is black (every block), the other twelve colours in its last row.
    std::vector<std::uint32_t> colours;
    for (const LandColourRow& row : TolveryBlockColours) colours.push_back(row.colour & 0xFFFFFFu);
    const auto map = landtool::BuildBlockMap(512, 128, 8, colours,
                                             [](int column, int row) { return row == 127 ? column % 13 : 0; });
    const auto packedMap = prstool::Compress(map);
    bool ok = stagefile::Write(gd / "TOLVERY.prs", std::string(packedMap.begin(), packedMap.end()));
    // The guide texts "mh0003" are the sample stage's (StageTextFiles).
    const auto camera = camfile::EncodeCombined(
        {camfile::EncodeSetRows(camfile::SampleStageRows()), camfile::EncodeLines(camfile::SampleStageLines())});
    ok = ok && camfile::WriteBytes(gd / camfile::CombinedFileName(3), prstool::Compress(camera));
    // The stage's objects (24), the land (2), the water's fourteen frames in
    // clearly different blues, the sky (2), the test tree (3), the thumbnails (1).
    ok = ok && SolidPackWrite(gd, "objtex_stg03", 0x7300, Pictures("tq_obj%02d", 24, 0xFF507040u, 0x000101u), 1) &&
         SolidPackWrite(gd, "landtx03", 0x7320, {{"tq_grass", 0xFF3E6A30u}, {"tq_stone", 0xFF6A6458u}}, 1) &&
         SolidPackWrite(gd, "landtx03_suimen", 0x7330, Pictures("suimen%02d", 14, 0xFF103060u, 0x000C0Au), 1) &&
         SolidPackWrite(gd, "bgtex03", 0x7340, {{"tolverynbg", 0xFF90B8E0u}, {"tolverynbg2", 0xFFA8C8E8u}}, 1) &&
         SolidPackWrite(gd, "testtex03", 0x7344,
                        {{"tolvery256_4", 0xFF406030u}, {"tolvery256_6", 0xFF507040u}, {"tolvery64_1", 0xFF605030u}}, 1) &&
         SolidPackWrite(gd, "levupdai_thtex", 0x7348, {{"levupdai_th", 0xFFE0C060u}}, 1);
    // The bank: bank 5's cues 0 to 9.
    std::vector<cuesheet::CueSource> five;
    for (std::uint16_t n = 0; n < 10; ++n)
        five.push_back({n, false, cuesheet::ToneAdx(320.0 + 20.0 * n, 0.3, 12000, 22050, false)});
    std::string error;
    ok = ok && toolfiles::WriteWhole(gd / "MLT" / "se_ac_tq" / "05.csb", cuesheet::BuildCueSheet(five), &error);
    ok = ok && stagefile::Write(gd / "ADX" / "t_olver.adx", Stg03Tune(262.0));
    if (!ok) std::fprintf(stderr, "mksample: cannot write stage 03's files %s\n", error.c_str());
    return ok;
}

} // namespace mksample
