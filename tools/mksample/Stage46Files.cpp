// Stage 46's files below gd_PC/: the placement pair "set0046_s.bin" /
// "set0046_u.bin" (rings and a hunt piece of each list on the shore, a butterfly swarm of
// each row, a light shaft, a pool and a warp hole; the pieces' placement
// comes from the lagoon's hunt), the light file, the guide and hint-box
// texts and a camera file. The fog file, the hunt texts, the archives and the
// bank are the lagoon's own (stage 18's).
#include "tools/mksample/Stage18Files.h"

#include "tools/camera/CameraFileBuilder.h"
#include "tools/mksample/StageFileBytes.h"
#include "tools/prs/PrsCompress.h"
#include "tools/setfile/SetFileBuild.h"

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace mksample {

namespace sm46 {

setfile::Row Sm46Row(std::uint16_t id, float x, float y, float z, std::int16_t rx = 0, std::int16_t rz = 0,
                     float p0 = 0) {
    setfile::Row r;
    r.id = id;
    r.rotX = rx;
    r.rotZ = rz;
    r.pos[0] = x;
    r.pos[1] = y;
    r.pos[2] = z;
    r.param[0] = p0;
    return r;
}

std::vector<setfile::Row> Stage46SampleRows() {
    namespace s18 = stage18;
    std::vector<setfile::Row> rows;
    for (int i = 0; i < 4; ++i) rows.push_back(Sm46Row(0, 40.0f + 30.0f * static_cast<float>(i), 12.0f, 60.0f));
    for (const stage46::PieceRow& p : stage46::Pieces)
        rows.push_back(Sm46Row(stage46::RowGem, p.x, s18::ShoreY + 3.0f, p.z, static_cast<std::int16_t>(p.kind << 8)));
    rows.push_back(Sm46Row(stage46::RowButterfly, s18::ButterflyX, s18::ShoreY + 5.0f, s18::ButterflyZ, 0x800, 5, 20.0f));
    rows.push_back(Sm46Row(stage46::RowButterflyF, -80.0f, s18::ShoreY + 8.0f, 20.0f, 0x800, 4, 16.0f));
    rows.push_back(Sm46Row(stage46::RowLighting, 40.0f, 60.0f, -60.0f, 0, 0, 0.5f));
    rows.push_back(Sm46Row(s18::RowPool, s18::PoolX, s18::ShoreY, s18::PoolZ));
    rows.push_back(Sm46Row(s18::RowPalm, -60.0f, s18::ShoreY, -80.0f));
    return rows;
}

} // namespace sm46

bool BuildStage46Files(const std::filesystem::path& gd) {
    using namespace sm46;
    bool ok = setfile::WritePair(gd, "set0046", "", Stage46SampleRows(), {});
    std::string light;
    for (int n = 0; n < 12; ++n)
        for (float f : {0.3f, -1.0f, 0.2f, 1.0f, 0.45f, 1.0f, 1.0f, 1.0f}) stagefile::PutBeFloat(light, f);
    ok = ok && stagefile::Write(gd / "stg46_light.bin", light);
    const std::string guide = stagefile::Packed(stagefile::MessageRun({"FIND THE PIECES BEFORE YOUR RIVAL"}));
    const std::string boxes = stagefile::Packed(stagefile::MessageRun({"THE LAGOON HIDES THEM UNDER WATER TOO"}));
    for (const char* folder : {"Message", "MessageK"})
        for (const char letter : {'j', 'e', 'f', 's', 'g', 'i'}) {
            const std::string tail = std::string(1, letter) + ".prs";
            ok = ok && stagefile::Write(gd / folder / ("mh0046" + tail), guide) &&
                 stagefile::Write(gd / folder / ("bh0046" + tail), boxes);
        }
    const auto camera = camfile::EncodeCombined(
        {camfile::EncodeSetRows(camfile::SampleStageRows()), camfile::EncodeLines(camfile::SampleStageLines())});
    ok = ok && camfile::WriteBytes(gd / camfile::CombinedFileName(46), prstool::Compress(camera));
    if (!ok) std::fprintf(stderr, "mksample: cannot write stage 46's files\n");
    return ok;
}

} // namespace mksample
