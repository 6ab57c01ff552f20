// Stage 57's files below gd_PC/: the placement pairs "set0057" and its
// two-player variant (rings along the quay and the pier, an item box), the
// block map "FENQUAY_2P.prs" (all black: every block) and a camera file. The
// light, fog, texts, archives and sound bank are stage 10's.
#include "tools/camera/CameraFileBuilder.h"
#include "tools/land/BlockMapBuild.h"
#include "tools/mksample/StageFileBytes.h"
#include "tools/prs/PrsCompress.h"
#include "tools/setfile/SetFileBuild.h"

#include <string>
#include <vector>

namespace mksample {

namespace {

constexpr std::uint16_t Fq57RowRing = 0, Fq57RowItemBox = 10;

setfile::Row Fq57Row(std::uint16_t id, float x, float y, float z) {
    setfile::Row r;
    r.id = id;
    r.pos[0] = x;
    r.pos[1] = y;
    r.pos[2] = z;
    return r;
}

std::vector<setfile::Row> Stage57Rows(bool twoPlayer) {
    std::vector<setfile::Row> rows;
    for (int i = 0; i < 8; ++i) rows.push_back(Fq57Row(Fq57RowRing, 0.0f, 10.0f, -60.0f - 60.0f * static_cast<float>(i)));
    rows.push_back(Fq57Row(Fq57RowItemBox, 80.0f, 0.0f, -80.0f));
    if (twoPlayer)
        for (int i = 0; i < 8; ++i) rows.push_back(Fq57Row(Fq57RowRing, 40.0f, 10.0f, -60.0f - 60.0f * static_cast<float>(i)));
    return rows;
}

} // namespace

bool BuildStage57Files(const std::filesystem::path& gd) {
    bool ok = setfile::WritePair(gd, "set0057", "", Stage57Rows(false), {}) &&
              setfile::WritePair(gd, "set0057", "_2p", Stage57Rows(true), {});
    const std::vector<std::uint8_t> bmp = landtool::BuildBlockMap(16, 16, 8, {0x000000u}, [](int, int) { return 0; });
    const std::vector<std::uint8_t> packed = prstool::Compress(bmp);
    ok = ok && stagefile::Write(gd / "FENQUAY_2P.prs", std::string(packed.begin(), packed.end()));
    const auto camera = camfile::EncodeCombined(
        {camfile::EncodeSetRows(camfile::SampleStageRows()), camfile::EncodeLines(camfile::SampleStageLines())});
    return ok && camfile::WriteBytes(gd / camfile::CombinedFileName(57), prstool::Compress(camera));
}

} // namespace mksample
