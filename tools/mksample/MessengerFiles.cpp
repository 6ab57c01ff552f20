/*
 * Writes the object rows of "set0002_msg", then the textures the hint box needs. The rows take
 * their ids, positions and scales from the constants in MessengerFiles.h and go out in one write;
 * the first write that fails ends the build with false, and files written before it stay.
 */
#include "tools/mksample/MessengerFiles.h"

#include "tools/mksample/GemSetFiles.h"

#include "tools/setfile/SetFileBuild.h"

#include <cstdint>
#include <cstdio>
#include <vector>

namespace mksample {

bool BuildMessengerFiles(const std::filesystem::path& gd) {
    std::vector<setfile::Row> rows;
    setfile::Row box;
    box.id = MessengerHintBox;
    // 0xC000 is 49152, too large for a signed 16-bit value, so the cast keeps the bits and gives
    // -16384.
    box.rotY = static_cast<std::int16_t>(MessengerHintBoxFacing);
    for (int i = 0; i < 3; ++i) box.pos[i] = MessengerHintBoxAt[i];
    box.param[0] = MessengerHintBoxScaleX;
    rows.push_back(box);
    setfile::Row robot;
    robot.id = MessengerRobot;
    for (int i = 0; i < 3; ++i) robot.pos[i] = MessengerRobotAt[i];
    robot.param[0] = MessengerRobotScaleX;
    rows.push_back(robot);
    setfile::Row flyer;
    flyer.id = MessengerFlyer;
    for (int i = 0; i < 3; ++i) flyer.pos[i] = MessengerFlyerAt[i];
    flyer.param[0] = 1.0f;
    rows.push_back(flyer);
    if (!setfile::WritePair(gd, "set0002_msg", "", rows, {})) {
        std::fprintf(stderr, "mksample: cannot write the sample stage's reading corner\n");
        return false;
    }
    // The hint box's textures: wood, metal and the panel.
    const struct {
        const char* name;
        std::uint32_t argb;
    } textures[] = {{"sikake_02_128", 0xFF806040u}, {"sikake_03_64", 0xFF604830u}, {"sikake_04_64", 0xFFA0A0B0u},
                    {"sikake_11_64", 0xFF303030u},  {"sikake_12_64", 0xFFFFFFFFu}};
    // Goes up by one per texture, 0x6E60 to 0x6E64, so no two share an index.
    std::uint32_t index = 0x6E60;
    for (const auto& t : textures)
        if (!GemTextureWrite(gd, t.name, index++, t.argb)) return false;
    return true;
}

} // namespace mksample
