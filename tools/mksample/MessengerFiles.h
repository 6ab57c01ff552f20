#pragma once
#include <filesystem>

namespace mksample {

// The sample stage's reading corner ("set0002_msg"): a hint box just ahead of
// the runner's start on the floor, showing hint text 2 of "bh0003", and a
// guide messenger on a lane beside it, speaking stage text 2 of "mh0003".
bool BuildMessengerFiles(const std::filesystem::path& gd);

// The rows of the reading corner's object list.
enum MessengerRow : int {
    MessengerHintBox = 0,
    MessengerRobot = 1,
    MessengerFlyer = 2,
};

// The hint box stands 30 ahead of the runner's start (-180, 0, -120), facing
// it; scale x -2.7 reads hint text 2.
inline constexpr float MessengerHintBoxAt[3] = {-150.0f, 0.0f, -120.0f};
inline constexpr float MessengerHintBoxScaleX = -2.7f;
inline constexpr int MessengerHintBoxFacing = 0xC000;
// The messenger stands on the lane z = -90, 30 ahead of where a runner put at
// x -180 starts; scale x 2.7 speaks stage text 2.
inline constexpr float MessengerRobotAt[3] = {-150.0f, 0.0f, -90.0f};
inline constexpr float MessengerRobotScaleX = 2.7f;
// A second messenger, listed under its other name "MSGER_F", out of the way
// on the far side of the start; scale x 1 speaks stage text 1.
inline constexpr float MessengerFlyerAt[3] = {-150.0f, 0.0f, -180.0f};

} // namespace mksample
