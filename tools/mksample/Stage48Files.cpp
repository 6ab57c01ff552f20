// Stage 48's files below gd_PC/: the placement pair "set0048" (rings, item
// boxes), its light file, a camera file and the background archive
// "bgtex48". The objects, bank and explosion pictures are stage 23's.
#include "tools/camera/CameraFileBuilder.h"
#include "tools/mksample/SolidPack.h"
#include "tools/mksample/StageFileBytes.h"
#include "tools/prs/PrsCompress.h"
#include "tools/setfile/SetFileBuild.h"

#include <vector>

namespace mksample {

bool BuildStage48Files(const std::filesystem::path& gd) {
    std::vector<setfile::Row> rows;
    const auto row = [](std::uint16_t id, float x, float y, float z) {
        setfile::Row r;
        r.id = id;
        r.pos[0] = x;
        r.pos[1] = y;
        r.pos[2] = z;
        return r;
    };
    for (int i = 0; i < 8; ++i) rows.push_back(row(0, -70.0f + 20.0f * static_cast<float>(i), 10.0f, -70.0f));
    rows.push_back(row(10, 90.0f, 0.0f, 60.0f));
    const auto camera = camfile::EncodeCombined(
        {camfile::EncodeSetRows(camfile::SampleStageRows()), camfile::EncodeLines(camfile::SampleStageLines())});
    return setfile::WritePair(gd, "set0048", "", rows, {}) &&
           stagefile::Write(gd / "stg48_light.bin", stagefile::LightFile(0.45f)) &&
           camfile::WriteBytes(gd / camfile::CombinedFileName(48), prstool::Compress(camera)) &&
           SolidPackWrite(gd, "bgtex48", 0x7C48,
                          {{"cn48_lamp", 0xFFE0C080u}, {"cn48_glow", 0xFFFFF0C0u}, {"cn48_back", 0xFF7080A0u},
                           {"cn48_sign", 0xFFFF8040u}},
                          1);
}

} // namespace mksample
