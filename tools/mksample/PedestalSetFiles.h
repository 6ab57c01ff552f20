#pragma once
// The sample stage's flute pedestal corner (set file "set0002_ped"), on the
// test land's floor west of the course: a pedestal of link 1 (placed with
// rotation x 9, whose low three bits are the link) with a door, a ring line
// and a platform on its link, a warp hole, a linked item box and spring, a sunglasses item box and spring, and a ring circle
// waiting for switch 5. The runner comes up the lane x = -60 toward +z.
#include <filesystem>

namespace mksample {

bool BuildPedestalSetFile(const std::filesystem::path& gd);

// The rows of the stage's pedestal object list.
enum PedestalRow : int {
    PedRowPedestal = 0,     // "GRBDAI"
    PedRowDoor = 1,         // "GDDOOR"
    PedRowHatch = 2,        // "DOORT"
    PedRowRingLine = 3,     // "GDDRNGL"
    PedRowRingCircle = 4,   // "GDDRNGC"
    PedRowSwRingLine = 5,   // "SWDRNGL"
    PedRowSwRingCircle = 6, // "SWDRNGC"
    PedRowPlatform = 7,     // "GDASIBA"
    PedRowItemBox = 8,      // "GDITEMBOX"
    PedRowSpring = 9,       // "GDSPRING"
    PedRowSpringB = 10,     // "GDSPRINGB"
    PedRowWarpHole = 11,    // "GDWARPHOLE"
    PedRowSgItemBox = 12,   // "SGITEMBOX"
    PedRowSgSpring = 13,    // "SGSPRING"
    PedRowSgSpringB = 14,   // "SGSPRINGB"
    PedRowCount
};

inline constexpr int PedSampleLink = 1;
inline constexpr int PedSampleRotationX = 9;  // link 1
inline constexpr float PedSamplePedestal[3] = {-60.0f, 0.0f, -90.0f};
// The lifting door stands across the lane ahead (scale y 0: 55 units of travel).
inline constexpr float PedSampleDoor[3] = {-60.0f, 0.0f, -10.0f};
// Five rings along -z from (0, 10, -40).
inline constexpr float PedSampleRingLine[3] = {0.0f, 10.0f, -40.0f};
inline constexpr int PedSampleRingCount = 5;
inline constexpr float PedSamplePlatform[3] = {-20.0f, 25.0f, -100.0f};
inline constexpr float PedSampleItemBox[3] = {-100.0f, 10.0f, -60.0f};
inline constexpr float PedSampleSpring[3] = {-120.0f, 0.0f, -60.0f};
// A ring circle of switch 5 (radius 20) at (-100, 30, 40).
inline constexpr float PedSampleSwitchCircle[3] = {-100.0f, 30.0f, 40.0f};
inline constexpr int PedSampleSwitch = 5;
// A warp hole of link 1 from (-140, 0, -120) to (-140, 0, 120).
inline constexpr float PedSampleHoleA[3] = {-140.0f, 0.0f, -120.0f};
inline constexpr float PedSampleHoleB[3] = {-140.0f, 0.0f, 120.0f};
// Seen only through the sunglasses: an item box of invincibility (scale x
// 14.2 counts as the last row) and a spring beside it.
inline constexpr float PedSampleSgItemBox[3] = {-100.0f, 10.0f, -20.0f};
inline constexpr float PedSampleSgItemScaleX = 14.2f;
inline constexpr float PedSampleSgSpring[3] = {-120.0f, 0.0f, -20.0f};

} // namespace mksample
