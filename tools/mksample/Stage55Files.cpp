// Stage 55's files below gd_PC/: the placement pair "set0055_s.bin" /
// "set0055_u.bin" (dynamite on the arena floor with a yolm behind the first
// stick, a few rings and an item box),
// the light and fog files, the guide and hint-box texts, a camera file, the
// sky's fourteen frames "bgtex55" and the stage's object textures.
#include "tools/mksample/Stage55Files.h"

#include "tools/camera/CameraFileBuilder.h"
#include "tools/mksample/SolidPack.h"
#include "tools/mksample/StageFileBytes.h"
#include "tools/setfile/SetFileBuild.h"

#include <cstdio>
#include <string>
#include <vector>

namespace mksample {

namespace {

using namespace stagefile;
using namespace stage55;

setfile::Row Stg55Row(std::uint16_t id, float x, float y, float z) {
    setfile::Row r;
    r.id = id;
    r.pos[0] = x;
    r.pos[1] = y;
    r.pos[2] = z;
    return r;
}

std::vector<setfile::Row> Stg55Placement() {
    std::vector<setfile::Row> rows;
    for (const auto& at : DynamiteAt) rows.push_back(Stg55Row(stage55::RowDynamite, at[0], at[1], at[2]));
    for (int i = 0; i < 4; ++i) rows.push_back(Stg55Row(stage55::RowRing, -40.0f + 20.0f * i, 10.0f, -200.0f));
    rows.push_back(Stg55Row(stage55::RowItemBox, 200.0f, 0.0f, 200.0f));
    rows.push_back(Stg55Row(stage55::RowYolm, YolmAt[0], YolmAt[1], YolmAt[2]));
    return rows;
}

// A linear fog record from near to far in one colour (0x00RRGGBB).
std::string Stg55Fog(std::uint32_t rgb, float nearZ, float farZ) {
    std::string fog;
    PutBe32(fog, 0x00030002u);
    PutBe32(fog, rgb << 8);
    PutBeFloat(fog, farZ);
    PutBeFloat(fog, nearZ);
    for (int i = 0; i < 128; ++i) PutBe32(fog, 0);
    return fog;
}

std::vector<SolidPackPicture> Stg55SkyPictures() {
    std::vector<SolidPackPicture> pictures;
    // Frame 0 is the still sky; the animation shows frames 1 to 13.
    for (int i = 0; i <= 13; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "df_sky%02d", i);
        // The night sky, a little brighter frame by frame.
        const std::uint32_t v = 0x10u + 4u * static_cast<std::uint32_t>(i);
        pictures.push_back({name, 0xFF000000u | (v / 2) << 16 | (v / 2) << 8 | v});
    }
    return pictures;
}

} // namespace

bool BuildStage55Files(const std::filesystem::path& gd) {
    if (!setfile::WritePair(gd, "set0055", "", Stg55Placement(), {})) {
        std::fprintf(stderr, "mksample: cannot write stage 55's set files\n");
        return false;
    }
    // A dim, bluish arena: the lamps and the light bombs do the rest.
    std::string light;
    for (int n = 0; n < 12; ++n)
        for (float f : {0.3f, -1.0f, 0.2f, 0.7f, 0.5f, 0.7f, 0.7f, 0.9f}) PutBeFloat(light, f);
    bool ok = Write(gd / "stg55_light.bin", light) && Write(gd / "stg55_fog.bin", Stg55Fog(0x182038u, 800.0f, 6000.0f));
    const std::string guide = Packed(MessageRun({"THE LIGHTS ARE OUT", "BLAST THE DARK AWAY"}));
    const std::string boxes = Packed(MessageRun({"A BLAST LEAVES ITS LIGHT"}));
    for (const char* folder : {"Message", "MessageK"})
        ok = ok && Write(gd / folder / "mh0055e.prs", guide) && Write(gd / folder / "bh0055e.prs", boxes);
    const auto camera = camfile::EncodeCombined(
        {camfile::EncodeSetRows(camfile::SampleStageRows()), camfile::EncodeLines(camfile::SampleStageLines())});
    ok = ok && camfile::WriteBytes(gd / camfile::CombinedFileName(55), prstool::Compress(camera));
    ok = ok && SolidPackWrite(gd, "bgtex55", 0x7BA0, Stg55SkyPictures(), 1) &&
         SolidPackWrite(gd, "objtex_stg55", 0x7BB0, {{"df_obj01", 0xFF606070u}, {"df_obj02", 0xFF807060u}}, 1);
    if (!ok) std::fprintf(stderr, "mksample: cannot write stage 55's files\n");
    return ok;
}

} // namespace mksample
