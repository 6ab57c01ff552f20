/*
 * Gathers the sample stage's ring rows in one list, passes that list to AppendObjectRows, then
 * writes it as a single set pair whose second list stays empty.
 */
#include "tools/mksample/RingSetFiles.h"

#include "tools/mksample/ObjectSetFiles.h"

#include "tools/setfile/SetFileBuild.h"

#include <cstdio>

namespace mksample {

namespace {

// Row 0 of the sample stage's object list is "RING".
setfile::Row RingRow(float x, float y, float z, float followGround, std::int16_t rotX = 0) {
    setfile::Row r;
    r.id = 0;
    r.rotX = rotX;
    r.pos[0] = x;
    r.pos[1] = y;
    r.pos[2] = z;
    r.param[0] = followGround;
    return r;
}

} // namespace

bool BuildRingSetFiles(const std::filesystem::path& gd) {
    std::vector<setfile::Row> rows;
    // The line's x values are -160, -145, -130 and -115.
    for (int i = 0; i < 4; ++i) rows.push_back(RingRow(-160.0f + 15.0f * i, 6.0f, -120.0f, -1.0f));
    rows.push_back(RingRow(-90.0f, 6.0f, -120.0f, 0.0f, 1));
    rows.push_back(RingRow(0.0f, 36.0f, -300.0f, -1.0f));  // on the moving platform
    // Has to run before WritePair, so that rows added here land in the same pair as the rings.
    AppendObjectRows(rows);
    if (!setfile::WritePair(gd, "set0002", "", rows, {})) {
        std::fprintf(stderr, "mksample: cannot write the sample stage's ring set files\n");
        return false;
    }
    return true;
}

} // namespace mksample
