// Stage 45's files below gd_PC/: the placement pair "set0045_s.bin" /
// "set0045_u.bin" (rings, the turning platform beside the start, a fence,
// scaffold, pot, pillars, a fire and a torch light), the light file, a
// camera file, the arena's archive "objtex_stg45" (the 32 sand frames, five
// sky textures and the moon) and the music "btl_dn.adx". The flames' archive
// and the bank are stage 21's.
#include "tools/mksample/Stage45Files.h"

#include "tools/camera/CameraFileBuilder.h"
#include "tools/mksample/SolidPack.h"
#include "tools/mksample/StageFileBytes.h"
#include "tools/prs/PrsCompress.h"
#include "tools/setfile/SetFileBuild.h"

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace mksample {

std::string Stage12Tune(double base);

namespace sm45 {

setfile::Row Sm45Row(std::uint16_t id, float x, float y, float z, std::int16_t rx = 0, std::int16_t ry = 0,
                     std::int16_t rz = 0) {
    setfile::Row r;
    r.id = id;
    r.rotX = rx;
    r.rotY = ry;
    r.rotZ = rz;
    r.pos[0] = x;
    r.pos[1] = y;
    r.pos[2] = z;
    return r;
}

std::vector<setfile::Row> Stage45SampleRows() {
    using namespace stage45;
    std::vector<setfile::Row> rows;
    for (int i = 0; i < 4; ++i) rows.push_back(Sm45Row(0, -60.0f + 20.0f * static_cast<float>(i), 10.0f, 120.0f));
    rows.push_back(Sm45Row(RowKaiten, KaitenX, 0.0f, KaitenZ, KaitenRate));
    rows.push_back(Sm45Row(RowFence, -300.0f, 0.0f, -300.0f));
    rows.push_back(Sm45Row(RowAshiba, 300.0f, 40.0f, -300.0f, 4, 0x4000));
    rows.push_back(Sm45Row(RowTsubo, -150.0f, 0.0f, 200.0f));
    rows.push_back(Sm45Row(RowPillar2, 500.0f, 0.0f, 500.0f));
    rows.push_back(Sm45Row(RowPillar3, -500.0f, 0.0f, 500.0f));
    rows.push_back(Sm45Row(RowFire4, 0.0f, 0.0f, -400.0f));
    rows.push_back(Sm45Row(RowTaimatsu, 0.0f, 40.0f, -380.0f));
    return rows;
}

} // namespace sm45

bool BuildStage45Files(const std::filesystem::path& gd) {
    using namespace sm45;
    bool ok = setfile::WritePair(gd, "set0045", "", Stage45SampleRows(), {});
    std::string light;
    for (int n = 0; n < 12; ++n)
        for (float f : {0.3f, -1.0f, 0.2f, 0.8f, 0.4f, 0.8f, 0.85f, 1.0f}) stagefile::PutBeFloat(light, f);
    ok = ok && stagefile::Write(gd / "stg45_light.bin", light);
    const auto camera = camfile::EncodeCombined(
        {camfile::EncodeSetRows(camfile::SampleStageRows()), camfile::EncodeLines(camfile::SampleStageLines())});
    ok = ok && camfile::WriteBytes(gd / camfile::CombinedFileName(45), prstool::Compress(camera));
    std::vector<SolidPackPicture> arena;
    for (int i = 1; i <= 32; ++i) {
        char name[24];
        std::snprintf(name, sizeof name, "dz_dn_ryuusa_%04d", i);
        arena.push_back({name, 0xFFC8A060u + static_cast<std::uint32_t>(i)});
    }
    for (int i = 1; i <= 5; ++i) arena.push_back({"kd_dn_hosi" + std::to_string(i), 0xFF101838u});
    arena.push_back({"kd_dn_tuki1", 0xFFF0F0D0u});
    ok = ok && SolidPackWrite(gd, "objtex_stg45", 0x6C00, arena, 1);
    ok = ok && stagefile::Write(gd / "ADX" / "btl_dn.adx", Stage12Tune(220.0));
    if (!ok) std::fprintf(stderr, "mksample: cannot write stage 45's files\n");
    return ok;
}

} // namespace mksample
