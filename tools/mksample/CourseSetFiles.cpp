/*
 * Extends the sample stage's placement file with a short course and writes one small texture per
 * item picture. The existing rows of set0002_s.bin are decoded first, seven objects are appended
 * along x 40, and the pair is written back, so that file must exist beforehand. The textures
 * follow only once the placement write succeeded.
 */
#include "tools/mksample/CourseSetFiles.h"

#include "tools/common/ToolFiles.h"
#include "tools/setfile/SetFileBuild.h"
#include "tools/texture/TexBuild.h"

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace mksample {

namespace {

setfile::Row CourseObject(int row, float x, float y, float z, float sx = 0, float sy = 0, float sz = 0,
                          std::int16_t rotX = 0, std::int16_t rotY = 0) {
    setfile::Row r;
    r.id = static_cast<std::uint16_t>(row);
    r.rotX = rotX;
    r.rotY = rotY;
    r.pos[0] = x, r.pos[1] = y, r.pos[2] = z;
    r.param[0] = sx, r.param[1] = sy, r.param[2] = sz;
    return r;
}

// A file that cannot be opened reads as zero bytes, so the result is then whatever Decode returns
// for empty input.
bool CourseReadRows(const std::filesystem::path& file, std::vector<setfile::Row>* rows) {
    std::ifstream in(file, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return setfile::Decode(bytes, rows);
}

// One icon colour per item picture (the extra-life pictures share one shade per character).
struct CourseIcon {
    const char* name;
    std::uint32_t argb;
};
const CourseIcon CourseIcons[] = {
    {"itemp_10ring", 0xFFFFD020u}, {"itemp_20ring", 0xFFFFB000u},     {"itemp_5ring", 0xFFFFF080u},
    {"itemp_barrier", 0xFF40A0FFu}, {"itemp_bomb", 0xFF303030u},      {"itemp_life", 0xFFFF4060u},
    {"itemp_magnet", 0xFFC040FFu},  {"itemp_randomring", 0xFFFFFFFFu}, {"itemp_speed", 0xFF40FF40u},
    {"itemp_super", 0xFFFFFF00u},   {"itemp_1up", 0xFF2040FFu},       {"itemp_1up2", 0xFFFF8020u},
    {"itemp_1up3", 0xFFFF2020u},    {"itemp_1up4", 0xFF20C0C0u},      {"itemp_1up5", 0xFF8020FFu},
    {"itemp_1up6", 0xFF808080u},
};

std::string CourseIconGvrt(std::uint32_t argb) {
    // A ring of the colour on a clear ground, so that the icon reads as a picture.
    std::vector<std::uint16_t> texels(16 * 16);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            // Doubled coordinates put the centre between texels 7 and 8 without fractions. In row
            // 7, x 0 gives d 226 and stays clear, x 1 to 3 give 170 to 82 and are coloured, x 4
            // gives 50 and is clear again.
            const int dx = 2 * x - 15, dy = 2 * y - 15, d = dx * dx + dy * dy;
            texels[y * 16 + x] = texbuild::Rgb5a3FromArgb(d < 225 && d > 64 ? argb : 0x00000000u);
        }
    return texbuild::GvrtChunk(0, 5, 16, 16, texbuild::Rgb5a3Tiles(texels, 16, 16));
}

} // namespace

bool BuildCourseFiles(const std::filesystem::path& gd) {
    std::vector<setfile::Row> rows;
    if (!CourseReadRows(gd / "set0002_s.bin", &rows)) {
        std::fprintf(stderr, "mksample: the sample stage's set file is missing for its course\n");
        return false;
    }
    // Half of a 65536-unit turn; as a signed 16-bit value it wraps to -32768, the same angle.
    const std::int16_t towardPlusZ = static_cast<std::int16_t>(0x8000);
    rows.push_back(CourseObject(CourseRingLine, 40, 6, -110, 0, 0, 5, 0, towardPlusZ));
    // 0x038E is 910 units, about 5 degrees of rotX.
    rows.push_back(CourseObject(CourseSpring, 40, 0, 8, 0, 0.0f, 0, static_cast<std::int16_t>(0x038E)));
    rows.push_back(CourseObject(CourseItemBox, 40, 20, 40, 3.0f));
    rows.push_back(CourseObject(CourseDashPanel, 40, 0, 95, 10.0f, 20.0f));
    rows.push_back(CourseObject(CourseSavePoint, 40, 0, 130));
    rows.push_back(CourseObject(CourseRingLine, 40, 6, 145, 0, 0, 3, 0, towardPlusZ));
    rows.push_back(CourseObject(CourseGoalRing, 40, 0, 185));
    if (!setfile::WritePair(gd, "set0002", "", rows, {})) {
        std::fprintf(stderr, "mksample: cannot write the sample stage's course\n");
        return false;
    }
    // Indices follow table order, 0x5300 to 0x530F for the 16 icons, so inserting an entry midway
    // shifts those after it.
    std::uint32_t index = 0x5300;
    for (const CourseIcon& icon : CourseIcons) {
        const std::string bytes = texbuild::TextureImage(index++, CourseIconGvrt(icon.argb));
        std::string error;
        if (!toolfiles::WriteWhole(gd / (std::string(icon.name) + ".GVR"), bytes.data(), bytes.size(), &error)) {
            std::fprintf(stderr, "mksample: %s\n", error.c_str());
            return false;
        }
    }
    return true;
}

} // namespace mksample
