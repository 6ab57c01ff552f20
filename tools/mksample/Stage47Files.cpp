// Stage 47's files below gd_PC/: the placement pair "set0047" (rings and two
// breakable walls, one of each stone), its light file, a camera file and the
// sky's archive "bgtex47". The objects, sand, bank, fog and music are stages
// 23's, 21's and 48's.
#include "tools/mksample/Stage47Files.h"

#include "tools/camera/CameraFileBuilder.h"
#include "tools/mksample/SolidPack.h"
#include "tools/mksample/StageFileBytes.h"
#include "tools/prs/PrsCompress.h"
#include "tools/setfile/SetFileBuild.h"

#include <cstdio>
#include <vector>

namespace mksample {

bool BuildStage47Files(const std::filesystem::path& gd) {
    using namespace stage47;
    std::vector<setfile::Row> rows;
    const auto row = [](std::uint16_t id, float x, float y, float z, float sz = 0.0f, std::int16_t ry = 0) {
        setfile::Row r;
        r.id = id;
        r.rotY = ry;
        r.pos[0] = x;
        r.pos[1] = y;
        r.pos[2] = z;
        r.param[2] = sz;
        return r;
    };
    for (int i = 0; i < 6; ++i) rows.push_back(row(0, -50.0f + 20.0f * static_cast<float>(i), 10.0f, 100.0f));
    rows.push_back(row(RowWall, WallX, 0.0f, WallZ, 0.0f, WallYaw));
    rows.push_back(row(RowWall, OddWallX, 0.0f, OddWallZ, 3.7f, WallYaw));
    const auto camera = camfile::EncodeCombined(
        {camfile::EncodeSetRows(camfile::SampleStageRows()), camfile::EncodeLines(camfile::SampleStageLines())});
    const bool ok = setfile::WritePair(gd, "set0047", "", rows, {}) &&
                    stagefile::Write(gd / "stg47_light.bin", stagefile::LightFile(0.45f)) &&
                    camfile::WriteBytes(gd / camfile::CombinedFileName(47), prstool::Compress(camera)) &&
                    SolidPackWrite(gd, "bgtex47", 0x7C47,
                                   {{"sr47_sky0", 0xFF6890C8u}, {"sr47_sky1", 0xFF88A8D0u}, {"sr47_sky2", 0xFF98B4D8u}}, 1);
    if (!ok) std::fprintf(stderr, "mksample: cannot write stage 47's files\n");
    return ok;
}

} // namespace mksample
