// Stage 42's files below gd_PC/: the placement pair "set0042_s.bin" /
// "set0042_u.bin" (the pedestal generator, fireballs, rings and a cat), the
// light and fog files, the guide-robot texts "mh0042", a camera file and the
// texture archives the stage and its duel load.
#include "tools/camera/CameraFileBuilder.h"
#include "tools/common/ToolFiles.h"
#include "tools/mksample/SolidPack.h"
#include "tools/mksample/StageFileBytes.h"
#include "tools/prs/PrsCompress.h"
#include "tools/setfile/SetFileBuild.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace mksample {

namespace {

// Rows of the stage's object list.
constexpr std::uint16_t Stg42Ring = 2, Stg42Cat = 23, Stg42Gen = 25, Stg42Fire = 26;

setfile::Row Stg42Row(std::uint16_t id, float x, float y, float z, float p0 = 0.0f) {
    setfile::Row r;
    r.id = id;
    r.pos[0] = x;
    r.pos[1] = y;
    r.pos[2] = z;
    r.param[0] = p0;
    return r;
}

} // namespace

bool BuildStage42Files(const std::filesystem::path& gd) {
    std::vector<setfile::Row> rows = {Stg42Row(Stg42Gen, 0.0f, 0.0f, 0.0f)};
    // Rings above the first pedestals, a fireball off the running line, a cat beside it.
    for (int i = 0; i < 5; ++i) rows.push_back(Stg42Row(Stg42Ring, 200.0f + 40.0f * static_cast<float>(i), 12.0f, 0.0f));
    rows.push_back(Stg42Row(Stg42Fire, 900.0f, 30.0f, 40.0f, 10.0f));
    rows.push_back(Stg42Row(Stg42Cat, 600.0f, 0.0f, -45.0f, 5.0f));
    if (!setfile::WritePair(gd, "set0042", "", rows, {})) {
        std::fprintf(stderr, "mksample: cannot write stage 42's set files\n");
        return false;
    }
    std::string light;
    for (int n = 0; n < 12; ++n)
        for (float f : {0.3f, -1.0f, 0.2f, 0.9f, 0.35f, 1.0f, 0.9f, 0.85f}) stagefile::PutBeFloat(light, f);
    // Linear fog from 3000 to 18000, deep blue.
    std::string fog;
    stagefile::PutBe32(fog, 0x00030002u);
    fog += std::string("\x00\x10\x20\x00", 4);
    stagefile::PutBeFloat(fog, 18000.0f);
    stagefile::PutBeFloat(fog, 3000.0f);
    for (int i = 0; i < 128; ++i) stagefile::PutBe32(fog, 0);
    const std::string texts = stagefile::MessageRun({"KEEP RUNNING", "JUMP THE GAPS", "ATTACK FROM ABOVE", "THE LEAD WAITS",
                                          "THE RIVAL WAITS", "MIND THE FIREBALLS"});
    const std::vector<std::uint8_t> packed = prstool::Compress(std::vector<std::uint8_t>(texts.begin(), texts.end()));
    const std::string packedText(packed.begin(), packed.end());
    bool ok = stagefile::Write(gd / "stg42_light.bin", light) && stagefile::Write(gd / "stg42_fog.bin", fog);
    for (const char* folder : {"Message", "MessageK"})
        ok = ok && stagefile::Write(gd / folder / "mh0042e.prs", packedText);
    const auto camera = camfile::EncodeCombined(
        {camfile::EncodeSetRows(camfile::SampleStageRows()), camfile::EncodeLines(camfile::SampleStageLines())});
    ok = ok && camfile::WriteBytes(gd / camfile::CombinedFileName(42), prstool::Compress(camera));
    ok = ok && SolidPackWrite(gd, "objtex_stg42", 0x7E40, {{"tn_dodai", 0xFFA08060u}, {"tn_fire", 0xFFFF8030u}}, 1) &&
         SolidPackWrite(gd, "bgtex42", 0x7E48, {{"tn_sea", 0xFF204060u}, {"tn_sky", 0xFF103060u}}, 1) &&
         // The title cards' letters: the lead's name in blue, the rival's in red.
         SolidPackWrite(gd, "TITLETEX_TAVIK", 0x7F40,
                        {{"title_tavik_t", 0xFF2040FFu}, {"title_tavik_a", 0xFF2040FFu}, {"title_tavik_v", 0xFF2040FFu},
                         {"title_tavik_i", 0xFF2040FFu}, {"title_tavik_k", 0xFF2040FFu}},
                        1) &&
         SolidPackWrite(gd, "TITLETEX_NOCTEL", 0x7F48,
                        {{"title_noctel_n", 0xFFE02020u}, {"title_noctel_o", 0xFFE02020u}, {"title_noctel_c", 0xFFE02020u},
                         {"title_noctel_t", 0xFFE02020u}, {"title_noctel_e", 0xFFE02020u}, {"title_noctel_l", 0xFFE02020u}},
                        1) &&
         SolidPackWrite(gd, "E_PLIMBTEX", 0x7E54, {{"plimb_fur", 0xFFC0A080u}}, 1) &&
         // The health gauge: a white bar (the gauge tints it), grey frame pieces, yellow label cells.
         SolidPackWrite(gd, "boss_pwguage_tex", 0x7E80,
                        {{"hyoji_hpbar", 0xFFFFFFFFu}, {"hyoji_hpbar_f0", 0xFF808080u}, {"hyoji_hpbar_f1", 0xFF808080u},
                         {"hyoji_hpbar_f2", 0xFF808080u}, {"hyoji_hpbar_f3", 0xFF808080u}, {"hyoji_hpbar_f4", 0xFF808080u},
                         {"hyoji_hpbar_enemy0", 0xFFFFFF00u}, {"hyoji_hpbar_enemy1", 0xFFFFFF00u},
                         {"hyoji_hpbar_enemy2", 0xFFFFFF00u}, {"hyoji_hpbar_enemy3", 0xFFFFFF00u},
                         {"hyoji_hpbar_enemy4", 0xFFFFFF00u}, {"hyoji_hpbar_f5", 0xFF808080u}},
                        1);
    if (!ok) std::fprintf(stderr, "mksample: cannot write stage 42's files\n");
    return ok;
}

} // namespace mksample
