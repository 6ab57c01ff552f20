// Stage 05's files below gd_PC/: the placement pair "set0005_s.bin" /
// "set0005_u.bin" (the start's surroundings: three hunt pieces, a train on the
// 27-point loop, the turntable with switches 1 to 3, statues, walls, props,
// scenery and a few enemies), the light and fog files, the hunt's hint file
// "eh0005" and the guide-robot texts "mh0005", a camera file and the texture
// archives the stage loads. (The hint-box texts "bh0005" are the sample tree's
// broken message fixture: the stage runs on without them.)
#include "tools/camera/CameraFileBuilder.h"
#include "tools/mksample/SolidPack.h"
#include "tools/mksample/Stage05Layout.h"
#include "tools/mksample/StageFileBytes.h"
#include "tools/prs/PrsCompress.h"
#include "tools/setfile/SetFileBuild.h"

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace mksample {

namespace {

setfile::Row Stg05Row(const stage05layout::Placement& p) {
    setfile::Row r;
    r.id = p.row;
    r.rotX = p.rot[0];
    r.rotY = p.rot[1];
    r.rotZ = p.rot[2];
    for (int i = 0; i < 3; ++i) {
        r.pos[i] = p.pos[i];
        r.param[i] = p.param[i];
    }
    return r;
}

std::string Stg05Text(const std::vector<std::string>& texts) { return stagefile::Packed(stagefile::MessageRun(texts)); }

} // namespace

bool BuildStage05Files(const std::filesystem::path& gd) {
    std::vector<setfile::Row> rows;
    for (const stage05layout::Placement& p : stage05layout::Placements) rows.push_back(Stg05Row(p));
    if (!setfile::WritePair(gd, "set0005", "", rows, {})) {
        std::fprintf(stderr, "mksample: cannot write stage 05's set files\n");
        return false;
    }
    // A cool night light from the front.
    std::string light;
    for (int n = 0; n < 12; ++n)
        for (float f : {0.3f, -0.6f, 0.4f, 0.8f, 0.3f, 0.7f, 0.75f, 0.9f}) stagefile::PutBeFloat(light, f);
    // Linear fog from 800 to 2600, dark blue.
    std::string fog;
    stagefile::PutBe32(fog, 0x00030002u);
    fog += std::string("\x10\x18\x38\x00", 4);
    stagefile::PutBeFloat(fog, 2600.0f);
    stagefile::PutBeFloat(fog, 800.0f);
    for (int i = 0; i < 128; ++i) stagefile::PutBe32(fog, 0);
    bool ok = stagefile::Write(gd / "stg05_light.bin", light) && stagefile::Write(gd / "stg05_fog.bin", fog);
    std::vector<std::string> hints;
    for (int place = 0; place < 5; ++place)
        for (int level = 1; level <= 3; ++level)
            hints.push_back("GRAVICK HINT " + std::to_string(level) + " OF PLACE " + std::to_string(place));
    const std::string hintFile = Stg05Text(hints);
    const std::string robot = Stg05Text({"THE TRAINS RUN AT NIGHT", "STRIKE THE STATUES", "MIND THE PIT"});
    for (const char* folder : {"Message", "MessageK"}) {
        for (const char* letter : {"e", "j"}) ok = ok && stagefile::Write(gd / folder / (std::string("eh0005") + letter + ".prs"), hintFile);
        ok = ok && stagefile::Write(gd / folder / "mh0005e.prs", robot);
    }
    const auto camera = camfile::EncodeCombined(
        {camfile::EncodeSetRows(camfile::SampleStageRows()), camfile::EncodeLines(camfile::SampleStageLines())});
    ok = ok && camfile::WriteBytes(gd / camfile::CombinedFileName(5), prstool::Compress(camera));
    ok = ok &&
         SolidPackWrite(gd, "objtex_stg05", 0x7E60,
                        {{"gk_wall", 0xFF505060u}, {"gk_train", 0xFF80C0E0u}, {"gk_statue", 0xFF909088u},
                         {"gk_wood", 0xFF806040u}, {"gk_stone", 0xFF808080u}},
                        1) &&
         SolidPackWrite(gd, "bgtex05", 0x7E70,
                        {{"gk_sky0", 0xFF101838u}, {"gk_sky1", 0xFF182040u}, {"gk_cloud0", 0xFF606880u},
                         {"gk_cloud1", 0xFF8088A0u}},
                        1);
    if (!ok) std::fprintf(stderr, "mksample: cannot write stage 05's files\n");
    return ok;
}

} // namespace mksample
