// Stage 19's files below gd_PC/: the placement pair "set0019_s.bin" /
// "set0019_u.bin" (a ring of rings and four item boxes round the clearing),
// the fog file, the guide-robot texts "mh0019", a camera file, the stage's
// object and water archives and the music "BOSS_04.ADX". The title cards'
// letters and the gauge's archive are the stage-42 duel's; the bank
// "se_ac_tq.mlt" and "bgtex03" are stage 03's.
#include "tools/camera/CameraFileBuilder.h"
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
constexpr std::uint16_t Stg19Ring = 2, Stg19ItemBox = 5;

setfile::Row Stg19Row(std::uint16_t id, float x, float y, float z, float p0 = 0.0f) {
    setfile::Row r;
    r.id = id;
    r.pos[0] = x;
    r.pos[1] = y;
    r.pos[2] = z;
    r.param[0] = p0;
    return r;
}

std::vector<SolidPackPicture> Stg19Pictures(const char* format, int first, int count, std::uint32_t colour,
                                            std::uint32_t step) {
    std::vector<SolidPackPicture> pictures;
    for (int i = 0; i < count; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, format, first + i);
        pictures.push_back({name, colour + step * static_cast<std::uint32_t>(i)});
    }
    return pictures;
}

} // namespace

bool BuildStage19Files(const std::filesystem::path& gd) {
    std::vector<setfile::Row> rows;
    for (int i = 0; i < 12; ++i) {
        const double a = 2.0 * M_PI * i / 12.0;
        rows.push_back(Stg19Row(Stg19Ring, static_cast<float>(95.0 * std::sin(a)), -35.0f,
                                static_cast<float>(95.0 * std::cos(a))));
    }
    for (int i = 0; i < 4; ++i) {
        const double a = M_PI * (0.25 + 0.5 * i);
        rows.push_back(Stg19Row(Stg19ItemBox, static_cast<float>(60.0 * std::sin(a)), -45.0f,
                                static_cast<float>(60.0 * std::cos(a)), static_cast<float>(i % 3)));
    }
    if (!setfile::WritePair(gd, "set0019", "", rows, {})) {
        std::fprintf(stderr, "mksample: cannot write stage 19's set files\n");
        return false;
    }
    // Linear fog from 400 to 2600, jungle green.
    std::string fog;
    stagefile::PutBe32(fog, 0x00030002u);
    fog += std::string("\x00\x30\x50\x30", 4);
    stagefile::PutBeFloat(fog, 2600.0f);
    stagefile::PutBeFloat(fog, 400.0f);
    for (int i = 0; i < 128; ++i) stagefile::PutBe32(fog, 0);
    const std::string texts = stagefile::MessageRun({"JUMP OVER HIS ATTACK", "HIT HIM FROM ABOVE", "WAIT FOR HIS LANDING",
                                                     "JUMP OVER YOUR RIVAL", "STRIKE AS HE LANDS", "CIRCLE AND STRIKE"});
    const std::vector<std::uint8_t> packed = prstool::Compress(std::vector<std::uint8_t>(texts.begin(), texts.end()));
    const std::string packedText(packed.begin(), packed.end());
    bool ok = stagefile::Write(gd / "stg19_fog.bin", fog);
    for (const char* folder : {"Message", "MessageK"})
        ok = ok && stagefile::Write(gd / folder / "mh0019e.prs", packedText);
    // No camera areas: the battle's own cameras frame the arena.
    const auto camera = camfile::EncodeCombined({camfile::EncodeSetRows({}), camfile::EncodeLines({})});
    ok = ok && camfile::WriteBytes(gd / camfile::CombinedFileName(19), prstool::Compress(camera));
    // The stage's objects draw from stage 03's list of 24; the water's fourteen
    // frames in clearly different greens.
    ok = ok && SolidPackWrite(gd, "objtex_stg19", 0x6A00, Stg19Pictures("tq19_obj%02d", 0, 24, 0xFF507040u, 0x000101u), 1) &&
         SolidPackWrite(gd, "landtx19_suimen", 0x6A20, Stg19Pictures("tx_jungle%03d", 1, 14, 0xFF206040u, 0x000A06u), 1);
    const std::vector<std::int16_t> silence(22050 * 2, 0);
    ok = ok && stagefile::Write(gd / "ADX" / "BOSS_04.ADX",
                                soundenc::EncodeAdx(silence, 2, 22050, soundenc::AdxLoop{true, 0, 22050}));
    if (!ok) std::fprintf(stderr, "mksample: cannot write stage 19's files\n");
    return ok;
}

} // namespace mksample
