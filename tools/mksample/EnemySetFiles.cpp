// The sample stage's enemies (set0002_enm_s.bin / set0002_enm_u.bin below
// gd_PC/): three of the test kind on the drops lanes of the sample land, two of
// hunt group 7 and one without a group. Row 0 of the enemy tests' object list
// is the test kind; its first parameter is its walking speed along its facing.
#include "tools/setfile/SetFileBuild.h"

#include <cstdio>
#include <filesystem>

namespace mksample {

namespace {

setfile::Row EnemyRow(float x, float y, float z, std::int16_t group, float speed) {
    setfile::Row r;
    r.id = 0;
    r.rotY = group;  // rotation Y 0 (facing +x), the group in its low byte
    r.pos[0] = x;
    r.pos[1] = y;
    r.pos[2] = z;
    r.param[0] = speed;
    return r;
}

} // namespace

bool BuildEnemySetFiles(const std::filesystem::path& gd) {
    const std::vector<setfile::Row> rows = {
        EnemyRow(420.0f, 20.0f, 320.0f, 7, 0.5f),   // walks toward the drop at x 450
        EnemyRow(372.0f, 20.0f, 345.0f, 7, 0.0f),   // waits for the lead
        EnemyRow(360.0f, 20.0f, 410.0f, 0xFF, 0.0f),
    };
    if (!setfile::WritePair(gd, "set0002_enm", "", rows, {})) {
        std::fprintf(stderr, "mksample: cannot write the sample stage's enemy set files\n");
        return false;
    }
    return true;
}

} // namespace mksample
