// Stage 15's files below gd_PC/: the placement pair "set0015_s.bin" /
// "set0015_u.bin" (rings on the plates and the causeway, item boxes), its
// light and fog files, its guide and hint-box texts, a camera file and its
// archive "objtex_stg15p". The objects, bank and sea pictures are stage 12's.
#include "tools/camera/CameraFileBuilder.h"
#include "tools/mksample/SolidPack.h"
#include "tools/mksample/StageFileBytes.h"
#include "tools/prs/PrsCompress.h"
#include "tools/setfile/SetFileBuild.h"

#include <string>
#include <vector>

namespace mksample {

namespace {

constexpr std::uint16_t Ar15RowRing = 0, Ar15RowItemBox = 10;

setfile::Row Ar15Row(std::uint16_t id, float x, float y, float z) {
    setfile::Row r;
    r.id = id;
    r.pos[0] = x;
    r.pos[1] = y;
    r.pos[2] = z;
    return r;
}

} // namespace

bool BuildStage15Files(const std::filesystem::path& gd) {
    std::vector<setfile::Row> rows;
    for (int i = 0; i < 10; ++i) rows.push_back(Ar15Row(Ar15RowRing, -90.0f + 20.0f * static_cast<float>(i), 10.0f, -80.0f));
    rows.push_back(Ar15Row(Ar15RowItemBox, 100.0f, 0.0f, 100.0f));
    rows.push_back(Ar15Row(Ar15RowItemBox, -100.0f, 0.0f, 100.0f));
    bool ok = setfile::WritePair(gd, "set0015", "", rows, {}) &&
              stagefile::Write(gd / "stg15_light.bin", stagefile::LightFile(0.45f)) &&
              stagefile::Write(gd / "stg15_fog.bin", stagefile::LinearFog(0x90A8C0u, 800.0f, 6000.0f));
    const std::string guide = stagefile::Packed(stagefile::MessageRun({"THE ARENA ON THE YARD", "BREAK THE OTHER WALKER"}));
    const std::string boxes = stagefile::Packed(stagefile::MessageRun({"KEEP CLEAR OF THE SEA"}));
    for (const char* folder : {"Message", "MessageK"})
        for (const char letter : {'j', 'e', 'f', 's', 'g', 'i'}) {
            const std::string tail = std::string(1, letter) + ".prs";
            ok = ok && stagefile::Write(gd / folder / ("mh0015" + tail), guide) &&
                 stagefile::Write(gd / folder / ("bh0015" + tail), boxes);
        }
    const auto camera = camfile::EncodeCombined(
        {camfile::EncodeSetRows(camfile::SampleStageRows()), camfile::EncodeLines(camfile::SampleStageLines())});
    return ok && camfile::WriteBytes(gd / camfile::CombinedFileName(15), prstool::Compress(camera)) &&
           SolidPackWrite(gd, "objtex_stg15p", 0x7C40, {{"ar15_flag", 0xFFC04040u}}, 1);
}

} // namespace mksample
