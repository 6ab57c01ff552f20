// The ghost boss's arena files below gd_PC/: the placement pair
// "set_b_Gloomsby_s.bin" / "set_b_Gloomsby_u.bin" (a ring of rings round the
// column, two ceiling doors and a floor hatch that follow the hourglass) and
// the guide robot's hints "mh0063".
#include "tools/mksample/StageFileBytes.h"
#include "tools/setfile/SetFileBuild.h"

#include <cmath>
#include <cstdio>
#include <vector>

namespace mksample {
namespace {

using namespace stagefile;

constexpr std::uint16_t GbRing = 6, GbDoor = 45;

setfile::Row GbRow(std::uint16_t id, float x, float y, float z, std::int16_t rx = 0, std::int16_t ry = 0) {
    setfile::Row r;
    r.id = id;
    r.rotX = rx;
    r.rotY = ry;
    r.rotZ = 0; // the hourglass id the doors follow
    r.pos[0] = x;
    r.pos[1] = y;
    r.pos[2] = z;
    return r;
}

std::vector<setfile::Row> GbPlacement() {
    std::vector<setfile::Row> rows;
    for (int i = 0; i < 12; ++i) {
        const float a = 6.2831853f * static_cast<float>(i) / 12.0f;
        rows.push_back(GbRow(GbRing, 200.0f + 165.0f * std::sin(a), -30.0f, 165.0f * std::cos(a)));
    }
    rows.push_back(GbRow(GbDoor, 200.0f, 40.0f, 255.0f));
    rows.push_back(GbRow(GbDoor, 200.0f, 40.0f, -255.0f, 0, static_cast<std::int16_t>(0x8000)));
    rows.push_back(GbRow(GbDoor, 440.0f, -40.0f, 0.0f, 0x4000, 0x4000));
    return rows;
}

} // namespace

bool BuildBossGloomsbyFiles(const std::filesystem::path& gd) {
    if (!setfile::WritePair(gd, "set_b_Gloomsby", "", GbPlacement(), {})) {
        std::fprintf(stderr, "mksample: cannot write the ghost boss's set files\n");
        return false;
    }
    const std::string hints = Packed(MessageRun({"BEAT THE LITTLE GHOST TO STOP THE SAND", "DIG OUT ITS SHADOW",
                                                 "STRIKE IT WHILE IT FLEES"}));
    bool ok = true;
    for (const char* folder : {"Message", "MessageK"}) ok = ok && Write(gd / folder / "mh0063e.prs", hints);
    if (!ok) std::fprintf(stderr, "mksample: cannot write the ghost boss's hints\n");
    return ok;
}

} // namespace mksample
