// Stage 41's files below gd_PC/: the placement pair "set0041" and its
// two-player variant "set0041_2p" on stage 16's rows (rings on the canyon
// floor round the shaft and on both ledges, the shaft's wind column and the
// hunt's hiding places), the light and fog files, the guide, hint-box and
// hunt texts and the background archive "bgtex41" with the light shaft's
// picture "kd_nde_hikari1". The sound bank, the music and the object
// archive are stage 16's.
#include "tools/camera/CameraFileBuilder.h"
#include "tools/mksample/SolidPack.h"
#include "tools/mksample/Stage16Files.h"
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

namespace s16 = stage16;

setfile::Row Gr41Row(std::uint16_t id, float x, float y, float z, float p0 = 0.0f, float p1 = 0.0f, float p2 = 0.0f) {
    setfile::Row r;
    r.id = id;
    r.pos[0] = x;
    r.pos[1] = y;
    r.pos[2] = z;
    r.param[0] = p0;
    r.param[1] = p1;
    r.param[2] = p2;
    return r;
}

std::vector<setfile::Row> Stage41Rows(bool twoPlayer) {
    std::vector<setfile::Row> rows;
    for (int i = 0; i < 8; ++i) {
        const double a = 2.0 * M_PI * i / 8.0;
        rows.push_back(Gr41Row(s16::RowRing, 200.0f + static_cast<float>(150.0 * std::sin(a)), 10.0f,
                               static_cast<float>(150.0 * std::cos(a))));
    }
    for (int i = 0; i < 4; ++i) rows.push_back(Gr41Row(s16::RowRing, -300.0f + 60.0f * i, 660.0f, 100.0f));
    if (twoPlayer)
        for (int i = 0; i < 4; ++i) rows.push_back(Gr41Row(s16::RowRing, 600.0f + 60.0f * i, 660.0f, 100.0f));
    for (const float x : {-350.0f, 800.0f, 950.0f})
        rows.push_back(Gr41Row(s16::RowGemF, x, x > 700.0f ? 660.0f : 10.0f, -300.0f));
    return rows;
}

} // namespace

bool BuildStage41Files(const std::filesystem::path& gd) {
    bool ok = setfile::WritePair(gd, "set0041", "", Stage41Rows(false), {}) &&
              setfile::WritePair(gd, "set0041", "_2p", Stage41Rows(true), {});
    std::string light;
    for (int n = 0; n < 12; ++n)
        for (float f : {0.2f, -1.0f, 0.3f, 1.0f, 0.3f, 1.0f, 1.0f, 1.0f}) stagefile::PutBeFloat(light, f);
    ok = ok && stagefile::Write(gd / "stg41_light.bin", light);
    // Fog mode 2, the canyon's haze far off.
    std::string fog;
    stagefile::PutBe32(fog, 0x00030002u);
    for (const char c : {'\x00', '\x32', '\x32', '\xaa'}) fog.push_back(c);
    stagefile::PutBeFloat(fog, 6000.0f);
    stagefile::PutBeFloat(fog, 1500.0f);
    for (int i = 0; i < 128; ++i) stagefile::PutBe32(fog, 0);
    ok = ok && stagefile::Write(gd / "stg41_fog.bin", fog);
    const std::string guide = stagefile::Packed(stagefile::MessageRun({"THREE PIECES HIDE IN THE CANYON", "THE SHAFT LEADS DOWN"}));
    const std::string boxes = stagefile::Packed(stagefile::MessageRun({"LOOK BELOW THE LEDGES", "RIDE THE WIND UP"}));
    std::vector<std::string> hints;
    for (int i = 0; i < 3 * 148; ++i) hints.push_back("HINT " + std::to_string(i));
    const std::string hunt = stagefile::Packed(stagefile::MessageRun(hints));
    for (const char* folder : {"Message", "MessageK"})
        for (const char letter : {'j', 'e', 'f', 's', 'g', 'i'}) {
            const std::string tail = std::string(1, letter) + ".prs";
            ok = ok && stagefile::Write(gd / folder / ("mh0041" + tail), guide) &&
                 stagefile::Write(gd / folder / ("bh0041" + tail), boxes) &&
                 stagefile::Write(gd / folder / ("eh0041" + tail), hunt);
        }
    const auto camera = camfile::EncodeCombined(
        {camfile::EncodeSetRows(camfile::SampleStageRows()), camfile::EncodeLines(camfile::SampleStageLines())});
    ok = ok && camfile::WriteBytes(gd / camfile::CombinedFileName(41), prstool::Compress(camera));
    ok = ok && SolidPackWrite(gd, "bgtex41", 0x71A8, {{"kd_nde_hikari1", 0xFFF0E0A0u}}, 1);
    if (!ok) std::fprintf(stderr, "mksample: cannot write stage 41's files\n");
    return ok;
}

} // namespace mksample
