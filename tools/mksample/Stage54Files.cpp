// Stage 54's files below gd_PC/: the placement pair "set0054" (rings and two
// ships), its light file, a camera file, the hint text and the battle track
// "btl_tr.adx". The objects and the bank are stage 28's.
#include "tools/mksample/Stage54Files.h"

#include "tools/camera/CameraFileBuilder.h"
#include "tools/mksample/StageFileBytes.h"
#include "tools/prs/PrsCompress.h"
#include "tools/setfile/SetFileBuild.h"

#include <cstdio>
#include <vector>

namespace mksample {

std::string Stage12Tune(double base);

bool BuildStage54Files(const std::filesystem::path& gd) {
    using namespace stage54;
    std::vector<setfile::Row> rows;
    const auto row = [](std::uint16_t id, float x, float y, float z, float sz = 0.0f) {
        setfile::Row r;
        r.id = id;
        r.pos[0] = x;
        r.pos[1] = y;
        r.pos[2] = z;
        r.param[2] = sz;
        return r;
    };
    for (int i = 0; i < 6; ++i) rows.push_back(row(0, -50.0f + 20.0f * static_cast<float>(i), 10.0f, 100.0f));
    // A fire pot of stage 28 burning beside the rings.
    setfile::Row pot = row(68, 110.0f, 0.0f, -270.0f);
    pot.param[0] = pot.param[1] = 1.0f;
    rows.push_back(pot);
    rows.push_back(row(RowShip, ShipX, 0.0f, ShipZ, 0.0f));
    rows.push_back(row(RowShip, GhostShipX, 0.0f, GhostShipZ, 1.0f));
    const auto camera = camfile::EncodeCombined(
        {camfile::EncodeSetRows(camfile::SampleStageRows()), camfile::EncodeLines(camfile::SampleStageLines())});
    bool ok = setfile::WritePair(gd, "set0054", "", rows, {}) &&
              stagefile::Write(gd / "stg54_light.bin", stagefile::LightFile(0.45f)) &&
              camfile::WriteBytes(gd / camfile::CombinedFileName(54), prstool::Compress(camera));
    const std::string robot = stagefile::Packed(stagefile::MessageRun({"THE SHIP CARRIES YOU"}));
    for (const char* folder : {"Message", "MessageK"}) ok = ok && stagefile::Write(gd / folder / "mh0054e.prs", robot);
    ok = ok && stagefile::Write(gd / "ADX" / "btl_tr.adx", Stage12Tune(207.0));
    if (!ok) std::fprintf(stderr, "mksample: cannot write stage 54's files\n");
    return ok;
}

} // namespace mksample
