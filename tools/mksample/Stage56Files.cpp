// Stage 56's files below gd_PC/: the placement pair "set0056" and its
// two-player variant "set0056_2p" on stage 29's object list (rings round the
// arena and item boxes, a second ring for player 2's side in two-player play),
// stage 29's light file the stage names, and a camera file. The land, fog,
// texts, sky archive and music are stage 29's.
#include "tools/camera/CameraFileBuilder.h"
#include "tools/mksample/StageFileBytes.h"
#include "tools/prs/PrsCompress.h"
#include "tools/setfile/SetFileBuild.h"

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

namespace mksample {

namespace {

// Rows of stage 29's list.
constexpr std::uint16_t OrbitRing = 0, OrbitItemBox = 11;

setfile::Row OrbitRow(std::uint16_t id, float x, float y, float z) {
    setfile::Row r;
    r.id = id;
    r.pos[0] = x;
    r.pos[1] = y;
    r.pos[2] = z;
    return r;
}

std::vector<setfile::Row> Stage56Rows(bool twoPlayer) {
    std::vector<setfile::Row> rows;
    const double radius[2] = {100.0, 50.0};
    for (int ring = 0; ring < (twoPlayer ? 2 : 1); ++ring)
        for (int i = 0; i < 8; ++i) {
            const double a = 2.0 * M_PI * i / 8.0;
            rows.push_back(OrbitRow(OrbitRing, 15.0f + static_cast<float>(radius[ring] * std::sin(a)), -40.0f,
                                    -20.0f + static_cast<float>(radius[ring] * std::cos(a))));
        }
    rows.push_back(OrbitRow(OrbitItemBox, 75.0f, -50.0f, -20.0f));
    rows.push_back(OrbitRow(OrbitItemBox, -45.0f, -50.0f, -20.0f));
    return rows;
}

} // namespace

bool BuildStage56Files(const std::filesystem::path& gd) {
    bool ok = setfile::WritePair(gd, "set0056", "", Stage56Rows(false), {}) &&
              setfile::WritePair(gd, "set0056", "_2p", Stage56Rows(true), {});
    std::string light;
    for (int n = 0; n < 12; ++n) {
        const float row[8] = {0.3f, 0.1f, 1.0f, 1.0f, 0.45f, 0.9f, 0.95f, 1.0f};
        for (float f : row) stagefile::PutBeFloat(light, f);
    }
    ok = ok && stagefile::Write(gd / "stg29_light.bin", light);
    const auto camera = camfile::EncodeCombined({camfile::EncodeSetRows({}), camfile::EncodeLines({})});
    return ok && camfile::WriteBytes(gd / camfile::CombinedFileName(56), prstool::Compress(camera));
}

} // namespace mksample
