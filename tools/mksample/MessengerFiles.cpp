#include "tools/mksample/MessengerFiles.h"

#include "tools/setfile/SetFileBuild.h"

#include <cstdint>
#include <cstdio>
#include <vector>

namespace mksample {

bool BuildMessengerFiles(const std::filesystem::path& gd) {
    std::vector<setfile::Row> rows;
    setfile::Row box;
    box.id = MessengerHintBox;
    box.rotY = static_cast<std::int16_t>(MessengerHintBoxFacing);
    for (int i = 0; i < 3; ++i) box.pos[i] = MessengerHintBoxAt[i];
    box.param[0] = MessengerHintBoxScaleX;
    rows.push_back(box);
    setfile::Row robot;
    robot.id = MessengerRobot;
    for (int i = 0; i < 3; ++i) robot.pos[i] = MessengerRobotAt[i];
    robot.param[0] = MessengerRobotScaleX;
    rows.push_back(robot);
    if (!setfile::WritePair(gd, "set0003_msg", "", rows, {})) {
        std::fprintf(stderr, "mksample: cannot write the sample stage's reading corner\n");
        return false;
    }
    return true;
}

} // namespace mksample
