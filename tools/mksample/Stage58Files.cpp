// Stage 58's files below gd_PC/: the placement pair "set0058" (rings and two
// lasers), its light and fog files, a camera file, the hint texts and the
// battle track "btl_bo.adx". The objects' pictures and the bank are stage 11's.
#include "tools/mksample/Stage58Files.h"

#include "tools/camera/CameraFileBuilder.h"
#include "tools/mksample/StageFileBytes.h"
#include "tools/prs/PrsCompress.h"
#include "tools/setfile/SetFileBuild.h"

#include <cstdio>
#include <vector>

namespace mksample {

std::string Stage12Tune(double base);

bool BuildStage58Files(const std::filesystem::path& gd) {
    using namespace stage58;
    std::vector<setfile::Row> rows;
    const auto row = [](std::uint16_t id, float x, float y, float z) {
        setfile::Row r;
        r.id = id;
        r.pos[0] = x;
        r.pos[1] = y;
        r.pos[2] = z;
        return r;
    };
    for (int i = 0; i < 6; ++i) rows.push_back(row(0, -50.0f + 20.0f * static_cast<float>(i), 10.0f, 100.0f));
    setfile::Row lazer = row(RowLazer, LazerX, LazerY, LazerZ);
    lazer.param[0] = LazerScaleX;
    lazer.param[1] = LazerSweep;
    lazer.param[2] = LazerRate;
    rows.push_back(lazer);
    setfile::Row still = row(RowLazer, StillLazerX, LazerY, StillLazerZ);
    still.param[0] = LazerScaleX;
    rows.push_back(still);
    // A dark facility: faint lights, the lamps and the blasts do the rest.
    std::string light;
    for (int n = 0; n < 12; ++n)
        for (float f : {0.3f, -1.0f, 0.2f, 0.15f, 0.1f, 0.8f, 0.85f, 0.9f}) stagefile::PutBeFloat(light, f);
    std::string fog;
    stagefile::PutBe32(fog, 0x00030002u);
    fog += std::string("\x06\x06\x08", 3);
    fog += '\0';
    stagefile::PutBeFloat(fog, 3000.0f);
    stagefile::PutBeFloat(fog, 800.0f);
    for (int i = 0; i < 128; ++i) stagefile::PutBe32(fog, 0);
    const auto camera = camfile::EncodeCombined(
        {camfile::EncodeSetRows(camfile::SampleStageRows()), camfile::EncodeLines(camfile::SampleStageLines())});
    bool ok = setfile::WritePair(gd, "set0058", "", rows, {}) && stagefile::Write(gd / "stg58_light.bin", light) &&
              stagefile::Write(gd / "stg58_fog.bin", fog) &&
              camfile::WriteBytes(gd / camfile::CombinedFileName(58), prstool::Compress(camera));
    const std::string robot = stagefile::Packed(stagefile::MessageRun({"MIND THE LASERS"}));
    const std::string boxes = stagefile::Packed(stagefile::MessageRun({"BLASTS LIGHT THE DARK"}));
    for (const char* folder : {"Message", "MessageK"})
        ok = ok && stagefile::Write(gd / folder / "mh0058e.prs", robot) &&
             stagefile::Write(gd / folder / "bh0058e.prs", boxes);
    ok = ok && stagefile::Write(gd / "ADX" / "btl_bo.adx", Stage12Tune(185.0));
    if (!ok) std::fprintf(stderr, "mksample: cannot write stage 58's files\n");
    return ok;
}

} // namespace mksample
