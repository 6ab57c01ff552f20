// Stage 04's files below gd_PC/: the placement pair "set0004_s.bin" /
// "set0004_u.bin" (the vines over open ground, a lift by the torch, the
// waterfall and the props), the block map "Brumel.prs" in the fourteen
// colours, a camera file, the texture archives (the stage's objects with the
// rain drop and the torch's flame frames, the land, the background with the
// rain curtain's ten frames), the sound bank "se_ac_bu" and the two tunes.
#include "tools/mksample/Stage04Files.h"

#include "src/stg04_Brumel/Stage04.h"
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

namespace s4 = stage04;

setfile::Row Stg04Row(std::uint16_t id, float x, float y, float z, std::int16_t rx = 0, std::int16_t ry = 0,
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

std::vector<setfile::Row> Stg04Placement() {
    std::vector<setfile::Row> rows;
    for (int i = 0; i < 3; ++i) rows.push_back(Stg04Row(s4::RowRing, 60.0f + 20.0f * i, 10.0f, 100.0f));
    rows.push_back(Stg04Row(s4::RowRoltuta, s4::RoltutaX, s4::RoltutaY, s4::RoltutaZ, 0x1000, 0, 0, 60.0f, 0.0f, 0.5f));
    rows.push_back(Stg04Row(s4::RowYoko, s4::YokoX, s4::YokoY, s4::YokoZ, 0, 0, 0, 1.0f, 0.0f, s4::SwingGain));
    rows.push_back(Stg04Row(s4::RowTate, s4::TateX, s4::TateY, s4::TateZ, 0, 0, 0, 1.0f, 0.0f, s4::SwingGain));
    rows.push_back(Stg04Row(s4::RowBangie, s4::BangieX, s4::BangieY, s4::BangieZ, 0, 0, 0, s4::BangieHidden,
                            s4::BangieBonus, s4::BangieRest));
    rows.push_back(Stg04Row(s4::RowOlvranu, s4::LiftX, 0.0f, s4::LiftZ, 0, 0, 0x100, 30.0f, 0.0f, s4::LiftTravel));
    rows.push_back(Stg04Row(s4::RowTorch, s4::TorchX, s4::TorchY, s4::TorchZ));
    // The forest's dressing: plants, solid pieces, a fallen tree, a gate, the
    // waterfall, a pushable block.
    for (int i = 0; i < 8; ++i)
        rows.push_back(Stg04Row(s4::RowJp, -400.0f + 60.0f * i, 0.0f, -500.0f, 0, 0, 0, static_cast<float>(i * 2)));
    rows.push_back(Stg04Row(s4::RowJo, 150.0f, 4.0f, -520.0f, 0, 0, 0, 2.0f));
    rows.push_back(Stg04Row(s4::RowJo2, 250.0f, 5.0f, -520.0f, 0, 0, 0, 5.0f));
    rows.push_back(Stg04Row(s4::RowToboku, -200.0f, 8.0f, -440.0f, 0, 0x2000));
    rows.push_back(Stg04Row(s4::RowSlgate, 0.0f, 0.0f, -650.0f, 0, 0x4000));
    rows.push_back(Stg04Row(s4::RowTaki, 0.0f, 260.0f, -300.0f, 0, 0, 0, 2.0f));
    rows.push_back(Stg04Row(s4::RowPic, -100.0f, 10.0f, 200.0f));
    rows.push_back(Stg04Row(s4::RowGoal, 2200.0f, 10.0f, 0.0f));
    return rows;
}

// A short looping tune.
std::string Stg04Tune(double base) {
    const std::uint32_t rate = 22050;
    std::vector<std::int16_t> pcm(rate * 2 * 2);
    for (std::size_t i = 0; i < pcm.size() / 2; ++i) {
        const double t = static_cast<double>(i) / rate;
        const double note = base * (1.0 + 0.2 * (static_cast<int>(t * 3.0) % 3));
        const auto v = static_cast<std::int16_t>(std::lround(6000.0 * std::sin(2.0 * M_PI * note * t)));
        pcm[2 * i] = pcm[2 * i + 1] = v;
    }
    const auto frames = static_cast<std::uint32_t>(pcm.size() / 2);
    return soundenc::EncodeAdx(pcm, 2, rate, soundenc::AdxLoop{true, 0, frames});
}

std::vector<SolidPackPicture> Numbered(const char* format, int first, int count, std::uint32_t argb, std::uint32_t step) {
    std::vector<SolidPackPicture> pictures;
    for (int i = 0; i < count; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, format, first + i);
        pictures.push_back({name, argb + step * static_cast<std::uint32_t>(i)});
    }
    return pictures;
}

} // namespace

