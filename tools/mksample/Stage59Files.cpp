// Stage 59's files below gd_PC/: the placement pairs "set0059" and its
// two-player variant "set0059_2p" (rings, the hunt's pieces, a chest and a
// few tomb fixtures on stage 25's object list), the light file and a camera
// file. The fog, texts, archives and sound bank are stage 25's.
#include "tools/camera/CameraFileBuilder.h"
#include "tools/mksample/StageFileBytes.h"
#include "tools/mksample/Stage25Files.h"
#include "tools/prs/PrsCompress.h"
#include "tools/setfile/SetFileBuild.h"

#include <string>
#include <vector>

namespace mksample {

namespace {

namespace s25 = stage25;

setfile::Row Ct59Row(std::uint16_t id, float x, float y, float z, float p0 = 0.0f, std::int16_t rx = 0) {
    setfile::Row r;
    r.id = id;
    r.rotX = rx;
    r.pos[0] = x;
    r.pos[1] = y;
    r.pos[2] = z;
    r.param[0] = p0;
    return r;
}

std::vector<setfile::Row> Stage59Rows(bool twoPlayer) {
    std::vector<setfile::Row> rows;
    for (int i = 0; i < 6; ++i) rows.push_back(Ct59Row(s25::RowRing, -50.0f + 20.0f * static_cast<float>(i), 10.0f, -40.0f));
    rows.push_back(Ct59Row(s25::RowGem, -600.0f, 3.0f, 600.0f, 0.0f, static_cast<std::int16_t>(1 << 8)));
    rows.push_back(Ct59Row(s25::RowGem, 700.0f, 3.0f, 300.0f));
    rows.push_back(Ct59Row(s25::RowGem, 1200.0f, 3.0f, -400.0f, 0.0f, static_cast<std::int16_t>(8 << 8)));
    rows.push_back(Ct59Row(s25::RowTreasure, 200.0f, 0.0f, -150.0f, 0.0f));
    rows.push_back(Ct59Row(s25::RowTorch2, -120.0f, 0.0f, 120.0f));
    rows.push_back(Ct59Row(s25::RowStore, 150.0f, 0.0f, 150.0f));
    // Player 2's side of the tomb gets its own rings.
    if (twoPlayer)
        for (int i = 0; i < 6; ++i) rows.push_back(Ct59Row(s25::RowRing, -50.0f + 20.0f * static_cast<float>(i), 10.0f, 40.0f));
    return rows;
}

} // namespace

bool BuildStage59Files(const std::filesystem::path& gd) {
    bool ok = setfile::WritePair(gd, "set0059", "", Stage59Rows(false), {}) &&
              setfile::WritePair(gd, "set0059", "_2p", Stage59Rows(true), {});
    std::string light;
    for (int n = 0; n < 12; ++n) {
        const float row[8] = {0.2f, -1.0f, 0.3f, 0.85f, 0.4f, 1.0f, 0.94f, 0.84f};
        for (float f : row) stagefile::PutBeFloat(light, f);
    }
    ok = ok && stagefile::Write(gd / "stg59_light.bin", light);
    const auto camera = camfile::EncodeCombined(
        {camfile::EncodeSetRows(camfile::SampleStageRows()), camfile::EncodeLines(camfile::SampleStageLines())});
    return ok && camfile::WriteBytes(gd / camfile::CombinedFileName(59), prstool::Compress(camera));
}

} // namespace mksample
