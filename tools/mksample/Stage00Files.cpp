// Stage 00's files below gd_PC/: the placement pair "set0000_s.bin" /
// "set0000_u.bin" on the test ground (rings, springs, item boxes, a weight,
// a dash panel, a few enemies and a gravity cylinder), the light file, a
// camera file and the bank "b04_test".
#include "tools/camera/CameraFileBuilder.h"
#include "tools/common/ToolFiles.h"
#include "tools/cuesheet/CueSheetBuild.h"
#include "tools/mksample/StageFileBytes.h"
#include "tools/prs/PrsCompress.h"
#include "tools/setfile/SetFileBuild.h"

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace mksample {

namespace {

// Rows of stage 00's object list.
enum : std::uint16_t {
    St00SampleM = 1, St00Ring = 6, St00SpringA = 9, St00Kasoku = 12, St00ItemBox = 15, St00Yolm = 33, St00Gold = 47,
    St00GCyl = 57,
};

setfile::Row St00Row(std::uint16_t id, float x, float y, float z, float p0 = 0, float p1 = 0, float p2 = 0) {
    setfile::Row r;
    r.id = id;
    r.pos[0] = x;
    r.pos[1] = y;
    r.pos[2] = z;
    r.param[0] = p0;
    r.param[1] = p1;
    r.param[2] = p2;
    return r;
}

std::vector<setfile::Row> Stage00SampleRows() {
    std::vector<setfile::Row> rows;
    for (int i = 0; i < 5; ++i) rows.push_back(St00Row(St00Ring, 0.0f, 12.0f, 100.0f + 40.0f * static_cast<float>(i)));
    rows.push_back(St00Row(St00SpringA, 150.0f, 0.0f, 200.0f));
    rows.push_back(St00Row(St00Kasoku, -150.0f, 0.0f, 200.0f));
    rows.push_back(St00Row(St00ItemBox, 100.0f, 0.0f, 400.0f));
    rows.push_back(St00Row(St00SampleM, -100.0f, 0.0f, 400.0f));
    rows.push_back(St00Row(St00Yolm, 300.0f, 0.0f, 600.0f));
    rows.push_back(St00Row(St00Gold, -300.0f, 0.0f, 600.0f));
    rows.push_back(St00Row(St00GCyl, 0.0f, 0.0f, 900.0f, 100.0f, 200.0f));
    return rows;
}

} // namespace

bool BuildStage00Files(const std::filesystem::path& gd) {
    bool ok = setfile::WritePair(gd, "set0000", "", Stage00SampleRows(), {});
    std::string light;
    for (int n = 0; n < 12; ++n)
        for (float f : {0.3f, -1.0f, 0.2f, 1.0f, 0.5f, 1.0f, 1.0f, 1.0f}) stagefile::PutBeFloat(light, f);
    ok = ok && stagefile::Write(gd / "stg00_light.bin", light);
    const auto camera = camfile::EncodeCombined(
        {camfile::EncodeSetRows(camfile::SampleStageRows()), camfile::EncodeLines(camfile::SampleStageLines())});
    ok = ok && camfile::WriteBytes(gd / camfile::CombinedFileName(0), prstool::Compress(camera));
    // The bank: sheet 5 sounds 0-10 and 51-53, sheet 6 sound 0.
    std::vector<cuesheet::CueSource> five, six;
    for (std::uint16_t n : {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 51, 52, 53})
        five.push_back({n, false, cuesheet::ToneAdx(240.0 + 15.0 * n, 0.3, 12000, 22050, false)});
    six.push_back({0, false, cuesheet::ToneAdx(600.0, 0.3, 12000, 22050, false)});
    std::string error;
    ok = ok && toolfiles::WriteWhole(gd / "MLT" / "b04_test" / "05.csb", cuesheet::BuildCueSheet(five), &error) &&
         toolfiles::WriteWhole(gd / "MLT" / "b04_test" / "06.csb", cuesheet::BuildCueSheet(six), &error);
    if (!ok) std::fprintf(stderr, "mksample: cannot write stage 00's files %s\n", error.c_str());
    return ok;
}

} // namespace mksample