bool BuildStage04Files(const std::filesystem::path& gd) {
    if (!setfile::WritePair(gd, "set0004", "", Stg04Placement(), {})) {
        std::fprintf(stderr, "mksample: cannot write stage 04's set files\n");
        return false;
    }
    // The block map is black (every block), the other thirteen colours in its last row.
    std::vector<std::uint32_t> colours;
    for (const LandColourRow& row : BrumelBlockColours) colours.push_back(row.colour & 0xFFFFFFu);
    const auto map = landtool::BuildBlockMap(512, 128, 8, colours,
                                             [](int column, int row) { return row == 127 ? column % 14 : 0; });
    const auto packedMap = prstool::Compress(map);
    bool ok = stagefile::Write(gd / "Brumel.prs", std::string(packedMap.begin(), packedMap.end()));
    const auto camera = camfile::EncodeCombined(
        {camfile::EncodeSetRows(camfile::SampleStageRows()), camfile::EncodeLines(camfile::SampleStageLines())});
    ok = ok && camfile::WriteBytes(gd / camfile::CombinedFileName(4), prstool::Compress(camera));
    // The stage's 48 object textures: the rain drop, the sixteen flame frames
    // in warm oranges, foliage and vines.
    std::vector<SolidPackPicture> objects = {{"miu32_bu002_x", 0xFFD8E4F0u}};
    for (const SolidPackPicture& p : Numbered("j_torch%02d", 1, 16, 0xFFFF8020u, 0x00000600u)) objects.push_back(p);
    // The foliage carries stage 03's object textures under their names.
    std::uint32_t leaf = 0xFF406030u;
    for (const char* name : TolveryObjectTextureNames) objects.push_back({name, leaf}), leaf += 0x00010101u;
    for (const char* name : BrumelFoliageOwnNames) objects.push_back({name, leaf}), leaf += 0x00010101u;
    std::vector<SolidPackPicture> background = {{"T_tolverynbg", 0xFF7A8A90u},
                                                {"T_tolverynbg2", 0xFF8A9AA0u},
                                                {"tolvery64_6", 0xFF405040u},
                                                {"T_tolverynbg3", 0xFF2C3E2Cu},
                                                {"T_tolverynbg4", 0xFF344A34u}};
    for (const SolidPackPicture& p : Numbered("tx_whiterain%03d", 1, 10, 0x60C8D0D8u, 0x00010101u))
        background.push_back(p);
    ok = ok && SolidPackWrite(gd, "objtex_stg04", 0x7400, objects, 1) &&
         SolidPackWrite(gd, "landtx04", 0x7440, {{"bu_floor", 0xFF2E4A26u}, {"bu_moss", 0xFF3A5A30u}}, 1) &&
         SolidPackWrite(gd, "bgtex04", 0x7450, background, 1);
    // The bank: bank 5's cues 0 to 4 (vines and torch), bank 6's cue 0 (the rain).
    std::vector<cuesheet::CueSource> five;
    for (std::uint16_t n = 0; n < 5; ++n)
        five.push_back({n, false, cuesheet::ToneAdx(300.0 + 25.0 * n, 0.3, 12000, 22050, false)});
    const std::vector<cuesheet::CueSource> six = {{0, false, cuesheet::ToneAdx(180.0, 0.5, 6000, 22050, false)}};
    std::string error;
    ok = ok && toolfiles::WriteWhole(gd / "MLT" / "se_ac_bu" / "05.csb", cuesheet::BuildCueSheet(five), &error) &&
         toolfiles::WriteWhole(gd / "MLT" / "se_ac_bu" / "06.csb", cuesheet::BuildCueSheet(six), &error);
    ok = ok && stagefile::Write(gd / "ADX" / BrumelMusic, Stg04Tune(220.0)) &&
         stagefile::Write(gd / "ADX" / BrumelBattleMusic, Stg04Tune(247.0));
    if (!ok) std::fprintf(stderr, "mksample: cannot write stage 04's files %s\n", error.c_str());
    return ok;
}

} // namespace mksample
